// Reading whole files through the system platform, warm in the page cache: mapped views (of up
// to 8 MiB, digested where they lie) against read calls into a 1 MiB buffer (digested there),
// per file size and with one or several threads reading different files at once. Mapping and
// unmapping take a lock of the whole process, so views may stop scaling where reads go on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "files/platform.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;
constexpr std::uint64_t kSizes[] = {4 * kKiB, 64 * kKiB, kMiB, 8 * kMiB, 64 * kMiB};
// Files per size: threads read different files, as the comparison's workers do.
constexpr int kFilesPerSize = 8;
constexpr std::uint64_t kViewLength = 8 * kMiB;
constexpr std::uint64_t kBufferLength = kMiB;

// The files of every size in a fresh folder, removed when it goes.
class BenchFiles {
 public:
  BenchFiles() {
    std::mt19937_64 rng(11);
    root_ = fs::temp_directory_path() / ("twinnow-read-bench-" + std::to_string(rng() % 100000));
    fs::create_directories(root_);
    twinnow::Platform& platform = twinnow::systemPlatform();
    std::string block(kMiB, '\0');
    for (std::uint64_t size : kSizes) {
      for (int i = 0; i < kFilesPerSize; ++i) {
        const fs::path file = root_ / (std::to_string(size) + "-" + std::to_string(i));
        std::ofstream out(file, std::ios::binary);
        for (std::uint64_t written = 0; written < size;) {
          for (std::size_t k = 0; k < block.size(); k += 8) block[k] = static_cast<char>(rng());
          const std::uint64_t n = std::min<std::uint64_t>(block.size(), size - written);
          out.write(block.data(), static_cast<std::streamsize>(n));
          written += n;
        }
        paths_[size].push_back(platform.fromNarrow(file.string()));
      }
    }
  }
  ~BenchFiles() { fs::remove_all(root_); }
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;

  const std::u16string& path(std::uint64_t size, int index) const {
    return paths_.at(size)[static_cast<std::size_t>(index % kFilesPerSize)];
  }

 private:
  fs::path root_;
  std::map<std::uint64_t, std::vector<std::u16string>> paths_;
};

BenchFiles* gFiles = nullptr;

// Whole file through views; 0 on any failure.
std::uint64_t digestThroughViews(twinnow::Platform& platform, const std::u16string& path,
                                 std::uint64_t size) {
  std::unique_ptr<twinnow::ReadableFile> file;
  std::unique_ptr<twinnow::FileMapping> mapping;
  if (!platform.openForReading(path, &file).ok() || !file->map(size, &mapping).ok()) return 0;
  std::uint64_t digest = 0;
  for (std::uint64_t at = 0; at < size; at += kViewLength) {
    const auto length = static_cast<std::uint32_t>(std::min(kViewLength, size - at));
    std::unique_ptr<twinnow::MappedView> view;
    if (!mapping->view(at, length, &view).ok()) return 0;
    platform.guardViewRead([&] { digest ^= XXH3_64bits(view->data(), length); });
  }
  return digest;
}

// Whole file through read calls into one buffer; 0 on any failure.
std::uint64_t digestThroughReads(twinnow::Platform& platform, const std::u16string& path,
                                 char* buffer) {
  std::unique_ptr<twinnow::ReadableFile> file;
  if (!platform.openListedFile(path, &file).ok()) return 0;
  std::uint64_t digest = 0;
  for (;;) {
    std::int64_t count = 0;
    if (!file->read(buffer, kBufferLength, &count).ok()) return 0;
    if (count == 0) return digest;
    digest ^= XXH3_64bits(buffer, static_cast<std::size_t>(count));
  }
}

void BM_Views(benchmark::State& state) {
  const auto size = static_cast<std::uint64_t>(state.range(0));
  twinnow::Platform& platform = twinnow::systemPlatform();
  int next = state.thread_index();
  for (auto _ : state) {
    benchmark::DoNotOptimize(digestThroughViews(platform, gFiles->path(size, next++), size));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void BM_Reads(benchmark::State& state) {
  const auto size = static_cast<std::uint64_t>(state.range(0));
  twinnow::Platform& platform = twinnow::systemPlatform();
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferLength);
  int next = state.thread_index();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        digestThroughReads(platform, gFiles->path(size, next++), buffer.get()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void sizesAndThreads(benchmark::internal::Benchmark* b) {
  for (std::uint64_t size : kSizes) b->Arg(static_cast<std::int64_t>(size));
  b->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Views)->Apply(sizesAndThreads);
BENCHMARK(BM_Reads)->Apply(sizesAndThreads);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchFiles files;
  gFiles = &files;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
