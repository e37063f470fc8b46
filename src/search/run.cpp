#include "search/run.h"

#include "files/folder_bounds.h"
#include "files/path_normalize.h"
#include "files/walker.h"
#include "search/collect.h"
#include "search/group.h"
#include "search/passed_over.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

constexpr std::int32_t kTableGrowStep = 8192;

// The patterns of the entries that begin with `marker`, without it.
void collectPatterns(const ListBox& list, char16_t marker, StrList& patterns) {
  patterns.clear();
  for (std::int32_t i = 0; i < list.listCount(); ++i) {
    const std::u16string entry = list.text(i);
    if (entry.starts_with(marker)) patterns.append(entry.substr(1));
  }
}

// Whether any root lies on a disk that reports itself rotational, unless a count was asked
// for (which then holds for every read). Asked once per root, not per file.
bool onRotationalDisk(SearchContext& ctx, const StrList& aRoots) {
  if (ctx.threads != 0) return false;
  for (std::int32_t i = 0; i <= aRoots.lastIndex(); ++i) {
    if (ctx.fs.onRotationalDisk(aRoots[i])) return true;
  }
  return false;
}

}  // namespace

std::u16string fullListText(const SearchState& state) {
  const std::int32_t past = state.linesPastFullList;
  return u"stopped: the result list holds at most " + u16(std::to_string(state.lListCap)) +
         u" lines; " + u16(std::to_string(past)) + u" more" +
         (state.sLogPath.empty() ? (past == 1 ? u" was left out" : u" were left out")
                                 : (past == 1 ? u" is in the log" : u" are in the log"));
}

bool setPrivilege(Platform& platform, const std::string& name, std::uint32_t attribute) {
  return platform.adjustPrivilege(name, attribute).ok();
}

void listToStrList(FileSystem& fs, const ListBox& list, StrList& target, bool bNormalize) {
  setStrListGrowStep(list.listCount());
  target.clear();
  for (std::int32_t i = 0; i < list.listCount(); ++i) {
    const std::u16string entry = list.text(i);
    if (!bNormalize) {
      target.append(entry);
    } else if (!entry.starts_with(u'-') && !entry.starts_with(u'+')) {
      target.append(fs.rules().plainForm(normalizePath(fs, entry, true)));
    }
  }
}

void findDuplicates(SearchContext& ctx, const StrList& aRoots, bool bFast) {
  SearchState& state = ctx.state;
  state.nFiles = -1;
  state.nZeroFiles = -1;
  state.lGrowStep = kTableGrowStep;
  state.aFiles.assign(kTableGrowStep + 1, tFileRec{});
  state.aZeroFiles.assign(kTableGrowStep + 1, tFileRec{});
  ctx.recorded.clear();

  Platform& platform = ctx.fs.platform();
  setPrivilege(platform, "SeBackupPrivilege", kPrivilegeEnabled);
  setPrivilege(platform, "SeRestorePrivilege", kPrivilegeEnabled);

  // Links are followed only into the listed folders, whichever root they are met in.
  FolderBounds bounds(ctx.fs);
  for (std::int32_t i = 0; i <= aRoots.lastIndex(); ++i) bounds.addRoot(aRoots[i]);
  state.passedOver = {};
  const WalkReports reports = passedOverReports(ctx);

  // Content is read by every worker, those reads that reach a rotational disk one at a time;
  // folders there are listed by one thread, as a listing cannot tell what is cached.
  ctx.gateDiskReads = onRotationalDisk(ctx, aRoots);
  ctx.runThreads = ctx.threads;

  const CollectFn collect = [&ctx](const tFindEntry& entry) { collectFile(ctx, entry); };
  // Folders are listed by as many threads as read content (one on a rotational disk); cancel
  // ends the walk at once, as collectFile ignores everything after it.
  WalkControl control;
  control.listingThreads = ctx.gateDiskReads ? 1 : ctx.runThreads;
  control.cancelled = [&state] { return state.bCancel; };
  for (std::int32_t i = 0; i <= aRoots.lastIndex(); ++i) {
    if (aRoots[i].empty()) continue;
    // The walk passes over a root that is gone without a word: the end text names it.
    const std::uint32_t attributes = ctx.fs.getFileAttr(ctx.fs.rules().longForm(aRoots[i]));
    if (attributes == kInvalidAttributes || (attributes & kAttrDirectory) == 0) {
      state.passedOver.missingFolders.push_back(aRoots[i]);
      continue;
    }
    walkFolder(ctx.fs, aRoots[i], u"*", collect, bounds, reports, control);
    if (state.bCancel) break;
  }
  // Grouping reorders aFiles, which the path index cannot follow; it is done with anyway.
  ctx.recorded.clear();

  if (!state.bCancel) groupDuplicates(ctx, aRoots, bFast);

  setPrivilege(platform, "SeBackupPrivilege", kPrivilegeDisabled);
  setPrivilege(platform, "SeRestorePrivilege", kPrivilegeDisabled);
}

void runCommand(SearchContext& ctx) {
  SearchState& state = ctx.state;
  WindowHooks& window = ctx.window;

  state.bReportZero = window.ckZero().value() != 0;
  state.bCancel = false;
  state.listFull = false;
  state.linesPastFullList = 0;
  window.enableButton(false);

  // A cancelled run leaves "Cancel!" in the entry field, a run that passed something over
  // says so there; neither is the user's text.
  std::u16string saved = window.txDir().text();
  if (saved == u"Cancel!" || (!state.runReport.empty() && saved == state.runReport)) {
    saved.clear();
  }

  window.doEvents();
  window.liOutput().clear();

  ListBox& folders = window.liDir();
  collectPatterns(folders, u'+', state.aInclude);
  if (state.aInclude.lastIndex() == -1) state.aInclude.append(u"*");
  state.aInclude.shrink();

  setStrListGrowStep(folders.listCount());
  collectPatterns(folders, u'-', state.aExclude);
  state.aExclude.shrink();

  StrList aRoots;
  listToStrList(ctx.fs, folders, aRoots, true);

  state.passedOver = {};
  if (!state.bCancel) findDuplicates(ctx, aRoots, window.ckFastMd5().value() != 0);

  // What the walk passed over must be seen, so it takes the place of the user's text.
  const std::u16string passed = passedOverText(state.passedOver);
  if (state.listFull) {
    // Not a press: the list stopped the run, which must say so rather than "Cancel!".
    state.bCancel = false;
    state.runReport = fullListText(state) + (passed.empty() ? u"" : u"; " + passed);
    window.showStatusNow(state.runReport);
  } else if (state.bCancel) {
    state.bCancel = false;
    window.showStatusNow(u"Cancel!");
    state.runReport = passed.empty() ? u"" : u"Cancel! " + passed;
    if (!state.runReport.empty()) {
      window.txDir().setText(state.runReport);
    } else if (!saved.empty()) {
      window.txDir().setText(saved);
    }
  } else {
    state.runReport = passed;
    window.txDir().setText(passed.empty() ? saved : passed);
  }

  window.enableButton(true);
  window.setListExtent(window.liOutput());
}

}  // namespace twinnow
