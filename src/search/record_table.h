#ifndef TWINNOW_SEARCH_RECORD_TABLE_H_
#define TWINNOW_SEARCH_RECORD_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace twinnow {

// A table of records indexed from 0, stored in fixed blocks. Growing it allocates only the new
// blocks and never moves a record, so a table of a million records is never held twice while
// it grows, and holds no more spare room than one growth step and one block. A block is small
// enough (512 records) to come from the heap rather than a mapping of its own, so a run over few
// files neither maps nor clears hundreds of kilobytes.
template <typename Record>
class BlockTable {
 public:
  static constexpr std::size_t kBlockShift = 9;
  static constexpr std::size_t kBlockLength = std::size_t{1} << kBlockShift;

  BlockTable() = default;
  explicit BlockTable(std::size_t n) { resize(n); }
  BlockTable(std::initializer_list<Record> records) {
    resize(records.size());
    std::size_t i = 0;
    for (const Record& record : records) (*this)[i++] = record;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  Record& operator[](std::size_t i) { return blocks_[i >> kBlockShift][i & (kBlockLength - 1)]; }
  const Record& operator[](std::size_t i) const {
    return blocks_[i >> kBlockShift][i & (kBlockLength - 1)];
  }

  // Checked, as std::vector's.
  const Record& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("record table index");
    return (*this)[i];
  }

  // `n` records, all like `record`; the old ones and their blocks are dropped first.
  void assign(std::size_t n, const Record& record) {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
    resize(n);
    for (std::size_t i = 0; i < n; ++i) (*this)[i] = record;
  }

  // Grows to `n` records, the new ones value-initialised, or drops those from `n` on.
  void resize(std::size_t n) {
    const std::size_t blocks = (n + kBlockLength - 1) >> kBlockShift;
    if (n < size_) {
      // Records past the new end become empty, so that growing again gives empty ones.
      for (std::size_t i = n; i < size_ && (i >> kBlockShift) < blocks; ++i) (*this)[i] = Record{};
      blocks_.resize(blocks);
    }
    while (blocks_.size() < blocks) blocks_.push_back(std::make_unique<Record[]>(kBlockLength));
    size_ = n;
  }

 private:
  std::vector<std::unique_ptr<Record[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORD_TABLE_H_
