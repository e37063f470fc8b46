/*
 * Keeps one status line up to date on a terminal. update reads the phase and the index of the file
 * being hashed from a status text, while comparing turns a share of a size group's reads into
 * bytes; draw shows whichever of the two counts is larger. Drawing goes through the write_
 * callback, and shownLength_ remembers how many columns must be blanked later. attach must come
 * before either input has an effect, and after stop neither changes what is shown.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "search/hash.h"
#include "util/byte_count.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// The record index in `prefix` "k/n)..." ("hashing (k/n)..."), or -1.
std::int32_t indexAfter(const std::u16string& status, std::u16string_view prefix) {
  if (!status.starts_with(prefix)) return -1;
  std::int64_t index = 0;
  std::size_t i = prefix.size();
  for (; i < status.size() && status[i] >= u'0' && status[i] <= u'9' && index < (1 << 30); ++i) {
    index = index * 10 + (status[i] - u'0');
  }
  // With the prefix "hashing (", the text "hashing (12/40)..." gives 12; a text without a digit
  // after the prefix gives -1.
  return i > prefix.size() ? static_cast<std::int32_t>(index) : -1;
}

std::string elapsed(double seconds) {
  // A negative time counts as 0, and fractions are dropped: 65.9 gives "1:05" and 3725 gives
  // "1:02:05".
  const auto total = static_cast<long long>(seconds < 0 ? 0 : seconds);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

// The code points of UTF-8 `text`, each taken for one column.
std::size_t columnCount(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The first `columns` code points of UTF-8 `text`.
std::string_view cutToColumns(std::string_view text, std::size_t columns) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cut falls just before the code point that would be one too many, so no sequence is
    // split.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == columns) {
      return text.substr(0, i);
    }
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(Write write, bool fast, double startSeconds, Columns columns)
    : write_(std::move(write)), columns_(std::move(columns)), fast_(fast), start_(startSeconds) {}

std::string ProgressLine::text(std::string_view phase, std::int64_t files, std::uint64_t bytes,
                               double seconds) {
  return std::string(phase) + ": " + std::to_string(files) + " files found, " + byteCount(bytes) +
         " compared, " + elapsed(seconds);
}

std::string ProgressLine::text(std::string_view phase, std::int64_t files, std::uint64_t bytes,
                               double seconds, unsigned columns) {
  std::string line = text(phase, files, bytes, seconds);
  // A line must stay below the width, not reach it: on 80 columns, 79 is the longest that passes.
  if (columns == 0 || (columns >= kFullColumns && columnCount(line) < columns)) return line;
  // Shorter words rather than a line cut before the time.
  line = std::string(phase) + ": " + std::to_string(files) + " files, " + byteCount(bytes) + ", " +
         elapsed(seconds);
  if (columnCount(line) < columns) return line;
  line = std::string(phase) + " " + byteCount(bytes) + " " + elapsed(seconds);
  // Only this shortest form is ever cut. A width of 0 has already returned above, so the
  // subtraction cannot wrap.
  return std::string(cutToColumns(line, columns - 1));
}

void ProgressLine::countHashed() {
  // Resetting hashing_ makes a repeated call harmless: the same file is not counted twice.
  compared_ += hashing_;
  hashing_ = 0;
}

std::uint64_t ProgressLine::readLength(std::uint64_t size) const {
  return fast_ ? fastHashedLength(size, kFastChunkLength, granularity_) : size;
}

void ProgressLine::comparing(std::int32_t reached, double share) {
  if (result_ == nullptr || stopped_ || reached < 0 ||
      static_cast<std::size_t>(reached) >= result_->files().size()) {
    return;
  }
  const RecordRange files = result_->files();
  const std::int32_t last = static_cast<std::int32_t>(files.size()) - 1;
  const std::uint64_t size = files[reached].size;
  // Both bounds start at -1, so the first valid record opens a group. The group is found by
  // walking both ways over equal sizes: for sizes 9, 7, 7, 7, 2 and record 2 it is records 1 to 3.
  if (reached < groupFirst_ || reached > groupLast_) {
    // A new size group: its records stay in place while it is compared, all of one size.
    groupFirst_ = reached;
    groupLast_ = reached;
    while (groupFirst_ > 0 && files[groupFirst_ - 1].size == size) --groupFirst_;
    while (groupLast_ < last && files[groupLast_ + 1].size == size) ++groupLast_;
    // Shares are counted on top of what was compared before the group began.
    groupBase_ = compared_;
    groupCompared_ = 0;
  }
  const double groupLength =
      static_cast<double>(groupLast_ - groupFirst_ + 1) * static_cast<double>(readLength(size));
  // The larger value is kept, so a lower share reported later does not move the count back. Three
  // files of 7 bytes read in full make 21, and a share of 0.5 gives 10.
  groupCompared_ = std::max(groupCompared_,
                            static_cast<std::uint64_t>(std::clamp(share, 0.0, 1.0) * groupLength));
}

void ProgressLine::update(const std::u16string& status, double nowSeconds, bool now) {
  // A new status text means that the file named by the previous one is done, so its bytes are
  // counted before anything else.
  countHashed();
  if (result_ == nullptr || stopped_) return;
  std::string phase;
  const std::int32_t hashed = indexAfter(status, u"hashing (");
  if (status.starts_with(u"listing files") || status.starts_with(u"exluded") ||
      status.starts_with(u"sort by size")) {
    phase = status.starts_with(u"sort") ? "sorting" : "listing";
    // Taken only while listing or sorting; later phases go on showing the last count.
    files_ = static_cast<std::int32_t>(result_->files().size() + result_->emptyFiles().size());
  } else if (status.starts_with(u"comparing") || hashed >= 0) {
    phase = "comparing";
  } else {
    phase = utf16ToUtf8(status);
  }
  const FileRecord* record = result_->record(RecordKind::kFile, hashed);
  // A status text that repeats the same index does not add the file's bytes again.
  if (record != nullptr && hashed != lastHashed_) {
    lastHashed_ = hashed;
    hashing_ = readLength(record->size);
  }

  const bool changed = phase != phase_;
  phase_ = std::move(phase);
  // A new phase is shown at once, as is the first line after a clear; otherwise draws are at least
  // kRedrawSeconds apart.
  if (now || changed || !onScreen_ || nowSeconds - lastDraw_ >= kRedrawSeconds) draw(nowSeconds);
}

void ProgressLine::draw(double nowSeconds) {
  const unsigned columns = columns_ ? columns_() : 0;
  const std::string line =
      ProgressLine::text(phase_, files_, std::max(compared_, groupBase_ + groupCompared_),
                         nowSeconds - start_, columns);
  const std::size_t length = columnCount(line);
  // Spaces over what a longer line before left, never past the row's end: on a terminal made
  // narrower they would wrap onto a row of their own, and the line drawn above would stay.
  std::size_t pad = shownLength_ > length ? shownLength_ - length : 0;
  // text has kept the line below `columns`, so this cannot wrap below zero. On 50 columns, a line
  // of 45 after one of 60 gets 4 spaces instead of 15.
  if (columns > 0) pad = std::min(pad, columns - 1 - length);
  std::string bytes = "\r";
  bytes.append(line).append(pad, ' ');
  write_(bytes);
  shownLength_ = length;
  onScreen_ = true;
  lastDraw_ = nowSeconds;
}

void ProgressLine::clear() {
  if (!onScreen_) return;
  const unsigned columns = columns_ ? columns_() : 0;
  const std::size_t width =
      columns > 0 ? std::min<std::size_t>(shownLength_, columns - 1) : shownLength_;
  // A carriage return at each end: the first goes back to the row's start to overwrite the line,
  // the second leaves the cursor there for the next output.
  std::string blank(width + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_(blank);
  onScreen_ = false;
  shownLength_ = 0;
}

void ProgressLine::stop() {
  countHashed();
  clear();
  stopped_ = true;
}

}  // namespace twinnow
