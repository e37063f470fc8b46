/*
 * Checks the file hashing functions against digests computed separately from the same bytes.
 * HashTest writes real temporary files, hashes them through the system platform and compares the
 * result with text built by digests() from the byte ranges each mode should cover. HashFaultTest
 * runs the same functions over a scripted FakePlatform, which fails chosen calls and counts calls,
 * open handles and open views. The hash text is one 16-character piece per view, in file order,
 * and any failure turns the whole result into kFailure. In both fixtures the MD5 module is loaded
 * and the platform detected before anything is hashed.
 */
#include "search/hash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

using testing::FakePlatform;
using testing::TempDir;

constexpr std::uint32_t kKiB = 1024;
constexpr std::uint32_t kMiB = 1024 * kKiB;
const std::u16string kFailure(kHashFailureText);

// Content whose every 64 KiB differs from the next, so a wrong range gives a wrong digest.
std::string patterned(std::size_t size) {
  // The 131 step repeats every 256 bytes and alone would make all 64 KiB blocks equal. The i /
  // 65536 term shifts each block by one: block 0 starts with byte 0, block 1 with byte 1, block 2
  // with byte 2.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 65536) & 0xFF);
  return bytes;
}

// The hash text of the given byte ranges of `content`, digested by the module itself.
std::u16string digests(const Md5Module& md5, const std::string& content,
                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
  std::u16string text;
  for (const auto& [begin, end] : ranges) {
    // The module writes 32 hex digits into this buffer, and hexToBin packs them into 16
    // characters. Two ranges therefore give 32 characters, in the order the ranges are listed.
    std::string digest(32, ' ');
    md5.mdStringFix(content.data() + begin, static_cast<std::uint32_t>(end - begin), digest.data());
    text += hexToBin(u16(digest));
  }
  return text;
}

class HashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test hashes with an unloaded
    // module.
    ASSERT_TRUE(md5_.load(systemPlatform()));
    files_.detectPlatform();
  }

  std::u16string write(const std::string& name, const std::string& content) {
    return u16(tmp_.writeFile(name, content).string());
  }
  std::u16string expected(const std::string& content,
                          const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
    return digests(md5_, content, ranges);
  }

  TempDir tmp_;
  FileSystem files_{systemPlatform()};
  Md5Module md5_;
};

TEST_F(HashTest, EmptyFileHasTheEmptyDigestOnlyWhenHashedWhole) {
  const std::u16string path = write("empty", "");
  // This is the MD5 of zero bytes, so a full hash treats an empty file as a valid input, while the
  // fast mode reports a failure for it.
  EXPECT_EQ(hashFile(files_, path, 64 * kKiB, md5_), hexToBin(u"d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(hashFileFast(files_, path, kMiB, 64 * kKiB, md5_), kFailure);
}

TEST_F(HashTest, FullHashingTakesOneDigestPerView) {
  constexpr std::uint64_t kView = 64 * kKiB;
  struct Case {
    std::uint64_t size;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> views;
  };
  // The sizes sit on the view boundary: exactly 64 KiB stays one view, and one byte more adds a
  // second view holding only that byte. The last case ends in a 5-byte view.
  const Case cases[] = {
      {1, {{0, 1}}},
      {kView, {{0, kView}}},
      {kView + 1, {{0, kView}, {kView, kView + 1}}},
      {2 * kView + 5, {{0, kView}, {kView, 2 * kView}, {2 * kView, 2 * kView + 5}}},
  };
  for (const Case& c : cases) {
    const std::string content = patterned(c.size);
    const std::u16string path = write(std::to_string(c.size) + ".bin", content);
    const std::u16string hash = hashFile(files_, path, kView, md5_);
    // Checking the length separately tells a wrong number of views from a wrong range: three views
    // must give 48 characters.
    EXPECT_EQ(hash.size(), 16 * c.views.size()) << c.size;
    EXPECT_EQ(hash, expected(content, c.views)) << c.size;
  }
}

TEST_F(HashTest, FastHashingTakesHeadAndTailOfRoundedChunks) {
  struct Case {
    std::uint32_t requested;
    std::uint64_t size;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> views;
  };
  // The tail starts on a granule boundary and runs to the end of the file, so it can be longer
  // than a chunk. With 64 KiB chunks and 300 KiB, the last 64 KiB would start at 236 KiB; the
  // start goes down to 192 KiB and the tail covers 108 KiB. At exactly two chunks, head and tail
  // meet without overlapping.
  const Case cases[] = {
      // Requests are rounded up to whole granules: 100 KiB -> 128 KiB, 10 KiB -> 64 KiB.
      {100 * kKiB, 300 * kKiB, {{0, 128 * kKiB}, {128 * kKiB, 300 * kKiB}}},
      {10 * kKiB, 300 * kKiB, {{0, 64 * kKiB}, {192 * kKiB, 300 * kKiB}}},
      {kMiB, 2 * kMiB, {{0, kMiB}, {kMiB, 2 * kMiB}}},
      {kMiB, 10 * kMiB + 5, {{0, kMiB}, {9 * kMiB, 10 * kMiB + 5}}},
      // Under two chunks: one view over everything.
      {kMiB, 2 * kMiB - 1, {{0, 2 * kMiB - 1}}},
  };
  for (const Case& c : cases) {
    const std::string content = patterned(c.size);
    const std::u16string path = write(std::to_string(c.size) + ".bin", content);
    EXPECT_EQ(hashFileFast(files_, path, c.requested, 64 * kKiB, md5_), expected(content, c.views))
        << c.requested << " " << c.size;
  }
}

TEST_F(HashTest, FastHashingOfAShortFileEqualsFullHashing) {
  // 1 MiB + 3 is below two 1 MiB chunks, so the fast mode takes a single view over everything,
  // which is what a full hash with kFullViewLength gives.
  const std::u16string path = write("short", patterned(kMiB + 3));
  EXPECT_EQ(hashFileFast(files_, path, kMiB, 64 * kKiB, md5_),
            hashFile(files_, path, kFullViewLength, md5_));
}

// Read whole or through views, a listed file hashes to the same text, on either side of the
// lengths that decide which; so does one whose size changed since it was listed, hashed as it
// is now.
TEST_F(HashTest, ListedFilesHashAsThroughViews) {
  constexpr std::uint64_t kLimit = kWholeReadLimit;
  constexpr std::uint32_t kView = 64 * kKiB;
  const std::uint32_t granularity = getGranularity(systemPlatform());
  // The smallest chunk: one granule, so that two chunks fall below the limit where the
  // granule is small.
  const std::uint64_t chunk = fastChunkLength(1, granularity);
  struct Case {
    std::uint64_t size;
    std::uint64_t listed;
  };
  // Each size is tried one below, at and one above a length where the way of reading may change:
  // the whole-read limit and two chunks. Here the listed size is the true one.
  std::vector<Case> cases;
  for (std::uint64_t size :
       {std::uint64_t{1}, std::uint64_t{100}, kLimit - 1, kLimit, kLimit + 1, std::uint64_t{kView},
        std::uint64_t{kView} + 1, 2 * chunk - 1, 2 * chunk, 2 * chunk + 1}) {
    cases.push_back({size, size});
  }
  // Stale listings: the file has grown or shrunk by one byte since it was listed. In the last pair
  // the listed size lies above the whole-read limit while the real one is exactly at it, so the
  // two sizes fall on different sides.
  cases.push_back({100, 99});
  cases.push_back({100, 101});
  cases.push_back({kLimit, kLimit + 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " listed as " + std::to_string(c.listed));
    const std::u16string path = write(std::to_string(c.size) + ".bin", patterned(c.size));
    EXPECT_EQ(hashListedFile(files_, path, c.listed, kView, md5_),
              hashFile(files_, path, kView, md5_));
    EXPECT_EQ(hashListedFile(files_, path, c.listed, kFullViewLength, md5_),
              hashFile(files_, path, kFullViewLength, md5_));
    // A request of 1 byte becomes one granule, so the sizes around 2 * chunk fall on both sides of
    // the head and tail split. The 1 MiB request below covers larger chunks.
    EXPECT_EQ(hashListedFileFast(files_, path, c.listed, 1, granularity, md5_),
              hashFileFast(files_, path, 1, granularity, md5_));
    EXPECT_EQ(hashListedFileFast(files_, path, c.listed, kMiB, granularity, md5_),
              hashFileFast(files_, path, kMiB, granularity, md5_));
  }
  const std::u16string empty = write("empty", "");
  // A listed size of 0 must keep the difference between the modes: the empty digest when hashed
  // whole, a failure when hashed fast.
  EXPECT_EQ(hashListedFile(files_, empty, 0, kView, md5_), hashFile(files_, empty, kView, md5_));
  EXPECT_EQ(hashListedFileFast(files_, empty, 0, kMiB, granularity, md5_), kFailure);
  const std::u16string missing = u16((tmp_.path() / "missing").string());
  EXPECT_EQ(hashListedFile(files_, missing, 10, kView, md5_), kFailure);
  EXPECT_EQ(hashListedFileFast(files_, missing, 10, kMiB, granularity, md5_), kFailure);
}

TEST_F(HashTest, MissingFileFailsInBothModes) {
  const std::u16string path = u16((tmp_.path() / "missing").string());
  EXPECT_EQ(hashFile(files_, path, 64 * kKiB, md5_), kFailure);
  EXPECT_EQ(hashFileFast(files_, path, kMiB, 64 * kKiB, md5_), kFailure);
}

// Truncates the file named here before reading the view, as another program might.
std::string gShrinkPath;
// Passed to Md5Module as a plain function pointer, which cannot capture anything, so the path
// comes in through the global. It runs while the view is mapped, so after the truncation the
// view's pages lie beyond the end of the file and touching them raises SIGBUS.
void shrinkThenDigest(const void* data, std::uint32_t length, char* digest) {
  ASSERT_EQ(::truncate(gShrinkPath.c_str(), 0), 0);
  // Volatile keeps the compiler from dropping the reads, which are the point of the routine. A
  // step of 4096 touches the view once per 4 KiB.
  const auto* bytes = static_cast<const volatile unsigned char*>(data);
  unsigned sum = 0;
  for (std::uint32_t i = 0; i < length; i += 4096) sum += bytes[i];
  // Writes 32 valid hex digits, so a kFailure in the test cannot come from hexToBin rejecting the
  // digest.
  std::fill(digest, digest + 32, static_cast<char>('0' + sum % 2));
}

TEST_F(HashTest, FileShrinkingUnderItsViewFailsInsteadOfCrashing) {
  if (!systemPlatform().isPosix()) GTEST_SKIP() << "POSIX backend only";
  const std::u16string path = write("shrinks", patterned(256 * kKiB));
  gShrinkPath = utf16ToUtf8(path);
  Md5Module shrinking;
  shrinking.useRoutine(&shrinkThenDigest);
  EXPECT_EQ(hashFile(files_, path, 64 * kKiB, shrinking), kFailure);
  // The guard is left as it was found: a later hash works.
  const std::u16string other = write("other", "abc");
  // Uses the real module again; the expected value is the MD5 of "abc".
  EXPECT_EQ(hashFile(files_, other, 64 * kKiB, md5_),
            hexToBin(u"900150983cd24fb0d6963f7d28e17f72"));
}

TEST(HexToBin, TurnsThirtyTwoDigitsIntoSixteenByteCharacters) {
  EXPECT_EQ(hexToBin(std::u16string(32, u'0')), std::u16string(16, u'\0'));
  // Bytes 1 and 3 are FF and 80, above the signed char range: sign extension would turn 0x80 into
  // U+FF80 instead of U+0080.
  const std::u16string upper = hexToBin(u"00FF7F80ABCDEF0123456789ABCDEF01");
  EXPECT_EQ(upper, hexToBin(u"00ff7f80abcdef0123456789abcdef01"));
  ASSERT_EQ(upper.size(), 16u);
  EXPECT_EQ(upper[1], u'\u00FF');
  EXPECT_EQ(upper[3], u'\u0080');
  // The characters order as the digest bytes do.
  EXPECT_LT(hexToBin(u"7f" + std::u16string(30, u'0')), hexToBin(u"80" + std::u16string(30, u'0')));
  // One digit short, one too many, none, blanks as in an unwritten digest buffer, and a single bad
  // digit in the last place.
  for (const std::u16string& bad :
       {std::u16string(31, u'a'), std::u16string(33, u'a'), std::u16string(),
        std::u16string(32, u' '), std::u16string(u"0123456789abcdef0123456789abcdeg")}) {
    EXPECT_EQ(hexToBin(bad), kFailure) << utf16ToUtf8(bad);
  }
}

// --- Faults injected on a scripted Windows machine ---------------------------------------------

FakePlatform* gFake = nullptr;
// Digests like the module would, and makes the next view fail after the first one.
void digestThenFailNextView(const void*, std::uint32_t, char* digest) {
  // Valid hex, so the first view contributes a good piece before the failure armed here hits the
  // second view.
  std::fill(digest, digest + 32, 'a');
  gFake->failNext("view");
}

class HashFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module comes from the real platform although the files come from the fake one, so
    // digests are genuine while file access is scripted.
    ASSERT_TRUE(md5_.load(systemPlatform()));
    fake_.addFile(u"C:\\d\\f.bin", patterned(200 * kKiB));
  }
  // The platform id must be set before detectPlatform() reads it. Each test calls this itself,
  // since the family differs: 2 is Windows NT, 1 is Windows 95.
  void detect(std::uint32_t platformId) {
    fake_.setPlatformId(platformId);
    files_.detectPlatform();
  }

  FakePlatform fake_;
  FileSystem files_{fake_};
  Md5Module md5_;
  const std::u16string path_ = u"\\\\?\\C:\\d\\f.bin";
};

TEST_F(HashFaultTest, EveryFailureGivesTheFailureTextAndReleasesEverything) {
  detect(2);
  // These are the steps between opening the file and reading a view. The failure is armed again
  // before each hash because failNext() covers one call.
  for (const char* call : {"openForReading", "map", "view", "guardViewRead"}) {
    fake_.failNext(call);
    EXPECT_EQ(hashFile(files_, path_, 64 * kKiB, md5_), kFailure) << call;
    fake_.failNext(call);
    EXPECT_EQ(hashFileFast(files_, path_, 64 * kKiB, 64 * kKiB, md5_), kFailure) << call;
    EXPECT_EQ(fake_.openHandles(), 0u) << call;
    EXPECT_EQ(fake_.openViews(), 0u) << call;
    fake_.clearFailures();
  }
  // With the failures cleared the same file hashes normally: 200 KiB in 64 KiB views is three full
  // views and one of 8 KiB, so 4 * 16 = 64 characters.
  EXPECT_EQ(hashFile(files_, path_, 64 * kKiB, md5_).size(), 64u);
}

TEST_F(HashFaultTest, FailedSecondViewReplacesWhatWasCollected) {
  detect(2);
  gFake = &fake_;
  Md5Module failing;
  failing.useRoutine(&digestThenFailNextView);
  EXPECT_EQ(hashFile(files_, path_, 64 * kKiB, failing), kFailure);
  EXPECT_EQ(hashFileFast(files_, path_, 64 * kKiB, 64 * kKiB, failing), kFailure);
  // Two views per hash: the full mode stops at its failed second view instead of going on to all
  // four, and the fast mode needs just head and tail.
  EXPECT_EQ(fake_.callCount("view"), 4);
  EXPECT_EQ(fake_.openHandles(), 0u);
  EXPECT_EQ(fake_.openViews(), 0u);
}

TEST_F(HashFaultTest, WithoutALoadedModuleNothingIsHashed) {
  detect(2);
  const Md5Module none;
  EXPECT_EQ(hashFile(files_, path_, 64 * kKiB, none), kFailure);
  EXPECT_EQ(fake_.openHandles(), 0u);
}

// A small listed file costs one open and one read; a stop set before it reads nothing.
TEST_F(HashFaultTest, ASmallListedFileIsReadWholeWithOneCall) {
  detect(2);
  const std::string content = patterned(3000);
  fake_.addFile(u"C:\\d\\small", content);
  const std::u16string path = u"\\\\?\\C:\\d\\small";
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "full");
    fake_.clearCalls();
    const std::u16string text =
        fast ? hashListedFileFast(files_, path, content.size(), kMiB, 64 * kKiB, md5_)
             : hashListedFile(files_, path, content.size(), kFullViewLength, md5_);
    EXPECT_EQ(text, digests(md5_, content, {{0, content.size()}}));
    EXPECT_EQ(fake_.callCount("openListedFile"), 1);
    EXPECT_EQ(fake_.callCount("read"), 1);
    // The open and the read are the entire platform traffic, so no view was mapped and no separate
    // size query was made.
    EXPECT_EQ(fake_.calls().size(), 2u);
    EXPECT_EQ(fake_.openHandles(), 0u);
  }
  const std::atomic<bool> stop{true};
  fake_.clearCalls();
  EXPECT_EQ(hashListedFile(files_, path, content.size(), kFullViewLength, md5_, &stop), kFailure);
  EXPECT_EQ(fake_.calls().size(), 0u);
  // A failed read falls back to the views, which give today's answer.
  fake_.failNext("read");
  EXPECT_EQ(hashListedFile(files_, path, content.size(), kFullViewLength, md5_),
            digests(md5_, content, {{0, content.size()}}));
  // Calls were last cleared before the stopped hash, which made none, so this one view belongs to
  // the fallback.
  EXPECT_EQ(fake_.callCount("view"), 1);
}

TEST_F(HashFaultTest, NinetyFiveFamilyOpensThePlainPath) {
  detect(1);
  const std::u16string plain = u"C:\\d\\f.bin";
  EXPECT_EQ(hashFile(files_, plain, 64 * kKiB, md5_).size(), 64u);
  ASSERT_EQ(fake_.callCount("openForReading"), 1);
  EXPECT_EQ(fake_.calls()[1].name, "openForReading");
  EXPECT_EQ(fake_.calls()[1].argument, plain);
}

}  // namespace
}  // namespace twinnow
