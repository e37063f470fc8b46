#ifndef TWINNOW_SEARCH_COUNTED_STATUS_H_
#define TWINNOW_SEARCH_COUNTED_STATUS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace twinnow {

// A status text made of a fixed head, a number, optionally "/" and a total, and ")...":
// "listing files (12)...", "hashing (3/99)...". The run shows one for nearly every file, and
// the status line lets through one in 1.5 seconds, so it is spelt only when it is shown.
struct CountedStatus {
  CountedStatus(std::u16string_view textHead, std::int32_t textNumber)
      : head(textHead), number(textNumber) {}
  CountedStatus(std::u16string_view textHead, std::int32_t textNumber, std::int32_t textTotal)
      : head(textHead), number(textNumber), total(textTotal) {}

  std::u16string_view head;
  std::int32_t number = 0;
  std::optional<std::int32_t> total;

  std::u16string text() const;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_COUNTED_STATUS_H_
