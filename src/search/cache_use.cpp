#include "search/cache_use.h"

#include <unordered_map>

#include "search/hash.h"

namespace twinnow {

namespace {

CachedFile keyOf(SearchContext& ctx, std::int32_t k, const FileStatus& listed) {
  return CachedFile{&ctx.result.files[k].path, listed.id, listed.size, listed.lastWrite,
                    listed.changeTime};
}

// Whether files of `size` bytes are looked up and remembered at all: an empty file has nothing
// to read, and one of up to kWholeFileBytes, read whole in batches that open no descriptor where
// the system allows, costs less to read again than to remember unless the store says otherwise
// (HashCache::setRemembersWholeReads; bench/README.md, the hash cache).
bool worthRemembering(SearchContext& ctx, std::uint64_t size) {
  HashCache* store = ctx.request.cache;
  return store != nullptr && size > 0 && (size > kWholeFileBytes || store->remembersWholeReads()) &&
         store->usable();
}

// Whether a file of `size` bytes is asked what it is once read. One of up to kWholeFileBytes is
// read whole, in batches that open no descriptor where the system allows; asking it by path
// would cost more than its read. The store remembers only files that settled before the run
// began, whose stamps any later change moves, so what was read of it needs no check.
bool checkedOnceRead(std::uint64_t size) { return size > kWholeFileBytes; }

// A hash text as the store keeps it, one byte a character, into `bytes`; empty for a failure
// or a text that is no digest.
void textBytes(const std::u16string& text, std::string* bytes) {
  bytes->clear();
  if (text == kHashFailureText) return;
  bytes->resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0xff) {
      bytes->clear();
      return;
    }
    (*bytes)[i] = static_cast<char>(text[i]);
  }
}

CacheSlot slotOf(SearchContext& ctx, std::uint64_t size) {
  return cacheSlot(size, ctx.request.fast, fastChunkLength(kFastChunkLength, ctx.granularity));
}

}  // namespace

bool listedStateOf(SearchContext& ctx, std::int32_t k, FileStatus* listed) {
  const FileRecord& record = ctx.result.files[k];
  if (record.id.known && record.changeTime != 0) {
    listed->id = record.id;
    listed->size = record.size;
    listed->lastWrite = record.lastWrite;
    listed->changeTime = record.changeTime;
    return true;
  }
  // A walk that gives no identity: the file's status, when it is still what was listed. Not for
  // a file read whole, whose status costs about what its read does.
  if (!checkedOnceRead(record.size)) return false;
  const StatusOr<FileStatus> now = ctx.fs.fileStatus(record.path.text());
  if (!now.ok() || !now->id.known || now->changeTime == 0 || now->size != record.size ||
      now->lastWrite != record.lastWrite) {
    return false;
  }
  *listed = *now;
  return true;
}

GroupCache lookUpStages(SearchContext& ctx, std::int32_t g, std::int32_t e) {
  GroupCache cache;
  lookUpStages(ctx, g, e, &cache);
  return cache;
}

void lookUpStages(SearchContext& ctx, std::int32_t g, std::int32_t e, GroupCache* into) {
  GroupCache& cache = *into;
  cache.known.clear();
  cache.given.clear();
  cache.storedText.clear();
  cache.hashedText.clear();
  HashCache* store = ctx.request.cache;
  if (!worthRemembering(ctx, ctx.result.files[g].size)) return;
  const auto count = static_cast<std::size_t>(e - g + 1);
  cache.known.resize(count);
  cache.given.resize(count, 0);
  cache.storedText.resize(count);
  cache.hashedText.resize(count);
  const CacheSlot slot = slotOf(ctx, ctx.result.files[g].size);
  // The store's entries of the group's size on each file system it is on, in one query: per
  // device number, how many files and the first.
  std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> devices;
  for (std::size_t i = 0; i < count; ++i) {
    KnownStages& known = cache.known[i];
    if (!listedStateOf(ctx, g + static_cast<std::int32_t>(i), &known.listed)) continue;
    known.keyed = true;
    known.check = checkedOnceRead(known.listed.size);
    auto& on = devices.try_emplace(known.listed.id.volume, 0, i).first->second;
    ++on.first;
  }
  // A store that held nothing when the run began (its first run) has nothing to find.
  if (store->heldNothing()) return;
  store->beginBatch();
  for (const auto& [device, on] : devices) {
    const std::int32_t k = g + static_cast<std::int32_t>(on.second);
    store->preload(keyOf(ctx, k, cache.known[on.second].listed), on.first);
  }
  for (std::size_t i = 0; i < count; ++i) {
    KnownStages& known = cache.known[i];
    const std::int32_t k = g + static_cast<std::int32_t>(i);
    if (!known.keyed) continue;
    CachedHashes found;
    if (store->find(keyOf(ctx, k, known.listed), slot, &found)) {
      known.digests.assign(found.stages);
      cache.given[i] = known.digests.size();
      cache.storedText[i] = std::move(found.md5);
    }
  }
  store->endBatch();
}

void rememberStages(SearchContext& ctx, std::int32_t g, const GroupCache& cache,
                    const ContentClasses& found) {
  HashCache* store = ctx.request.cache;
  if (cache.known.empty() || found.cancelled || store == nullptr) return;
  const CacheSlot slot = slotOf(ctx, ctx.result.files[g].size);
  std::string text;
  // Each file's path and digests are a block of their own, out of the processor's cache by now:
  // fetched a few files ahead, so that the run's thread does not wait for each.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < cache.known.size(); ++i) {
    if (i + kAhead < cache.known.size()) {
      __builtin_prefetch(cache.known[i + kAhead].digests.data());
      ctx.result.files[g + static_cast<std::int32_t>(i + kAhead)].path.prefetch();
    }
    const KnownStages& known = cache.known[i];
    if (!known.keyed || !known.steady || found.classOf[i] == kUnreadable) continue;
    // A text the comparison made of the same read is as steady as its digests.
    text.clear();
    if (!found.texts.empty()) textBytes(found.texts[i], &text);
    if (text.empty() && !cache.hashedText[i].empty()) textBytes(cache.hashedText[i], &text);
    if (known.digests.size() <= cache.given[i] && text.empty()) continue;
    store->remember(keyOf(ctx, g + static_cast<std::int32_t>(i), known.listed), slot, known.digests,
                    text);
  }
}

std::u16string cachedHashText(SearchContext& ctx, std::int32_t k, const GroupCache* cache,
                              std::int32_t g) {
  HashCache* store = ctx.request.cache;
  if (!worthRemembering(ctx, ctx.result.files[k].size)) return {};
  CachedHashes found;
  const std::string* md5 = &found.md5;
  if (cache != nullptr && !cache->known.empty()) {
    md5 = &cache->storedText[static_cast<std::size_t>(k - g)];
  } else {
    FileStatus listed;
    if (!listedStateOf(ctx, k, &listed)) return {};
    if (!store->find(keyOf(ctx, k, listed), slotOf(ctx, listed.size), &found)) return {};
  }
  // One character a byte, as the run's own texts: a byte of 0x80 and up is no negative char.
  std::u16string text;
  text.reserve(md5->size());
  for (const char c : *md5) text.push_back(static_cast<unsigned char>(c));
  return text;
}

bool remembersHashes(SearchContext& ctx) {
  return ctx.request.cache != nullptr && ctx.request.cache->usable();
}

bool stillAsListed(SearchContext& ctx, std::int32_t k) {
  FileStatus listed;
  if (!listedStateOf(ctx, k, &listed)) return false;
  const StatusOr<FileStatus> now = ctx.fs.fileStatus(ctx.result.files[k].path.text());
  return now.ok() && sameListedState(*now, listed);
}

void rememberHashText(SearchContext& ctx, std::int32_t k, const std::u16string& text,
                      GroupCache* cache, std::int32_t g) {
  HashCache* store = ctx.request.cache;
  if (!worthRemembering(ctx, ctx.result.files[k].size)) return;
  if (cache != nullptr && !cache->known.empty() &&
      cache->known[static_cast<std::size_t>(k - g)].keyed) {
    cache->hashedText[static_cast<std::size_t>(k - g)] = text;
    return;
  }
  std::string bytes;
  textBytes(text, &bytes);
  if (bytes.empty()) return;
  FileStatus listed;
  if (!listedStateOf(ctx, k, &listed)) return;
  store->remember(keyOf(ctx, k, listed), slotOf(ctx, listed.size), {}, bytes);
}

}  // namespace twinnow
