#ifndef TWINNOW_CLI_PROGRESS_LINE_H_
#define TWINNOW_CLI_PROGRESS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "search/result.h"

namespace twinnow {

// The one progress line a terminal shows on standard error instead of a status text per line:
// the phase, the files found, the bytes compared and the time since the start, redrawn in
// place (carriage return, no escape sequences, so any console shows it), in shorter words on
// a terminal narrower than kFullColumns and cut to one column less than the terminal is wide,
// so that it never wraps onto a second row that the carriage return would leave behind. It
// learns all of it from the run's status texts, each of which it is shown, and from the
// result's records they point into, and while a size group is compared, from the share of its
// reads done.
class ProgressLine {
 public:
  using Write = std::function<void(std::string_view bytes)>;
  // The terminal's width in columns now, asked at every draw; 0 when it cannot tell (the line
  // is not cut).
  using Columns = std::function<unsigned()>;
  static constexpr double kRedrawSeconds = 0.2;
  static constexpr unsigned kFullColumns = 60;

  ProgressLine(Write write, bool fast, double startSeconds, Columns columns = {});

  // The result the run's status texts point into, and the granularity the fast comparison's
  // chunks are cut to; must be set before a run.
  void attach(const SearchResult& result, std::uint32_t granularity) {
    result_ = &result;
    granularity_ = granularity;
  }

  // One status text of the run. Redraws at most every kRedrawSeconds unless `now`.
  void update(const std::u16string& status, double nowSeconds, bool now);
  // The comparison of the size group of record `reached` has done `share` (0 to 1) of its
  // reads; the next update shows it.
  void comparing(std::int32_t reached, double share);
  // Blanks the line, for a result line on the same terminal; the next update draws it again.
  void clear();
  // Blanks the line for good: later updates draw nothing. For the end of the run, and for
  // output that another program may be writing to the same terminal.
  void stop();

  // The line's text for the values given.
  static std::string text(std::string_view phase, std::int64_t files, std::uint64_t bytes,
                          double seconds);
  // The longest form of it that fits in one column less than `columns` (0: unknown, the
  // longest), cut when even the shortest does not.
  static std::string text(std::string_view phase, std::int64_t files, std::uint64_t bytes,
                          double seconds, unsigned columns);

 private:
  void draw(double nowSeconds);
  // Counts compared the bytes of the file that was being hashed.
  void countHashed();
  // The bytes a comparison reads of a file of `size` bytes.
  std::uint64_t readLength(std::uint64_t size) const;

  Write write_;
  Columns columns_;
  const SearchResult* result_ = nullptr;
  std::uint32_t granularity_ = 65536;
  bool stopped_ = false;
  bool fast_;
  double start_;
  double lastDraw_ = 0;
  bool onScreen_ = false;
  std::size_t shownLength_ = 0;  // columns on the terminal now, for blanking

  std::string phase_;
  std::int64_t files_ = 0;
  std::uint64_t compared_ = 0;
  // The file being hashed: counted when the next status text shows it done.
  std::uint64_t hashing_ = 0;
  std::int32_t lastHashed_ = -1;
  // The size group being compared: its records, what was counted before it, and what its
  // comparison has read so far.
  std::int32_t groupFirst_ = -1;
  std::int32_t groupLast_ = -1;
  std::uint64_t groupBase_ = 0;
  std::uint64_t groupCompared_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_CLI_PROGRESS_LINE_H_
