#include "cli/scan.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "cli/progress_line.h"
#include "cli/result_writer.h"
#include "cli/terminal_quoting.h"
#include "cli/terminal_window.h"
#include "files/file_system.h"
#include "files/path_normalize.h"
#include "frontend/add_rule.h"
#include "frontend/folder_list_file.h"
#include "frontend/module_check.h"
#include "search/md5_loader.h"
#include "search/run.h"
#include "search/search.h"
#include "search/startup.h"
#include "util/text_file.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// One write per line, so that a forced exit flushes whole lines only.
void writeLine(std::FILE* file, const std::string& bytes) {
  const std::string line = bytes + '\n';
  std::fwrite(line.data(), 1, line.size(), file);
}

void message(std::FILE* err, const std::string& text) { writeLine(err, "twinnow-scan: " + text); }

std::string shown(const std::u16string& name) { return utf16ToUtf8(quotedName(name)); }

double steadySeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void addEntry(ListBox& liDir, const std::u16string& text, const PathRules& rules) {
  const AddDecision decision = decideAdd(text, liDir, rules);
  if (decision.outcome == AddOutcome::kAppend) liDir.addItem(decision.entry);
}

bool isFolderEntry(const std::u16string& entry) {
  return !entry.starts_with(u'+') && !entry.starts_with(u'-');
}

// Names each folder entry that is no folder; false when there is one.
bool checkFolders(FileSystem& fs, const ListBox& liDir, std::FILE* err) {
  bool allThere = true;
  for (std::int32_t i = 0; i < liDir.listCount(); ++i) {
    const std::u16string entry = liDir.text(i);
    if (!isFolderEntry(entry)) continue;
    const std::uint32_t attributes = fs.getFileAttr(normalizePath(fs, entry, true));
    if (attributes == kInvalidAttributes) {
      message(err, std::string("cannot find the folder ").append(shown(entry)));
    } else if ((attributes & kAttrDirectory) == 0) {
      message(err, shown(entry) + " is not a folder");
    } else {
      continue;
    }
    allThere = false;
  }
  return allThere;
}

// The folder list load: every non-blank line through the add rule. False when the file
// cannot be found or opened.
bool addListFile(FileSystem& fs, TextFileSlot& slot, ListBox& liDir, const std::u16string& name) {
  return readFolderList(fs, slot, normalizePath(fs, name),
                        [&](const std::u16string& line) { addEntry(liDir, line, fs.rules()); });
}

}  // namespace

int runScan(const ScanOptions& options, Platform& platform, std::FILE* out, std::FILE* err,
            TerminalStreams terminals, const std::function<bool()>& interruptPending) {
  SearchState* state = nullptr;
  std::unique_ptr<ProgressLine> progress;
  ResultWriter writer(
      options.format, options.nullEnded,
      [&](std::string_view bytes) {
        // Results on the same terminal: they scroll above the progress line.
        if (progress != nullptr && terminals.out) progress->clear();
        std::fwrite(bytes.data(), 1, bytes.size(), out);
      },
      [&state](std::int32_t index) -> std::uint64_t {
        if (index < 0 || index > state->nFiles) return 0;
        const tFileRec& record = state->aFiles[index];
        return (std::uint64_t{record.lSizeHigh} << 32) | record.lSizeLow;
      });

  TerminalWindow::Io io;
  io.resultSink = [&](const std::u16string& line, std::int32_t index) { writer.add(line, index); };
  io.statusSink = [&](const std::u16string& text) { writeLine(err, utf16ToUtf8(text)); };
  io.messageSink = [&](const std::u16string& text) {
    if (progress != nullptr) progress->clear();
    message(err, utf16ToUtf8(text));
  };
  io.interruptPending = interruptPending;
  io.clockSeconds = steadySeconds;
  if (terminals.err && !options.quiet) {
    progress = std::make_unique<ProgressLine>(
        [err](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), err); },
        options.fast, steadySeconds());
    io.progress = progress.get();
  }
  TerminalWindow window(std::move(io), options.quiet);

  FileSystem fs(platform);
  TextFileSlot slot(platform);
  Md5Module md5;
  SearchContext ctx(fs, window, slot, md5);
  window.attach(ctx.state);
  if (progress != nullptr) progress->attach(ctx.state);
  state = &ctx.state;
  startUp(fs, ctx.state);

  // The result list is the terminal: no cap.
  ctx.state.lListCap = std::numeric_limits<std::int32_t>::max();
  window.ckZero().setValue(options.noZero ? 0 : 1);
  window.ckFastMd5().setValue(options.fast ? 1 : 0);
  ctx.threads = options.threads;

  ListBox& liDir = window.liDir();
  for (const EntrySource& source : options.sources) {
    const std::u16string text = utf8ToUtf16(source.text);
    if (source.kind == EntrySource::Kind::kEntry) {
      addEntry(liDir, text, fs.rules());
    } else if (!addListFile(fs, slot, liDir, text)) {
      message(err, std::string("cannot read the folder list file ").append(shown(text)));
      return kExitFailed;
    }
  }
  bool anyFolder = false;
  for (std::int32_t i = 0; i < liDir.listCount(); ++i) anyFolder |= isFolderEntry(liDir.text(i));
  if (!anyFolder) return usageError(err, "no folder to scan");

  if (!md5ModuleReady(md5, platform)) {
    message(err, utf16ToUtf8(missingModuleMessage()));
    return kExitFailed;
  }
  const bool foldersThere = checkFolders(fs, liDir, err);

  if (options.liveLog) {
    // As the log command with an empty result list: the file starts empty.
    ctx.state.sLogPath = normalizePath(fs, utf8ToUtf16(options.logFile));
    slot.close();
    if (!slot.openWrite(ctx.state.sLogPath)) {
      ctx.state.sLogPath.clear();
      window.logFailed(utf8ToUtf16(options.logFile));
    }
    slot.close();
  }

  runCommand(ctx);
  window.flushResults();
  if (progress != nullptr) progress->finish(steadySeconds(), window.interrupted());
  writer.finish();
  window.reportLinksNotFollowed();

  if (std::fflush(out) != 0 || std::ferror(out)) {
    message(err, "cannot write the result lines");
    return kExitFailed;
  }
  if (window.interrupted() || interruptPending()) return kExitInterrupted;
  if (window.logLost() || !foldersThere) return kExitFailed;
  return kExitDone;
}

int usageError(std::FILE* err, const std::string& error) {
  const std::string usage = scanUsage();
  message(err, error);
  writeLine(err, usage.substr(0, usage.find('\n')));
  writeLine(err, "Try 'twinnow-scan --help' for more.");
  return kExitUsage;
}

}  // namespace twinnow
