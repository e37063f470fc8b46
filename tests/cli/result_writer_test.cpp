/*
 * Checks how a search result is written: first the helpers for JSON strings, path members and
 * base64, then ResultWriter in its line, fdupes, JSON and CSV formats. The fixture fills tables
 * through addFile() and addSet(), and the first result() call moves them into a SearchResult, so a
 * test builds everything before it. Each chunk the writer sends lands in pieces, which shows both
 * the text and where it is split.
 */
#include "cli/result_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "util/utf8.h"

namespace twinnow {
namespace {

struct JsonCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
  // digits or underscores.
  const char* name;
  std::u16string text;
  std::string json;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, Escapes) { EXPECT_EQ(jsonString(GetParam().text), GetParam().json); }

// Escapes go beyond what JSON demands: U+007F and U+009B are escaped too, while printable
// non-ASCII text goes out as UTF-8. Two surrogates in the wrong order count as two lone ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringTest,
    ::testing::Values(
        JsonCase{"Plain", u"/t/a b.txt", "\"/t/a b.txt\""},
        JsonCase{"QuoteAndBackslash", u"C:\\t\\\"q\"", "\"C:\\\\t\\\\\\\"q\\\"\""},
        JsonCase{"LineBreaksAndTab", u"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        JsonCase{"OtherControls", u"\x01\x1b[m\x7f\x9b", "\"\\u0001\\u001b[m\\u007f\\u009b\""},
        JsonCase{"NonAscii", u"caf\u00e9 \u20ac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        JsonCase{"SurrogatePairInUtf8", u"\U0001F600", "\"\xf0\x9f\x98\x80\""},
        // Each lone surrogate a replacement character: a strict parser takes no "\udcff".
        JsonCase{"UndecodableBytes", utf8ToUtf16("caf\xe9\xff"), "\"caf\xef\xbf\xbd\xef\xbf\xbd\""},
        JsonCase{"LoneHighSurrogate", std::u16string(1, u'\xd800') + u"x", "\"\xef\xbf\xbdx\""},
        JsonCase{"LowBeforeHigh", std::u16string{u'\xdc00', u'\xd800'},
                 "\"\xef\xbf\xbd\xef\xbf\xbd\""}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  std::u16string text;
  // The encoding in which pathBytes gives the exact name when the text holds a lone surrogate. In
  // UTF-8 the bytes 2F 61 FF fill four base64 characters, L2H/, with no '='; in UTF-16 the four
  // bytes of two units end in '=='.
  NameBytes bytes;
  std::string json;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class JsonNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(JsonNameTest, AddsTheExactBytesOnlyWhereTheTextLosesThem) {
  EXPECT_EQ(jsonName("path", GetParam().text, GetParam().bytes), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonNameTest,
    ::testing::Values(NameCase{"Unicode", u"/t/caf\u00e9", NameBytes::kUtf8,
                               "\"path\":\"/t/caf\xc3\xa9\""},
                      NameCase{"PairIsValid", u"/\U0001F600", NameBytes::kUtf16Le,
                               "\"path\":\"/\xf0\x9f\x98\x80\""},
                      // "/a\xff" is 2F 61 FF; one padding character.
                      NameCase{"UndecodableByte", utf8ToUtf16("/a\xff"), NameBytes::kUtf8,
                               "\"path\":\"/a\xef\xbf\xbd\",\"pathBytes\":\"L2H/\""},
                      // "a", U+D800 as little-endian units: 61 00 00 D8.
                      NameCase{"LoneUnitOnNt", std::u16string{u'a', u'\xd800'}, NameBytes::kUtf16Le,
                               "\"path\":\"a\xef\xbf\xbd\",\"pathBytes\":\"YQAA2A==\""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(Base64Test, PadsEachLengthAndTakesHighBytes) {
  // Lengths 0 to 4 cover each remainder by 3. The last case needs its length given, as the literal
  // would end at the NUL, and its high bytes would spoil neighbouring bits if taken as signed.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text) << text;
}

// A result built by hand: files 0..5 at "/a" ... with sizes of 100 a step, and the sets
// given as lists of indices.
class ResultWriterTest : public ::testing::Test {
 protected:
  ResultWriter make(OutputFormat format, bool quoted = true) {
    WriterStyle style;
    style.format = format;
    style.quoted = quoted;
    // The sink copies each chunk, since the view need not outlive the call.
    return ResultWriter(
        style, [this](std::string_view bytes) { pieces.emplace_back(bytes); },
        [](const std::u16string& path) { return path; });
  }
  void addFile(std::u16string path) {
    tables.files.resize(tables.files.size() + 1);
    FileRecord& record = tables.files[tables.files.size() - 1];
    // The size follows from the index, so a number in the output tells its file: files[5] has 500
    // bytes.
    record.size = (tables.files.size() - 1) * 100;
    record.path = std::move(path);
    tables.lastFile = static_cast<std::int32_t>(tables.files.size()) - 1;
  }
  void addSet(const std::vector<std::int32_t>& members) {
    // The start goes in before the members, as it is the offset of the first one, the kept copy.
    // Sets {1, 2} and {4, 5} start at 0 and 2.
    tables.setStarts.push_back(tables.setMembers.size());
    tables.setMembers.insert(tables.setMembers.end(), members.begin(), members.end());
  }
  // The result of the tables built so far; they are not to be changed after.
  const SearchResult& result() {
    if (!result_) result_.emplace(std::move(tables));
    return *result_;
  }
  std::string written() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }

  RunTables tables;
  std::vector<std::string> pieces;

 private:
  std::optional<SearchResult> result_;
};

TEST_F(ResultWriterTest, LinesGoOutAsTheyComeAndSetsAreNotWrittenAgain) {
  ResultWriter writer = make(OutputFormat::kLines);
  for (const std::u16string path : {u"/a", u"/b"}) addFile(path);
  addSet({0, 1});
  writer.line(u'>', u"/a");
  writer.line(u' ', u"/b");
  // The set's lines are out already, so neither this call nor finish() adds a piece.
  writer.setListed(result(), 0);
  writer.line(u'x', u"/c\nd");
  writer.finish(result());
  EXPECT_EQ(pieces, (std::vector<std::string>{">/a\n", " /b\n", "x'/c'$'\\n''d'\n"}));
}

TEST_F(ResultWriterTest, FdupesSetsEachEndedByAnEmptyLineWithoutXAndZero) {
  ResultWriter writer = make(OutputFormat::kFdupes);
  for (const std::u16string path : {u"/z", u"/a", u"/b", u"/bad", u"/c\nd", u"/e"}) {
    addFile(path);
  }
  addSet({1, 2});
  addSet({4, 5});
  tables.unreadable = {3};
  writer.line(u'x', u"/bad");  // not written
  writer.setListed(result(), 0);
  writer.setListed(result(), 1);
  writer.finish(result());
  EXPECT_EQ(written(), "/a\n/b\n\n'/c'$'\\n''d'\n/e\n\n");
}

TEST_F(ResultWriterTest, FdupesNamesAsTheyAreWhenNotQuoted) {
  ResultWriter writer = make(OutputFormat::kFdupes, false);
  for (const std::u16string path : {u"/c\nd", u"/e\x1b"}) addFile(path);
  addSet({0, 1});
  writer.setListed(result(), 0);
  EXPECT_EQ(written(), "/c\nd\n/e\x1b\n\n");
}

TEST_F(ResultWriterTest, JsonSetsTakeTheSizeOfTheirKeptCopyAndEachGoesOutWhole) {
  ResultWriter writer = make(OutputFormat::kJson);
  for (const std::u16string path : {u"/z", u"/a", u"/b", u"/c", u"/bad", u"/d", u"/e"}) {
    addFile(path);
  }
  addSet({1, 2, 3});
  addSet({5, 6});
  tables.unreadable = {4};
  tables.emptyFiles.resize(1);
  tables.emptyFiles[0].path = u"/empty";
  tables.lastEmpty = 0;
  SetFigures figures;
  // The summary's 700 bytes take the kept copies' sizes: 2 * 100 for the first set and 1 * 500 for
  // the second. The members' sizes differ here to show whose is used.
  figures.add(result(), 0);
  figures.add(result(), 1);
  writer.setListed(result(), 0);
  writer.setListed(result(), 1);
  writer.finish(result(), {}, figures);
  // The opening goes out with the first set and the comma leads the second, so a set can be
  // written before it is known whether another follows.
  EXPECT_EQ(pieces,
            (std::vector<std::string>{
                "{\"version\":1,\"sets\":[\n{\"size\":100,\"keep\":{\"path\":\"/a\"},"
                "\"duplicates\":[{\"path\":\"/b\"},{\"path\":\"/c\"}]}",
                ",\n{\"size\":500,\"keep\":{\"path\":\"/d\"},\"duplicates\":[{\"path\":\"/e\"}]}",
                "\n],\n\"unreadable\":[{\"path\":\"/bad\"}],\n\"empty\":[{\"path\":\"/empty\"}],\n"
                "\"summary\":{\"sets\":2,\"duplicates\":3,\"bytes\":700}}\n"}));
}

TEST_F(ResultWriterTest, JsonWithoutResults) {
  ResultWriter writer = make(OutputFormat::kJson);
  // finish() alone must still write the opening, so that a run without sets gives a whole JSON
  // document.
  writer.finish(result());
  EXPECT_EQ(written(),
            "{\"version\":1,\"sets\":[\n],\n\"unreadable\":[],\n\"empty\":[],\n"
            "\"summary\":{\"sets\":0,\"duplicates\":0,\"bytes\":0}}\n");
}

// Rows numbered by set as written, the files of no set last, quoted as RFC 4180 has it.
TEST_F(ResultWriterTest, CsvRowsQuoteCommasQuotesAndLineBreaks) {
  ResultWriter writer = make(OutputFormat::kCsv, false);
  for (const std::u16string path :
       {u"/z", u"/a,b", u"/\"q\"", u"/c\r\nd", u"/plain", u"/bad", u"/e"}) {
    addFile(path);
  }
  addSet({4, 6});
  addSet({1, 2, 3});
  tables.unreadable = {5};
  tables.emptyFiles.resize(1);
  tables.emptyFiles[0].path = u"/empty";
  tables.lastEmpty = 0;
  // Listed first, the set at index 1 gets number 1. Unlike in JSON, each row has its own file's
  // size: 100, 200, 300.
  writer.setListed(result(), 1);
  writer.setListed(result(), 0);
  writer.finish(result());
  EXPECT_EQ(written(),
            "set,size,marker,path\r\n"
            "1,100,>,\"/a,b\"\r\n"
            "1,200, ,\"/\"\"q\"\"\"\r\n"
            "1,300, ,\"/c\r\nd\"\r\n"
            "2,400,>,/plain\r\n"
            "2,600, ,/e\r\n"
            ",500,x,/bad\r\n"
            ",0,0,/empty\r\n");
}

TEST_F(ResultWriterTest, CsvQuotedForATerminalStaysOneRowAFile) {
  ResultWriter writer = make(OutputFormat::kCsv, true);
  writer.finish(SearchResult());  // the header even without rows
  for (const std::u16string path : {u"/z", u"/a\nb", u"/c"}) addFile(path);
  addSet({1, 2});
  // The header is out since finish(), so only rows follow. Shell quoting spells the line break in
  // plain characters, which leaves nothing for CSV quotes to enclose.
  writer.setListed(result(), 0);
  EXPECT_EQ(written(), "set,size,marker,path\r\n1,100,>,'/a'$'\\n''b'\r\n1,200, ,/c\r\n");
}

}  // namespace
}  // namespace twinnow
