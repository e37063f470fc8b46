#ifndef TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/platform.h"

namespace twinnow::testing {

// A scripted Windows machine in memory: drives with a remembered current folder each, network
// shares, "\\?\" and "\\?\UNC\" long paths (wide routines only), case-blind names, an
// environment block, files and folders with attributes and content, enumeration in insertion
// order, file mappings, fault injection and a log of every platform call.
//
// Platform id 2 behaves as the NT family; with id 1 (9x) every wide routine fails with error
// 120, as those routines do not exist there, so a test sees a wrong-family call at once.
// Narrow texts are Latin-1. Successful calls leave the last error as it was, as Win32 does.
class FakePlatform : public Platform {
 public:
  static constexpr std::uint32_t kErrorFileNotFound = 2;
  static constexpr std::uint32_t kErrorPathNotFound = 3;
  static constexpr std::uint32_t kErrorAccessDenied = 5;
  static constexpr std::uint32_t kErrorInvalidHandle = 6;
  static constexpr std::uint32_t kErrorNoMoreFiles = 18;
  static constexpr std::uint32_t kErrorFileExists = 80;
  static constexpr std::uint32_t kErrorInvalidParameter = 87;
  static constexpr std::uint32_t kErrorCallNotImplemented = 120;
  static constexpr std::uint32_t kErrorFileInvalid = 1006;
  static constexpr std::uint32_t kErrorMappedAlignment = 1132;
  // The longest environment expansion, in units including the NUL.
  static constexpr std::uint32_t kMaxExpansion = 32767;

  // One platform call: the routine's name and the path or text it was given (empty for
  // routines that take a handle).
  struct Call {
    std::string name;
    std::u16string argument;
  };

  // Starts with drive C: (root current) and no environment.
  explicit FakePlatform(std::uint32_t platformId = 2);
  ~FakePlatform() override;

  // --- Scripting -------------------------------------------------------------------------
  // Paths are plain absolute texts ("C:\a", "\\server\share\a"); missing parents, drives and
  // shares are created. Both return false when the path cannot name an entry.
  void addDrive(char16_t letter);
  // `share` is "\\server\share".
  void addShare(const std::u16string& share);
  bool addFolder(const std::u16string& path, std::uint32_t attributes = kAttrDirectory);
  bool addFile(const std::u16string& path, std::string_view content = {},
               std::uint32_t attributes = kAttrNormal);
  // A folder entry that leads to the folder `target` (a link or junction).
  bool addFolderLink(const std::u16string& path, const std::u16string& target);
  // Reported size without content (views read zeros past the content).
  void setSize(const std::u16string& path, std::uint64_t size);
  void setTimes(const std::u16string& path, std::uint64_t creation, std::uint64_t lastAccess,
                std::uint64_t lastWrite);
  // Every call that names the path, or a path through it, fails with `error`.
  void setError(const std::u16string& path, std::uint32_t error);
  // Only enumerations of this folder fail, with access denied.
  void denyListing(const std::u16string& path);
  // Whether the entry exists, its attributes and content.
  bool exists(const std::u16string& path) const;
  std::uint32_t attributesOf(const std::u16string& path) const;
  std::string contentOf(const std::u16string& path) const;
  // Replaces a file's content (e.g. to truncate it under a mapping).
  void setContent(const std::u16string& path, std::string_view content);

  // The process's current folder, set directly (no length limit); the drive remembers it.
  void setCurrentFolder(const std::u16string& path);
  // A drive's remembered current folder, without switching to it.
  void setDriveFolder(char16_t letter, const std::u16string& path);
  const std::u16string& currentFolder() const { return current_; }
  std::u16string driveFolder(char16_t letter) const;

  void setEnv(const std::u16string& name, const std::u16string& value);
  void unsetEnv(const std::u16string& name);
  // The value, or nullptr when unset.
  const std::u16string* env(const std::u16string& name) const;

  void setPlatformId(std::uint32_t id) { platformId_ = id; }
  void setGranularity(std::uint32_t granularity) { granularity_ = granularity; }
  void setLastError(std::uint32_t error) { lastError_ = error; }
  void setModuleFileName(const std::u16string& path) { moduleFileName_ = path; }
  // A module loadLibraryExA finds (by bare name, case-blind) with its exported symbols.
  void addModule(const std::string& name, std::map<std::string, void*> symbols = {});

  // The next `times` calls of the routine named `call` ("getFileAttributesW", "findNextFileW",
  // "mapViewOfFile", "guardViewAccess", ...) fail with `error`; times < 0 means every call.
  void failNext(const std::string& call, std::uint32_t error = kErrorAccessDenied, int times = 1);
  void clearFailures() { failures_.clear(); }

  const std::vector<Call>& calls() const { return calls_; }
  // How many calls of the routine named `call` were made.
  int callCount(std::string_view call) const;
  void clearCalls() { calls_.clear(); }
  // Handles, mappings and views still open.
  std::size_t openHandles() const;
  std::size_t openViews() const { return views_.size(); }
  // Attributes the last adjustTokenPrivileges gave the named privilege (-1 when never).
  std::int64_t privilegeAttributes(const std::string& name) const;

  // --- Platform ----------------------------------------------------------------------------
  bool isPosix() const override { return false; }
  std::uint32_t versionPlatformId() override;

  Handle findFirstFileW(const std::u16string& search, FindData& data) override;
  bool findNextFileW(Handle find, FindData& data) override;
  Handle findFirstFileA(const std::string& search, FindData& data) override;
  bool findNextFileA(Handle find, FindData& data) override;
  bool findClose(Handle find) override;

  // The entry's own path, every link on the way resolved: "\\?\C:\a" or
  // "\\?\UNC\server\share\a" from the wide routine, plain from the narrow one; neither exists on
  // the 9x family.
  std::u16string finalPathNameW(const std::u16string& path) override;
  std::string finalPathNameA(const std::string& path) override;

  std::uint32_t expandEnvironmentStringsW(const std::u16string& source, std::u16string& buffer,
                                          std::uint32_t size) override;
  std::uint32_t expandEnvironmentStringsA(const std::string& source, std::string& buffer,
                                          std::uint32_t size) override;
  bool setEnvironmentVariableW(const std::u16string& name, const std::u16string& value) override;
  bool setEnvironmentVariableA(const std::string& name, const std::string& value) override;

  std::uint32_t getCurrentDirectoryW(std::uint32_t size, std::u16string& buffer) override;
  std::uint32_t getCurrentDirectoryA(std::uint32_t size, std::string& buffer) override;
  bool setCurrentDirectoryW(const std::u16string& path) override;
  bool setCurrentDirectoryA(const std::string& path) override;

  std::uint32_t getFileAttributesW(const std::u16string& path) override;
  std::uint32_t getFileAttributesA(const std::string& path) override;
  bool setFileAttributesW(const std::u16string& path, std::uint32_t attributes) override;
  bool setFileAttributesA(const std::string& path, std::uint32_t attributes) override;
  bool deleteFileW(const std::u16string& path) override;
  bool deleteFileA(const std::string& path) override;
  Handle createFileW(const std::u16string& path, std::uint32_t access, std::uint32_t shareMode,
                     std::uint32_t disposition, std::uint32_t flags) override;
  Handle createFileA(const std::string& path, std::uint32_t access, std::uint32_t shareMode,
                     std::uint32_t disposition, std::uint32_t flags) override;
  std::uint32_t getFileSize(Handle file, std::uint32_t* sizeHigh) override;
  bool closeHandle(Handle handle) override;

  Handle createFileMappingA(Handle file, std::uint32_t protect, std::uint32_t sizeHigh,
                            std::uint32_t sizeLow) override;
  const void* mapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                            std::uint32_t offsetLow, std::uint32_t length) override;
  bool unmapViewOfFile(const void* view) override;
  std::uint32_t allocationGranularity() override;
  bool guardViewAccess(const std::function<void()>& readView) override;

  bool openProcessToken(std::uint32_t access, Handle& token) override;
  bool lookupPrivilegeValueA(const std::string& name, std::uint64_t& luid) override;
  bool adjustTokenPrivileges(Handle token, std::uint64_t luid, std::uint32_t attributes) override;

  Handle loadLibraryExA(const std::string& name, std::uint32_t flags) override;
  void* getProcAddress(Handle module, const char* name) override;
  bool freeLibrary(Handle module) override;
  std::u16string moduleFileName() override;

  // --- Wipe checks and replacing written files ---
  bool getFileStatusW(const std::u16string& path, FileStatus& status) override;
  bool getFileStatusA(const std::string& path, FileStatus& status) override;
  bool moveFileExW(const std::u16string& from, const std::u16string& to,
                   std::uint32_t flags) override;
  bool moveFileExA(const std::string& from, const std::string& to, std::uint32_t flags) override;
  bool flushBytes(Handle file) override;

  std::uint32_t getLastError() override;

  Handle openBytes(const std::u16string& path, OpenMode mode) override;
  std::int64_t readBytes(Handle file, char* buffer, std::int64_t size) override;
  bool writeBytes(Handle file, const char* data, std::int64_t size) override;
  void closeBytes(Handle file) override;

  std::string toNarrow(const std::u16string& text) override;
  std::u16string fromNarrow(std::string_view bytes) override;

 private:
  struct Node;
  struct Object;
  struct View;
  struct Resolved;
  struct Lookup;

  void log(const char* name, const std::u16string& argument);
  // True (with the last error set) when a failure is scripted for the call.
  bool injected(const char* name);
  // Wide routines do not exist on the 9x family.
  bool wideMissing();
  // Windows' full-path rules: long prefixes (wide only), "/" as "\", drive-relative and
  // root-relative names, folding; plain paths of 260 units or more fail.
  Resolved resolve(const std::u16string& path, bool wide, bool limitLength = true) const;
  static Resolved failed(std::uint32_t error);
  // The entry of `folder` with this name, case-blind; nullptr when there is none.
  static std::shared_ptr<Node> childNamed(const Node& folder, const std::u16string& name);
  Lookup lookup(const std::u16string& path, bool wide) const;
  std::shared_ptr<Node> rootOf(const std::u16string& head) const;
  std::shared_ptr<Node> ensure(const std::u16string& path, bool folder);
  std::shared_ptr<Node> existing(const std::u16string& path) const;
  std::u16string expand(const std::u16string& source, bool& ok) const;
  Handle addObject(std::unique_ptr<Object> object);
  Object* object(Handle handle, int kind);

  Handle findFirst(const std::u16string& search, FindData& data, bool wide);
  std::u16string finalPath(const std::u16string& path, bool wide);
  bool findNext(Handle find, FindData& data, bool wide);
  std::uint32_t getAttributes(const std::u16string& path, bool wide);
  bool setAttributes(const std::u16string& path, std::uint32_t attributes, bool wide);
  bool remove(const std::u16string& path, bool wide);
  Handle create(const std::u16string& path, std::uint32_t access, std::uint32_t disposition,
                std::uint32_t flags, bool wide);
  bool setCurrent(const std::u16string& path, bool wide);
  bool status(const std::u16string& path, FileStatus& status, bool wide);
  bool move(const std::u16string& from, const std::u16string& to, std::uint32_t flags, bool wide);

  std::uint32_t platformId_;
  std::uint32_t granularity_ = 65536;
  std::uint32_t lastError_ = 0;
  std::u16string moduleFileName_ = u"C:\\Program Files\\Twinnow\\twinnow.exe";
  std::map<char16_t, std::shared_ptr<Node>> drives_;
  std::map<std::u16string, std::shared_ptr<Node>> shares_;  // keyed case-folded
  std::map<char16_t, std::u16string> driveFolders_;
  std::u16string current_;
  bool currentLong_ = false;  // set through a long-path form, reported in it
  std::vector<std::pair<std::u16string, std::u16string>> environment_;
  std::map<std::string, std::pair<std::uint32_t, int>> failures_;
  std::vector<Call> calls_;
  std::map<Handle, std::unique_ptr<Object>> objects_;
  std::map<const void*, std::unique_ptr<View>> views_;
  std::map<std::string, std::map<std::string, void*>> modules_;  // keyed lower-case
  std::map<std::uint64_t, std::uint32_t> privileges_;
  Handle nextHandle_ = 0x40;
  std::uint64_t nextNodeId_ = 1;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_H_
