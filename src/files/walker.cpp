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

// Last-error codes a failed listing is judged by.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorNoMoreFiles = 18;
constexpr std::uint32_t kErrorFilenameExcedRange = 206;
// The longest search text each Windows family opens, in units with the NUL: MAX_PATH for plain
// paths, the long-path form's limit on NT.
constexpr std::size_t kMaxPlainSearch = 260;
constexpr std::size_t kMaxLongSearch = 32767;

// The state of one walk, shared by both enumeration loops.
struct WalkState {
  WalkState(FileSystem& fileSystem, const CollectFn& callback, const FolderBounds& folderBounds,
            const WalkReports& walkReports)
      : fs(fileSystem),
        platform(fileSystem.platform()),
        collect(callback),
        bounds(folderBounds),
        reports(walkReports) {}

  FileSystem& fs;
  Platform& platform;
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
bool firstListing(WalkState& state, const FindData& data) {
  if (!data.folderId.known) return true;
  return state.listed.insert({data.folderId.volume, data.folderId.file}).second;
}

// Handles one entry of the current folder: folders are stacked and reported, files reported
// when their lower-cased name matches the pattern.
void visitEntry(WalkState& state, const FindData& data, const std::u16string& name) {
  if (name == u"." || name == u"..") return;
  if (data.dwFileAttributes & kAttrDirectory) {
    const std::u16string folder = state.sFolder + name;
    // A link to "/" or to /proc would take the walk over the whole file system, and a later
    // wipe to files nobody listed.
    if ((data.dwFileAttributes & kAttrReparsePoint) != 0 && !state.bounds.contains(folder)) {
      if (state.reports.linkNotFollowed) state.reports.linkNotFollowed(folder);
      return;
    }
    state.aDirStack.append(folder + state.fs.separator());
  } else if (!matchPattern(lowerCase(name), state.sPattern)) {
    return;
  }
  fillFindEntry(data, state.entry);
  state.entry.sFolder = state.sFolder;
  state.entry.sName = name;
  state.entry.folderId = data.folderId;
  state.collect(state.entry);
}

void reportNotListed(WalkState& state, NotListed why) {
  if (state.reports.folderNotListed) state.reports.folderNotListed(state.sFolder, why);
}

// Reports the current folder after its enumeration failed to open with `error`, unless the
// folder is simply gone or is no folder. `searchLength`: the search text's length in the
// units the platform was handed.
void openFailed(WalkState& state, std::uint32_t error, std::size_t searchLength) {
  const std::size_t limit = state.fs.bIsNT() ? kMaxLongSearch : kMaxPlainSearch;
  // Windows does not always say so: a plain path too long for it is often "not found".
  if (error == kErrorFilenameExcedRange || (!state.fs.isPosix() && searchLength >= limit)) {
    reportNotListed(state, NotListed::kTooLong);
  } else if (error != kErrorFileNotFound && error != kErrorPathNotFound &&
             error != kErrorNoMoreFiles) {
    reportNotListed(state, NotListed::kUnreadable);
  }
}

// After the enumeration reported no further entry: anything but the end cut the listing short.
void listingEnded(WalkState& state) {
  if (state.platform.getLastError() != kErrorNoMoreFiles) {
    reportNotListed(state, NotListed::kUnreadable);
  }
}

// The NT loop: long-path folders, wide enumeration.
void walkStackW(WalkState& state) {
  FindData data;
  while (!state.aDirStack.empty()) {
    state.sFolder = state.aDirStack.takeLast();
    const std::u16string search = state.sFolder + u"*";
    const Handle find = state.platform.findFirstFileW(search, data);
    if (find == kInvalidHandle) {
      openFailed(state, state.platform.getLastError(), search.size());
      continue;
    }
    if (firstListing(state, data)) {
      do {
        visitEntry(state, data, cutNul(data.cFileName));
      } while (state.platform.findNextFileW(find, data));
      listingEnded(state);
    }
    state.platform.findClose(find);
  }
}

// The 9x and POSIX loop: plain folders, narrow enumeration in the platform's code page.
void walkStackA(WalkState& state) {
  FindData data;
  while (!state.aDirStack.empty()) {
    state.sFolder = state.aDirStack.takeLast();
    const std::string search = state.platform.toNarrow(state.sFolder + u"*");
    const Handle find = state.platform.findFirstFileA(search, data);
    if (find == kInvalidHandle) {
      openFailed(state, state.platform.getLastError(), search.size());
      continue;
    }
    if (firstListing(state, data)) {
      do {
        visitEntry(state, data, cutNul(state.platform.fromNarrow(data.cFileNameA)));
      } while (state.platform.findNextFileA(find, data));
      listingEnded(state);
    }
    state.platform.findClose(find);
  }
}

// The root's folder text, in long-path form on the NT family.
std::u16string rootFolder(const FileSystem& fs, const std::u16string& sRoot) {
  const std::u16string folder = fs.addSeparator(sRoot);
  return fs.isPosix() ? folder : toLongPath(folder, fs.bIsNT());
}

}  // namespace

void fillFindEntry(const FindData& data, tFindEntry& entry) {
  entry.lAttributes = data.dwFileAttributes;
  entry.ftCreation = data.ftCreationTime;
  entry.ftLastAccess = data.ftLastAccessTime;
  entry.ftLastWrite = data.ftLastWriteTime;
  entry.lSizeLow = data.nFileSizeLow;
  entry.lSizeHigh = data.nFileSizeHigh;
  entry.entryId = data.entryId;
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
  state.aDirStack.append(rootFolder(fs, sRoot));
  if (fs.bIsNT()) {
    walkStackW(state);
  } else {
    walkStackA(state);
  }
}

}  // namespace twinnow
