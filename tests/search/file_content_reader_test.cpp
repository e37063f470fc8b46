#include "search/file_content_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

using testing::TempDir;

// Bytes that differ from their neighbours, so a read from the wrong offset shows.
std::string counting(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

class FileContentReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs_.detectPlatform(); }

  TempDir tmp_;
  FileSystem fs_{systemPlatform()};
  FileContentReader reader_{fs_};
};

// Reads from the start go on with read calls; a read elsewhere maps a view of any offset,
// also one that is not a multiple of the granularity, and the read calls go on after it.
TEST_F(FileContentReaderTest, ReadsAnyRangeOfTheFile) {
  const std::uint32_t granularity = systemPlatform().allocationGranularity();
  const std::string content = counting(3 * granularity + 100);
  const std::u16string path = u16(tmp_.writeFile("f", content).string());
  const std::unique_ptr<ContentFile> file = reader_.open(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), content.size());
  struct Case {
    std::uint64_t offset;
    std::size_t length;
  };
  const Case cases[] = {
      {0, 10},                    // read calls from the start
      {10, granularity},          // and on
      {2 * granularity + 7, 50},  // a view inside the third granule
      {granularity - 3, 6},       // a view across two granules
      {granularity + 10, 20},     // read calls again, where they stopped
      {content.size() - 1, 1},    // the last byte
      {0, content.size()},        // all of it, through a view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
    std::string buffer(c.length, '\0');
    ASSERT_TRUE(file->read(c.offset, buffer.data(), c.length));
    EXPECT_EQ(buffer, content.substr(c.offset, c.length));
  }
}

TEST_F(FileContentReaderTest, FailsBeyondTheEndAndForMissingFiles) {
  const std::u16string path = u16(tmp_.writeFile("f", counting(100)).string());
  const std::unique_ptr<ContentFile> file = reader_.open(path);
  ASSERT_NE(file, nullptr);
  char buffer[8];
  EXPECT_FALSE(file->read(95, buffer, 8));
  EXPECT_FALSE(file->read(101, buffer, 1));
  EXPECT_EQ(reader_.open(path + u"-missing"), nullptr);
  EXPECT_EQ(reader_.open(u""), nullptr);
}

// A file that shrinks after it was opened: neither a read call nor a view reads the lost part.
TEST_F(FileContentReaderTest, FailsWhereTheFileShrankAfterOpening) {
  const std::filesystem::path at = tmp_.writeFile("f", counting(3 * 65536));
  const std::unique_ptr<ContentFile> file = reader_.open(u16(at.string()));
  ASSERT_NE(file, nullptr);
  std::filesystem::resize_file(at, 100);
  std::string buffer(200, '\0');
  EXPECT_FALSE(file->read(0, buffer.data(), buffer.size()));
  EXPECT_FALSE(file->read(2 * 65536, buffer.data(), buffer.size()));
}

}  // namespace
}  // namespace twinnow
