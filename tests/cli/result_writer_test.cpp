#include "cli/result_writer.h"

#include <gtest/gtest.h>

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

class ResultWriterTest : public ::testing::Test {
 protected:
  ResultWriter make(OutputFormat format, bool nullEnded = false) {
    return ResultWriter(
        format, nullEnded, [this](std::string_view bytes) { pieces.emplace_back(bytes); },
        [](std::int32_t index) { return static_cast<std::uint64_t>(index) * 100; });
  }
  std::string written() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }

  std::vector<std::string> pieces;
};

TEST_F(ResultWriterTest, FdupesSetsEachEndedByAnEmptyLineWithoutXAndZero) {
  ResultWriter writer = make(OutputFormat::kFdupes);
  for (const auto& [line, index] : std::vector<std::pair<std::u16string, std::int32_t>>{
           {u"0/z", 0}, {u">/a", 1}, {u" /b", 2}, {u"x/bad", 3}, {u">/c\nd", 4}, {u" /e", 5}}) {
    writer.add(line, index);
  }
  writer.finish();
  EXPECT_EQ(written(), "/a\n/b\n\n'/c'$'\\n''d'\n/e\n\n");
}

TEST_F(ResultWriterTest, JsonSetsTakeTheSizeOfTheirKeptCopyAndEachGoesOutWhole) {
  ResultWriter writer = make(OutputFormat::kJson);
  writer.add(u">/a", 1);
  writer.add(u" /b", 2);
  writer.add(u" /c", 3);
  writer.add(u"x/bad", 4);
  writer.add(u">/d", 5);
  writer.add(u" /e", 6);
  writer.finish();
  EXPECT_EQ(pieces,
            (std::vector<std::string>{
                "{\"sets\":[\n{\"size\":100,\"keep\":\"/a\",\"duplicates\":[\"/b\",\"/c\"]}",
                ",\n{\"size\":500,\"keep\":\"/d\",\"duplicates\":[\"/e\"]}",
                "\n],\n\"unreadable\":[\"/bad\"],\n\"empty\":[]}\n"}));
}

TEST_F(ResultWriterTest, JsonWithoutResults) {
  ResultWriter writer = make(OutputFormat::kJson);
  writer.finish();
  EXPECT_EQ(written(), "{\"sets\":[\n],\n\"unreadable\":[],\n\"empty\":[]}\n");
}

}  // namespace
}  // namespace twinnow
