/*
 * Checks how a TextFileSlot turns bytes into lines and lines into bytes, over files held in
 * memory. Tests put raw bytes into the map and read them through the slot, or write lines through
 * the slot and compare the bytes that arrive. The slot has to be closed before it can open another
 * file, so write and read-back are separate open/close rounds. Switches and counters of the
 * in-memory files force failures, split reads and show which calls got through.
 */
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_byte_files.h"

namespace twinnow {
namespace {

using namespace std::string_literals;

class TextFileSlotTest : public ::testing::Test {
 protected:
  // A failed open is recorded but does not stop the helper: readLine then gives false and the
  // result is empty. Closing frees the slot for the next call.
  std::vector<std::u16string> readAll(const std::u16string& path) {
    std::vector<std::u16string> lines;
    EXPECT_TRUE(slot.openRead(path));
    std::u16string line;
    while (slot.readLine(line)) lines.push_back(line);
    slot.close();
    return lines;
  }

  MemoryByteFiles files;
  // Declared after `files` so that it is destroyed first: a file still open then counts itself out
  // in `files`.
  TextFileSlot slot{files};
};

TEST_F(TextFileSlotTest, AcceptsEveryLineEndAcrossChunkBoundaries) {
  using Lines = std::vector<std::u16string>;
  const struct {
    // Literals with a NUL inside need the s suffix, or the string would end at the NUL. Some are
    // split after \xFE because a following "a" would be taken as one more hex digit.
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"", {}},
      {"one", {u"one"}},
      {"one\r\n", {u"one"}},
      {"one\r\ntwo", {u"one", u"two"}},
      {"one\ntwo\n", {u"one", u"two"}},
      {"one\rtwo\r", {u"one", u"two"}},
      {"\r\n\r\n", {u"", u""}},
      {"\n", {u""}},
      {"a\r\r\nb", {u"a", u"", u"b"}},
      {"a\n\rb", {u"a", u"", u"b"}},
      {"a\r\n\nb\r\r", {u"a", u"", u"b", u""}},
      {"x\xE4y", {u"x\u00e4y"}},
      // A UTF-8 byte-order mark opening the file is no part of its first line.
      {"\xEF\xBB\xBFone\r\ntwo", {u"one", u"two"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\n", {u""}},
      {"\xEF\xBB", {u"\u00ef\u00bb"}},
      {"\xEF\xBBone", {u"\u00ef\u00bbone"}},
      {"one\n\xEF\xBB\xBFtwo", {u"one", u"\u00ef\u00bb\u00bftwo"}},
      // A NUL is kept for the caller to judge.
      {"a\0b\n"s, {u"a\0b"s}},
      // A UTF-16 byte-order mark makes the file UTF-16, in its byte order; a lone FF or FE
      // byte and a mark behind the UTF-8 one do not.
      {"\xFF\xFEo\0n\0\r\0\n\0t\0\xE4\0"s, {u"on", u"t\u00e4"}},
      {"\xFE\xFF\0o\0n\0\r\0t\x20\x3C"s, {u"on", u"t\u203c"}},
      {"\xFF\xFE" "a\0\n\0\r\0\r\0\n\0\r\0"s, {u"a", u"", u"", u""}},
      {"\xFF\xFE\x3D\xD8\x00\xDE\0\0"s, {u"\U0001F600\0"s}},
      {"\xFF\xFE", {}},
      {"\xFF\xFE" "a\0b"s, {u"a\uFFFD"}},  // half a unit at the end
      {"\xFE\xFFx", {u"\uFFFD"}},
      {"\xFF", {u"\u00ff"}},
      {"\xFEone", {u"\u00feone"}},
      {"\xEF\xBB\xBF\xFF\xFE" "a", {u"\u00ff\u00fe" u"a"}},
  };
  // A cap of 2 splits "a\r" from "\n", among others; every cap must read the same lines.
  for (std::int64_t cap : {1, 2, 3, 1 << 30}) {
    // With a cap of 1 even the byte-order marks and the two halves of a UTF-16 unit arrive in
    // separate reads.
    files.readCap = cap;
    for (const auto& c : cases) {
      files.files[u"f"] = c.bytes;
      EXPECT_EQ(readAll(u"f"), c.expected) << "cap " << cap << " bytes '" << c.bytes << "'";
    }
  }
}

TEST_F(TextFileSlotTest, ReadsLargeFilesInChunks) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line number " + std::to_string(i) + "\r\n";
  files.files[u"big"] = big;
  const auto lines = readAll(u"big");
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines.back(), u"line number 19999");
  // The file has 20000 * 14 + 88890 digits = 368890 bytes, so at most 19 reads means over 19000
  // bytes a read on average.
  EXPECT_LT(files.reads, 20);
}

TEST_F(TextFileSlotTest, AFirstLineThatLooksLikeAByteOrderMarkReadsBackUnchanged) {
  // In Latin-1 both lines begin with the bytes EF BB BF. The writer puts a real mark before the
  // first line, and the reader drops just that one; the second line needs none, as a mark counts
  // only at the start of the file.
  const std::vector<std::u16string> lines = {u"\u00ef\u00bb\u00bfname", u"\u00ef\u00bb\u00bf"};
  ASSERT_TRUE(slot.openWrite(u"out"));
  for (const auto& line : lines) EXPECT_TRUE(slot.writeLine(line));
  slot.close();
  EXPECT_EQ(files.files[u"out"], "\xEF\xBB\xBF\xEF\xBB\xBFname\r\n\xEF\xBB\xBF\r\n");
  EXPECT_EQ(readAll(u"out"), lines);

  // The UTF-16 marks, which would make the file read as UTF-16.
  for (const std::u16string first : {u"\u00ff\u00fename", u"\u00fe\u00ff"}) {
    ASSERT_TRUE(slot.openWrite(u"out"));
    EXPECT_TRUE(slot.writeLine(first));
    slot.close();
    EXPECT_TRUE(files.files[u"out"].starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(readAll(u"out"), std::vector<std::u16string>{first});
  }
}

TEST_F(TextFileSlotTest, WritesLinesWithCrLfAndAppends) {
  ASSERT_TRUE(slot.openWrite(u"out"));
  EXPECT_TRUE(slot.writeLine(u">c:\\a \u00e4"));
  EXPECT_TRUE(slot.writeLine(u""));
  slot.close();
  EXPECT_EQ(files.files[u"out"], ">c:\\a \xE4\r\n\r\n");

  ASSERT_TRUE(slot.openAppend(u"out"));
  EXPECT_TRUE(slot.writeLine(u" c:\\b"));
  slot.close();
  EXPECT_EQ(files.files[u"out"], ">c:\\a \xE4\r\n\r\n c:\\b\r\n");

  ASSERT_TRUE(slot.openAppend(u"new"));
  EXPECT_TRUE(slot.writeLine(u"x"));
  slot.close();
  EXPECT_EQ(files.files[u"new"], "x\r\n");

  ASSERT_TRUE(slot.openWrite(u"out"));  // replaces
  slot.close();
  EXPECT_EQ(files.files[u"out"], "");
}

TEST_F(TextFileSlotTest, HoldsOneFileAtATime) {
  files.files[u"in"] = "a\r\nb\r\n";
  ASSERT_TRUE(slot.openWrite(u"first"));
  EXPECT_FALSE(slot.openWrite(u"second"));
  EXPECT_FALSE(slot.openAppend(u"second"));
  EXPECT_FALSE(slot.openRead(u"in"));
  EXPECT_TRUE(slot.isOpen());
  EXPECT_TRUE(slot.writeLine(u"still first"));
  // The line has reached the file although the slot is still open.
  EXPECT_EQ(files.files[u"first"], "still first\r\n");
  // Opening for write or append would have created the entry, so its absence shows the refused
  // calls did not reach the files.
  EXPECT_FALSE(files.files.count(u"second"));
  EXPECT_EQ(files.openCount(), 1);

  slot.close();
  slot.close();  // harmless when empty
  EXPECT_FALSE(slot.isOpen());
  EXPECT_EQ(files.openCount(), 0);

  // A new file starts afresh, with nothing left over from a half-read one.
  files.files[u"other"] = "z";
  // Closed after "a" with "b" still unread; the next file must give "z" and not that rest.
  ASSERT_TRUE(slot.openRead(u"in"));
  std::u16string line;
  ASSERT_TRUE(slot.readLine(line));
  slot.close();
  ASSERT_TRUE(slot.openRead(u"other"));
  ASSERT_TRUE(slot.readLine(line));
  EXPECT_EQ(line, u"z");
  EXPECT_FALSE(slot.readLine(line));
}

TEST_F(TextFileSlotTest, FailuresAreResults) {
  std::u16string line = u"untouched";
  EXPECT_FALSE(slot.readLine(line));
  EXPECT_FALSE(slot.writeLine(u"x"));
  EXPECT_EQ(line, u"untouched");

  EXPECT_FALSE(slot.openRead(u"missing"));
  EXPECT_FALSE(slot.isOpen());
  EXPECT_EQ(slot.readFailure().code(), 2u);  // why, for the message

  // The counter goes up even for opens that fail, so an unchanged count means no call was made.
  const int opensBefore = files.opens;
  EXPECT_FALSE(slot.openRead(u""));
  EXPECT_FALSE(slot.openWrite(u""));
  EXPECT_FALSE(slot.openAppend(u""));
  EXPECT_EQ(files.opens, opensBefore);  // empty paths never reach the platform

  files.failOpen = true;
  EXPECT_FALSE(slot.openWrite(u"out"));
  EXPECT_FALSE(slot.isOpen());
  files.failOpen = false;

  files.failWrite = true;
  ASSERT_TRUE(slot.openWrite(u"out"));
  EXPECT_FALSE(slot.writeLine(u"lost"));
  slot.close();
  files.failWrite = false;

  files.files[u"in"] = "a\r\nb";
  // The first read hands back "a\r\n", enough for line "a"; "b" needs a second read, which is the
  // one made to fail.
  files.readCap = 3;
  ASSERT_TRUE(slot.openRead(u"in"));
  ASSERT_TRUE(slot.readLine(line));
  EXPECT_EQ(line, u"a");
  // The code 2 left by the missing file is gone after a successful open.
  EXPECT_TRUE(slot.readFailure().ok());
  files.failRead = true;
  EXPECT_FALSE(slot.readLine(line));
  files.failRead = false;
  EXPECT_FALSE(slot.readLine(line));  // the error ended the file
  // The code outlives the later readLine, so a caller can tell a failed read from a plain end of
  // file after its loop.
  EXPECT_EQ(slot.readFailure().code(), 30u);
}

TEST_F(TextFileSlotTest, DestructionClosesTheFile) {
  {
    TextFileSlot scoped(files);
    ASSERT_TRUE(scoped.openWrite(u"out"));
    EXPECT_EQ(files.openCount(), 1);
  }
  EXPECT_EQ(files.openCount(), 0);
}

}  // namespace
}  // namespace twinnow
