#include "cli/scan.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/list_stream.h"
#include "cli/progress_line.h"
#include "cli/result_writer.h"
#include "cli/scan_actions.h"
#include "cli/scan_cache.h"
#include "cli/scan_help.h"
#include "cli/scan_observer.h"
#include "cli/set_order.h"
#include "cli/terminal_quoting.h"
#include "files/file_system.h"
#include "files/path_normalize.h"
#include "model/add_rule.h"
#include "model/folder_entries.h"
#include "model/folder_list_file.h"
#include "model/live_log.h"
#include "model/module_check.h"
#include "search/engine.h"
#include "search/hash.h"
#include "search/md5_loader.h"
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

// The folder list, built as the window's add command builds it.
using FolderList = std::vector<std::u16string>;

void addEntry(FolderList& entries, const std::u16string& text, const PathRules& rules) {
  AddDecision decision = decideAdd(
      text,
      [&entries](const std::u16string& entry) {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
      },
      rules);
  if (decision.outcome == AddOutcome::kAppend) entries.push_back(std::move(decision.entry));
}

bool isFolderEntry(const std::u16string& entry) {
  return !entry.starts_with(u'+') && !entry.starts_with(u'-');
}

// ": " and the system's words for the failure.
std::string reasonText(Platform& platform, const Status& failure) {
  return ": " + utf16ToUtf8(platform.describe(failure));
}

// Names each folder entry that is no folder, with the system's reason; false when there is
// one.
bool checkFolders(FileSystem& fs, const FolderList& entries, std::FILE* err) {
  bool allThere = true;
  for (const std::u16string& entry : entries) {
    if (!isFolderEntry(entry)) continue;
    std::uint32_t attributes = kInvalidAttributes;
    const Status status =
        fs.platform().attributes(fs.rules().longForm(normalizePath(fs, entry, true)), &attributes);
    if (!status.ok() || attributes == kInvalidAttributes) {
      message(err, "cannot find the folder " + shown(entry) +
                       (status.ok() ? "" : reasonText(fs.platform(), status)));
    } else if ((attributes & kAttrDirectory) == 0) {
      message(err, shown(entry) + " is not a folder");
    } else {
      continue;
    }
    allThere = false;
  }
  return allThere;
}

// The folder list file `name` ("-" reads `in`), read as the window's load reads it.
FolderListFault readListFile(FileSystem& fs, TextFileSlot& slot, std::FILE* in,
                             const std::u16string& name, FolderListLines* lines) {
  if (name == u"-") return readListStream(in, fs.platform(), lines);
  const std::u16string path = normalizePath(fs, name);
#ifndef _WIN32
  // The platform reads regular files only; a FIFO or /dev/stdin is read as a stream, and
  // opened just once.
  const std::string narrow = fs.platform().toNarrow(path);
  if (isStreamFile(narrow)) return readListStreamFile(narrow, fs.platform(), lines);
#endif
  return readFolderList(fs, slot, path, lines);
}

// How the options and standard output's target have the writer spell the output.
WriterStyle writerStyle(const ScanOptions& options, bool outTerminal) {
  WriterStyle style;
  style.format = options.format;
  style.nullEnded = options.nullEnded;
  style.toTerminal = outTerminal;
  // Lines have always been quoted; fdupes and csv are read by programs, which want the names
  // as they are, unless a person reads them on a terminal.
  style.quoted = options.quoting == Quoting::kShell ||
                 (options.quoting == Quoting::kDefault &&
                  (options.format == OutputFormat::kLines || outTerminal));
#ifdef _WIN32
  style.nameBytes = NameBytes::kUtf16Le;
#endif
  return style;
}

}  // namespace

int runScan(const ScanOptions& options, Platform& platform, std::FILE* in, std::FILE* out,
            std::FILE* err, const TerminalStreams& terminals,
            const std::function<int()>& interrupts, const std::function<void()>& actionsBegin) {
  const auto interruptPending = [&interrupts] { return interrupts() > 0; };
  FileSystem fs(platform);
  TextFileSlot slot(platform);
  Md5Module md5;
  SearchEngine engine(fs, md5);
  std::unique_ptr<ProgressLine> progress;
  int outError = 0;  // errno of the first failed write of results
  const auto writeOut = [&](std::string_view bytes) {
    if (progress != nullptr && terminals.out == TerminalStreams::Out::kSameTerminal) {
      progress->clear();  // results scroll above the progress line
    } else if (progress != nullptr && terminals.out == TerminalStreams::Out::kPipe) {
      progress->stop();
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() && outError == 0) {
      outError = errno;
    }
  };
  const auto plainPath = [&fs](const std::u16string& path) { return fs.rules().plainForm(path); };
  ResultWriter writer(writerStyle(options, terminals.outTerminal), writeOut, plainPath);

  CancelToken cancel;
  ScanActions actions(
      fs, options, cancel, interrupts,
      [&](const std::string& line) {
        if (progress != nullptr) progress->clear();
        writeLine(err, line);
      },
      shown);
  // A set's lines wait for the set to be complete with --omit-hardlinks, which tells whether
  // its files are all one file, and for the end of the run with another order than the run's.
  const bool holdSets = options.order != SetOrder::kRun;
  // Json with an action writes the sets once they are acted on, with what was done.
  const bool actsFirst = options.act != ScanAction::kNone && options.format == OutputFormat::kJson;
  using Lines = std::vector<std::pair<char16_t, std::u16string>>;
  Lines setLines;
  std::vector<Lines> heldLines;     // with holdSets, each listed set's lines
  std::vector<std::size_t> listed;  // the sets the output shows, in run order
  SetFigures figures;
  ScanObserver::Io io;
  io.line = [&](char16_t marker, const std::u16string& path, std::int32_t) {
    if (options.summaryOnly) return;
    if ((options.omitHardlinks || holdSets) && (marker == kKeepMark || marker == kDuplicateMark)) {
      setLines.emplace_back(marker, path);
    } else {
      writer.line(marker, path);
    }
  };
  io.setListed = [&](std::size_t set) {
    const SearchResult& result = engine.result();
    const std::span<const std::int32_t> members = result.set(set);
    const bool oneFile = std::all_of(members.begin() + 1, members.end(), [&](std::int32_t k) {
      return sameFileObject(result.files()[k], result.files()[members.front()]);
    });
    Lines lines;
    lines.swap(setLines);
    if (options.omitHardlinks && oneFile) return;
    listed.push_back(set);
    figures.add(result, set);
    if (options.summaryOnly) return;
    if (holdSets) {
      heldLines.push_back(std::move(lines));
      return;
    }
    for (const auto& [marker, path] : lines) writer.line(marker, path);
    if (!actsFirst) writer.setListed(result, set);
  };
  io.statusSink = [&](const std::u16string& text) { writeLine(err, utf16ToUtf8(text)); };
  io.messageSink = [&](const std::u16string& text) {
    if (progress != nullptr) progress->clear();
    message(err, utf16ToUtf8(text));
  };
  io.interruptPending = interruptPending;
  io.clockSeconds = steadySeconds;
  io.describe = [&platform](const Status& failure) { return platform.describe(failure); };
  if (terminals.err && !options.quiet) {
    progress = std::make_unique<ProgressLine>(
        [err](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), err); },
        options.fast, steadySeconds(), terminals.columns);
    io.progress = progress.get();
  }
  ScanObserver observer(std::move(io), options.quiet, cancel);
  startUp(fs);
  if (options.cacheStats) return printCacheStats(options, fs, out, err);
  if (progress != nullptr) progress->attach(engine.result(), getGranularity(platform));

  FolderList entries;
  for (const EntrySource& source : options.sources) {
    const std::u16string text = utf8ToUtf16(source.text);
    if (source.kind == EntrySource::Kind::kEntry) {
      addEntry(entries, text, fs.rules());
      continue;
    }
    FolderListLines lines;
    const FolderListFault fault = readListFile(fs, slot, in, text, &lines);
    if (!fault.ok()) {
      message(err, "cannot read the folder list file " + shown(text) + ": " +
                       utf16ToUtf8(folderListFaultReason(platform, fault)));
      return kExitFailed;
    }
    for (std::u16string& line : lines) {
      addEntry(entries, line, fs.rules());
      std::u16string().swap(line);  // a long line is held once, by the list
    }
  }
  if (std::none_of(entries.begin(), entries.end(), isFolderEntry)) {
    return usageError(err, "no folder to scan");
  }

  if (!md5ModuleReady(md5, platform)) {
    message(err, utf16ToUtf8(missingModuleMessage()));
    return kExitFailed;
  }
  const bool foldersThere = checkFolders(fs, entries, err);

  SearchRequest request;
  addFolderEntries(fs, entries, request);
  request.fast = options.fast;
  request.reportEmpty = !options.noZero;
  request.minSize = options.minSize;
  request.maxSize = options.maxSize;
  request.oneFileSystem = options.oneFileSystem;
  request.maxDepth = options.maxDepth;
  request.threads = options.threads;
  // A stalled read may hold this thread: a second Ctrl-C still ends the program at once.
  request.smallBatchesOnRunThread = true;
  request.cancel = &cancel;
  std::u16string logPath;
  if (options.liveLog) {
    // As the log command with an empty result list: the file starts empty.
    logPath = normalizePath(fs, utf8ToUtf16(options.logFile));
    std::unique_ptr<ByteFile> file;
    const Status opened = platform.openBytes(logPath, ByteFiles::OpenMode::kWrite, &file);
    file.reset();
    if (!opened.ok() || logPath.empty()) {
      logPath.clear();
      observer.logFailed(utf8ToUtf16(options.logFile), platform.describe(opened));
    }
  }

  const std::unique_ptr<HashCache> cache =
      openScanCache(options, fs, [&](const std::u16string& text) {
        if (progress != nullptr) progress->clear();
        message(err, utf16ToUtf8(text));
      });
  request.cache = cache.get();

  observer.runStarting();
  LiveLog log(fs.rules(), slot, std::move(logPath), observer);
  engine.run(request, log);
  observer.runEnded();
  if (progress != nullptr) progress->stop();
  const SearchResult& result = engine.result();
  std::vector<std::size_t> ordered = listed;
  orderSets(ordered, result, options.order, plainPath);
  if (holdSets && !actsFirst && !options.summaryOnly) {
    for (const std::size_t set : ordered) {
      const auto at = std::lower_bound(listed.begin(), listed.end(), set) - listed.begin();
      for (const auto& [marker, path] : heldLines[at]) writer.line(marker, path);
      writer.setListed(result, set);
    }
  }
  // The actions come once the run is over, so that an interrupted run changes nothing.
  std::vector<FileDone> emptyDone;
  if (!cancel.cancelled() && options.act != ScanAction::kNone) {
    if (actionsBegin) actionsBegin();
    actions.actOnSets(result, ordered, options.threads,
                      [&](std::size_t k, const std::vector<FileDone>& done) {
                        if (actsFirst && !options.summaryOnly) {
                          writer.setListed(result, ordered[k], done);
                        }
                      });
    emptyDone = actions.actOnEmpty(result);
  } else if (actsFirst && !options.summaryOnly) {
    for (const std::size_t set : ordered) writer.setListed(result, set);
  }
  if (!options.summaryOnly) {
    writer.finish(result, emptyDone, figures);
  } else if (options.format == OutputFormat::kJson) {
    writeOut("{\"version\":" + std::to_string(kJsonVersion) +
             ",\"summary\":" + ResultWriter::jsonSummary(figures) + "}\n");
  } else {
    writeOut(summaryText(figures) + "\n");
  }
  observer.reportLinksNotFollowed();
  if (!options.quiet && !options.summaryOnly) writeLine(err, summaryText(figures));
  if (const std::string summary = actions.summary(); !summary.empty()) message(err, summary);

  if (std::fflush(out) != 0 && outError == 0) outError = errno;
  if (outError != 0 || std::ferror(out)) {
    message(err, std::string("cannot write the result lines") +
                     (outError != 0 ? std::string(": ") + std::strerror(outError) : ""));
    return kExitFailed;
  }
  if (observer.interrupted() || interruptPending()) return kExitInterrupted;
  if (observer.logLost() || observer.folderLost() || !foldersThere || actions.anyKept()) {
    return kExitFailed;
  }
  return kExitDone;
}

int usageError(std::FILE* err, const std::string& error, const std::string& hint) {
  message(err, error);
  if (!hint.empty()) message(err, hint);
  writeLine(err, scanUsageLine());
  writeLine(err, "Try 'twinnow-scan --help' for more information.");
  return kExitUsage;
}

}  // namespace twinnow
