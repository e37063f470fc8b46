#include "files/terminal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace twinnow {
namespace {

// The progress line keeps its width until the terminal says it changed: every resize counts.
TEST(TerminalResizeTest, EachSignalIsCounted) {
#ifdef _WIN32
  EXPECT_FALSE(watchTerminalResizes());
  EXPECT_EQ(terminalResizes(), 0u);
#else
  ASSERT_TRUE(watchTerminalResizes());
  const unsigned before = terminalResizes();
  std::raise(SIGWINCH);
  std::raise(SIGWINCH);
  EXPECT_EQ(terminalResizes(), before + 2);
#endif
}

}  // namespace
}  // namespace twinnow
