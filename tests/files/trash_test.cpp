// Moves to the user's trash after a wipe's checks, on the system's own file system laid out as
// the freedesktop.org trash specification says: the home trash, a top directory's trash on
// another file system, and every step of a wipe where the tree changes under it.

#ifdef __linux__

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "files/wipe.h"
#include "support/fake_platform.h"
#include "support/race_tree.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// An environment variable set for one test, put back as it was afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A content in a few bytes, for failure messages: its size and first bytes.
std::string summary(const std::string& content) {
  return std::to_string(content.size()) + ":" + content.substr(0, 8);
}

// The tree of RaceTreeTest with the user's home, and so the home trash, inside it.
class TrashTest : public RaceTreeTest {
 public:
  fs::path home() const { return dir.path() / "home"; }
  fs::path homeTrash() const { return home() / "data/Trash"; }

  // The files in a trash folder, by name, with their content's summary; every one must have its
  // record (info/NAME.trashinfo) and no record may be without its file.
  static std::map<std::string, std::string> trashed(const fs::path& trash) {
    std::map<std::string, std::string> files;
    if (fs::exists(trash / "files")) {
      for (const auto& entry : fs::directory_iterator(trash / "files")) {
        files[entry.path().filename().string()] = summary(fileContent(entry.path()));
      }
    }
    std::map<std::string, std::string> records;
    if (fs::exists(trash / "info")) {
      for (const auto& entry : fs::directory_iterator(trash / "info")) {
        records[entry.path().filename().string()] = "";
      }
    }
    EXPECT_EQ(records.size(), files.size());
    for (const auto& [name, content] : files) EXPECT_EQ(records.count(name + ".trashinfo"), 1u);
    return files;
  }
  // The lines of a record.
  static std::vector<std::string> recordOf(const fs::path& trash, const std::string& name) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : fileContent(trash / "info" / (name + ".trashinfo"))) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    EXPECT_TRUE(line.empty()) << "the record ends in a line end";
    return lines;
  }
  // The record holds the restore path and a deletion date of the form YYYY-MM-DDThh:mm:ss.
  static void expectRecord(const fs::path& trash, const std::string& name,
                           const std::string& path) {
    const std::vector<std::string> lines = recordOf(trash, name);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + path);
    EXPECT_TRUE(
        std::regex_match(lines[2], std::regex(R"(DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")))
        << lines[2];
  }
  WipeResult trash(const std::string& doomed, const std::string& kept = "a/p") {
    return trashDuplicate(*files, listed(doomed), listed(kept), nullptr);
  }

  const ScopedEnv homeEnv{"HOME", (dir.path() / "home").string()};
  const ScopedEnv dataEnv{"XDG_DATA_HOME", (dir.path() / "home/data").string()};
};

TEST_F(TrashTest, ADuplicateGoesToTheHomeTrashWithItsPathPercentEncoded) {
  // The restore path is written as the file system spells it: a space, a character outside
  // ASCII and a byte of no encoding each become %XX.
  const std::string base = dir.path().string();
  ASSERT_TRUE(std::regex_match(base, std::regex("[A-Za-z0-9/._-]+"))) << "a plain temp path";
  const struct {
    std::string name;
    std::string encoded;
  } cases[] = {
      {"q", "q"},
      {"with space.txt", "with%20space.txt"},
      {"\xc3\xb1"
       "and\xc3\xba",
       "%C3%B1and%C3%BA"},
      {"bad\xff"
       "byte",
       "bad%FFbyte"},
      {"100%;#?", "100%25%3B%23%3F"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.encoded);
    reset();
    fs::rename(dir.path() / "b/q", dir.path() / "b" / test.name);
    const WipeResult result = trash("b/" + test.name);
    EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
    EXPECT_EQ(result.trashedAt, u16((homeTrash() / "files" / test.name).string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "b" / test.name)));
    EXPECT_TRUE(noHoldLeft("b"));
    EXPECT_EQ(trashed(homeTrash()),
              (std::map<std::string, std::string>{{test.name, summary(copyContent('c'))}}));
    expectRecord(homeTrash(), test.name, base + "/b/" + test.encoded);
    for (const char* folder : {"", "files", "info"}) {
      EXPECT_EQ(modeOf(homeTrash() / folder), 0700u) << folder;
    }
  }
}

TEST_F(TrashTest, ANameTakenInTheTrashGetsTheNextFreeNumberAndNothingThereIsReplaced) {
  // One file of that name is there already, and another program has reserved the next name
  // by its record alone.
  fs::rename(dir.path() / "b/q", dir.path() / "b/q.txt");
  fs::create_directories(homeTrash() / "info");
  dir.writeFile("home/data/Trash/files/q.txt", "earlier");
  dir.writeFile("home/data/Trash/info/q.txt.trashinfo", "[Trash Info]\n");
  dir.writeFile("home/data/Trash/info/q.2.txt.trashinfo", "[Trash Info]\n");
  const WipeResult result = trash("b/q.txt");
  EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
  EXPECT_EQ(result.trashedAt, u16((homeTrash() / "files/q.3.txt").string()));
  EXPECT_EQ(fileContent(homeTrash() / "files/q.txt"), "earlier");
  EXPECT_EQ(fileContent(homeTrash() / "info/q.2.txt.trashinfo"), "[Trash Info]\n");
  EXPECT_FALSE(fs::exists(homeTrash() / "files/q.2.txt"));
  EXPECT_EQ(fileContent(homeTrash() / "files/q.3.txt"), copyContent('c'));
  expectRecord(homeTrash(), "q.3.txt", dir.path().string() + "/b/q.txt");
}

// Records without their file: what a run killed between writing the record and moving the file
// in leaves. The next trash into that trash removes those that are old and unlocked, once.
TEST_F(TrashTest, RecordsAKilledRunLeftWithoutTheirFileGoWithTheNextTrash) {
  const fs::path info = homeTrash() / "info";
  fs::create_directories(info);
  fs::create_directories(homeTrash() / "files");
  const auto record = [&](const std::string& name, bool old) {
    dir.writeFile("home/data/Trash/info/" + name + ".trashinfo", "[Trash Info]\n");
    if (old) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
      ::utimensat(AT_FDCWD, (info / (name + ".trashinfo")).c_str(), times, 0);
    }
  };
  const struct {
    const char* name;
    bool old;
    bool withFile;
    bool locked;  // by a trash going on right now
    bool stays;
  } cases[] = {
      {"stale", true, false, false, false},
      {"young", false, false, false, true},
      {"locked", true, false, true, true},
      {"whole", true, true, false, true},
  };
  std::vector<int> locks;
  for (const auto& test : cases) {
    record(test.name, test.old);
    if (test.withFile) dir.writeFile(std::string("home/data/Trash/files/") + test.name, "w");
    if (test.locked) {
      const int fd = ::open((info / (std::string(test.name) + ".trashinfo")).c_str(), O_RDONLY);
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      locks.push_back(fd);
    }
  }
  EXPECT_EQ(trash("b/q").outcome, WipeOutcome::kDeleted);
  for (const auto& test : cases) {
    EXPECT_EQ(fs::exists(info / (std::string(test.name) + ".trashinfo")), test.stays) << test.name;
  }
  EXPECT_TRUE(fs::exists(info / "q.trashinfo"));
  EXPECT_EQ(fileContent(homeTrash() / "files/q"), copyContent('c'));
  for (const int fd : locks) ::close(fd);

  // Once for each trash in a while, not for every file trashed.
  record("later", true);
  fs::rename(homeTrash() / "files/q", dir.path() / "b/q");
  fs::remove(info / "q.trashinfo");
  EXPECT_EQ(trash("b/q").outcome, WipeOutcome::kDeleted);
  EXPECT_TRUE(fs::exists(info / "later.trashinfo"));
}

TEST_F(TrashTest, AnEmptyFileGoesOnlyWhileItIsEmpty) {
  dir.writeFile("b/z", "");
  const ListedFile zero = listed("b/z");
  dir.writeFile("b/z", "now with content");
  EXPECT_EQ(trashEmpty(*files, zero).outcome, WipeOutcome::kNotEmpty);
  EXPECT_EQ(fileContent(dir.path() / "b/z"), "now with content");
  EXPECT_TRUE(trashed(homeTrash()).empty());

  dir.writeFile("b/z", "");
  const WipeResult result = trashEmpty(*files, listed("b/z"));
  EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
  EXPECT_EQ(trashed(homeTrash()), (std::map<std::string, std::string>{{"z", summary("")}}));
  EXPECT_FALSE(fs::exists(dir.path() / "b/z"));
}

TEST_F(TrashTest, NoStepOfATrashLosesContentOrLeavesAnythingInTheTrashButTheDuplicate) {
  struct Case {
    const char* name;
    std::function<void(TrashTest&)> arrange;
    WipeOutcome outcome;
    std::map<std::string, std::string> after;  // outside the trash, by relative path
    bool inTrash;                              // the duplicate is in the trash
    bool leftAside = false;
  };
  const std::string c = copyContent('c');
  const std::string e = copyContent('e');
  const std::string u = "unrelated";
  const Case cases[] = {
      {"nothing changes", nullptr, WipeOutcome::kDeleted, {{"a/p", c}}, true},
      {"kept copy deleted during the comparison",
       [](TrashTest& t) { t.platform->duringCompare = [&t] { fs::remove(t.dir.path() / "a/p"); }; },
       WipeOutcome::kCopyGone,
       {{"b/q", c}},
       false},
      {"kept copy edited during the comparison",
       [&e](TrashTest& t) { t.platform->duringCompare = [&t, &e] { t.dir.writeFile("a/p", e); }; },
       WipeOutcome::kCopyChanged,
       {{"a/p", e}, {"b/q", c}},
       false},
      {"duplicate exchanged with an unrelated file right before the hold",
       [&u](TrashTest& t) {
         t.dir.writeFile("b/x", u);
         t.platform->beforeHold = [&t] { exchange(t.dir.path() / "b/q", t.dir.path() / "b/x"); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"b/x", c}},
       false},
      {"a new file takes the duplicate's name right before the move",
       [&u](TrashTest& t) { t.platform->beforeRemove = [&t, &u] { t.dir.writeFile("b/q", u); }; },
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}},
       true},
      {"the trash refuses the file: a link stands in for its files folder",
       [](TrashTest& t) {
         t.platform->beforeRemove = [&t] {
           fs::create_directories(t.homeTrash());
           fs::create_directory_symlink(t.dir.path() / "a", t.homeTrash() / "files");
         };
       },
       WipeOutcome::kNotSupported,
       {{"a/p", c}, {"b/q", c}},
       false},
      {"a new file takes the duplicate's name and a check fails: it is left aside",
       [&u, &e](TrashTest& t) {
         t.platform->afterHold = [&t, &u] { t.dir.writeFile("b/q", u); };
         t.platform->duringCompare = [&t, &e] { t.dir.writeFile("a/p", e); };
       },
       WipeOutcome::kCopyChanged,
       {{"a/p", e}, {"b/q", u}},
       false,
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    reset();
    if (test.arrange) test.arrange(*this);
    const WipeResult result = trash("b/q");
    EXPECT_EQ(result.outcome, test.outcome);
    std::map<std::string, std::string> after = tree();
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("home/"); });
    if (test.leftAside) {
      ASSERT_FALSE(result.leftAt.empty());
      after.erase(fs::relative(fs::path(utf16ToUtf8(result.leftAt)), dir.path()).string());
    } else {
      EXPECT_TRUE(noHoldLeft("b"));
    }
    EXPECT_EQ(after, test.after);
    const std::map<std::string, std::string> inTrash = fs::is_symlink(homeTrash() / "files")
                                                           ? std::map<std::string, std::string>{}
                                                           : trashed(homeTrash());
    using Files = std::map<std::string, std::string>;
    const Files expected = test.inTrash ? Files{{"q", summary(c)}} : Files{};
    EXPECT_EQ(inTrash, expected);
    EXPECT_EQ(result.trashedAt.empty(), !test.inTrash);
  }
}

TEST_F(TrashTest, ExchangeLoopsDuringTrashesLoseNothingAndTrashOnlyTheDuplicate) {
  // Another program exchanging the duplicate with an unrelated file, or its folder with a
  // sibling, as fast as it can while the trash runs.
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders exchanged" : "files exchanged");
    for (int round = 0; round < 20; ++round) {
      const WipeResult result = wipeWhileExchanging(folders, &trashDuplicate);
      const std::multiset<std::string> left = contents(tree());  // the trash's files included
      EXPECT_EQ(left.count("unrelated"), 1u) << "round " << round;
      EXPECT_EQ(left.count("sibling"), 1u) << "round " << round;
      EXPECT_EQ(left.count(copyContent('c')), 2u) << "round " << round;
      const std::map<std::string, std::string> inTrash = trashed(homeTrash());
      EXPECT_EQ(inTrash.size(), result.deleted() ? 1u : 0u) << "round " << round;
      for (const auto& [name, content] : inTrash) EXPECT_EQ(content, summary(copyContent('c')));
    }
  }
}

// A file system of its own (tmpfs) at mnt/, holding a/p and its duplicate b/q, so that the
// home trash is on another one.
class TopTrashTest : public TrashTest {
 public:
  void TearDown() override { unmount(); }

  // With `bind`, a second mount of a folder of the home trash's own file system instead.
  bool mountOwn(bool bind = false) {
    const fs::path mnt = dir.makeDir("mnt");
    const fs::path source = dir.makeDir("source");
    if (bind ? ::mount(source.c_str(), mnt.c_str(), nullptr, MS_BIND, nullptr) != 0
             : ::mount("twinnow-trash", mnt.c_str(), "tmpfs", 0, "mode=0755") != 0) {
      return false;
    }
    mounted_ = true;
    dir.writeFile("mnt/a/p", copyContent('c'));
    dir.writeFile("mnt/b/q", copyContent('c'));
    return true;
  }
  void unmount() {
    if (mounted_) ::umount2((dir.path() / "mnt").c_str(), MNT_DETACH);
    mounted_ = false;
  }
  fs::path mnt() const { return dir.path() / "mnt"; }

 private:
  bool mounted_ = false;
};

TEST_F(TopTrashTest, AFileOnAnotherFileSystemGoesToItsTopDirectorysTrash) {
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    const char* name;
    std::function<void(TopTrashTest&)> arrange;
    std::string trash;  // relative to the mount; empty: none takes the file
  };
  const Case cases[] = {
      {"no shared trash", nullptr, ".Trash-" + uid},
      {"a shared trash with the sticky bit",
       [](TopTrashTest& t) {
         fs::create_directory(t.mnt() / ".Trash");
         ::chmod((t.mnt() / ".Trash").c_str(), 01777);
       },
       ".Trash/" + uid},
      {"a shared trash without the sticky bit",
       [](TopTrashTest& t) {
         fs::create_directory(t.mnt() / ".Trash");
         ::chmod((t.mnt() / ".Trash").c_str(), 0777);
       },
       ".Trash-" + uid},
      {"a shared trash that is a link to a sticky folder",
       [](TopTrashTest& t) {
         fs::create_directory(t.mnt() / "sticky");
         ::chmod((t.mnt() / "sticky").c_str(), 01777);
         fs::create_directory_symlink(t.mnt() / "sticky", t.mnt() / ".Trash");
       },
       ".Trash-" + uid},
      {"the user's trash is a link made by someone else",
       [uid](TopTrashTest& t) {
         fs::create_directory(t.mnt() / "elsewhere");
         fs::create_directory_symlink(t.mnt() / "elsewhere", t.mnt() / (".Trash-" + uid));
       },
       ""},
      {"the user's trash belongs to someone else",
       [uid](TopTrashTest& t) {
         fs::create_directory(t.mnt() / (".Trash-" + uid));
         ASSERT_EQ(::chown((t.mnt() / (".Trash-" + uid)).c_str(), 65534, 65534), 0);
       },
       ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    unmount();
    reset();
    if (!mountOwn()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root and a mount namespace)";
    if (test.arrange) test.arrange(*this);
    const WipeResult result = trash("mnt/b/q", "mnt/a/p");
    EXPECT_TRUE(noHoldLeft("mnt/b"));
    EXPECT_TRUE(trashed(homeTrash()).empty());
    EXPECT_EQ(fileContent(mnt() / "a/p"), copyContent('c'));
    if (test.trash.empty()) {
      EXPECT_EQ(result.outcome, WipeOutcome::kNotSupported);
      EXPECT_EQ(fileContent(mnt() / "b/q"), copyContent('c'));
      EXPECT_TRUE(!fs::exists(mnt() / "elsewhere") || fs::is_empty(mnt() / "elsewhere"));
      continue;
    }
    const fs::path trash = mnt() / test.trash;
    EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
    EXPECT_EQ(result.trashedAt, u16((trash / "files/q").string()));
    EXPECT_FALSE(fs::exists(mnt() / "b/q"));
    EXPECT_EQ(trashed(trash),
              (std::map<std::string, std::string>{{"q", summary(copyContent('c'))}}));
    // Relative to the top directory, so that it holds wherever the file system is mounted.
    expectRecord(trash, "q", "b/q");
    EXPECT_EQ(modeOf(trash), 0700u);
  }
}

TEST_F(TopTrashTest, AFileOnAnotherMountOfTheHomeFileSystemGoesToThatMountsTrash) {
  // One device, two mounts: a rename into the home trash would fail, so the mount's own trash
  // takes the file.
  if (!mountOwn(true)) GTEST_SKIP() << "cannot bind-mount here (needs root and a mount namespace)";
  const WipeResult result = trash("mnt/b/q", "mnt/a/p");
  const fs::path trash = mnt() / (".Trash-" + std::to_string(::geteuid()));
  EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
  EXPECT_EQ(result.trashedAt, u16((trash / "files/q").string()));
  EXPECT_TRUE(trashed(homeTrash()).empty());
  expectRecord(trash, "q", "b/q");
}

TEST(TrashOutcomeTest, ATrashTheSystemRefusesKeepsTheFileAndSaysWhy) {
  const struct {
    std::uint32_t error;
    WipeOutcome outcome;
  } cases[] = {
      {kErrorNotSupported, WipeOutcome::kNotSupported},
      {kErrorFileInvalid, WipeOutcome::kChanged},  // the path named another file once let go
      {kErrorDiskFull, WipeOutcome::kNotDeleted},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.error);
    FakePlatform fake;
    fake.addFile(u"C:\\z", "");
    FileSystem files(fake);
    files.detectPlatform();
    const StatusOr<FileStatus> status = files.fileStatus(u"C:\\z");
    ASSERT_TRUE(status.ok());
    fake.failNext("heldTrash", test.error);
    const WipeResult result = trashEmpty(files, ListedFile{u"C:\\z", 0, 0, status->id});
    EXPECT_EQ(result.outcome, test.outcome);
    EXPECT_EQ(result.error.ok(), test.outcome == WipeOutcome::kChanged);
    EXPECT_TRUE(fake.exists(u"C:\\z"));
    EXPECT_EQ(fake.callCount("heldRelease"), 1);
    EXPECT_EQ(fake.openHandles(), 0u);
  }
}

}  // namespace
}  // namespace twinnow::testing

#endif  // __linux__
