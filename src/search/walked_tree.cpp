#include "search/walked_tree.h"

#include <algorithm>

namespace twinnow {

std::u16string WalkedTree::path(std::uint32_t folder, char16_t separator) const {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t f = folder; f != WalkedFolder::kNone; f = folders[f].parent) {
    chain.push_back(f);
  }
  std::u16string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    text.append(name(*it));
    if (text.empty() || text.back() != separator) text.push_back(separator);
  }
  return text;
}

std::uint32_t WalkedTreeBuilder::addFolder(std::uint32_t parent, std::u16string_view name) {
  WalkedFolder folder;
  folder.parent = parent;
  folder.nameStart = static_cast<std::uint32_t>(tree_.names.size());
  folder.nameLength = static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), 0xFFFF));
  tree_.names.append(name.substr(0, folder.nameLength));
  tree_.folders.push_back(folder);
  return static_cast<std::uint32_t>(tree_.folders.size() - 1);
}

void WalkedTreeBuilder::beginRoot(const std::u16string& prefix) {
  rootPrefix_ = prefix;
  rootKnown_ = std::any_of(roots_.begin(), roots_.end(),
                           [&](const auto& root) { return prefix.starts_with(root.first); });
  if (!rootKnown_) roots_.emplace_back(prefix, WalkedFolder::kNone);
}

void WalkedTreeBuilder::folderBegun(const std::u16string& folder) {
  current_ = WalkedFolder::kNone;
  if (rootKnown_) return;
  const auto found = pending_.find(folder);
  if (found == pending_.end()) {
    // Only the root itself is met without its entry; anything else stays unknown, and so
    // does the folder above it.
    if (folder != rootPrefix_) return;
    current_ = addFolder(WalkedFolder::kNone, folder);
    roots_.back().second = current_;
    tree_.folders[current_].flags |= WalkedFolder::kListed;
    return;
  }
  const std::uint32_t met = found->second;
  pending_.erase(found);
  // An earlier root met inside this one: it takes the place of the folder met, whose
  // entries are known already.
  for (const auto& [prefix, root] : roots_) {
    if (root == WalkedFolder::kNone || prefix != folder) continue;
    WalkedFolder& known = tree_.folders[root];
    WalkedFolder& entry = tree_.folders[met];
    known.parent = entry.parent;
    known.nameStart = entry.nameStart;
    known.nameLength = entry.nameLength;
    entry.flags |= WalkedFolder::kMerged;
    return;
  }
  current_ = met;
  tree_.folders[current_].flags |= WalkedFolder::kListed;
}

void WalkedTreeBuilder::folderEnded(bool complete) {
  if (current_ != WalkedFolder::kNone && complete) {
    tree_.folders[current_].flags |= WalkedFolder::kComplete;
  }
  current_ = WalkedFolder::kNone;
}

void WalkedTreeBuilder::subfolder(const WalkEntry& entry) {
  if (current_ == WalkedFolder::kNone) return;
  if ((entry.attributes & kAttrReparsePoint) != 0) {
    tree_.folders[current_].flags |= WalkedFolder::kHoldsLink;
    return;
  }
  const std::uint32_t folder = addFolder(current_, entry.name);
  std::u16string path;
  path.reserve(entry.folder.size() + entry.name.size() + 1);
  path.append(entry.folder).append(entry.name).push_back(separator_);
  pending_.emplace(std::move(path), folder);
}

void WalkedTreeBuilder::file(const WalkEntry& entry, const std::u16string& path) {
  if (current_ == WalkedFolder::kNone) return;
  if (entry.size != 0) {
    ++tree_.folders[current_].files;
    return;
  }
  tree_.emptyFiles.push_back(
      {current_, FileRecord{0, path, {}, entry.lastWrite, entry.id, entry.changeTime}});
}

}  // namespace twinnow
