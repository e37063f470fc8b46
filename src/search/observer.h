#ifndef TWINNOW_SEARCH_OBSERVER_H_
#define TWINNOW_SEARCH_OBSERVER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/walker.h"
#include "search/result.h"

namespace twinnow {

// The markers of result lines.
inline constexpr char16_t kKeepMark = u'>';
inline constexpr char16_t kDuplicateMark = u' ';
inline constexpr char16_t kEmptyMark = u'0';
inline constexpr char16_t kUnreadableMark = u'x';

// Where a run is. Each stage comes with the numbers its status shows; a front end spells them.
enum class Stage {
  kListing,         // files recorded so far (last index)
  kExcluded,        // a file passed over by an exclude pattern or its size; files recorded so far
  kSortingBySize,   // no numbers
  kComparingSizes,  // record reached / last record
  kComparingFiles,  // record reached within a size group / last record
  kHashing,         // record given its class hash / last record
};

struct Progress {
  Progress(Stage s) : stage(s) {}
  Progress(Stage s, std::int32_t n) : stage(s), number(n) {}
  Progress(Stage s, std::int32_t n, std::int32_t t) : stage(s), number(n), total(t) {}

  Stage stage;
  std::int32_t number = 0;
  std::optional<std::int32_t> total;
  // kComparingFiles: the share of the size group's reads done, 0 to 1.
  double share = 0;
};

// How a front end follows a run. Every call comes on the thread that called
// SearchEngine::run, in the run's order; the result passed to the observer is the one the run
// fills.
class SearchObserver {
 public:
  virtual ~SearchObserver() = default;

  // A result line: `marker`, then `path` (plain form). It names record `index` of the files
  // table, or of the zero-byte table for kEmptyMark.
  virtual void line(char16_t marker, const std::u16string& path, std::int32_t index) = 0;
  // The lines of set `set` of the result are all given.
  virtual void setListed(std::size_t) {}
  // An "x" line's record moved while its size group was sorted: the line that named index
  // `from` names `to` now.
  virtual void recordMoved(std::int32_t, std::int32_t) {}

  // Where the run is, as often as it moves (several times a file): a front end shows the few it
  // has time for, and spells only those. A good place to look for a cancel request, too.
  virtual void progress(const Progress& where) = 0;
  // The run's thread is free for a moment (while workers compare): a front end answers its
  // user now.
  virtual void poll() {}
  // The same between stretches of work that show no status text (many lines); a front end that
  // answers its user every so often does so when it is due.
  virtual void pollWhenDue() {}

  // What the walk passes over, as it happens (plain form). A folder it could not list (ending
  // in a separator), with the system's failure:
  virtual void folderNotListed(const std::u16string&, NotListed, const Status&) {}
  // A link or junction it did not follow: it leads outside every listed folder.
  virtual void linkNotFollowed(const std::u16string&) {}
  // What a wipe that never ended had left in a hold folder: put back at `path` (`leftAt`
  // empty), or still held at `leftAt` (`path` the name it had, empty where unknown) for
  // `reason` ("its name is taken", or the system's words).
  virtual void holdRecovered(const std::u16string& /*path*/, const std::u16string& /*leftAt*/,
                             const std::u16string& /*reason*/) {}
  // The live log (plain form) could not be written: logging has stopped, the run goes on. With
  // the system's failure. Told by the live log in front of a front end's observer, never by
  // the engine.
  virtual void logFailed(const std::u16string&, const Status&) {}
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_OBSERVER_H_
