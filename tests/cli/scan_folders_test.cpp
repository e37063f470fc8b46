// The scanner's folder sets: how each format shows them, through runScan on a scripted
// Windows machine, and what acting on them does on this system's own file system.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/scan.h"
#include "cli/scan_options.h"
#include "files/platform_wrapper.h"
#include "support/content_digest.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::TempDir;

struct Scanned {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs one command line against the given platform and hands back the status and both streams'
// text. The two options are added at the end, so args must not contain "--", after which they
// would become entries, nor end in an option still waiting for its value, which would take --quiet
// as that value. args is taken by value, so the caller's list stays as it was.
Scanned scan(Platform& platform, std::vector<std::string> args) {
  args.push_back("--quiet");
  args.push_back("--no-cache");
  const ParsedArguments parsed = parseScanArguments(args);
  // EXPECT, since ASSERT needs a function that returns void and this one returns a value.
  EXPECT_TRUE(parsed.ok) << parsed.error;
  const TempDir dir;
  // Opened for update, so that the text can be read back through the same handle, and in binary
  // mode, so that the Windows runtime leaves line ends alone: the csv case ends its rows in CR LF,
  // the others in a bare LF.
  std::FILE* out = std::fopen((dir.path() / "out").string().c_str(), "w+b");
  std::FILE* err = std::fopen((dir.path() / "err").string().c_str(), "w+b");
  Scanned scanned;
  scanned.status = runScan(parsed.options, platform, nullptr, out, err, {}, [] { return false; });
  scanned.out = testing::streamContent(out);
  scanned.err = testing::streamContent(err);
  std::fclose(out);
  std::fclose(err);
  return scanned;
}

// A copied folder (a\p and b\p), a file elsewhere that is a copy of one of its files
// (b\z.txt), and a file in each root that has no copy.
TEST(ScanFolderFormatTest, EachFormatShowsTheFolderSetAndTheFileSetsLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
  };
  // a\p holds x.txt and s\y.txt, 3 bytes each, hence 2 files and 6 bytes. The folder set already
  // covers b\p\x.txt, so the set that is left pairs a\p\x.txt with b\z.txt, and the summary's 3
  // bytes are that one duplicate, without the folder's 6. Without the option, x.txt is one set of
  // three paths and s\y.txt a set of two.
  const Case cases[] = {
      {"lines",
       {"--folders"},
       "Dc:\\t\\a\\p\\\n"
       "dc:\\t\\b\\p\\\n"
       ">c:\\t\\a\\p\\x.txt\n"
       " c:\\t\\b\\z.txt\n"},
      {"fdupes",
       {"--folders", "--format=fdupes"},
       "c:\\t\\a\\p\\\nc:\\t\\b\\p\\\n\nc:\\t\\a\\p\\x.txt\nc:\\t\\b\\z.txt\n\n"},
      {"json",
       {"--folders=layout", "--format=json"},
       "{\"version\":1,\"sets\":[\n"
       "{\"size\":3,\"keep\":{\"path\":\"c:\\\\t\\\\a\\\\p\\\\x.txt\"},"
       "\"duplicates\":[{\"path\":\"c:\\\\t\\\\b\\\\z.txt\"}]}\n"
       "],\n"
       "\"folderSets\":[\n"
       "{\"keep\":{\"path\":\"c:\\\\t\\\\a\\\\p\\\\\",\"files\":2,\"bytes\":6},"
       "\"duplicates\":[{\"path\":\"c:\\\\t\\\\b\\\\p\\\\\",\"files\":2,\"bytes\":6}]}\n"
       "],\n"
       "\"unreadable\":[],\n"
       "\"empty\":[],\n"
       "\"summary\":{\"folderSets\":1,\"sets\":1,\"duplicates\":1,\"bytes\":3}}\n"},
      {"csv",
       {"--folders", "--format=csv"},
       "set,size,marker,path\r\n"
       "1,6,D,c:\\t\\a\\p\\\r\n"
       "1,6,d,c:\\t\\b\\p\\\r\n"
       "2,3,>,c:\\t\\a\\p\\x.txt\r\n"
       "2,3, ,c:\\t\\b\\z.txt\r\n"},
      {"summary",
       {"--folders", "--summary"},
       "1 folder set, 1 set, 1 duplicate, 3 bytes in duplicates\n"},
      {"lines without the option, as before",
       {},
       ">c:\\t\\a\\p\\x.txt\n"
       " c:\\t\\b\\p\\x.txt\n"
       " c:\\t\\b\\z.txt\n"
       ">c:\\t\\a\\p\\s\\y.txt\n"
       " c:\\t\\b\\p\\s\\y.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    testing::addDigestModule(platform);
    platform.addFile(u"C:\\t\\a\\p\\x.txt", "one");
    platform.addFile(u"C:\\t\\a\\p\\s\\y.txt", "two");
    // This file and v.txt have the same size, 6 bytes, and differ in the last letter, so size
    // alone cannot tell them apart; neither may show up in the output.
    platform.addFile(u"C:\\t\\a\\u.txt", "only a");
    platform.addFile(u"C:\\t\\b\\p\\x.txt", "one");
    platform.addFile(u"C:\\t\\b\\p\\s\\y.txt", "two");
    platform.addFile(u"C:\\t\\b\\z.txt", "one");
    platform.addFile(u"C:\\t\\b\\v.txt", "only b");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"C:\\t\\a", "C:\\t\\b"});
    const Scanned scanned = scan(platform, args);
    EXPECT_EQ(scanned.status, kExitDone) << scanned.err;
    EXPECT_EQ(scanned.out, c.expected);
  }
}

// The system platform with a step run right before the first file is held: what changes
// between the run and the action.
class SteppingPlatform : public PlatformWrapper {
 public:
  SteppingPlatform() : PlatformWrapper(systemPlatform()) {}
  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    // The member is emptied before the step is called, so the step runs once: the first hold finds
    // it set, a second one finds it empty and goes straight to the wrapped platform.
    if (beforeHold) std::exchange(beforeHold, nullptr)();
    return PlatformWrapper::holdFile(path, held);
  }
  std::function<void()> beforeHold;
};

// Replaces a file that exists, which is how a case changes b/p/s/y during a run, and makes a
// zero-byte file from an empty text. A failed open ends this function but not the test that called
// it.
void writeAt(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Every file and folder below `top`, "/" between names, folders ending in "/".
std::vector<std::string> treeOf(const fs::path& top) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    std::string name = fs::relative(entry.path(), top).generic_string();
    // The slash tells an emptied folder from a file of the same name, and once sorted it puts a
    // folder right before what it holds.
    if (entry.is_directory()) name += "/";
    found.push_back(name);
  }
  // Directory iteration has no defined order; the expected lists are sorted the same way.
  std::sort(found.begin(), found.end());
  return found;
}

// Acting on a copied folder b/p of a/p: its files go through the same checks as any
// duplicate's, and only the folders that are left empty go.
TEST(ScanFolderActTest, RemovesOnlyWhatItVerifiedAndTheFoldersItEmptied) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    // Run right before the first file is held, with the tree's top.
    std::function<void(const fs::path&)> meanwhile;
    std::vector<std::string> left;
    int status;
    std::vector<std::string> told;  // on standard error
  };
  const std::vector<std::string> kept = {"a/",      "a/p/",  "a/p/e/",  "a/p/s/",
                                         "a/p/s/y", "a/p/x", "a/p/zero"};
  // Adds what should be left of side b to an untouched side a, in the order treeOf() gives.
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), kept.begin(), kept.end());
    std::sort(more.begin(), more.end());
    return more;
  };
  // Deleting takes b/p/x, b/p/s/y and b/p/zero, which empties e, s and p: 3 folders, while the
  // listed folder b stays. When b/p/s/y has changed, s and p stay around it but e still goes. When
  // a/p/x is gone, b/p/x stays and holds p, while s goes because y still has its copy.
  std::vector<Case> cases = {
      {"delete",
       {"--act=delete"},
       nullptr,
       with({"b/"}),
       kExitDone,
       {"removed folder", "removed 3 folders"}},
      {"a dry run changes nothing",
       {"--act=delete", "--dry-run"},
       nullptr,
       with({"b/", "b/p/", "b/p/e/", "b/p/s/", "b/p/s/y", "b/p/x", "b/p/zero"}),
       kExitDone,
       {"would remove folder", "would remove 3 folders"}},
      {"a file changed after the run stays, and so do the folders that hold it",
       {"--act=delete"},
       [](const fs::path& top) { writeAt(top / "b/p/s/y", "changed"); },
       with({"b/", "b/p/", "b/p/s/", "b/p/s/y"}),
       kExitFailed,
       {"kept ", "it changed since the run", "it still holds"}},
      {"a file added after the run stays, and its folder is told",
       {"--act=delete"},
       [](const fs::path& top) { writeAt(top / "b/p/s/new", "new"); },
       with({"b/", "b/p/", "b/p/s/", "b/p/s/new"}),
       kExitFailed,
       {"it still holds 'new'"}},
      {"a kept copy gone after the run keeps the duplicate",
       {"--act=delete"},
       [](const fs::path& top) { fs::remove(top / "a/p/x"); },
       {"a/", "a/p/", "a/p/e/", "a/p/s/", "a/p/s/y", "a/p/zero", "b/", "b/p/", "b/p/x"},
       kExitFailed,
       {"kept '", "it still holds 'x'"}},
  };
#ifndef _WIN32
  // A link leaves a file in place of each duplicate: no folder is emptied.
  cases.push_back({"hardlink",
                   {"--act=hardlink"},
                   nullptr,
                   with({"b/", "b/p/", "b/p/e/", "b/p/s/", "b/p/s/y", "b/p/x", "b/p/zero"}),
                   kExitDone,
                   {"hard-linked", "hard-linked 2 files"}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const fs::path top = dir.path() / "t";
    for (const char* side : {"a", "b"}) {
      writeAt(top / side / "p/x", "one");
      writeAt(top / side / "p/s/y", "two");
      writeAt(top / side / "p/zero", "");
      fs::create_directories(top / side / "p/e");
    }
    // Gives side a a file that b lacks, so the roots themselves are not copies of each other and
    // the folder set is about p.
    writeAt(top / "a/u", "only a");
    SteppingPlatform platform;
    // Set only for a case that has a step: a lambda around an empty std::function would look set
    // and throw std::bad_function_call when called.
    if (c.meanwhile) platform.beforeHold = [&] { c.meanwhile(top); };
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--folders", (top / "a").string(), (top / "b").string()});
    const Scanned scanned = scan(platform, args);
    // Taken away before the tree is read, so that the expected lists need not name it.
    fs::remove(top / "a/u");
    EXPECT_EQ(scanned.status, c.status) << scanned.err;
    EXPECT_EQ(treeOf(top), c.left) << scanned.err;
    for (const std::string& text : c.told) {
      EXPECT_NE(scanned.err.find(text), std::string::npos) << text << " in:\n" << scanned.err;
    }
  }
}

}  // namespace
}  // namespace twinnow
