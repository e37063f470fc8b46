#ifndef TWINNOW_CLI_SCAN_OUTPUT_H_
#define TWINNOW_CLI_SCAN_OUTPUT_H_

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/progress_line.h"
#include "cli/result_writer.h"
#include "cli/scan.h"
#include "cli/scan_options.h"
#include "files/file_system.h"

namespace twinnow {

// Where a scan's text goes: result lines through the writer to standard output, messages and
// the actions' lines to standard error, each line in one write so that a forced exit flushes
// whole lines only. On a terminal (unless quiet) standard error shows the progress line, which
// is blanked for every line written under it.
class ScanOutput {
 public:
  ScanOutput(const ScanOptions& options, FileSystem& fs, std::FILE* out, std::FILE* err,
             const TerminalStreams& terminals);

  ResultWriter& writer() { return writer_; }
  // Bytes of results on standard output as they are (the writer's go there too).
  void out(std::string_view bytes);
  // The progress line, null when there is none.
  ProgressLine* progress() { return progress_.get(); }

  // A line on standard error as it is, and "twinnow-scan: `text`".
  void errLine(const std::string& line);
  void message(const std::string& text);
  // The same, blanking the progress line first.
  void errLineOverProgress(const std::string& line);
  void messageOverProgress(const std::string& text);

  // The run is over: the progress line goes for good.
  void runOver();
  // Flushes the results; false, after saying why, when a result line could not be written.
  bool finish();

 private:
  std::FILE* out_;
  std::FILE* err_;
  TerminalStreams::Out outKind_;
  std::unique_ptr<ProgressLine> progress_;
  int outError_ = 0;  // errno of the first failed write of results
  ResultWriter writer_;
};

// `bytes` and a line end, in one write, so that a forced exit flushes whole lines only.
void writeLine(std::FILE* file, const std::string& bytes);

// Paths as the scanner shows them on standard error (quoted where they must be).
std::string shownName(const std::u16string& name);

// Seconds on the steady clock, the progress line's and the status texts' time.
double steadySeconds();

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_OUTPUT_H_
