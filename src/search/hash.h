#ifndef TWINNOW_SEARCH_HASH_H_
#define TWINNOW_SEARCH_HASH_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "search/md5_loader.h"

namespace twinnow {

// What a file that cannot be opened, mapped or viewed hashes to. Every real hash text is a
// multiple of 16 characters long, so it never equals this one.
inline constexpr std::u16string_view kHashFailureText = u"FILE NOT FOUND";

// What a run hashes with: the view length of full hashing and the chunk length of fast hashing.
inline constexpr std::uint32_t kFullViewLength = 0x8000000;  // 128 MiB
inline constexpr std::uint32_t kFastChunkLength = 0x100000;  // 1 MiB

// The MD5 of the whole file at `path` (long-path form) through read-only views of
// `viewLength` bytes (a multiple of the allocation granularity): 16 characters per view, one
// per digest byte. An empty file gives the digest of empty input. kHashFailureText when the
// file cannot be opened, mapped or any view read, or when `viewLength` is 0. `stop`, when
// given, is looked at before each view: once it is set the hash ends, as a failure.
std::u16string hashFile(FileSystem& fs, const std::u16string& path, std::uint32_t viewLength,
                        const Md5Module& md5, const std::atomic<bool>* stop = nullptr);

// The MD5 of the file's head and tail only, each about one chunk: `chunkLength` rounded up to a
// multiple of `granularity`. 16 characters when the file is shorter than two chunks (one view
// over all of it), else 32 (head, then tail). kHashFailureText for an empty file and on every
// failure of hashFile, `stop` included.
std::u16string hashFileFast(FileSystem& fs, const std::u16string& path, std::uint32_t chunkLength,
                            std::uint32_t granularity, const Md5Module& md5,
                            const std::atomic<bool>* stop = nullptr);

// Files up to this long, when the walk listed their size, are hashed from one read call into a
// buffer rather than through a mapped view: for them the mapping costs more than the digest.
inline constexpr std::uint64_t kWholeReadLimit = 64 * 1024;

// hashFile and hashFileFast for a file listed with `listedSize` bytes. The same hash texts; a file
// of at most kWholeReadLimit bytes that one view would cover is read whole with one read call
// (one open, one read, one close), by its name in its folder's handle in `folders` where given
// (Platform::listedFolders). One that has another size by now, or cannot be read so, is hashed
// as those do.
std::u16string hashListedFile(FileSystem& fs, const std::u16string& path, std::uint64_t listedSize,
                              std::uint32_t viewLength, const Md5Module& md5,
                              const std::atomic<bool>* stop = nullptr,
                              ListedFolders* folders = nullptr);
std::u16string hashListedFileFast(FileSystem& fs, const std::u16string& path,
                                  std::uint64_t listedSize, std::uint32_t chunkLength,
                                  std::uint32_t granularity, const Md5Module& md5,
                                  const std::atomic<bool>* stop = nullptr,
                                  ListedFolders* folders = nullptr);

// The hash text of a file's `size` bytes read whole: what one view over them gives, and so what
// hashListedFile and hashListedFileFast give a file of at most kWholeReadLimit bytes.
std::u16string hashBytes(Platform& platform, const char* bytes, std::uint64_t size,
                         const Md5Module& md5);

// The chunk length fast hashing uses: `requested` rounded up to a whole multiple of the
// granularity, at least one granule.
std::uint64_t fastChunkLength(std::uint32_t requested, std::uint32_t granularity);

// Where fast hashing's tail view begins in a file of `size` bytes, with chunks of `chunk` bytes:
// two chunks below the first multiple of the chunk above the size. 0 when the file is shorter
// than two chunks, which one view covers whole.
std::uint64_t fastTailStart(std::uint64_t size, std::uint64_t chunk);

// How many bytes hashFileFast reads of a file of `size`: all of it below two chunks, else the
// head chunk and the tail.
std::uint64_t fastHashedLength(std::uint64_t size, std::uint32_t chunkLength,
                               std::uint32_t granularity);

// 32 hexadecimal digits (either case) to the 16 digest bytes, byte b as character U+0000 + b.
// kHashFailureText for any other length, and for a character that is not a hexadecimal digit
// (a digest buffer the library left unwritten).
std::u16string hexToBin(std::u16string_view text);

// The platform's allocation granularity, which view offsets must be multiples of.
std::uint32_t getGranularity(Platform& platform);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_HASH_H_
