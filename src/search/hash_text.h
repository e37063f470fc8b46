#ifndef TWINNOW_SEARCH_HASH_TEXT_H_
#define TWINNOW_SEARCH_HASH_TEXT_H_

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace twinnow {

// A record's hash or failure text in one machine word. A text is shared, not copied, between
// the records it is given to. The texts that only have to be a record's own, "alone." or
// "FILE NOT FOUND." followed by the record's index, are kept as the index: most records of a
// large tree get one, and none of them needs memory of its own. Compared and ordered exactly as
// the texts they stand for, code unit by code unit.
class HashText {
 public:
  HashText() = default;
  HashText(std::u16string_view text);  // NOLINT: stands in for a text wherever one is given
  HashText(const std::u16string& text) : HashText(std::u16string_view(text)) {}  // NOLINT
  HashText(const char16_t* text) : HashText(std::u16string_view(text)) {}        // NOLINT
  HashText(const HashText& other);
  HashText(HashText&& other) noexcept : word_(other.word_) { other.word_ = 0; }
  HashText& operator=(const HashText& other);
  HashText& operator=(HashText&& other) noexcept;
  ~HashText() { release(); }

  // "alone." followed by `index` in decimal.
  static HashText alone(std::int32_t index) { return numbered(Kind::kAlone, index); }
  // "FILE NOT FOUND." followed by `index` in decimal.
  static HashText failure(std::int32_t index) { return numbered(Kind::kFailure, index); }

  bool empty() const { return word_ == 0; }
  // True for a text made by failure(); `failureIndex` is then its index.
  bool isFailure() const { return isNumbered() && kind() == Kind::kFailure; }
  std::int32_t failureIndex() const { return number(); }
  std::u16string text() const;

  // For a numbered text of an index 0 or more, a number above 0 that orders such texts as
  // <=> does; 0 for every other text. Sorts compare these instead of spelling the numbers.
  std::uint64_t numberedOrder() const;

  bool operator==(const HashText& other) const;
  std::strong_ordering operator<=>(const HashText& other) const;

 private:
  enum class Kind : std::uint64_t { kAlone = 1, kFailure = 2 };
  // Room for the longest numbered text.
  using Spelling = char16_t[32];
  struct Shared;

  static HashText numbered(Kind kind, std::int32_t index);
  bool isNumbered() const { return (word_ & 1) != 0; }
  Kind kind() const { return static_cast<Kind>((word_ >> 1) & 3); }
  std::int32_t number() const { return static_cast<std::int32_t>(word_ >> 32); }
  Shared* shared() const { return reinterpret_cast<Shared*>(word_); }
  // The text, spelt into `spelling` when it is numbered.
  std::u16string_view view(Spelling& spelling) const;
  void release();

  // 0: empty. Low bit set: numbered, the kind in bits 1-2 and the index in the high half.
  // Otherwise a pointer to the shared text.
  std::uint64_t word_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_HASH_TEXT_H_
