// The Win32 backend's objects: listings, files opened for reading, mappings and views, text
// files and modules. Each owns its handle and closes it when it goes.

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <utility>

#include "files/win32/platform_win32.h"
#include "util/path_helpers.h"

namespace twinnow::win32 {
namespace {

// Opens paths and wraps the resulting handles in objects that list folders, read, write or map
// files, and load modules. Most of the openers near the end pick the W or the A routine by
// wideFamily(), then hand the handle to one of the classes, which works on it without going back
// to the path. Status queries by path and by handle fill the same FileStatus through fillStatus,
// so their results can be compared with each other. A failure is captured with windowsError()
// directly after the failing call, because a later Win32 call may replace the thread's last error.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

LPCWSTR wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

// Joins the two halves into one count of 100 ns ticks since 1601. The 64-bit cast has to come
// before the shift, since shifting a DWORD by 32 would be undefined.
std::uint64_t fileTime(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Leaves ownership and changeTime alone, as BY_HANDLE_FILE_INFORMATION carries neither; both
// callers set them afterwards.
void fillStatus(const BY_HANDLE_FILE_INFORMATION& info, FileStatus* status) {
  status->attributes = info.dwFileAttributes;
  // A high half of 1 and a low half of 5 give 4294967296 + 5 = 4294967301 bytes.
  status->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status->lastWrite = fileTime(info.ftLastWriteTime);
  status->id = fileIdentity(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  // Both bits must be clear, so a folder, a junction and a link opened as itself all count as not
  // regular.
  status->regular =
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// FILE_BASIC_INFO as GetFileInformationByHandleEx fills it for FileBasicInfo (0).
struct BasicInfo {
  // The order and widths must match the system's structure, as the query writes straight into it:
  // four 8-byte times and a 4-byte DWORD, 36 bytes, padded to 40 by the 8-byte alignment.
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  DWORD attributes;
};

// The change time of an open object, where the system tells it (Vista and later; 0 before).
std::uint64_t changeTimeOf(HANDLE object) {
  using InfoByHandle = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  // Looked up once and kept for the life of the process; a null result is kept too, and every
  // later call then returns 0.
  static const auto query = kernelRoutine<InfoByHandle>("GetFileInformationByHandleEx");
  BasicInfo basic;
  // A failed query also gives 0, so 0 means "not known" and two zeros do not prove that a file is
  // unchanged.
  if (query == nullptr || !query(object, 0, &basic, sizeof basic)) return 0;
  return static_cast<std::uint64_t>(basic.changeTime.QuadPart);
}

// The fields both find records share.
template <typename FindRecord>
void copyFindFields(const FindRecord& record, FolderEntry* entry) {
  entry->attributes = record.dwFileAttributes;
  entry->creationTime = fileTime(record.ftCreationTime);
  entry->lastAccessTime = fileTime(record.ftLastAccessTime);
  entry->lastWriteTime = fileTime(record.ftLastWriteTime);
  entry->size = (static_cast<std::uint64_t>(record.nFileSizeHigh) << 32) | record.nFileSizeLow;
  // Find records hold no file index. The entry may be reused from one next() to the following one,
  // so an ID left in it from before must be cleared.
  entry->id = {};
}

void fillEntry(const WIN32_FIND_DATAW& record, FolderEntry* entry) {
  copyFindFields(record, entry);
  // The length is bounded by the field, so a name that fills it without a NUL is not read past its
  // end.
  const std::size_t length = wcsnlen(record.cFileName, MAX_PATH);
  entry->name.assign(reinterpret_cast<const char16_t*>(record.cFileName), length);
}

// The narrow name field (260 bytes in the ANSI code page) converted, then cut at its NUL.
void fillEntry(const WIN32_FIND_DATAA& record, FolderEntry* entry) {
  copyFindFields(record, entry);
  entry->name =
      cutNul(fromAnsi(std::string_view(record.cFileName, strnlen(record.cFileName, MAX_PATH))));
}

// Overloads on the record type let the Win32Listing template call the right routine for either
// family.
BOOL findNext(HANDLE find, WIN32_FIND_DATAW* record) { return FindNextFileW(find, record); }
BOOL findNext(HANDLE find, WIN32_FIND_DATAA* record) { return FindNextFileA(find, record); }

// Volume serial and file index of an open object.
FileIdentity identityOfHandle(HANDLE object) {
  BY_HANDLE_FILE_INFORMATION info;
  // An empty identity stands for failure here; the error itself is dropped, since a listing works
  // without knowing its folder's ID.
  if (!GetFileInformationByHandle(object, &info)) return {};
  return fileIdentity(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

// One enumeration: the record FindFirstFile filled comes first, then FindNextFile's.
template <typename FindRecord>
class Win32Listing final : public FolderListing {
 public:
  // Takes over both handles. The base class is built before the members, so the identity is read
  // from the parameter and not from folder_, which is not yet set. The folder handle may be
  // INVALID_HANDLE_VALUE.
  Win32Listing(HANDLE find, const FindRecord& first, std::u16string path, HANDLE folder)
      : FolderListing(folder == INVALID_HANDLE_VALUE ? FileIdentity{} : identityOfHandle(folder)),
        find_(find),
        record_(first),
        path_(std::move(path)),
        folder_(folder) {}
  ~Win32Listing() override {
    FindClose(find_);
    if (folder_ != INVALID_HANDLE_VALUE) CloseHandle(folder_);
  }

  // The table takes the handle over where it has room for it.
  void keepFolderIn(ListedFolders* folders) override {
    // Another kind of ListedFolders gives null here, and the handle then stays with this listing.
    auto* table = dynamic_cast<FolderTable*>(folders);
    if (table != nullptr && folder_ != INVALID_HANDLE_VALUE && table->lend(path_, folder_)) {
      // Once lent, the handle belongs to the table; without this reset the destructor would close
      // it a second time under the table's hands.
      folder_ = INVALID_HANDLE_VALUE;
    }
  }

  // Fills the entry and returns true, or returns false at the end and leaves the entry as it was.
  // A false result can also mean that the enumeration broke off, which is reported through end().
  bool next(FolderEntry* entry) override {
    if (ended_) return false;
    // While pending_ is set, record_ still holds the entry that FindFirstFile delivered. Calling
    // findNext first would overwrite it and lose the folder's first entry.
    if (!pending_ && !findNext(find_, &record_)) {
      // Set before the error is looked at, so that further calls return false without asking the
      // finished search again.
      ended_ = true;
      // ERROR_NO_MORE_FILES is the normal end; anything else means the entries given so far may
      // not be the whole folder.
      if (GetLastError() != ERROR_NO_MORE_FILES) end(windowsError());
      return false;
    }
    pending_ = false;
    fillEntry(record_, entry);
    return true;
  }

 private:
  HANDLE find_;
  FindRecord record_;
  std::u16string path_;
  HANDLE folder_;
  bool pending_ = true;
  bool ended_ = false;
};

// One ReadFile of at most 1 GiB.
Status readOnce(HANDLE file, char* buffer, std::int64_t size, std::int64_t* count) {
  // Refused here because the cast to DWORD would turn a negative size into a huge one.
  if (size < 0) return Status::failure(ERROR_INVALID_PARAMETER);
  // The count may fall short of the request: asked for 3 GiB, one call delivers at most 1 GiB, so
  // a caller that needs everything must loop. Success with a count of 0 for a nonzero size means
  // the end of the file.
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!ReadFile(file, buffer, chunk, &read, nullptr)) return windowsError();
  *count = read;
  return Status::success();
}

// A view stays valid after its Win32Mapping is gone, because Windows keeps the section alive until
// the last view is unmapped.
class Win32View final : public MappedView {
 public:
  Win32View(const void* data, std::uint32_t length) : MappedView(data, length) {}
  // The base class still exists while this destructor runs, so data() can still be asked for the
  // address.
  ~Win32View() override { UnmapViewOfFile(data()); }
};

class Win32Mapping final : public FileMapping {
 public:
  explicit Win32Mapping(HANDLE mapping) : mapping_(mapping) {}
  ~Win32Mapping() override { CloseHandle(mapping_); }

  // The offset must be a multiple of the system's allocation granularity (usually 64 KiB), or
  // MapViewOfFile fails; it is not rounded here.
  Status view(std::uint64_t offset, std::uint32_t length,
              std::unique_ptr<MappedView>* view) override {
    const void* data = MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                     static_cast<DWORD>(offset), length);
    if (data == nullptr) return windowsError();
    *view = std::make_unique<Win32View>(data, length);
    return Status::success();
  }

 private:
  HANDLE mapping_;
};

// Owns the handle it is given, so a caller that wants to keep its own must pass a duplicate, as
// NtHeldFile::openForReading does. A duplicate still shares the file pointer with its source.
class Win32ReadableFile final : public ReadableFile {
 public:
  explicit Win32ReadableFile(HANDLE file) : file_(file) {}
  ~Win32ReadableFile() override { CloseHandle(file_); }

  Status size(std::uint64_t* size) override {
    DWORD high = 0;
    // INVALID_FILE_SIZE is 0xFFFFFFFF, which is also the low half of a real size such as
    // 4294967295 bytes. Only the last error tells the two apart.
    const DWORD low = GetFileSize(file_, &high);
    const Status status =
        low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR ? windowsError() : Status::success();
    *size = (static_cast<std::uint64_t>(high) << 32) | low;
    return status;
  }

  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    return readOnce(file_, buffer, size, count);
  }

  // SetFilePointer with its high half serves both families (SetFilePointerEx is NT only); one
  // thread uses a file object at a time, so nothing moves the pointer between the two calls.
  Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                std::int64_t* count) override {
    // The offset travels in two halves: 0x140000000 (5 GiB) becomes high 1 and low 0x40000000.
    // Because the high half is passed, a low half with its top bit set is not taken as a negative
    // distance.
    LONG high = static_cast<LONG>(offset >> 32);
    if (SetFilePointer(file_, static_cast<LONG>(static_cast<DWORD>(offset)), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
      return windowsError();
    }
    // Leaves the file pointer after the bytes read, so a following read() continues from there and
    // not from where the previous read() stopped.
    return readOnce(file_, buffer, size, count);
  }

  // A size of 0 asks Windows for the file's current length, and an empty file cannot be mapped at
  // all. A size beyond the end fails too, since a read-only mapping cannot extend the file.
  Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
    const HANDLE created =
        CreateFileMappingA(file_, nullptr, PAGE_READONLY, static_cast<DWORD>(size >> 32),
                           static_cast<DWORD>(size), nullptr);
    if (created == nullptr) return windowsError();
    *mapping = std::make_unique<Win32Mapping>(created);
    return Status::success();
  }

  Status status(FileStatus* status) override { return statusOfHandle(file_, status); }

 private:
  HANDLE file_;
};

// Which calls succeed depends on the mode given to openBytes: a file opened with kRead refuses
// write and flush, one opened with kWrite or kAppend refuses read.
class Win32ByteFile final : public ByteFile {
 public:
  explicit Win32ByteFile(HANDLE file) : file_(file) {}
  ~Win32ByteFile() override { CloseHandle(file_); }

  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    return readOnce(file_, buffer, size, count);
  }

  // Writes everything or fails, unlike read. 2.5 GiB go out as 1, 1 and 0.5 GiB when each call
  // takes its full chunk. After a failure, part of the data may already be in the file.
  Status write(const char* data, std::int64_t size) override {
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(file_, data, chunk, &written, nullptr)) return windowsError();
      // A successful call that wrote nothing would leave size unchanged and the loop running
      // forever.
      if (written == 0) return Status::failure(ERROR_WRITE_FAULT);
      data += written;
      size -= written;
    }
    return Status::success();
  }

  Status flush() override { return FlushFileBuffers(file_) ? Status::success() : windowsError(); }

 private:
  HANDLE file_;
};

class Win32Module final : public LoadedModule {
 public:
  explicit Win32Module(HMODULE module) : module_(module) {}
  // Gives back one reference; pointers obtained from routine() must not be used after the last one
  // is gone, as the code may then be unmapped.
  ~Win32Module() override { FreeLibrary(module_); }
  void* routine(const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

// The long-path form of an absolute path for the text files' own opens; anything else as it is,
// as the long-path form cannot name a relative path.
std::u16string textFileLongPath(const std::u16string& path) {
  // Accepts "\\server\share" and "C:\log.txt". "C:log.txt" depends on the drive's current folder
  // and "\log.txt" on the current drive, so both pass through unchanged.
  const bool absolute =
      path.starts_with(u"\\\\") || (path.size() >= 3 && path[1] == u':' && path[2] == u'\\');
  return absolute ? toLongPath(path, true) : path;
}

}  // namespace

// Opens with no access rights, which is enough to ask for the identity, and shares everything so
// that others can go on working in the folder. Backup semantics is what lets CreateFile open a
// folder. The caller owns the result.
HANDLE openListedFolder(std::u16string folder) {
  // Keep the separator of a root ("C:\"), which names the folder itself.
  if (folder.size() > 1 && folder[folder.size() - 2] != u':' && folder.back() == u'\\') {
    // "C:\data\" becomes "C:\data", while "C:\" stays, because "C:" alone would mean the current
    // folder of that drive.
    folder.pop_back();
  }
  return wideFamily() ? CreateFileW(wide(folder), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                      : CreateFileA(toAnsi(folder).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The folder must end in its separator: "C:\data\" searches "C:\data\*", whereas "C:\data" would
// search "C:\data*" and match its siblings. Failing to open the folder itself does not fail the
// listing, which then merely has no identity and nothing to lend.
Status listFolder(const std::u16string& folder, std::unique_ptr<FolderListing>* listing) {
  const std::u16string search = folder + u"*";
  if (wideFamily()) {
    WIN32_FIND_DATAW record;
    const HANDLE find = FindFirstFileW(wide(search), &record);
    if (find == INVALID_HANDLE_VALUE) return windowsError();
    *listing = std::make_unique<Win32Listing<WIN32_FIND_DATAW>>(find, record, folder,
                                                                openListedFolder(folder));
  } else {
    WIN32_FIND_DATAA record;
    const HANDLE find = FindFirstFileA(toAnsi(search).c_str(), &record);
    if (find == INVALID_HANDLE_VALUE) return windowsError();
    *listing = std::make_unique<Win32Listing<WIN32_FIND_DATAA>>(find, record, folder,
                                                                openListedFolder(folder));
  }
  return Status::success();
}

// Reads the directory entry without opening the file, so a link is described as itself. The path
// is taken as a search pattern, and the first match is the one returned.
Status findEntry(const std::u16string& path, FolderEntry* entry) {
  WIN32_FIND_DATAW record;
  const HANDLE find = FindFirstFileW(wide(path), &record);
  if (find == INVALID_HANDLE_VALUE) return windowsError();
  fillEntry(record, entry);
  FindClose(find);
  return Status::success();
}

// Follows links, so the result describes the target; holdFile opens the link itself instead.
Status fileStatus(const std::u16string& path, FileStatus* status) {
  const auto open = [&](DWORD access) {
    return wideFamily() ? CreateFileW(wide(path), access, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                        : CreateFileA(toAnsi(path).c_str(), access, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  // Reading the owner takes READ_CONTROL, which a file may refuse while it still tells the rest;
  // the 9x family has no owners to read.
  const bool nt = wideFamily();
  // On NT the first try asks for READ_CONTROL; on 9x the handle starts out invalid so that the
  // plain open below does the work.
  HANDLE object = nt ? open(READ_CONTROL) : INVALID_HANDLE_VALUE;
  const bool ownerReadable = !nt || object != INVALID_HANDLE_VALUE;
  // Retried on NT only when access was denied. For other errors, such as a missing file, the first
  // error is the one reported.
  if (object == INVALID_HANDLE_VALUE && (!nt || GetLastError() == ERROR_ACCESS_DENIED)) {
    object = open(0);
  }
  if (object == INVALID_HANDLE_VALUE) return windowsError();
  BY_HANDLE_FILE_INFORMATION info;
  // The error is saved at once, since the owner query, the change time query and CloseHandle may
  // all replace it.
  const Status got = GetFileInformationByHandle(object, &info) ? Status::success() : windowsError();
  FileOwnership ownership;
  // After the fallback open the handle has no READ_CONTROL, and the ownership stays at its
  // default.
  if (got.ok() && ownerReadable) ownership = ownershipOfHandle(object);
  const std::uint64_t changed = got.ok() ? changeTimeOf(object) : 0;
  CloseHandle(object);
  if (!got.ok()) return got;
  fillStatus(info, status);
  status->ownership = std::move(ownership);
  status->changeTime = changed;
  return Status::success();
}

// The caller keeps the handle. On failure the status is left untouched.
Status statusOfHandle(void* handle, FileStatus* status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(static_cast<HANDLE>(handle), &info)) return windowsError();
  fillStatus(info, status);
  status->ownership = ownershipOfHandle(handle);
  status->changeTime = changeTimeOf(static_cast<HANDLE>(handle));
  return Status::success();
}

std::unique_ptr<ReadableFile> readableFileOf(void* handle) {
  return std::make_unique<Win32ReadableFile>(static_cast<HANDLE>(handle));
}

// Shares writing and deleting, so the content can change while it is read; openForComparing shares
// only reading and prevents that.
Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) {
  // Backup semantics lets a folder open on the NT family, so success alone does not mean a regular
  // file; status() tells.
  const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS;
  const HANDLE opened = wideFamily() ? CreateFileW(wide(path), GENERIC_READ, kShareAll, nullptr,
                                                   OPEN_EXISTING, flags, nullptr)
                                     : CreateFileA(toAnsi(path).c_str(), GENERIC_READ, kShareAll,
                                                   nullptr, OPEN_EXISTING, flags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return windowsError();
  *file = std::make_unique<Win32ReadableFile>(opened);
  return Status::success();
}

Status openBytes(const std::u16string& path, ByteFiles::OpenMode mode,
                 std::unique_ptr<ByteFile>* file) {
  if (path.empty()) return Status::failure(ERROR_INVALID_PARAMETER);
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case ByteFiles::OpenMode::kRead:
      break;
    case ByteFiles::OpenMode::kWrite:
      // CREATE_ALWAYS empties an existing file as soon as it is opened, before anything is
      // written.
      access = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
    case ByteFiles::OpenMode::kAppend:
      access = GENERIC_WRITE;
      // OPEN_ALWAYS keeps the content and creates the file when it is missing; the seek below then
      // moves to the end.
      disposition = OPEN_ALWAYS;
      break;
  }
  // Deleting is not shared, so while the file is open others can read and write it but not delete
  // or rename it.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE opened = wideFamily()
                            ? CreateFileW(wide(textFileLongPath(path)), access, share, nullptr,
                                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                            : CreateFileA(toAnsi(fromLongPath(path, true)).c_str(), access, share,
                                          nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return windowsError();
  // Wrapped before the seek, so that a failed seek closes the handle on return. The seek happens
  // once: if another program lengthens the file later, writes do not move to the new end.
  auto owned = std::make_unique<Win32ByteFile>(opened);
  // SetFilePointerEx: the 32-bit SetFilePointer without a high half fails on files of 4 GiB
  // and more, and a log may grow that long.
  if (mode == ByteFiles::OpenMode::kAppend &&
      !SetFilePointerEx(opened, LARGE_INTEGER{}, nullptr, FILE_END)) {
    return windowsError();
  }
  *file = std::move(owned);
  return Status::success();
}

// The flags go to LoadLibraryExA unchanged, and the name is taken in the ANSI code page on both
// families.
Status loadModule(const std::string& name, std::uint32_t flags,
                  std::unique_ptr<LoadedModule>* module) {
  if (name.empty()) return Status::failure(ERROR_INVALID_PARAMETER);
  const HMODULE loaded = LoadLibraryExA(name.c_str(), nullptr, flags);
  if (loaded == nullptr) return windowsError();
  *module = std::make_unique<Win32Module>(loaded);
  return Status::success();
}

}  // namespace twinnow::win32
