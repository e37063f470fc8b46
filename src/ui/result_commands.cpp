#include "ui/result_commands.h"

#include <algorithm>

#include "files/path_normalize.h"
#include "files/wiped_names.h"
#include "model/outcome_texts.h"
#include "model/result_rows.h"
#include "model/set_actions.h"
#include "search/observer.h"
#include "ui/list_files.h"
#include "ui/main_window.h"
#include "ui/save_target.h"
#include "ui/visible_controls.h"
#include "ui/window_report.h"
#include "util/path_helpers.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

constexpr std::size_t kPromptLimit = 1023;

// The record line `line` shows (a zero-byte file's or a file's), or nullptr for none.
const FileRecord* lineRecord(const WindowSearch& state, std::int32_t line) {
  const ResultRows::Row row = state.rows().at(line);
  return state.result().record(row.kind, row.record);
}

// Removes the lines `lines` (ascending) with their rows.
void removeLines(MainWindow& window, const std::vector<std::int32_t>& lines) {
  window.liOutput().removeItems(lines);
  window.state().rows().remove(lines);
}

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
  // Between chunks of a comparison, on any thread.
  std::function<bool()> betweenChunks() {
    return [&cancel = window_.state().cancel()] { return !cancel.cancelled(); };
  }
  // `done` files have ended.
  void reached(std::size_t done) { done_ = static_cast<std::int32_t>(done); }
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
    const std::u16string message = kept.message(withVisibleControls);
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

// Acts on `jobs` on the worker threads while this one shows how far they got (past the
// `endedBefore` files of earlier rounds) and processes the window's events; what each ended
// with is counted. True for each file deleted.
std::vector<bool> wipeFiles(MainWindow& window, WipeProgress& progress,
                            const std::vector<FileJob>& jobs, std::size_t endedBefore = 0) {
  progress.step();
  ActOptions options;
  options.threads = window.state().threads;
  ActStops stops;
  stops.stopped = [&cancel = window.state().cancel()] { return cancel.cancelled(); };
  stops.goOn = progress.betweenChunks();
  ActWatch watch;
  watch.progress = [&progress, endedBefore](std::size_t done) {
    progress.reached(endedBefore + done);
    progress.step();
  };
  const std::vector<ActedFile> acted = actOnFiles(window.fs(), jobs, options, stops, watch);
  std::vector<bool> deleted(jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    deleted[k] = tally(window, progress, acted[k].result,
                       jobs[k].stays == nullptr && !jobs[k].last ? 0 : jobs[k].doomed->size);
  }
  return deleted;
}

}  // namespace

void showLineCommand(MainWindow& window) {
  if (window.busy()) return;
  const std::int32_t line = window.liOutput().listIndex();
  if (line < 0 || line >= window.liOutput().listCount()) return;
  if (const FileRecord* record = lineRecord(window.state(), line)) {
    window.txDir().setText(window.fs().rules().plainForm(record->path.text()));
  }
}

void wipeOneCommand(MainWindow& window) {
  ListBox& list = window.liOutput();
  const std::int32_t line = list.listIndex();
  if (line < 0 || line >= list.listCount()) return;
  const std::u16string text = list.text(line);
  if (!confirm(window, wipeOnePrompt(withVisibleControls(text.substr(1))), u"Twinnow")) return;

  const FileRecord* record = lineRecord(window.state(), line);
  const ResultRows::Row row = window.state().rows().at(line);
  bool wiped = true;
  std::int32_t set = -1;
  if (record != nullptr) {
    WipeProgress progress(window, 1);
    FileJob job{record, nullptr, false};
    if (row.kind == RecordKind::kFile) {
      KeptCopies& copies = window.keptCopies();
      const std::int32_t stays = copies.staysFor(row.record);
      set = copies.setOf(row.record);
      // The last copy of its set: what the user confirmed, if it is still that file.
      job.stays = stays >= 0 ? window.state().result().record(RecordKind::kFile, stays) : nullptr;
      job.last = stays < 0;
    }
    wiped = wipeFiles(window, progress, {job}).front();
  }
  if (!wiped) return;

  if (set >= 0) {
    KeptCopies& copies = window.keptCopies();
    const bool wasKept = copies.keptOf(set) == row.record;
    copies.wiped(row.record);
    // The kept copy's place goes to the next copy, whose line says so.
    const std::int32_t next =
        wasKept ? window.state().rows().rowOf(RecordKind::kFile, copies.keptOf(set)) : -1;
    if (next >= 0) {
      std::u16string marked = list.text(next);
      if (!marked.empty()) marked.front() = kKeepMark;
      list.setText(next, marked);
    }
  }
  removeLines(window, {line});
  // The line that took its place, else the new last one (-1 when none is left).
  list.setListIndex(std::min(line, list.listCount() - 1));
}

void wipeZeroCommand(MainWindow& window) {
  if (!confirm(window, u"Do you want to wipe ALL 0-byte files?", u"Twinnow")) return;
  const std::int32_t zeros = window.state().rows().leadingEmpty();
  WipeProgress progress(window, zeros);
  // A kept file's line stays in place. A file listed twice (below two listed folders) goes with
  // its first line; a later line of one that was kept is tried again in the next round.
  WipedNames wiped(window.fs());
  std::vector<std::int32_t> pending(static_cast<std::size_t>(zeros));
  for (std::int32_t i = 0; i < zeros; ++i) pending[i] = i;
  std::vector<std::int32_t> gone;
  std::size_t ended = 0;
  while (!pending.empty() && !window.state().cancel().cancelled()) {
    WipedNames inRound(window.fs());
    std::vector<std::int32_t> lines;
    std::vector<std::int32_t> later;
    std::vector<FileJob> jobs;
    for (const std::int32_t line : pending) {
      const FileRecord* zero = lineRecord(window.state(), line);
      if (zero == nullptr || wiped.has(listedFile(*zero))) {
        gone.push_back(line);
        ++ended;
      } else if (inRound.has(listedFile(*zero))) {
        later.push_back(line);
      } else {
        inRound.add(listedFile(*zero));
        lines.push_back(line);
        jobs.push_back({zero, nullptr, false});
      }
    }
    progress.reached(ended);
    const std::size_t before = ended;
    const std::vector<bool> deleted = wipeFiles(window, progress, jobs, before);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      if (!deleted[k]) continue;
      wiped.add(listedFile(*jobs[k].doomed));
      gone.push_back(lines[k]);
    }
    ended += jobs.size();
    pending = std::move(later);
  }
  std::sort(gone.begin(), gone.end());
  removeLines(window, gone);
}

void wipeDuplicatesCommand(MainWindow& window) {
  if (!confirm(window, u"Do you want to wipe ALL dublicate files?", u"Twinnow")) return;
  const ResultRows& rows = window.state().rows();
  const SearchResult& result = window.state().result();
  KeptCopies& copies = window.keptCopies();
  // Every line of a duplicate, with the copy of its set that stays.
  std::vector<std::int32_t> lines;
  std::vector<FileJob> jobs;
  for (std::int32_t i = 0; i < rows.size(); ++i) {
    const ResultRows::Row row = rows.at(i);
    const std::int32_t record = row.record;
    if (row.kind != RecordKind::kFile || !copies.isDuplicate(record)) continue;
    lines.push_back(i);
    jobs.push_back({result.record(RecordKind::kFile, record),
                    result.record(RecordKind::kFile, copies.keptOf(copies.setOf(record))), false});
  }
  std::vector<std::int32_t> gone;
  {
    WipeProgress progress(window, static_cast<std::int32_t>(jobs.size()));
    const std::vector<bool> deleted = wipeFiles(window, progress, jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      if (!deleted[k]) continue;
      gone.push_back(lines[k]);
      copies.wiped(rows.at(lines[k]).record);
    }
    removeLines(window, gone);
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
  state.rows().clear();
  // The lines the title told of are gone.
  window.report({});
}

}  // namespace twinnow
