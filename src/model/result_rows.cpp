/*
 * Looks up, changes and removes rows of a result list by position, ignoring positions out of
 * range. Removing a row shifts those after it, so positions found earlier with rowOf() must be
 * looked up again.
 */
#include "model/result_rows.h"

namespace twinnow {

ResultRows::Row ResultRows::at(std::int32_t row) const {
  if (row < 0 || row >= size()) return {};
  return rows_[static_cast<std::size_t>(row)];
}

void ResultRows::setRecord(std::int32_t row, std::int32_t record) {
  if (row >= 0 && row < size()) rows_[static_cast<std::size_t>(row)].record = record;
}

std::int32_t ResultRows::rowOf(RecordKind kind, std::int32_t record) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].kind == kind && rows_[i].record == record) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t ResultRows::leadingEmpty() const {
  std::int32_t n = 0;
  while (n < size() && rows_[static_cast<std::size_t>(n)].kind == RecordKind::kEmpty) ++n;
  return n;
}

void ResultRows::remove(std::int32_t row) {
  if (row >= 0 && row < size()) rows_.erase(rows_.begin() + row);
}

// Closes the gaps in one pass, which needs `rows` in ascending order; repeats do no harm. Removing
// 1 and 3 from five rows moves row 2 to 1 and row 4 to 2, then cuts to three.
void ResultRows::remove(std::span<const std::int32_t> rows) {
  std::size_t kept = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    while (next < rows.size() && rows[next] < static_cast<std::int32_t>(i)) ++next;
    if (next < rows.size() && rows[next] == static_cast<std::int32_t>(i)) continue;
    rows_[kept++] = rows_[i];
  }
  rows_.resize(kept);
}

}  // namespace twinnow
