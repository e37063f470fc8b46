#include "files/content_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace twinnow {

namespace {

// Fills `buffer` as far as the file goes: the count read, -1 on an error. Reads may come back
// short before the end, so a chunk is read until full or at the end.
std::int64_t fill(ReadableFile& file, char* buffer, std::size_t length) {
  std::int64_t total = 0;
  const auto size = static_cast<std::int64_t>(length);
  while (total < size) {
    std::int64_t got = 0;
    if (!file.read(buffer + total, size - total, &got).ok()) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

// The first chunk's length: most files compared are small, and a buffer of the whole chunk
// length, touched for each pair, would cost more than reading them.
constexpr std::size_t kFirstChunk = 64 * 1024;

ContentMatch compareContent(ReadableFile& first, ReadableFile& second,
                            const std::function<bool()>& betweenChunks, std::size_t chunkBytes) {
  const std::size_t most = chunkBytes == 0 ? 1 : chunkBytes;
  std::size_t length = std::min(most, kFirstChunk);
  std::unique_ptr<char[]> bufferA = std::make_unique_for_overwrite<char[]>(length);
  std::unique_ptr<char[]> bufferB = std::make_unique_for_overwrite<char[]>(length);
  for (;;) {
    const std::int64_t gotA = fill(first, bufferA.get(), length);
    const std::int64_t gotB = fill(second, bufferB.get(), length);
    if (gotA < 0 || gotB < 0) return ContentMatch::kUnreadable;
    if (gotA != gotB ||
        std::memcmp(bufferA.get(), bufferB.get(), static_cast<std::size_t>(gotA)) != 0) {
      return ContentMatch::kDifferent;
    }
    if (gotA < static_cast<std::int64_t>(length)) return ContentMatch::kSame;
    if (betweenChunks && !betweenChunks()) return ContentMatch::kStopped;
    // A file that goes on past a chunk is read in longer ones, up to the chunk length.
    if (length < most) {
      length = std::min(most, length * 4);
      bufferA = std::make_unique_for_overwrite<char[]>(length);
      bufferB = std::make_unique_for_overwrite<char[]>(length);
    }
  }
}

}  // namespace twinnow
