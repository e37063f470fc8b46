/*
 * Keeps the selection and the newest index within the list as lines go or get chosen.
 */
#include "support/memory_controls.h"

namespace twinnow {

void MemoryListBox::removeItem(std::int32_t index) {
  lines_.erase(lines_.begin() + index);
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
  if (newIndex_ >= listCount()) newIndex_ = listCount() - 1;
}

void MemoryListBox::setListIndex(std::int32_t index) {
  selected_ = (index >= 0 && index < listCount()) ? index : -1;
  if (onSelectionChange) onSelectionChange();
}

}  // namespace twinnow
