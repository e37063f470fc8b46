#include "ui/result_commands.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;
namespace fs = std::filesystem;

// A result list as a run leaves it: each line's file on disk, its record at the line's index.
class ResultListTest : public ::testing::Test {
 protected:
  // The window works on the system's own platform layer, so a wipe here really deletes a file
  // below dir.
  ResultListTest() : ui(systemPlatform()) {}
  void SetUp() override { ASSERT_TRUE(ui.window.formLoad()); }

  // `marked` holds marker and file name, e.g. ">p"; records are placed in reverse order so
  // that line and record indexes differ. Each ">" line begins a set of copies, which the " "
  // lines after it join; records hold what the walk saw of their files.
  void show(const std::vector<std::string>& marked) {
    RunTables state;
    ui.window.state().rows().clear();
    state.files.assign(marked.size() + 1, FileRecord{});
    state.emptyFiles.assign(marked.size() + 1, FileRecord{});
    state.lastFile = state.lastEmpty = static_cast<std::int32_t>(marked.size()) - 1;
    int run = 0;
    for (std::size_t i = 0; i < marked.size(); ++i) {
      const char marker = marked[i][0];
      const fs::path file = dir.writeFile(marked[i].substr(1), marker == '0' ? "" : "same");
      const auto index = static_cast<std::int32_t>(marked.size() - 1 - i);
      FileRecord& record = (marker == '0' ? state.emptyFiles : state.files)[index];
      record.path = u16(file);
      FileStatus status;
      ASSERT_TRUE(systemPlatform().fileStatus(record.path.text(), &status).ok());
      record.size = status.size;
      record.lastWrite = status.lastWrite;
      record.id = status.id;
      if (marker != ' ' || i == 0) ++run;
      record.hash = u16(std::to_string(run));
      if (marker == '>' || (marker == ' ' && i == 0)) {
        state.setStarts.push_back(state.setMembers.size());
      }
      if (marker == '>' || marker == ' ') state.setMembers.push_back(index);
      ui.list("liOutput").addItem(std::u16string(1, char16_t(marker)).append(u16(file)));
      ui.list("liOutput").setItemData(static_cast<std::int32_t>(i), index);
      ui.window.state().rows().add(marker == '0' ? RecordKind::kEmpty : RecordKind::kFile, index);
    }
    // As a run would: the copies kept of the last result's sets are forgotten with it.
    ui.window.state().result() = SearchResult(std::move(state));
    ui.window.forgetKeptCopies();
  }
  bool exists(const std::string& name) const { return fs::exists(dir.path() / name); }
  // The markers and names of the lines, e.g. ">q".
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const std::u16string folder = u16(dir.path()) + u"/";
    for (const auto& line : ui.list("liOutput").lines()) {
      std::string text(1, static_cast<char>(line.text[0]));
      for (char16_t c : line.text.substr(1 + folder.size())) text += static_cast<char>(c);
      out.push_back(text);
    }
    return out;
  }
  std::u16string path(const std::string& name) const { return u16(dir.path() / name); }

  TempDir dir;
  MemoryWindow ui;
};

TEST_F(ResultListTest, SelectingALineShowsItsFile) {
  show({"0zero", ">p", " q"});
  ui.list("liOutput").setListIndex(2);
  EXPECT_EQ(ui.textBox("txDir").text(), path("q"));
  ui.list("liOutput").setListIndex(0);
  EXPECT_EQ(ui.textBox("txDir").text(), path("zero"));

  ui.window.enableButton(false);  // busy: the run's own selection shows nothing
  ui.textBox("txDir").setText(u"status");
  ui.list("liOutput").setListIndex(1);
  EXPECT_EQ(ui.textBox("txDir").text(), u"status");
}

TEST_F(ResultListTest, WipingTheKeptCopyPromotesTheFirstDuplicate) {
  show({">p", " q", " r"});
  ui.list("liOutput").setListIndex(0);
  ui.services.boxAnswers = {kIdYes};
  ui.doubleClick("liOutput");
  EXPECT_FALSE(exists("p"));
  EXPECT_TRUE(exists("q"));
  EXPECT_EQ(lines(), (std::vector<std::string>{">q", " r"}));
  EXPECT_EQ(ui.list("liOutput").listIndex(), 0);
  EXPECT_EQ(ui.textBox("txDir").text(), path("q"));
  ASSERT_EQ(ui.services.boxes.size(), 1u);
  EXPECT_EQ(ui.services.boxes[0].prompt, u"Do you want to wipe this file?\r" + path("p"));
  EXPECT_EQ(ui.services.boxes[0].style, 36);
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
}

TEST_F(ResultListTest, WipeOneKeepsMarkersAndMovesTheSelection) {
  struct Case {
    std::vector<std::string> shown;
    std::int32_t line;
    int answer;
    std::vector<std::string> after;
    std::int32_t selected;
    // The one file that must disappear; empty when the answer is No.
    std::string gone;
  };
  // The selection keeps its row number, so it lands on the line that moved up. Wiping row 2 of 3
  // leaves no row 2, so it falls back to the last line, 1; an emptied list gives -1. Wiping the
  // '0' line promotes nothing.
  const Case cases[] = {
      {{">p", " q", " r"}, 1, kIdYes, {">p", " r"}, 1, "q"},
      {{">p", " q", " r"}, 2, kIdYes, {">p", " q"}, 1, "r"},
      {{">p", " q", ">s", " t"}, 1, kIdYes, {">p", ">s", " t"}, 1, "q"},
      {{">p", "xq"}, 0, kIdYes, {"xq"}, 0, "p"},  // only a " " line is promoted
      {{"0z", " q"}, 0, kIdYes, {" q"}, 0, "z"},
      {{" only"}, 0, kIdYes, {}, -1, "only"},
      {{">p", " q"}, 0, kIdNo, {">p", " q"}, 0, ""},
  };
  for (const Case& c : cases) {
    // show appends to the list, so the lines and files of the case before must go first or the
    // rows would be shifted.
    ui.list("liOutput").clear();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    show(c.shown);
    ui.list("liOutput").setListIndex(c.line);
    ui.services.boxAnswers = {c.answer};
    ui.doubleClick("liOutput");
    EXPECT_EQ(lines(), c.after) << c.shown[c.line];
    EXPECT_EQ(ui.list("liOutput").listIndex(), c.selected) << c.shown[c.line];
    for (const auto& name : c.shown) {
      EXPECT_EQ(exists(name.substr(1)), name.substr(1) != c.gone) << name;
    }
  }
}

TEST_F(ResultListTest, WipeOneWithoutSelectionAsksNothing) {
  show({">p", " q"});
  // show selects nothing, so there is no line to ask about.
  ui.doubleClick("liOutput");
  EXPECT_TRUE(ui.services.boxes.empty());
}

// The prompt holds at most 1023 characters; a longer path is cut in its middle, so that the
// file's name stays in sight.
TEST_F(ResultListTest, WipePromptKeepsTheFileNameWithin1023Characters) {
  const std::u16string prefix = u"Do you want to wipe this file?\r";
  std::u16string deep;
  while (deep.size() < 4000) deep.append(u"/").append(199, u'd');
  std::u16string emoji;
  for (int i = 0; i < 600; ++i) emoji += u"\U0001F600";
  struct Case {
    const char* name;
    std::u16string path;
    // What the prompt ends with, and how much of the path's head it keeps at least.
    std::u16string end;
    std::size_t head;
  };
  const Case cases[] = {
      {"fits", u"/a/b.jpg", u"/a/b.jpg", 8},
      {"fills the prompt", std::u16string(u"/").append(983, u'f').append(u"/b.jpg"), u"/b.jpg",
       990},
      {"one over", std::u16string(u"/").append(984, u'f').append(u"/b.jpg"), u"/b.jpg", 400},
      {"4,039 characters", deep.substr(0, 4029) + u"/photo.jpg", u"/photo.jpg", 400},
      {"a name longer than the prompt", u"/a/" + std::u16string(2000, u'n') + u".jpg",
       std::u16string(500, u'n') + u".jpg", 0},
      {"cut between surrogates", u"/" + emoji + u"/x.jpg", u"/x.jpg", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.list("liOutput").clear();
    ui.list("liOutput").addItem(u">" + c.path);
    ui.list("liOutput").setListIndex(0);
    ui.services.boxes.clear();
    ui.services.boxAnswers = {kIdNo};
    ui.doubleClick("liOutput");
    ASSERT_EQ(ui.services.boxes.size(), 1u);
    const std::u16string& prompt = ui.services.boxes[0].prompt;
    EXPECT_LE(prompt.size(), 1023u);
    EXPECT_TRUE(prompt.ends_with(c.end));
    EXPECT_TRUE(prompt.starts_with(prefix + c.path.substr(0, c.head)));
    if (prefix.size() + c.path.size() <= 1023) {
      EXPECT_EQ(prompt, prefix + c.path);
    } else {
      // Full but for a surrogate pair that neither cut splits.
      EXPECT_GE(prompt.size(), 1021u);
      EXPECT_NE(prompt.find(u"\u2026"), std::u16string::npos);
    }
    for (std::size_t i = 0; i < prompt.size(); ++i) {
      const bool high = prompt[i] >= 0xD800 && prompt[i] <= 0xDBFF;
      const bool low = prompt[i] >= 0xDC00 && prompt[i] <= 0xDFFF;
      const bool nextLow =
          i + 1 < prompt.size() && prompt[i + 1] >= 0xDC00 && prompt[i + 1] <= 0xDFFF;
      EXPECT_FALSE(low) << "a lone half of a pair at " << i;
      EXPECT_EQ(high, high && nextLow) << "a lone half of a pair at " << i;
      if (high) ++i;
    }
  }
}

TEST_F(ResultListTest, WipeDuplicatesRemovesEveryBlankLine) {
  // Two groups with ' ' lines, plus a '0' and an 'x' line, show that the command goes through the
  // whole list and picks by marker alone.
  show({"0z", ">p", " q", " r", ">s", " t", "xu"});
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeIdent");
  EXPECT_EQ(lines(), (std::vector<std::string>{"0z", ">p", ">s", "xu"}));
  for (const char* name : {"q", "r", "t"}) EXPECT_FALSE(exists(name)) << name;
  for (const char* name : {"z", "p", "s", "u"}) EXPECT_TRUE(exists(name)) << name;
  EXPECT_EQ(ui.services.boxes[0].prompt, u"Do you want to wipe ALL dublicate files?");
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
}

TEST_F(ResultListTest, WipeZeroStopsAtTheFirstOtherLine) {
  show({"0a", "0b", ">p", " q", "0c"});
  ui.services.boxAnswers = {kIdNo, kIdYes};
  ui.click("btWipeZero");
  EXPECT_TRUE(exists("a"));
  ui.click("btWipeZero");
  // "0c" is a zero-byte line too, but it stands behind ">p", where the command has already
  // stopped.
  EXPECT_EQ(lines(), (std::vector<std::string>{">p", " q", "0c"}));
  EXPECT_FALSE(exists("a"));
  EXPECT_FALSE(exists("b"));
  EXPECT_TRUE(exists("c"));
  EXPECT_EQ(ui.services.boxes[0].prompt, u"Do you want to wipe ALL 0-byte files?");
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
}

TEST_F(ResultListTest, WipeRemovesAReadOnlyFile) {
  show({">p", " q"});
  // This replaces all the permission bits, so q is left with read access for its owner and nothing
  // more.
  fs::permissions(dir.path() / "q", fs::perms::owner_read);
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeIdent");
  EXPECT_FALSE(exists("q"));
  EXPECT_EQ(lines(), (std::vector<std::string>{">p"}));
}

TEST_F(ResultListTest, SaveLogWritesTheListAndBecomesTheLiveLog) {
  show({">p", " q"});
  struct Case {
    std::string chosen, written;
  };
  // A name without an extension gets ".txt"; one that already has an extension is kept as chosen.
  const Case cases[] = {{"results", "results.txt"}, {"results.log", "results.log"}};
  for (const Case& c : cases) {
    ui.services.fileAnswers = {path(c.chosen)};
    ui.click("btSaveLog");
    // The stored path may be in another form than the one chosen, so it is brought to its plain
    // form before comparing.
    EXPECT_EQ(ui.window.fs().rules().plainForm(ui.window.state().sLogPath), path(c.written));
    const std::string expected = std::string(">").append((dir.path() / "p").string()) + "\r\n " +
                                 (dir.path() / "q").string() + "\r\n";
    EXPECT_EQ(fileContent(dir.path() / c.written), expected);
  }
  // The first dialog proposes the program's name, the next one the log in use.
  ASSERT_EQ(ui.services.dialogs.size(), 2u);
  EXPECT_EQ(ui.services.dialogs[0].request.fileName, u"twinnow");
  EXPECT_EQ(ui.services.dialogs[1].request.fileName, path("results.txt"));
  EXPECT_EQ(ui.services.dialogs[0].request.title, u"Save folder list...");
  EXPECT_EQ(ui.services.dialogs[0].request.flags, 8390658u);

  ui.click("btSaveLog");  // cancelled: logging stops, the file stays
  EXPECT_TRUE(ui.window.state().sLogPath.empty());
  EXPECT_TRUE(exists("results.log"));
}

TEST_F(ResultListTest, ClearLogDeletesTheLogAndEmptiesTheList) {
  show({">p", " q"});
  ui.window.state().sLogPath = path("log.txt");
  dir.writeFile("log.txt", "old\r\n");
  ui.services.boxAnswers = {kIdNo, kIdYes};
  ui.click("btClearLog");
  EXPECT_EQ(ui.list("liOutput").listCount(), 2);
  EXPECT_TRUE(exists("log.txt"));
  ui.click("btClearLog");
  EXPECT_EQ(ui.list("liOutput").listCount(), 0);
  EXPECT_FALSE(exists("log.txt"));
  // The file is deleted but the path stays set, so the log remains the one in use.
  EXPECT_EQ(ui.window.state().sLogPath, path("log.txt"));
  EXPECT_TRUE(exists("p"));
  EXPECT_EQ(ui.services.boxes[0].prompt, u"Clear and delete log?");
  EXPECT_EQ(ui.services.boxes[0].style, 36);
  EXPECT_EQ(ui.services.boxes[0].title, ui.frame.title());

  show({">p"});  // no log set: only the list is emptied
  ui.window.state().sLogPath.clear();
  ui.services.boxAnswers = {kIdYes};
  ui.click("btClearLog");
  EXPECT_EQ(ui.list("liOutput").listCount(), 0);
}

}  // namespace
}  // namespace twinnow::testing
