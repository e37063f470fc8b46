// Reading batches of listed files on the NT family. Files are opened by their own name relative
// to a handle of their folder (NtCreateFile with a root directory), so that the system looks up
// one name instead of every folder on the way down; a folder is opened once its second file is
// to be read, and kept for the run where the caller keeps a folder table, else for its batch. A
// path not in long-path form, a folder that does not open and every relative open that fails go
// by the whole path as openListedFile does, so each file's outcome is the one that open gives.

#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "files/win32/platform_win32.h"

namespace twinnow::win32 {
namespace {

using CreateFileRoutine = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                           PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                           ULONG, PVOID, ULONG);

// Looked up rather than imported: the program starts where ntdll has no such export.
CreateFileRoutine createFileRoutine() {
  static const CreateFileRoutine routine = [] {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll == nullptr ? nullptr
                            : reinterpret_cast<CreateFileRoutine>(
                                  reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
  }();
  return routine;
}

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
// What UNICODE_STRING can name, in characters.
constexpr std::size_t kMaxNameLength = 0x7FFF;

// Where the file's own name starts in `path`, or 0 where the path cannot be split so: not in
// long-path form (the whole-path open would normalise it), or no name after its folder.
std::size_t leafStart(const std::u16string& path) {
  if (!path.starts_with(kLongPrefix)) return 0;
  const std::size_t separator = path.rfind(u'\\');
  if (separator == std::u16string::npos || separator < kLongPrefix.size() ||
      separator + 1 >= path.size() || path.size() - separator - 1 > kMaxNameLength) {
    return 0;
  }
  return separator + 1;
}

// The folder that holds `path` (its text up to `leaf`), for opening its files by name; null
// where it does not open.
void* openFolder(const std::u16string& path, std::size_t leaf) {
  const HANDLE opened = openListedFolder(path.substr(0, leaf));
  return opened == INVALID_HANDLE_VALUE ? nullptr : opened;
}

// The file `name` in `folder` opened as openForReading's CreateFileW opens it: GENERIC_READ
// (with what CreateFileW adds), all sharing, an existing file or folder, sequential scan,
// backup semantics, links followed, names compared without case. Null on any failure.
HANDLE openByName(CreateFileRoutine create, void* folder, std::u16string_view name) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(name.data()));
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io;
  HANDLE file = nullptr;
  const NTSTATUS status =
      create(&file, GENERIC_READ | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr, 0,
             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
             FILE_SYNCHRONOUS_IO_NONALERT | FILE_SEQUENTIAL_ONLY | FILE_OPEN_FOR_BACKUP_INTENT,
             nullptr, 0);
  return NT_SUCCESS(status) ? file : nullptr;
}

}  // namespace

FolderTable::FolderTable(std::size_t room) : room_(room) {}

FolderTable::~FolderTable() {
  for (const auto& [folder, entry] : entries_) {
    if (entry.handle != nullptr) CloseHandle(entry.handle);
  }
}

FolderTable::Found FolderTable::folderFor(const std::u16string& path, std::size_t leaf,
                                          std::size_t files) {
  std::u16string folder = path.substr(0, leaf);
  {
    std::shared_lock lock(lock_);
    const auto it = entries_.find(folder);
    if (it != entries_.end() && it->second.opened) return {it->second.handle, false};
  }
  std::unique_lock lock(lock_);
  auto it = entries_.find(folder);
  if (it == entries_.end()) {
    if (entries_.size() >= room_) {
      // No room to remember it: a handle for these files alone, where there are several.
      lock.unlock();
      return {files > 1 ? openFolder(path, leaf) : nullptr, true};
    }
    it = entries_.try_emplace(std::move(folder)).first;
    // Met with one file: by whole path, until the folder comes again.
    if (files < 2) return {};
  }
  if (!it->second.opened) {
    // Opened under the lock, so that no folder is opened twice; other threads wait only when
    // they meet a folder that is new to the table.
    it->second.handle = openFolder(path, leaf);
    it->second.opened = true;
  }
  return {it->second.handle, false};
}

Status openListedFile(FolderTable* folders, const std::u16string& path,
                      std::unique_ptr<ReadableFile>* file) {
  const CreateFileRoutine create = wideFamily() ? createFileRoutine() : nullptr;
  const std::size_t leaf = leafStart(path);
  if (folders != nullptr && create != nullptr && leaf != 0) {
    const FolderTable::Found folder = folders->folderFor(path, leaf, 1);
    const HANDLE opened =
        folder.handle == nullptr
            ? nullptr
            : openByName(create, folder.handle, std::u16string_view(path).substr(leaf));
    if (opened != nullptr) {
      *file = readableFileOf(opened);
      return Status::success();
    }
  }
  return openForReading(path, file);
}

bool FolderTable::lend(const std::u16string& folder, void* handle) {
  std::unique_lock lock(lock_);
  auto it = entries_.find(folder);
  if (it == entries_.end()) {
    if (entries_.size() >= room_) return false;
    it = entries_.try_emplace(folder).first;
  }
  if (it->second.opened) return false;
  it->second.handle = handle;
  it->second.opened = true;
  return true;
}

void readListedFiles(Platform& platform, FolderTable* folders, ListedRead* reads, std::size_t count,
                     OpenedBy* how) {
  const auto byPath = [&](std::size_t i) {
    platform.Platform::readListedFiles(reads + i, 1);
    if (how != nullptr) how[i] = OpenedBy::kPath;
  };
  const CreateFileRoutine create = wideFamily() ? createFileRoutine() : nullptr;
  if (create == nullptr) {
    for (std::size_t i = 0; i < count; ++i) byPath(i);
    return;
  }
  // Without a table of the run, one of the batch's own, which remembers no folder.
  FolderTable batchOnly(0);
  FolderTable& table = folders != nullptr ? *folders : batchOnly;
  std::vector<std::size_t> leaves(count);
  for (std::size_t i = 0; i < count; ++i) leaves[i] = leafStart(reads[i].path);
  const auto folderOf = [&](std::size_t i) {
    return std::u16string_view(reads[i].path).substr(0, leaves[i]);
  };
  // The batch in order of its folders, so that the files of one folder come together.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return folderOf(a) < folderOf(b); });
  for (std::size_t from = 0; from < count;) {
    std::size_t to = from + 1;
    while (to < count && folderOf(order[to]) == folderOf(order[from])) ++to;
    const std::size_t first = order[from];
    const FolderTable::Found folder =
        leaves[first] == 0 ? FolderTable::Found{}
                           : table.folderFor(reads[first].path, leaves[first], to - from);
    for (std::size_t k = from; k < to; ++k) {
      const std::size_t i = order[k];
      const HANDLE file = folder.handle == nullptr
                              ? nullptr
                              : openByName(create, folder.handle,
                                           std::u16string_view(reads[i].path).substr(leaves[i]));
      if (file == nullptr) {
        byPath(i);
        continue;
      }
      ListedRead& one = reads[i];
      one.count = 0;
      one.opened = true;
      one.status = readableFileOf(file)->read(one.buffer, one.length, &one.count);
      if (how != nullptr) how[i] = OpenedBy::kFolder;
    }
    if (folder.temporary && folder.handle != nullptr) CloseHandle(folder.handle);
    from = to;
  }
}

}  // namespace twinnow::win32
