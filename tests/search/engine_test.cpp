#include "search/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;
using EngineTest = EngineFixture;

// The result's sets, unreadable and zero-byte files are exactly what the lines named, in their
// order, once the moves of "x" records are applied; each set is announced after its lines.
TEST_F(EngineTest, TheResultHoldsWhatTheLinesNamed) {
  for (const char* name : {"a/1", "a/2", "b/3"}) write(name, "same");
  for (const char* name : {"a/x", "b/y"}) write(name, "other");
  for (const char* name : {"a/bad1", "b/bad2"}) {
    write(name, "same");
    platform.failOpen(at(name));
  }
  write("a/e", "");
  run({at("b"), at("a")});

  // Lines by record, "x" lines following their records' moves.
  std::map<std::int32_t, std::size_t> lineOfUnreadable;
  std::vector<std::int32_t> indices = observer.indices;
  for (std::size_t i = 0; i < observer.lines.size(); ++i) {
    if (observer.lines[i][0] == kUnreadableMark) lineOfUnreadable[indices[i]] = i;
  }
  for (const std::u16string& e : observer.eventsOf(u"moved ")) {
    const std::string text(e.begin() + 6, e.end());
    const std::int32_t from = std::stoi(text.substr(0, text.find('-')));
    const std::int32_t to = std::stoi(text.substr(text.find('>') + 1));
    indices[lineOfUnreadable.at(from)] = to;
  }
  for (std::size_t i = 0; i < observer.lines.size(); ++i) {
    const RecordKind kind =
        observer.lines[i][0] == kEmptyMark ? RecordKind::kEmpty : RecordKind::kFile;
    const FileRecord* record = result().record(kind, indices[i]);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::u16string(1, observer.lines[i][0]) + fs.rules().plainForm(record->path.text()),
              observer.lines[i]);
  }

  Lines fromSets;
  for (std::size_t k = 0; k < result().setCount(); ++k) {
    bool first = true;
    for (const std::int32_t member : result().set(k)) {
      fromSets.push_back((first ? u">" : u" ") +
                         fs.rules().plainForm(result().files()[member].path.text()));
      first = false;
    }
  }
  Lines setLines;
  for (const auto& l : observer.lines) {
    if (l[0] == kKeepMark || l[0] == kDuplicateMark) setLines.push_back(l);
  }
  EXPECT_EQ(fromSets, setLines);
  EXPECT_EQ(setLines, (Lines{line('>', "b/3"), line(' ', "a/1"), line(' ', "a/2"), line('>', "b/y"),
                             line(' ', "a/x")}));

  std::vector<std::int32_t> unreadableLines;
  for (std::size_t i = 0; i < observer.lines.size(); ++i) {
    if (observer.lines[i][0] == kUnreadableMark) unreadableLines.push_back(indices[i]);
  }
  EXPECT_EQ(result().unreadable(), unreadableLines);
  // Every file of one byte or more, and nothing else: no record without a file.
  EXPECT_EQ(result().files().size(), 7u);
  for (const FileRecord& record : result().files()) EXPECT_FALSE(record.path.empty());
  ASSERT_EQ(result().emptyFiles().size(), 1u);
  EXPECT_EQ(fs.rules().plainForm(result().emptyFiles()[0].path.text()), at("a/e"));

  // "set k" follows the last line of set k, before anything else is listed.
  const Lines events = observer.eventsOf(u"");
  std::size_t set = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!events[i].starts_with(u"set ")) continue;
    EXPECT_EQ(events[i], u"set " + std::u16string(1, static_cast<char16_t>(u'0' + set)));
    ASSERT_GT(i, 0u);
    EXPECT_TRUE(events[i - 1].starts_with(u"line  ")) << "after a duplicate's line";
    ++set;
  }
  EXPECT_EQ(set, result().setCount());
}

// Stops the run through the token at its first line.
struct StopAtFirstLine : RecordingObserver {
  CancelToken* token = nullptr;
  bool finishGroup = false;
  void line(char16_t marker, const std::u16string& path, std::int32_t index) override {
    RecordingObserver::line(marker, path, index);
    if (lines.size() != 1) return;
    if (finishGroup) {
      token->finishGroupThenStop();
    } else {
      token->cancel();
    }
  }
};

// How the token stops a run from inside a size group: at once (the set begun is finished, the
// group's other sets are not listed), or once the group is done (no later group is compared).
TEST_F(EngineTest, TheTokenStopsAtOnceOrAfterTheGroup) {
  struct Case {
    const char* name;
    bool finishGroup;
    std::size_t lines;
  };
  const Case cases[] = {
      {"cancel", false, 2},
      {"finish the group, then stop", true, 6},
  };
  // One size group of three sets, then a group of another size.
  for (const char* name : {"g/a1", "g/a2"}) write(name, "aaaa");
  for (const char* name : {"g/b1", "g/b2"}) write(name, "bbbb");
  for (const char* name : {"g/c1", "g/c2"}) write(name, "cccc");
  for (const char* name : {"g/d1", "g/d2"}) write(name, "dddddd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cancel.reset();
    StopAtFirstLine stopper;
    stopper.token = &cancel;
    stopper.finishGroup = c.finishGroup;
    request.roots = {at("g")};
    engine.run(request, stopper);
    ASSERT_EQ(stopper.lines.size(), c.lines);
    for (std::size_t i = 0; i < c.lines; ++i) {
      EXPECT_EQ(stopper.lines[i][0], i % 2 == 0 ? kKeepMark : kDuplicateMark);
      EXPECT_FALSE(stopper.lines[i].ends_with(u"d1") || stopper.lines[i].ends_with(u"d2"));
    }
    EXPECT_EQ(result().setCount(), c.lines / 2);
    EXPECT_EQ(cancel.stopNow(), !c.finishGroup);
  }
}

TEST_F(EngineTest, ARequestCancelledBeforeTheRunListsNothing) {
  write("a", "same");
  write("b", "same");
  cancel.cancel();
  run({at()});
  EXPECT_TRUE(observer.events.empty());
  EXPECT_TRUE(result().files().empty());
  EXPECT_EQ(result().setCount(), 0u);
}

// What the request asks for: patterns over lower-case plain paths, zero-byte files or not, and
// the copy to keep by root order.
TEST_F(EngineTest, TheRequestDecidesWhatIsListed) {
  struct Case {
    const char* name;
    std::vector<std::string> roots;
    std::vector<std::u16string> include;
    std::vector<std::u16string> exclude;
    bool reportEmpty;
    std::vector<std::string> lines;  // marker and path below the temporary folder
  };
  const Case cases[] = {
      {"every file", {"r"}, {}, {}, true, {"0r/e", ">r/a/x.TXT", " r/b/y.txt"}},
      {"no zero-byte files", {"r"}, {}, {}, false, {">r/a/x.TXT", " r/b/y.txt"}},
      {"include by lower case", {"r"}, {u"*.txt"}, {}, false, {">r/a/x.TXT", " r/b/y.txt"}},
      {"exclude one copy", {"r"}, {}, {u"*y.txt"}, false, {}},
      {"second root first", {"r/b", "r/a"}, {}, {}, false, {">r/b/y.txt", " r/a/x.TXT"}},
  };
  write("r/a/x.TXT", "same");
  write("r/b/y.txt", "same");
  write("r/e", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer = RecordingObserver{};
    request.include = c.include;
    request.exclude = c.exclude;
    request.reportEmpty = c.reportEmpty;
    std::vector<std::u16string> roots;
    for (const std::string& root : c.roots) roots.push_back(at(root));
    run(roots);
    Lines expected;
    for (const std::string& l : c.lines) expected.push_back(line(l[0], l.substr(1)));
    EXPECT_EQ(observer.lines, expected);
  }
}

// Small, few-file and read-whole size groups compared ahead of their turn, many at once, list
// what one at a time lists: every line in its order, at any thread count.
TEST_F(EngineTest, GroupsComparedAheadListTheSameLines) {
  // Sizes of one to three hundred bytes: per size two or three copies of two contents, a file
  // of its own content, and now and then one that cannot be read.
  for (int size = 1; size <= 300; ++size) {
    const std::string a(static_cast<std::size_t>(size), static_cast<char>('a' + size % 7));
    const std::string b(static_cast<std::size_t>(size), static_cast<char>('A' + size % 5));
    const std::string n = std::to_string(size);
    write("t/" + n + "/a1", a);
    write("u/" + n + "/a2", a);
    if (size % 3 == 0) write("t/" + n + "/a3", a);
    write("t/" + n + "/b1", b);
    write("u/" + n + "/b2", b);
    write("u/" + n + "/c", std::string(static_cast<std::size_t>(size), '#'));
    if (size % 11 == 0) {
      write("t/" + n + "/bad", a);
      platform.failOpen(at("t/" + n + "/bad"));
    }
  }
  // Pairs and triples too large to count as small, some differing only in their last byte,
  // and a group of many such files, which is not compared ahead.
  for (int k = 1; k <= 6; ++k) {
    const std::string n = "big" + std::to_string(k);
    std::string a(600 * 1024 + static_cast<std::size_t>(k), static_cast<char>('a' + k));
    write("t/" + n + "/a1", a);
    write("u/" + n + "/a2", a);
    if (k % 2 == 0) write("u/" + n + "/a3", a);
    a.back() = '!';
    if (k % 3 == 0) write("t/" + n + "/last", a);
    if (k == 4) {
      write("t/" + n + "/bad", a);
      platform.failOpen(at("t/" + n + "/bad"));
    }
  }
  for (int i = 0; i < 6; ++i) {
    write("t/many/" + std::to_string(i), std::string(700 * 1024, static_cast<char>('0' + i % 2)));
  }
  // A group of more files than a small one holds, each read whole, one of them unreadable.
  for (int i = 0; i < 200; ++i) {
    write((i % 2 == 0 ? "t/wide/" : "u/wide/") + std::to_string(i),
          std::string(2048, static_cast<char>('a' + i % 9)));
  }
  platform.failOpen(at("t/wide/8"));
  request.threads = 1;
  request.smallBatchesOnRunThread = false;
  run({at("u"), at("t")});
  const Lines expected = observer.lines;
  ASSERT_GT(expected.size(), 1000u);
  for (const unsigned threads : {1u, 2u, 16u}) {
    SCOPED_TRACE(threads);
    observer = RecordingObserver{};
    request.threads = threads;
    request.smallBatchesOnRunThread = true;
    run({at("u"), at("t")});
    EXPECT_EQ(observer.lines, expected);
  }
}

}  // namespace
}  // namespace twinnow::testing
