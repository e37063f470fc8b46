// Reading batches of listed files on POSIX, by a ring and by plain calls: both must give what
// one open, read and close per file gives.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/platform.h"
#include "files/posix/posix_batch_read.h"
#include "support/batch_ways.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

using posix::BatchReading;
using testing::TempDir;

struct Batch {
  std::vector<ListedRead> reads;
  std::vector<std::string> paths;
  std::vector<std::string> buffers;

  void add(const std::string& path, std::int64_t length) {
    paths.push_back(path);
    buffers.emplace_back(static_cast<std::size_t>(length), '\0');
    reads.emplace_back();
    reads.back().length = length;
  }
  void read(BatchReading way) {
    for (std::size_t i = 0; i < reads.size(); ++i) reads[i].buffer = buffers[i].data();
    posix::readListedFiles(reads.data(), paths.data(), reads.size(), way);
  }
  std::string got(std::size_t i) const {
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(reads[i].count, 0));
    return std::string(buffers[i].data(), std::min(count, buffers[i].size()));
  }
};

TEST(BatchReadTest, EachFileGivesWhatOneOpenAndReadGive) {
  TempDir dir;
  const std::string content(100, 'c');
  const std::string longer(5000, 'l');
  dir.writeFile("exact", content);
  dir.writeFile("longer", longer);
  dir.writeFile("empty", "");
  dir.makeDir("folder");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::int64_t length;
    bool opened;
    bool ok;
    std::string got;
  };
  const Case cases[] = {
      {"exact", 101, true, true, content},
      {"longer", 101, true, true, longer.substr(0, 101)},
      {"empty", 1, true, true, ""},
      {"missing", 10, false, false, ""},
      // Opened, but a folder has nothing to read.
      {"folder", 10, true, false, ""},
      // Never waited for: no writer, nothing read.
      {"fifo", 10, true, true, ""},
  };
  for (const BatchReading way : testing::batchWaysHere()) {
    SCOPED_TRACE(testing::batchWayName(way));
    Batch batch;
    for (const Case& c : cases) batch.add((dir.path() / c.name).string(), c.length);
    batch.read(way);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.name);
      EXPECT_EQ(batch.reads[i].opened, c.opened);
      EXPECT_EQ(batch.reads[i].status.ok(), c.ok);
      if (c.ok) {
        EXPECT_EQ(batch.got(i), c.got);
      }
    }
    EXPECT_EQ(batch.reads[3].status.code(), kErrorFileNotFound);
  }
}

// More files than one call of the ring takes, each of its own content, some missing between
// them: every file gets its own bytes and its own outcome.
TEST(BatchReadTest, ALongBatchKeepsEveryFileApart) {
  TempDir dir;
  Batch batch;
  for (int i = 0; i < 150; ++i) {
    const std::string name = std::to_string(i) + ".f";
    if (i % 7 != 3) dir.writeFile(name, std::string(static_cast<std::size_t>(i), 'a' + i % 26));
    batch.add((dir.path() / name).string(), 200);
  }
  for (const BatchReading way : testing::batchWaysHere()) {
    SCOPED_TRACE(testing::batchWayName(way));
    batch.read(way);
    for (int i = 0; i < 150; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ASSERT_EQ(batch.reads[k].opened, i % 7 != 3) << i;
      if (i % 7 == 3) continue;
      ASSERT_TRUE(batch.reads[k].status.ok()) << i;
      EXPECT_EQ(batch.got(k), std::string(k, 'a' + i % 26)) << i;
    }
  }
}

// Through the platform: names that are not valid UTF-8 come back to their file.
TEST(BatchReadTest, ThePlatformReadsOddNames) {
  TempDir dir;
  const std::string odd = "caf\xc3\xa9 \xff";
  dir.writeFile(odd, "content");
  std::vector<char> buffer(20);
  ListedRead one;
  one.path = u16((dir.path() / odd).string());
  one.buffer = buffer.data();
  one.length = static_cast<std::int64_t>(buffer.size());
  systemPlatform().readListedFiles(&one, 1);
  ASSERT_TRUE(one.opened);
  ASSERT_TRUE(one.status.ok());
  EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(one.count)), "content");
}

}  // namespace
}  // namespace twinnow

#endif  // _WIN32
