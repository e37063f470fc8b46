/*
 * Keeps a text in one 64-bit word, either as a pointer to a reference-counted block or as a kind
 * and an index spelt out only on demand. Copies share the block and the last release frees it,
 * while numbered words own no memory. Comparisons try the words first and fall back on view(),
 * which spells numbered texts into a buffer its caller supplies.
 */
#include "search/hash_text.h"

#include <atomic>
#include <cstring>
#include <new>

namespace twinnow {

static_assert(sizeof(void*) <= sizeof(std::uint64_t));

// The text's code units follow the header in the same block.
struct HashText::Shared {
  std::atomic<std::uint32_t> refs;
  std::uint32_t length;
  const char16_t* units() const { return reinterpret_cast<const char16_t*>(this + 1); }
  char16_t* units() { return reinterpret_cast<char16_t*>(this + 1); }
};

HashText::HashText(std::u16string_view text) {
  if (text.empty()) return;
  void* block = ::operator new(sizeof(Shared) + text.size() * sizeof(char16_t));
  Shared* shared = new (block) Shared{{1}, static_cast<std::uint32_t>(text.size())};
  std::memcpy(shared->units(), text.data(), text.size() * sizeof(char16_t));
  // The block's alignment leaves the low bit of its address clear, which tells a pointer from a
  // numbered word.
  word_ = reinterpret_cast<std::uint64_t>(shared);
}

HashText::HashText(const HashText& other) : word_(other.word_) {
  // Relaxed is enough, as `other` already holds a reference that keeps the block alive.
  if (word_ != 0 && !isNumbered()) shared()->refs.fetch_add(1, std::memory_order_relaxed);
}

HashText& HashText::operator=(const HashText& other) {
  if (this != &other) {
    HashText copy(other);
    *this = std::move(copy);
  }
  return *this;
}

HashText& HashText::operator=(HashText&& other) noexcept {
  if (this != &other) {
    release();
    word_ = other.word_;
    other.word_ = 0;
  }
  return *this;
}

void HashText::release() {
  if (word_ == 0 || isNumbered()) return;
  Shared* text = shared();
  // Acquire-release makes the other owners' use of the block happen before the last one frees it.
  if (text->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    text->~Shared();
    ::operator delete(text);
  }
  word_ = 0;
}

HashText HashText::numbered(Kind kind, std::int32_t index) {
  HashText text;
  // failure(5) becomes 0x500000005: 5 in the high half, kind 2 shifted to 4, plus the low bit.
  text.word_ = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(index)) << 32) |
               (static_cast<std::uint64_t>(kind) << 1) | 1;
  return text;
}

// The result points into the shared block or into `spelling`, and is valid only while that one
// lives.
std::u16string_view HashText::view(Spelling& spelling) const {
  if (word_ == 0) return {};
  if (!isNumbered()) return {shared()->units(), shared()->length};
  const std::u16string_view head = kind() == Kind::kAlone ? u"alone." : u"FILE NOT FOUND.";
  std::size_t length = head.copy(spelling, head.size());
  // Digits backwards into the end of the spelling, then moved behind the head.
  const std::int32_t index = number();
  // Negating as unsigned keeps the lowest index, -2147483648, from overflowing.
  std::uint32_t rest =
      index < 0 ? 0u - static_cast<std::uint32_t>(index) : static_cast<std::uint32_t>(index);
  char16_t digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (index < 0) spelling[length++] = u'-';
  while (count > 0) spelling[length++] = digits[--count];
  return {spelling, length};
}

std::u16string HashText::text() const {
  Spelling spelling;
  return std::u16string(view(spelling));
}

bool HashText::operator==(const HashText& other) const {
  if (word_ == other.word_) return true;
  // Two numbered texts are equal only when kind and index are.
  if (isNumbered() && other.isNumbered()) return false;
  // A numbered text can still equal a shared one: alone(5) matches a stored "alone.5".
  Spelling mine;
  Spelling theirs;
  return view(mine) == other.view(theirs);
}

std::uint64_t HashText::numberedOrder() const {
  if (!isNumbered() || number() < 0) return 0;
  // The decimal spellings order as the numbers filled with zeros to ten digits, the shorter
  // first where those agree; "FILE NOT FOUND." sorts before "alone.".
  auto filled = static_cast<std::uint64_t>(number());
  std::uint64_t digits = 1;
  for (std::uint64_t n = filled; n >= 10; n /= 10) ++digits;
  for (std::uint64_t d = digits; d < 10; ++d) filled *= 10;
  const std::uint64_t kindRank = kind() == Kind::kFailure ? 1 : 2;
  // 12 and 120 both fill to 1200000000, so the digit count in the low four bits puts 12 first. The
  // filled number stays below 2^34, so shifted by 4 it cannot reach the kind at bit 40.
  return (kindRank << 40) | (filled << 4) | digits;
}

std::strong_ordering HashText::operator<=>(const HashText& other) const {
  if (word_ == other.word_) return std::strong_ordering::equal;
  // The grouping sorts mostly numbered texts against each other.
  const std::uint64_t mine = numberedOrder();
  const std::uint64_t theirs = other.numberedOrder();
  // A 0 marks an empty, shared or negative text, which has to be compared as spelt.
  if (mine != 0 && theirs != 0) return mine <=> theirs;
  Spelling spelt;
  Spelling otherSpelt;
  return view(spelt).compare(other.view(otherSpelt)) <=> 0;
}

}  // namespace twinnow
