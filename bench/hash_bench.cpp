// Hashing many small files through the system platform and the loaded MD5 module: what one
// file costs in opening, sizing, mapping, viewing and closing, apart from the walk and the
// grouping. The files stay in the page cache, as in a warm scan.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "search/hash.h"
#include "search/md5_loader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

// kFiles files of 64 B to 4 KiB in a fresh folder, removed when it goes.
class SmallFiles {
 public:
  explicit SmallFiles(twinnow::Platform& platform) {
    std::mt19937 rng(7);
    root_ = fs::temp_directory_path() / ("twinnow-hash-bench-" + std::to_string(rng()));
    fs::create_directories(root_);
    for (int i = 0; i < kFiles; ++i) {
      const fs::path file = root_ / (std::to_string(i) + ".dat");
      std::string content(64 + rng() % (4096 - 64), '\0');
      for (char& c : content) c = static_cast<char>(rng());
      std::ofstream(file, std::ios::binary) << content;
      paths_.push_back(platform.fromNarrow(file.string()));
      sizes_.push_back(content.size());
    }
  }
  ~SmallFiles() { fs::remove_all(root_); }
  SmallFiles(const SmallFiles&) = delete;
  SmallFiles& operator=(const SmallFiles&) = delete;

  const std::vector<std::u16string>& paths() const { return paths_; }
  const std::vector<std::uint64_t>& sizes() const { return sizes_; }

 private:
  fs::path root_;
  std::vector<std::u16string> paths_;
  std::vector<std::uint64_t> sizes_;
};

template <typename HashOne>
void run(benchmark::State& state, HashOne hashOne) {
  twinnow::Platform& platform = twinnow::systemPlatform();
  twinnow::FileSystem fileSystem(platform);
  fileSystem.detectPlatform();
  twinnow::Md5Module md5;
  if (!md5.load(platform)) {
    state.SkipWithError("no MD5 module beside the program");
    return;
  }
  const SmallFiles files(platform);
  for (auto _ : state) {
    for (std::size_t i = 0; i < files.paths().size(); ++i) {
      benchmark::DoNotOptimize(hashOne(fileSystem, files.paths()[i], files.sizes()[i], md5));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_HashSmallFiles(benchmark::State& state) {
  run(state, [](twinnow::FileSystem& fs, const std::u16string& path, std::uint64_t,
                twinnow::Md5Module& md5) {
    return twinnow::hashFile(fs, path, twinnow::kFullViewLength, md5);
  });
}

void BM_HashSmallFilesFast(benchmark::State& state) {
  const std::uint32_t granularity = twinnow::getGranularity(twinnow::systemPlatform());
  run(state, [granularity](twinnow::FileSystem& fs, const std::u16string& path, std::uint64_t,
                           twinnow::Md5Module& md5) {
    return twinnow::hashFileFast(fs, path, twinnow::kFastChunkLength, granularity, md5);
  });
}

// As the search hashes them: with the listed size, read whole instead of mapped.
void BM_HashSmallListedFiles(benchmark::State& state) {
  run(state, [](twinnow::FileSystem& fs, const std::u16string& path, std::uint64_t size,
                twinnow::Md5Module& md5) {
    return twinnow::hashListedFile(fs, path, size, twinnow::kFullViewLength, md5);
  });
}

}  // namespace

BENCHMARK(BM_HashSmallFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSmallFilesFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSmallListedFiles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
