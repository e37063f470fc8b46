#ifndef TWINNOW_TESTS_CLI_SCAN_PROCESS_H_
#define TWINNOW_TESTS_CLI_SCAN_PROCESS_H_

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace twinnow::testing {

// The outcome of one run of a program: its exit status (minus the signal number when a signal
// ended it) and what it wrote.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `exe` with `args` in `cwd`, standard output and error going to files in `scratch`
// (standard output to `outPath` instead when given). `whileRunning`, when given, is called with
// the child's id and the error file's path. Standard input is a pipe that gives `input`.
inline ProcessResult runProcess(
    const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& cwd,
    const std::filesystem::path& scratch,
    const std::function<void(pid_t, const std::filesystem::path&)>& whileRunning = {},
    std::filesystem::path outPath = {}, const std::string& input = {}) {
  if (outPath.empty()) outPath = scratch / "stdout";
  const std::filesystem::path errPath = scratch / "stderr";
  std::vector<std::string> argvText{exe};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int inPipe[2];
  if (pipe(inPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inPipe[0], 0);
    close(inPipe[0]);
    close(inPipe[1]);
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(outFd, 1);
    dup2(errFd, 2);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(inPipe[0]);
  // A small input fits the pipe's buffer; the child need not read it for this to return.
  [[maybe_unused]] const ssize_t written = write(inPipe[1], input.data(), input.size());
  close(inPipe[1]);
  ProcessResult result;
  if (pid < 0) return result;
  if (whileRunning) whileRunning(pid, errPath);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  if (outPath.parent_path() == scratch) result.out = fileContent(outPath);
  result.err = fileContent(errPath);
  return result;
}

// Waits until the file holds something (up to a generous limit).
inline void waitForContent(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) > 0 && !ec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_CLI_SCAN_PROCESS_H_
