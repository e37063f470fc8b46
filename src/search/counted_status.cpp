/*
 * Joins a counted status's parts into a new string.
 */
#include "search/counted_status.h"

#include "util/utf8.h"

namespace twinnow {

std::u16string CountedStatus::text() const {
  std::u16string spelt(head);
  spelt += u16(std::to_string(number));
  // A total of 0 still counts, giving "/0".
  if (total) {
    spelt += u'/';
    spelt += u16(std::to_string(*total));
  }
  // The callers' head brings the opening bracket.
  spelt += u")...";
  return spelt;
}

}  // namespace twinnow
