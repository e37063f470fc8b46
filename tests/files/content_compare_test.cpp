#include "files/content_compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// Two files compared in chunks that grow as the files go on: every length around a chunk's
// end, and a difference in each chunk, the last byte included.
TEST(CompareContentTest, FindsEveryDifferenceAtEveryChunkBoundary) {
  constexpr std::size_t kK = 1024;
  struct Case {
    std::size_t length;
    std::size_t otherLength;  // the second file's
    std::size_t differAt;     // std::string::npos: same bytes
    ContentMatch match;
  };
  constexpr std::size_t kSame = std::string::npos;
  const Case cases[] = {
      {0, 0, kSame, ContentMatch::kSame},
      {1, 1, 0, ContentMatch::kDifferent},
      {64 * kK - 1, 64 * kK - 1, kSame, ContentMatch::kSame},
      {64 * kK, 64 * kK, kSame, ContentMatch::kSame},
      {64 * kK, 64 * kK + 1, kSame, ContentMatch::kDifferent},
      {64 * kK + 1, 64 * kK + 1, 64 * kK, ContentMatch::kDifferent},
      {320 * kK, 320 * kK, kSame, ContentMatch::kSame},
      {320 * kK + 1, 320 * kK + 1, 320 * kK, ContentMatch::kDifferent},
      {3 * 1024 * kK + 7, 3 * 1024 * kK + 7, kSame, ContentMatch::kSame},
      {3 * 1024 * kK + 7, 3 * 1024 * kK + 7, 3 * 1024 * kK + 6, ContentMatch::kDifferent},
      {3 * 1024 * kK + 7, 3 * 1024 * kK + 7, 2 * 1024 * kK, ContentMatch::kDifferent},
  };
  Platform& platform = systemPlatform();
  // The chunking is the same everywhere; POSIX paths are the simplest to open.
  if (!platform.isPosix()) GTEST_SKIP() << "the POSIX backend only";
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " and " + std::to_string(c.otherLength) +
                 " bytes, differing at " + std::to_string(c.differAt));
    std::string a(c.length, 'x');
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i % 23);
    std::string b = a;
    b.resize(c.otherLength, 'y');
    if (c.differAt != kSame) b[c.differAt] = static_cast<char>(b[c.differAt] + 1);
    const auto first = dir.writeFile("a", a);
    const auto second = dir.writeFile("b", b);
    std::unique_ptr<ReadableFile> fileA;
    std::unique_ptr<ReadableFile> fileB;
    ASSERT_TRUE(platform.openForComparing(utf8ToUtf16(first.string()), &fileA).ok());
    ASSERT_TRUE(platform.openForComparing(utf8ToUtf16(second.string()), &fileB).ok());
    int chunks = 0;
    EXPECT_EQ(compareContent(*fileA, *fileB, [&] { return ++chunks > 0; }), c.match);
  }
}

}  // namespace
}  // namespace twinnow::testing
