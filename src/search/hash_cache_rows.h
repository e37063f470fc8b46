#ifndef TWINNOW_SEARCH_HASH_CACHE_ROWS_H_
#define TWINNOW_SEARCH_HASH_CACHE_ROWS_H_

// The hash cache's entries as they are kept in memory and encoded in the store.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/content_classes.h"
#include "search/hash_cache.h"

namespace twinnow {

inline std::int64_t signedOf(std::uint64_t value) { return static_cast<std::int64_t>(value); }

std::string encodeStages(std::span<const StageDigest> stages);
std::vector<StageDigest> decodeStages(std::string_view bytes);

// An entry's values: per slot (0 for kBoth and kFull, 1 for kFast) the encoded stage digests
// and the MD5 text, each a multiple of 16 bytes.
struct CacheValues {
  std::string stages[2];
  std::string md5[2];
};

inline int slotIndex(CacheSlot slot) { return slot == CacheSlot::kFast ? 1 : 0; }

// One blob: the counts of 16-byte units (full stages, full MD5 and, only when the fast slot
// holds any, fast stages and fast MD5), then the bytes in that order.
std::string encodeValues(const CacheValues& values);
// False for a blob no run of ours wrote, which is then taken as no entry.
bool decodeValues(std::string_view blob, CacheValues* values);
// The same parts as views into `blob`, in CacheValues' order (full stages, full MD5, fast
// stages, fast MD5), without a copy: a lookup takes one slot of many entries.
bool valueParts(std::string_view blob, std::string_view parts[4]);
// The values of `newer` over those of `older` (both of the same file): per slot the longer
// stages, and newer's MD5 text where it has one. A blob no run wrote counts as none.
std::string mergeValues(std::string_view older, std::string_view newer);

// The entries of one size on one file system, read from the store at once, found by file
// number: a file of that size that is not here has no entry.
class LoadedEntries {
 public:
  struct Entry {
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    std::uint64_t changeTime = 0;
    std::int64_t seen = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  // Entries come each once; index() makes them found.
  void add(const Entry& entry, std::string_view value);
  void index();
  std::size_t size() const { return entries_.size(); }

  const Entry* find(std::uint64_t file) const;
  std::string_view valueOf(const Entry& entry) const {
    return std::string_view(values_).substr(entry.offset, entry.length);
  }

 private:
  std::size_t slotOf(std::uint64_t file) const;

  std::vector<Entry> entries_;
  std::string values_;
  // Open addressing: an entry's index + 1, 0 for none; a power of two at least twice the entries.
  std::vector<std::uint32_t> slots_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_HASH_CACHE_ROWS_H_
