#include "cli/progress_line.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "search/hash.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// The record index in "hashing (k/n)...", or -1.
std::int32_t hashedIndex(const std::u16string& status) {
  constexpr std::u16string_view kPrefix = u"hashing (";
  if (!status.starts_with(kPrefix)) return -1;
  std::int64_t index = 0;
  std::size_t i = kPrefix.size();
  for (; i < status.size() && status[i] >= u'0' && status[i] <= u'9' && index < (1 << 30); ++i) {
    index = index * 10 + (status[i] - u'0');
  }
  return i > kPrefix.size() ? static_cast<std::int32_t>(index) : -1;
}

std::string byteCount(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string elapsed(double seconds) {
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

}  // namespace

ProgressLine::ProgressLine(Write write, bool fast, double startSeconds)
    : write_(std::move(write)), fast_(fast), start_(startSeconds) {}

std::string ProgressLine::text(std::string_view phase, std::int64_t files, std::uint64_t bytes,
                               double seconds) {
  return std::string(phase) + ": " + std::to_string(files) + " files found, " + byteCount(bytes) +
         " compared, " + elapsed(seconds);
}

void ProgressLine::update(const std::u16string& status, double nowSeconds, bool now) {
  compared_ += hashing_;
  hashing_ = 0;

  if (state_ == nullptr) return;
  std::string phase;
  const std::int32_t hashed = hashedIndex(status);
  if (status.starts_with(u"listing files") || status.starts_with(u"exluded") ||
      status.starts_with(u"sort by size")) {
    phase = status.starts_with(u"sort") ? "sorting" : "listing";
    // Before the sort closes the table with its end marker.
    files_ = (state_->nFiles + 1) + (state_->nZeroFiles + 1);
  } else if (status.starts_with(u"comparing") || hashed >= 0) {
    phase = "comparing";
  } else {
    phase = utf16ToUtf8(status);
  }
  if (hashed >= 0 && hashed != lastHashed_ && hashed <= state_->nFiles &&
      static_cast<std::size_t>(hashed) < state_->aFiles.size()) {
    lastHashed_ = hashed;
    const tFileRec& record = state_->aFiles[hashed];
    const std::uint64_t size = (std::uint64_t{record.lSizeHigh} << 32) | record.lSizeLow;
    hashing_ = fast_ ? fastHashedLength(size, kFastChunkLength, state_->lGranularity) : size;
  }

  const bool changed = phase != phase_;
  phase_ = std::move(phase);
  if (now || changed || !onScreen_ || nowSeconds - lastDraw_ >= kRedrawSeconds) draw(nowSeconds);
}

void ProgressLine::draw(double nowSeconds) {
  const std::string line = text(phase_, files_, compared_, nowSeconds - start_);
  // Spaces over what a longer line before left.
  const std::size_t pad = shownLength_ > line.size() ? shownLength_ - line.size() : 0;
  write_("\r" + line + std::string(pad, ' '));
  shownLength_ = line.size();
  onScreen_ = true;
  lastDraw_ = nowSeconds;
}

void ProgressLine::clear() {
  if (!onScreen_) return;
  std::string blank(shownLength_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_(blank);
  onScreen_ = false;
  shownLength_ = 0;
}

void ProgressLine::finish(double nowSeconds, bool cancelled) {
  compared_ += hashing_;
  hashing_ = 0;
  phase_ = cancelled ? "cancelled" : "done";
  draw(nowSeconds);
  write_("\n");
  onScreen_ = false;
  shownLength_ = 0;
}

}  // namespace twinnow
