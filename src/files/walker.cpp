#include "files/walker.h"

#include <set>
#include <utility>

#include "util/lower_case.h"
#include "util/match_pattern.h"
#include "util/path_helpers.h"
#include "util/str_list.h"

namespace twinnow {

namespace {

// Deep and wide trees then need few reallocations of the folder stack; the setting is shared
// by all string lists and stays in force after the walk.
constexpr std::int32_t kWalkGrowStep = 65535;

// The longest search text each Windows family opens, in units with the NUL: MAX_PATH for plain
// paths, the long-path form's limit on NT.
constexpr std::size_t kMaxPlainSearch = 260;
constexpr std::size_t kMaxLongSearch = 32767;

// The state of one walk.
struct WalkState {
  WalkState(FileSystem& fileSystem, const CollectFn& callback, const FolderBounds& folderBounds,
            const WalkReports& walkReports)
      : fs(fileSystem), collect(callback), bounds(folderBounds), reports(walkReports) {}

  FileSystem& fs;
  const CollectFn& collect;
  const FolderBounds& bounds;
  const WalkReports& reports;
  std::u16string sPattern;
  // Folders still to be listed, each ending in a separator; last in, first out.
  StrList aDirStack;
  std::u16string sFolder;
  // Folders listed so far in this walk, so that a link back to an ancestor is listed once.
  std::set<std::pair<std::uint64_t, std::uint64_t>> listed;
  tFindEntry entry;
};

// False when the folder being listed has been listed before in this walk.
bool firstListing(WalkState& state, const FileIdentity& folder) {
  if (!folder.known) return true;
  return state.listed.insert({folder.volume, folder.file}).second;
}

// Handles one entry of the current folder: folders are stacked and reported, files reported
// when their lower-cased name matches the pattern.
void visitEntry(WalkState& state, const FolderEntry& data, const FileIdentity& folder) {
  const std::u16string name = cutNul(data.name);
  if (name == u"." || name == u"..") return;
  if (data.attributes & kAttrDirectory) {
    const std::u16string path = state.sFolder + name;
    // A link to "/" or to /proc would take the walk over the whole file system, and a later
    // wipe to files nobody listed.
    if ((data.attributes & kAttrReparsePoint) != 0 && !state.bounds.contains(path)) {
      if (state.reports.linkNotFollowed) state.reports.linkNotFollowed(path);
      return;
    }
    state.aDirStack.append(path + state.fs.rules().separator());
  } else if (!matchPattern(lowerCase(name), state.sPattern)) {
    return;
  }
  fillFindEntry(data, state.entry);
  state.entry.sFolder = state.sFolder;
  state.entry.sName = name;
  state.entry.folderId = folder;
  state.collect(state.entry);
}

void reportNotListed(WalkState& state, NotListed why) {
  if (state.reports.folderNotListed) state.reports.folderNotListed(state.sFolder, why);
}

// Reports the current folder after its listing failed to open with `error`, unless the folder
// is simply gone or is no folder.
void openFailed(WalkState& state, std::uint32_t error) {
  const PathRules& rules = state.fs.rules();
  // The search text the system was handed: the folder and "*", in its code page on 9x.
  const std::u16string search = state.sFolder + u"*";
  const std::size_t length = rules.family() == PathFamily::kWin9x
                                 ? state.fs.platform().toNarrow(search).size()
                                 : search.size();
  const std::size_t limit = rules.usesLongForm() ? kMaxLongSearch : kMaxPlainSearch;
  // Windows does not always say so: a plain path too long for it is often "not found".
  if (error == kErrorFilenameExcedRange || (!rules.isPosix() && length >= limit)) {
    reportNotListed(state, NotListed::kTooLong);
  } else if (error != kErrorFileNotFound && error != kErrorPathNotFound &&
             error != kErrorNoMoreFiles) {
    reportNotListed(state, NotListed::kUnreadable);
  }
}

// Lists the folders on the stack until it is empty. The platform picks its family's
// enumeration; the folders are in the family's long-path form.
void walkStack(WalkState& state) {
  Platform& platform = state.fs.platform();
  FolderEntry data;
  while (!state.aDirStack.empty()) {
    state.sFolder = state.aDirStack.takeLast();
    std::unique_ptr<FolderListing> listing;
    const Status opened = platform.listFolder(state.sFolder, &listing);
    if (!opened.ok()) {
      openFailed(state, opened.code());
      continue;
    }
    if (!firstListing(state, listing->folder())) continue;
    while (listing->next(&data)) visitEntry(state, data, listing->folder());
    // Anything but the end cut the listing short.
    if (!listing->ending().ok()) reportNotListed(state, NotListed::kUnreadable);
  }
}

}  // namespace

void fillFindEntry(const FolderEntry& data, tFindEntry& entry) {
  entry.lAttributes = data.attributes;
  entry.ftCreation = data.creationTime;
  entry.ftLastAccess = data.lastAccessTime;
  entry.ftLastWrite = data.lastWriteTime;
  entry.lSizeLow = static_cast<std::uint32_t>(data.size);
  entry.lSizeHigh = static_cast<std::uint32_t>(data.size >> 32);
  entry.entryId = data.id;
}

void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect) {
  FolderBounds bounds(fs);
  bounds.addRoot(sRoot);
  walkFolder(fs, sRoot, sPattern, collect, bounds);
}

void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect, const FolderBounds& bounds, const WalkReports& reports) {
  setStrListGrowStep(kWalkGrowStep);
  WalkState state(fs, collect, bounds, reports);
  // An empty root would become the top of a drive or of the whole file system.
  if (sRoot.empty()) return;
  state.sPattern = lowerCase(sPattern);
  state.aDirStack.append(fs.rules().rootPrefix(sRoot));
  walkStack(state);
}

}  // namespace twinnow
