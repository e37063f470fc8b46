#ifndef TWINNOW_TESTS_SEARCH_HASH_CACHE_FIXTURE_H_
#define TWINNOW_TESTS_SEARCH_HASH_CACHE_FIXTURE_H_

// What the hash cache's tests share: a platform that watches reads, content, and runs over a
// tree with and without a store. POSIX only, with SQLite.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "files/platform_wrapper.h"
#include "util/utf8.h"

namespace twinnow::testing {

namespace fs = std::filesystem;

// The real platform, noting which files are opened for their content, and able to change a
// file during its first read or to give every file system another lasting identity.
class WatchPlatform final : public PlatformWrapper {
 public:
  explicit WatchPlatform(Platform& target) : PlatformWrapper(target) {}

  std::set<std::u16string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    opened_.clear();
  }
  // Runs `change` once, in the middle of the first read of `path`.
  void changeWhileRead(const std::u16string& path, std::function<void()> change) {
    std::lock_guard lock(mutex_);
    changing_ = path;
    change_ = std::move(change);
  }
  // Nonzero: every file system's lasting identity.
  std::uint64_t volume = 0;
  // Listings give no file's identity or change time, as the Windows listings do.
  bool hideListedIdentity = false;
  // False: no table of the walk's folders, so that files read whole are opened by whole path.
  bool lendFolders = true;

  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    return hide(PlatformWrapper::listFolder(folder, listing), listing);
  }
  Status listSubfolder(const std::shared_ptr<const FolderHandle>& parent,
                       const std::u16string& folder, std::size_t nameLength, bool link,
                       std::unique_ptr<FolderListing>* listing) override {
    return hide(PlatformWrapper::listSubfolder(parent, folder, nameLength, link, listing), listing);
  }

  Status volumeIdentity(const std::u16string& path, std::uint64_t* identity) override {
    if (volume == 0) return PlatformWrapper::volumeIdentity(path, identity);
    *identity = volume;
    return Status::success();
  }
  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return watch(path, PlatformWrapper::openListedFile(path, file), file);
  }
  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return watch(path, PlatformWrapper::openForReading(path, file), file);
  }
  // The real platform's table of the walk's folders, so that files read whole are opened by
  // name in the folder they were listed from, as in a run without this wrapper, and may be
  // remembered. A change asked for during a batch's read runs right before it.
  std::unique_ptr<ListedFolders> listedFolders() override {
    return lendFolders ? target().listedFolders() : nullptr;
  }
  void readListedFilesIn(ListedFolders* folders, ListedRead* reads, std::size_t count) override {
    std::function<void()> change;
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < count; ++i) {
        opened_.insert(reads[i].path);
        if (reads[i].path == changing_ && change_) change = std::exchange(change_, nullptr);
      }
    }
    if (change) change();
    target().readListedFilesIn(folders, reads, count);
  }
  Status openListedFileIn(ListedFolders* folders, const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    return watch(path, target().openListedFileIn(folders, path, file), file);
  }

 private:
  class ChangingFile final : public ReadableFile {
   public:
    ChangingFile(std::unique_ptr<ReadableFile> file, std::function<void()> change)
        : file_(std::move(file)), change_(std::move(change)) {}
    Status size(std::uint64_t* size) override { return file_->size(size); }
    Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
      changeOnce();
      return file_->read(buffer, size, count);
    }
    Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                  std::int64_t* count) override {
      changeOnce();
      return file_->readAt(offset, buffer, size, count);
    }
    Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
      changeOnce();
      return file_->map(size, mapping);
    }
    Status status(FileStatus* status) override { return file_->status(status); }

   private:
    void changeOnce() {
      if (change_) std::exchange(change_, nullptr)();
    }
    std::unique_ptr<ReadableFile> file_;
    std::function<void()> change_;
  };

  class NoIdentityListing final : public FolderListing {
   public:
    explicit NoIdentityListing(std::unique_ptr<FolderListing> listing)
        : FolderListing(listing->folder()), listing_(std::move(listing)) {}
    std::shared_ptr<const FolderHandle> handle() override { return listing_->handle(); }
    void keepFolderIn(ListedFolders* folders) override { listing_->keepFolderIn(folders); }
    bool next(FolderEntry* entry) override {
      if (!listing_->next(entry)) {
        end(listing_->ending());
        return false;
      }
      if ((entry->attributes & kAttrDirectory) == 0) {
        entry->id = {};
        entry->changeTime = 0;
      }
      return true;
    }

   private:
    std::unique_ptr<FolderListing> listing_;
  };

  Status hide(Status listed, std::unique_ptr<FolderListing>* listing) {
    if (hideListedIdentity && *listing) {
      *listing = std::make_unique<NoIdentityListing>(std::move(*listing));
    }
    return listed;
  }

  Status watch(const std::u16string& path, Status opened, std::unique_ptr<ReadableFile>* file) {
    std::lock_guard lock(mutex_);
    opened_.insert(path);
    if (opened.ok() && path == changing_ && change_) {
      *file = std::make_unique<ChangingFile>(std::move(*file), std::exchange(change_, nullptr));
    }
    return opened;
  }

  std::mutex mutex_;
  std::set<std::u16string> opened_;
  std::u16string changing_;
  std::function<void()> change_;
};

// Content of `size` bytes drawn from `seed`.
inline std::string content(std::size_t size, char seed) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + i * 7 + i / 251);
  return text;
}

// A size that the comparison reads in several stages (first block, last block, the rest).
inline constexpr std::size_t kStaged = 200 * 1024;

class HashCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.detectPlatform();
    ASSERT_TRUE(md5_.load(systemPlatform())) << "MD5 module missing";
    storePath_ = u16((store_.path() / "hashes.sqlite").string());
    reopen();
  }

  // A fresh store object over the same file; files written by the test are remembered at once.
  void reopen() {
    cache_ = std::make_unique<HashCache>(
        platform_, storePath_, [this](const std::u16string& t) { warnings_.push_back(t); });
    cache_->setSettleTime(0);
    // The path files read whole take when remembered, which the store leaves out by default.
    cache_->setRemembersWholeReads(true);
  }

  // Fixes the store's clock at a moment after every change made so far and before any made from
  // now on: files written so far count as settled, a change from now on as not.
  void settleWrittenFiles() {
    cache_->setSettleTime(0);
    const std::uint64_t now = fileTimeNow();
    // The file system stamps changes by a clock that may lag the system's by a tick: wait until
    // it stamps a change after `now`.
    const std::u16string probe = u16((store_.path() / "probe").string());
    for (;;) {
      std::ofstream(store_.path() / "probe") << 'p';
      FileStatus status;
      ASSERT_TRUE(platform_.fileStatus(probe, &status).ok());
      if (status.changeTime > now) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cache_->setClock([now] { return now; });
  }
  // The system clock now, FILETIME units.
  static std::uint64_t fileTimeNow() {
    constexpr std::uint64_t kFrom1601To1970 = 11644473600ULL * 10000000ULL;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100) +
           kFrom1601To1970;
  }

  std::u16string at(const std::string& relative) { return u16((tree_.path() / relative).string()); }

  // The result lines of a run over `root` (the tree's own folder when empty); the files it opened
  // are in platform_.opened().
  std::vector<std::u16string> run(bool cached, bool fast = false, const std::string& root = "") {
    return runOver(cached, fast, root.empty() ? u16(tree_.path().string()) : at(root));
  }
  std::vector<std::u16string> runOver(bool cached, bool fast, const std::u16string& root) {
    platform_.forget();
    RecordingObserver observer;
    CancelToken cancel;
    SearchRequest request;
    request.roots = {root};
    request.fast = fast;
    request.cancel = &cancel;
    request.cache = cached ? cache_.get() : nullptr;
    engine_.run(request, observer);
    return observer.lines;
  }

  // Two copies and a file of their size that differs from them at its end.
  void writeTrio(const std::string& folder = "a", std::size_t size = kStaged) {
    const std::string copy = content(size, 'x');
    std::string other = copy;
    other.back() = '!';
    tree_.writeFile(folder + "/x", copy);
    tree_.writeFile(folder + "/y", copy);
    tree_.writeFile(folder + "/z", other);
  }

  TempDir tree_;
  TempDir store_;
  WatchPlatform platform_{systemPlatform()};
  FileSystem fs_{platform_};
  Md5Module md5_;
  SearchEngine engine_{fs_, md5_};
  std::u16string storePath_;
  std::unique_ptr<HashCache> cache_;
  std::vector<std::u16string> warnings_;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SEARCH_HASH_CACHE_FIXTURE_H_
