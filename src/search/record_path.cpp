/*
 * Keeps a path in one heap block, an 8-byte header and then its code units, packed to a byte each
 * when all of them fit. The constructor picks the width from the text alone, so equal texts have
 * equal layouts, and the readers branch on `wide`. An empty path has no block, so whatever reads
 * the header must first rule out a null block_.
 */
#include "search/record_path.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace twinnow {

// The code units follow the header in the same block: bytes, or char16_t when `wide`.
struct RecordPath::Header {
  // In code units, not bytes: a wide text takes twice as many bytes.
  std::uint32_t length;
  std::uint32_t wide;
  // `this + 1` is the first address past the header, where the text begins.
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
  const char16_t* units() const { return reinterpret_cast<const char16_t*>(this + 1); }
};

namespace {

// The text starts 8 bytes into the block, so char16_t units there are aligned only if their
// alignment does not exceed that.
static_assert(alignof(char16_t) <= 8);

bool fitsInBytes(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// Compares instead of subtracting, as the difference of two unsigned sizes would wrap.
int sign(std::size_t a, std::size_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Unit by unit over any two stores, then by length.
template <typename A, typename B>
int compareUnits(const A* a, std::size_t aLength, const B* b, std::size_t bLength) {
  const std::size_t n = std::min(aLength, bLength);
  for (std::size_t i = 0; i < n; ++i) {
    // Widening an unsigned byte adds only zero bits, so byte 0xE9 equals unit 0x00E9 and the two
    // stores can be compared with each other.
    const auto x = static_cast<char16_t>(a[i]);
    const auto y = static_cast<char16_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return sign(aLength, bLength);
}

}  // namespace

RecordPath::RecordPath(std::u16string_view path) {
  if (path.empty()) return;
  // A single unit of 0x100 or more makes the whole path wide.
  const bool wide = !fitsInBytes(path);
  // A path of 6 units takes 8 + 6 = 14 bytes when narrow and 8 + 12 = 20 when wide.
  void* block = ::operator new(sizeof(Header) + path.size() * (wide ? 2 : 1));
  Header* header = new (block) Header{static_cast<std::uint32_t>(path.size()), wide};
  if (wide) {
    std::memcpy(header + 1, path.data(), path.size() * sizeof(char16_t));
  } else {
    auto* bytes = reinterpret_cast<unsigned char*>(header + 1);
    for (std::size_t i = 0; i < path.size(); ++i) bytes[i] = static_cast<unsigned char>(path[i]);
  }
  block_ = block;
}

RecordPath::RecordPath(const RecordPath& other) {
  if (other.block_ == nullptr) return;
  const std::size_t bytes =
      sizeof(Header) + other.header()->length * (other.header()->wide ? 2u : 1u);
  block_ = ::operator new(bytes);
  // The block holds no pointers, so copying its bytes gives a complete, independent path.
  std::memcpy(block_, other.block_, bytes);
}

RecordPath& RecordPath::operator=(const RecordPath& other) {
  if (this != &other) {
    // The copy is made before the old block is freed: if the allocation throws, this path keeps
    // its text.
    RecordPath copy(other);
    *this = std::move(copy);
  }
  return *this;
}

RecordPath& RecordPath::operator=(RecordPath&& other) noexcept {
  if (this != &other) {
    ::operator delete(block_);
    block_ = other.block_;
    // Leaves the source empty, so that its destructor does not free the block taken over here.
    other.block_ = nullptr;
  }
  return *this;
}

RecordPath::~RecordPath() { ::operator delete(block_); }

std::size_t RecordPath::size() const { return block_ == nullptr ? 0 : header()->length; }

std::u16string RecordPath::text() const {
  std::u16string text;
  const std::u16string_view units = view(text);
  // A narrow text was spelt straight into `text`, and the view points there. A wide one still lies
  // in the block and has to be copied.
  if (units.data() != text.data()) text.assign(units);
  return text;
}

std::u16string_view RecordPath::view(std::u16string& scratch) const {
  if (block_ == nullptr) return {};
  const Header* h = header();
  // This view lasts as long as the block; the one returned below lasts only until `scratch`
  // changes or goes.
  if (h->wide) return std::u16string_view(h->units(), h->length);
  scratch.assign(h->bytes(), h->bytes() + h->length);
  return scratch;
}

void RecordPath::appendTo(std::u16string* out, std::size_t count) const {
  if (block_ == nullptr) return;
  const Header* h = header();
  // Also turns the default npos into the whole length.
  count = std::min<std::size_t>(count, h->length);
  if (h->wide) {
    out->append(h->units(), count);
    return;
  }
  // Unit by unit into place: appending the bytes as a range would make a string of them first.
  const std::size_t at = out->size();
  out->resize(at + count);
  char16_t* into = out->data() + at;
  for (std::size_t i = 0; i < count; ++i) into[i] = h->bytes()[i];
}

std::size_t RecordPath::folderLength() const {
  if (block_ == nullptr) return 0;
  const Header* h = header();
  // `i` is one past the unit looked at, so the result includes the separator: "/a/b.txt" gives 3.
  for (std::size_t i = h->length; i > 0; --i) {
    const char16_t c = h->wide ? h->units()[i - 1] : h->bytes()[i - 1];
    if (c == u'/' || c == u'\\') return i;
  }
  return 0;
}

int RecordPath::compare(const RecordPath& other) const {
  // With an empty side the lengths alone decide: empty equals empty and comes before all other
  // texts.
  if (block_ == nullptr || other.block_ == nullptr) return sign(size(), other.size());
  const Header* a = header();
  const Header* b = other.header();
  if (!a->wide && !b->wide) {
    // Bytes order as the units they stand for.
    const int order = std::memcmp(a->bytes(), b->bytes(), std::min(a->length, b->length));
    // memcmp promises only a sign, so it is brought to -1 or 1. On a tie the shorter text comes
    // first, "/a" before "/a/b".
    return order != 0 ? (order < 0 ? -1 : 1) : sign(a->length, b->length);
  }
  if (a->wide && b->wide) return compareUnits(a->units(), a->length, b->units(), b->length);
  // Mixed widths never compare equal, since just one of the texts has a unit of 0x100 or more.
  if (a->wide) return compareUnits(a->units(), a->length, b->bytes(), b->length);
  return compareUnits(a->bytes(), a->length, b->units(), b->length);
}

int RecordPath::compareText(std::u16string_view other) const {
  if (block_ == nullptr) return sign(0, other.size());
  const Header* h = header();
  if (h->wide) return compareUnits(h->units(), h->length, other.data(), other.size());
  return compareUnits(h->bytes(), h->length, other.data(), other.size());
}

bool RecordPath::startsWith(std::u16string_view prefix) const {
  if (prefix.size() > size()) return false;
  // Must come before the header is read, as an empty path has none. Past this line the path has at
  // least one unit.
  if (prefix.empty()) return true;
  const Header* h = header();
  // Both lengths passed are the prefix's, so the result is 0 exactly when the units match.
  return h->wide ? compareUnits(h->units(), prefix.size(), prefix.data(), prefix.size()) == 0
                 : compareUnits(h->bytes(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

}  // namespace twinnow
