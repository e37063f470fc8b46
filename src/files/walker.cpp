#include "files/walker.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "files/hold_name.h"
#include "files/identity_set.h"
#include "files/listing_pool.h"
#include "util/cores.h"
#include "util/lower_case.h"
#include "util/str_list.h"

namespace twinnow {

namespace {

// Deep and wide trees then need few reallocations of string lists; the setting is shared by
// all of them and stays in force after the walk.
constexpr std::int32_t kWalkGrowStep = 65535;

// The longest search text each Windows family opens, in units with the NUL: MAX_PATH for plain
// paths, the long-path form's limit on NT.
constexpr std::size_t kMaxPlainSearch = 260;
constexpr std::size_t kMaxLongSearch = 32767;

// Folders nearest the top of the stack handed to the listing threads, per thread; and at most
// how many handed-out folders may wait on the stack, so that memory stays bounded.
constexpr std::size_t kReadAheadPerThread = 2;
constexpr std::size_t kWaitingPerThread = 4;

// A folder still to be listed, ending in a separator, and its listing once handed out. Where the
// folder that holds it gave a handle, it is opened by its own name from there.
struct StackedFolder {
  std::u16string path;
  std::shared_ptr<ReadAhead> ahead;
  Subfolder from;
  std::uint32_t depth = 0;  // levels below the root
};

// Past this many, more listing threads only hold more read ahead in memory.
constexpr unsigned kMaxListingThreads = 64;

unsigned listersFor(const WalkControl& control) {
  const unsigned wanted = std::min(
      control.listingThreads != 0 ? control.listingThreads : usableCores(), kMaxListingThreads);
  // The caller's thread is one of them.
  return wanted > 1 ? wanted - 1 : 0;
}

// The state of one walk.
struct WalkState {
  WalkState(FileSystem& fileSystem, const CollectFn& callback, const FolderBounds& folderBounds,
            const WalkReports& walkReports, const WalkControl& walkControl,
            const std::u16string& pattern)
      : fs(fileSystem),
        collect(callback),
        bounds(folderBounds),
        reports(walkReports),
        control(walkControl),
        sPattern(pattern),
        pool(fileSystem.platform(), pattern, fileSystem.rules().separator(),
             listersFor(walkControl), walkControl.descent, walkControl.folders) {}

  bool cancelled() const { return control.cancelled && control.cancelled(); }

  FileSystem& fs;
  const CollectFn& collect;
  const FolderBounds& bounds;
  const WalkReports& reports;
  const WalkControl& control;
  const std::u16string sPattern;
  // Folders still to be listed; last in, first out.
  std::vector<StackedFolder> stack;
  // How many of them are handed out.
  std::size_t handedOut = 0;
  std::u16string folder;
  // How deep it lies below the root, and the root's own identity, once listed.
  std::uint32_t depth = 0;
  FileIdentity root;
  // Folders listed so far in this walk, so that a link back to an ancestor is listed once.
  IdentitySet listed;
  WalkEntry entry;
  ListingPool pool;
  // Names put back into the folder being walked, which its listing may give again.
  std::vector<std::u16string> restored;
};

// The kept entries of the folder being walked, in listing order: read ahead by a listing
// thread, or read here where none had begun.
class FolderEntries {
 public:
  FolderEntries(WalkState& state, std::shared_ptr<ReadAhead> ahead)
      : state_(state), ahead_(std::move(ahead)) {}
  ~FolderEntries() { drop(); }
  FolderEntries(const FolderEntries&) = delete;
  FolderEntries& operator=(const FolderEntries&) = delete;

  Status open(Subfolder from) {
    if (ahead_) {
      Status opened;
      if (state_.pool.begin(*ahead_, &opened, &folder_) == ListingPool::Begun::kOpened) {
        return opened;
      }
      ahead_.reset();
    }
    const Status opened = state_.fs.platform().listSubfolder(from.parent, state_.folder,
                                                             from.nameLength, from.link, &listing_);
    if (listing_) {
      folder_ = listing_->folder();
      if (state_.control.folders != nullptr) listing_->keepFolderIn(state_.control.folders);
    }
    return opened;
  }
  // A handle of the folder for opening its subfolders by name; null where there is none.
  const std::shared_ptr<const FolderHandle>& handle() {
    if (!handleAsked_) {
      handleAsked_ = true;
      if (listing_) {
        handle_ = listing_->handle();
      } else if (ahead_) {
        handle_ = state_.pool.handle(*ahead_);
      }
    }
    return handle_;
  }
  // The folder's identity, once opened.
  const FileIdentity& folder() const { return folder_; }

  bool next(FolderEntry* entry) {
    for (;;) {
      if (nextInBatch_ < batch_.size()) {
        *entry = std::move(batch_[nextInBatch_++]);
        return true;
      }
      if (listing_) {
        while (listing_->next(entry)) {
          if (keepEntry(*entry, state_.sPattern)) return true;
        }
        ending_ = listing_->ending();
        listing_.reset();
        ahead_.reset();
        return false;
      }
      if (!ahead_) return false;
      batch_.clear();
      nextInBatch_ = 0;
      if (state_.pool.take(*ahead_, &batch_, &listing_, &ending_) == ListingPool::Taken::kEnd) {
        subfolders_ = state_.pool.subfolders(*ahead_);
        ahead_.reset();
      }
    }
  }
  // Why the listing ended, once next gave false.
  const Status& ending() const { return ending_; }
  // Once next gave false: the subfolders a listing thread queued below the folder, in the
  // order they were found; none when this thread listed it.
  std::vector<std::shared_ptr<ReadAhead>> takeSubfolders() { return std::move(subfolders_); }

  // Nothing more is read.
  void drop() {
    if (ahead_) state_.pool.drop(*ahead_);
    for (const std::shared_ptr<ReadAhead>& subfolder : subfolders_) state_.pool.drop(*subfolder);
    subfolders_.clear();
    ahead_.reset();
    listing_.reset();
  }

 private:
  WalkState& state_;
  std::shared_ptr<ReadAhead> ahead_;
  std::unique_ptr<FolderListing> listing_;
  std::vector<FolderEntry> batch_;
  std::vector<std::shared_ptr<ReadAhead>> subfolders_;
  std::size_t nextInBatch_ = 0;
  bool handleAsked_ = false;
  std::shared_ptr<const FolderHandle> handle_;
  FileIdentity folder_;
  Status ending_;
};

// False when the folder being listed has been listed before in this walk.
bool firstListing(WalkState& state, const FileIdentity& folder) {
  if (!folder.known) return true;
  return state.listed.insert(folder);
}

void collectEntry(WalkState& state, FolderEntry& data) {
  fillWalkEntry(data, state.entry);
  state.entry.name = std::move(data.name);
  state.collect(state.entry);
}

// A folder named as a wipe names its holds: true when it is one, which is then never listed;
// what it held and is put back is reported as an entry of the folder being walked.
bool recoveredHold(WalkState& state, const FolderEntry& data) {
  std::uint64_t pid = 0;
  if ((data.attributes & kAttrReparsePoint) != 0 || !parseHoldFolderName(data.name, &pid)) {
    return false;
  }
  RecoveredHold recovered;
  state.fs.platform().recoverHold(state.folder, data.name, &recovered);
  using Outcome = RecoveredHold::Outcome;
  const auto report = [&](const std::u16string& path, const std::u16string& leftAt) {
    if (state.reports.holdRecovered) state.reports.holdRecovered(path, leftAt, recovered.why);
  };
  switch (recovered.outcome) {
    case Outcome::kNotHold:
      return false;
    case Outcome::kLive:
    case Outcome::kRemoved:
      return true;
    case Outcome::kLeft:
      report(recovered.name.empty() ? u"" : state.folder + recovered.name, recovered.leftAt);
      return true;
    case Outcome::kRestored:
      report(state.folder + recovered.name, u"");
      state.restored.push_back(recovered.name);
      if (!recovered.restored.name.empty() && keepEntry(recovered.restored, state.sPattern)) {
        collectEntry(state, recovered.restored);
      }
      return true;
  }
  return true;
}

// Whether the entry is a file put back into this folder during the walk, already reported.
bool restoredBefore(const WalkState& state, const FolderEntry& data) {
  return std::find(state.restored.begin(), state.restored.end(), data.name) != state.restored.end();
}

// Whether the folder `path`, listed as the link or junction `data`, leads to the root's volume,
// where the listing did not say: asked of the folder it leads to. False when that cannot be told.
bool linkOnRootVolume(WalkState& state, const std::u16string& path, const FolderEntry& data) {
  if (!state.control.descent.sameVolume || data.id.known || !state.root.known) return true;
  FileStatus target;
  return state.fs.platform().fileStatus(path, &target).ok() && target.id.known &&
         target.id.volume == state.root.volume;
}

// Handles one kept entry of the current folder: folders are stacked and reported, files
// reported. The entry's name is moved into the reported record.
void visitEntry(WalkState& state, FolderEntries& entries, FolderEntry& data) {
  if (!state.restored.empty() && restoredBefore(state, data)) return;
  if (data.attributes & kAttrDirectory) {
    if (recoveredHold(state, data)) return;
    const bool link = (data.attributes & kAttrReparsePoint) != 0;
    // A folder below the depth or on another volume is reported, but not entered; a link
    // there leads nowhere the walk goes.
    if (!entersSubfolder(state.control.descent, state.depth, state.root, data)) {
      if (!link) collectEntry(state, data);
      return;
    }
    std::u16string path = state.folder + data.name;
    // A link to "/" or to /proc would take the walk over the whole file system, and a later
    // wipe to files nobody listed.
    if (link && !state.bounds.contains(path)) {
      if (state.reports.linkNotFollowed) state.reports.linkNotFollowed(path);
      return;
    }
    if (link && !linkOnRootVolume(state, path, data)) return;
    path += state.fs.rules().separator();
    state.stack.push_back(
        {std::move(path), nullptr, {entries.handle(), data.name.size(), link}, state.depth + 1});
  }
  collectEntry(state, data);
}

void reportNotListed(WalkState& state, NotListed why, const Status& failure) {
  if (state.reports.folderNotListed) state.reports.folderNotListed(state.folder, why, failure);
}

// Reports the current folder after its listing failed to open with `failure`, unless the
// folder is simply gone or is no folder.
void openFailed(WalkState& state, const Status& failure) {
  const std::uint32_t error = failure.code();
  const PathRules& rules = state.fs.rules();
  // The search text the system was handed: the folder and "*", in its code page on 9x.
  const std::u16string search = state.folder + u"*";
  const std::size_t length = rules.family() == PathFamily::kWin9x
                                 ? state.fs.platform().toNarrow(search).size()
                                 : search.size();
  const std::size_t limit = rules.usesLongForm() ? kMaxLongSearch : kMaxPlainSearch;
  // Windows does not always say so: a plain path too long for it is often "not found".
  if (error == kErrorFilenameExcedRange || (!rules.isPosix() && length >= limit)) {
    reportNotListed(state, NotListed::kTooLong, failure);
  } else if (error != kErrorFileNotFound && error != kErrorPathNotFound &&
             error != kErrorNoMoreFiles) {
    reportNotListed(state, NotListed::kUnreadable, failure);
  }
}

// Hands the folders nearest the top of the stack, which the walk takes next, to the listing
// threads; not the top itself, which this thread takes at once and would only wait for.
void handOut(WalkState& state) {
  const std::size_t threads = state.pool.threads();
  if (threads == 0 || state.stack.empty()) return;
  const std::size_t window = kReadAheadPerThread * threads;
  const std::size_t size = state.stack.size() - 1;
  // Bottom first: the pool begins the folder handed out last first.
  for (std::size_t i = size > window ? size - window : 0;
       i < size && state.handedOut < kWaitingPerThread * threads; ++i) {
    StackedFolder& folder = state.stack[i];
    if (folder.ahead) continue;
    folder.ahead = state.pool.readAhead(folder.path, folder.from, folder.depth);
    ++state.handedOut;
  }
}

// Gives the subfolders a listing thread queued below the folder just walked to the folders it
// stacked from `first` on; both are in the order found, and a link the walk followed is stacked
// but never queued. What was not stacked is dropped, so that it frees its room.
void adoptSubfolders(WalkState& state, std::size_t first,
                     std::vector<std::shared_ptr<ReadAhead>> subfolders) {
  auto next = subfolders.begin();
  for (std::size_t i = first; i < state.stack.size() && next != subfolders.end(); ++i) {
    StackedFolder& folder = state.stack[i];
    if (folder.ahead || folder.path != ListingPool::folderOf(**next)) continue;
    folder.ahead = std::move(*next++);
    ++state.handedOut;
  }
  for (; next != subfolders.end(); ++next) state.pool.drop(**next);
}

// Lists the folders on the stack until it is empty. The platform picks its family's
// enumeration; the folders are in the family's long-path form.
void walkStack(WalkState& state) {
  FolderEntry data;
  while (!state.stack.empty()) {
    if (state.cancelled()) return;
    handOut(state);
    StackedFolder top = std::move(state.stack.back());
    state.stack.pop_back();
    if (top.ahead) --state.handedOut;
    state.folder = std::move(top.path);
    state.depth = top.depth;
    FolderEntries entries(state, std::move(top.ahead));
    const Status opened = entries.open(std::move(top.from));
    if (!opened.ok()) {
      openFailed(state, opened);
      continue;
    }
    if (top.depth == 0) state.root = entries.folder();
    if (!firstListing(state, entries.folder())) continue;
    state.entry.folder = state.folder;
    state.entry.folderId = entries.folder();
    state.restored.clear();
    if (state.reports.folderBegun) state.reports.folderBegun(state.folder);
    const std::size_t stacked = state.stack.size();
    while (entries.next(&data)) {
      if (state.cancelled()) return;
      visitEntry(state, entries, data);
    }
    if (state.cancelled()) return;
    // Anything but the end cut the listing short.
    if (!entries.ending().ok()) reportNotListed(state, NotListed::kUnreadable, entries.ending());
    if (state.reports.folderEnded) state.reports.folderEnded(entries.ending().ok());
    adoptSubfolders(state, stacked, entries.takeSubfolders());
  }
}

}  // namespace

void fillWalkEntry(const FolderEntry& data, WalkEntry& entry) {
  entry.attributes = data.attributes;
  entry.creationTime = data.creationTime;
  entry.lastAccessTime = data.lastAccessTime;
  entry.lastWrite = data.lastWriteTime;
  entry.changeTime = data.changeTime;
  entry.size = data.size;
  entry.id = data.id;
}

void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect) {
  FolderBounds bounds(fs);
  bounds.addRoot(sRoot);
  walkFolder(fs, sRoot, sPattern, collect, bounds);
}

void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect, const FolderBounds& bounds, const WalkReports& reports,
                const WalkControl& control) {
  setStrListGrowStep(kWalkGrowStep);
  // An empty root would become the top of a drive or of the whole file system.
  if (sRoot.empty()) return;
  WalkState state(fs, collect, bounds, reports, control, lowerCase(sPattern));
  state.stack.push_back({fs.rules().rootPrefix(sRoot), nullptr, {}});
  walkStack(state);
}

}  // namespace twinnow
