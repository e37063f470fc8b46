#ifndef TWINNOW_FILES_WIN32_PLATFORM_WIN32_H_
#define TWINNOW_FILES_WIN32_PLATFORM_WIN32_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "files/platform.h"

namespace twinnow::win32 {

// Makes the backend report `platformId` instead of GetVersionExA's answer (0 restores the real
// answer), and pick its routines by it. For tests that run the 9x family on an NT system; the
// narrow routines work there too.
void overrideVersionPlatformId(std::uint32_t platformId);

// The identity of a file-system object from GetFileInformationByHandle's volume serial and file
// index. Unknown for the index 0, which file systems without file ids (some network and
// user-mode ones) give for every object: those objects must not be taken for one another.
FileIdentity fileIdentity(std::uint32_t volume, std::uint32_t indexHigh, std::uint32_t indexLow);

// --- Within the backend ------------------------------------------------------------------

// The platform id the backend works with: GetVersionExA's, or the one a test forced.
std::uint32_t platformId();
// True when the wide routines serve (the NT family).
inline bool wideFamily() { return (platformId() & 2u) != 0; }

// The failure for GetLastError's code as the last routine left it.
Status windowsError();

// Texts in the ANSI code page and back.
std::string toAnsi(const std::u16string& text);
std::u16string fromAnsi(std::string_view bytes);

// The folder `folder` ("...\" as listed) opened without access, all sharing, with backup
// semantics, by family: its identity lets the walker tell a folder it reached again through a
// junction or link, and its handle lets a run's reads open the folder's files by name.
// INVALID_HANDLE_VALUE (a HANDLE) when it cannot be opened.
void* openListedFolder(std::u16string folder);
// FindFirstFileW/A with `folder` + "*", by family.
Status listFolder(const std::u16string& folder, std::unique_ptr<FolderListing>* listing);
// The entry `path` names as a listing of its folder gives it (FindFirstFileW; NT family).
Status findEntry(const std::u16string& path, FolderEntry* entry);
// Platform::recoverHold (NT family; the 9x family makes no holds and leaves them alone).
Status recoverHold(const std::u16string& folder, const std::u16string& name, RecoveredHold* out);
// The folder a held file goes aside into, beside `path` (a hold folder's name, hold_name.h).
std::u16string asideFolder(const std::u16string& path);
// GetFileInformationByHandle on an object opened for reading its owner, or where that is
// refused without access (the owner then unknown), by family.
Status fileStatus(const std::u16string& path, FileStatus* status);
// CreateFileW/A for hashing: GENERIC_READ, all sharing, OPEN_EXISTING, sequential scan and
// backup semantics.
Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file);
// Handles of the folders one run's listed files lie in, for opening each file by its name in
// its folder: a folder is opened when the second of its files is to be read (in one batch or
// in a later one), once, and closed when the table goes, which must be before the run ends (a
// handle keeps a removed folder in being). At most `room` folders are remembered; past that,
// the files of one folder in one batch share a handle of their own. Several threads at once.
//
// A handle stays the folder that was opened, wherever it is moved: a file opened through it
// after the folder (or one above) was moved or renamed is the one of that name in the moved
// folder, not whatever the old path names by then. A folder removed, or a name no longer found
// in it, is opened by the whole path again, so that a folder put in its place is read as a
// whole-path open would read it.
class FolderTable final : public ListedFolders {
 public:
  explicit FolderTable(std::size_t room);
  ~FolderTable() override;
  FolderTable(const FolderTable&) = delete;
  FolderTable& operator=(const FolderTable&) = delete;

  // A folder's handle (a HANDLE), or null where its files go by whole path.
  struct Found {
    void* handle = nullptr;
    // Not kept by the table: closed by the caller once its files are open.
    bool temporary = false;
  };
  // The handle of the folder `path` lies in (its text up to `leaf`, where the file's name
  // starts), for `files` files of it about to be opened.
  Found folderFor(const std::u16string& path, std::size_t leaf, std::size_t files);
  // Takes over `handle`, a handle of `folder` (ending in its separator) that a listing opened,
  // where the table has room and no handle of it yet; false, the handle still the caller's,
  // otherwise.
  bool lend(const std::u16string& folder, void* handle);

 private:
  struct Entry {
    void* handle = nullptr;
    // Whether the folder's open was tried (null handle: it failed); else it was met once.
    bool opened = false;
  };
  std::size_t room_;
  std::shared_mutex lock_;
  std::unordered_map<std::u16string, Entry> entries_;
};

// How readListedFiles opened a file: by its whole path, or by its name relative to a handle of
// its folder.
enum class OpenedBy : std::uint8_t { kPath, kFolder };
// Platform::readListedFiles, the files of a batch in order of their folders: on the NT family
// by name relative to their folder's handle from `folders` (with null, from a table of the
// batch alone); the rest, and whatever does not open so, through `platform`'s default
// (openListedFile by the whole path). `how` (may be null) gets one answer per file.
void readListedFiles(Platform& platform, FolderTable* folders, ListedRead* reads, std::size_t count,
                     OpenedBy* how);
// Platform::openListedFile, by name relative to its folder's handle from `folders` where the
// table has one (so not for the first file met of a folder), else by the whole path.
Status openListedFile(FolderTable* folders, const std::u16string& path,
                      std::unique_ptr<ReadableFile>* file);
// CreateFileW/A sharing only reading, for comparing with a held file.
Status openForComparing(const std::u16string& path, std::unique_ptr<ReadableFile>* file);
// The file held for deleting: a handle with delete access on NT, the path on 9x.
Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held);
// Moves the file at `path` into the Recycle Bin, with undo and no window; `*recycledAt` names
// where it lies there, where the shell tells. Fails with kErrorNotSupported, nothing changed,
// where the bin cannot take it (no bin on the volume, a path too long for the shell, or a file
// the bin refuses, where the shell lets that be seen).
Status recycleFile(const std::u16string& path, std::u16string* recycledAt);
// GetFileInformationByHandle of an open handle (a HANDLE), and its owner where the handle may
// read it (READ_CONTROL).
Status statusOfHandle(void* handle, FileStatus* status);
// The owner of the open file (a HANDLE with READ_CONTROL), by GetSecurityInfo; known and empty
// where there are no owners (the 9x family, a volume without security), unknown where it could
// not be read.
FileOwnership ownershipOfHandle(void* handle);
// The file-system flags of the volume of the open file (a HANDLE); kErrorNotSupported before
// Vista, which cannot tell by handle.
Status volumeFlags(void* file, std::uint32_t* flags);

// --- Replacing a held duplicate by the copy that stays (NT family) --------------------------
// Renames the open file `file` (a HANDLE with delete access) to the full path `to`, never over
// another file; kErrorNotSupported before Vista, which has no rename through a handle.
Status renameOpenFile(void* file, const std::u16string& to);
// Success when `keptPath` still names the regular file `kept` describes (identity, size, time;
// with `owner`, its owner too); kErrorFileInvalid when it names another or a changed file, or
// nothing.
Status checkKept(const std::u16string& keptPath, const FileStatus& kept, bool owner = false);
// CreateHardLinkW; kErrorNotSupported where the file system has no hard links.
Status linkByName(const std::u16string& link, const std::u16string& existing);
// CreateSymbolicLinkW of a file link at `link` with the text `text`, without the privilege where
// the system allows that (developer mode); kErrorNotSupported before Vista, the system's
// failure where this process may not make one (ERROR_PRIVILEGE_NOT_HELD).
Status symlinkByName(const std::u16string& link, const std::u16string& text);
// Success when the volume of the open file `file` counts references to blocks, so that files
// can share them; kErrorNotSupported otherwise and before Vista.
Status supportsBlockSharing(void* file);
// Makes the open file `target` (a HANDLE with write access, at `targetPath`) share every extent
// of the file at `keptPath`, checked to be still `kept`, of the same size
// (FSCTL_DUPLICATE_EXTENTS_TO_FILE, in whole clusters).
Status duplicateExtents(void* target, const std::u16string& targetPath,
                        const std::u16string& keptPath, const FileStatus& kept);
// Sets the open file's last write time back to `lastWrite` (FILETIME units).
Status keepLastWrite(void* file, std::uint64_t lastWrite);
// A readable file over an open file handle (a HANDLE), which it then owns.
std::unique_ptr<ReadableFile> readableFileOf(void* handle);
// FormatMessage's text for the failure's code.
std::u16string describe(const Status& failure);
// CreateFileW/A for the text-file slot.
Status openBytes(const std::u16string& path, ByteFiles::OpenMode mode,
                 std::unique_ptr<ByteFile>* file);
// LoadLibraryExA with `flags`; a loaded module object.
Status loadModule(const std::string& name, std::uint32_t flags,
                  std::unique_ptr<LoadedModule>* module);

// GetFinalPathNameByHandle of the object at `path`: its name with every link and junction
// resolved ("\\?\" form from the wide routine). Empty when it cannot be opened or the routine
// does not exist (the 9x family, NT before Vista).
std::u16string finalPathW(const std::u16string& path);
std::string finalPathA(const std::string& path);
// The same for an open handle (a HANDLE): where its file is now, wherever it has been moved.
std::u16string finalPathOfHandle(void* handle);

// kernel32's routine `name`, nullptr where this system has none: routines newer than the
// oldest system the program runs on are looked up, so that it still starts there.
void* kernelRoutineAddress(const char* name);
template <typename Routine>
Routine kernelRoutine(const char* name) {
  return reinterpret_cast<Routine>(kernelRoutineAddress(name));
}

// IOCTL_STORAGE_QUERY_PROPERTY's seek penalty of the volume an existing `path` lies on (wide
// family).
Status seekPenalty(const std::u16string& path, bool* rotational);

// Runs `readView`; false when reading a mapped view raised an in-page error (the file's
// storage went away under the mapping) instead of ending the program.
bool runGuardedViewRead(const std::function<void()>& readView);

}  // namespace twinnow::win32

#endif  // TWINNOW_FILES_WIN32_PLATFORM_WIN32_H_
