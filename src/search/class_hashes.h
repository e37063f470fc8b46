#ifndef TWINNOW_SEARCH_CLASS_HASHES_H_
#define TWINNOW_SEARCH_CLASS_HASHES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/cache_use.h"
#include "search/search.h"
#include "search/worker_pool.h"

namespace twinnow {

// Gives the records files[g..] of one size group, sorted into classes of equal content
// (`classOf`, one entry per record, kUnreadable for the files already reported), the hash
// texts they are sorted by: one text per class of two or more files, unique texts for the
// others. Only where the group holds two or more such classes does the order of its runs
// depend on the texts; there each class gets the MD5 hash text of one of its files, hashed on
// the pool's workers while the front end is polled. A file whose MD5 fails goes to
// `fail` (on this thread), and another of its class is hashed. Two classes whose texts happen
// to be equal stay apart. `poll` is called on this thread while the workers hash; when it
// returns true they stop before their next view and false comes back, the texts unfinished.
// `readTexts`, when not empty, holds per record the text the comparison already made of it
// (empty where none): a class with such a file takes it, and no file of it is hashed.
// `cache`, when given, is what the hash cache's lookup found of the group's records; texts
// hashed now are left there to be remembered with the records' digests.
bool giveClassHashes(SearchContext& ctx, WorkerPool& pool, std::int32_t g,
                     const std::vector<std::int32_t>& classOf, bool fast,
                     const std::function<void(std::int32_t)>& fail,
                     const std::function<bool()>& poll,
                     const std::vector<std::u16string>& readTexts = {},
                     GroupCache* cache = nullptr);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_CLASS_HASHES_H_
