/*
 * Results, messages and the progress line can meet on one terminal, and this code keeps them from
 * running into each other. The writer formats results and hands the bytes back to out(), which
 * first blanks or stops the progress line, depending on where standard output leads. A failed
 * result write is only remembered in outError_, so the run goes on; finish() turns it into a
 * message and a false return.
 */
#include "cli/scan_output.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "cli/scan.h"
#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

void writeLine(std::FILE* file, const std::string& bytes) {
  const std::string line = bytes + '\n';
  std::fwrite(line.data(), 1, line.size(), file);
}

std::string shownName(const std::u16string& name) { return utf16ToUtf8(quotedName(name)); }

// Only the difference between two readings means anything, since the clock's starting point is
// unspecified.
double steadySeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// How the options and standard output's target have the writer spell the output.
WriterStyle writerStyle(const ScanOptions& options, bool outTerminal) {
  WriterStyle style;
  style.format = options.format;
  style.nullEnded = options.nullEnded;
  // An explicit kShell quotes in every format and to every target. With kDefault, csv sent to a
  // file stays plain and csv on a terminal is quoted.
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

// The writer's callbacks hold `this` and a reference to `fs`, so this object must stay at its
// address and `fs` must outlive it. The progress line is made only when standard error is a
// terminal and the run is not quiet; everywhere else progress_ is null and has to be tested.
ScanOutput::ScanOutput(const ScanOptions& options, FileSystem& fs, std::FILE* out, std::FILE* err,
                       const TerminalStreams& terminals)
    : out_(out),
      err_(err),
      outKind_(terminals.out),
      writer_(
          writerStyle(options, terminals.outTerminal),
          [this](std::string_view bytes) { this->out(bytes); },
          [&fs](const std::u16string& path) { return fs.rules().plainForm(path); }) {
  if (terminals.err && !options.quiet) {
    progress_ = std::make_unique<ProgressLine>(
        [err](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), err); },
        options.fast, steadySeconds(), terminals.columns);
  }
}

void ScanOutput::out(std::string_view bytes) {
  if (progress_ != nullptr && outKind_ == TerminalStreams::Out::kSameTerminal) {
    progress_->clear();  // results scroll above the progress line
  } else if (progress_ != nullptr && outKind_ == TerminalStreams::Out::kPipe) {
    // Into a pipe the first results end the progress line, where on the same terminal it is only
    // blanked. For other targets it is left alone.
    progress_->stop();
  }
  // Only the first failure's errno is kept, as later ones may merely follow from it. Later writes
  // are still tried.
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() && outError_ == 0) {
    outError_ = errno;
  }
}

void ScanOutput::errLine(const std::string& line) { writeLine(err_, line); }

void ScanOutput::message(const std::string& text) { errLine("twinnow-scan: " + text); }

void ScanOutput::errLineOverProgress(const std::string& line) {
  if (progress_ != nullptr) progress_->clear();
  errLine(line);
}

void ScanOutput::messageOverProgress(const std::string& text) {
  if (progress_ != nullptr) progress_->clear();
  message(text);
}

void ScanOutput::runOver() {
  if (progress_ != nullptr) progress_->stop();
}

bool ScanOutput::finish() {
  // Buffered bytes may fail only when flushed, so success cannot be known before this call.
  if (std::fflush(out_) != 0 && outError_ == 0) outError_ = errno;
  // The stream's own error flag catches a failed write that left errno at 0; the message then goes
  // out without a reason.
  if (outError_ == 0 && !std::ferror(out_)) return true;
  message(std::string("cannot write the result lines") +
          (outError_ != 0 ? std::string(": ") + std::strerror(outError_) : ""));
  return false;
}

}  // namespace twinnow
