#include "search/content_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "search/hash.h"
#include "support/failing_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {

void PrintTo(const ByteRange& r, std::ostream* out) {
  *out << "[" << r.begin << ", " << r.end << ")";
}

namespace {

using testing::FailingPlatform;
using testing::TempDir;

// Reads real files through the standard library; resized when the size is not the listed one.
class StreamFile : public ContentFile {
 public:
  StreamFile(std::ifstream in, bool resized) : in_(std::move(in)), resized_(resized) {}
  ReadOutcome read(std::uint64_t offset, char* buffer, std::size_t length) override {
    if (resized_) return ReadOutcome::kResized;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(buffer, static_cast<std::streamsize>(length));
    return in_.gcount() == static_cast<std::streamsize>(length) ? ReadOutcome::kRead
                                                                : ReadOutcome::kFailed;
  }

 private:
  std::ifstream in_;
  bool resized_;
};

struct Read {
  std::u16string path;
  std::uint64_t offset;
  std::size_t length;
};

// Real files, except that chosen files cannot be opened, or fail every read that covers a
// chosen byte (a bad sector), or are found resized there. Keeps a log of the reads.
class FaultyReader : public ContentReader {
 public:
  std::set<std::u16string> failOpen;
  std::map<std::u16string, std::uint64_t> failAt;
  std::map<std::u16string, std::uint64_t> resizeAt;

  std::unique_ptr<ContentFile> open(const std::u16string& path, std::uint64_t listed) override {
    if (failOpen.contains(path)) return nullptr;
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(std::filesystem::path(path), error);
    if (!in || error) return nullptr;
    return std::make_unique<Logged>(*this, path, std::move(in), size != listed);
  }

  std::vector<Read> reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  class Logged : public StreamFile {
   public:
    Logged(FaultyReader& reader, std::u16string path, std::ifstream in, bool resized)
        : StreamFile(std::move(in), resized), reader_(reader), path_(std::move(path)) {}
    ReadOutcome read(std::uint64_t offset, char* buffer, std::size_t length) override {
      {
        std::lock_guard lock(reader_.mutex_);
        reader_.reads_.push_back({path_, offset, length});
      }
      const auto covers = [&](const std::map<std::u16string, std::uint64_t>& at) {
        const auto found = at.find(path_);
        return found != at.end() && offset <= found->second && found->second < offset + length;
      };
      if (covers(reader_.failAt)) return ReadOutcome::kFailed;
      if (covers(reader_.resizeAt)) return ReadOutcome::kResized;
      return StreamFile::read(offset, buffer, length);
    }

   private:
    FaultyReader& reader_;
    std::u16string path_;
  };

  std::mutex mutex_;
  std::vector<Read> reads_;
};

// One file of a generated size group: content `seed` of the group's size, with the byte at
// `flip` changed when it is not negative.
struct Member {
  std::string name;
  int seed = 0;
  std::int64_t flip = -1;
  bool unreadable = false;
};

struct Group {
  std::string name;
  std::uint64_t size;
  std::vector<Member> members;
};

std::string content(int seed, std::uint64_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// Sorted ranges with the touching ones joined. Overlapping ones stay apart, so that a byte read
// twice shows.
std::vector<ByteRange> joined(const std::vector<ByteRange>& ranges) {
  std::vector<ByteRange> out;
  for (const ByteRange& r : ranges) {
    if (!out.empty() && out.back().end == r.begin) {
      out.back().end = r.end;
    } else {
      out.push_back(r);
    }
  }
  return out;
}

PathOfFile pathsIn(const std::vector<std::u16string>& paths) {
  return [&paths](std::size_t i) -> const std::u16string& { return paths[i]; };
}

class ContentClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(md5_.load(systemPlatform()));
    fs_.detectPlatform();
    granularity_ = getGranularity(systemPlatform());
    // The smallest fast chunk there is: one granule, so that files of a few chunks reach both
    // the head and the tail, and the unread middle.
    chunk_ = fastChunkLength(1, granularity_);
    // Lengths that are no multiples of each other, so stage, piece and chunk edges fall apart.
    tuning_.block = chunk_ / 4 + 3;
    tuning_.firstStage = chunk_ / 2 + 1;
    tuning_.largestStage = 2 * chunk_ + 7;
    tuning_.piece = chunk_ / 2 + 5;
    tuning_.chunk = chunk_ / 8 + 11;
  }

  std::vector<std::u16string> write(const Group& group) {
    std::vector<std::u16string> paths;
    for (const Member& m : group.members) {
      std::string bytes = content(m.seed, group.size);
      if (m.flip >= 0) bytes[static_cast<std::size_t>(m.flip)] ^= 0x5A;
      paths.push_back(u16(tmp_.writeFile(group.name + "/" + m.name, bytes).string()));
      if (m.unreadable) {
        platform_.failOpen(paths.back());
        reader_.failOpen.insert(paths.back());
      }
    }
    return paths;
  }

  // What hashing every file whole (or head and tail) and grouping equal hash texts gives,
  // numbered like the engine's classes.
  std::vector<std::int32_t> reference(const std::vector<std::u16string>& paths, CompareMode mode) {
    std::map<std::u16string, std::int32_t> number;
    std::vector<std::int32_t> classes;
    for (const std::u16string& path : paths) {
      const std::u16string text = mode == CompareMode::kFull
                                      ? hashFile(failingFs_, path, kFullViewLength, md5_)
                                      : hashFileFast(failingFs_, path, 1, granularity_, md5_);
      if (text == kHashFailureText) {
        classes.push_back(kUnreadable);
        continue;
      }
      classes.push_back(
          number.try_emplace(text, static_cast<std::int32_t>(number.size())).first->second);
    }
    return classes;
  }

  ContentClasses classify(const std::vector<std::u16string>& paths, std::uint64_t size,
                          CompareMode mode, unsigned threads = 4) {
    WorkerPool pool(threads);
    ContentComparer comparer(reader_, pool, chunk_, tuning_);
    return comparer.classify(paths.size(), pathsIn(paths), size, mode);
  }

  TempDir tmp_;
  FileSystem fs_{systemPlatform()};
  FailingPlatform platform_{systemPlatform()};
  FileSystem failingFs_{platform_};
  Md5Module md5_;
  FaultyReader reader_;
  std::uint32_t granularity_ = 0;
  std::uint64_t chunk_ = 0;
  CompareTuning tuning_;
};

TEST_F(ContentClassesTest, ClassesAreThoseOfEqualHashTexts) {
  const std::int64_t l = static_cast<std::int64_t>(chunk_);
  // Three chunks and a bit: fast mode reads [0, L) and [2L, size), not the middle.
  const std::uint64_t mid = 3 * chunk_ + 5;
  const auto m = static_cast<std::int64_t>(mid);
  const std::vector<Group> groups = {
      {"heads-tails-middles",
       mid,
       {{"a1", 1},
        {"a2", 1},
        {"first-byte", 1, 0},
        {"first-byte-copy", 1, 0},
        {"last-byte", 1, m - 1},
        {"after-first-block", 1, l / 4 + 3},
        {"unread-middle", 1, l + l / 2},
        {"unread-middle-copy", 1, l + l / 2},
        {"tail-start", 1, 2 * l},
        {"before-tail", 1, 2 * l - 1},
        {"copy-unopenable", 1, -1, true},
        {"other", 2}}},
      // Shorter than two chunks: fast mode reads all of it as full mode does.
      {"whole-in-fast-mode", 2 * chunk_ - 1, {{"a1", 3}, {"a2", 3}, {"middle", 3, l - 7}}},
      {"exactly-two-chunks", 2 * chunk_, {{"a1", 4}, {"a2", 4}, {"middle", 4, l}}},
      {"colliding-small",
       100,
       {{"c0", 10},
        {"c1", 11},
        {"c2", 12},
        {"c0-copy", 10},
        {"c3", 13},
        {"c1-copy", 11},
        {"c1-copy2", 11},
        {"c4", 14}}},
      {"one-byte", 1, {{"x1", 20}, {"y", 21}, {"x2", 20}, {"x-flipped", 20, 0}}},
      {"empty", 0, {{"e1", 0}, {"e2", 0}, {"e-unopenable", 0, -1, true}}},
      {"all-unopenable", 40, {{"u1", 30, -1, true}, {"u2", 30, -1, true}}},
  };
  for (const Group& group : groups) {
    const std::vector<std::u16string> paths = write(group);
    for (CompareMode mode : {CompareMode::kFull, CompareMode::kFast}) {
      const std::vector<std::int32_t> expected = reference(paths, mode);
      for (unsigned threads : {1u, 2u, 16u}) {
        SCOPED_TRACE(group.name + (mode == CompareMode::kFull ? " full, " : " fast, ") +
                     std::to_string(threads) + " threads");
        const ContentClasses got = classify(paths, group.size, mode, threads);
        EXPECT_FALSE(got.cancelled);
        EXPECT_EQ(got.classOf, expected);
      }
    }
  }
}

TEST_F(ContentClassesTest, TheFastRangesAreThoseOfFastHashing) {
  const std::uint64_t l = chunk_;
  EXPECT_EQ(comparedRanges(0, CompareMode::kFull, l), std::vector<ByteRange>{});
  EXPECT_EQ(comparedRanges(5, CompareMode::kFull, l), (std::vector<ByteRange>{{0, 5}}));
  EXPECT_EQ(comparedRanges(2 * l - 1, CompareMode::kFast, l),
            (std::vector<ByteRange>{{0, 2 * l - 1}}));
  EXPECT_EQ(comparedRanges(2 * l, CompareMode::kFast, l),
            (std::vector<ByteRange>{{0, l}, {l, 2 * l}}));
  EXPECT_EQ(comparedRanges(10 * l + 5, CompareMode::kFast, l),
            (std::vector<ByteRange>{{0, l}, {9 * l, 10 * l + 5}}));
}

// Two equal files are read to the end: every compared byte exactly once, nothing else.
TEST_F(ContentClassesTest, EqualFilesAreReadOverTheComparedRangesExactlyOnce) {
  const std::uint64_t sizes[] = {
      1,          2 * tuning_.block, 2 * tuning_.block + 1, 2 * chunk_ - 1,
      2 * chunk_, 3 * chunk_ + 5,    7 * chunk_ + 3};
  for (const std::uint64_t size : sizes) {
    const std::vector<std::u16string> paths =
        write({"equal-" + std::to_string(size), size, {{"a", 5}, {"b", 5}}});
    for (CompareMode mode : {CompareMode::kFull, CompareMode::kFast}) {
      SCOPED_TRACE(std::to_string(size) + (mode == CompareMode::kFull ? " full" : " fast"));
      const std::size_t before = reader_.reads().size();
      EXPECT_EQ(classify(paths, size, mode).classOf, (std::vector<std::int32_t>{0, 0}));
      const std::vector<Read> all = reader_.reads();
      std::vector<std::pair<std::uint64_t, std::uint64_t>> read;
      for (std::size_t i = before; i < all.size(); ++i) {
        if (all[i].path == paths[0])
          read.emplace_back(all[i].offset, all[i].offset + all[i].length);
      }
      std::sort(read.begin(), read.end());
      std::vector<ByteRange> covered;
      for (const auto& [begin, end] : read) covered.push_back({begin, end});
      EXPECT_EQ(joined(covered), joined(comparedRanges(size, mode, chunk_)));
    }
  }
}

// A file that fails part-way fails only where the comparison still reads it; one settled
// earlier is never read again.
TEST_F(ContentClassesTest, FaultsCountOnlyWhereTheFileIsStillRead) {
  const std::uint64_t size = 3 * chunk_ + 5;
  const std::vector<std::u16string> paths = write(
      {"faults", size, {{"base", 1}, {"copy-failing-middle", 1}, {"first-byte-failing", 1, 0}}});
  const std::uint64_t middle = chunk_ + chunk_ / 2;
  reader_.failAt[paths[1]] = middle;
  reader_.failAt[paths[2]] = tuning_.block;

  // Full mode reads the copy's middle: it fails, and the base is left alone in its class.
  const ContentClasses full = classify(paths, size, CompareMode::kFull);
  EXPECT_EQ(full.classOf, (std::vector<std::int32_t>{0, kUnreadable, 1}));
  // Fast mode never reads the middle, so the copy's fault goes unseen.
  const ContentClasses fast = classify(paths, size, CompareMode::kFast);
  EXPECT_EQ(fast.classOf, (std::vector<std::int32_t>{0, 0, 1}));

  // The file that differs in its first block was read no further in either mode.
  for (const Read& r : reader_.reads()) {
    if (r.path == paths[2]) {
      EXPECT_LE(r.offset + r.length, tuning_.block);
    }
  }
}

// A file found resized part-way has a class of its own from then on and is not read again,
// while its former copies are compared on.
TEST_F(ContentClassesTest, AFileFoundResizedIsReadNoFurther) {
  const std::uint64_t size = 3 * chunk_ + 5;
  const std::vector<std::u16string> paths =
      write({"resized", size, {{"a", 1}, {"resized-early", 1}, {"b", 1}}});
  reader_.resizeAt[paths[1]] = tuning_.block + 10;
  for (unsigned threads : {1u, 16u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const std::size_t before = reader_.reads().size();
    EXPECT_EQ(classify(paths, size, CompareMode::kFull, threads).classOf,
              (std::vector<std::int32_t>{0, 1, 0}));
    // Past the first blocks and the stage that found it resized, only its copies are read.
    const std::vector<Read> all = reader_.reads();
    for (std::size_t i = before; i < all.size(); ++i) {
      if (all[i].path != paths[1] || all[i].offset >= size - tuning_.block) continue;
      EXPECT_LE(all[i].offset + all[i].length, tuning_.block + tuning_.firstStage);
    }
  }
}

// Files of any size, all bytes alike, that exist only in memory. Cancels the comparison at a
// chosen read and counts the reads.
class EndlessReader : public ContentReader {
 public:
  explicit EndlessReader(std::uint64_t cancelAt) : cancelAt_(cancelAt) {}
  ContentComparer* comparer = nullptr;
  // How long each read takes.
  std::chrono::microseconds delay{0};
  std::atomic<std::uint64_t> reads{0};

  std::unique_ptr<ContentFile> open(const std::u16string&, std::uint64_t) override {
    return std::make_unique<File>(*this);
  }

 private:
  class File : public ContentFile {
   public:
    explicit File(EndlessReader& reader) : reader_(reader) {}
    ReadOutcome read(std::uint64_t, char* buffer, std::size_t length) override {
      if (++reader_.reads == reader_.cancelAt_) reader_.comparer->cancel();
      std::this_thread::sleep_for(reader_.delay);
      std::memset(buffer, 'z', length);
      return ReadOutcome::kRead;
    }

   private:
    EndlessReader& reader_;
  };

  std::uint64_t cancelAt_;
};

// A file that stands for several names is compared as long as its class holds two names, so a
// file of two names alone in its group is read through, as two copies would be, and a fault in
// its last byte still shows; one of one name alone is never read. The hash text it is asked for
// comes from the read where one read takes the whole file.
TEST_F(ContentClassesTest, AFileOfSeveralNamesIsReadAsThatManyCopies) {
  struct Case {
    const char* name;
    std::uint64_t size;
    std::vector<std::uint32_t> names;
    std::vector<int> seeds;
    bool lastByteFails;
    std::vector<std::int32_t> classes;
    // Whether the first file's text (always asked for) is made: where one read takes it whole,
    // as the default tuning reads a small file.
    bool text;
  };
  const std::uint64_t staged = 3 * chunk_ + 5;
  const std::vector<Case> cases = {
      {"one name alone", staged, {1}, {1}, true, {0}, false},
      {"two names alone", staged, {2}, {1}, false, {0}, false},
      {"two names alone, last byte bad", staged, {2}, {1}, true, {kUnreadable}, false},
      {"two names beside another content", staged, {2, 1}, {1, 2}, true, {kUnreadable, 0}, false},
      {"small, two names beside a copy", 100, {2, 1}, {1, 1}, false, {0, 0}, true},
      {"small, one name beside another", 100, {1, 1}, {1, 2}, false, {0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Member> members;
    for (std::size_t i = 0; i < c.seeds.size(); ++i) {
      members.push_back({std::to_string(i), c.seeds[i]});
    }
    const Group group{std::string("names-") + std::to_string(&c - cases.data()), c.size, members};
    const std::vector<std::u16string> paths = write(group);
    reader_.failAt.clear();
    if (c.lastByteFails) reader_.failAt[paths.front()] = c.size - 1;
    ClassifyExtras extras;
    extras.names = c.names;
    extras.wantText.assign(paths.size(), false);
    extras.wantText.front() = true;
    extras.textOf = [this](const char* bytes, std::size_t length) {
      return hashBytes(systemPlatform(), bytes, length, md5_);
    };
    WorkerPool pool(4);
    const CompareTuning tuning = c.size <= chunk_ ? CompareTuning{} : tuning_;
    ContentComparer comparer(reader_, pool, chunk_, tuning);
    const std::size_t readsBefore = reader_.reads().size();
    const ContentClasses found = comparer.classify(paths.size(), pathsIn(paths), c.size,
                                                   CompareMode::kFull, {}, nullptr, &extras);
    EXPECT_EQ(found.classOf, c.classes);
    if (c.names == std::vector<std::uint32_t>{1}) {
      EXPECT_EQ(reader_.reads().size(), readsBefore);
    }
    ASSERT_EQ(found.texts.size(), paths.size());
    if (c.text) {
      EXPECT_EQ(found.texts.front(), hashFile(failingFs_, paths.front(), kFullViewLength, md5_));
    } else {
      EXPECT_EQ(found.texts.front(), u"");
    }
    for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_EQ(found.texts[i], u"");
  }
}

const std::vector<std::u16string> kTwo = {u"a", u"b"};

TEST(ContentClassesCancelTest, CancelStopsReadingBetweenChunks) {
  constexpr std::uint64_t kSize = 4ull << 30;
  // Past the first and last blocks, inside the first large stage.
  constexpr std::uint64_t kCancelAt = 40;
  for (unsigned threads : {1u, 2u, 16u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EndlessReader reader(kCancelAt);
    WorkerPool pool(threads);
    ContentComparer comparer(reader, pool, kFastChunkLength);
    reader.comparer = &comparer;
    const ContentClasses result =
        comparer.classify(kTwo.size(), pathsIn(kTwo), kSize, CompareMode::kFull);
    EXPECT_TRUE(result.cancelled);
    // Every other worker finishes at most the one read it had begun.
    EXPECT_LT(reader.reads - kCancelAt, threads);
  }
}

TEST(ContentClassesCancelTest, PollCancelsWhileWorkersRead) {
  constexpr std::uint64_t kSize = 4ull << 30;
  EndlessReader reader(0);
  // Slow enough that the workers are still reading when the waiting thread is called back.
  reader.delay = std::chrono::milliseconds(1);
  WorkerPool pool(2);
  ContentComparer comparer(reader, pool, kFastChunkLength);
  int polls = 0;
  const ContentClasses result = comparer.classify(kTwo.size(), pathsIn(kTwo), kSize,
                                                  CompareMode::kFull, [&] { return ++polls == 2; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_GE(polls, 2);
  // Far from the 8 GiB of both files.
  EXPECT_LT(reader.reads, 2 * kSize / (1024 * 1024));
}

}  // namespace
}  // namespace twinnow
