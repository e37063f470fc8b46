#include "search/group.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/class_hashes.h"
#include "search/collect.h"
#include "search/content_classes.h"
#include "search/emit.h"
#include "search/file_content_reader.h"
#include "search/hash.h"
#include "search/record_sort.h"

namespace twinnow {

namespace {

bool sameSize(const FileRecord& a, const FileRecord& b) { return a.size == b.size; }

// What a run compares with: created with the first size group that needs them.
struct Comparison {
  explicit Comparison(SearchContext& ctx)
      : pool(ctx.runThreads, ctx.request.smallBatchesOnRunThread),
        reader(ctx.fs, ctx.gateDiskReads ? &diskGate : nullptr),
        comparer(reader, pool, fastChunkLength(kFastChunkLength, ctx.granularity)) {}
  std::mutex diskGate;
  WorkerPool pool;
  FileContentReader reader;
  ContentComparer comparer;
};

// Sorts files[g..e] into classes of equal content, gives them their hash texts, sorts them by
// hash and emits every run of two or more equal hashes. False when a Cancel press abandoned the
// group: its runs are never emitted, nor any "x" line after the press.
bool processGroup(SearchContext& ctx, Comparison& comparison, std::int32_t g, std::int32_t e) {
  SearchResult& result = ctx.result;
  const bool fast = ctx.request.fast;
  // A front end that can take no more lines stops the run from inside a group's own lines;
  // that group is still finished. Any other cancel stops at once.
  const auto pressed = [&] { return ctx.cancel.stopNow(); };
  const std::int32_t count = e - g + 1;
  // While the group is compared, the status counts the files it has got through: the
  // comparer's share of the group's reads done, in files, from its first index to its last.
  const auto poll = [&] {
    const double done = comparison.comparer.progress();
    ctx.observer.countedStatus(
        {u"comparing files (", g + static_cast<std::int32_t>(done * (count - 1)), result.lastFile});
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
    emitLine(ctx, kUnreadableMark, record.path, k);
  };

  if (pressed()) return false;
  const std::uint64_t size = result.files[g].size;
  // The records stay where they are until the comparison is done.
  const RecordTable& files = result.files;
  const ContentClasses found = comparison.comparer.classify(
      static_cast<std::size_t>(e - g + 1),
      [&files, g](std::size_t i) -> const std::u16string& {
        return files[static_cast<std::size_t>(g) + i].path;
      },
      size, fast ? CompareMode::kFast : CompareMode::kFull, poll);
  if (found.cancelled) return false;

  for (std::int32_t k = g; k <= e; ++k) {
    ctx.observer.countedStatus({u"hashing (", k, result.lastFile});
    if (pressed()) return false;
    if (found.classOf[k - g] == kUnreadable) fail(k);
  }
  if (!giveClassHashes(ctx, comparison.pool, g, found.classOf, fast, fail, poll)) return false;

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

}  // namespace

void emitRun(SearchContext& ctx, std::int32_t r, std::int32_t s) {
  SearchResult& result = ctx.result;
  RecordTable& files = result.files;
  sortByPath(files, r, s);

  const std::size_t start = result.setMembers.size();
  const auto emit = [&](std::int32_t j) {
    const bool keep = result.setMembers.size() == start;
    result.setMembers.push_back(j);
    emitLine(ctx, keep ? kKeepMark : kDuplicateMark, files[j].path, j);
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
        if (!files[j].path.starts_with(prefix)) continue;
        emitted[j - r] = true;
        emit(j);
      }
    }
  }
  if (result.setMembers.size() == start) return;
  result.setStarts.push_back(start);
  ctx.observer.setListed(result.setStarts.size() - 1);
}

void groupDuplicates(SearchContext& ctx) {
  SearchResult& result = ctx.result;
  ctx.observer.status(u"sort by size...");
  sortBySize(result.files, 0, result.lastFile);

  appendRecord(result.files, result.lastFile, ctx.growStep, FileRecord{});
  if (ctx.cancel.cancelled()) return;

  std::optional<Comparison> comparison;
  std::int32_t groupStart = 0;
  for (std::int32_t l = 0; l <= result.lastFile; ++l) {
    ctx.observer.countedStatus({u"comparing (", l, result.lastFile});
    if (l != groupStart && !sameSize(result.files[l], result.files[groupStart])) {
      if (l > groupStart + 1) {
        if (!comparison) comparison.emplace(ctx);
        if (!processGroup(ctx, *comparison, groupStart, l - 1)) break;
      }
      groupStart = l;
    }
    if (ctx.cancel.cancelled()) break;
  }
}

}  // namespace twinnow
