#ifndef TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/platform.h"

namespace twinnow::testing {

// A scripted Windows machine in memory: drives with a remembered current folder each, network
// shares, "\\?\" and "\\?\UNC\" long paths (NT family only), case-blind names, an environment
// block, files and folders with attributes and content, listings in insertion order, mappings,
// fault injection and a log of every platform call.
//
// Platform id 2 behaves as the NT family (the wide routines); with id 1 (9x) every path and
// text goes through the narrow code page (Latin-1 here, others become "?") and long-path forms
// are not understood, as the narrow routines do not know them.
class FakePlatform : public Platform {
 public:
  // The longest environment expansion, in units including the NUL.
  static constexpr std::uint32_t kMaxExpansion = 32767;

  // One platform call: the operation's name and the path or text it was given as the family's
  // routine sees it (empty for calls on an object).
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
  // The owner's SID a status reports (every entry starts with an empty one); nullopt: the owner
  // cannot be read.
  void setOwner(const std::u16string& path, std::optional<std::string> sid);
  // Every call that names the path, or a path through it, fails with `error`.
  void setError(const std::u16string& path, std::uint32_t error);
  // Only listings of this folder fail, with access denied.
  void denyListing(const std::u16string& path);
  // Everything on the drive ("D:") or share ("\\server\share") lies on a rotational disk;
  // elsewhere the device does not say.
  void setRotational(const std::u16string& driveOrShare);
  // Whether the entry exists, its attributes and content.
  bool exists(const std::u16string& path) const;
  std::uint32_t attributesOf(const std::u16string& path) const;
  std::string contentOf(const std::u16string& path) const;
  // Replaces a file's content (e.g. to truncate it under a mapping).
  void setContent(const std::u16string& path, std::string_view content);

  // The process's current folder, set directly (no length limit); the drive remembers it.
  void setCurrent(const std::u16string& path);
  // A drive's remembered current folder, without switching to it.
  void setDriveFolder(char16_t letter, const std::u16string& path);
  const std::u16string& current() const { return current_; }
  std::u16string driveFolder(char16_t letter) const;

  void setEnv(const std::u16string& name, const std::u16string& value);
  void unsetEnv(const std::u16string& name);
  // The value, or nullptr when unset.
  const std::u16string* env(const std::u16string& name) const;

  void setPlatformId(std::uint32_t id) { platformId_ = id; }
  void setGranularity(std::uint32_t granularity) { granularity_ = granularity; }
  // The error code a successful attribute query reports as left behind by earlier calls.
  void setLeftCode(std::uint32_t code) { leftCode_ = code; }
  // A process of that id runs, for recoverHold.
  void setProcessRunning(std::uint64_t pid) { running_.insert(pid); }
  void setModuleFileName(const std::u16string& path) { moduleFileName_ = path; }
  // A module loadModule and findModule find (by bare name, case-blind) with its routines.
  void addModule(const std::string& name, std::map<std::string, void*> routines = {});

  // The next `times` calls of the operation named `call` ("attributes", "next", "view",
  // "guardViewRead", ...) fail with `error`; times < 0 means every call.
  void failNext(const std::string& call, std::uint32_t error = kErrorAccessDenied, int times = 1);
  void clearFailures() { failures_.clear(); }

  const std::vector<Call>& calls() const { return calls_; }
  // How many calls of the operation named `call` were made.
  int callCount(std::string_view call) const;
  void clearCalls() { calls_.clear(); }
  // Listings, files, mappings, views, modules and text files still open.
  std::size_t openHandles() const { return openObjects_; }
  std::size_t openViews() const { return views_.size(); }
  // Attributes the last adjustPrivilege gave the named privilege (-1 when never).
  std::int64_t privilegeAttributes(const std::string& name) const;

  // --- Platform ----------------------------------------------------------------------------
  bool isPosix() const override { return false; }
  std::uint32_t platformId() override;
  Status listFolder(const std::u16string& folder, std::unique_ptr<FolderListing>* listing) override;
  // "\\?\C:\a" or "\\?\UNC\server\share\a"; the 9x family has no such service.
  Status finalPath(const std::u16string& path, std::u16string* resolved) override;
  Status expandEnvironment(const std::u16string& text, std::uint32_t* room,
                           std::u16string* expanded) override;
  Status setEnvironmentVariable(const std::u16string& name, const std::u16string& value) override;
  Status currentFolder(std::u16string* folder) override;
  Status setCurrentFolder(const std::u16string& path) override;
  Status attributes(const std::u16string& path, std::uint32_t* attributes) override;
  Status setAttributes(const std::u16string& path, std::uint32_t attributes) override;
  Status deleteFile(const std::u16string& path) override;
  Status removeFolder(const std::u16string& path) override;
  Status fileStatus(const std::u16string& path, FileStatus* status) override;
  Status renameOver(const std::u16string& from, const std::u16string& to) override;
  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override;
  // As openForReading (CreateFile asks nothing more), logged under its own name.
  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override;
  // As openForReading, folders refused; the fake knows no sharing.
  Status openForComparing(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override;
  // Holds the entry itself: a delete through the hold removes it wherever it has gone since,
  // read-only or not, and so does a move to the trash, which the fake has none of ("heldTrash"
  // is logged; script failNext for a system without one); a link or folder cannot be held.
  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override;
  // A hold folder goes as the real backends' do; its process runs when setProcessRunning named
  // it. Logged as "recoverHold" with the hold folder's path.
  Status recoverHold(const std::u16string& folder, const std::u16string& name,
                     RecoveredHold* out) override;
  // The 9x family cannot tell.
  Status onRotationalDisk(const std::u16string& path, bool* rotational) override;
  std::uint32_t allocationGranularity() override;
  Status guardViewRead(const std::function<void()>& readView) override;
  Status adjustPrivilege(const std::string& name, std::uint32_t attributes) override;
  Status findModule(const std::string& name) override;
  Status loadModule(const std::string& name, std::unique_ptr<LoadedModule>* module) override;
  std::u16string moduleFileName() override;
  // "error N".
  std::u16string describe(const Status& failure) override;
  Status openBytes(const std::u16string& path, OpenMode mode,
                   std::unique_ptr<ByteFile>* file) override;
  std::string toNarrow(const std::u16string& text) override;
  std::u16string fromNarrow(std::string_view bytes) override;

  // --- For the fake's own objects ----------------------------------------------------------
  struct Node;
  struct Lookup;
  class View;
  // Logs the call; a failure when one is scripted for it.
  Status enter(const char* name, const std::u16string& argument = {});
  void objectOpened() { ++openObjects_; }
  void objectClosed() { --openObjects_; }
  void viewOpened(View* view) {
    std::lock_guard lock(mutex_);
    views_.insert(view);
  }
  void viewClosed(View* view) {
    std::lock_guard lock(mutex_);
    views_.erase(view);
  }
  std::uint32_t granularity() const { return granularity_; }
  // A file object over the entry, as an open of its path gives.
  std::unique_ptr<ReadableFile> openNode(std::shared_ptr<Node> node);

 private:
  struct Resolved;

  bool wide() const { return (platformId_ & 2u) != 0; }
  // The text as the family's routine receives it: narrow texts pass through the code page.
  std::u16string seen(const std::u16string& text);
  // Windows' full-path rules: long prefixes (NT only), "/" as "\", drive-relative and
  // root-relative names, folding; plain paths of 260 units or more fail.
  Resolved resolve(const std::u16string& path, bool longForms, bool limitLength = true) const;
  static Resolved failed(std::uint32_t error);
  // Both opens for reading, logged as `call`.
  Status openFile(const char* call, const std::u16string& path,
                  std::unique_ptr<ReadableFile>* file);
  static std::shared_ptr<Node> childNamed(const Node& folder, const std::u16string& name);
  Lookup lookup(const std::u16string& path) const;
  std::shared_ptr<Node> rootOf(const std::u16string& head) const;
  std::shared_ptr<Node> ensure(const std::u16string& path, bool folder);
  std::shared_ptr<Node> existing(const std::u16string& path) const;
  std::u16string expand(const std::u16string& source, bool& ok) const;

  std::uint32_t platformId_;
  std::uint32_t granularity_ = 65536;
  std::uint32_t leftCode_ = 0;
  std::u16string moduleFileName_ = u"C:\\Program Files\\Twinnow\\twinnow.exe";
  std::map<char16_t, std::shared_ptr<Node>> drives_;
  std::map<std::u16string, std::shared_ptr<Node>> shares_;  // keyed case-folded
  std::map<char16_t, std::u16string> driveFolders_;
  std::set<std::u16string> rotational_;
  std::set<std::uint64_t> running_;  // drives and shares, case-folded
  std::u16string current_;
  bool currentLong_ = false;  // set through a long-path form, reported in it
  std::vector<std::pair<std::u16string, std::u16string>> environment_;
  std::map<std::string, std::pair<std::uint32_t, int>> failures_;
  // Reading operations may run on several threads at once, as on a real platform: the call
  // log, the scripted failures and the open views are changed under this lock.
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::set<View*> views_;
  std::atomic<std::size_t> openObjects_ = 0;
  std::map<std::string, std::map<std::string, void*>> modules_;  // keyed lower-case
  std::map<std::string, std::uint32_t> privileges_;              // keyed lower-case
  std::uint64_t nextNodeId_ = 1;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_H_
