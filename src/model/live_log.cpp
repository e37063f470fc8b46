#include "model/live_log.h"

namespace twinnow {

void LiveLog::line(char16_t marker, const std::u16string& path, std::int32_t index) {
  // A file another command left in the slot is closed first rather than costing this line.
  slot_.close();
  if (!path_.empty()) {
    const bool written =
        slot_.openAppend(path_) && slot_.writeLine(std::u16string(1, marker) + path);
    const Status failure = slot_.writeFailure();
    slot_.close();
    if (!written) {
      // A log with holes would pass for a complete one: stop logging and say so.
      const std::u16string failed = rules_.plainForm(path_);
      path_.clear();
      next_.logFailed(failed, failure);
    }
  }
  next_.line(marker, path, index);
}

}  // namespace twinnow
