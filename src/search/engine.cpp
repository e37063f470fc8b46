#include "search/engine.h"

#include <algorithm>
#include <optional>

#include "files/folder_bounds.h"
#include "files/walker.h"
#include "search/collect.h"
#include "search/group.h"
#include "search/hash.h"
#include "search/hash_cache.h"
#include "search/passed_over.h"
#include "search/search.h"
#include "util/cores.h"

namespace twinnow {

namespace {

// A block of the record table at a time: the table never moves a record, so growing by more
// gains nothing.
constexpr std::int32_t kTableGrowStep = static_cast<std::int32_t>(RecordTable::kBlockLength);

// Whether any root lies on a disk that reports itself rotational, unless a count was asked
// for (which then holds for every read). Asked once per root, not per file.
bool onRotationalDisk(SearchContext& ctx) {
  if (ctx.request.threads != 0) return false;
  for (const std::u16string& root : ctx.request.roots) {
    const StatusOr<bool> rotational = ctx.fs.onRotationalDisk(root);
    if (rotational.ok() && *rotational) return true;
  }
  return false;
}

// Threads per stage where no count was asked for (an asked count holds for every stage).
// Measured on 15 cores, warm, with other builds running (bench/README.md, 2027-01-03): eight
// listing threads walk wide trees faster than four (a million files in 1000 folders: 2.23 s
// against 2.40) and deep ones as fast (45 levels: 0.016 s), twelve gain nothing more; the
// listing pool starts them only as folders wait, so a narrow tree starts few. Small files read
// in batches gain nothing past eight threads, or past four where each file takes a descriptor
// of the process (the lock of its table); large files are read by every core.
constexpr unsigned kListingThreads = 8;
constexpr unsigned kBatchThreads = 8;
constexpr unsigned kDescriptorThreads = 4;

void chooseThreads(SearchContext& ctx) {
  const unsigned asked = ctx.request.threads;
  ctx.runThreads = asked;
  if (asked != 0) {
    ctx.listingThreads = asked;
    ctx.smallFileThreads = asked;
    return;
  }
  const unsigned cores = usableCores();
  ctx.listingThreads = std::min(cores, kListingThreads);
  ctx.smallFileThreads = std::min(
      cores, ctx.fs.platform().batchesSpareDescriptors() ? kBatchThreads : kDescriptorThreads);
}

void walkRoots(SearchContext& ctx) {
  const std::vector<std::u16string>& roots = ctx.request.roots;
  // Links are followed only into the listed folders, whichever root they are met in.
  FolderBounds bounds(ctx.fs);
  for (const std::u16string& root : roots) bounds.addRoot(root);
  WalkReports reports = passedOverReports(ctx);
  std::optional<WalkedTreeBuilder> tree;
  if (ctx.request.keepFolders) {
    tree.emplace(ctx.result.tree, ctx.fs.rules().separator());
    ctx.tree = &*tree;
    reports.folderBegun = [&tree](const std::u16string& folder) { tree->folderBegun(folder); };
    reports.folderEnded = [&tree](bool complete) { tree->folderEnded(complete); };
  }

  const CollectFn collect = [&ctx](const WalkEntry& entry) { collectFile(ctx, entry); };
  // Folders are listed by the threads chosen for listing (one on a rotational disk); cancel
  // ends the walk at once, as collectFile ignores everything after it.
  WalkControl control;
  control.listingThreads = ctx.gateDiskReads ? 1 : ctx.listingThreads;
  control.cancelled = [&ctx] { return ctx.cancel.cancelled(); };
  control.descent.maxDepth = ctx.request.maxDepth;
  control.descent.sameVolume = ctx.request.oneFileSystem;
  control.folders = ctx.folders.get();
  for (const std::u16string& root : roots) {
    if (root.empty()) continue;
    // The walk passes over a root that is gone without a word: the end text names it.
    const StatusOr<std::uint32_t> attributes = ctx.fs.getFileAttr(ctx.fs.rules().longForm(root));
    if (!attributes.ok() || *attributes == kInvalidAttributes ||
        (*attributes & kAttrDirectory) == 0) {
      ctx.result.passedOver.missingFolders.push_back(root);
      continue;
    }
    if (tree) tree->beginRoot(ctx.fs.rules().rootPrefix(root));
    walkFolder(ctx.fs, root, u"*", collect, bounds, reports, control);
    if (ctx.cancel.cancelled()) break;
  }
  ctx.tree = nullptr;
}

}  // namespace

bool setPrivilege(Platform& platform, const std::string& name, std::uint32_t attribute) {
  return platform.adjustPrivilege(name, attribute).ok();
}

void SearchEngine::run(const SearchRequest& request, SearchObserver& observer) {
  // The tables start empty and grow by whole steps as files come: a run over few files does
  // not make (and touch) thousands of records.
  result_ = SearchResult{};
  if (request.cancel->cancelled()) return;

  SearchContext ctx(fs_, md5_, request, observer, result_.tables_);
  ctx.growStep = kTableGrowStep;
  ctx.granularity = getGranularity(fs_.platform());

  Platform& platform = fs_.platform();
  setPrivilege(platform, "SeBackupPrivilege", kPrivilegeEnabled);
  setPrivilege(platform, "SeRestorePrivilege", kPrivilegeEnabled);

  // Content is read by every worker, those reads that reach a rotational disk one at a time;
  // folders there are listed by one thread, as a listing cannot tell what is cached.
  ctx.gateDiskReads = onRotationalDisk(ctx);
  result_.tables_.readsTookTurns = ctx.gateDiskReads;
  chooseThreads(ctx);

  if (request.cache != nullptr) request.cache->beginRun();
  // The walk's folders stay open for the reads, which open their files by name in them.
  ctx.folders = platform.listedFolders();
  walkRoots(ctx);
  // Grouping reorders the files, which the path index cannot follow; it is done with anyway.
  ctx.recorded.clear();

  if (!ctx.cancel.cancelled()) groupDuplicates(ctx);
  ctx.folders.reset();
  if (request.cache != nullptr) request.cache->endRun();

  setPrivilege(platform, "SeBackupPrivilege", kPrivilegeDisabled);
  setPrivilege(platform, "SeRestorePrivilege", kPrivilegeDisabled);
}

}  // namespace twinnow
