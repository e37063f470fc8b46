#include "search/collect.h"

#include <string>

#include "search/emit.h"
#include "util/lower_case.h"
#include "util/match_pattern.h"

namespace twinnow {

namespace {

bool matchesAny(const StrList& patterns, const std::u16string& key) {
  for (std::int32_t i = 0; i <= patterns.lastIndex(); ++i) {
    if (matchPattern(key, patterns[i])) return true;
  }
  return false;
}

// True when some pattern is one or more "*" alone (the default "*" among them): it matches
// every text. The empty pattern matches only the empty text.
bool anyMatchesAll(const StrList& patterns) {
  for (std::int32_t i = 0; i <= patterns.lastIndex(); ++i) {
    const std::u16string& pattern = patterns[i];
    if (!pattern.empty() && pattern.find_first_not_of(u'*') == std::u16string::npos) return true;
  }
  return false;
}

}  // namespace

void appendRecord(RecordTable& table, std::int32_t& nLast, std::int32_t lGrowStep,
                  tFileRec record) {
  const std::int32_t upper = static_cast<std::int32_t>(table.size()) - 1;
  if (nLast >= upper) table.resize(static_cast<std::size_t>(nLast) + lGrowStep + 1);
  ++nLast;
  table[nLast] = std::move(record);
}

bool isNewPath(const SearchContext& ctx, const std::u16string& path) {
  return !ctx.recorded.hasPath(path);
}

void collectFile(SearchContext& ctx, const tFindEntry& entry) {
  SearchState& state = ctx.state;
  if (state.bCancel) return;
  if (entry.lAttributes & kAttrDirectory) return;

  // Exactly as long as it must be: the record keeps it, and folder + name would leave it room
  // for twice the folder.
  std::u16string path;
  path.reserve(entry.sFolder.size() + entry.sName.size());
  path.append(entry.sFolder).append(entry.sName);
  // Every file passes "*" and nothing is excluded: no key to build, as in most runs.
  if (state.aExclude.lastIndex() >= 0 || !anyMatchesAll(state.aInclude)) {
    const std::u16string key = lowerCase(ctx.fs.rules().plainForm(path));
    if (!matchesAny(state.aInclude, key)) return;
    if (matchesAny(state.aExclude, key)) {
      ctx.window.showCountedStatus({u"exluded (", state.nFiles});
      return;
    }
  }

  if (entry.lSizeLow == 0 && entry.lSizeHigh == 0) {
    if (!state.bReportZero) return;
    appendRecord(state.aZeroFiles, state.nZeroFiles, state.lGrowStep,
                 tFileRec{0, 0, path, {}, entry.ftLastWrite, entry.entryId});
    emitLine(ctx, u"0", state.aZeroFiles[state.nZeroFiles].sPath, state.nZeroFiles);
    return;
  }

  // A second path to the same directory entry (a folder reached through a link, or listed
  // again by another root) is the same file, never a duplicate of itself.
  const RecordedPaths::Probe probe = ctx.recorded.probe(path, entry.folderId, entry.sName);
  if (!probe.recorded) {
    appendRecord(state.aFiles, state.nFiles, state.lGrowStep,
                 tFileRec{entry.lSizeLow,
                          entry.lSizeHigh,
                          std::move(path),
                          {},
                          entry.ftLastWrite,
                          entry.entryId});
    ctx.recorded.add(state.nFiles, entry.folderId, entry.sName.size(), probe);
  }
  ctx.window.showCountedStatus({u"listing files (", state.nFiles});
}

}  // namespace twinnow
