#ifndef TWINNOW_SEARCH_CACHE_USE_H_
#define TWINNOW_SEARCH_CACHE_USE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/content_classes.h"
#include "search/hash_cache.h"
#include "search/search.h"

namespace twinnow {

// What the request's hash cache knows of the files of one size group, for its comparison, and
// how many stage digests of each it gave.
struct GroupCache {
  // Empty when the run has no cache.
  std::vector<KnownStages> known;
  std::vector<std::size_t> given;
  // Per file, the MD5 text the store gave (one byte a character; empty for none), and the text
  // hashed since, which rememberStages keeps with the file's digests in one entry.
  std::vector<std::string> storedText;
  std::vector<std::u16string> hashedText;
  std::vector<KnownStages>* forComparer() { return known.empty() ? nullptr : &known; }
};

// Looks up files[g..e] (all of one size). On the run's thread.
GroupCache lookUpStages(SearchContext& ctx, std::int32_t g, std::int32_t e);
// The same into `cache`, whose room is kept from one group to the next: fresh memory for the
// entries of a group of many files costs more than their lookups.
void lookUpStages(SearchContext& ctx, std::int32_t g, std::int32_t e, GroupCache* cache);
// Remembers the stages the comparison read of files[g..] that stayed as they were listed, with
// the hash texts it made of the same reads or that were hashed since (GroupCache::hashedText).
void rememberStages(SearchContext& ctx, std::int32_t g, const GroupCache& cache,
                    const ContentClasses& found);

// What the walk saw of record `k`; false when the record cannot be keyed (no file identity or
// change time, on any platform that asks neither the walk nor the file's status gives them, and
// a file read whole whose walk gave none).
bool listedStateOf(SearchContext& ctx, std::int32_t k, FileStatus* listed);

// The MD5 hash text of record `k` the cache holds, or empty: from `cache`, what the lookup of
// files[g..] found, when given and looked up, else asked of the store.
std::u16string cachedHashText(SearchContext& ctx, std::int32_t k, const GroupCache* cache,
                              std::int32_t g);
// Whether the run remembers what it hashes. On the run's thread.
bool remembersHashes(SearchContext& ctx);
// Whether what was hashed of record `k` may be remembered: the file its path names once it is
// hashed is still the one listed, as it was listed. Of every size: a file hashed by its path
// after its folder was swapped by rename is another file, which only its status tells. On any
// thread: the worker that hashed it asks.
bool stillAsListed(SearchContext& ctx, std::int32_t k);
// Remembers the text hashed of record `k`, whose file was still as listed once hashed: left in
// `cache` (the lookup of files[g..], when given) for rememberStages where the record was looked
// up there, else an entry of its own.
void rememberHashText(SearchContext& ctx, std::int32_t k, const std::u16string& text,
                      GroupCache* cache, std::int32_t g);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_CACHE_USE_H_
