#ifndef TWINNOW_TESTS_SUPPORT_FAILING_PLATFORM_H_
#define TWINNOW_TESTS_SUPPORT_FAILING_PLATFORM_H_

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/platform_wrapper.h"

namespace twinnow::testing {

// The real platform, except that opening a chosen file fails as if it were locked and listing a
// chosen folder fails as if it were unreadable: ways to make a file unhashable or a folder
// unlistable that work for every user, root included. Also follows the privilege calls, which
// the real POSIX backend simply fails, can make text-file writes fail (a full disk) and views
// slow (a slow disk). Says whether every path, or none, lies on a rotational disk, and which
// threads opened files.
class FailingPlatform : public PlatformWrapper {
 public:
  explicit FailingPlatform(Platform& target) : PlatformWrapper(target) {}

  // Opening `path` (plain form) fails from now on.
  void failOpen(const std::u16string& path) { failing_.insert(path); }
  // Listing `folder` (plain form, ending in a separator) fails with access denied.
  void denyListing(const std::u16string& folder) { denied_.insert(folder); }
  // Text-file writes fail once `count` more have succeeded.
  void failWritesAfter(int count) { writesLeft_ = count; }
  // Flushing fails, as a deferred write error would make it.
  bool failFlush = false;

  // Every read call and view takes this long, as on a slow disk; inSlowRead is true meanwhile.
  std::chrono::milliseconds readDelay{0};
  std::atomic<bool> inSlowRead{false};

  // From now on counts every read call and view of an opened file; once `count` have been
  // made, each further one waits until releaseReads(): a disk that stalls in the middle.
  void holdReadsAfter(int count) {
    reads = 0;
    holding = false;
    released_ = false;
    holdAfter_ = count;
  }
  void releaseReads() { released_ = true; }
  std::atomic<int> reads{0};
  // A read or view waits, or has waited.
  std::atomic<bool> holding{false};

  // Opens of the chosen files, all refused.
  std::atomic<int> failedOpens{0};
  // The answer for every path, instead of the real disk's.
  bool rotational = false;
  // What the page cache holds of every opened file, as reads that take only what it holds
  // find: the system's answer, all of it, or none (every such read must wait for the disk).
  enum class Cache { kSystem, kAll, kNone };
  Cache cache = Cache::kSystem;
  // Reads made after the cache had none of them: how many ran at once at the most.
  std::atomic<int> diskReads{0};
  std::atomic<int> mostDiskReadsAtOnce{0};
  // The paths whose disk was asked about, in order.
  std::vector<std::u16string> diskQueries;

  // The privilege adjustments asked for, by name, in order.
  std::vector<std::pair<std::string, std::uint32_t>> adjustments;

  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    if (denied_.count(plain(folder)) != 0) return Status::failure(kErrorAccessDenied);
    return PlatformWrapper::listFolder(folder, listing);
  }

  Status onRotationalDisk(const std::u16string& path, bool* answer) override {
    diskQueries.push_back(path);
    *answer = rotational;
    return Status::success();
  }

  // How often `path` (plain form) was opened for reading so far, refused opens included.
  int opensOf(const std::u16string& path) {
    std::lock_guard lock(mutex_);
    const auto found = opens_.find(path);
    return found == opens_.end() ? 0 : found->second;
  }

  // The threads that opened files for reading so far.
  std::set<std::thread::id> openingThreads() {
    std::lock_guard lock(mutex_);
    return openingThreads_;
  }

  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return open(path, file, [&] { return PlatformWrapper::openForReading(path, file); });
  }
  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return open(path, file, [&] { return PlatformWrapper::openListedFile(path, file); });
  }

  Status openBytes(const std::u16string& path, OpenMode mode,
                   std::unique_ptr<ByteFile>* file) override {
    const Status status = PlatformWrapper::openBytes(path, mode, file);
    if (status.ok()) *file = std::make_unique<CountedFile>(*this, std::move(*file));
    return status;
  }

  // Accepts both privileges by name, so that the calls can be followed.
  Status adjustPrivilege(const std::string& name, std::uint32_t attributes) override {
    if (name != "SeBackupPrivilege" && name != "SeRestorePrivilege") {
      return Status::failure(kErrorNoSuchPrivilege);
    }
    adjustments.emplace_back(name, attributes);
    return Status::success();
  }

 private:
  template <typename Open>
  Status open(const std::u16string& path, std::unique_ptr<ReadableFile>* file, Open realOpen) {
    {
      std::lock_guard lock(mutex_);
      openingThreads_.insert(std::this_thread::get_id());
      ++opens_[plain(path)];
    }
    if (failing_.count(plain(path)) != 0) {
      ++failedOpens;
      return Status::failure(kErrorAccessDenied);
    }
    const Status status = realOpen();
    if (status.ok() && (readDelay.count() > 0 || holdAfter_ >= 0 || cache != Cache::kSystem)) {
      *file = std::make_unique<SlowFile>(*this, std::move(*file));
    }
    return status;
  }

  void passHold() {
    if (holdAfter_ < 0 || ++reads <= holdAfter_) return;
    holding = true;
    while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // A read or view: through the hold, then the delay.
  void passSlowly() {
    passHold();
    if (readDelay.count() == 0) return;
    inSlowRead = true;
    std::this_thread::sleep_for(readDelay);
    inSlowRead = false;
  }

  static std::u16string plain(const std::u16string& path) {
    return path.starts_with(u"\\\\?\\") ? path.substr(4) : path;
  }

  // Writes through the real file until the writes run out.
  class CountedFile final : public ByteFile {
   public:
    CountedFile(FailingPlatform& owner, std::unique_ptr<ByteFile> file)
        : owner_(owner), file_(std::move(file)) {}
    Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
      return file_->read(buffer, size, count);
    }
    Status write(const char* data, std::int64_t size) override {
      if (owner_.writesLeft_ == 0) return Status::failure(kErrorDiskFull);
      if (owner_.writesLeft_ > 0) --owner_.writesLeft_;
      return file_->write(data, size);
    }
    Status flush() override {
      return owner_.failFlush ? Status::failure(kErrorDiskFull) : file_->flush();
    }

   private:
    FailingPlatform& owner_;
    std::unique_ptr<ByteFile> file_;
  };

  // A mapping whose views take their time or are held.
  class SlowMapping final : public FileMapping {
   public:
    SlowMapping(FailingPlatform& owner, std::unique_ptr<FileMapping> mapping)
        : owner_(owner), mapping_(std::move(mapping)) {}
    Status view(std::uint64_t offset, std::uint32_t length,
                std::unique_ptr<MappedView>* view) override {
      owner_.passSlowly();
      return mapping_->view(offset, length, view);
    }

   private:
    FailingPlatform& owner_;
    std::unique_ptr<FileMapping> mapping_;
  };

  class SlowFile final : public ReadableFile {
   public:
    SlowFile(FailingPlatform& owner, std::unique_ptr<ReadableFile> file)
        : owner_(owner), file_(std::move(file)) {}
    Status size(std::uint64_t* size) override { return file_->size(size); }
    Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
      owner_.passSlowly();
      return file_->read(buffer, size, count);
    }
    Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                  std::int64_t* count) override {
      owner_.passSlowly();
      if (owner_.cache != Cache::kNone) return file_->readAt(offset, buffer, size, count);
      // A read that waits for the disk: long enough for others to overlap it if they may.
      const int atOnce = ++owner_.diskReads;
      for (int most = owner_.mostDiskReadsAtOnce;
           atOnce > most && !owner_.mostDiskReadsAtOnce.compare_exchange_weak(most, atOnce);) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const Status status = file_->readAt(offset, buffer, size, count);
      --owner_.diskReads;
      return status;
    }
    Status readAtCached(std::uint64_t offset, char* buffer, std::int64_t size,
                        std::int64_t* count) override {
      switch (owner_.cache) {
        case Cache::kSystem:
          return file_->readAtCached(offset, buffer, size, count);
        case Cache::kAll:
          return readAt(offset, buffer, size, count);
        case Cache::kNone:
          break;
      }
      return Status::failure(kErrorIoPending);
    }
    Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
      const Status status = file_->map(size, mapping);
      if (status.ok()) *mapping = std::make_unique<SlowMapping>(owner_, std::move(*mapping));
      return status;
    }
    Status status(FileStatus* status) override { return file_->status(status); }

   private:
    FailingPlatform& owner_;
    std::unique_ptr<ReadableFile> file_;
  };

  std::mutex mutex_;
  std::set<std::thread::id> openingThreads_;
  std::map<std::u16string, int> opens_;
  std::set<std::u16string> failing_;
  std::set<std::u16string> denied_;
  // Reads and views that pass before the hold; -1 for none.
  int holdAfter_ = -1;
  std::atomic<bool> released_{false};
  // Writes that still succeed (a full disk after that many); -1 for no limit.
  int writesLeft_ = -1;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_FAILING_PLATFORM_H_
