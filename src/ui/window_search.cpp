#include "ui/window_search.h"

#include "model/live_log.h"
#include "search/passed_over.h"
#include "util/utf8.h"

namespace twinnow {

void listToStrList(const ListBox& list, StrList& target) {
  setStrListGrowStep(list.listCount());
  target.clear();
  for (std::int32_t i = 0; i < list.listCount(); ++i) target.append(list.text(i));
}

WindowSearch::WindowSearch(FileSystem& fs, WindowHooks& window, TextFileSlot& slot, Md5Module& md5)
    : fs_(fs), window_(window), slot_(slot), engine_(fs, md5) {}

std::u16string WindowSearch::fullListText() const {
  const std::int32_t past = linesPastFullList_;
  return u"stopped: the result list holds at most " + u16(std::to_string(lListCap)) + u" lines; " +
         u16(std::to_string(past)) + u" more" +
         (sLogPath.empty() ? (past == 1 ? u" was left out" : u" were left out")
                           : (past == 1 ? u" is in the log" : u" are in the log"));
}

bool WindowSearch::isRunReport(const std::u16string& text) const {
  return text == u"Cancel!" || (!runReport_.empty() && text == runReport_);
}

void WindowSearch::line(char16_t marker, const std::u16string& path, std::int32_t index) {
  ListBox& list = window_.liOutput();
  if (list.listCount() >= lListCap) {
    // The first line that finds the list full stops the run once this size group is done; the
    // rest of the group is only counted, without a status (and its event round) per line.
    ++linesPastFullList_;
    if (listFull_) return;
    listFull_ = true;
    cancel_.finishGroupThenStop();
    window_.btCancel_Click();
    window_.showStatusNow(u"cancel (over 32767 elements)...");
    return;
  }
  list.addItem(std::u16string(1, marker) + path);
  list.setItemData(list.listCount() - 1, index);
  rows_.add(marker == kEmptyMark ? RecordKind::kEmpty : RecordKind::kFile, index);
  if (marker == kUnreadableMark) unreadableLines_[index] = list.listCount() - 1;
}

void WindowSearch::setListed(std::size_t) {
  ListBox& list = window_.liOutput();
  if (list.newIndex() >= 0) list.setListIndex(list.newIndex());
}

void WindowSearch::recordMoved(std::int32_t from, std::int32_t to) {
  const auto found = unreadableLines_.find(from);
  if (found == unreadableLines_.end()) return;
  const std::int32_t line = found->second;
  unreadableLines_.erase(found);
  window_.liOutput().setItemData(line, to);
  rows_.setRecord(line, to);
}

void WindowSearch::logFailed(const std::u16string& path, const Status&) {
  sLogPath.clear();
  window_.logFailed(path);
}

void WindowSearch::holdRecovered(const std::u16string& path, const std::u16string& leftAt,
                                 const std::u16string& reason) {
  // Quoted raw: the window makes what it shows visible.
  recoveredHolds_.push_back(holdRecoveredText(
      path, leftAt, reason, [](const std::u16string& text) { return u"'" + text + u"'"; }));
}

void WindowSearch::runCommand() {
  WindowHooks& window = window_;
  SearchRequest request;
  request.reportEmpty = window.ckZero().value() != 0;
  cancel_.reset();
  listFull_ = false;
  linesPastFullList_ = 0;
  unreadableLines_.clear();
  recoveredHolds_.clear();
  window.enableButton(false);

  // A cancelled run leaves "Cancel!" in the entry field, a run that passed something over
  // says so there; neither is the user's text.
  std::u16string saved = window.txDir().text();
  if (isRunReport(saved)) saved.clear();

  window.doEvents();
  window.liOutput().clear();
  rows_.clear();

  window.folderList().addTo(fs_, request);
  request.fast = window.ckFastMd5().value() != 0;
  request.threads = threads;
  request.cancel = &cancel_;
  cacheWarning_.clear();
  if (useCache && !cacheLooked_) {
    cacheLooked_ = true;
    std::u16string path;
    if (defaultCachePath(fs_.platform(), &path).ok()) {
      cache_ =
          std::make_unique<HashCache>(fs_.platform(), path, [this](const std::u16string& text) {
            cacheWarning_ = text;
            window_.showStatusNow(text);
          });
    }
  }
  if (useCache) request.cache = cache_.get();

  LiveLog log(fs_.rules(), slot_, sLogPath, *this);
  engine_.run(request, log);

  // What the walk passed over must be seen, so it takes the place of the user's text; so must
  // a hash cache that could not be used.
  std::u16string passed = passedOverText(engine_.result().passedOver());
  if (!cacheWarning_.empty()) passed += (passed.empty() ? u"" : u"; ") + cacheWarning_;
  runEnd_ = listFull_             ? RunEnd::kListFull
            : cancel_.cancelled() ? RunEnd::kCancelled
                                  : RunEnd::kDone;
  if (listFull_) {
    // Not a press: the list stopped the run, which must say so rather than "Cancel!".
    cancel_.reset();
    runReport_ = fullListText() + (passed.empty() ? u"" : u"; " + passed);
    window.showStatusNow(runReport_);
  } else if (cancel_.cancelled()) {
    cancel_.reset();
    window.showStatusNow(u"Cancel!");
    runReport_ = passed.empty() ? u"" : u"Cancel! " + passed;
    if (!runReport_.empty()) {
      window.txDir().setText(runReport_);
    } else if (!saved.empty()) {
      window.txDir().setText(saved);
    }
  } else {
    runReport_ = passed;
    window.txDir().setText(passed.empty() ? saved : passed);
  }

  window.enableButton(true);
  window.setListExtent(window.liOutput());
  // Last, once the window is idle again: files moved where nobody asked must be seen.
  if (!recoveredHolds_.empty()) window.holdsRecovered(recoveredHolds_);
}

}  // namespace twinnow
