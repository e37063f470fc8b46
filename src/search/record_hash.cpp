#include "search/record_hash.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>

#include "search/hash.h"

namespace twinnow {

namespace {

// Below this many bytes to read a file is hashed in place: starting a thread would cost more
// than the wait it spares.
constexpr std::uint64_t kWorkerBytes = 1 << 20;

}  // namespace

std::u16string hashRecord(SearchContext& ctx, const tFileRec& record, bool bFast) {
  FileSystem& fs = ctx.fs;
  const Md5Module& md5 = ctx.md5;
  const std::uint32_t granularity = ctx.state.lGranularity;
  auto hash = [&fs, &md5, path = record.sPath, granularity, bFast] {
    return bFast ? hashFileFast(fs, path, kFastChunkLength, granularity, md5)
                 : hashFile(fs, path, kFullViewLength, md5);
  };
  const std::uint64_t size = (std::uint64_t{record.lSizeHigh} << 32) | record.lSizeLow;
  const std::uint64_t toRead = bFast ? std::min(size, 2 * std::uint64_t{kFastChunkLength}) : size;
  if (toRead < kWorkerBytes) return hash();

  std::future<std::u16string> result = std::async(std::launch::async, hash);
  const std::chrono::duration<double> interval(kEventIntervalSeconds);
  while (result.wait_for(interval) != std::future_status::ready) ctx.window.doEvents();
  return result.get();
}

}  // namespace twinnow
