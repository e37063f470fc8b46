#ifndef TWINNOW_FILES_IDENTITY_SET_H_
#define TWINNOW_FILES_IDENTITY_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/platform.h"

namespace twinnow {

// A set of known file identities in one open-addressed array of 16-byte slots, at most three
// quarters of them used, where a tree set spends a 48-byte heap block on each. The walk keeps
// one for every folder it lists.
class IdentitySet {
 public:
  // Adds `id` (which must be known); false when it was there already.
  bool insert(const FileIdentity& id) {
    const Slot s{id.volume, id.file};
    if (s.free()) {
      // The one identity that spells a free slot is held aside.
      if (holdsFreeSpelling_) return false;
      holdsFreeSpelling_ = true;
      ++count_;
      return true;
    }
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    if (!place(slots_, s)) return false;
    ++count_;
    return true;
  }
  std::size_t size() const { return count_; }

 private:
  // All bits set in both words: a free slot.
  struct Slot {
    std::uint64_t volume = ~std::uint64_t{0};
    std::uint64_t file = ~std::uint64_t{0};
    bool free() const { return volume == ~std::uint64_t{0} && file == ~std::uint64_t{0}; }
  };

  static std::size_t hashOf(const Slot& s) {
    std::uint64_t h = s.file * 0x9E3779B97F4A7C15ull ^ (s.volume + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  // False when an equal slot is there already.
  static bool place(std::vector<Slot>& slots, const Slot& s) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hashOf(s) & mask;; at = (at + 1) & mask) {
      Slot& here = slots[at];
      if (here.free()) {
        here = s;
        return true;
      }
      if (here.volume == s.volume && here.file == s.file) return false;
    }
  }

  void grow() {
    std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2);
    for (const Slot& s : slots_) {
      if (!s.free()) place(bigger, s);
    }
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  bool holdsFreeSpelling_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_IDENTITY_SET_H_
