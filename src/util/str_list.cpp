#include "util/str_list.h"

#include <atomic>
#include <utility>

namespace twinnow {

namespace {

constexpr std::int32_t kDefaultGrowStep = 32;

std::int32_t effectiveStep(std::int32_t step) { return step < 4 ? kDefaultGrowStep : step; }

// One value for the whole process, as every list reads it at the moment it resizes.
std::atomic<std::int32_t> gGrowStep{kDefaultGrowStep};

}  // namespace

void setStrListGrowStep(std::int32_t step) { gGrowStep.store(effectiveStep(step)); }

std::int32_t strListGrowStep() { return gGrowStep.load(); }

StrList::StrList() { clear(); }

void StrList::clear() {
  slots_.clear();
  slots_.resize(static_cast<std::size_t>(strListGrowStep()));
  last_ = -1;
}

void StrList::append(std::u16string text) {
  if (last_ >= upperBound()) slots_.resize(slots_.size() + strListGrowStep());
  slots_[++last_] = std::move(text);
}

std::u16string StrList::takeLast() {
  if (last_ < 0) return std::u16string();
  // At a step of 32, 64 slots with last_ at 31 have 32 spare and drop to 32; slot last_ survives,
  // as it is read next.
  if (upperBound() - last_ >= strListGrowStep()) {
    slots_.resize(static_cast<std::size_t>(last_) + 1);
    slots_.shrink_to_fit();
  }
  std::u16string text = std::move(slots_[last_]);
  slots_[last_].clear();
  --last_;
  return text;
}

void StrList::shrink() {
  slots_.resize(last_ < 0 ? 1 : static_cast<std::size_t>(last_) + 1);
  slots_.shrink_to_fit();
}

}  // namespace twinnow
