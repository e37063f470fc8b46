#include "search/collect.h"

#include <string>
#include <vector>

#include "search/emit.h"
#include "util/lower_case.h"
#include "util/match_pattern.h"

namespace twinnow {

namespace {

bool matchesAny(const std::vector<std::u16string>& patterns, const std::u16string& key) {
  for (const std::u16string& pattern : patterns) {
    if (matchPattern(key, pattern)) return true;
  }
  return false;
}

// True when some pattern is one or more "*" alone (the default "*" among them): it matches
// every text. The empty pattern matches only the empty text.
bool anyMatchesAll(const std::vector<std::u16string>& patterns) {
  for (const std::u16string& pattern : patterns) {
    if (!pattern.empty() && pattern.find_first_not_of(u'*') == std::u16string::npos) return true;
  }
  return false;
}

}  // namespace

void appendRecord(RecordTable& table, std::int32_t& nLast, std::int32_t growStep,
                  FileRecord record) {
  const std::int32_t upper = static_cast<std::int32_t>(table.size()) - 1;
  if (nLast >= upper) table.resize(static_cast<std::size_t>(nLast) + growStep + 1);
  ++nLast;
  table[nLast] = std::move(record);
}

bool isNewPath(const SearchContext& ctx, const std::u16string& path) {
  return !ctx.recorded.hasPath(path);
}

void collectFile(SearchContext& ctx, const WalkEntry& entry) {
  RunTables& result = ctx.result;
  const SearchRequest& request = ctx.request;
  if (ctx.cancel.cancelled()) return;
  if (entry.attributes & kAttrDirectory) {
    if (ctx.tree != nullptr) ctx.tree->subfolder(entry);
    return;
  }
  if (entry.size < request.minSize || entry.size > request.maxSize) {
    ctx.observer.progress({Stage::kExcluded, result.lastFile});
    return;
  }

  // Built in one allocation: folder + name would copy the folder twice.
  std::u16string path;
  path.reserve(entry.folder.size() + entry.name.size());
  path.append(entry.folder).append(entry.name);
  // Every file passes "*" and nothing is excluded: no key to build, as in most runs.
  // No include pattern: "*".
  if (!request.exclude.empty() || (!request.include.empty() && !anyMatchesAll(request.include))) {
    const std::u16string key = lowerCase(ctx.fs.rules().plainForm(path));
    if (!request.include.empty() && !matchesAny(request.include, key)) return;
    if (matchesAny(request.exclude, key)) {
      ctx.observer.progress({Stage::kExcluded, result.lastFile});
      return;
    }
  }

  if (ctx.tree != nullptr) ctx.tree->file(entry, path);
  if (entry.size == 0) {
    if (!request.reportEmpty) return;
    appendRecord(result.emptyFiles, result.lastEmpty, ctx.growStep,
                 FileRecord{0, path, {}, entry.lastWrite, entry.id, entry.changeTime});
    emitLine(ctx, kEmptyMark, path, result.lastEmpty);
    return;
  }

  // A second path to the same directory entry (a folder reached through a link, or listed
  // again by another root) is the same file, never a duplicate of itself.
  const RecordedPaths::Probe probe = ctx.recorded.probe(path, entry.folderId, entry.name);
  if (!probe.recorded) {
    appendRecord(
        result.files, result.lastFile, ctx.growStep,
        FileRecord{entry.size, std::move(path), {}, entry.lastWrite, entry.id, entry.changeTime});
    ctx.recorded.add(result.lastFile, entry.folderId, entry.name.size(), probe);
  }
  ctx.observer.progress({Stage::kListing, result.lastFile});
}

}  // namespace twinnow
