#ifndef TWINNOW_UTIL_COUNTED_H_
#define TWINNOW_UTIL_COUNTED_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace twinnow {

// "1 file", "2 files": the number in decimal, a space, and the noun's form for that number.
inline std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}
inline std::u16string counted(std::uint64_t n, std::u16string_view one, std::u16string_view many) {
  return u16(std::to_string(n)) + u" " + std::u16string(n == 1 ? one : many);
}

}  // namespace twinnow

#endif  // TWINNOW_UTIL_COUNTED_H_
