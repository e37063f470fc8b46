#include "cli/scan.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "cli/terminal_window.h"
#include "files/file_system.h"
#include "files/path_normalize.h"
#include "search/md5_module.h"
#include "search/search.h"
#include "search/startup.h"
#include "ui/add_rule.h"
#include "util/text_file.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

void writeLine(std::FILE* file, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fputc('\n', file);
}

void message(std::FILE* err, const std::string& text) { writeLine(err, "twinnow-scan: " + text); }

double steadySeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void addEntry(ListBox& liDir, const std::u16string& text, bool bPosix) {
  const AddDecision decision = decideAdd(text, liDir, bPosix);
  if (decision.outcome == AddOutcome::kAppend) liDir.addItem(decision.sEntry);
}

// The folder list load: every non-blank line through the add rule. False when the file
// cannot be found or opened.
bool addListFile(FileSystem& fs, TextFileSlot& slot, ListBox& liDir, const std::u16string& name) {
  const std::u16string path = normalizePath(fs, name);
  if (!fs.fileExists(path)) return false;
  slot.close();
  if (!slot.openRead(path)) return false;
  std::u16string line;
  while (slot.readLine(line)) {
    if (!line.empty()) addEntry(liDir, line, fs.isPosix());
  }
  slot.close();
  return true;
}

}  // namespace

int runScan(const ScanOptions& options, Platform& platform, std::FILE* out, std::FILE* err,
            const std::function<bool()>& interruptPending) {
  TerminalWindow::Io io;
  io.resultSink = [&](const std::u16string& line) { writeLine(out, utf16ToUtf8(line)); };
  io.statusSink = [&](const std::u16string& text) { writeLine(err, utf16ToUtf8(text)); };
  io.messageSink = [&](const std::u16string& text) { message(err, utf16ToUtf8(text)); };
  io.interruptPending = interruptPending;
  io.clockSeconds = steadySeconds;
  TerminalWindow window(std::move(io), options.bQuiet);

  FileSystem fs(platform);
  TextFileSlot slot(platform);
  Md5Module md5;
  SearchContext ctx(fs, window, slot, md5);
  window.attach(ctx.state);
  startUp(fs, ctx.state);

  if (!Md5Module::present(platform) || !md5.load(platform)) {
    message(err, std::string("I'm missing the file '") + kMd5ModuleFileName +
                     "' - Please copy it into my folder. I can't work without it - Thanks!");
    return kExitFailed;
  }

  // The result list is the terminal: no cap.
  ctx.state.lListCap = std::numeric_limits<std::int32_t>::max();
  window.ckZero().setValue(options.bNoZero ? 0 : 1);
  window.ckFastMd5().setValue(options.bFast ? 1 : 0);

  ListBox& liDir = window.liDir();
  for (const EntrySource& source : options.sources) {
    const std::u16string text = utf8ToUtf16(source.text);
    if (source.kind == EntrySource::Kind::kEntry) {
      addEntry(liDir, text, fs.isPosix());
    } else if (!addListFile(fs, slot, liDir, text)) {
      message(err, "cannot read the folder list file '" + source.text + "'");
      return kExitFailed;
    }
  }

  if (options.bLog) {
    // As the log command with an empty result list: the file starts empty.
    ctx.state.sLogPath = normalizePath(fs, utf8ToUtf16(options.sLogFile));
    slot.close();
    if (!slot.openWrite(ctx.state.sLogPath)) {
      ctx.state.sLogPath.clear();
      window.logFailed(utf8ToUtf16(options.sLogFile));
    }
    slot.close();
  }

  runCommand(ctx);
  window.reportLinksNotFollowed();

  if (std::fflush(out) != 0 || std::ferror(out)) {
    message(err, "cannot write the result lines");
    return kExitFailed;
  }
  if (window.interrupted() || interruptPending()) return kExitInterrupted;
  if (window.logLost()) return kExitFailed;
  return kExitDone;
}

}  // namespace twinnow
