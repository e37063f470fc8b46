#ifndef TWINNOW_SEARCH_INDEX_SET_H_
#define TWINNOW_SEARCH_INDEX_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twinnow {

// A flat hash set of table indexes (open addressing, linear probing). It holds no keys of its
// own: whoever adds an index gives its key's hash, again for every index when the set grows,
// and a lookup is told which stored index equals what it looks for. Beside each index it keeps
// seven bits of the hash, so a lookup seldom has to look at an index's key to pass it by. Five
// bytes a slot, at most four fifths of the slots taken.
class IndexSet {
 public:
  // True when `equals(index)` holds for a stored index whose key hashes to `hash`.
  template <typename Equals>
  bool contains(std::uint64_t hash, Equals equals) const {
    if (count_ == 0) return false;
    const std::uint8_t tag = tagOf(hash);
    for (std::size_t at = slotOf(hash);; at = (at + 1) & mask_) {
      if (tags_[at] == kFree) return false;
      if (tags_[at] == tag && equals(indexes_[at])) return true;
    }
  }

  // Stores `index` (0 or more), whose key hashes to `hash`; `hashOf(index)` gives the hash of any
  // stored index when the set grows. An index is stored once, however often it is added.
  template <typename HashOf>
  void insert(std::int32_t index, std::uint64_t hash, HashOf hashOf) {
    if ((count_ + 1) * 5 > tags_.size() * 4) {
      IndexSet larger;
      larger.reserveSlots(tags_.empty() ? kFirstSlots : tags_.size() * 2);
      // The keys are hashed again in index order, not slot order: records added one after
      // another mostly lie one after another in memory, and in slot order every key read
      // was a cache miss, most of the cost of growing a set of a million.
      std::vector<bool> held(static_cast<std::size_t>(largest_) + 1, false);
      for (std::size_t at = 0; at < tags_.size(); ++at) {
        if (tags_[at] != kFree) held[static_cast<std::size_t>(indexes_[at])] = true;
      }
      for (std::size_t i = 0; i < held.size(); ++i) {
        if (!held[i]) continue;
        const auto stored = static_cast<std::int32_t>(i);
        larger.place(stored, hashOf(stored));
      }
      *this = std::move(larger);
    }
    place(index, hash);
  }

  std::size_t size() const { return count_; }

  // Forgets every index and gives its memory back.
  void clear() { *this = IndexSet(); }

 private:
  static constexpr std::uint8_t kFree = 0;
  static constexpr std::size_t kFirstSlots = 64;

  static std::uint8_t tagOf(std::uint64_t hash) {
    return static_cast<std::uint8_t>(0x80 | (hash & 0x7F));
  }
  // The high bits of a multiplicative mix, so that hashes differing only in high bits spread.
  std::size_t slotOf(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void reserveSlots(std::size_t length) {
    tags_.assign(length, kFree);
    indexes_.assign(length, 0);
    mask_ = length - 1;
    shift_ = 64;
    for (std::size_t s = length; s > 1; s >>= 1) --shift_;
  }

  void place(std::int32_t index, std::uint64_t hash) {
    const std::uint8_t tag = tagOf(hash);
    std::size_t at = slotOf(hash);
    for (; tags_[at] != kFree; at = (at + 1) & mask_) {
      if (tags_[at] == tag && indexes_[at] == index) return;
    }
    tags_[at] = tag;
    indexes_[at] = index;
    ++count_;
    if (index > largest_) largest_ = index;
  }

  std::vector<std::uint8_t> tags_;
  std::vector<std::int32_t> indexes_;
  std::size_t count_ = 0;
  std::int32_t largest_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_INDEX_SET_H_
