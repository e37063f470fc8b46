#include "search/file_content_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Bytes that differ from their neighbours, so a read from the wrong offset shows.
std::string counting(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// Reads `length` bytes at `offset` into a buffer of one byte more, as the contract asks.
ReadOutcome readInto(ContentFile& file, std::uint64_t offset, std::size_t length,
                     std::string* out = nullptr) {
  std::string buffer(length + 1, '\0');
  const ReadOutcome outcome = file.read(offset, buffer.data(), length);
  if (out != nullptr) *out = buffer.substr(0, length);
  return outcome;
}

class FileContentReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs_.detectPlatform(); }

  TempDir tmp_;
  FileSystem fs_{systemPlatform()};
  FileContentReader reader_{fs_};
};

// Reads from the start go on with read calls, reads elsewhere at their offset, and read calls
// go on again where the last one ended.
TEST_F(FileContentReaderTest, ReadsAnyRangeOfTheFile) {
  const std::string content = counting(3 * 65536 + 100);
  const std::u16string path = u16(tmp_.writeFile("f", content).string());
  const std::unique_ptr<ContentFile> file = reader_.open(path, content.size());
  ASSERT_NE(file, nullptr);
  struct Case {
    std::uint64_t offset;
    std::size_t length;
  };
  const Case cases[] = {
      {0, 10},                  // read calls from the start
      {10, 65536},              // and on
      {2 * 65536 + 7, 50},      // elsewhere
      {65536 - 3, 6},           // across a page
      {content.size() - 1, 1},  // the last byte
      {0, content.size()},      // all of it
      {content.size(), 0},      // nothing, at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
    std::string got;
    ASSERT_EQ(readInto(*file, c.offset, c.length, &got), ReadOutcome::kRead);
    EXPECT_EQ(got, content.substr(c.offset, c.length));
  }
}

TEST_F(FileContentReaderTest, FailsBeyondTheListedEndAndForMissingFiles) {
  const std::u16string path = u16(tmp_.writeFile("f", counting(100)).string());
  const std::unique_ptr<ContentFile> file = reader_.open(path, 100);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(readInto(*file, 95, 8), ReadOutcome::kFailed);
  EXPECT_EQ(readInto(*file, 101, 1), ReadOutcome::kFailed);
  EXPECT_EQ(reader_.open(path + u"-missing", 100), nullptr);
  EXPECT_EQ(reader_.open(u"", 100), nullptr);
}

// A file whose size is no longer the listed one, whether it changed before or after opening,
// and whichever read meets it first: resized, not failed and not read as if it were equal.
TEST_F(FileContentReaderTest, AFileThatGrewOrShrankSinceItWasListedIsResized) {
  constexpr std::size_t kListed = 1000;
  struct Case {
    const char* name;
    std::size_t actual;
    bool afterOpening;
    std::uint64_t offset;  // of the first read, which goes to the listed end
  };
  const Case cases[] = {
      {"unchanged", kListed, false, 0},
      {"grown by one", kListed + 1, false, 0},
      {"shrunk by one", kListed - 1, false, 0},
      {"emptied", 0, false, 0},
      {"grown after opening", kListed + 1, true, 0},
      {"shrunk after opening", 10, true, 0},
      {"grown, read elsewhere first", kListed + 5, false, 500},
      {"shrunk, read elsewhere first", kListed - 5, false, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path at =
        tmp_.writeFile(c.name, counting(c.afterOpening ? kListed : c.actual));
    const std::unique_ptr<ContentFile> file = reader_.open(u16(at.string()), kListed);
    ASSERT_NE(file, nullptr);
    if (c.afterOpening) std::filesystem::resize_file(at, c.actual);
    const ReadOutcome expected = c.actual == kListed ? ReadOutcome::kRead : ReadOutcome::kResized;
    EXPECT_EQ(readInto(*file, c.offset, kListed - c.offset), expected);
  }

  // A file read from its start but not to its end is checked at that first read too.
  const std::filesystem::path grown = tmp_.writeFile("grown, head only", counting(kListed + 1));
  const std::unique_ptr<ContentFile> head = reader_.open(u16(grown.string()), kListed);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(readInto(*head, 0, 10), ReadOutcome::kResized);
}

// Small files read whole in one batch: each comes to what a read of it through open gives.
TEST_F(FileContentReaderTest, ABatchOfWholeFilesTellsEachOneApart) {
  constexpr std::size_t kListed = 300;
  struct Case {
    const char* name;
    std::size_t actual;  // SIZE_MAX: no such file
    ReadOutcome expected;
  };
  const Case cases[] = {
      {"unchanged", kListed, ReadOutcome::kRead},
      {"grown by one", kListed + 1, ReadOutcome::kResized},
      {"grown a lot", 5 * kListed, ReadOutcome::kResized},
      {"shrunk by one", kListed - 1, ReadOutcome::kResized},
      {"emptied", 0, ReadOutcome::kResized},
      {"missing", SIZE_MAX, ReadOutcome::kFailed},
      {"unchanged too", kListed, ReadOutcome::kRead},
  };
  std::vector<std::u16string> paths;
  for (const Case& c : cases) {
    const std::filesystem::path at = tmp_.path() / c.name;
    if (c.actual != SIZE_MAX) tmp_.writeFile(c.name, counting(c.actual));
    paths.push_back(u16(at.string()));
  }
  std::string buffers(std::size(cases) * (kListed + 1), '\0');
  std::vector<ReadOutcome> outcomes(std::size(cases), ReadOutcome::kFailed);
  reader_.readWhole(paths.data(), paths.size(), kListed, buffers.data(), outcomes.data(), nullptr);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcomes[i], cases[i].expected);
    if (cases[i].expected == ReadOutcome::kRead) {
      EXPECT_EQ(buffers.substr(i * (kListed + 1), kListed), counting(kListed));
    }
  }
}

// Once its size was seen to hold, a file cut short while it is read fails: that is a fault.
TEST_F(FileContentReaderTest, AFileCutShortAfterItsSizeHeldFails) {
  const std::filesystem::path at = tmp_.writeFile("f", counting(3 * 65536));
  const std::unique_ptr<ContentFile> file = reader_.open(u16(at.string()), 3 * 65536);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(readInto(*file, 0, 100), ReadOutcome::kRead);
  std::filesystem::resize_file(at, 200);
  EXPECT_EQ(readInto(*file, 100, 200), ReadOutcome::kFailed);
  EXPECT_EQ(readInto(*file, 2 * 65536, 100), ReadOutcome::kFailed);
}

// The platform calls behind the reads, on the scripted machine.
class FileContentReaderCallsTest : public ::testing::Test {
 protected:
  void SetUp() override { fs_.detectPlatform(); }

  FakePlatform fake_;
  FileSystem fs_{fake_};
  FileContentReader reader_{fs_};
};

// A small file is opened and read with one read call asking one byte past the listed end,
// nothing else; a large one is sized once and read at offsets where the reads jump.
TEST_F(FileContentReaderCallsTest, ASmallFileTakesOneOpenAndOneRead) {
  const std::string content = counting(300);
  fake_.addFile(u"C:\\d\\small", content);
  fake_.clearCalls();
  {
    const std::unique_ptr<ContentFile> file = reader_.open(u"C:\\d\\small", content.size());
    ASSERT_NE(file, nullptr);
    std::string got;
    ASSERT_EQ(readInto(*file, 0, content.size(), &got), ReadOutcome::kRead);
    EXPECT_EQ(got, content);
  }
  EXPECT_EQ(fake_.callCount("openListedFile"), 1);
  EXPECT_EQ(fake_.callCount("read"), 1);
  EXPECT_EQ(fake_.calls().size(), 2u);
  EXPECT_EQ(fake_.openHandles(), 0u);

  fake_.addFile(u"C:\\d\\large", counting(5000));
  fake_.clearCalls();
  const std::unique_ptr<ContentFile> file = reader_.open(u"C:\\d\\large", 5000);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(readInto(*file, 4000, 1000), ReadOutcome::kRead);
  ASSERT_EQ(readInto(*file, 0, 100), ReadOutcome::kRead);
  ASSERT_EQ(readInto(*file, 100, 100), ReadOutcome::kRead);
  EXPECT_EQ(fake_.callCount("size"), 1);
  EXPECT_EQ(fake_.callCount("readAt"), 3);
  EXPECT_EQ(fake_.callCount("read"), 0);
}

// A batch costs one open and one read a file; a file that will not open is not tried again, a
// read that failed is tried once more through an open of its own.
TEST_F(FileContentReaderCallsTest, ABatchTakesOneOpenAndOneReadAFile) {
  const std::u16string paths[] = {u"C:\\d\\a", u"C:\\d\\b", u"C:\\d\\gone"};
  fake_.addFile(paths[0], counting(300));
  fake_.addFile(paths[1], counting(300));
  std::string buffers(3 * 301, '\0');
  ReadOutcome outcomes[3];
  fake_.clearCalls();
  reader_.readWhole(paths, 3, 300, buffers.data(), outcomes, nullptr);
  EXPECT_EQ(outcomes[0], ReadOutcome::kRead);
  EXPECT_EQ(outcomes[1], ReadOutcome::kRead);
  EXPECT_EQ(outcomes[2], ReadOutcome::kFailed);
  EXPECT_EQ(fake_.callCount("openListedFile"), 3);
  EXPECT_EQ(fake_.callCount("read"), 2);
  EXPECT_EQ(fake_.openHandles(), 0u);

  fake_.clearCalls();
  fake_.failNext("read");
  reader_.readWhole(paths, 2, 300, buffers.data(), outcomes, nullptr);
  EXPECT_EQ(outcomes[0], ReadOutcome::kRead);
  EXPECT_EQ(outcomes[1], ReadOutcome::kRead);
  EXPECT_EQ(buffers.substr(0, 300), counting(300));
  EXPECT_EQ(fake_.callCount("openListedFile"), 3);
}

// Each failing call fails the read it serves: the file is unreadable, never resized.
TEST_F(FileContentReaderCallsTest, AFailingCallFailsTheRead) {
  fake_.addFile(u"C:\\d\\f", counting(5000));
  const struct {
    const char* call;
    std::uint64_t offset;
    std::size_t length;
  } cases[] = {{"read", 0, 5000}, {"size", 100, 100}, {"readAt", 100, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const std::unique_ptr<ContentFile> file = reader_.open(u"C:\\d\\f", 5000);
    ASSERT_NE(file, nullptr);
    fake_.failNext(c.call);
    EXPECT_EQ(readInto(*file, c.offset, c.length), ReadOutcome::kFailed);
    fake_.clearFailures();
  }
  fake_.failNext("openListedFile");
  EXPECT_EQ(reader_.open(u"C:\\d\\f", 5000), nullptr);
}

}  // namespace
}  // namespace twinnow
