#ifndef TWINNOW_UTIL_STR_LIST_H_
#define TWINNOW_UTIL_STR_LIST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace twinnow {

// The process-wide growth step shared by every StrList. Values below 4 are taken as 32.
void setStrListGrowStep(std::int32_t step);
std::int32_t strListGrowStep();

// A growable 0-based list of texts that carries its last index (-1 when empty) rather than a
// count. Storage grows and shrinks in whole growth steps.
class StrList {
 public:
  StrList();

  // Empties the list: one growth step of empty slots, last index -1.
  void clear();
  // Appends at the end, growing the storage by one step when the last slot is in use.
  void append(std::u16string text);
  // Removes and returns the last element; the empty text when the list is empty. Shrinks the
  // storage to the last index first when a whole growth step of slots is spare.
  std::u16string takeLast();
  // Shrinks the storage to the last index (one slot when empty).
  void shrink();

  std::int32_t lastIndex() const { return last_; }
  // Highest index the storage holds without growing.
  std::int32_t upperBound() const { return static_cast<std::int32_t>(slots_.size()) - 1; }
  bool empty() const { return last_ < 0; }

  const std::u16string& operator[](std::int32_t i) const { return slots_[i]; }
  std::u16string& operator[](std::int32_t i) { return slots_[i]; }

 private:
  std::vector<std::u16string> slots_;
  std::int32_t last_ = -1;
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_STR_LIST_H_
