#include "cli/scan.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/list_stream.h"
#include "cli/result_writer.h"
#include "cli/scan_actions.h"
#include "cli/scan_cache.h"
#include "cli/scan_help.h"
#include "cli/scan_observer.h"
#include "cli/scan_output.h"
#include "cli/set_order.h"
#include "files/file_system.h"
#include "files/path_normalize.h"
#include "model/folder_list.h"
#include "model/folder_list_file.h"
#include "model/folder_sets.h"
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

void message(std::FILE* err, const std::string& text) { writeLine(err, "twinnow-scan: " + text); }

// ": " and the system's words for the failure.
std::string reasonText(Platform& platform, const Status& failure) {
  return ": " + utf16ToUtf8(platform.describe(failure));
}

// Names each folder entry that is no folder, with the system's reason; false when there is
// one.
bool checkFolders(FileSystem& fs, const FolderList& folders, std::FILE* err) {
  bool allThere = true;
  for (const std::u16string& entry : folders.entries()) {
    if (!isFolderEntry(entry)) continue;
    std::uint32_t attributes = kInvalidAttributes;
    const Status status =
        fs.platform().attributes(fs.rules().longForm(normalizePath(fs, entry, true)), &attributes);
    if (!status.ok() || attributes == kInvalidAttributes) {
      message(err, "cannot find the folder " + shownName(entry) +
                       (status.ok() ? "" : reasonText(fs.platform(), status)));
    } else if ((attributes & kAttrDirectory) == 0) {
      message(err, shownName(entry) + " is not a folder");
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

// The folder list the options name, in their order, built through the add rule; kExitDone, or
// the exit status when a list file cannot be read or no folder is named.
int buildFolderList(const ScanOptions& options, FileSystem& fs, TextFileSlot& slot, std::FILE* in,
                    std::FILE* err, FolderList& folders) {
  for (const EntrySource& source : options.sources) {
    const std::u16string text = utf8ToUtf16(source.text);
    if (source.kind == EntrySource::Kind::kEntry) {
      folders.add(text, fs.rules());
      continue;
    }
    FolderListLines lines;
    const FolderListFault fault = readListFile(fs, slot, in, text, &lines);
    if (!fault.ok()) {
      message(err, "cannot read the folder list file " + shownName(text) + ": " +
                       utf16ToUtf8(folderListFaultReason(fs.platform(), fault)));
      return kExitFailed;
    }
    folders.addLines(lines, fs.rules());
  }
  if (!folders.anyFolder()) {
    return usageError(err, "no folder to scan");
  }
  return kExitDone;
}

// The run's lines and sets on their way to the output, and the sets to act on once the run is
// over. A set's lines wait for the set to be complete with --omit-hardlinks, which tells
// whether its files are all one file, and for the end of the run with another order than the
// run's; json with an action writes the sets once they are acted on, with what was done. With
// --folders every set waits for the run's end, when the files inside duplicate folders are
// known, and the folder sets come first.
class ListedSets {
 public:
  ListedSets(const ScanOptions& options, const SearchEngine& engine, ScanOutput& output)
      : options_(options),
        engine_(engine),
        output_(output),
        folders_(options.folders != FolderScan::kNone),
        holdSets_(options.order != SetOrder::kRun || folders_),
        actsFirst_(options.act != ScanAction::kNone && options.format == OutputFormat::kJson) {}

  void line(char16_t marker, const std::u16string& path) {
    if (options_.summaryOnly) return;
    if ((options_.omitHardlinks || holdSets_) &&
        (marker == kKeepMark || marker == kDuplicateMark)) {
      setLines_.emplace_back(marker, path);
    } else {
      output_.writer().line(marker, path);
    }
  }

  void setListed(std::size_t set) {
    const SearchResult& result = engine_.result();
    const std::span<const std::int32_t> members = result.set(set);
    const bool oneFile = std::all_of(members.begin() + 1, members.end(), [&](std::int32_t k) {
      return sameFileObject(result.files()[k], result.files()[members.front()]);
    });
    Lines lines;
    lines.swap(setLines_);
    if (folders_) {
      listed_.push_back(set);
      return;
    }
    if (options_.omitHardlinks && oneFile) return;
    listed_.push_back(set);
    figures_.add(result, set);
    if (options_.summaryOnly) return;
    if (holdSets_) {
      heldLines_.push_back(std::move(lines));
      return;
    }
    for (const auto& [marker, path] : lines) output_.writer().line(marker, path);
    if (!actsFirst_) output_.writer().setListed(result, set);
  }

  // After the run: the held sets in the order asked for, the actions on the sets listed and,
  // with --act-zero, the zero-byte files (none after an interrupt; `actionsBegin` first), then
  // the end of the output or, with --summary, the figures alone.
  void finish(ScanActions& actions, bool interrupted, const std::function<void()>& actionsBegin,
              const ResultWriter::PlainPath& plainPath, const SearchRequest& request,
              const PathRules& rules) {
    const SearchResult& result = engine_.result();
    ResultWriter& writer = output_.writer();
    const bool writing = !options_.summaryOnly;
    if (folders_) findFolderSets(actions, interrupted, request, rules);
    const std::size_t folderSets = folderSets_ ? folderSets_->count() : 0;
    std::vector<std::size_t> ordered = listed_;
    orderSets(ordered, result, options_.order, plainPath);
    if (holdSets_ && !actsFirst_ && writing) {
      for (std::size_t k = 0; k < folderSets; ++k) writer.folderSetListed(*folderSets_, k);
      for (const std::size_t set : ordered) {
        if (folders_) {
          const std::vector<std::int32_t> members = membersOf(set);
          for (std::size_t i = 0; i < members.size(); ++i) {
            writer.line(i == 0 ? kKeepMark : kDuplicateMark,
                        plainPath(result.files()[members[i]].path.text()));
          }
        } else {
          const auto at = std::lower_bound(listed_.begin(), listed_.end(), set) - listed_.begin();
          for (const auto& [marker, path] : heldLines_[at]) writer.line(marker, path);
        }
        writer.setListed(result, set);
      }
    }
    std::vector<FileDone> emptyDone;
    if (!interrupted && options_.act != ScanAction::kNone) {
      if (actionsBegin) actionsBegin();
      // Whole folders first: their files are in no set of files.
      for (std::size_t k = 0; k < folderSets; ++k) {
        const std::vector<FolderDone> done = actions.actOnFolderSet(*folderSets_, k);
        if (actsFirst_ && writing) writer.folderSetListed(*folderSets_, k, done);
      }
      actions.actOnSets(result, ordered, options_.threads,
                        [&](std::size_t k, const std::vector<FileDone>& done) {
                          if (actsFirst_ && writing) writer.setListed(result, ordered[k], done);
                        });
      emptyDone = actions.actOnEmpty(result);
    } else if (actsFirst_ && writing) {
      for (std::size_t k = 0; k < folderSets; ++k) writer.folderSetListed(*folderSets_, k);
      for (const std::size_t set : ordered) writer.setListed(result, set);
    }
    if (writing) {
      writer.finish(result, emptyDone, figures_);
    } else if (options_.format == OutputFormat::kJson) {
      output_.out("{\"version\":" + std::to_string(kJsonVersion) +
                  ",\"summary\":" + ResultWriter::jsonSummary(figures_) + "}\n");
    } else {
      output_.out(summaryText(figures_) + "\n");
    }
  }

  const SetFigures& figures() const { return figures_; }

 private:
  using Lines = std::vector<std::pair<char16_t, std::u16string>>;

  // The members of set `set` that are shown: those outside the duplicate folders.
  std::vector<std::int32_t> membersOf(std::size_t set) const {
    if (folderSets_) return folderSets_->fileSet(set);
    const std::span<const std::int32_t> all = engine_.result().set(set);
    return std::vector<std::int32_t>(all.begin(), all.end());
  }

  // The folder sets of the run (none after an interrupt), and the sets of files that are left
  // once their files inside duplicate folders are left out, counted as they are shown.
  void findFolderSets(ScanActions& actions, bool interrupted, const SearchRequest& request,
                      const PathRules& rules) {
    const SearchResult& result = engine_.result();
    figures_.folders = true;
    if (!interrupted) {
      folderSets_.emplace(
          result, request.roots, rules,
          options_.folders == FolderScan::kContent ? FolderMatch::kContent : FolderMatch::kLayout);
      output_.writer().leaveOut(*folderSets_);
      actions.leaveOut(*folderSets_);
      figures_.folderSets = static_cast<std::int64_t>(folderSets_->count());
    }
    std::erase_if(listed_, [&](std::size_t set) {
      const std::vector<std::int32_t> members = membersOf(set);
      if (members.size() < 2) return true;
      const bool oneFile = std::all_of(members.begin() + 1, members.end(), [&](std::int32_t k) {
        return sameFileObject(result.files()[k], result.files()[members.front()]);
      });
      if (options_.omitHardlinks && oneFile) return true;
      figures_.add(result, members);
      return false;
    });
  }

  const ScanOptions& options_;
  const SearchEngine& engine_;
  ScanOutput& output_;
  const bool folders_;
  const bool holdSets_;
  const bool actsFirst_;
  std::optional<FolderSets> folderSets_;
  Lines setLines_;
  std::vector<Lines> heldLines_;     // with holdSets_, each listed set's lines
  std::vector<std::size_t> listed_;  // the sets the output shows, in run order
  SetFigures figures_;
};

// How the scanner's observer reaches the terminal.
ScanObserver::Io observerIo(ListedSets& sets, ScanOutput& output,
                            const std::function<int()>& interrupts, Platform& platform) {
  ScanObserver::Io io;
  io.line = [&sets](char16_t marker, const std::u16string& path, std::int32_t) {
    sets.line(marker, path);
  };
  io.setListed = [&sets](std::size_t set) { sets.setListed(set); };
  io.statusSink = [&output](const std::u16string& text) { output.errLine(utf16ToUtf8(text)); };
  io.messageSink = [&output](const std::u16string& text) {
    output.messageOverProgress(utf16ToUtf8(text));
  };
  io.interruptPending = [&interrupts] { return interrupts() > 0; };
  io.clockSeconds = steadySeconds;
  io.describe = [&platform](const Status& failure) { return platform.describe(failure); };
  io.progress = output.progress();
  return io;
}

// The run the folder list and the options ask for.
SearchRequest scanRequest(const ScanOptions& options, FileSystem& fs, const FolderList& folders,
                          CancelToken& cancel) {
  SearchRequest request;
  folders.addTo(fs, request);
  request.fast = options.fast;
  request.reportEmpty = !options.noZero;
  request.minSize = options.minSize;
  request.maxSize = options.maxSize;
  request.oneFileSystem = options.oneFileSystem;
  request.maxDepth = options.maxDepth;
  request.threads = options.threads;
  request.keepFolders = options.folders != FolderScan::kNone;
  // A stalled read may hold this thread: a second Ctrl-C still ends the program at once.
  request.smallBatchesOnRunThread = true;
  request.cancel = &cancel;
  return request;
}

// The live log's path, when one is asked for: the file starts empty, as the log command with
// an empty result list leaves it; empty, after naming it as lost, when it cannot be written.
std::u16string openLiveLog(const ScanOptions& options, FileSystem& fs, ScanObserver& observer) {
  if (!options.liveLog) return {};
  std::u16string logPath = normalizePath(fs, utf8ToUtf16(options.logFile));
  std::unique_ptr<ByteFile> file;
  const Status opened = fs.platform().openBytes(logPath, ByteFiles::OpenMode::kWrite, &file);
  file.reset();
  if (!opened.ok() || logPath.empty()) {
    observer.logFailed(utf8ToUtf16(options.logFile), fs.platform().describe(opened));
    return {};
  }
  return logPath;
}

}  // namespace

int runScan(const ScanOptions& options, Platform& platform, std::FILE* in, std::FILE* out,
            std::FILE* err, const TerminalStreams& terminals,
            const std::function<int()>& interrupts, const std::function<void()>& actionsBegin,
            bool processEnds) {
  FileSystem fs(platform);
  TextFileSlot slot(platform);
  Md5Module md5;
  SearchEngine engine(fs, md5);
  // Declared after the engine, so it goes first: the records move to where the exit finds them
  // still held (no leak to report), and only the emptied result is freed.
  struct LeftToExit {
    SearchEngine& engine;
    bool ends;
    ~LeftToExit() {
      static SearchResult* left = nullptr;
      if (ends && left == nullptr) left = new SearchResult(std::move(engine.result()));
    }
  } leftToExit{engine, processEnds};
  ScanOutput output(options, fs, out, err, terminals);
  CancelToken cancel;
  ScanActions actions(
      fs, options, cancel, interrupts,
      [&output](const std::string& line) { output.errLineOverProgress(line); }, shownName);
  ListedSets sets(options, engine, output);
  ScanObserver observer(observerIo(sets, output, interrupts, platform), options.quiet, cancel);
  startUp(fs);
  if (options.cacheStats) return printCacheStats(options, fs, out, err);
  if (output.progress() != nullptr) {
    output.progress()->attach(engine.result(), getGranularity(platform));
  }

  FolderList folders;
  if (const int status = buildFolderList(options, fs, slot, in, err, folders);
      status != kExitDone) {
    return status;
  }
  if (!md5ModuleReady(md5, platform)) {
    message(err, utf16ToUtf8(missingModuleMessage()));
    return kExitFailed;
  }
  const bool foldersThere = checkFolders(fs, folders, err);
  SearchRequest request = scanRequest(options, fs, folders, cancel);
  std::u16string logPath = openLiveLog(options, fs, observer);
  const std::unique_ptr<HashCache> cache = openScanCache(
      options, fs,
      [&output](const std::u16string& text) { output.messageOverProgress(utf16ToUtf8(text)); });
  request.cache = cache.get();

  observer.runStarting();
  LiveLog log(fs.rules(), slot, std::move(logPath), observer);
  engine.run(request, log);
  observer.runEnded();
  output.runOver();
  // The actions come once the run is over, so that an interrupted run changes nothing.
  sets.finish(
      actions, cancel.cancelled(), actionsBegin,
      [&fs](const std::u16string& path) { return fs.rules().plainForm(path); }, request,
      fs.rules());
  observer.reportLinksNotFollowed();
  if (!options.quiet && !options.summaryOnly) output.errLine(summaryText(sets.figures()));
  if (const std::string summary = actions.summary(); !summary.empty()) output.message(summary);

  if (!output.finish()) return kExitFailed;
  if (observer.interrupted() || interrupts() > 0) return kExitInterrupted;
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
