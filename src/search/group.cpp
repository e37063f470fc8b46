#include "search/group.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/cache_use.h"
#include "search/class_hashes.h"
#include "search/collect.h"
#include "search/content_classes.h"
#include "search/emit.h"
#include "search/file_content_reader.h"
#include "search/group_files.h"
#include "search/hash.h"
#include "search/hash_cache.h"
#include "search/record_sort.h"

namespace twinnow {

namespace {

bool sameSize(const FileRecord& a, const FileRecord& b) { return a.size == b.size; }

// What a run compares with: created with the first size group that needs them.
struct Comparison {
  Comparison(SearchContext& ctx, unsigned threads)
      : pool(threads, ctx.request.smallBatchesOnRunThread),
        reader(ctx.fs, ctx.gateDiskReads ? &diskGate : nullptr, ctx.folders.get()),
        comparer(reader, pool, fastChunkLength(kFastChunkLength, ctx.granularity)) {
    comparer.limitWholeFileThreads(ctx.smallFileThreads);
  }
  std::mutex diskGate;
  // What the hash cache knows of the group compared now, its room kept from group to group.
  GroupCache cache;
  WorkerPool pool;
  FileContentReader reader;
  ContentComparer comparer;
};

// Sorts files[g..e] into classes of equal content, each file read once however many of its
// records name it. Where one such file cannot be read, the group is compared again with every
// record apart, so that a failure one name alone meets (a name replaced since the walk) is that
// name's alone.
ContentClasses classifyGroup(SearchContext& ctx, ContentComparer& comparer, std::int32_t g,
                             std::int32_t e, const std::function<bool()>& poll, GroupCache& cache) {
  const std::uint64_t size = ctx.result.files[g].size;
  const CompareMode mode = ctx.request.fast ? CompareMode::kFast : CompareMode::kFull;
  for (const bool apart : {false, true}) {
    GroupFiles files(ctx, g, e, apart);
    ContentClasses read = comparer.classify(
        files.count(), [&files](std::size_t i) { return files.pathOf(i); }, size, mode, poll,
        files.knownOf(cache), files.extras());
    files.giveBack(cache);
    if (!apart && files.sharedFileFailed(read)) continue;
    return files.ofRecords(std::move(read));
  }
  return {};
}

// Sorts files[g..e] into classes of equal content, gives them their hash texts, sorts them by
// hash and emits every run of two or more equal hashes. False when a Cancel press abandoned the
// group: its runs are never emitted, nor any "x" line after the press.
bool processGroup(SearchContext& ctx, Comparison& comparison, std::int32_t g, std::int32_t e,
                  const ContentClasses* known) {
  RunTables& result = ctx.result;
  const bool fast = ctx.request.fast;
  // A front end that can take no more lines stops the run from inside a group's own lines;
  // that group is still finished. Any other cancel stops at once.
  const auto pressed = [&] { return ctx.cancel.stopNow(); };
  const std::int32_t count = e - g + 1;
  // While the group is compared, the status counts the files it has got through: the
  // comparer's share of the group's reads done, in files, from its first index to its last.
  const auto poll = [&] {
    const double done = comparison.comparer.progress();
    Progress where(Stage::kComparingFiles, g + static_cast<std::int32_t>(done * (count - 1)),
                   result.lastFile);
    where.share = done;
    ctx.observer.progress(where);
    ctx.observer.poll();
    return pressed();
  };
  // Index in a record's failure text -> its place in the result's unreadable list. The text is
  // unique to its record and moves with it.
  std::unordered_map<std::int32_t, std::size_t> failed;
  const auto fail = [&](std::int32_t k) {
    FileRecord& record = result.files[k];
    // "FILE NOT FOUND." and the index: unique, so a failed file never joins a run.
    record.hash = HashText::failure(k);
    failed[k] = result.unreadable.size();
    result.unreadable.push_back(k);
    emitLine(ctx, kUnreadableMark, record.path.text(), k);
  };

  if (pressed()) return false;
  ContentClasses found;
  GroupCache& cache = comparison.cache;
  if (known != nullptr) {
    found = *known;
  } else {
    lookUpStages(ctx, g, e, &cache);
    found = classifyGroup(ctx, comparison.comparer, g, e, poll, cache);
  }
  if (found.cancelled) return false;

  for (std::int32_t k = g; k <= e; ++k) {
    ctx.observer.progress({Stage::kHashing, k, result.lastFile});
    if (pressed()) return false;
    if (found.classOf[k - g] == kUnreadable) fail(k);
  }
  // Texts hashed now go into the cache with the digests of the same files.
  const bool hashed = giveClassHashes(ctx, comparison.pool, g, found.classOf, fast, fail, poll,
                                      found.texts, known == nullptr ? &cache : nullptr);
  if (known == nullptr) rememberStages(ctx, g, cache, found);
  if (!hashed) return false;

  sortByHash(result.files, g, e);

  // The sort moved the failed records: their lines follow them to their new index.
  if (!failed.empty()) {
    for (std::int32_t k = g; k <= e; ++k) {
      const HashText& hash = result.files[k].hash;
      if (!hash.isFailure()) continue;
      const auto moved = failed.find(hash.failureIndex());
      if (moved == failed.end()) continue;
      result.unreadable[moved->second] = k;
      ctx.observer.recordMoved(moved->first, k);
    }
  }

  // A group of many runs lists many lines: between its runs the front end answers its user as it
  // does elsewhere, and a press there leaves out the runs still to come, never part of one.
  const auto emitFrom = [&](std::int32_t r, std::int32_t s) {
    ctx.observer.pollWhenDue();
    if (pressed()) return false;
    emitRun(ctx, r, s);
    return true;
  };
  std::int32_t runStart = g;
  for (std::int32_t k = g + 1; k <= e; ++k) {
    if (result.files[k].hash != result.files[runStart].hash) {
      if (k - runStart >= 2 && !emitFrom(runStart, k - 1)) return false;
      runStart = k;
    }
  }
  if (e - runStart + 1 >= 2 && !emitFrom(runStart, e)) return false;
  return true;
}

// The size groups of files[from..] (two files or more each), first to last.
struct GroupRange {
  std::int32_t first;
  std::int32_t last;
};

// Whether a group is so small that comparing it costs less than handing it to a worker.
bool smallGroup(const RunTables& result, const GroupRange& group) {
  const auto count = static_cast<std::size_t>(group.last - group.first + 1);
  return WorkerPool::runsInline(count, count * result.files[group.first].size);
}

// Whether a group is compared ahead of its turn, on one worker of its own: a small one, or one
// of so few and so small files that reading them one after another loses little, as other
// groups are read beside it. Photos, downloads and the like come in pairs of files of a few
// megabytes each, which one group at a time keep two readers busy at most. So too a group of
// files read whole, up to a few megabytes in all: a thousand files of one size, as a million
// tiny files make, took the workers' reads and then left them idle while the run's thread
// hashed, sorted and listed the group (`million` 2.1 s against 1.55 s for comparing, where its
// tenth, of groups of a hundred, was ahead already). Larger files are still read by many
// workers at once, a group at a time.
bool aheadGroup(const RunTables& result, const GroupRange& group) {
  constexpr std::size_t kFewFiles = 4;
  constexpr std::uint64_t kFewBytes = 64 * 1024 * 1024;
  const auto count = static_cast<std::size_t>(group.last - group.first + 1);
  // Opens, not bytes, are what such a group costs: a hundred thousand files of a few bytes, all
  // of one size, on one worker took 2.7 times what the workers together take.
  constexpr std::uint64_t kWholeGroupBytes = 8 * 1024 * 1024;
  constexpr std::size_t kWholeGroupFiles = 2048;
  const std::uint64_t size = result.files[group.first].size;
  return smallGroup(result, group) || (count <= kFewFiles && count * size <= kFewBytes) ||
         (size <= kWholeFileBytes && count <= kWholeGroupFiles && count * size <= kWholeGroupBytes);
}

// The groups to compare ahead from index `from` on: consecutive ones only, up to a bound in
// groups and in bytes to read, so that lines are not held back long nor much read in vain
// should the run be cancelled. What a group holds while it is read is one chunk a file.
std::vector<GroupRange> groupsAheadFrom(const RunTables& result, std::int32_t from) {
  constexpr std::size_t kMostGroups = 512;
  constexpr std::uint64_t kMostBytes = 256 * 1024 * 1024;
  std::vector<GroupRange> groups;
  std::uint64_t bytes = 0;
  std::int32_t start = from;
  for (std::int32_t l = from + 1; l <= result.lastFile && groups.size() < kMostGroups; ++l) {
    if (sameSize(result.files[l], result.files[start])) continue;
    if (l > start + 1) {
      const GroupRange group{start, l - 1};
      if (!aheadGroup(result, group)) break;
      bytes += static_cast<std::uint64_t>(l - start) * result.files[start].size;
      if (bytes > kMostBytes) break;
      groups.push_back(group);
    }
    start = l;
  }
  return groups;
}

// Sorts the groups into classes of equal content, several groups at once on the pool's
// workers, each group on one worker; the run's thread answers its front end meanwhile. A cancel
// leaves the groups not yet begun, and those it broke into, unclassified (cancelled).
std::vector<ContentClasses> classifyGroupsAhead(SearchContext& ctx, Comparison& comparison,
                                                const std::vector<GroupRange>& groups) {
  std::vector<ContentClasses> found(groups.size());
  const std::uint64_t fastChunk = fastChunkLength(kFastChunkLength, ctx.granularity);
  std::vector<GroupCache> caches;
  caches.reserve(groups.size());
  // Groups of small files only are read by as many threads as small files are.
  const bool smallFilesOnly = std::all_of(groups.begin(), groups.end(), [&](const GroupRange& g) {
    return ctx.result.files[g.first].size <= kWholeFileBytes;
  });
  // One batch for all: the files of every group are remembered once they are compared.
  HashCache* const cache = ctx.request.cache;
  if (cache != nullptr) cache->beginBatch();
  for (const GroupRange& group : groups) {
    caches.push_back(lookUpStages(ctx, group.first, group.last));
  }
  if (cache != nullptr) cache->endBatch();
  comparison.pool.run(
      groups.size(),
      [&](std::size_t k) {
        if (ctx.cancel.stopNow()) {
          found[k].cancelled = true;
          return;
        }
        // A comparer of its own, whose reads run on this worker: the other workers read the
        // other groups.
        WorkerPool here{WorkerPool::OnCallingThread{}};
        ContentComparer comparer(comparison.reader, here, fastChunk);
        // The records stay where they are until every group is compared.
        found[k] = classifyGroup(
            ctx, comparer, groups[k].first, groups[k].last, [&ctx] { return ctx.cancel.stopNow(); },
            caches[k]);
      },
      [&ctx] { ctx.observer.poll(); }, std::chrono::milliseconds(20),
      smallFilesOnly ? ctx.smallFileThreads : 0);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    rememberStages(ctx, groups[k].first, caches[k], found[k]);
  }
  return found;
}

}  // namespace

void emitRun(SearchContext& ctx, std::int32_t r, std::int32_t s) {
  RunTables& result = ctx.result;
  RecordTable& files = result.files;
  sortByPath(files, r, s);

  const std::size_t start = result.setMembers.size();
  const auto emit = [&](std::int32_t j) {
    const bool keep = result.setMembers.size() == start;
    result.setMembers.push_back(j);
    emitLine(ctx, keep ? kKeepMark : kDuplicateMark, files[j].path.text(), j);
  };
  const std::vector<std::u16string>& roots = ctx.request.roots;
  if (roots.size() == 1) {
    for (std::int32_t j = r; j <= s; ++j) emit(j);
  } else {
    // Roots in folder-list order decide which copy is kept; a member below two roots is
    // listed in the pass of the first.
    std::vector<bool> emitted(static_cast<std::size_t>(s - r + 1), false);
    for (const std::u16string& root : roots) {
      const std::u16string prefix = ctx.fs.rules().rootPrefix(root);
      if (prefix.empty()) continue;
      for (std::int32_t j = r; j <= s; ++j) {
        if (emitted[j - r]) continue;
        if (!files[j].path.startsWith(prefix)) continue;
        emitted[j - r] = true;
        emit(j);
      }
    }
  }
  if (result.setMembers.size() == start) return;
  result.setStarts.push_back(start);
  ctx.observer.setListed(result.setStarts.size() - 1);
}

// The comparison's workers: where no count was asked for and no two files larger than those
// read whole share a size, no more than read small files. More workers only make more threads
// (each with a ring of its own) for the same reads, every batch on a different few of them:
// `small` 0.103 s against 0.093 at eight (11 interleaved rounds).
unsigned comparisonThreads(const SearchContext& ctx) {
  if (ctx.request.threads != 0 || ctx.smallFileThreads == 0) return ctx.runThreads;
  const RecordTable& files = ctx.result.files;
  for (std::int32_t l = ctx.result.lastFile; l > 0 && files[l].size > kWholeFileBytes; --l) {
    if (sameSize(files[l], files[l - 1])) return ctx.runThreads;
  }
  return ctx.smallFileThreads;
}

void groupDuplicates(SearchContext& ctx) {
  RunTables& result = ctx.result;
  ctx.observer.progress(Stage::kSortingBySize);
  {
    // Its threads start only where the tree is large enough to split the sort.
    WorkerPool sorting(ctx.runThreads);
    sortBySize(result.files, 0, result.lastFile, &sorting);
  }
  const unsigned threads = comparisonThreads(ctx);

  appendRecord(result.files, result.lastFile, ctx.growStep, FileRecord{});
  result.endRecord = true;
  if (ctx.cancel.cancelled()) return;

  std::optional<Comparison> comparison;
  // Where small groups are compared on the run's own thread, the next small and few-file ones
  // are compared ahead of their turn, many at once on the workers; each is then taken in its
  // turn as before.
  const bool lookAhead = ctx.request.smallBatchesOnRunThread;
  std::vector<GroupRange> ahead;
  std::vector<ContentClasses> aheadFound;
  std::size_t nextAhead = 0;
  std::int32_t groupStart = 0;
  for (std::int32_t l = 0; l <= result.lastFile; ++l) {
    ctx.observer.progress({Stage::kComparingSizes, l, result.lastFile});
    if (l != groupStart && !sameSize(result.files[l], result.files[groupStart])) {
      if (l > groupStart + 1) {
        if (!comparison) comparison.emplace(ctx, threads);
        const GroupRange group{groupStart, l - 1};
        const ContentClasses* known = nullptr;
        if (lookAhead && nextAhead == ahead.size() && aheadGroup(result, group)) {
          ahead = groupsAheadFrom(result, groupStart);
          aheadFound = classifyGroupsAhead(ctx, *comparison, ahead);
          nextAhead = 0;
        }
        if (nextAhead < ahead.size() && ahead[nextAhead].first == group.first) {
          if (!aheadFound[nextAhead].cancelled) known = &aheadFound[nextAhead];
          ++nextAhead;
        }
        if (!processGroup(ctx, *comparison, group.first, group.last, known)) break;
      }
      groupStart = l;
    }
    if (ctx.cancel.cancelled()) break;
  }
}

}  // namespace twinnow
