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

// The state of one walk, shared by both enumeration loops.
struct WalkState {
  WalkState(FileSystem& fileSystem, const CollectFn& callback)
      : fs(fileSystem), platform(fileSystem.platform()), collect(callback) {}

  FileSystem& fs;
  Platform& platform;
  const CollectFn& collect;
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
    state.aDirStack.append(state.sFolder + name + state.fs.separator());
  } else if (!matchPattern(lowerCase(name), state.sPattern)) {
    return;
  }
  fillFindEntry(data, state.entry);
  state.entry.sFolder = state.sFolder;
  state.entry.sName = name;
  state.entry.folderId = data.folderId;
  state.collect(state.entry);
}

// The NT loop: long-path folders, wide enumeration.
void walkStackW(WalkState& state) {
  FindData data;
  while (!state.aDirStack.empty()) {
    state.sFolder = state.aDirStack.takeLast();
    const Handle find = state.platform.findFirstFileW(state.sFolder + u"*", data);
    if (find == kInvalidHandle) continue;
    if (firstListing(state, data)) {
      do {
        visitEntry(state, data, cutNul(data.cFileName));
      } while (state.platform.findNextFileW(find, data));
    }
    state.platform.findClose(find);
  }
}

// The 9x and POSIX loop: plain folders, narrow enumeration in the platform's code page.
void walkStackA(WalkState& state) {
  FindData data;
  while (!state.aDirStack.empty()) {
    state.sFolder = state.aDirStack.takeLast();
    const Handle find =
        state.platform.findFirstFileA(state.platform.toNarrow(state.sFolder + u"*"), data);
    if (find == kInvalidHandle) continue;
    if (firstListing(state, data)) {
      do {
        visitEntry(state, data, cutNul(state.platform.fromNarrow(data.cFileNameA)));
      } while (state.platform.findNextFileA(find, data));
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
}

void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect) {
  setStrListGrowStep(kWalkGrowStep);
  WalkState state(fs, collect);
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
