/*
 * Writes list files byte by byte, reads each one back as a folder list and checks either the
 * entries that came out or the fault and its wording. The cases cover byte-order marks, mixed line
 * ends, NUL characters and entries at and just over the length limit. One file system and one text
 * slot serve the cases in turn, so a read has to leave the slot closed whether it succeeds or
 * fails.
 */
#include "model/folder_list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/win32_codes.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::u16string>;

// What the window and the scanner get from one list file, real files through the platform.
TEST(FolderListFileTest, ReadsGoodListsAndNamesWhatIsWrongWithBadOnes) {
  using Kind = FolderListFault::Kind;
  const std::string kNulReason = " holds a NUL character (UTF-16 text needs a byte-order mark)";
  // The cases build their lines from kLongestEntry: "/" with kLongestEntry - 1 letters still fits,
  // and one letter more is too long.
  const std::string kTooLongReason = " is longer than any path can be (32767 characters)";
  const struct {
    const char* name;
    const char* file;  // nullptr: no file; "" (with empty bytes): a folder
    // Bytes that hold a NUL need the `s` suffix. From a plain literal the string would end before
    // the first NUL, and "/a\n\0" would arrive as a good list.
    std::string bytes;
    Kind kind;
    std::uint32_t code;  // kUnreadable: the Win32 code of the system's reason
    std::string reason;  // kNul: the words
    Lines lines;         // kNone: the entries read
  } cases[] = {
      {"missing", nullptr, "", Kind::kUnreadable, kErrorFileNotFound, "", {}},
      {"folder", "", "", Kind::kUnreadable, kErrorAccessDenied, "", {}},
      {"empty", "e.lst", "", Kind::kNone, 0, "", {}},
      // A UTF-16 list without its mark: the NUL after "/" would cut the entry to nothing,
      // which names the current folder.
      {"nul first", "n.lst", "\0/a\r\n"s, Kind::kNul, 0, "line 1" + kNulReason, {}},
      {"nul inside",
       "n.lst",
       "/a\r\n\r\n/b\0/c\r\n/d\r\n"s,
       Kind::kNul,
       0,
       "line 3" + kNulReason,
       {}},
      {"nul on the last line", "n.lst", "/a\n\0"s, Kind::kNul, 0, "line 2" + kNulReason, {}},
      {"utf-16 without mark", "w.lst", "/\0a\0"s, Kind::kNul, 0, "line 1" + kNulReason, {}},
      {"utf-16 le", "le.lst", "\xFF\xFE/\0a\0\r\0\n\0/\0\xE4\0\x3D\xD8\x00\xDE\r\0+\0*\0"s,
       Kind::kNone, 0, "", Lines{u"/a", u"/\u00e4\U0001F600", u"+*"}},
      {"utf-16 be", "be.lst", "\xFE\xFF\0/\0a\0\n\0\n\0/\0b"s, Kind::kNone, 0, "",
       Lines{u"/a", u"/b"}},
      {"utf-16 le nul",
       "le.lst",
       "\xFF\xFE/\0a\0\n\0/\0\0\0"s,
       Kind::kNul,
       0,
       "line 2" + kNulReason,
       {}},
      {"utf-8 mark", "u8.lst", "\xEF\xBB\xBF/a\r\n/b"s, Kind::kNone, 0, "", Lines{u"/a", u"/b"}},
      {"line ends mixed", "m.lst", "/a\r\n/b\n/c\r/d\r\r\n/e\n\r/f"s, Kind::kNone, 0, "",
       Lines{u"/a", u"/b", u"/c", u"/d", u"/e", u"/f"}},
      {"blanks kept", "s.lst", "   \r\n/a/\r\n"s, Kind::kNone, 0, "", Lines{u"   ", u"/a/"}},
      // No line costs more than the longest entry, however long it is in the file.
      {"longest entry", "l.lst", "/" + std::string(kLongestEntry - 1, 'a') + "\n/b"s, Kind::kNone,
       0, "", Lines{u"/" + std::u16string(kLongestEntry - 1, u'a'), u"/b"}},
      {"one unit too long",
       "l.lst",
       "/b\n/" + std::string(kLongestEntry, 'a') + "\n/c"s,
       Kind::kTooLong,
       0,
       "line 2" + kTooLongReason,
       {}},
      {"too long in characters",
       "l.lst",
       "/" + std::string(kLongestEntry, 'a') + "\xC3\xA4"s,
       Kind::kTooLong,
       0,
       "line 1" + kTooLongReason,
       {}},
      {"too long in utf-16",
       "l.lst",
       "\xFF\xFE"s + std::string(2 * kLongestEntry + 2, 'a'),
       Kind::kTooLong,
       0,
       "line 1" + kTooLongReason,
       {}},
  };
  FileSystem fs(systemPlatform());
  fs.detectPlatform();
  TempDir dir;
  TextFileSlot slot(fs.platform());
  for (const auto& c : cases) {
    // No case writes a file of this name, so it stays missing throughout.
    std::u16string path = u16((dir.path() / "missing.lst").string());
    if (c.file != nullptr && *c.file == '\0') {
      path = u16(dir.makeDir("folder").string());
    } else if (c.file != nullptr) {
      // Cases may share a name such as "n.lst", since each writes its bytes right before its own
      // read.
      path = u16(dir.writeFile(c.file, c.bytes).string());
    }
    // Fresh for each case and compared only where no fault is expected; what a failed read leaves
    // in it is not checked.
    Lines lines;
    const FolderListFault fault = readFolderList(fs, slot, path, &lines);
    EXPECT_EQ(fault.kind, c.kind) << c.name;
    EXPECT_FALSE(slot.isOpen()) << c.name;
    if (c.kind == Kind::kUnreadable) {
      EXPECT_EQ(fault.status.code(), c.code) << c.name;
      // The words for an unreadable file come from the platform, so the table holds only the code.
      EXPECT_EQ(folderListFaultReason(fs.platform(), fault), fs.platform().describe(fault.status));
    } else if (c.kind == Kind::kNul || c.kind == Kind::kTooLong) {
      EXPECT_EQ(folderListFaultReason(fs.platform(), fault), u16(c.reason)) << c.name;
    } else {
      EXPECT_EQ(lines, c.lines) << c.name;
    }
  }
}

}  // namespace
}  // namespace twinnow::testing
