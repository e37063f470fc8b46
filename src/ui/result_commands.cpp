#include "ui/result_commands.h"

#include <algorithm>

#include "files/path_normalize.h"
#include "files/wiped_names.h"
#include "ui/list_files.h"
#include "ui/main_window.h"
#include "ui/safe_wipe.h"
#include "ui/save_target.h"
#include "ui/visible_controls.h"
#include "ui/window_report.h"
#include "util/path_helpers.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

constexpr std::size_t kPromptLimit = 1023;

// The wipe-one prompt for `path`, at most kPromptLimit characters: a path too long for it keeps
// its head and its tail, the file's name whole where it fits, around an ellipsis, so the user
// sees which file goes.
std::u16string wipeOnePrompt(const std::u16string& path) {
  const std::u16string prompt = u"Do you want to wipe this file?\r";
  if (prompt.size() + path.size() <= kPromptLimit) return prompt + path;
  const std::size_t room = kPromptLimit - prompt.size() - 1;
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t name = slash == std::u16string::npos ? path.size() : path.size() - slash;
  std::size_t tail = std::min(room, std::max(room / 2, name));
  std::size_t head = room - tail;
  // Neither cut splits a surrogate pair.
  if (partsSurrogatePair(path, path.size() - tail)) --tail;
  if (partsSurrogatePair(path, head)) --head;
  return prompt + path.substr(0, head) + u"\u2026" + path.substr(path.size() - tail);
}

bool confirm(MainWindow& window, const std::u16string& prompt, const std::u16string& title) {
  return window.services().msgBox(prompt, kMbYesNo | kMbIconQuestion, title) == kIdYes;
}

// A wipe in progress: the window is busy (only Cancel works) while files are checked and
// deleted, and the status line shows how far it has got; the entry field's text comes back at
// the end, unless it was the run's own report, which is not about the wipe. The title then says
// what the wipe did. The window's events are processed whenever the status line is written.
class WipeProgress {
 public:
  WipeProgress(MainWindow& window, std::int32_t total)
      : window_(window), saved_(window.txDir().text()) {
    tally_.total = total;
    if (window_.state().isRunReport(saved_)) {
      saved_.clear();
      window_.txDir().setText(saved_);
    }
    window_.report({});
    window_.state().cancel().reset();
    window_.enableButton(false);
  }
  ~WipeProgress() { finish(); }
  WipeProgress(const WipeProgress&) = delete;
  WipeProgress& operator=(const WipeProgress&) = delete;

  // Shows the count reached; false once the user has cancelled.
  bool step() {
    window_.showStatus(u"wiping (" + u16(std::to_string(done_)) + u"/" +
                       u16(std::to_string(tally_.total)) + u")...");
    return !window_.state().cancel().cancelled();
  }
  // Between chunks of a comparison.
  std::function<bool()> betweenChunks() {
    return [this] { return step(); };
  }
  void advance() { ++done_; }
  // A file deleted, which held `bytes`.
  void wiped(std::uint64_t bytes) {
    ++tally_.wiped;
    tally_.freed += bytes;
  }

  // Back to idle and the user's text, what was done in the title; then the one message about
  // kept files.
  void finish() {
    if (finished_) return;
    finished_ = true;
    tally_.cancelled = window_.state().cancel().cancelled();
    tally_.kept = kept.kept();
    window_.state().cancel().reset();
    window_.enableButton(true);
    window_.txDir().setText(saved_);
    window_.report(wipeSummary(tally_));
    const std::u16string message = kept.message();
    if (!message.empty()) window_.services().msgBox(message, kMbOk | kMbIconWarning, u"Twinnow");
  }

  KeptFiles kept;

 private:
  MainWindow& window_;
  std::u16string saved_;
  WipeTally tally_;
  std::int32_t done_ = 0;
  bool finished_ = false;
};

// Counts a wipe of a file of `bytes`; true when it was deleted.
bool tally(MainWindow& window, WipeProgress& progress, const WipeResult& result,
           std::uint64_t bytes) {
  if (result.deleted()) {
    progress.wiped(bytes);
    return true;
  }
  progress.kept.add(result, result.outcome == WipeOutcome::kNotDeleted
                                ? window.fs().platform().describe(result.error)
                                : std::u16string());
  return false;
}

// Deletes the file of a line that has another copy in its run once the checks pass; false (the
// reason counted) when they do not.
bool wipeChecked(MainWindow& window, WipeProgress& progress, std::int32_t line,
                 std::int32_t staysLine) {
  const ListBox& list = window.liOutput();
  const FileRecord* doomed = lineRecord(list, window.state().result(), line);
  if (doomed == nullptr) return true;
  const FileRecord* stays =
      staysLine < 0 ? nullptr : lineRecord(list, window.state().result(), staysLine);
  if (stays == nullptr) {
    return tally(window, progress, WipeResult{WipeOutcome::kCopyGone, {}, {}}, 0);
  }
  return tally(
      window, progress,
      wipeDuplicate(window.fs(), listedFile(*doomed), listedFile(*stays), progress.betweenChunks()),
      doomed->size);
}

// A zero-byte line's file goes only while it is still empty.
bool wipeEmpty(MainWindow& window, WipeProgress& progress, std::int32_t line) {
  const FileRecord* zero = lineRecord(window.liOutput(), window.state().result(), line);
  if (zero == nullptr) return true;
  return tally(window, progress, twinnow::wipeEmpty(window.fs(), listedFile(*zero)), 0);
}

// The line whose copy stays when `line` of `run` is wiped on its own: for the kept copy, the
// next line that the promotion makes the kept copy (when it is of the same run), else the
// run's ">" line, else its nearest other line; -1 when the line is the last of its run.
std::int32_t staysLineOf(const ListBox& list, RunLines run, std::int32_t line) {
  if (run.first == run.last) return -1;
  if (list.text(line).starts_with(u'>') && line < run.last &&
      list.text(line + 1).starts_with(u' ')) {
    return line + 1;
  }
  const std::int32_t kept = keptLineOf(list, run, line);
  if (kept >= 0) return kept;
  return line > run.first ? line - 1 : line + 1;
}

}  // namespace

void showLineCommand(MainWindow& window) {
  if (window.busy()) return;
  const std::int32_t line = window.liOutput().listIndex();
  if (line < 0 || line >= window.liOutput().listCount()) return;
  if (const FileRecord* record = lineRecord(window.liOutput(), window.state().result(), line)) {
    window.txDir().setText(window.fs().rules().plainForm(record->path.text()));
  }
}

void wipeOneCommand(MainWindow& window) {
  ListBox& list = window.liOutput();
  const std::int32_t line = list.listIndex();
  if (line < 0 || line >= list.listCount()) return;
  const std::u16string text = list.text(line);
  if (!confirm(window, wipeOnePrompt(withVisibleControls(text.substr(1))), u"Twinnow")) return;

  bool wiped = true;
  {
    WipeProgress progress(window, 1);
    if (text.starts_with(u'0')) {
      wiped = wipeEmpty(window, progress, line);
    } else {
      const RunLines run = runOf(list, window.state().result(), line);
      const std::int32_t stays = staysLineOf(list, run, line);
      if (stays >= 0) {
        wiped = wipeChecked(window, progress, line, stays);
      } else if (const FileRecord* record = lineRecord(list, window.state().result(), line)) {
        // The last copy of its run: what the user confirmed, if it is still that file.
        wiped = tally(window, progress, wipeLast(window.fs(), listedFile(*record)), record->size);
      }
    }
  }
  if (!wiped) return;

  if (text.starts_with(u'>') && line < list.listCount() - 1) {
    std::u16string next = list.text(line + 1);
    if (next.starts_with(u' ')) {
      next.front() = u'>';
      list.setText(line + 1, next);
    }
  }
  list.removeItem(line);
  // The line that took its place, else the new last one (-1 when none is left).
  list.setListIndex(std::min(line, list.listCount() - 1));
}

void wipeZeroCommand(MainWindow& window) {
  if (!confirm(window, u"Do you want to wipe ALL 0-byte files?", u"Twinnow")) return;
  ListBox& list = window.liOutput();
  std::int32_t zeros = 0;
  while (zeros < list.listCount() && list.text(zeros).starts_with(u'0')) ++zeros;
  WipeProgress progress(window, zeros);
  // A kept file's line stays in place; the wipe goes on below it, over the leading "0" lines.
  // A file listed twice (below two listed folders) goes with its first line.
  WipedNames wiped(window.fs());
  std::int32_t i = 0;
  while (i < list.listCount() && list.text(i).starts_with(u'0') && progress.step()) {
    const FileRecord* zero = lineRecord(list, window.state().result(), i);
    const bool done = zero != nullptr && wiped.has(listedFile(*zero));
    if (done || wipeEmpty(window, progress, i)) {
      if (zero != nullptr && !done) wiped.add(listedFile(*zero));
      list.removeItem(i);
    } else {
      ++i;
    }
    progress.advance();
  }
}

void wipeDuplicatesCommand(MainWindow& window) {
  if (!confirm(window, u"Do you want to wipe ALL dublicate files?", u"Twinnow")) return;
  ListBox& list = window.liOutput();
  std::int32_t duplicates = 0;
  for (std::int32_t k = 0; k < list.listCount(); ++k) duplicates += list.text(k).starts_with(u' ');
  WipeProgress progress(window, duplicates);
  // The run of the line last met, and its kept line; lines removed inside it shift `kept`.
  RunLines run;
  std::int32_t kept = -1;
  std::int32_t i = 0;
  while (i < list.listCount() && progress.step()) {
    if (!list.text(i).starts_with(u' ')) {
      ++i;
      continue;
    }
    if (i > run.last) {
      run = runOf(list, window.state().result(), i);
      kept = keptLineOf(list, run, -1);
    }
    if (wipeChecked(window, progress, i, kept)) {
      list.removeItem(i);
      --run.last;
      if (kept > i) --kept;
    } else {
      ++i;
    }
    progress.advance();
  }
}

void saveLogCommand(MainWindow& window) {
  WindowSearch& state = window.state();
  const std::u16string defaultName = state.sLogPath.empty()
                                         ? window.services().exeName()
                                         : window.fs().rules().plainForm(state.sLogPath);
  const std::u16string file = chooseSaveFile(window, defaultName, u"Save folder list...", u".txt");
  if (file.empty()) {
    state.sLogPath.clear();
    return;
  }
  state.sLogPath = normalizePath(window.fs(), file);
  writeListFile(window.textFile(), state.sLogPath, window.liOutput());
}

void clearLogCommand(MainWindow& window) {
  if (!confirm(window, u"Clear and delete log?", window.sTitle())) return;
  WindowSearch& state = window.state();
  if (!state.sLogPath.empty()) window.fs().deleteFile(state.sLogPath);
  window.liOutput().clear();
  // The lines the title told of are gone.
  window.report({});
}

}  // namespace twinnow
