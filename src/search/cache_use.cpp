#include "search/cache_use.h"

#include "search/hash.h"

namespace twinnow {

namespace {

CachedFile keyOf(const std::u16string& path, const FileStatus& listed) {
  return CachedFile{path, listed.id, listed.size, listed.lastWrite, listed.changeTime};
}

CacheSlot slotOf(SearchContext& ctx, std::uint64_t size) {
  return cacheSlot(size, ctx.request.fast, fastChunkLength(kFastChunkLength, ctx.granularity));
}

}  // namespace

bool cachedFileOf(SearchContext& ctx, std::int32_t k, std::u16string* path, FileStatus* listed) {
  const FileRecord& record = ctx.result.files[k];
  *path = record.path.text();
  if (record.id.known && record.changeTime != 0) {
    listed->id = record.id;
    listed->size = record.size;
    listed->lastWrite = record.lastWrite;
    listed->changeTime = record.changeTime;
    return true;
  }
  // A walk that gives no identity: the file's status, when it is still what was listed.
  FileStatus now;
  if (!ctx.fs.fileStatus(*path, now) || !now.id.known || now.changeTime == 0 ||
      now.size != record.size || now.lastWrite != record.lastWrite) {
    return false;
  }
  *listed = now;
  return true;
}

GroupCache lookUpStages(SearchContext& ctx, std::int32_t g, std::int32_t e) {
  GroupCache cache;
  HashCache* store = ctx.request.cache;
  if (store == nullptr || !store->usable()) return cache;
  const auto count = static_cast<std::size_t>(e - g + 1);
  cache.known.resize(count);
  cache.given.assign(count, 0);
  const CacheSlot slot = slotOf(ctx, ctx.result.files[g].size);
  std::u16string path;
  for (std::size_t i = 0; i < count; ++i) {
    KnownStages& known = cache.known[i];
    if (!cachedFileOf(ctx, g + static_cast<std::int32_t>(i), &path, &known.listed)) continue;
    known.check = true;
    CachedHashes found;
    if (store->find(keyOf(path, known.listed), slot, &found)) {
      known.digests = std::move(found.stages);
      cache.given[i] = known.digests.size();
    }
  }
  return cache;
}

void rememberStages(SearchContext& ctx, std::int32_t g, const GroupCache& cache,
                    const ContentClasses& found) {
  HashCache* store = ctx.request.cache;
  if (cache.known.empty() || found.cancelled || store == nullptr) return;
  const CacheSlot slot = slotOf(ctx, ctx.result.files[g].size);
  for (std::size_t i = 0; i < cache.known.size(); ++i) {
    const KnownStages& known = cache.known[i];
    if (!known.check || !known.steady || found.classOf[i] == kUnreadable ||
        known.digests.size() <= cache.given[i]) {
      continue;
    }
    const std::u16string path = ctx.result.files[g + static_cast<std::int32_t>(i)].path.text();
    store->remember(keyOf(path, known.listed), slot, CachedHashes{known.digests, {}});
  }
}

std::u16string cachedHashText(SearchContext& ctx, std::int32_t k) {
  HashCache* store = ctx.request.cache;
  if (store == nullptr || !store->usable()) return {};
  std::u16string path;
  FileStatus listed;
  if (!cachedFileOf(ctx, k, &path, &listed)) return {};
  CachedHashes found;
  if (!store->find(keyOf(path, listed), slotOf(ctx, listed.size), &found)) return {};
  return std::u16string(found.md5.begin(), found.md5.end());
}

void rememberHashText(SearchContext& ctx, std::int32_t k, const std::u16string& text) {
  HashCache* store = ctx.request.cache;
  if (store == nullptr || !store->usable() || text == kHashFailureText) return;
  std::string bytes;
  for (const char16_t c : text) {
    if (c > 0xff) return;
    bytes.push_back(static_cast<char>(c));
  }
  std::u16string path;
  FileStatus listed;
  FileStatus now;
  if (!cachedFileOf(ctx, k, &path, &listed) || !ctx.fs.fileStatus(path, now) ||
      !sameListedState(now, listed)) {
    return;
  }
  store->remember(keyOf(path, listed), slotOf(ctx, listed.size), CachedHashes{{}, bytes});
}

}  // namespace twinnow
