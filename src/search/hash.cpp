#include "search/hash.h"

#include <limits>
#include <memory>

#include "search/file_content_reader.h"

namespace twinnow {

namespace {

constexpr std::u16string_view kEmptyInputDigest = u"d41d8cd98f00b204e9800998ecf8427e";
constexpr std::size_t kDigestDigits = 32;

std::u16string failure() { return std::u16string(kHashFailureText); }

// Appends the 16 characters of the digest that `digest` writes into the narrow digest buffer it
// is given; false when it reports that it could not read its bytes, or no digest comes back.
template <typename Digest>
bool appendDigest(Platform& platform, Digest digest, std::u16string& result) {
  std::string buffer = platform.toNarrow(std::u16string(kDigestDigits, u' '));
  // The library writes 32 bytes whatever the code page made of the blanks.
  if (buffer.size() < kDigestDigits) buffer.resize(kDigestDigits, ' ');
  if (!digest(buffer.data())) return false;
  std::u16string text = platform.fromNarrow(buffer);
  text.resize(kDigestDigits, u' ');
  const std::u16string bytes = hexToBin(text);
  if (bytes == kHashFailureText) return false;
  result += bytes;
  return true;
}

// The content of a file listed with `size` bytes, read with one read call into `bytes` (size + 1
// long); false when it cannot be opened or read, or no longer has that size.
bool readWhole(FileSystem& fs, const std::u16string& path, std::uint64_t size,
               std::unique_ptr<char[]>& bytes, ListedFolders* folders) {
  FileContentReader reader(fs, nullptr, folders);
  const std::unique_ptr<ContentFile> file = reader.open(path, size);
  if (file == nullptr) return false;
  bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
  return file->read(0, bytes.get(), static_cast<std::size_t>(size)) == ReadOutcome::kRead;
}

// One file opened for hashing and its read-only mapping; both are closed when it goes, the
// mapping first, so every way out of a hash call releases them.
class MappedFile {
 public:
  MappedFile(FileSystem& fs, const std::u16string& path, const std::atomic<bool>* stop)
      : platform_(fs.platform()), stop_(stop) {
    StatusOr<std::unique_ptr<ReadableFile>> opened = fs.createFile(path);
    if (!opened.ok() || *opened == nullptr) return;
    // A file whose size cannot be told cannot be hashed either.
    const StatusOr<std::uint64_t> size = fs.getOpenFileSize(**opened);
    if (!size.ok()) return;
    file_ = std::move(opened).value();
    size_ = *size;
  }
  ~MappedFile() { mapping_.reset(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool opened() const { return file_ != nullptr; }
  std::uint64_t size() const { return size_; }

  // Creates the mapping over the whole file; false when the platform refuses (an empty file).
  bool map() { return file_->map(size_, &mapping_).ok(); }

  // Appends the 16 characters of the digest of [offset, offset + length) to `result`. False
  // when the view cannot be mapped or read, or no digest comes back.
  bool hashView(std::uint64_t offset, std::uint64_t length, const Md5Module& md5,
                std::u16string& result) {
    // One digest per view: a stop cannot cut into the library's call, only come between views.
    if (stop_ != nullptr && stop_->load()) return false;
    // Views are 32-bit long; a longer one would silently hash a different range.
    if (length > std::numeric_limits<std::uint32_t>::max() || !md5.loaded()) return false;
    const auto viewLength = static_cast<std::uint32_t>(length);
    std::unique_ptr<MappedView> view;
    if (!mapping_->view(offset, viewLength, &view).ok()) return false;
    return appendDigest(
        platform_,
        [&](char* digest) {
          // Reading a view of a file that shrank after mapping faults; the guard turns that into
          // a failed view.
          const bool read =
              platform_.guardViewRead([&] { md5.mdStringFix(view->data(), viewLength, digest); })
                  .ok();
          view.reset();
          return read;
        },
        result);
  }

 private:
  Platform& platform_;
  const std::atomic<bool>* stop_;
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<FileMapping> mapping_;
  std::uint64_t size_ = 0;
};

// The value of one hexadecimal digit, or -1.
int digitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string hashBytes(Platform& platform, const char* bytes, std::uint64_t size,
                         const Md5Module& md5) {
  if (!md5.loaded()) return failure();
  const auto length = static_cast<std::uint32_t>(size);
  std::u16string result;
  const bool digested = appendDigest(
      platform,
      [&](char* digest) {
        md5.mdStringFix(bytes, length, digest);
        return true;
      },
      result);
  return digested ? result : failure();
}

std::uint64_t fastChunkLength(std::uint32_t requested, std::uint32_t granularity) {
  if (granularity == 0) return requested;
  if (requested < granularity) return granularity;
  if (requested % granularity != 0) {
    return (static_cast<std::uint64_t>(requested / granularity) + 1) * granularity;
  }
  return requested;
}

std::u16string hashFile(FileSystem& fs, const std::u16string& path, std::uint32_t viewLength,
                        const Md5Module& md5, const std::atomic<bool>* stop) {
  // A zero view length would never move past the first view.
  if (viewLength == 0) return failure();
  MappedFile file(fs, path, stop);
  if (!file.opened()) return failure();
  const std::uint64_t size = file.size();
  if (size == 0) return hexToBin(kEmptyInputDigest);
  if (!file.map()) return failure();
  std::u16string result;
  std::uint64_t offset = 0;
  do {
    const std::uint64_t remaining = size - offset;
    const std::uint64_t length = remaining > viewLength ? viewLength : remaining;
    if (!file.hashView(offset, length, md5, result)) return failure();
    offset += viewLength;
  } while (offset < size);
  return result;
}

std::u16string hashFileFast(FileSystem& fs, const std::u16string& path, std::uint32_t chunkLength,
                            std::uint32_t granularity, const Md5Module& md5,
                            const std::atomic<bool>* stop) {
  const std::uint64_t chunk = fastChunkLength(chunkLength, granularity);
  if (chunk == 0) return failure();
  MappedFile file(fs, path, stop);
  if (!file.opened() || !file.map()) return failure();
  const std::uint64_t size = file.size();
  std::u16string result;
  const std::uint64_t tail = fastTailStart(size, chunk);
  if (tail == 0) {
    if (!file.hashView(0, size, md5, result)) return failure();
    return result;
  }
  if (!file.hashView(0, chunk, md5, result) || !file.hashView(tail, size - tail, md5, result)) {
    return failure();
  }
  return result;
}

std::u16string hashListedFile(FileSystem& fs, const std::u16string& path, std::uint64_t listedSize,
                              std::uint32_t viewLength, const Md5Module& md5,
                              const std::atomic<bool>* stop, ListedFolders* folders) {
  if (stop != nullptr && stop->load()) return failure();
  std::unique_ptr<char[]> bytes;
  if (viewLength == 0 || listedSize > kWholeReadLimit || listedSize > viewLength ||
      !readWhole(fs, path, listedSize, bytes, folders)) {
    return hashFile(fs, path, viewLength, md5, stop);
  }
  if (listedSize == 0) return hexToBin(kEmptyInputDigest);
  return hashBytes(fs.platform(), bytes.get(), listedSize, md5);
}

std::u16string hashListedFileFast(FileSystem& fs, const std::u16string& path,
                                  std::uint64_t listedSize, std::uint32_t chunkLength,
                                  std::uint32_t granularity, const Md5Module& md5,
                                  const std::atomic<bool>* stop, ListedFolders* folders) {
  if (stop != nullptr && stop->load()) return failure();
  const std::uint64_t chunk = fastChunkLength(chunkLength, granularity);
  std::unique_ptr<char[]> bytes;
  // An empty file fails as its mapping does; a file of two chunks has a head and a tail view.
  if (chunk == 0 || listedSize == 0 || listedSize > kWholeReadLimit ||
      fastTailStart(listedSize, chunk) != 0 || !readWhole(fs, path, listedSize, bytes, folders)) {
    return hashFileFast(fs, path, chunkLength, granularity, md5, stop);
  }
  return hashBytes(fs.platform(), bytes.get(), listedSize, md5);
}

std::uint64_t fastHashedLength(std::uint64_t size, std::uint32_t chunkLength,
                               std::uint32_t granularity) {
  const std::uint64_t chunk = fastChunkLength(chunkLength, granularity);
  const std::uint64_t tail = fastTailStart(size, chunk);
  return tail == 0 ? size : chunk + size - tail;
}

std::uint64_t fastTailStart(std::uint64_t size, std::uint64_t chunk) {
  if (chunk == 0 || 2 * chunk > size) return 0;
  return (size / chunk - 1) * chunk;
}

std::u16string hexToBin(std::u16string_view text) {
  if (text.size() != kDigestDigits) return failure();
  std::u16string bytes(kDigestDigits / 2, u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = digitValue(text[2 * i]);
    const int low = digitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return failure();
    bytes[i] = static_cast<char16_t>(high * 16 + low);
  }
  return bytes;
}

std::uint32_t getGranularity(Platform& platform) { return platform.allocationGranularity(); }

}  // namespace twinnow
