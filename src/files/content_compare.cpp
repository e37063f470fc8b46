#include "files/content_compare.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace twinnow {

namespace {

// Fills `buffer` as far as the file goes: the count read, -1 on an error. Reads may come back
// short before the end, so a chunk is read until full or at the end.
std::int64_t fill(ReadableFile& file, std::vector<char>& buffer) {
  std::int64_t total = 0;
  const auto size = static_cast<std::int64_t>(buffer.size());
  while (total < size) {
    std::int64_t got = 0;
    if (!file.read(buffer.data() + total, size - total, &got).ok()) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

ContentMatch compareContent(ReadableFile& first, ReadableFile& second,
                            const std::function<bool()>& betweenChunks, std::size_t chunkBytes) {
  std::vector<char> bufferA(chunkBytes == 0 ? 1 : chunkBytes);
  std::vector<char> bufferB(bufferA.size());
  for (;;) {
    const std::int64_t gotA = fill(first, bufferA);
    const std::int64_t gotB = fill(second, bufferB);
    if (gotA < 0 || gotB < 0) return ContentMatch::kUnreadable;
    if (gotA != gotB ||
        std::memcmp(bufferA.data(), bufferB.data(), static_cast<std::size_t>(gotA)) != 0) {
      return ContentMatch::kDifferent;
    }
    if (gotA < static_cast<std::int64_t>(bufferA.size())) return ContentMatch::kSame;
    if (betweenChunks && !betweenChunks()) return ContentMatch::kStopped;
  }
}

}  // namespace twinnow
