#ifndef TWINNOW_MODEL_RESULT_ROWS_H_
#define TWINNOW_MODEL_RESULT_ROWS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "search/result.h"

namespace twinnow {

// The rows of a result list in the order it shows them, each with its record: a file's, or a
// zero-byte file's. A front end adds a row with each line it shows and removes it with the
// line; its commands find a row's record, and a record's row, here instead of in the line's
// text.
class ResultRows {
 public:
  struct Row {
    RecordKind kind = RecordKind::kFile;
    std::int32_t record = -1;  // -1: no such row
  };

  void clear() { rows_.clear(); }
  void add(RecordKind kind, std::int32_t record) { rows_.push_back({kind, record}); }
  std::int32_t size() const { return static_cast<std::int32_t>(rows_.size()); }
  // Row `row`; one with record -1 outside the list.
  Row at(std::int32_t row) const;
  // The record of a row now names record `record` of its table.
  void setRecord(std::int32_t row, std::int32_t record);
  // The row of record `record` of table `kind`, -1 when none shows it.
  std::int32_t rowOf(RecordKind kind, std::int32_t record) const;
  // How many rows at the top show zero-byte files.
  std::int32_t leadingEmpty() const;
  void remove(std::int32_t row);
  // Removes the rows `rows`, given in ascending order, in one pass.
  void remove(std::span<const std::int32_t> rows);

 private:
  std::vector<Row> rows_;
};

}  // namespace twinnow

#endif  // TWINNOW_MODEL_RESULT_ROWS_H_
