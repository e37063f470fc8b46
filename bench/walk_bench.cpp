// Walking a tree through the system platform with 1 to 16 listing threads, apart from
// collecting and grouping: TWINNOW_BENCH_TREE names the tree (a bench corpus, say), else a tree
// of 100 folders of 200 small files is written for the run. Warm page cache after the first.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_system.h"
#include "files/walker.h"

namespace {

namespace fs = std::filesystem;

// The tree walked, written once when none is named.
class Tree {
 public:
  Tree() {
    if (const char* named = std::getenv("TWINNOW_BENCH_TREE")) {
      root_ = named;
      return;
    }
    owned_ = fs::temp_directory_path() / "twinnow-walk-bench";
    root_ = owned_;
    fs::remove_all(owned_);
    for (int folder = 0; folder < 100; ++folder) {
      fs::path dir = owned_ / "d";
      dir += std::to_string(folder);
      fs::create_directories(dir);
      for (int file = 0; file < 200; ++file) {
        std::ofstream(dir / (std::to_string(file) + ".txt")) << file;
      }
    }
  }
  ~Tree() {
    if (!owned_.empty()) fs::remove_all(owned_);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
  fs::path owned_;
};

void BM_Walk(benchmark::State& state) {
  static const Tree tree;
  twinnow::Platform& platform = twinnow::systemPlatform();
  twinnow::FileSystem fileSystem(platform);
  fileSystem.detectPlatform();
  const std::u16string root = platform.fromNarrow(tree.root().string());
  twinnow::FolderBounds bounds(fileSystem);
  bounds.addRoot(root);
  twinnow::WalkControl control;
  control.listingThreads = static_cast<unsigned>(state.range(0));
  std::int64_t entries = 0;
  for (auto _ : state) {
    twinnow::walkFolder(
        fileSystem, root, u"*", [&](const twinnow::WalkEntry&) { ++entries; }, bounds, {}, control);
  }
  state.SetItemsProcessed(entries);
}

}  // namespace

BENCHMARK(BM_Walk)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
