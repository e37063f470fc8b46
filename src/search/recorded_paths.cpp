/*
 * Tells whether a file is already recorded, under the same path or as the same name in the same
 * folder reached by another path. probe looks up both and keeps the hashes; add stores them in
 * origins_ and enters the record's index in byPath_ and, for a known folder, in byEntry_. Matches
 * are confirmed against the text in files_, so a record must be in the table before it is added
 * and must keep its index until clear. Even the const lookups write shared members (scratch_,
 * lastFolder_), so they must not run at the same time on several threads.
 */
#include "search/recorded_paths.h"

#include <functional>

namespace twinnow {

namespace {

// The two arguments are treated differently, so swapping them generally gives another hash. The
// unsigned sums simply wrap.
std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t RecordedPaths::IdentityHash::operator()(const FileIdentity& id) const {
  return mix(std::hash<std::uint64_t>{}(id.volume), std::hash<std::uint64_t>{}(id.file));
}

void RecordedPaths::clear() {
  byPath_.clear();
  byEntry_.clear();
  // Swapping with an empty container releases the memory, which clear() on it need not do.
  std::deque<Origin>().swap(origins_);
  std::unordered_map<FileIdentity, std::uint32_t, IdentityHash>().swap(folders_);
  lastFolder_ = {};
  // Folder numbers start again from 0, so a remembered number would name the wrong folder.
  lastNumber_ = kNoFolder;
}

std::u16string_view RecordedPaths::pathOf(std::int32_t index) const {
  return files_[static_cast<std::size_t>(index)].path.view(scratch_);
}

std::u16string_view RecordedPaths::nameOf(std::int32_t index) const {
  const std::u16string_view path = pathOf(index);
  // The name is the path's tail: "/a/b.txt" with nameLength 5 starts at 8 - 5 = 3. nameLength must
  // not exceed the path's length.
  return path.substr(path.size() - origins_[static_cast<std::size_t>(index)].nameLength);
}

std::uint64_t RecordedPaths::pathHash(std::u16string_view path) {
  return std::hash<std::u16string_view>{}(path);
}

std::uint64_t RecordedPaths::entryHash(std::uint32_t folder, std::u16string_view name) {
  // Hashing the folder's number with the name keeps equal names in different folders apart.
  return mix(std::hash<std::u16string_view>{}(name), folder);
}

std::uint32_t RecordedPaths::folderNumber(const FileIdentity& folder) const {
  if (lastNumber_ != kNoFolder && folder == lastFolder_) return lastNumber_;
  const auto found = folders_.find(folder);
  // A miss is not remembered, because add may give this folder a number right afterwards.
  if (found == folders_.end()) return kNoFolder;
  lastFolder_ = folder;
  lastNumber_ = found->second;
  return lastNumber_;
}

bool RecordedPaths::hasPath(std::u16string_view path) const {
  return byPath_.contains(pathHash(path),
                          [&](std::int32_t index) { return pathOf(index) == path; });
}

bool RecordedPaths::hasEntry(const FileIdentity& folder, std::u16string_view name) const {
  if (!folder.known) return false;
  const std::uint32_t number = folderNumber(folder);
  if (number == kNoFolder) return false;
  return byEntry_.contains(entryHash(number, name), [&](std::int32_t index) {
    // The folder is compared as well as the name, since different entries can share a hash. It
    // goes first because it needs no path to be read.
    return origins_[static_cast<std::size_t>(index)].folder == number && nameOf(index) == name;
  });
}

RecordedPaths::Probe RecordedPaths::probe(std::u16string_view path, const FileIdentity& folder,
                                          std::u16string_view name) const {
  Probe found;
  found.pathHash = pathHash(path);
  if (byPath_.contains(found.pathHash, [&](std::int32_t index) { return pathOf(index) == path; })) {
    found.recorded = true;
    // Returns with folder still kNoFolder, even if the folder has a number; add looks that up
    // itself.
    return found;
  }
  if (!folder.known) return found;
  found.folder = folderNumber(folder);
  if (found.folder == kNoFolder) return found;
  found.entryHash = entryHash(found.folder, name);
  found.recorded = byEntry_.contains(found.entryHash, [&](std::int32_t index) {
    return origins_[static_cast<std::size_t>(index)].folder == found.folder &&
           nameOf(index) == name;
  });
  return found;
}

void RecordedPaths::add(std::int32_t index, const FileIdentity& folder, std::size_t nameLength) {
  // A copy: the probe spells stored paths into the scratch text the view may point into.
  const std::u16string path(pathOf(index));
  const std::u16string_view name = std::u16string_view(path).substr(path.size() - nameLength);
  add(index, folder, nameLength, probe(path, folder, name));
}

void RecordedPaths::add(std::int32_t index, const FileIdentity& folder, std::size_t nameLength,
                        const Probe& probe) {
  const auto at = static_cast<std::size_t>(index);
  // Indexes skipped over get default origins, which belong to no folder.
  if (origins_.size() <= at) origins_.resize(at + 1);
  Origin& origin = origins_[at];
  origin = {probe.folder, static_cast<std::uint32_t>(nameLength), probe.pathHash, probe.entryHash};
  if (folder.known && origin.folder == kNoFolder) {
    // The folder's first record.
    origin.folder =
        folders_.emplace(folder, static_cast<std::uint32_t>(folders_.size())).first->second;
    // nameOf reads nameLength from origins_, so the origin has to be filled in before this.
    origin.entryHash = entryHash(origin.folder, nameOf(index));
  }

  // A set that grows takes its hashes from here: spelling a million stored paths again at
  // every growth read every path once more (a cache miss each, in a table of that size).
  const auto kept = [this](std::int32_t stored) -> const Origin& {
    return origins_[static_cast<std::size_t>(stored)];
  };
  byPath_.insert(index, origin.pathHash,
                 [&](std::int32_t stored) { return kept(stored).pathHash; });
  // A record whose folder identity is unknown can be found by path only.
  if (origin.folder != kNoFolder) {
    byEntry_.insert(index, origin.entryHash,
                    [&](std::int32_t stored) { return kept(stored).entryHash; });
  }
}

}  // namespace twinnow
