#include "cli/scan_help.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace twinnow {
namespace {

// GNU's layout: the usage line first, every line within 80 columns (help2man and terminals
// of that width), the bug address and home page at the end.
TEST(ScanHelpTest, FollowsTheGnuLayout) {
  const std::string help = scanHelp();
  EXPECT_TRUE(help.starts_with(scanUsageLine() + "\n"));
  std::istringstream lines(help);
  std::string last;
  for (std::string line; std::getline(lines, line); last = line) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
  EXPECT_TRUE(last.starts_with("Twinnow home page: <https://")) << last;
  EXPECT_NE(help.find("\nReport bugs to: <"), std::string::npos);
}

}  // namespace
}  // namespace twinnow
