#ifndef TWINNOW_FILES_PLATFORM_H_
#define TWINNOW_FILES_PLATFORM_H_

// The one place that calls the operating system for files: the services the walker, path
// normalisation, the file-system layer, hashing, the privileges and the module check use, each
// named for what it does. Every operation gives its outcome as a Status (Win32 error codes on
// every backend); there is no last-error state. Files, mappings, views, listings and modules
// are objects that own their system handle and release it when they go.
//
// Paths are UTF-16 texts, absolute, in the form the file-system layer chose (long-path form on
// the NT family). The backend (posix/ or win32/, chosen at build time) converts them: the
// Win32 backend picks the wide or narrow routines by its family, the POSIX one encodes UTF-8.
//
// Threads: each comment says whether several threads may call the operation at once. An object
// (listing, file, mapping, view, module) is used by one thread at a time; different objects,
// even of one file, by as many as like. The current folder and the environment belong to the
// process: changing them while other threads resolve paths gives those threads either state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "files/win32_codes.h"
#include "util/byte_files.h"
#include "util/status.h"

namespace twinnow {

// Identity of a file-system object where the platform has one (device and inode on POSIX,
// volume serial and file index on Windows).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool known = false;
  bool operator==(const FileIdentity&) const = default;
};

// One entry of a folder as the listing reports it.
struct FolderEntry {
  std::uint32_t attributes = 0;
  // FILETIME units: 100-nanosecond intervals since 1601-01-01 UTC.
  std::uint64_t creationTime = 0;
  std::uint64_t lastAccessTime = 0;
  std::uint64_t lastWriteTime = 0;
  // When its status last changed (POSIX ctime), FILETIME units; 0 where the listing gives none
  // (the Windows families).
  std::uint64_t changeTime = 0;
  std::uint64_t size = 0;
  // The entry's own name, at most 260 characters (the system's name field).
  std::u16string name;
  // The entry itself (for a link to a folder, the folder it leads to); unknown where the
  // platform gives none.
  FileIdentity id;
};

// What a platform keeps for one run's reads of listed files (Platform::listedFolders): handles
// of their folders, so that each file is opened by its name in its folder. Several threads at
// once; whatever it holds is closed when it goes.
class ListedFolders {
 public:
  virtual ~ListedFolders() = default;
};

// An open folder that its subfolders can be opened from by name (Platform::listSubfolder), so
// that the system looks up one name instead of every folder on the way down. Closed when the
// last holder lets go. Shared by any number of threads.
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
};

// The entries of one folder, in the order the system gives them. Closes its enumeration when
// it goes.
class FolderListing {
 public:
  explicit FolderListing(FileIdentity folder) : folder_(folder) {}
  virtual ~FolderListing() = default;
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // A handle of the folder being listed, for listing its subfolders; the same one on every
  // call. Null where the platform has none, or where the process is short of open files (the
  // handle holds one open until it goes).
  virtual std::shared_ptr<const FolderHandle> handle() { return nullptr; }
  // Lends the open folder to `folders` (Platform::listedFolders) for opening its files by name
  // until the table goes, where the platform keeps such handles and the table has room, so that
  // the reads open no folder again; by default nothing. By the listing's thread.
  virtual void keepFolderIn(ListedFolders* /*folders*/) {}

  // The next entry (".", ".." included where the system reports them) into `*entry`; false at
  // the end and on any failure, after which the listing gives nothing more.
  virtual bool next(FolderEntry* entry) = 0;
  // Why next gave false: success at the end of the folder, else the failure that cut the
  // listing short.
  const Status& ending() const { return ending_; }
  // The folder being listed; unknown where the platform cannot tell.
  const FileIdentity& folder() const { return folder_; }

 protected:
  void end(Status why) { ending_ = why; }

 private:
  FileIdentity folder_;
  Status ending_;
};

// Who owns a file and what others may do with it, as far as the platform tells: on POSIX the
// owner's and group's ids and the permission bits (st_mode & 07777); on the NT family the
// owner's SID alone (its bytes; empty where the file system keeps no owners, as FAT and the 9x
// family), the other fields 0.
struct FileOwnership {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;
  std::string sid;
  // False where the platform keeps owners but could not read this file's (access denied).
  bool known = false;
  bool operator==(const FileOwnership&) const = default;
};

// What a path names at the moment of asking, links followed: for the checks before a wipe.
struct FileStatus {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;  // FILETIME units, as FolderEntry's
  FileIdentity id;
  // When its status last changed (POSIX ctime), FILETIME units; 0 where the platform gives
  // none. Two names with the same file number and change time are one file seen twice, even
  // where two mounts give it two device numbers.
  std::uint64_t changeTime = 0;
  // A file of its own content: no folder, link, junction, pipe or device.
  bool regular = false;
  // Who may read and change it: what a hard link would give the other name too.
  FileOwnership ownership;
};

// A read-only view of a range of a mapped file. Unmapped when it goes.
class MappedView {
 public:
  MappedView(const void* data, std::uint32_t length) : data_(data), length_(length) {}
  virtual ~MappedView() = default;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  // The view's bytes. Read them only inside Platform::guardViewRead: the file may shrink
  // under the mapping.
  const void* data() const { return data_; }
  std::uint32_t length() const { return length_; }

 private:
  const void* data_;
  std::uint32_t length_;
};

// A read-only mapping of a whole file. It stays valid when the file object goes. Closed when
// it goes. One thread at a time; views of it may be read on other threads.
class FileMapping {
 public:
  virtual ~FileMapping() = default;
  // A view of [offset, offset + length), owned by the caller; it stays valid when the mapping
  // goes. `offset` must be a multiple of the allocation granularity; a view reaching past the
  // mapping fails. Failure leaves `*view` empty.
  virtual Status view(std::uint64_t offset, std::uint32_t length,
                      std::unique_ptr<MappedView>* view) = 0;
};

// A file opened for reading, shared for reading, writing and deleting with other programs, for
// sequential reading with backup semantics (folders open too). Closed when it goes. One thread
// at a time; other threads open their own.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file's size in bytes now. On failure `*size` is what the system answered.
  virtual Status size(std::uint64_t* size) = 0;
  // Reads up to `size` bytes from where the last read ended (the start at first); `*count` is
  // 0 at the end. A read may come back short before the end.
  virtual Status read(char* buffer, std::int64_t size, std::int64_t* count) = 0;
  // Reads up to `size` bytes from `offset`, as read does from where it stands; `*count` is 0 at
  // or past the end. Where read goes on afterwards is not said.
  virtual Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                        std::int64_t* count) = 0;
  // A read-only mapping of the first `size` bytes (the whole file). An empty file cannot be
  // mapped. Failure leaves `*mapping` empty.
  virtual Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) = 0;
  // What the open file is now, whatever its path names meanwhile.
  virtual Status status(FileStatus* status) = 0;
  // Reads as readAt does, but only what the page cache holds, never waiting for the disk: fails
  // with kErrorIoPending when the first byte is not there (a later one ends the read short),
  // and with kErrorNotSupported where the platform cannot tell (then every read must be taken
  // as one that reaches the disk).
  virtual Status readAtCached(std::uint64_t /*offset*/, char* /*buffer*/, std::int64_t /*size*/,
                              std::int64_t* /*count*/) {
    return Status::failure(kErrorNotSupported);
  }
};

// One file of Platform::readListedFiles: what to read, and what came of it.
struct ListedRead {
  std::u16string path;
  // Room for `length` bytes.
  char* buffer = nullptr;
  std::int64_t length = 0;
  // Whether the file opened, the bytes read, and the open's or the read's failure.
  bool opened = false;
  std::int64_t count = 0;
  Status status;
  // Whether it was opened by its name in the very folder the walk listed it from (a folder the
  // listing lent to the run's table), not looked up by a path again: then what was read is the
  // listed file, or a file that took its name since, which changed the listed file's status.
  // False for every other open, which a folder swapped by rename may have led to another file.
  bool inListedFolder = false;
};

// A file held for deleting or trashing (Platform::holdFile): while it is held, nothing that changes
// what a path names can swap another file in for it, so that what was checked is what goes. POSIX
// moves the file into a private folder beside it, or where no such folder can be made (a full
// disk) keeps it open under its name and checks the name right before acting by it; the NT
// family keeps it open with delete access, sharing only reading; the 9x family has no way to
// hold and only names the path.
// One thread at a time. A file neither removed, trashed nor released is released when the
// object goes.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  HeldFile() = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // What is held, links not followed (a link is held as itself, and is not `regular`).
  virtual Status status(FileStatus* status) = 0;
  // The held file opened for reading its content; fails for anything but a regular file.
  virtual Status openForReading(std::unique_ptr<ReadableFile>* file) = 0;
  // Deletes the held file: its name is gone once this succeeds. On failure the file is still
  // held, with its attributes as they were; release it. kErrorFileInvalid, nothing deleted,
  // where a hold that left the file under its name finds the name leading elsewhere now.
  virtual Status remove() = 0;
  // Puts the file back as it was found. When its name has been taken meanwhile the file is left
  // where it is held, under a name of its own, and `*leftAt` names that place (empty
  // otherwise); nothing is ever put back over another file.
  virtual Status release(std::u16string* leftAt) = 0;
  // Moves the held file into the user's trash (the freedesktop.org trash on POSIX, the Recycle
  // Bin on Windows), from where the user can restore it: its name is gone once this succeeds,
  // and `*trashedAt` names where it lies now (empty where the system does not tell). Fails with
  // kErrorNotSupported, nothing changed, where no trash can take it; with kErrorFileInvalid
  // where the hold had to let the file go first and its path then named another file. On any
  // failure the file is still held, or where it was found; release it.
  virtual Status trash(std::u16string* trashedAt) = 0;

  // --- Replacing a verified duplicate by the copy that stays ---------------------------------
  // Both take the copy that stays as `keptPath` (the form Platform's paths take) and `kept`, its
  // status as it was verified: they act only on the file `keptPath` names if it still has that
  // identity, size and time (else kErrorFileInvalid, nothing changed). Besides, both fail with
  // nothing changed and the file still held (release it): kErrorNotSameDevice when the two lie
  // on different file systems or mounts, kErrorNotSupported where the system or the file
  // system cannot do it; any other failure is the system's.

  // Gives the held file's name to the copy that stays, as a new hard link of that very file
  // (not of whatever its path names later), then deletes the held file. Never replaces what has
  // taken the name meanwhile: the link fails then (file exists) and the held file stays held.
  // The name gets the kept copy's owner and permissions, so the caller compares them with the
  // held file's first; the copy that stays must still have those of `kept` (else
  // kErrorFileInvalid), where the platform can read them. When the copy that stays changes just
  // after the link is made, the link stays and the held file is not deleted (kErrorFileInvalid):
  // released, it is left aside.
  virtual Status replaceByLink(const std::u16string& /*keptPath*/, const FileStatus& /*kept*/) {
    return Status::failure(kErrorNotSupported);
  }
  // Gives the held file's name to a new symbolic link whose text is `linkText` (the kept copy's
  // path, or that path relative to the held file's folder), then deletes the held file. The
  // link must lead to the copy that stays, still as `kept` says (else kErrorFileInvalid;
  // nothing is made when it is so already before). Never replaces what has taken the name
  // meanwhile (the held file stays held). As with replaceByLink, a kept copy changed just after
  // the link is made leaves the link and the held file (kErrorFileInvalid): released, it is left
  // aside. Fails with the system's reason where this process may not make such links.
  virtual Status replaceBySymlink(const std::u16string& /*linkText*/,
                                  const std::u16string& /*keptPath*/, const FileStatus& /*kept*/) {
    return Status::failure(kErrorNotSupported);
  }
  // Makes the held file share its blocks with the copy that stays, keeping its content, name
  // and modification time; it is still held afterwards (release it). Where the system compares
  // the two itself it does so and fails with kErrorFileInvalid, nothing changed, when they
  // differ; elsewhere the held file's content is replaced by the kept copy's, so only after the
  // caller's own comparison.
  virtual Status shareBlocks(const std::u16string& /*keptPath*/, const FileStatus& /*kept*/) {
    return Status::failure(kErrorNotSupported);
  }
};

// What Platform::recoverHold found of an entry whose name is a hold folder's (hold_name.h),
// and what it did.
struct RecoveredHold {
  enum class Outcome {
    kNotHold,   // no hold folder after all (a file, a link): an entry like any other
    kLive,      // the run that made it is still going: left alone
    kRemoved,   // empty, or gone meanwhile: nothing of it is left
    kRestored,  // the held file is back under its name, and the hold folder gone
    kLeft,      // the held file stays where it is held: its name is taken, or it cannot move
  };
  Outcome outcome = Outcome::kNotHold;
  // kRestored and kLeft: the held file's own name; empty when the hold could not be read or
  // does not hold one file alone.
  std::u16string name;
  // kLeft: where the held file lies (where it cannot be read, the hold folder, ending in a
  // separator).
  std::u16string leftAt;
  // kLeft: why it could not be put back: kErrorFileExists when its name is taken,
  // kErrorDirectory when the hold holds anything but one file.
  Status why;
  // kRestored: the file as a listing of its folder reports it now.
  FolderEntry restored;
};

// A loaded module (library). Freed when it goes.
class LoadedModule {
 public:
  virtual ~LoadedModule() = default;
  // The exported routine's address, nullptr when the module has none of that name.
  virtual void* routine(const char* name) = 0;
};

class Platform : public ByteFiles {
 public:
  ~Platform() override = default;

  // --- Family ----------------------------------------------------------------------------
  // True on POSIX systems, whose path rules differ from the Windows families'. Any thread.
  virtual bool isPosix() const = 0;
  // GetVersionExA's dwPlatformId: 2 NT family, 1 9x family; 0 on POSIX. Any thread.
  virtual std::uint32_t platformId() = 0;

  // --- Folders ---------------------------------------------------------------------------
  // Opens the listing of `folder` (ending in the family's separator), every entry; the caller
  // owns it. Failure (missing, not a folder, access denied, path too long; 3, 5, 206 and others)
  // leaves `*listing` empty. Several threads at once.
  virtual Status listFolder(const std::u16string& folder,
                            std::unique_ptr<FolderListing>* listing) = 0;
  // Opens the listing of `folder` as listFolder does, where `parent` (from the listing of the
  // folder that holds it; may be null) lets the system find it by its own name, the last
  // `nameLength` characters before the final separator. `link`: the entry was listed as a
  // link to a folder, which is followed; any other entry must be the folder itself. Whatever
  // fails by name (a descriptor limit included) is opened by the whole path, so the outcome is
  // listFolder's. Several threads at once.
  virtual Status listSubfolder(const std::shared_ptr<const FolderHandle>& /*parent*/,
                               const std::u16string& folder, std::size_t /*nameLength*/,
                               bool /*link*/, std::unique_ptr<FolderListing>* listing) {
    return listFolder(folder, listing);
  }

  // Where `path` (an existing folder or file) really is, every link and junction on the way
  // resolved, in the family's form (long-path form on NT). Fails where the system cannot tell
  // (the 9x family, NT before Vista) and for a missing path. Several threads at once.
  virtual Status finalPath(const std::u16string& path, std::u16string* resolved) = 0;

  // --- Environment and current folder ------------------------------------------------------
  // `text` with every %NAME% of a set variable replaced by its value; unset references stay.
  // `*room` is the room in characters to try first; it is set to what the expansion needed
  // (including the NUL), so that the next call can start from there. Failure when the result
  // would be too long; `*expanded` is then unchanged. Several threads at once, as long as none
  // sets a variable.
  virtual Status expandEnvironment(const std::u16string& text, std::uint32_t* room,
                                   std::u16string* expanded) = 0;
  // Sets a variable of this process; fails for an empty name or one holding "=". One thread,
  // while no other expands.
  virtual Status setEnvironmentVariable(const std::u16string& name,
                                        const std::u16string& value) = 0;
  // The process's current folder as the system reports it (on the NT family possibly in
  // long-path form), without a trailing separator except at a root. Several threads at once.
  virtual Status currentFolder(std::u16string* folder) = 0;
  // Makes `path` the current folder; on Windows a drive alone ("D:") switches to that drive's
  // remembered current folder. Fails (not found, not a folder) leaving the current folder as it
  // was. One thread, while no other resolves a relative path.
  virtual Status setCurrentFolder(const std::u16string& path) = 0;

  // --- Attributes, deleting, opening ------------------------------------------------------
  // The attribute bits of what `path` names; kInvalidAttributes with the failure (2 not found,
  // 3 path not found, 5 access denied, ...). A success carries the error code the system left
  // behind (normally 0). Several threads at once.
  virtual Status attributes(const std::u16string& path, std::uint32_t* attributes) = 0;
  // Sets the attribute bits (kAttrReadOnly, kAttrNormal; on POSIX the owner's write permission).
  // Several threads at once, on different paths.
  virtual Status setAttributes(const std::u16string& path, std::uint32_t attributes) = 0;
  // Deletes a file; fails for a folder, and for a read-only file on Windows. Several threads at
  // once, on different paths.
  virtual Status deleteFile(const std::u16string& path) = 0;
  // What `path` names now, links followed (GetFileInformationByHandle on an object opened
  // without access; stat on POSIX); `*status` is unchanged on failure. Several threads at once.
  virtual Status fileStatus(const std::u16string& path, FileStatus* status) = 0;
  // Renames `from` to `to`, replacing an existing `to` (in one step where the system can), so
  // that the file in its place keeps the replaced one's permissions (and owner and group, as
  // far as this user may set them; on Windows its attributes and security). On failure both
  // stay where they were. One thread per pair of paths.
  virtual Status renameOver(const std::u16string& from, const std::u16string& to) = 0;
  // Opens an existing file (or folder) for reading; see ReadableFile. The caller owns the file.
  // Failure (missing, locked against reading, not a file or folder) leaves `*file` empty.
  // Several threads at once, also on one path.
  virtual Status openForReading(const std::u16string& path,
                                std::unique_ptr<ReadableFile>* file) = 0;
  // Opens a regular file to compare it with a held one: on the NT family others may still read
  // it but no longer write or delete it while it is open, and a held file (HeldFile) cannot be
  // opened so, so that a held file reached again under another name fails (sharing violation).
  // POSIX has no such sharing: there it opens as openForReading does, folders refused. Several
  // threads at once.
  virtual Status openForComparing(const std::u16string& path,
                                  std::unique_ptr<ReadableFile>* file) = 0;
  // Takes hold of the file `path` names for deleting it (see HeldFile). Fails, with nothing
  // changed, where it cannot be held: missing (2, 3), in use (32), or where it could not be
  // deleted either (5 and others: a read-only folder or file system, an immutable file, a
  // folder that only grows). Not for folders. One thread per path.
  virtual Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) = 0;
  // Puts back what a wipe that never ended left in the hold folder `name` of `folder` (ending in
  // the family's separator): the held file goes back under its own name in `folder` when that
  // is free, never over another file, and the hold folder goes; an empty one just goes. A
  // folder whose process (by the id in its name) is still running is left alone, and so is
  // anything that is not a real folder. Fails, with nothing changed and `out` kLeft, where the
  // hold cannot be read. One thread per folder.
  virtual Status recoverHold(const std::u16string& /*folder*/, const std::u16string& /*name*/,
                             RecoveredHold* out) {
    *out = {};
    return Status::success();
  }
  // Opens as openForReading does, without first asking what `path` names: for a file the walk
  // listed as a regular file, whose content is read at once and whose listed size the reads
  // check. Whatever was put in its place since (a folder, a FIFO, a device) is never waited
  // for: its reads fail or come back at another length, and size and map fail for it as
  // openForReading would have. Several threads at once, also on one path.
  virtual Status openListedFile(const std::u16string& path,
                                std::unique_ptr<ReadableFile>* file) = 0;
  // Reads the start of each of several listed files: opens each as openListedFile does, reads
  // up to `length` bytes from its start with one read, and closes it, in any order. Where the
  // system can take the batch in a few calls without the process's descriptor table (Linux
  // io_uring), it does; elsewhere (and by default) each file goes through openListedFile. A read
  // may come back short before the end, so only a `count` of `length` tells how much there is
  // for certain. Several threads at once.
  virtual void readListedFiles(ListedRead* reads, std::size_t count);
  // Where the platform opens files by name in a handle of their folder (POSIX), a table of such
  // handles for one run, which the walk's listings lend their folders to
  // (FolderListing::keepFolderIn) and readListedFilesIn and openListedFileIn add to as they meet
  // others; null where it has none, and by default, so that a wrapper sees every open. To be
  // dropped at the run's end: a folder's handle may keep a removed folder in being. Any thread.
  virtual std::unique_ptr<ListedFolders> listedFolders() { return nullptr; }
  // As readListedFiles and openListedFile, with `folders` from listedFolders (or null).
  virtual void readListedFilesIn(ListedFolders* /*folders*/, ListedRead* reads, std::size_t count) {
    readListedFiles(reads, count);
  }
  virtual Status openListedFileIn(ListedFolders* /*folders*/, const std::u16string& path,
                                  std::unique_ptr<ReadableFile>* file) {
    return openListedFile(path, file);
  }
  // Whether readListedFiles opens no descriptor of the process, so that many threads may read
  // batches at once without taking turns at the lock of its descriptor table. Any thread.
  virtual bool batchesSpareDescriptors() { return false; }

  // --- Storage ------------------------------------------------------------------------------
  // Whether what `path` names (an existing file or folder) lies on a device that reports itself
  // rotational, where reading several files at once only adds seeks. `*rotational` is the
  // answer on success and false on failure: a missing path fails with its error, and a device
  // that does not say (memory and overlay file systems, network shares, no sysfs, the 9x
  // family) with kErrorNotSupported. Several threads at once.
  virtual Status onRotationalDisk(const std::u16string& path, bool* rotational) = 0;

  // --- Remembering digests between runs ----------------------------------------------------
  // A lasting identity of the file system `path` (an existing file or folder) lies on, which
  // another disk or a remount that reuses the device number does not share: POSIX f_fsid, which
  // most file systems derive from their UUID. kErrorNotSupported where the platform has none
  // (the file system gives 0): the caller falls back to the device number. Several threads.
  virtual Status volumeIdentity(const std::u16string& /*path*/, std::uint64_t* /*identity*/) {
    return Status::failure(kErrorNotSupported);
  }
  // The folder per-user caches go to, plain form, without a trailing separator: POSIX
  // $XDG_CACHE_HOME when it is an absolute path, else ~/.cache; NT %LOCALAPPDATA%. Fails where
  // there is none (no HOME, the 9x family). Any thread.
  virtual Status userCacheFolder(std::u16string* /*folder*/) {
    return Status::failure(kErrorNotSupported);
  }
  // Creates the folder `path` (its parent must exist), private to this user where the system
  // has such permissions. A folder already there is a success; anything else of that name a
  // failure. Any thread.
  virtual Status createFolder(const std::u16string& /*path*/) {
    return Status::failure(kErrorNotSupported);
  }
  // Removes the folder `path`, only while it is empty: a folder that holds anything, a link
  // or a file of that name is a failure and stays as it is. Any thread.
  virtual Status removeFolder(const std::u16string& /*path*/) {
    return Status::failure(kErrorNotSupported);
  }

  // --- Mapped reading -----------------------------------------------------------------------
  // The allocation granularity, which view offsets must be multiples of (the page size on
  // POSIX). Any thread.
  virtual std::uint32_t allocationGranularity() = 0;
  // Runs `readView`, which reads mapped views. A failure instead of a crash when the pages
  // could not be read (the file shrank or its storage went away under the mapping); the reads
  // done before the fault are then lost. Several threads at once, each guarding its own reads.
  virtual Status guardViewRead(const std::function<void()>& readView) = 0;

  // --- Privileges ----------------------------------------------------------------------------
  // Gives the named privilege of the process's own token the attributes (kPrivilegeEnabled,
  // kPrivilegeDisabled). Fails on POSIX, which has none. Not while other threads open files.
  virtual Status adjustPrivilege(const std::string& name, std::uint32_t attributes) = 0;

  // --- Modules ------------------------------------------------------------------------------
  // Whether the module `name` can be found (a bare name in the program's folder first) and
  // read, without running any of it. Any thread.
  virtual Status findModule(const std::string& name) = 0;
  // Loads the module `name`, searched as findModule does; the caller owns it. Failure leaves
  // `*module` empty. Any thread.
  virtual Status loadModule(const std::string& name, std::unique_ptr<LoadedModule>* module) = 0;
  // Full path of the running program, plain form; empty when it cannot be read. Any thread.
  virtual std::u16string moduleFileName() = 0;

  // --- Messages -------------------------------------------------------------------------------
  // The system's own words for a failure this platform gave, for messages to the user (no
  // trailing full stop or line end). Any thread.
  virtual std::u16string describe(const Status& failure) = 0;
};

// The backend this program was built with.
Platform& systemPlatform();

}  // namespace twinnow

#endif  // TWINNOW_FILES_PLATFORM_H_
