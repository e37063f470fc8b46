// Wipes on the system's own file system while the tree changes under them at each step of a
// wipe: whatever happens, every content that was there before is still there after, and
// nothing but the listed file is deleted.

#ifdef __linux__

#include "files/wipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "files/platform_wrapper.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;
using Step = std::function<void()>;

// The system platform with a step run at a chosen point of a wipe.
class RacingPlatform : public PlatformWrapper {
 public:
  RacingPlatform() : PlatformWrapper(systemPlatform()) {}

  Step beforeHold;     // after the first look, right before the file is held
  Step afterHold;      // once it is held, before what it holds is checked
  Step duringCompare;  // after the first chunk of the copy that stays was read
  Step beforeRemove;   // after every check, right before the delete
  // Paths below this folder report another device number, as a second mount of the same
  // files does (FUSE, overlays); with `sameChangeTime` false also another change time.
  std::u16string otherDevice;
  bool sameChangeTime = true;

  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    run(beforeHold);
    const Status status = target().holdFile(path, held);
    if (status.ok()) *held = std::make_unique<RacingHeld>(*this, std::move(*held));
    run(afterHold);
    return status;
  }
  Status openForComparing(const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    const Status status = target().openForComparing(path, file);
    if (status.ok()) {
      *file = std::make_unique<RacingFile>(*this, std::move(*file), onOtherDevice(path));
    }
    return status;
  }
  Status fileStatus(const std::u16string& path, FileStatus* status) override {
    const Status got = target().fileStatus(path, status);
    if (got.ok() && onOtherDevice(path)) moveToOtherDevice(status);
    return got;
  }

 private:
  static void run(Step& step) {
    if (!step) return;
    const Step once = std::move(step);
    step = nullptr;
    once();
  }
  bool onOtherDevice(const std::u16string& path) const {
    return !otherDevice.empty() && path.starts_with(otherDevice);
  }
  void moveToOtherDevice(FileStatus* status) const {
    status->id.volume += 1;
    if (!sameChangeTime) status->changeTime += 1;
  }

  class RacingHeld final : public HeldFile {
   public:
    RacingHeld(RacingPlatform& owner, std::unique_ptr<HeldFile> held)
        : owner_(owner), held_(std::move(held)) {}
    Status status(FileStatus* status) override { return held_->status(status); }
    Status openForReading(std::unique_ptr<ReadableFile>* file) override {
      return held_->openForReading(file);
    }
    Status remove() override {
      run(owner_.beforeRemove);
      return held_->remove();
    }
    Status release(std::u16string* leftAt) override { return held_->release(leftAt); }

   private:
    RacingPlatform& owner_;
    std::unique_ptr<HeldFile> held_;
  };

  class RacingFile final : public ReadableFile {
   public:
    RacingFile(RacingPlatform& owner, std::unique_ptr<ReadableFile> file, bool otherDevice)
        : owner_(owner), file_(std::move(file)), otherDevice_(otherDevice) {}
    Status size(std::uint64_t* size) override { return file_->size(size); }
    Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
      const Status status = file_->read(buffer, size, count);
      run(owner_.duringCompare);
      return status;
    }
    Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                  std::int64_t* count) override {
      return file_->readAt(offset, buffer, size, count);
    }
    Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
      return file_->map(size, mapping);
    }
    Status status(FileStatus* status) override {
      const Status got = file_->status(status);
      if (got.ok() && otherDevice_) owner_.moveToOtherDevice(status);
      return got;
    }

   private:
    RacingPlatform& owner_;
    std::unique_ptr<ReadableFile> file_;
    bool otherDevice_;
  };
};

// The content of a copy: three chunks of the comparison, so that steps fall between them.
std::string copyContent(char seed) { return std::string(3 << 20, seed); }

void exchange(const fs::path& a, const fs::path& b) {
  ASSERT_EQ(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE), 0);
}

// A tree with the kept copy a/p and its duplicate b/q.
class WipeRaceTest : public ::testing::Test {
 public:
  void SetUp() override { reset(); }

  void reset() {
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    dir.writeFile("a/p", copyContent('c'));
    dir.writeFile("b/q", copyContent('c'));
    platform = std::make_unique<RacingPlatform>();
    files = std::make_unique<FileSystem>(*platform);
    files->detectPlatform();
  }
  std::u16string path(const std::string& relative) const {
    return u16((dir.path() / relative).string());
  }
  ListedFile listed(const std::string& relative) {
    FileStatus status;
    EXPECT_TRUE(systemPlatform().fileStatus(path(relative), &status).ok()) << relative;
    return ListedFile{path(relative), status.size, status.lastWrite, status.id};
  }
  WipeResult wipe() { return wipeDuplicate(*files, listed("b/q"), listed("a/p"), nullptr); }
  // Every file below the tree, wherever a wipe left it, with its content.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        out[fs::relative(entry.path(), dir.path()).string()] = fileContent(entry.path());
      }
    }
    return out;
  }
  static std::multiset<std::string> contents(const std::map<std::string, std::string>& files) {
    std::multiset<std::string> out;
    for (const auto& [name, content] : files) out.insert(content);
    return out;
  }
  // No hold folder is left behind below `folder`.
  bool noHoldLeft(const std::string& folder) const {
    for (const auto& entry : fs::directory_iterator(dir.path() / folder)) {
      if (entry.path().filename().string().starts_with(".twinnow-wipe-")) return false;
    }
    return true;
  }

  TempDir dir;
  std::unique_ptr<RacingPlatform> platform;
  std::unique_ptr<FileSystem> files;
};

TEST_F(WipeRaceTest, NoStepOfAWipeLosesContentWhateverChangesThere) {
  struct Case {
    const char* name;
    std::function<void(WipeRaceTest&)> arrange;  // sets the platform's steps
    WipeOutcome outcome;
    // What the tree holds afterwards, by relative path; the duplicate's own copy may end
    // elsewhere (`leftAt`) where a case says so.
    std::map<std::string, std::string> after;
    bool leftAside = false;
  };
  const std::string c = copyContent('c');
  const std::string u = "unrelated";
  const Case cases[] = {
      {"nothing changes", nullptr, WipeOutcome::kDeleted, {{"a/p", c}}},
      {"kept copy deleted during the comparison",
       [](WipeRaceTest& t) {
         t.platform->duringCompare = [&t] { fs::remove(t.dir.path() / "a/p"); };
       },
       WipeOutcome::kCopyGone,
       {{"b/q", c}}},
      {"kept copy replaced by a link to the duplicate during the comparison",
       [](WipeRaceTest& t) {
         t.platform->duringCompare = [&t] {
           fs::remove(t.dir.path() / "a/p");
           fs::create_symlink(t.dir.path() / "b/q", t.dir.path() / "a/p");
         };
       },
       WipeOutcome::kCopyGone,
       {{"b/q", c}}},
      {"kept copy edited during the comparison",
       [](WipeRaceTest& t) {
         t.platform->duringCompare = [&t] { t.dir.writeFile("a/p", copyContent('e')); };
       },
       WipeOutcome::kCopyChanged,
       {{"a/p", copyContent('e')}, {"b/q", c}}},
      {"duplicate replaced by an unrelated file right before the hold",
       [&u](WipeRaceTest& t) {
         t.platform->beforeHold = [&t, &u] {
           fs::rename(t.dir.path() / "b/q", t.dir.path() / "b/moved");
           t.dir.writeFile("b/q", u);
         };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/moved", c}, {"b/q", u}}},
      {"duplicate exchanged with an unrelated file right before the hold",
       [&u](WipeRaceTest& t) {
         t.dir.writeFile("b/x", u);
         t.platform->beforeHold = [&t] { exchange(t.dir.path() / "b/q", t.dir.path() / "b/x"); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"b/x", c}}},
      {"duplicate's folder exchanged with a sibling right before the hold",
       [&u](WipeRaceTest& t) {
         t.dir.writeFile("s/q", u);
         t.platform->beforeHold = [&t] { exchange(t.dir.path() / "b", t.dir.path() / "s"); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"s/q", c}}},
      {"a new file takes the duplicate's name once it is held",
       [&u](WipeRaceTest& t) { t.platform->afterHold = [&t, &u] { t.dir.writeFile("b/q", u); }; },
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}}},
      {"a new file takes the duplicate's name right before the delete",
       [&u](WipeRaceTest& t) {
         t.platform->beforeRemove = [&t, &u] { t.dir.writeFile("b/q", u); };
       },
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}}},
      {"a new file takes the duplicate's name and a check fails: it is left aside",
       [&u](WipeRaceTest& t) {
         t.platform->afterHold = [&t, &u] { t.dir.writeFile("b/q", u); };
         t.platform->duringCompare = [&t] { t.dir.writeFile("a/p", copyContent('e')); };
       },
       WipeOutcome::kCopyChanged,
       {{"a/p", copyContent('e')}, {"b/q", u}},
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    reset();
    if (test.arrange) test.arrange(*this);
    const WipeResult result = wipe();
    EXPECT_EQ(result.outcome, test.outcome);
    std::map<std::string, std::string> after = tree();
    if (test.leftAside) {
      ASSERT_FALSE(result.leftAt.empty());
      EXPECT_EQ(fileContent(fs::path(utf16ToUtf8(result.leftAt))), c);
      after.erase(fs::relative(fs::path(utf16ToUtf8(result.leftAt)), dir.path()).string());
    } else {
      EXPECT_TRUE(result.leftAt.empty());
      EXPECT_TRUE(noHoldLeft("b"));
    }
    EXPECT_EQ(after, test.after);
  }
}

TEST_F(WipeRaceTest, AKeptCopyThatIsTheDuplicateSeenThroughAnotherMountIsNotWiped) {
  // m is a second view of b, as a bind through FUSE or an overlay gives one: its files report
  // another device number. The kept copy m/q is b/q itself.
  fs::create_directory_symlink(dir.path() / "b", dir.path() / "m");
  for (const bool sameChangeTime : {true, false}) {
    SCOPED_TRACE(sameChangeTime ? "same change time" : "another change time");
    platform->otherDevice = path("m/");
    platform->sameChangeTime = sameChangeTime;
    const ListedFile kept = listed("m/q");
    const WipeResult result = wipeDuplicate(*files, listed("b/q"), kept, nullptr);
    EXPECT_EQ(result.outcome, WipeOutcome::kSameFile);
    EXPECT_EQ(fileContent(dir.path() / "b/q"), copyContent('c'));
    EXPECT_TRUE(noHoldLeft("b"));
  }
}

TEST_F(WipeRaceTest, ExchangeLoopsDuringWipesLoseNothing) {
  // Another program exchanging the duplicate with an unrelated file, or its folder with a
  // sibling, as fast as it can while the wipe runs.
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders exchanged" : "files exchanged");
    for (int round = 0; round < 30; ++round) {
      reset();
      dir.writeFile("b/x", "unrelated");
      dir.writeFile("s/q", "sibling");
      const fs::path one = folders ? dir.path() / "b" : dir.path() / "b/q";
      const fs::path two = folders ? dir.path() / "s" : dir.path() / "b/x";
      const ListedFile doomed = listed("b/q");
      const ListedFile kept = listed("a/p");
      std::atomic<bool> stop{false};
      std::thread racer([&] {
        while (!stop) ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, two.c_str(), RENAME_EXCHANGE);
      });
      const WipeResult result = wipeDuplicate(*files, doomed, kept, nullptr);
      stop = true;
      racer.join();
      // Only the duplicate may go.
      std::multiset<std::string> left = contents(tree());
      for (const std::string& content : {std::string("unrelated"), std::string("sibling")}) {
        EXPECT_EQ(left.count(content), 1u) << "round " << round;
      }
      EXPECT_EQ(left.count(copyContent('c')), result.deleted() ? 1u : 2u) << "round " << round;
    }
  }
}

// Sets or clears an inode flag (immutable, append-only); false where the file system or the
// user cannot.
bool setInodeFlag(const fs::path& path, int flag, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | flag) : (flags & ~flag);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(WipeRaceTest, ARefusedDeleteKeepsTheFileAsItWasAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<bool(WipeRaceTest&)> refuse;  // false: cannot be made here
    std::function<void(WipeRaceTest&)> undo;
    const char16_t* reason;
  };
  const Case cases[] = {
      {"immutable file",
       [](WipeRaceTest& t) { return setInodeFlag(t.dir.path() / "b/q", FS_IMMUTABLE_FL, true); },
       [](WipeRaceTest& t) { setInodeFlag(t.dir.path() / "b/q", FS_IMMUTABLE_FL, false); },
       u"Operation not permitted"},
      {"append-only folder",
       [](WipeRaceTest& t) { return setInodeFlag(t.dir.path() / "b", FS_APPEND_FL, true); },
       [](WipeRaceTest& t) { setInodeFlag(t.dir.path() / "b", FS_APPEND_FL, false); },
       u"Operation not permitted"},
      {"read-only mount",
       [](WipeRaceTest& t) {
         const fs::path b = t.dir.path() / "b";
         if (::mount(b.c_str(), b.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
         if (::mount(nullptr, b.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
           ::umount2(b.c_str(), MNT_DETACH);
           return false;
         }
         return true;
       },
       [](WipeRaceTest& t) { ::umount2((t.dir.path() / "b").c_str(), MNT_DETACH); },
       u"Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    ::chmod((dir.path() / "b/q").c_str(), 0444);
    if (!c.refuse(*this)) {
      std::printf("skipped \"%s\": this user or file system cannot make one\n", c.name);
      continue;
    }
    const WipeResult result = wipe();
    const std::map<std::string, std::string> after = tree();
    const bool holdLeft = !noHoldLeft("b");
    c.undo(*this);
    EXPECT_EQ(result.outcome, WipeOutcome::kNotDeleted);
    EXPECT_EQ(systemPlatform().describe(result.error), c.reason);
    EXPECT_EQ(after.count("b/q"), 1u);
    EXPECT_FALSE(holdLeft);
    EXPECT_EQ(modeOf(dir.path() / "b/q"), 0444u);  // no permission was changed on the way
  }
}

// Runs `body` as the user nobody in a child process (this test runs as root in CI); its exit
// status is what `body` returns.
int asNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(WipeRaceTest, AFolderThatRefusesTheUserKeepsTheFile) {
  // A read-only folder, and a sticky one whose file belongs to someone else.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir.path() / "a").c_str(), 0755);
  for (const mode_t mode : {mode_t{0555}, mode_t{01777}}) {
    SCOPED_TRACE(mode == 0555 ? "read-only folder" : "sticky folder");
    ::chmod((dir.path() / "b").c_str(), mode);
    const ListedFile doomed = listed("b/q");
    const ListedFile kept = listed("a/p");
    const int outcome = asNobody([&] {
      FileSystem plain(systemPlatform());
      plain.detectPlatform();
      return static_cast<int>(wipeDuplicate(plain, doomed, kept, nullptr).outcome);
    });
    EXPECT_EQ(outcome, static_cast<int>(WipeOutcome::kNotDeleted));
    EXPECT_EQ(fileContent(dir.path() / "b/q"), copyContent('c'));
    EXPECT_TRUE(noHoldLeft("b"));
  }
  ::chmod((dir.path() / "b").c_str(), 0755);
}

}  // namespace
}  // namespace twinnow::testing

#endif  // __linux__
