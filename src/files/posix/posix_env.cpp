/*
 * Expands %NAME% references in one pass from left to right. Values from the environment are copied
 * in as plain text, so a "%" inside a value is not expanded again.
 */
#include "files/posix/posix_env.h"

#include <cstdlib>

namespace twinnow::posix {

bool expandPercentReferences(const std::string& source, std::string& result) {
  // source must not be the same string as result, or it would be emptied here.
  result.clear();
  std::size_t i = 0;
  while (i < source.size()) {
    const std::size_t open = source.find('%', i);
    if (open == std::string::npos) {
      result.append(source, i, std::string::npos);
      break;
    }
    result.append(source, i, open - i);
    const std::size_t close = source.find('%', open + 1);
    if (close == std::string::npos) {
      result.append(source, open, std::string::npos);
      break;
    }
    const std::string name = source.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr) {
      result.append(value);
      i = close + 1;
    } else {
      // Keep "%NAME" and let the closing "%" start the next reference.
      result.append(source, open, close - open);
      // With A unset and B set to "x", "%A%B%" keeps "%A", restarts at the second "%" and gives
      // "%Ax".
      i = close;
    }
    if (result.size() > kMaxExpansion) return false;
  }
  return result.size() <= kMaxExpansion;
}

}  // namespace twinnow::posix
