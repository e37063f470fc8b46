#ifndef TWINNOW_TESTS_SEARCH_FAILING_PLATFORM_H_
#define TWINNOW_TESTS_SEARCH_FAILING_PLATFORM_H_

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/platform.h"

namespace twinnow::testing {

// The real platform, except that opening a chosen file fails as if it were locked: a way to
// make a file unhashable that works for every user, root included. Writes and flushes can be
// made to fail too. Also counts the privilege calls, which the real POSIX backend simply fails.
class FailingPlatform : public Platform {
 public:
  explicit FailingPlatform(Platform& inner) : inner_(inner) {}

  // Opening `path` (plain form) fails from now on.
  void failOpen(const std::u16string& path) { failing_.insert(path); }
  // Listing the folder `search` names (plain form + "*") fails with access denied, as for a
  // folder without read permission, which root could still list.
  void denyListing(const std::u16string& folder) { denied_.insert(folder + u"*"); }
  // Byte-file writes fail (a full disk) once `count` more have succeeded.
  void failWritesAfter(int count) { writesLeft_ = count; }

  // Every view takes this long to map, as on a slow disk; inSlowView is true meanwhile.
  std::chrono::milliseconds viewDelay{0};
  std::atomic<bool> inSlowView{false};

  // Flushing fails, as a deferred write error would make it.
  bool failFlush = false;

  // Opens of the chosen files, all refused.
  int failedOpens = 0;
  int tokenOpens = 0;
  int tokenCloses = 0;
  std::vector<std::pair<std::string, std::uint32_t>> adjustments;

  bool isPosix() const override { return inner_.isPosix(); }
  std::uint32_t versionPlatformId() override { return inner_.versionPlatformId(); }
  Handle findFirstFileW(const std::u16string& s, FindData& d) override {
    if (denied(s.starts_with(u"\\\\?\\") ? s.substr(4) : s)) return kInvalidHandle;
    return inner_.findFirstFileW(s, d);
  }
  bool findNextFileW(Handle f, FindData& d) override { return inner_.findNextFileW(f, d); }
  Handle findFirstFileA(const std::string& s, FindData& d) override {
    if (denied(inner_.fromNarrow(s))) return kInvalidHandle;
    return inner_.findFirstFileA(s, d);
  }
  bool findNextFileA(Handle f, FindData& d) override { return inner_.findNextFileA(f, d); }
  bool findClose(Handle f) override { return inner_.findClose(f); }
  std::u16string finalPathNameW(const std::u16string& p) override {
    return inner_.finalPathNameW(p);
  }
  std::string finalPathNameA(const std::string& p) override { return inner_.finalPathNameA(p); }
  std::uint32_t expandEnvironmentStringsW(const std::u16string& s, std::u16string& b,
                                          std::uint32_t n) override {
    return inner_.expandEnvironmentStringsW(s, b, n);
  }
  std::uint32_t expandEnvironmentStringsA(const std::string& s, std::string& b,
                                          std::uint32_t n) override {
    return inner_.expandEnvironmentStringsA(s, b, n);
  }
  bool setEnvironmentVariableW(const std::u16string& n, const std::u16string& v) override {
    return inner_.setEnvironmentVariableW(n, v);
  }
  bool setEnvironmentVariableA(const std::string& n, const std::string& v) override {
    return inner_.setEnvironmentVariableA(n, v);
  }
  std::uint32_t getCurrentDirectoryW(std::uint32_t n, std::u16string& b) override {
    return inner_.getCurrentDirectoryW(n, b);
  }
  std::uint32_t getCurrentDirectoryA(std::uint32_t n, std::string& b) override {
    return inner_.getCurrentDirectoryA(n, b);
  }
  bool setCurrentDirectoryW(const std::u16string& p) override {
    return inner_.setCurrentDirectoryW(p);
  }
  bool setCurrentDirectoryA(const std::string& p) override {
    return inner_.setCurrentDirectoryA(p);
  }
  std::uint32_t getFileAttributesW(const std::u16string& p) override {
    return inner_.getFileAttributesW(p);
  }
  std::uint32_t getFileAttributesA(const std::string& p) override {
    return inner_.getFileAttributesA(p);
  }
  bool setFileAttributesW(const std::u16string& p, std::uint32_t a) override {
    return inner_.setFileAttributesW(p, a);
  }
  bool setFileAttributesA(const std::string& p, std::uint32_t a) override {
    return inner_.setFileAttributesA(p, a);
  }
  bool deleteFileW(const std::u16string& p) override { return inner_.deleteFileW(p); }
  bool deleteFileA(const std::string& p) override { return inner_.deleteFileA(p); }
  Handle createFileW(const std::u16string& p, std::uint32_t a, std::uint32_t s, std::uint32_t d,
                     std::uint32_t f) override {
    if (failing_.count(p.starts_with(u"\\\\?\\") ? p.substr(4) : p) != 0) {
      ++failedOpens;
      return kInvalidHandle;
    }
    return inner_.createFileW(p, a, s, d, f);
  }
  Handle createFileA(const std::string& p, std::uint32_t a, std::uint32_t s, std::uint32_t d,
                     std::uint32_t f) override {
    if (failing_.count(inner_.fromNarrow(p)) != 0) {
      ++failedOpens;
      return kInvalidHandle;
    }
    return inner_.createFileA(p, a, s, d, f);
  }
  std::uint32_t getFileSize(Handle f, std::uint32_t* h) override {
    return inner_.getFileSize(f, h);
  }
  bool closeHandle(Handle h) override {
    if (h == kToken) {
      ++tokenCloses;
      return true;
    }
    return inner_.closeHandle(h);
  }
  Handle createFileMappingA(Handle f, std::uint32_t p, std::uint32_t h, std::uint32_t l) override {
    return inner_.createFileMappingA(f, p, h, l);
  }
  const void* mapViewOfFile(Handle m, std::uint32_t a, std::uint32_t h, std::uint32_t l,
                            std::uint32_t n) override {
    if (viewDelay.count() > 0) {
      inSlowView = true;
      std::this_thread::sleep_for(viewDelay);
      inSlowView = false;
    }
    return inner_.mapViewOfFile(m, a, h, l, n);
  }
  bool unmapViewOfFile(const void* v) override { return inner_.unmapViewOfFile(v); }
  std::uint32_t allocationGranularity() override { return inner_.allocationGranularity(); }
  bool guardViewAccess(const std::function<void()>& r) override {
    return inner_.guardViewAccess(r);
  }
  // A token that accepts both privileges by name, so that the calls can be followed.
  bool openProcessToken(std::uint32_t access, Handle& token) override {
    ++tokenOpens;
    lastAccess = access;
    token = kToken;
    return true;
  }
  bool lookupPrivilegeValueA(const std::string& name, std::uint64_t& luid) override {
    if (name == "SeBackupPrivilege")
      luid = 17;
    else if (name == "SeRestorePrivilege")
      luid = 18;
    else
      return false;
    return true;
  }
  bool adjustTokenPrivileges(Handle token, std::uint64_t luid, std::uint32_t a) override {
    if (token != kToken) return false;
    adjustments.emplace_back(luid == 17 ? "SeBackupPrivilege" : "SeRestorePrivilege", a);
    return true;
  }
  Handle loadLibraryExA(const std::string& n, std::uint32_t f) override {
    return inner_.loadLibraryExA(n, f);
  }
  void* getProcAddress(Handle m, const char* n) override { return inner_.getProcAddress(m, n); }
  bool freeLibrary(Handle m) override { return inner_.freeLibrary(m); }
  std::u16string moduleFileName() override { return inner_.moduleFileName(); }
  bool getFileStatusW(const std::u16string& p, FileStatus& s) override {
    return inner_.getFileStatusW(p, s);
  }
  bool getFileStatusA(const std::string& p, FileStatus& s) override {
    return inner_.getFileStatusA(p, s);
  }
  bool moveFileExW(const std::u16string& f, const std::u16string& t, std::uint32_t l) override {
    return inner_.moveFileExW(f, t, l);
  }
  bool moveFileExA(const std::string& f, const std::string& t, std::uint32_t l) override {
    return inner_.moveFileExA(f, t, l);
  }
  bool flushBytes(Handle f) override { return !failFlush && inner_.flushBytes(f); }
  // A refused listing's error is read once, at once, by the walker.
  std::uint32_t getLastError() override {
    if (!deniedLast_) return inner_.getLastError();
    deniedLast_ = false;
    return kErrorAccessDenied;
  }
  Handle openBytes(const std::u16string& p, OpenMode m) override { return inner_.openBytes(p, m); }
  std::int64_t readBytes(Handle f, char* b, std::int64_t n) override {
    return inner_.readBytes(f, b, n);
  }
  bool writeBytes(Handle f, const char* d, std::int64_t n) override {
    if (writesLeft_ == 0) return false;
    if (writesLeft_ > 0) --writesLeft_;
    return inner_.writeBytes(f, d, n);
  }
  void closeBytes(Handle f) override { inner_.closeBytes(f); }
  std::string toNarrow(const std::u16string& t) override { return inner_.toNarrow(t); }
  std::u16string fromNarrow(std::string_view b) override { return inner_.fromNarrow(b); }

  std::uint32_t lastAccess = 0;

 private:
  static constexpr Handle kToken = 0x7e57;
  static constexpr std::uint32_t kErrorAccessDenied = 5;

  // True, leaving access denied as the last error, when the search text is a denied one.
  bool denied(const std::u16string& search) {
    deniedLast_ = denied_.count(search) != 0;
    return deniedLast_;
  }

  Platform& inner_;
  std::set<std::u16string> failing_;
  std::set<std::u16string> denied_;
  bool deniedLast_ = false;
  int writesLeft_ = -1;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SEARCH_FAILING_PLATFORM_H_
