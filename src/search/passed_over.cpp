#include "search/passed_over.h"

#include "util/path_helpers.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// "1 folder" or "3 folders", followed by `rest`; nothing for 0.
void appendCount(std::u16string& text, std::int32_t count, const std::u16string& one,
                 const std::u16string& many, const std::u16string& rest) {
  if (count == 0) return;
  if (!text.empty()) text += u", ";
  text += u16(std::to_string(count)) + u" " + (count == 1 ? one : many) + rest;
}

}  // namespace

WalkReports passedOverReports(SearchContext& ctx) {
  WalkReports reports;
  reports.linkNotFollowed = [&ctx](const std::u16string& link) {
    if (ctx.state.bCancel) return;
    ++ctx.state.passedOver.linksNotFollowed;
    ctx.window.linkNotFollowed(ctx.fs.rules().plainForm(link));
  };
  reports.folderNotListed = [&ctx](const std::u16string& folder, NotListed why) {
    if (ctx.state.bCancel) return;
    PassedOver& counts = ctx.state.passedOver;
    ++(why == NotListed::kTooLong ? counts.pathsTooLong : counts.foldersNotListed);
    ctx.window.folderNotListed(ctx.fs.rules().plainForm(folder), why);
  };
  return reports;
}

std::u16string passedOverText(const PassedOver& counts) {
  std::u16string text;
  appendCount(text, counts.linksNotFollowed, u"link", u"links",
              u" out of the listed folders not followed");
  appendCount(text, counts.foldersNotListed, u"folder", u"folders", u" not listed");
  appendCount(text, counts.pathsTooLong, u"path", u"paths", u" too long to open");
  return text;
}

}  // namespace twinnow
