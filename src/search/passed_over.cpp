/*
 * Counts what a walk leaves out and puts it into words for the status text. The callbacks built by
 * passedOverReports add to ctx.result.passedOver and tell ctx.observer; passedOverText later joins
 * such counts into one comma-separated phrase. Both sides use kNamedNotListed: the first to stop
 * collecting names, the second to know that the names are no longer complete. holdRecoveredText
 * stands apart from the counts and words a single event.
 */
#include "search/passed_over.h"

#include <vector>

#include "util/path_helpers.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// "1 folder" or "3 folders", followed by `rest`; nothing for 0.
void appendCount(std::u16string& text, std::int32_t count, const std::u16string& one,
                 const std::u16string& many, const std::u16string& rest) {
  if (count == 0) return;
  // The separator goes in only after earlier text, so the parts can be appended in a row with no
  // care for which of them were empty.
  if (!text.empty()) text += u", ";
  text += u16(std::to_string(count)) + u" " + (count == 1 ? one : many) + rest;
}

// "folder not found: /a" or "folders not found: /a, /b"; nothing for none.
void appendNames(std::u16string& text, const std::vector<std::u16string>& names,
                 const std::u16string& one, const std::u16string& many) {
  if (names.empty()) return;
  if (!text.empty()) text += u", ";
  text += names.size() == 1 ? one : many;
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? u"" : u", ") + names[i];
}

}  // namespace

WalkReports passedOverReports(SearchContext& ctx) {
  WalkReports reports;
  // The callbacks keep a reference to ctx, which must outlive the returned reports.
  reports.linkNotFollowed = [&ctx](const std::u16string& link) {
    if (ctx.cancel.cancelled()) return;
    ++ctx.result.passedOver.linksNotFollowed;
    ctx.observer.linkNotFollowed(ctx.fs.rules().plainForm(link));
  };
  reports.folderNotListed = [&ctx](const std::u16string& folder, NotListed why,
                                   const Status& error) {
    if (ctx.cancel.cancelled()) return;
    PassedOver& counts = ctx.result.passedOver;
    const std::u16string plain = ctx.fs.rules().plainForm(folder);
    // A path that is too long has its own count and is not also counted or named as a folder not
    // listed.
    if (why == NotListed::kTooLong) {
      ++counts.pathsTooLong;
    } else if (++counts.foldersNotListed <= kNamedNotListed) {
      counts.notListedNames.push_back(plain);
    }
    ctx.observer.folderNotListed(plain, why, error);
  };
  reports.holdRecovered = [&ctx](const std::u16string& path, const std::u16string& leftAt,
                                 const Status& why) {
    // Told even when cancelled: the file is where it is either way.
    const PathRules& rules = ctx.fs.rules();
    // Stays empty when leftAt is empty, since a restored file needs no reason.
    std::u16string reason;
    if (!leftAt.empty()) {
      if (why.code() == kErrorFileExists) {
        reason = u"its name is taken";
      } else if (why.code() == kErrorDirectory) {
        reason = u"it holds more than one file";
      } else {
        reason = ctx.fs.platform().describe(why);
      }
    }
    // Empty paths are handed on as they are, because holdRecoveredText picks its sentence by which
    // of the two is empty.
    ctx.observer.holdRecovered(path.empty() ? path : rules.plainForm(path),
                               leftAt.empty() ? leftAt : rules.plainForm(leftAt), reason);
  };
  return reports;
}

std::u16string holdRecoveredText(
    const std::u16string& path, const std::u16string& leftAt, const std::u16string& reason,
    const std::function<std::u16string(const std::u16string&)>& quoted) {
  // Tested first: with no place left at, the file is back at `path`.
  if (leftAt.empty()) return u"restored " + quoted(path) + u" from an interrupted wipe";
  if (!path.empty()) {
    return quoted(path) + u" is still held at " + quoted(leftAt) + u" by an interrupted wipe: " +
           reason;
  }
  return quoted(leftAt) + u" was left by an interrupted wipe and could not be put back: " + reason;
}

std::u16string passedOverText(const PassedOver& counts) {
  std::u16string text;
  appendNames(text, counts.missingFolders, u"folder not found: ", u"folders not found: ");
  appendCount(text, counts.linksNotFollowed, u"link", u"links",
              u" out of the listed folders not followed");
  // Up to the limit the names are complete and are listed. With 4 folders only 3 names were kept,
  // so the text gives "4 folders not listed" instead of a partial list.
  if (counts.foldersNotListed <= kNamedNotListed) {
    appendNames(text, counts.notListedNames, u"folder not listed: ", u"folders not listed: ");
  } else {
    appendCount(text, counts.foldersNotListed, u"folder", u"folders", u" not listed");
  }
  appendCount(text, counts.pathsTooLong, u"path", u"paths", u" too long to open");
  return text;
}

}  // namespace twinnow
