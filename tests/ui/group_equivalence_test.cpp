// The grouping's result against a plain reference: every file that shares its size hashed
// whole (or head and tail), equal hash texts grouped, runs in descending hash order, each run
// in path order and marked by folder-list priority.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "search/hash.h"
#include "support/temp_dir.h"
#include "util/path_helpers.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

class GroupEquivalenceTest : public RunFixture {
 protected:
  struct File {
    std::string name;
    std::string content;
    bool unreadable = false;
  };

  // The lines the Parts give for these files under these roots (folder-list order), when no
  // size group holds more than one unreadable file (so the order of "x" lines is plain).
  Lines reference(const std::vector<File>& files, const std::vector<std::string>& roots,
                  bool fast) {
    std::map<std::size_t, std::vector<std::u16string>> bySize;
    for (const File& f : files) bySize[f.content.size()].push_back(at(f.name));
    Lines lines;
    for (const auto& [size, paths] : bySize) {
      if (paths.size() < 2) continue;
      std::map<std::u16string, std::vector<std::u16string>, std::greater<>> runs;
      for (const std::u16string& path : paths) {
        const std::u16string text =
            fast ? hashFileFast(fs, path, kFastChunkLength, getGranularity(platform), md5)
                 : hashFile(fs, path, kFullViewLength, md5);
        if (text == kHashFailureText) {
          lines.push_back(u"x" + path);
        } else {
          runs[text].push_back(path);
        }
      }
      for (auto& [text, members] : runs) {
        if (members.size() < 2) continue;
        std::sort(members.begin(), members.end());
        bool first = true;
        for (const std::string& root : roots) {
          const std::u16string prefix = at(root + "/").substr(0, at(root).size() + 1);
          for (auto it = members.begin(); it != members.end();) {
            if (it->starts_with(prefix)) {
              lines.push_back((first ? u">" : u" ") + *it);
              first = false;
              it = members.erase(it);
            } else {
              ++it;
            }
          }
        }
      }
    }
    return lines;
  }
};

TEST_F(GroupEquivalenceTest, LinesItemDataAndLogAreThoseOfHashingEveryFile) {
  const std::string big(3 * 1024 * 1024 + 5, 'q');
  std::string bigMiddle = big;
  bigMiddle[big.size() / 2] = 'm';  // unread by fast hashing
  std::string bigLast = big;
  bigLast.back() = 'l';
  std::string bigFirst = big;
  bigFirst[0] = 'f';
  const std::vector<File> files = {
      // One size, four contents: three runs, their order decided by MD5.
      {"r1/a1", "alpha-alpha"},
      {"r2/a2", "alpha-alpha"},
      {"r3/a3", "alpha-alpha"},
      {"r1/b1", "bravo-bravo"},
      {"r3/b2", "bravo-bravo"},
      {"r2/c1", "charlie-cha"},
      {"r2/d1", "delta-delta"},
      {"r1/d2", "delta-delta"},
      {"r1/u1", "unreadable!", true},
      // One run among files no other equals.
      {"r1/x", "x"},
      {"r2/x", "x"},
      {"r3/y", "y"},
      // Large: equal, middle, last and first byte changed.
      {"r3/big1", big},
      {"r1/big2", big},
      {"r2/big-middle", bigMiddle},
      {"r2/big-last", bigLast},
      {"r1/big-first", bigFirst},
      // Alone in its size, unreadable: never opened.
      {"r2/alone", "never read at all", true},
      // Two unreadable files of one size: two "x" lines would have no plain order; one here.
      {"r3/u2", "four"},
      {"r3/u3", "fore", true},
  };
  for (const File& f : files) {
    write(f.name, f.content);
    if (f.unreadable) platform.failOpen(at(f.name));
  }
  const std::vector<std::string> roots = {"r2", "r1", "r3"};
  std::vector<std::u16string> entries;
  for (const std::string& root : roots) entries.push_back(at(root));
  search.sLogPath = at("log.txt");

  for (const bool fast : {false, true}) {
    const Lines expected = reference(files, roots, fast);
    for (const unsigned threads : {1u, 2u, 16u}) {
      SCOPED_TRACE(std::string(fast ? "fast, " : "full, ") + std::to_string(threads) + " threads");
      window.ckFastMd5().setValue(fast ? 1 : 0);
      search.threads = threads;
      std::filesystem::remove(tmp.path() / "log.txt");
      run(entries);
      EXPECT_EQ(window.lines(), expected);
      expectItemDataNamesFiles();
      EXPECT_EQ(fileContent(tmp.path() / "log.txt"), logOf(expected));
    }
  }
}

}  // namespace
}  // namespace twinnow::testing
