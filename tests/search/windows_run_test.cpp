// A run on the NT family (the scripted Windows platform): records and roots in long-path form,
// result lines and the log in plain form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_system.h"
#include "search/md5_module.h"
#include "search/search.h"
#include "support/fake_platform.h"
#include "support/test_window.h"
#include "util/text_file.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

TEST(WindowsRunTest, LongPathRecordsPlainLinesAndPriorityByRoot) {
  FakePlatform platform;
  platform.addShare(u"\\\\srv\\share");
  platform.addFile(u"C:\\data\\a.txt", "same");
  platform.addFile(u"C:\\data\\b.txt", "same");
  platform.addFile(u"C:\\data2\\d.txt", "same");  // "data2" begins with "data"
  platform.addFile(u"\\\\srv\\share\\c.txt", "same");
  platform.addFile(u"C:\\data\\locked.txt", "same");
  platform.setError(u"C:\\data\\locked.txt", FakePlatform::kErrorAccessDenied);
  platform.addFolder(u"C:\\logs");

  FileSystem fs(platform);
  ASSERT_TRUE(fs.detectPlatform());
  TextFileSlot slot(platform);
  Md5Module md5;
  ASSERT_TRUE(md5.load(systemPlatform()));
  TestWindow window;
  SearchContext ctx(fs, window, slot, md5);
  window.attach(ctx.state);
  ctx.state.sLogPath = u"\\\\?\\C:\\logs\\log.txt";

  window.setFolders({u"\\\\srv\\share", u"C:\\data", u"C:\\"});
  runCommand(ctx);

  const Lines expected{u"xC:\\data\\locked.txt", u">\\\\srv\\share\\c.txt", u" C:\\data\\a.txt",
                       u" C:\\data\\b.txt", u" C:\\data2\\d.txt"};
  EXPECT_EQ(window.lines(), expected);
  for (const auto& l : window.output.lines()) {
    EXPECT_EQ(ctx.state.aFiles[l.data].sPath.compare(0, 4, u"\\\\?\\"), 0);
  }
  std::string log;
  for (const auto& l : expected) log += platform.toNarrow(l) + "\r\n";
  EXPECT_EQ(platform.contentOf(u"C:\\logs\\log.txt"), log);
  EXPECT_EQ(window.entry.text(), u"");
}

// A server name without a share normalises to the empty root, which is never walked: on the 9x
// family, where network paths keep their plain "\\" form, nothing lies below it either.
TEST(WindowsRunTest, EmptyRootTakesNoPartInTheMarking) {
  FakePlatform platform(1);
  platform.addShare(u"\\\\srv\\share");
  platform.addFile(u"C:\\data\\a.txt", "same");
  platform.addFile(u"\\\\srv\\share\\c.txt", "same");

  FileSystem fs(platform);
  ASSERT_FALSE(fs.detectPlatform());
  TextFileSlot slot(platform);
  Md5Module md5;
  ASSERT_TRUE(md5.load(systemPlatform()));
  TestWindow window;
  SearchContext ctx(fs, window, slot, md5);
  window.attach(ctx.state);

  window.setFolders({u"\\\\srv", u"C:\\data", u"\\\\srv\\share"});
  runCommand(ctx);

  EXPECT_EQ(window.lines(), (Lines{u">C:\\data\\a.txt", u" \\\\srv\\share\\c.txt"}));
}

}  // namespace
}  // namespace twinnow::testing
