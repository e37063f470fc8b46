/*
 * Lets the text-file slot read a list from an open C stream, so that decoding and line ends stay
 * the slot's work. readListStream wraps the stream in StreamFiles, whose openBytes gives the slot
 * a StreamFile that reads with fread. The slot gets only a failed Status, so the errno behind it
 * travels through a pointer to an int in readListStream, which turns it into the reason.
 * openListStream supplies such a stream for a path on POSIX.
 */
#include "cli/list_stream.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "util/text_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace twinnow {

namespace {

// The stream as the one file the slot reads; remembers the first read error.
class StreamFile : public ByteFile {
 public:
  StreamFile(std::FILE* stream, int* error) : stream_(stream), error_(error) {}
  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    *count =
        static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), stream_));
    // Bytes read ahead of an error are handed over as a success; the stream's error flag stays
    // set, so the next read that gives nothing reports it. A count of 0 without the flag is the
    // end of the input. EIO stands in for an errno of 0, which readListStream would take for no
    // error.
    if (*count == 0 && std::ferror(stream_)) {
      *error_ = errno != 0 ? errno : EIO;
      return Status::failure(kReadFault);
    }
    return Status::success();
  }
  Status write(const char*, std::int64_t) override { return Status::failure(kReadFault); }
  Status flush() override { return Status::success(); }

 private:
  static constexpr std::uint32_t kReadFault = 30;  // ERROR_READ_FAULT
  std::FILE* stream_;
  int* error_;
};

// Hands out the stream whatever the name; the code page is the platform's.
class StreamFiles : public ByteFiles {
 public:
  StreamFiles(std::FILE* stream, ByteFiles& narrow, int* error)
      : stream_(stream), narrow_(narrow), error_(error) {}
  Status openBytes(const std::u16string&, OpenMode, std::unique_ptr<ByteFile>* file) override {
    *file = std::make_unique<StreamFile>(stream_, error_);
    return Status::success();
  }
  std::string toNarrow(const std::u16string& text) override { return narrow_.toNarrow(text); }
  std::u16string fromNarrow(std::string_view bytes) override { return narrow_.fromNarrow(bytes); }

 private:
  std::FILE* stream_;
  ByteFiles& narrow_;
  int* error_;
};

}  // namespace

bool readListStream(std::FILE* stream, ByteFiles& narrow,
                    const std::function<void(const std::u16string& line)>& addLine,
                    std::string* reason) {
  // Declared ahead of `files` and `slot`, so that it outlives the objects that keep its address.
  int error = 0;
  StreamFiles files(stream, narrow, &error);
  TextFileSlot slot(files);
  slot.openRead(u"-");
  std::u16string line;
  while (slot.readLine(line)) {
    if (!line.empty()) addLine(line);
  }
  // The loop ends alike at the end of the input and on a failed read; only `error` tells them
  // apart.
  if (error == 0) return true;
  *reason = std::strerror(error);
  return false;
}

bool isStreamFile(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  struct stat info {};
  // stat follows symbolic links, so a link to a FIFO counts as a stream; a path it cannot look up
  // gives false.
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
#endif
}

std::FILE* openListStream(const std::string& path, std::string* reason) {
#ifdef _WIN32
  (void)path;
  *reason = std::strerror(ENOSYS);
  return nullptr;
#else
  std::FILE* stream = std::fopen(path.c_str(), "rbe");
  if (stream == nullptr) {
    *reason = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  // fopen can open a folder for reading, and only the first read would fail. Asking the open
  // descriptor also means that the file checked is the file read.
  if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(stream);
    *reason = std::strerror(EISDIR);
    return nullptr;
  }
  // The caller has to close it: readListStream leaves the stream open.
  return stream;
#endif
}

}  // namespace twinnow
