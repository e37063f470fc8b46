#ifndef TWINNOW_MODEL_OUTCOME_TEXTS_H_
#define TWINNOW_MODEL_OUTCOME_TEXTS_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "files/wipe.h"
#include "model/set_actions.h"

namespace twinnow {

// What acting on files says it did: why a file was kept, each file's line and the tallies at
// the end, in the scanner's words (UTF-8, one line a file and a summary) and in the window's
// (one message about kept files, the title's tally). Both front ends take their texts from here.

// What an act does, as a past participle ("deleted") and as a verb ("delete").
struct ActVerbs {
  const char* done;
  const char* todo;
};
ActVerbs actVerbs(SetAct act);

// Why the scanner kept a file that `act` did not go through: "it changed since the run", and for
// a refusal the system's words; "interrupted" for a file a stop put back.
std::string keptReason(const WipeResult& result, SetAct act, Platform& platform);

// Paths as the scanner shows them (quoted where they must be), from their plain form.
using ShownPath = std::function<std::string(const std::u16string& path)>;

// What became of one file the scanner was asked to act on.
struct FileDone {
  enum class How {
    kDone,           // acted on (or, in a dry run, would be)
    kKept,           // left as it was, for `why`
    kLinkedAlready,  // a hard link of the kept copy already: nothing to free, left alone
    kAlreadyDone,    // a zero-byte file on an earlier line too, acted on there
    kStopped,        // not tried: the scan was interrupted
  };
  How how = How::kDone;
  std::string verb;         // "deleted", "would delete", "kept", "skipped"
  std::string why;          // for kKept, as the summary counts it
  std::uint64_t bytes = 0;  // for kDone: the file's size
  std::string line;         // what the user is told, empty for none
  // For kKept: where the file was left when its name was taken meanwhile (plain form).
  std::u16string leftAt;

  // A file no act was begun on.
  static FileDone notReached();
  // A file left alone: "skipped PATH: `why`".
  static FileDone skipped(How how, const std::string& path, std::string_view why);
};

// The scanner's account of `doomed`, which acting (or in a dry run looking) ended in `result`:
// "deleted PATH", or "kept PATH: why" with where it was left when its name was taken.
FileDone fileDone(FileSystem& fs, const FileRecord& doomed, const WipeResult& result, SetAct act,
                  bool dryRun, const ShownPath& shown);

// The scanner's tally of every file it was asked to act on.
class ActTally {
 public:
  // Counts `done`, the duplicates of one set when `ofSet`, else zero-byte files.
  void add(const std::vector<FileDone>& done, bool ofSet);
  // "deleted 3 files, 12288 bytes freed; kept 1 file (it changed since the run: 1)", then
  // after an interrupt how many sets (and zero-byte files) were not reached; empty when no file
  // was asked for.
  std::string summary(SetAct act, bool dryRun) const;
  // True when a file was kept for any reason (a dry run keeps nothing).
  bool anyKept() const { return kept_ > 0; }

 private:
  std::int64_t done_ = 0;
  std::uint64_t bytes_ = 0;
  std::int64_t kept_ = 0;
  std::int64_t linkedAlready_ = 0;
  std::int64_t alreadyDone_ = 0;
  std::int64_t setsNotReached_ = 0;
  std::int64_t emptyNotReached_ = 0;
  std::map<std::string, std::int64_t> keptWhy_;
};

// The files one window wipe kept, counted by reason, for the one message at its end.
class KeptFiles {
 public:
  // Counts a wipe that kept its file; `systemReason` is the system's words for a refused
  // delete (WipeOutcome::kNotDeleted).
  void add(const WipeResult& result, const std::u16string& systemReason = {});
  // Files kept by a check or a refused delete (not those a cancel left).
  int kept() const;
  // How many were kept and why, one reason a line, then every file that could not be put back
  // under its own name with the place it was left; empty when none was kept (or only a cancel
  // stopped one). The system's words and the places are shown through `shown`, as the list
  // shows its rows.
  std::u16string message(const std::function<std::u16string(std::u16string_view)>& shown) const;

 private:
  std::array<int, kWipeOutcomeCount> counts_{};
  std::map<std::u16string, int> refusals_;  // by the system's reason
  std::vector<std::u16string> leftAt_;
};

// What one window wipe command did, for the title.
struct WipeTally {
  // Files the command set out to wipe, and those it deleted with the bytes they held.
  std::int32_t total = 0;
  std::int32_t wiped = 0;
  std::uint64_t freed = 0;
  // Files whose checks kept them (the message names the reasons).
  int kept = 0;
  bool cancelled = false;
};
// "wiped 3 files, 12.0 KiB freed; kept 1", or after a cancel "wiped 2 of 6 files, ...".
std::u16string wipeSummary(const WipeTally& tally);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_OUTCOME_TEXTS_H_
