#ifndef TWINNOW_UI_SAFE_WIPE_H_
#define TWINNOW_UI_SAFE_WIPE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "files/file_system.h"
#include "search/search_state.h"
#include "util/toolkit.h"

namespace twinnow {

// Why a wipe left a file where it was. A file is deleted only when the checks find kNone.
enum class KeepReason {
  kNone,
  kChanged,      // size, last write time or identity differ from the listing, or it is gone
  kCopyGone,     // the copy that was to stay no longer exists
  kSameFile,     // the copy that stays is this very file under another name
  kCopyDiffers,  // the copy that stays no longer has the same content
  kUnreadable,   // one of the two could not be read to compare them
  kNotEmpty,     // a zero-byte file that has content now
  kStopped,      // the user cancelled while the files were being compared
};

// The files one wipe kept, counted by reason, for the one message at its end.
class KeptFiles {
 public:
  void add(KeepReason reason);
  int total() const;
  // How many were kept and why, one reason a line; empty when none was kept (or only a cancel
  // stopped one).
  std::u16string message() const;

 private:
  std::array<int, 8> counts_{};
};

// The record a line names (aZeroFiles for a "0" line, else aFiles), or nullptr when its index
// lies outside the table.
const tFileRec* lineRecord(const ListBox& list, const SearchState& state, std::int32_t line);

// The lines around `line` that list copies of one content: neighbours marked ">" or " " whose
// records have the same size and hash as its own. A line of no run is a run of itself.
struct RunLines {
  std::int32_t first = 0;
  std::int32_t last = -1;
};
RunLines runOf(const ListBox& list, const SearchState& state, std::int32_t line);
// The first line of the run marked ">" other than `except`, -1 when there is none.
std::int32_t keptLineOf(const ListBox& list, RunLines run, std::int32_t except);

// The checks before deleting `doomed` while `stays` (nullptr when no copy is left to stay)
// remains: `doomed` is still the file the run listed; `stays` exists, is another file and has
// the same content, compared in full. `betweenChunks` runs during the comparison and returns
// false to stop it.
KeepReason checkDuplicateWipe(FileSystem& fs, const tFileRec& doomed, const tFileRec* stays,
                              const std::function<bool()>& betweenChunks);
// A zero-byte file is deleted only while it is still empty.
KeepReason checkEmptyWipe(FileSystem& fs, const tFileRec& zero);

}  // namespace twinnow

#endif  // TWINNOW_UI_SAFE_WIPE_H_
