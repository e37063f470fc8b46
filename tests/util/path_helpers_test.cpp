/*
 * Checks the conversion of paths to and from the "\\?\" form and the helpers that add or cut a
 * trailing separator and cut at a NUL. Each table pairs an input with its exact result and streams
 * the input into the message, so that a failure names its row. The two conversions take the
 * platform family as a flag, and the rows without NT expect the text back unchanged.
 */
#include "util/path_helpers.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace twinnow {
namespace {

struct LongPathCase {
  const char* text;
  bool bIsNT;
  const char* expected;
};

// A network path gives up one of its two leading backslashes to the longer prefix:
// "\\server\share\x" becomes "\\?\UNC" plus "\server\share\x". Text that already has the prefix
// stays as it is, so converting twice adds nothing.
TEST(PathHelpersTest, ToLongPath) {
  const LongPathCase cases[] = {
      {"c:\\data", true, "\\\\?\\c:\\data"},
      {"\\\\server\\share\\x", true, "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\?\\c:\\data", true, "\\\\?\\c:\\data"},
      {"\\\\?\\UNC\\server\\share", true, "\\\\?\\UNC\\server\\share"},
      {"", true, ""},
      {"\\data", true, "\\\\?\\\\data"},
      {"relative", true, "\\\\?\\relative"},
      {"\\\\?", true, "\\\\?\\UNC\\?"},  // not the whole prefix: a network head
      {"c:\\data", false, "c:\\data"},
      {"\\\\server\\share", false, "\\\\server\\share"},
      {"/home/user", false, "/home/user"},
      {"", false, ""},
  };
  for (const LongPathCase& c : cases) {
    EXPECT_EQ(toLongPath(u16(c.text), c.bIsNT), u16(c.expected)) << c.text << " NT=" << c.bIsNT;
  }
}

// For a network path the seven characters "\\?\UNC" are replaced by one backslash, which is why
// that prefix with nothing after it gives a single backslash.
TEST(PathHelpersTest, FromLongPath) {
  const LongPathCase cases[] = {
      {"\\\\?\\c:\\data", true, "c:\\data"},
      {"\\\\?\\UNC\\server\\share\\x", true, "\\\\server\\share\\x"},
      {"c:\\data", true, "c:\\data"},
      {"\\\\server\\share", true, "\\\\server\\share"},
      {"\\\\?\\", true, ""},
      {"\\\\?\\UNC", true, "\\"},
      {"\\\\?", true, "\\\\?"},
      {"\\\\?\\unc\\server", true, "unc\\server"},  // prefix tests are exact
      {"", true, ""},
      {"\\\\?\\c:\\data", false, "\\\\?\\c:\\data"},
      {"\\\\?\\UNC\\server", false, "\\\\?\\UNC\\server"},
      {"/tmp/x", false, "/tmp/x"},
  };
  for (const LongPathCase& c : cases) {
    EXPECT_EQ(fromLongPath(u16(c.text), c.bIsNT), u16(c.expected)) << c.text << " NT=" << c.bIsNT;
  }
}

TEST(PathHelpersTest, LongFormRoundTripsOnNT) {
  for (const char* plain : {"c:\\a\\b", "\\\\srv\\share\\f.txt", "x"}) {
    const std::u16string text = u16(plain);
    EXPECT_EQ(fromLongPath(toLongPath(text, true), true), text) << plain;
  }
}

TEST(PathHelpersTest, SeparatorsAndNul) {
  // The row with mixed separators gets a forward slash although its last separator is a backslash.
  // Cutting removes one separator at most, so a doubled one leaves one behind.
  const struct {
    const char* text;
    const char* added;
    const char* cut;
  } cases[] = {
      {"", "\\", ""},
      {"c:", "c:\\", "c:"},
      {"c:\\data", "c:\\data\\", "c:\\data"},
      {"c:\\data\\", "c:\\data\\", "c:\\data"},
      {"c:\\data\\\\", "c:\\data\\\\", "c:\\data\\"},
      {"/home/user", "/home/user/", "/home/user"},
      {"/home/user/", "/home/user/", "/home/user"},
      {"c:/mixed\\dir", "c:/mixed\\dir/", "c:/mixed\\dir"},
      {"name\\", "name\\", "name"},
      {"/", "/", ""},
      {"\\", "\\", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(addSlash(u16(c.text)), u16(c.added)) << c.text;
    EXPECT_EQ(cutSlash(u16(c.text)), u16(c.cut)) << c.text;
  }

  EXPECT_EQ(cutNul(u"abc"), u"abc");
  // The length is passed because a string built from the bare literal would end at the first NUL.
  EXPECT_EQ(cutNul(std::u16string(u"ab\0cd", 5)), u"ab");
  EXPECT_EQ(cutNul(std::u16string(u"\0x", 2)), u"");
  EXPECT_EQ(cutNul(u""), u"");
}

}  // namespace
}  // namespace twinnow
