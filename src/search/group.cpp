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

bool sameSize(const tFileRec& a, const tFileRec& b) {
  return a.lSizeLow == b.lSizeLow && a.lSizeHigh == b.lSizeHigh;
}

// What a run compares with: created with the first size group that needs them.
struct Comparison {
  explicit Comparison(SearchContext& ctx)
      : pool(ctx.runThreads, ctx.smallBatchesOnRunThread),
        reader(ctx.fs, ctx.gateDiskReads ? &diskGate : nullptr),
        comparer(reader, pool, fastChunkLength(kFastChunkLength, ctx.state.lGranularity)) {}
  std::mutex diskGate;
  WorkerPool pool;
  FileContentReader reader;
  ContentComparer comparer;
};

// Sorts aFiles[g..e] into classes of equal content, gives them their hash texts, sorts them by
// hash and emits every run of two or more equal hashes. False when a Cancel press abandoned the
// group: its runs are never emitted, nor any "x" line after the press.
bool processGroup(SearchContext& ctx, Comparison& comparison, const StrList& aRoots, std::int32_t g,
                  std::int32_t e, bool bFast) {
  SearchState& state = ctx.state;
  ListBox& list = ctx.window.liOutput();
  // A full result list cancels from inside a group's own lines; that group is still finished,
  // its further lines going to the log only. Any other cancel is a press.
  const auto pressed = [&] { return state.bCancel && !state.listFull; };
  const std::int32_t count = e - g + 1;
  // While the group is compared, the status counts the files it has got through: the
  // comparer's share of the group's reads done, in files, from its first index to its last.
  const auto poll = [&] {
    const double done = comparison.comparer.progress();
    ctx.window.showCountedStatus(
        {u"comparing files (", g + static_cast<std::int32_t>(done * (count - 1)), state.nFiles});
    ctx.window.doEvents();
    return pressed();
  };
  // Index in a record's failure text -> line of its "x" line, for lines that made it into the
  // list. The text is unique to its record and moves with it.
  std::unordered_map<std::int32_t, std::int32_t> failedLines;
  const auto fail = [&](std::int32_t k) {
    tFileRec& record = state.aFiles[k];
    // "FILE NOT FOUND." and the index: unique, so a failed file never joins a run.
    record.sHash = HashText::failure(k);
    const std::int32_t before = list.listCount();
    emitLine(ctx, u"x", record.sPath, k);
    if (list.listCount() > before) failedLines[k] = list.listCount() - 1;
  };

  if (pressed()) return false;
  const tFileRec& first = state.aFiles[g];
  const std::uint64_t size = (std::uint64_t{first.lSizeHigh} << 32) | first.lSizeLow;
  // The records stay where they are until the comparison is done.
  const RecordTable& files = state.aFiles;
  const ContentClasses found = comparison.comparer.classify(
      static_cast<std::size_t>(e - g + 1),
      [&files, g](std::size_t i) -> const std::u16string& {
        return files[static_cast<std::size_t>(g) + i].sPath;
      },
      size, bFast ? CompareMode::kFast : CompareMode::kFull, poll);
  if (found.cancelled) return false;

  for (std::int32_t k = g; k <= e; ++k) {
    ctx.window.showCountedStatus({u"hashing (", k, state.nFiles});
    if (pressed()) return false;
    if (found.classOf[k - g] == kUnreadable) fail(k);
  }
  if (!giveClassHashes(ctx, comparison.pool, g, found.classOf, bFast, fail, poll)) return false;

  sortByHash(state.aFiles, g, e);

  // The sort moved the failed records: their lines follow them to their new index.
  if (!failedLines.empty()) {
    for (std::int32_t k = g; k <= e; ++k) {
      const HashText& hash = state.aFiles[k].sHash;
      if (!hash.isFailure()) continue;
      const auto failed = failedLines.find(hash.failureIndex());
      if (failed != failedLines.end()) list.setItemData(failed->second, k);
    }
  }

  // A group of many runs lists many lines: between its runs the window answers as it does
  // elsewhere, and a press there leaves out the runs still to come, never part of one.
  const auto emitFrom = [&](std::int32_t r, std::int32_t s) {
    ctx.window.doEventsWhenDue();
    if (pressed()) return false;
    emitRun(ctx, aRoots, r, s);
    return true;
  };
  std::int32_t runStart = g;
  for (std::int32_t k = g + 1; k <= e; ++k) {
    if (state.aFiles[k].sHash != state.aFiles[runStart].sHash) {
      if (k - runStart >= 2 && !emitFrom(runStart, k - 1)) return false;
      runStart = k;
    }
  }
  if (e - runStart + 1 >= 2 && !emitFrom(runStart, e)) return false;
  return true;
}

}  // namespace

void emitRun(SearchContext& ctx, const StrList& aRoots, std::int32_t r, std::int32_t s) {
  RecordTable& files = ctx.state.aFiles;
  sortByPath(files, r, s);

  const std::int32_t entries = ctx.window.liDir().listCount();
  if (entries == 1) {
    emitLine(ctx, u">", files[r].sPath, r);
    for (std::int32_t j = r + 1; j <= s; ++j) emitLine(ctx, u" ", files[j].sPath, j);
  } else if (entries >= 2) {
    // Roots in folder-list order decide which copy is kept; a member below two roots is
    // listed in the pass of the first.
    std::vector<bool> emitted(static_cast<std::size_t>(s - r + 1), false);
    bool first = true;
    for (std::int32_t i = 0; i <= aRoots.lastIndex(); ++i) {
      const std::u16string prefix = ctx.fs.rules().rootPrefix(aRoots[i]);
      if (prefix.empty()) continue;
      for (std::int32_t j = r; j <= s; ++j) {
        if (emitted[j - r]) continue;
        if (!files[j].sPath.starts_with(prefix)) continue;
        emitted[j - r] = true;
        emitLine(ctx, first ? u">" : u" ", files[j].sPath, j);
        first = false;
      }
    }
  }

  ListBox& list = ctx.window.liOutput();
  if (list.newIndex() >= 0) list.setListIndex(list.newIndex());
}

void groupDuplicates(SearchContext& ctx, const StrList& aRoots, bool bFast) {
  SearchState& state = ctx.state;
  ctx.window.showStatus(u"sort by size...");
  sortBySize(state.aFiles, 0, state.nFiles);

  appendRecord(state.aFiles, state.nFiles, state.lGrowStep, tFileRec{});
  if (state.bCancel) return;

  std::optional<Comparison> comparison;
  std::int32_t groupStart = 0;
  for (std::int32_t l = 0; l <= state.nFiles; ++l) {
    ctx.window.showCountedStatus({u"comparing (", l, state.nFiles});
    if (l != groupStart && !sameSize(state.aFiles[l], state.aFiles[groupStart])) {
      if (l > groupStart + 1) {
        if (!comparison) comparison.emplace(ctx);
        if (!processGroup(ctx, *comparison, aRoots, groupStart, l - 1, bFast)) break;
      }
      groupStart = l;
    }
    if (state.bCancel) break;
  }
}

}  // namespace twinnow
