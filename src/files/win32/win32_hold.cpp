// Holding a file for deleting on Windows. The NT family opens it with delete access, sharing
// only reading: until the handle goes nobody can write, rename or delete it, nor reach it under
// another name with more than reading, and the delete is made through that handle; a move to
// the Recycle Bin lets go first (see NtHeldFile::trash). The 9x
// family has no delete through a handle: its hold names the path, and the caller's checks run
// right before the delete; it has no hard links or shared blocks either.

#include <windows.h>

#include <functional>
#include <string>

#include "files/win32/platform_win32.h"
#include "util/path_helpers.h"

namespace twinnow::win32 {
namespace {

LPCWSTR wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

// The attributes with read-only taken off; FILE_ATTRIBUTE_NORMAL stands alone.
DWORD writableAttributes(DWORD attributes) {
  const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared;
}

// Deletes by name, a read-only file too; the read-only bit comes back when the delete fails.
Status deleteByName(const std::u16string& path) {
  const bool wideRoutines = wideFamily();
  const std::string narrow = wideRoutines ? std::string() : toAnsi(path);
  const DWORD attributes =
      wideRoutines ? GetFileAttributesW(wide(path)) : GetFileAttributesA(narrow.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return windowsError();
  const auto setAttributes = [&](DWORD to) {
    return wideRoutines ? SetFileAttributesW(wide(path), to)
                        : SetFileAttributesA(narrow.c_str(), to);
  };
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !setAttributes(writableAttributes(attributes))) return windowsError();
  if (wideRoutines ? DeleteFileW(wide(path)) : DeleteFileA(narrow.c_str())) {
    return Status::success();
  }
  const Status failed = windowsError();
  if (readOnly) setAttributes(attributes);
  return failed;
}

using SetInformationRoutine = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

bool sameState(const FileStatus& now, const FileStatus& verified) {
  return now.regular && now.id == verified.id && now.size == verified.size &&
         now.lastWrite == verified.lastWrite;
}

class NtHeldFile final : public HeldFile {
 public:
  NtHeldFile(HANDLE file, std::u16string path) : file_(file), path_(std::move(path)) {}
  ~NtHeldFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }

  Status status(FileStatus* status) override { return statusOfHandle(file_, status); }

  Status openForReading(std::unique_ptr<ReadableFile>* file) override {
    FileStatus held;
    const Status got = status(&held);
    if (!got.ok()) return got;
    if (!held.regular) return Status::failure(ERROR_ACCESS_DENIED);
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, file_, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      return windowsError();
    }
    // The copy shares the file pointer: start from the beginning whatever was read before.
    LONG high = 0;
    SetFilePointer(copy, 0, &high, FILE_BEGIN);
    *file = readableFileOf(copy);
    return Status::success();
  }

  Status remove() override {
    const auto setInformation = kernelRoutine<SetInformationRoutine>("SetFileInformationByHandle");
    if (setInformation == nullptr) {
      // Before Vista there is no delete through a handle: let go and delete by name.
      CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      return deleteByName(path_);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file_, &info)) return windowsError();
    // A read-only file refuses to be deleted: the bit goes on the held file alone, and comes
    // back when the delete fails after all.
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    if (readOnly) {
      basic.FileAttributes = writableAttributes(info.dwFileAttributes);
      if (!setInformation(file_, FileBasicInfo, &basic, sizeof basic)) return windowsError();
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!setInformation(file_, FileDispositionInfo, &disposition, sizeof disposition)) {
      const Status failed = windowsError();
      if (readOnly) {
        basic.FileAttributes = info.dwFileAttributes;
        setInformation(file_, FileBasicInfo, &basic, sizeof basic);
      }
      return failed;
    }
    // The name goes when the last handle does.
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return Status::success();
  }

  Status release(std::u16string* leftAt) override {
    leftAt->clear();
    Status status = Status::success();
    if (file_ != INVALID_HANDLE_VALUE && !aside_.empty()) {
      status = putBack();
      if (!status.ok()) *leftAt = fromLongPath(aside_, true);
    }
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return status;
  }

  // The held file goes aside, renamed through the handle into a hold folder made beside it and
  // keeping its name there, so that it stays held while the link takes its name, and a run
  // killed meanwhile leaves it where a later one puts it back (recoverHold); a name taken
  // meanwhile fails the link. The kept
  // copy, open for the comparison without sharing writing or deleting, can be neither moved nor
  // changed meanwhile, so the link made by its name is to the file compared; should the name
  // lead elsewhere after all, the link stays and so does the held file, aside. The name takes the
  // kept copy's owner, so that must still be the one the caller compared.
  Status replaceByLink(const std::u16string& keptPath, const FileStatus& kept) override {
    return replaceByName(keptPath, kept, true, [&] { return linkByName(path_, keptPath); });
  }

  // As a hard link, aside and checked the same way; the link may lead to another volume.
  Status replaceBySymlink(const std::u16string& linkText, const std::u16string& keptPath,
                          const FileStatus& kept) override {
    return replaceByName(keptPath, kept, false, [&] { return symlinkByName(path_, linkText); });
  }

  // Writing the held file takes a handle that may write, which the hold's may not (it holds
  // read-only files too): the hold is let go for the moment it takes to open the file again with
  // write access, sharing only reading, and what opens must be the file verified. A program
  // that opens and writes it in that moment and puts its time back is not seen: a gap the
  // system leaves. Not in use there, the file is where it was and simply no longer held.
  Status shareBlocks(const std::u16string& keptPath, const FileStatus& kept) override {
    if (file_ == INVALID_HANDLE_VALUE) return Status::failure(ERROR_FILE_NOT_FOUND);
    FileStatus held;
    Status status = supportsBlockSharing(file_);
    if (status.ok()) status = checkKept(keptPath, kept);
    if (status.ok()) status = statusOfHandle(file_, &held);
    if (!status.ok()) return status;
    if (held.id.volume != kept.id.volume) return Status::failure(kErrorNotSameDevice);
    if (held.size == 0) return Status::success();
    CloseHandle(file_);
    file_ =
        CreateFileW(wide(path_), GENERIC_READ | GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return windowsError();
    FileStatus reopened;
    status = statusOfHandle(file_, &reopened);
    if (status.ok() && !sameState(reopened, held)) status = Status::failure(kErrorFileInvalid);
    if (status.ok()) status = duplicateExtents(file_, path_, keptPath, kept);
    if (status.ok()) keepLastWrite(file_, held.lastWrite);
    return status;
  }

  // The shell moves the file by its path and opens it itself, which this handle's sharing
  // refuses: the hold lets go, and the file is opened again by its path, for its attributes
  // only and sharing reading and deleting, so that the shell can move it but nobody can write it
  // meanwhile. It must be the held file, by its file ID and as it was, and afterwards its path
  // must no longer name it. What remains open is a rename by another program between that open
  // and the shell's own: a file swapped in then goes to the bin in its place (from where it can
  // be restored), and the held one stays where that program put it, though reported trashed.
  Status trash(std::u16string* trashedAt) override {
    trashedAt->clear();
    if (file_ == INVALID_HANDLE_VALUE) return Status::failure(ERROR_FILE_NOT_FOUND);
    FileStatus held;
    const Status got = status(&held);
    if (!got.ok()) return got;
    // Without an ID the file the path names afterwards cannot be told from the held one.
    if (!held.id.known) return Status::failure(ERROR_NOT_SUPPORTED);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    const HANDLE watch =
        CreateFileW(wide(path_), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (watch == INVALID_HANDLE_VALUE) return Status::failure(ERROR_FILE_INVALID);
    FileStatus now;
    Status done = statusOfHandle(watch, &now);
    if (!done.ok() || !now.regular || now.id != held.id || now.size != held.size ||
        now.lastWrite != held.lastWrite) {
      CloseHandle(watch);
      return Status::failure(ERROR_FILE_INVALID);
    }
    const std::u16string before = finalPathOfHandle(watch);
    done = recycleFile(path_, trashedAt);
    FileStatus left;
    if (done.ok() && fileStatus(path_, &left).ok() && left.id == held.id) {
      done = Status::failure(ERROR_FILE_INVALID);  // the shell moved something else, or nothing
    } else if (done.ok() && trashedAt->empty()) {
      // Where the shell does not tell, the file's own place does, where the system follows it
      // (Wine does not).
      const std::u16string after = finalPathOfHandle(watch);
      if (after != before) *trashedAt = after;
    }
    CloseHandle(watch);
    return done;
  }

 private:
  // Back under its own name from aside, never over another file.
  Status putBack() {
    const Status status = renameOpenFile(file_, path_);
    if (status.ok()) {
      aside_.clear();
      RemoveDirectoryW(wide(asideFolder_));
    }
    return status;
  }

  // The held file aside while `make` makes what takes its name, which must then lead to the
  // kept copy (`sameVolume`: on the held file's volume); the held file goes once it does.
  Status replaceByName(const std::u16string& keptPath, const FileStatus& kept, bool sameVolume,
                       const std::function<Status()>& make) {
    if (file_ == INVALID_HANDLE_VALUE) return Status::failure(ERROR_FILE_NOT_FOUND);
    FileStatus held;
    Status status = checkKept(keptPath, kept, true);
    if (status.ok()) status = statusOfHandle(file_, &held);
    if (!status.ok()) return status;
    if (sameVolume && held.id.volume != kept.id.volume) {
      return Status::failure(kErrorNotSameDevice);
    }
    const std::u16string folder = asideFolder(path_);
    if (!CreateDirectoryW(wide(folder), nullptr)) return windowsError();
    const std::u16string aside = folder + path_.substr(path_.rfind(u'\\'));
    status = renameOpenFile(file_, aside);
    if (!status.ok()) {
      RemoveDirectoryW(wide(folder));
      return status;
    }
    aside_ = aside;
    asideFolder_ = folder;
    status = make();
    if (!status.ok()) {
      putBack();
      return status;
    }
    // A system that says it made a link yet put nothing under the name (Wine's symbolic links)
    // cannot make one.
    if (GetFileAttributesW(wide(path_)) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND) {
      putBack();
      return Status::failure(kErrorNotSupported);
    }
    FileStatus linked;
    if (!fileStatus(path_, &linked).ok() || linked.id != kept.id ||
        !checkKept(keptPath, kept, true).ok()) {
      return Status::failure(kErrorFileInvalid);
    }
    status = remove();
    // The name goes with the handle; the folder then, unless another program holds it open.
    if (status.ok()) RemoveDirectoryW(wide(asideFolder_));
    return status;
  }

  HANDLE file_;
  const std::u16string path_;
  std::u16string aside_;        // where the held file is while a link takes its name
  std::u16string asideFolder_;  // the hold folder it is in then
};

// The 9x family: nothing is held; every question goes to the path.
class NamedHeldFile final : public HeldFile {
 public:
  explicit NamedHeldFile(std::u16string path) : path_(std::move(path)) {}

  Status status(FileStatus* status) override { return fileStatus(path_, status); }
  Status openForReading(std::unique_ptr<ReadableFile>* file) override {
    return openForComparing(path_, file);
  }
  Status remove() override { return deleteByName(path_); }
  Status release(std::u16string* leftAt) override {
    leftAt->clear();
    return Status::success();
  }
  Status trash(std::u16string* trashedAt) override { return recycleFile(path_, trashedAt); }

 private:
  const std::u16string path_;
};

}  // namespace

Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) {
  if (path.empty()) return Status::failure(ERROR_INVALID_PARAMETER);
  if (!wideFamily()) {
    const DWORD attributes = GetFileAttributesA(toAnsi(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return windowsError();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status::failure(ERROR_ACCESS_DENIED);
    *held = std::make_unique<NamedHeldFile>(path);
    return Status::success();
  }
  // A link is held as itself, so that the checks see a link and refuse it; without backup
  // semantics a folder does not open.
  const HANDLE file = CreateFileW(
      wide(path), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return windowsError();
  *held = std::make_unique<NtHeldFile>(file, path);
  return Status::success();
}

Status openForComparing(const std::u16string& path, std::unique_ptr<ReadableFile>* file) {
  const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN;
  const HANDLE opened = wideFamily()
                            ? CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, flags, nullptr)
                            : CreateFileA(toAnsi(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, flags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return windowsError();
  *file = readableFileOf(opened);
  return Status::success();
}

std::u16string describe(const Status& failure) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  std::u16string text;
  if (wideFamily()) {
    wchar_t buffer[512];
    const DWORD length = FormatMessageW(flags, nullptr, failure.code(), 0, buffer, 512, nullptr);
    text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  } else {
    char buffer[512];
    const DWORD length = FormatMessageA(flags, nullptr, failure.code(), 0, buffer, 512, nullptr);
    text = fromAnsi(std::string_view(buffer, length));
  }
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ' ||
                           text.back() == u'.')) {
    text.pop_back();
  }
  if (text.empty()) {
    const std::string code = std::to_string(failure.code());
    text = u"system error " + std::u16string(code.begin(), code.end());
  }
  return text;
}

}  // namespace twinnow::win32
