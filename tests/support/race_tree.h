#ifndef TWINNOW_TESTS_SUPPORT_RACE_TREE_H_
#define TWINNOW_TESTS_SUPPORT_RACE_TREE_H_

// Wipes on the system's own file system with a step of the test's run at a chosen point of the
// wipe, over a small tree of a kept copy and its duplicate: for the tests of every way a wipe
// ends (delete, trash, hard link, clone).

#ifdef __linux__

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "files/platform_wrapper.h"
#include "files/wipe.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {

using Step = std::function<void()>;

// The system platform (or `target`) with a step run at a chosen point of a wipe.
class RacingPlatform : public PlatformWrapper {
 public:
  explicit RacingPlatform(Platform& target = systemPlatform()) : PlatformWrapper(target) {}

  Step beforeHold;     // after the first look, right before the file is held
  Step afterHold;      // once it is held, before what it holds is checked
  Step duringCompare;  // after the first chunk of the copy that stays was read
  Step beforeRemove;   // after every check, right before the delete, the move to the trash, the
                       // link or the clone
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
    Status trash(std::u16string* trashedAt) override {
      run(owner_.beforeRemove);
      return held_->trash(trashedAt);
    }
    Status replaceByLink(const std::u16string& keptPath, const FileStatus& kept) override {
      run(owner_.beforeRemove);
      return held_->replaceByLink(keptPath, kept);
    }
    Status replaceBySymlink(const std::u16string& linkText, const std::u16string& keptPath,
                            const FileStatus& kept) override {
      run(owner_.beforeRemove);
      return held_->replaceBySymlink(linkText, keptPath, kept);
    }
    Status shareBlocks(const std::u16string& keptPath, const FileStatus& kept) override {
      run(owner_.beforeRemove);
      return held_->shareBlocks(keptPath, kept);
    }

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
inline std::string copyContent(char seed) { return std::string(3 << 20, seed); }

inline void exchange(const std::filesystem::path& a, const std::filesystem::path& b) {
  ASSERT_EQ(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE), 0);
}

// A tree with the kept copy a/p and its duplicate b/q, wiped through a RacingPlatform.
class RaceTreeTest : public ::testing::Test {
 public:
  void SetUp() override { reset(); }

  void reset() {
    // The folder's content only: the folder itself may be a mount point.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove_all(entry.path());
    }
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
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        out[std::filesystem::relative(entry.path(), dir.path()).string()] =
            fileContent(entry.path());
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
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / folder)) {
      if (entry.path().filename().string().starts_with(".twinnow-wipe-")) return false;
    }
    return true;
  }

  // A wipe's way of ending (wipeDuplicate, trashDuplicate).
  using Wipe = WipeResult (*)(FileSystem&, const ListedFile&, const ListedFile&,
                              const std::function<bool()>&);
  // Runs `wipe` of b/q against a/p on a fresh tree while another program exchanges the
  // duplicate with the unrelated file b/x, or (`folders`) its folder with the sibling s holding
  // s/q "sibling", as fast as it can.
  WipeResult wipeWhileExchanging(bool folders, Wipe wipe) {
    reset();
    dir.writeFile("b/x", "unrelated");
    dir.writeFile("s/q", "sibling");
    const std::filesystem::path one = folders ? dir.path() / "b" : dir.path() / "b/q";
    const std::filesystem::path two = folders ? dir.path() / "s" : dir.path() / "b/x";
    const ListedFile doomed = listed("b/q");
    const ListedFile kept = listed("a/p");
    std::atomic<bool> stop{false};
    std::thread racer([&] {
      while (!stop) ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, two.c_str(), RENAME_EXCHANGE);
    });
    const WipeResult result = wipe(*files, doomed, kept, nullptr);
    stop = true;
    racer.join();
    return result;
  }

  TempDir dir;
  std::unique_ptr<RacingPlatform> platform;
  std::unique_ptr<FileSystem> files;
};

// Sets or clears an inode flag (immutable, append-only); false where the file system or the
// user cannot.
inline bool setInodeFlag(const std::filesystem::path& path, int flag, bool on) {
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

// Runs `body` as the user nobody in a child process (this test runs as root in CI); its exit
// status is what `body` returns.
inline int asNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace twinnow::testing

#endif  // __linux__

#endif  // TWINNOW_TESTS_SUPPORT_RACE_TREE_H_
