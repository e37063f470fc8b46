/*
 * Finds folders that duplicate each other, working from the walked tree and the file sets of a
 * search result. A Finder orders the folders by depth, credits each record to its folder and sums
 * the totals upwards; these steps must run in that order. The constructor then groups folders with
 * equal totals, takes the heaviest groups first and leaves out folders already inside a duplicate.
 * The first member of a set is the one kept, and jobsFor pairs the files of another member with
 * those of the first.
 */
#include "model/folder_sets.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "util/cores.h"

namespace twinnow {

namespace {

constexpr std::uint32_t kNone = WalkedFolder::kNone;
// The content class of zero-byte files (file sets are numbered from 0).
constexpr std::uint64_t kEmptyClass = 0xFFFFFFFFFFFFFFFFULL;

// Scrambles a value before it is summed. Plain set numbers would not do: sets 1 and 4 add up to
// the same as sets 2 and 3.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// 128 bits, summed over a folder's entries so that their order does not matter.
struct Signature {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  // Unsigned addition wraps and gives one result in whatever order the entries come. Unlike XOR,
  // it does not cancel two equal entries, so two copies of a file in one folder still count.
  void add(const Signature& other) {
    a += other.a;
    b += other.b;
  }
  auto operator<=>(const Signature&) const = default;
};

// `tag` keeps the kinds of entry apart: 1 for a named file, 2 for a folder being closed, 3 for a
// file by content alone, 4 for a named subfolder.
Signature signatureOf(std::uint64_t x, std::uint64_t y, std::uint64_t tag) {
  return {mix(mix(x + tag) ^ y), mix(mix(y ^ (x * 0xC2B2AE3D27D4EB4FULL)) + tag)};
}

// std::hash promises equal results only within one run of the program, so these hashes and the
// signatures made from them must not be stored for a later run.
std::uint64_t hashOf(std::u16string_view text) {
  return mix(std::hash<std::u16string_view>{}(text));
}

// The result points into `path`; where that is a view of a scratch string, use it before the
// string is filled again.
std::u16string_view nameOf(std::u16string_view path, char16_t separator) {
  const std::size_t cut = path.find_last_of(separator);
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// What the search works out for each folder.
struct Node {
  Signature signature;
  std::uint64_t bytes = 0;
  std::uint32_t files = 0;
  std::uint32_t records = 0;  // its own records, to check against what its listing gave
  // Set when the folder cannot be shown to have a copy; sumUp passes it on to the folders above.
  bool bad = false;
  // Zero-byte files do not set this, so a folder holding nothing else never becomes a candidate.
  bool nonEmpty = false;
};

class Finder {
 public:
  Finder(const SearchResult& result, char16_t separator, FolderMatch match)
      : result_(result), tree_(result.tree()), separator_(separator), match_(match) {}

  std::vector<std::uint32_t> depth;  // kNone for a folder left out (merged)
  std::vector<std::uint32_t> byDepth;

  void order() {
    const std::size_t n = tree_.folders.size();
    depth.assign(n, kNone);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t f = 0; f < n; ++f) {
      if ((tree_.folders[f].flags & WalkedFolder::kMerged) != 0) continue;
      chain.clear();
      std::uint32_t up = f;
      // Climbs to a folder of known depth or past a root, then numbers the chain from the top. For
      // c inside b inside root a, none numbered yet, the chain is c, b, a and they get 2, 1, 0. So
      // a parent need not stand before its children in the tree.
      while (up != kNone && depth[up] == kNone) {
        chain.push_back(up);
        up = tree_.folders[up].parent;
      }
      std::uint32_t d = up == kNone ? 0 : depth[up] + 1;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) depth[*it] = d++;
    }
    for (std::uint32_t f = 0; f < n; ++f) {
      if (depth[f] != kNone) byDepth.push_back(f);
    }
    // Parents now come before their children. sumUp walks this order backwards, and the
    // constructor walks it forwards to hand flags down.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return depth[x] < depth[y]; });
  }

  // Each record's folder, found by the hash of the path that holds it, and what each record
  // adds to its folder: one look at each path.
  void addFiles(const std::vector<std::int32_t>& setOf, std::vector<std::uint32_t>& recordFolder,
                std::vector<Node>& nodes) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byHash;
    {
      // Depth first, one path spelt at a time: the paths of all folders at once would cost
      // more than everything else kept of them.
      const std::size_t n = tree_.folders.size();
      // The children of f will lie in one flat array from start[f] up to start[f + 1]. If folder 0
      // holds 1 and 2, and 1 holds 3, the counts 0, 2, 1, 0, 0 become the offsets 0, 2, 3, 3, 3.
      std::vector<std::uint32_t> start(n + 1, 0);
      for (const std::uint32_t f : byDepth) {
        if (tree_.folders[f].parent != kNone) ++start[tree_.folders[f].parent + 1];
      }
      for (std::size_t f = 0; f < n; ++f) start[f + 1] += start[f];
      std::vector<std::uint32_t> children(start[n]);
      std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
      std::vector<std::pair<std::uint32_t, std::size_t>> stack;  // folder, its parent's length
      for (const std::uint32_t f : byDepth) {
        const std::uint32_t parent = tree_.folders[f].parent;
        if (parent != kNone) {
          children[next[parent]++] = f;
        } else {
          stack.emplace_back(f, 0);
        }
      }
      std::u16string path;
      while (!stack.empty()) {
        const auto [f, length] = stack.back();
        stack.pop_back();
        // Cuts back to the parent's path. It is still intact, because the folders spelt since then
        // lie below that parent and changed only what follows `length`.
        path.resize(length);
        path.append(tree_.name(f));
        // A root may already end in a separator. The hashed path must end in one, since `look`
        // hashes a record's path up to and including its last separator.
        if (path.empty() || path.back() != separator_) path.push_back(separator_);
        byHash.emplace_back(hashOf(path), f);
        for (std::uint32_t i = start[f]; i < start[f + 1]; ++i) {
          stack.emplace_back(children[i], path.size());
        }
      }
    }
    std::sort(byHash.begin(), byHash.end());
    // Two folders of one hash cannot be told apart: neither is trusted.
    for (std::size_t i = 1; i < byHash.size(); ++i) {
      if (byHash[i].first != byHash[i - 1].first) continue;
      nodes[byHash[i].second].bad = true;
      nodes[byHash[i - 1].second].bad = true;
    }
    // Each path is a block of its own: reading a million of them is slow for the misses, so
    // threads find the folders and names, and this thread adds them up.
    const std::size_t records = result_.files().size();
    recordFolder.assign(records, kNone);
    std::vector<std::uint64_t> nameHash(match_ == FolderMatch::kLayout ? records : 0);
    // Each thread writes only the elements of its own range and has its own scratch string, so no
    // lock is needed. A record whose folder is not found keeps kNone and is missing from that
    // folder's count, which sumUp compares with the listing.
    const auto look = [&](std::size_t from, std::size_t to) {
      std::u16string scratch;
      for (std::size_t r = from; r < to; ++r) {
        const std::u16string_view path = result_.files()[r].path.view(scratch);
        const std::size_t cut = path.find_last_of(separator_);
        if (cut == std::u16string_view::npos) continue;
        const std::uint64_t hash = hashOf(path.substr(0, cut + 1));
        const auto found =
            std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(hash, std::uint32_t{0}));
        if (found == byHash.end() || found->first != hash) continue;
        recordFolder[r] = found->second;
        if (!nameHash.empty()) nameHash[r] = hashOf(path.substr(cut + 1));
      }
    };
    constexpr std::size_t kPerThread = 65536;
    // Rounded up, so 65536 records stay on this thread and 65537 ask for two. With 200000 records
    // and four usable cores, each thread takes 50000.
    const std::size_t threads =
        std::min<std::size_t>(usableCores(), (records + kPerThread - 1) / kPerThread);
    if (threads <= 1) {
      look(0, records);
    } else {
      std::vector<std::thread> workers;
      const std::size_t share = (records + threads - 1) / threads;
      for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(look, t * share, std::min(records, (t + 1) * share));
      }
      for (std::thread& worker : workers) worker.join();
    }
    for (std::size_t r = 0; r < records; ++r) {
      if (recordFolder[r] == kNone) continue;
      Node& node = nodes[recordFolder[r]];
      ++node.records;
      // A file no other file matches (or that could not be compared) has no copy anywhere.
      if (setOf[r] < 0) {
        node.bad = true;
        continue;
      }
      const std::uint64_t content = static_cast<std::uint64_t>(setOf[r]);
      if (match_ == FolderMatch::kLayout) {
        node.signature.add(signatureOf(nameHash[r], content, 1));
      } else {
        // The name is left out, so a.txt and b.txt of one file set add the same amount.
        node.signature.add(signatureOf(content, 0, 3));
      }
      node.bytes += result_.files()[r].size;
      ++node.files;
      node.nonEmpty = true;
    }
    std::u16string scratch;
    // When names do not matter, zero-byte files add nothing to signature or count, and folders
    // that differ only in them still match.
    if (match_ != FolderMatch::kLayout) return;
    for (const WalkedEmptyFile& empty : tree_.emptyFiles) {
      if (empty.folder == kNone) continue;
      Node& node = nodes[empty.folder];
      const std::u16string_view name = nameOf(empty.record.path.view(scratch), separator_);
      node.signature.add(signatureOf(hashOf(name), kEmptyClass, 1));
      ++node.files;
    }
  }

  // Deepest first, each folder's totals into its parent's.
  void sumUp(std::vector<Node>& nodes) {
    for (std::uint32_t f = 0; f < tree_.folders.size(); ++f) {
      const WalkedFolder& folder = tree_.folders[f];
      const std::uint8_t known = WalkedFolder::kListed | WalkedFolder::kComplete;
      // Equal totals prove nothing about a folder that was not fully listed, holds a link, or has
      // another number of records than its listing gave.
      if ((folder.flags & known) != known || (folder.flags & WalkedFolder::kHoldsLink) != 0 ||
          nodes[f].records != folder.files) {
        nodes[f].bad = true;
      }
    }
    // A child is deeper than its parent, so a folder has received everything from below before its
    // own totals move up.
    for (auto it = byDepth.rbegin(); it != byDepth.rend(); ++it) {
      const std::uint32_t f = *it;
      Node& node = nodes[f];
      if (match_ == FolderMatch::kLayout) {
        // Closes the folder's sum before it enters the parent's. Even a folder without entries
        // gets a signature here, so an empty subfolder makes a difference to the layout.
        node.signature = signatureOf(node.signature.a, node.signature.b, 2);
      }
      const std::uint32_t parent = tree_.folders[f].parent;
      if (parent == kNone) continue;
      Node& up = nodes[parent];
      if (match_ == FolderMatch::kLayout) {
        // A folder's name counts only in its parent's signature. Two top folders with different
        // names can therefore match, while their subfolders must agree in name.
        up.signature.add(
            signatureOf(hashOf(tree_.name(f)) ^ node.signature.b, node.signature.a, 4));
      } else {
        // Here nesting leaves no trace: a folder with files p and q equals one with p and a
        // subfolder that holds q.
        up.signature.add(node.signature);
      }
      up.bytes += node.bytes;
      up.files += node.files;
      up.bad = up.bad || node.bad;
      up.nonEmpty = up.nonEmpty || node.nonEmpty;
    }
  }

 private:
  const SearchResult& result_;
  const WalkedTree& tree_;
  char16_t separator_;
  FolderMatch match_;
};

}  // namespace

// Keeps a pointer to `result`, which must outlive this object.
FolderSets::FolderSets(const SearchResult& result, const std::vector<std::u16string>& roots,
                       const PathRules& rules, FolderMatch match)
    : result_(&result), separator_(rules.separator()), match_(match) {
  const WalkedTree& tree = result.tree();
  const std::size_t n = tree.folders.size();
  // -1 stands for a record in no file set; addFiles rules out the folder of such a record.
  setOf_.assign(result.files().size(), -1);
  for (std::size_t k = 0; k < result.setCount(); ++k) {
    for (const std::int32_t r : result.set(k)) setOf_[r] = static_cast<std::int32_t>(k);
  }
  Finder finder(result, separator_, match);
  finder.order();
  std::vector<Node> nodes(n);
  finder.addFiles(setOf_, recordFolder_, nodes);
  finder.sumUp(nodes);
  const std::vector<std::uint32_t>& depth = finder.depth;

  // Folders of one signature, size and count, in groups.
  std::vector<std::uint32_t> candidates;
  for (const std::uint32_t f : finder.byDepth) {
    if (!nodes[f].bad && nodes[f].nonEmpty) candidates.push_back(f);
  }
  const auto key = [&](std::uint32_t f) {
    return std::make_tuple(nodes[f].signature, nodes[f].bytes, nodes[f].files);
  };
  // Equal keys become neighbours, so each run of them is one group.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return key(x) < key(y); });
  std::vector<std::vector<std::uint32_t>> groups;
  for (std::size_t i = 0; i < candidates.size();) {
    std::size_t j = i + 1;
    while (j < candidates.size() && key(candidates[j]) == key(candidates[i])) ++j;
    if (j - i > 1) groups.emplace_back(candidates.begin() + i, candidates.begin() + j);
    i = j;
  }

  // A folder is never a set with a folder above it: the one above holds it.
  std::vector<std::uint32_t> mark(n, kNone);
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    // The whole group is marked before any parent is looked at. When only content counts, a folder
    // whose files all lie in one subfolder has the same key as that subfolder; only the upper one
    // stays.
    for (const std::uint32_t f : groups[g]) mark[f] = g;
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t f : groups[g]) {
      bool below = false;
      for (std::uint32_t up = tree.folders[f].parent; up != kNone && !below;
           up = tree.folders[up].parent) {
        below = mark[up] == g;
      }
      if (!below) kept.push_back(f);
    }
    groups[g] = std::move(kept);
  }

  // The largest first, so that the folders inside a duplicate folder are known before their
  // own sets are looked at.
  const auto minDepth = [&](const std::vector<std::uint32_t>& group) {
    std::uint32_t least = kNone;
    for (const std::uint32_t f : group) least = std::min(least, depth[f]);
    return least;
  };
  std::vector<std::size_t> byWeight(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) byWeight[g] = g;
  // On equal bytes and counts the shallower group goes first. If A and B match and each holds just
  // a subfolder S, the groups {A, B} and {A/S, B/S} tie, and the parents must be settled before
  // the subfolders.
  std::stable_sort(byWeight.begin(), byWeight.end(), [&](std::size_t x, std::size_t y) {
    if (groups[x].empty() || groups[y].empty()) return groups[y].empty() && !groups[x].empty();
    const Node& p = nodes[groups[x].front()];
    const Node& q = nodes[groups[y].front()];
    if (p.bytes != q.bytes) return p.bytes > q.bytes;
    if (p.files != q.files) return p.files > q.files;
    return minDepth(groups[x]) < minDepth(groups[y]);
  });

  std::vector<bool> duplicate(n, false);
  // Starts at the folder itself and climbs, so one marked folder takes its whole subtree out of
  // the later sets.
  const auto insideDuplicateFolder = [&](std::uint32_t f) {
    for (std::uint32_t up = f; up != kNone; up = tree.folders[up].parent) {
      if (duplicate[up]) return true;
    }
    return false;
  };
  std::vector<std::u16string> prefixes;
  for (const std::u16string& root : roots) prefixes.push_back(rules.rootPrefix(root));
  for (const std::size_t g : byWeight) {
    std::vector<std::pair<std::size_t, std::u16string>> members;
    for (const std::uint32_t f : groups[g]) {
      if (insideDuplicateFolder(f)) continue;
      std::u16string folderPath = tree.path(f, separator_);
      // The rank is the position of the first root that holds the folder, or the number of roots
      // when none does. With roots X and Y listed in that order, the copy below X sorts first and
      // is kept; within one root the path decides.
      std::size_t rank = 0;
      while (rank < prefixes.size() &&
             (prefixes[rank].empty() || !folderPath.starts_with(prefixes[rank]))) {
        ++rank;
      }
      members.emplace_back(rank, std::move(folderPath));
      // The group marks are no longer needed, so `mark` now holds each folder's place in `members`
      // for the sort below.
      mark[f] = static_cast<std::uint32_t>(members.size() - 1);
    }
    if (members.size() < 2) continue;
    std::vector<std::uint32_t> order;
    // `duplicate` has not changed since the loop above, so the same folders pass and each has a
    // valid place in `members`.
    for (const std::uint32_t f : groups[g]) {
      if (!insideDuplicateFolder(f)) order.push_back(f);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
      return members[mark[x]] < members[mark[y]];
    });
    std::vector<Member> set;
    for (const std::uint32_t f : order) set.push_back({f, nodes[f].files, nodes[f].bytes});
    // Marks all but the kept first member, and only once the set is complete, as the test above
    // reads these flags.
    for (std::size_t i = 1; i < order.size(); ++i) duplicate[order[i]] = true;
    sets_.push_back(std::move(set));
  }

  underDuplicate_.assign(n, false);
  for (const std::uint32_t f : finder.byDepth) {
    const std::uint32_t parent = tree.folders[f].parent;
    // One look at the parent is enough, because byDepth has settled it already.
    underDuplicate_[f] = duplicate[f] || (parent != kNone && underDuplicate_[parent]);
  }
  if (!sets_.empty()) index();
}

std::u16string FolderSets::path(std::uint32_t folder) const {
  return result_->tree().path(folder, separator_);
}

// Takes any index: -1, which filesOf gives for zero-byte files, is simply not inside.
bool FolderSets::insideDuplicate(std::int32_t record) const {
  if (record < 0 || static_cast<std::size_t>(record) >= recordFolder_.size()) return false;
  const std::uint32_t folder = recordFolder_[record];
  return folder != kNone && underDuplicate_[folder];
}

// May leave a single record: if a set holds x in A and x in its duplicate folder B, only the one
// in A remains.
std::vector<std::int32_t> FolderSets::fileSet(std::size_t k) const {
  std::vector<std::int32_t> left;
  for (const std::int32_t r : result_->set(k)) {
    if (!insideDuplicate(r)) left.push_back(r);
  }
  return left;
}

void FolderSets::index() {
  const WalkedTree& tree = result_->tree();
  const std::size_t n = tree.folders.size();
  // Counts the items of each folder, turns the counts into offsets, then places the items. For
  // items 0, 1, 2 in folders 1, 0, 1 the offsets are 0, 1, 3 and the items 1, 0, 2.
  const auto build = [n](std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& items,
                         std::size_t count, const auto& folderOf) {
    start.assign(n + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (folderOf(i) != kNone) ++start[folderOf(i) + 1];
    }
    for (std::size_t f = 0; f < n; ++f) start[f + 1] += start[f];
    items.assign(start[n], 0);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
      if (folderOf(i) != kNone) items[next[folderOf(i)]++] = static_cast<std::uint32_t>(i);
    }
  };
  build(fileStart_, files_, recordFolder_.size(), [&](std::size_t r) { return recordFolder_[r]; });
  build(emptyStart_, empties_, tree.emptyFiles.size(),
        [&](std::size_t e) { return tree.emptyFiles[e].folder; });
  // Merged folders are left out, so the walks in filesOf and foldersOf do not enter them from a
  // parent.
  build(childStart_, children_, n, [&](std::size_t f) {
    const WalkedFolder& folder = tree.folders[f];
    return (folder.flags & WalkedFolder::kMerged) != 0 ? kNone : folder.parent;
  });
}

// The records returned are pointers into the search result. `relative` starts below `folder` and
// leaves out its name, so that files of two members can be compared by it.
std::vector<FolderSets::FolderFile> FolderSets::filesOf(std::uint32_t folder) const {
  std::vector<FolderFile> found;
  // The index is built only when there are sets; without it there are no offsets to read.
  if (fileStart_.empty()) return found;
  const WalkedTree& tree = result_->tree();
  std::vector<std::pair<std::uint32_t, std::u16string>> stack{{folder, u""}};
  std::u16string scratch;
  while (!stack.empty()) {
    // Taken out of the stack before anything is pushed, since a push may move the stack's
    // elements.
    auto [f, relative] = std::move(stack.back());
    stack.pop_back();
    for (std::uint32_t i = fileStart_[f]; i < fileStart_[f + 1]; ++i) {
      const FileRecord& record = result_->files()[files_[i]];
      found.push_back({&record, static_cast<std::int32_t>(files_[i]), false,
                       relative + std::u16string(nameOf(record.path.view(scratch), separator_))});
    }
    for (std::uint32_t i = emptyStart_[f]; i < emptyStart_[f + 1]; ++i) {
      const FileRecord& record = tree.emptyFiles[empties_[i]].record;
      found.push_back({&record, -1, true,
                       relative + std::u16string(nameOf(record.path.view(scratch), separator_))});
    }
    for (std::uint32_t i = childStart_[f]; i < childStart_[f + 1]; ++i) {
      stack.emplace_back(children_[i],
                         relative + std::u16string(tree.name(children_[i])) + separator_);
    }
  }
  return found;
}

std::vector<std::uint32_t> FolderSets::foldersOf(std::uint32_t folder) const {
  std::vector<std::uint32_t> order;
  if (childStart_.empty()) return order;
  // Pre-order, parents before children; reversed, every folder comes after those below it.
  std::vector<std::uint32_t> stack{folder};
  while (!stack.empty()) {
    const std::uint32_t f = stack.back();
    stack.pop_back();
    order.push_back(f);
    for (std::uint32_t i = childStart_[f]; i < childStart_[f + 1]; ++i)
      stack.push_back(children_[i]);
  }
  // For F holding A and B, with A1 in A, the walk gives F, B, A, A1 and the result is A1, A, B, F.
  std::reverse(order.begin(), order.end());
  return order;
}

// `k` and `member` are not checked and must name an existing set and member. Member 0 is the kept
// folder, so it would be paired with itself.
std::vector<FileJob> FolderSets::jobsFor(std::size_t k, std::size_t member) const {
  std::vector<FileJob> jobs;
  const std::vector<FolderFile> kept = filesOf(sets_[k].front().folder);
  const std::vector<FolderFile> doomed = filesOf(sets_[k][member].folder);
  if (match_ == FolderMatch::kLayout) {
    std::unordered_map<std::u16string, const FolderFile*> byPath;
    for (const FolderFile& file : kept) byPath.emplace(file.relative, &file);
    for (const FolderFile& file : doomed) {
      const auto found = byPath.find(file.relative);
      // A file with no partner at the same relative path, or whose partner differs in being empty,
      // gets no job.
      if (found == byPath.end() || found->second->empty != file.empty) continue;
      jobs.push_back({file.record, file.empty ? nullptr : found->second->record, false});
    }
    return jobs;
  }
  // Any file of the same content will do; each stands for one file of the other folder.
  std::unordered_map<std::int32_t, std::vector<const FileRecord*>> bySet;
  for (const FolderFile& file : kept) {
    if (!file.empty) bySet[setOf_[file.index]].push_back(file.record);
  }
  for (const FolderFile& file : doomed) {
    if (file.empty) continue;
    std::vector<const FileRecord*>& copies = bySet[setOf_[file.index]];
    if (copies.empty()) continue;
    // Each kept record is used up by one job. Two files of one set need two kept records; a third
    // would find the list empty and get no job.
    jobs.push_back({file.record, copies.back(), false});
    copies.pop_back();
  }
  return jobs;
}

}  // namespace twinnow
