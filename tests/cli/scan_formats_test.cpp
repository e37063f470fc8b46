// The scanner's output formats, through runScan on a scripted Windows machine: a set of two
// copies, a file that cannot be read ("x") and a zero-byte file ("0").
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/scan.h"
#include "cli/scan_options.h"
#include "search/md5_loader.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

using testing::FakePlatform;
using testing::TempDir;

// A digest of the content's bytes, enough to tell the fixture's contents apart.
void contentDigest(const void* data, std::uint32_t length, char* digest) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::uint32_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  for (int i = 0; i < 32; ++i) digest[i] = "0123456789abcdef"[(hash >> (4 * (i % 16))) & 15];
}

std::string readAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

// A literal's bytes, NULs included.
template <std::size_t N>
std::string withNuls(const char (&text)[N]) {
  return std::string(text, N - 1);
}

struct FormatCase {
  const char* name;
  std::vector<std::string> options;
  std::string expected;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ScanFormatTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  ScanFormatTest() {
    platform.setModuleFileName(u"C:\\twinnow\\twinnow-scan.exe");
    platform.addModule(kMd5ModuleFileName,
                       {{"MDStringFix", reinterpret_cast<void*>(&contentDigest)}});
    platform.addFile(u"C:\\t\\a\\keep.txt", "same");
    platform.addFile(u"C:\\t\\b\\copy.txt", "same");
    platform.addFile(u"C:\\t\\b\\bad \"1\".txt", "same");
    platform.setError(u"C:\\t\\b\\bad \"1\".txt", 5);
    platform.addFile(u"C:\\t\\b\\other.txt", "diff");
    platform.addFile(u"C:\\t\\b\\empty.bin", "");
  }

  FakePlatform platform;
};

TEST_P(ScanFormatTest, Writes) {
  const FormatCase& c = GetParam();
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--quiet", "C:\\t\\a", "C:\\t\\b"});
  const ParsedArguments parsed = parseScanArguments(args);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  // Files of a fresh folder rather than std::tmpfile: the Windows runtime names its temporary
  // files from a counter per process, so test programs running at once can collide.
  const TempDir dir;
  std::FILE* out = std::fopen((dir.path() / "out").string().c_str(), "w+b");
  std::FILE* err = std::fopen((dir.path() / "err").string().c_str(), "w+b");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);

  const int status = runScan(parsed.options, platform, out, err, {}, [] { return false; });

  EXPECT_EQ(status, kExitDone) << readAll(err);
  EXPECT_EQ(readAll(out), c.expected);
  std::fclose(out);
  std::fclose(err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFormatTest,
    ::testing::Values(
        FormatCase{"Lines",
                   {},
                   "0c:\\t\\b\\empty.bin\n"
                   "xc:\\t\\b\\bad \"1\".txt\n"
                   ">c:\\t\\a\\keep.txt\n"
                   " c:\\t\\b\\copy.txt\n"},
        FormatCase{"LinesNullEnded",
                   {"-0"},
                   withNuls("0c:\\t\\b\\empty.bin\0xc:\\t\\b\\bad \"1\".txt\0"
                            ">c:\\t\\a\\keep.txt\0 c:\\t\\b\\copy.txt\0")},
        FormatCase{"Fdupes", {"--format=fdupes"}, "c:\\t\\a\\keep.txt\nc:\\t\\b\\copy.txt\n\n"},
        FormatCase{"FdupesNullEnded",
                   {"--format", "fdupes", "--null"},
                   withNuls("c:\\t\\a\\keep.txt\0c:\\t\\b\\copy.txt\0\0")},
        FormatCase{"Json",
                   {"--format=json"},
                   "{\"sets\":[\n"
                   "{\"size\":4,\"keep\":\"c:\\\\t\\\\a\\\\keep.txt\","
                   "\"duplicates\":[\"c:\\\\t\\\\b\\\\copy.txt\"]}\n"
                   "],\n"
                   "\"unreadable\":[\"c:\\\\t\\\\b\\\\bad \\\"1\\\".txt\"],\n"
                   "\"empty\":[\"c:\\\\t\\\\b\\\\empty.bin\"]}\n"},
        FormatCase{"JsonWithoutZero",
                   {"--format=json", "--no-zero", "--format=json"},
                   "{\"sets\":[\n"
                   "{\"size\":4,\"keep\":\"c:\\\\t\\\\a\\\\keep.txt\","
                   "\"duplicates\":[\"c:\\\\t\\\\b\\\\copy.txt\"]}\n"
                   "],\n"
                   "\"unreadable\":[\"c:\\\\t\\\\b\\\\bad \\\"1\\\".txt\"],\n"
                   "\"empty\":[]}\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twinnow
