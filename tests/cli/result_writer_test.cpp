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
  const char* name;
  std::u16string text;
  std::string json;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, Escapes) { EXPECT_EQ(jsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringTest,
    ::testing::Values(
        JsonCase{"Plain", u"/t/a b.txt", "\"/t/a b.txt\""},
        JsonCase{"QuoteAndBackslash", u"C:\\t\\\"q\"", "\"C:\\\\t\\\\\\\"q\\\"\""},
        JsonCase{"LineBreaksAndTab", u"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        JsonCase{"OtherControls", u"\x01\x1b[m\x7f\x9b", "\"\\u0001\\u001b[m\\u007f\\u009b\""},
        JsonCase{"NonAscii", u"caf\u00e9 \u20ac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        JsonCase{"SurrogatePairInUtf8", u"\U0001F600", "\"\xf0\x9f\x98\x80\""},
        JsonCase{"UndecodableBytes", utf8ToUtf16("caf\xe9\xff"), "\"caf\\udce9\\udcff\""},
        JsonCase{"LoneHighSurrogate", std::u16string(1, u'\xd800') + u"x", "\"\\ud800x\""}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

// A result built by hand: files 0..5 at "/a" ... with sizes of 100 a step, and the sets
// given as lists of indices.
class ResultWriterTest : public ::testing::Test {
 protected:
  ResultWriter make(OutputFormat format, bool nullEnded = false) {
    return ResultWriter(
        format, nullEnded, [this](std::string_view bytes) { pieces.emplace_back(bytes); },
        [](const std::u16string& path) { return path; });
  }
  void addFile(std::u16string path) {
    tables.files.resize(tables.files.size() + 1);
    FileRecord& record = tables.files[tables.files.size() - 1];
    record.size = (tables.files.size() - 1) * 100;
    record.path = std::move(path);
    tables.lastFile = static_cast<std::int32_t>(tables.files.size()) - 1;
  }
  void addSet(const std::vector<std::int32_t>& members) {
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
  writer.setListed(result(), 0);
  writer.setListed(result(), 1);
  writer.finish(result());
  EXPECT_EQ(pieces,
            (std::vector<std::string>{
                "{\"sets\":[\n{\"size\":100,\"keep\":\"/a\",\"duplicates\":[\"/b\",\"/c\"]}",
                ",\n{\"size\":500,\"keep\":\"/d\",\"duplicates\":[\"/e\"]}",
                "\n],\n\"unreadable\":[\"/bad\"],\n\"empty\":[\"/empty\"]}\n"}));
}

TEST_F(ResultWriterTest, JsonWithoutResults) {
  ResultWriter writer = make(OutputFormat::kJson);
  writer.finish(result());
  EXPECT_EQ(written(), "{\"sets\":[\n],\n\"unreadable\":[],\n\"empty\":[]}\n");
}

}  // namespace
}  // namespace twinnow
