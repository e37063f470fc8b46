#ifndef TWINNOW_FILES_POSIX_POSIX_ENV_H_
#define TWINNOW_FILES_POSIX_POSIX_ENV_H_

#include <cstdint>
#include <string>

namespace twinnow::posix {

// The longest expansion accepted, as on Windows; longer ones fail, so that a variable that
// refers to itself cannot grow a text without end.
inline constexpr std::size_t kMaxExpansion = 32767;

// Replaces every %NAME% whose variable is set by its value. References to unset variables,
// "%%" and a lone "%" stay as written; a "%" that closes an unset reference may open the next.
// False when the result would exceed kMaxExpansion.
bool expandPercentReferences(const std::string& source, std::string& result);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_ENV_H_
