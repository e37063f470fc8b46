#ifndef TWINNOW_UTIL_BYTE_COUNT_H_
#define TWINNOW_UTIL_BYTE_COUNT_H_

#include <cstdint>
#include <string>

namespace twinnow {

// A byte count for people: "512 B" below 1 KiB, else one decimal and a binary unit, "1.5 KiB".
std::string byteCount(std::uint64_t bytes);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_BYTE_COUNT_H_
