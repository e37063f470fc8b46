#ifndef TWINNOW_SEARCH_RECORD_PATH_H_
#define TWINNOW_SEARCH_RECORD_PATH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace twinnow {

// A record's path in one pointer. A run holds one per file for as long as its result lives, so
// the text is packed: one byte per code unit when every unit is below 0x100 (most paths), two
// otherwise, in one block with its length. Compared and ordered code unit by code unit, exactly
// as the std::u16string it stands for.
class RecordPath {
 public:
  RecordPath() = default;
  RecordPath(std::u16string_view path);  // NOLINT: stands in for a path wherever one is given
  RecordPath(const std::u16string& path) : RecordPath(std::u16string_view(path)) {}  // NOLINT
  RecordPath(const char16_t* path) : RecordPath(std::u16string_view(path)) {}        // NOLINT
  RecordPath(const RecordPath& other);
  RecordPath(RecordPath&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  RecordPath& operator=(const RecordPath& other);
  RecordPath& operator=(RecordPath&& other) noexcept;
  ~RecordPath();

  bool empty() const { return block_ == nullptr; }
  // In code units.
  std::size_t size() const;
  std::u16string text() const;
  // The text without a copy where it is stored in two bytes a unit; else spelt into `scratch`,
  // which the view then points into.
  std::u16string_view view(std::u16string& scratch) const;
  // Appends the text's first `count` units (all of it by default) to `out`.
  void appendTo(std::u16string* out, std::size_t count = std::u16string::npos) const;
  // Asks the processor to fetch the text, which is read soon.
  void prefetch() const { __builtin_prefetch(block_); }
  // The length of its folder part: up to and with its last separator ('/' or '\\'), 0 for none.
  std::size_t folderLength() const;

  // <0, 0 or >0 as the texts compare code unit by code unit.
  int compare(const RecordPath& other) const;
  int compareText(std::u16string_view other) const;
  bool startsWith(std::u16string_view prefix) const;

  bool operator==(const RecordPath& other) const { return compare(other) == 0; }
  bool operator==(std::u16string_view other) const { return compareText(other) == 0; }
  bool operator==(const std::u16string& other) const { return compareText(other) == 0; }
  bool operator==(const char16_t* other) const { return compareText(other) == 0; }

 private:
  struct Header;
  const Header* header() const { return static_cast<const Header*>(block_); }

  void* block_ = nullptr;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORD_PATH_H_
