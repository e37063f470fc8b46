/*
 * Checks the text shown for a path against a table of byte strings, then checks that text against
 * a real shell. Each case goes through the UTF-16 conversion and the quoting function, and the
 * result must match the expected text byte for byte. Outside Windows, the expected text of each
 * quoted case is also run through bash, which must print the original bytes. The second check
 * reads the table and not the function, so it shows that the expectations themselves are valid
 * shell words.
 */
#include "cli/terminal_quoting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "util/utf8.h"

namespace twinnow {
namespace {

struct QuoteCase {
  const char* name;
  std::string path;  // the name's bytes
  // Equal to `path` when no quoting is expected; the shell test relies on that to pick its cases.
  std::string shown;
  // Matters for bidirectional controls: the same right-to-left override is escaped with true and
  // kept as it is with false.
  bool onTerminal = false;  // the output is a terminal
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class QuoteForTerminalTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForTerminalTest, QuotesOnlyPathsWithControlCharacters) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(quoteForTerminal(utf8ToUtf16(c.path), c.onTerminal), c.shown);
}

#ifndef _WIN32
// The shell turns a quoted path back into the name's exact bytes.
TEST_P(QuoteForTerminalTest, ShellGivesBackTheBytes) {
  const QuoteCase& c = GetParam();
  // An unquoted path need not be a shell word: the apostrophe in "it's" would open a quote for
  // bash.
  if (c.path == c.shown) return;
  // Through the environment, so that only bash parses the quoted text.
  const std::string script = "printf %s " + c.shown;
  setenv("TWINNOW_QUOTED", script.c_str(), 1);
  // The shell that popen starts expands the double-quoted variable into one argument without
  // parsing its quotes, so `$'...'` need not be known to it.
  std::FILE* pipe = popen("bash -c \"$TWINNOW_QUOTED\"", "r");
  ASSERT_NE(pipe, nullptr);
  std::string bytes;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    bytes.append(buffer, n);
  pclose(pipe);
  EXPECT_EQ(bytes, c.path);
}
#endif

// Some literals are split because a hex escape takes every hex digit after it: "\x9b" directly
// followed by "1m" would read as \x9b1. The case names become part of the test names, so each must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteForTerminalTest,
    ::testing::Values(
        QuoteCase{"Plain", "/t/a.txt", "/t/a.txt"},
        QuoteCase{"SpacesAndQuotesStayAsTheyAre", "/t/it's \"a\" $x", "/t/it's \"a\" $x"},
        QuoteCase{"NonAsciiStays", "/t/caf\xc3\xa9 \xe2\x82\xac", "/t/caf\xc3\xa9 \xe2\x82\xac"},
        QuoteCase{"UndecodableBytesStay", "/t/caf\xe9\xff", "/t/caf\xe9\xff"},
        QuoteCase{"LineFeed", "/t/a\nb", "'/t/a'$'\\n''b'"},
        QuoteCase{"CarriageReturnAtTheEnd", "/t/a\r", "'/t/a'$'\\r'"},
        QuoteCase{"Tab", "/t/a\tb", "'/t/a'$'\\t''b'"},
        QuoteCase{"EscapeSequence", "/t/\x1b[31mred", "'/t/'$'\\033''[31mred'"},
        QuoteCase{"ControlRunInOneEscape", "/t/\x01\x02\a\b\v\f", "'/t/'$'\\001\\002\\a\\b\\v\\f'"},
        QuoteCase{"Delete", "/t/a\x7f", "'/t/a'$'\\177'"},
        QuoteCase{"C1ControlAsItsUtf8Bytes",
                  "/t/a\xc2\x9b"
                  "1m",
                  "'/t/a'$'\\302\\233''1m'"},
        QuoteCase{"LoneC1ByteEscaped",
                  "/t/a\x9b"
                  "1m\xe9",
                  "'/t/a'$'\\233''1m'$'\\351'"},
        QuoteCase{"SingleQuote", "/t/it's\n", "'/t/it'\\''s'$'\\n'"},
        QuoteCase{"QuoteNextToControl", "/t/a\n'", "'/t/a'$'\\n'\\'"},
        QuoteCase{"DoubleQuoteAndBackslash", "/t/\"\\\n", "'/t/\"\\'$'\\n'"},
        QuoteCase{"UndecodableByteOfAQuotedPathEscaped", "/t/\xff\n\xc3\xa9",
                  "'/t/'$'\\377\\n''\xc3\xa9'"},
        QuoteCase{"SurrogatePairKept", "/t/\xf0\x9f\x98\x80\n", "'/t/\xf0\x9f\x98\x80'$'\\n'"},
        // A terminal that draws bidirectional text would show "biditxt.exe".
        QuoteCase{"RightToLeftOverrideOnATerminal",
                  "/t/bidi\xe2\x80\xae"
                  "exe.txt",
                  "'/t/bidi'$'\\342\\200\\256''exe.txt'", true},
        QuoteCase{"BidiControlsGoToAFileAsTheyAre",
                  "/t/bidi\xe2\x80\xae"
                  "exe.txt",
                  "/t/bidi\xe2\x80\xae"
                  "exe.txt"},
        QuoteCase{"IsolateAndMarksOnATerminal", "/t/\xe2\x81\xa6\xe2\x80\x8f\xd8\x9c",
                  "'/t/'$'\\342\\201\\246\\342\\200\\217\\330\\234'", true},
        QuoteCase{"ZeroWidthJoinerStaysOnATerminal", "/t/a\xe2\x80\x8d", "/t/a\xe2\x80\x8d", true}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twinnow
