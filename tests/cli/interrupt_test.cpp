// Ctrl-C handling, in forked children that raise SIGINT on themselves.
// Signals as tested here are POSIX; the Windows build leaves them out.
#ifndef _WIN32
#include "cli/interrupt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::fileContent;
using testing::TempDir;

constexpr int kStatus = 130;

// A run stuck where no cancel point is reached.
[[noreturn]] void blockForever() {
  for (;;) pause();
}

// Opens `path` fully buffered, so that nothing written reaches it before a flush.
std::FILE* openBuffered(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) std::_Exit(2);
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  return file;
}

TEST(InterruptTest, FirstInterruptIsOnlyRecorded) {
  EXPECT_EXIT(
      {
        installInterruptHandler([] { std::_Exit(3); }, kStatus);
        if (interruptPending()) std::_Exit(4);
        std::raise(SIGINT);
        std::_Exit(interruptPending() ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(InterruptTest, SecondInterruptFlushesThenExitsWithTheStatus) {
  TempDir tmp;
  const fs::path out = tmp.path() / "out.txt";
  EXPECT_EXIT(
      {
        std::FILE* file = openBuffered(out);
        installInterruptHandler([file] { std::fflush(file); }, kStatus);
        std::fputs("first\n", file);
        std::fputs("second\n", file);
        std::fputs("third\n", file);
        std::raise(SIGINT);
        std::raise(SIGINT);
        blockForever();
      },
      ::testing::ExitedWithCode(kStatus), "");
  EXPECT_EQ(fileContent(out), "first\nsecond\nthird\n");
}

// While files are acted on, the second Ctrl-C is only counted; the third ends the program as
// the second does otherwise. The exit step reports how many it saw: a watcher that ended the
// program at the second would do so during the pause.
TEST(InterruptTest, DeferredExitComesAtTheThirdInterrupt) {
  EXPECT_EXIT(
      {
        installInterruptHandler([] { std::_Exit(interruptCount() == 3 ? kStatus : 4); }, 9);
        deferInterruptExit();
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (interruptCount() != 2) std::_Exit(5);
        std::raise(SIGINT);
        blockForever();
      },
      ::testing::ExitedWithCode(kStatus), "");
}

TEST(InterruptTest, ThirdInterruptEndsAHangingFlush) {
  EXPECT_EXIT(
      {
        static std::atomic<bool> flushing{false};
        installInterruptHandler(
            [] {
              flushing = true;
              blockForever();
            },
            kStatus);
        std::raise(SIGINT);
        std::raise(SIGINT);
        while (!flushing) std::this_thread::yield();
        std::raise(SIGINT);
        blockForever();
      },
      ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace twinnow
#endif  // _WIN32
