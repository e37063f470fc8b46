#ifndef TWINNOW_UI_SAFE_WIPE_H_
#define TWINNOW_UI_SAFE_WIPE_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "files/wipe.h"
#include "search/result.h"
#include "ui/toolkit.h"

namespace twinnow {

// The files one wipe kept, counted by reason, for the one message at its end.
class KeptFiles {
 public:
  // Counts a wipe that kept its file; `systemReason` is the system's words for a refused
  // delete (WipeOutcome::kNotDeleted).
  void add(const WipeResult& result, const std::u16string& systemReason = {});
  // Files kept by a check or a refused delete (not those a cancel left).
  int kept() const;
  // How many were kept and why, one reason a line, then every file that could not be put back
  // under its own name with the place it was left; empty when none was kept (or only a cancel
  // stopped one).
  std::u16string message() const;

 private:
  std::array<int, kWipeOutcomeCount> counts_{};
  std::map<std::u16string, int> refusals_;  // by the system's reason
  std::vector<std::u16string> leftAt_;
};

// The record a line names (a zero-byte file's for a "0" line, else a file's), or nullptr when
// its index lies outside the table.
const FileRecord* lineRecord(const ListBox& list, const SearchResult& result, std::int32_t line);

}  // namespace twinnow

#endif  // TWINNOW_UI_SAFE_WIPE_H_
