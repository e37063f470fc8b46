/*
 * Lets the folder-list reader, which works on ByteFiles, read from an already open C stream.
 * StreamFiles hands the slot a StreamFile over that stream whatever name is asked for, and passes
 * code-page conversions on to the caller's `narrow`. The stream is borrowed throughout: whoever
 * opened it closes it.
 */
#include "cli/list_stream.h"

#include <cerrno>
#include <memory>

#include "util/text_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace twinnow {

namespace {

constexpr std::uint32_t kReadFault = 30;  // ERROR_READ_FAULT

// Falls back to EIO so that a failure never carries 0 as its reason.
int errnoOrIo() { return errno != 0 ? errno : EIO; }

// The stream as the one file the slot reads; a read error carries errno for its words.
class StreamFile : public ByteFile {
 public:
  explicit StreamFile(std::FILE* stream) : stream_(stream) {}
  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    // Cleared first, so that an errno left by an earlier call is not reported as this read's.
    errno = 0;
    *count =
        static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), stream_));
    // Bytes that arrived before an error are handed over first; the stream's error flag stays set,
    // so a later read that gets nothing reports it. A count of 0 without the flag is the end.
    if (*count == 0 && std::ferror(stream_)) return Status::failure(kReadFault, errnoOrIo());
    return Status::success();
  }
  Status write(const char*, std::int64_t) override { return Status::failure(kReadFault); }
  Status flush() override { return Status::success(); }

 private:
  std::FILE* stream_;
};

// Hands out the stream whatever the name; the code page is the platform's.
class StreamFiles : public ByteFiles {
 public:
  StreamFiles(std::FILE* stream, ByteFiles& narrow) : stream_(stream), narrow_(narrow) {}
  Status openBytes(const std::u16string&, OpenMode, std::unique_ptr<ByteFile>* file) override {
    *file = std::make_unique<StreamFile>(stream_);
    return Status::success();
  }
  std::string toNarrow(const std::u16string& text) override { return narrow_.toNarrow(text); }
  std::u16string fromNarrow(std::string_view bytes) override { return narrow_.fromNarrow(bytes); }

 private:
  std::FILE* stream_;
  ByteFiles& narrow_;
};

}  // namespace

FolderListFault readListStream(std::FILE* stream, ByteFiles& narrow, FolderListLines* lines) {
  StreamFiles files(stream, narrow);
  TextFileSlot slot(files);
  // The name is only a placeholder, as openBytes ignores it.
  slot.openRead(u"-");
  return readOpenFolderList(slot, lines);
}

bool isStreamFile(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  struct stat info {};
  // A path that cannot be examined gives false, as a regular file does.
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
#endif
}

FolderListFault readListStreamFile(const std::string& path, ByteFiles& narrow,
                                   FolderListLines* lines) {
  FolderListFault fault;
  fault.kind = FolderListFault::Kind::kUnreadable;
#ifdef _WIN32
  (void)path;
  (void)narrow;
  (void)lines;
  fault.status = Status::failure(kReadFault, ENOSYS);
  return fault;
#else
  std::FILE* stream = std::fopen(path.c_str(), "rbe");
  if (stream == nullptr) {
    fault.status = Status::failure(kReadFault, errnoOrIo());
    return fault;
  }
  struct stat info {};
  // A folder can be opened for reading on POSIX systems, so it is turned down here. Asking the
  // open stream, not the path again, examines the very file that would be read.
  if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(stream);
    fault.status = Status::failure(kReadFault, EISDIR);
    return fault;
  }
  fault = readListStream(stream, narrow, lines);
  std::fclose(stream);
  return fault;
#endif
}

}  // namespace twinnow
