// What a link or clone of a verified duplicate reports when the act itself fails, on the
// scripted machine: every failure leaves the duplicate held no more and where it was.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/file_system.h"
#include "files/wipe.h"
#include "support/fake_platform.h"

namespace twinnow::testing {
namespace {

// The file at `path` as a run lists it.
ListedFile listed(FileSystem& files, const std::u16string& path) {
  const StatusOr<FileStatus> status = files.fileStatus(path);
  EXPECT_TRUE(status.ok());
  return ListedFile{path, status->size, status->lastWrite, status->id};
}

TEST(DuplicateActOutcomeTest, AFailedActKeepsTheDuplicateAndSaysWhy) {
  struct Case {
    const char* name;
    std::uint32_t error;  // the act's failure; 0: the machine's own answer
    WipeOutcome outcome;
  };
  const Case cases[] = {
      {"no links or shared blocks on this machine", 0, WipeOutcome::kNotSupported},
      {"another mount", kErrorNotSameDevice, WipeOutcome::kOtherFileSystem},
      {"the kept copy no longer as verified", kErrorFileInvalid, WipeOutcome::kCopyChanged},
      {"the system refuses", kErrorDiskFull, WipeOutcome::kNotDeleted},
  };
  for (const char* act : {"heldLink", "heldShare"}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(act) + ": " + test.name);
      FakePlatform fake;
      fake.addFile(u"C:\\a\\p", "same");
      fake.addFile(u"C:\\b\\q", "same");
      FileSystem files(fake);
      files.detectPlatform();
      const ListedFile doomed = listed(files, u"C:\\b\\q");
      const ListedFile stays = listed(files, u"C:\\a\\p");
      if (test.error != 0) fake.failNext(act, test.error);
      const bool link = std::string(act) == "heldLink";
      const WipeResult result = link ? linkDuplicate(files, doomed, stays, nullptr)
                                     : cloneDuplicate(files, doomed, stays, nullptr);
      EXPECT_EQ(result.outcome, test.outcome);
      if (test.outcome == WipeOutcome::kNotDeleted) {
        EXPECT_EQ(result.error.code(), test.error);
      }
      EXPECT_EQ(fake.callCount(act), 1);
      EXPECT_EQ(fake.callCount("heldRelease"), 1);
      EXPECT_EQ(fake.contentOf(u"C:\\b\\q"), "same");
      EXPECT_EQ(fake.openHandles(), 0u);
    }
  }
}

// Where owners are all there is to compare (the NT family), a link needs one owner, and an
// owner that cannot be read keeps the duplicate, as one that differs does; a clone keeps each
// file its own owner and goes ahead.
TEST(DuplicateActOutcomeTest, ALinkNeedsOneOwnerThatCanBeRead) {
  struct Case {
    const char* name;
    std::optional<std::string> keptOwner;
    std::optional<std::string> duplicateOwner;
    WipeOutcome link;  // and its dry run
  };
  const Case cases[] = {
      {"one owner", "S-1-5-21-1", "S-1-5-21-1", WipeOutcome::kDeleted},
      {"two owners", "S-1-5-21-1", "S-1-5-21-2", WipeOutcome::kOwnerDiffers},
      {"the duplicate's owner unreadable", "S-1-5-21-1", std::nullopt, WipeOutcome::kUnreadable},
      {"the kept copy's owner unreadable", std::nullopt, "S-1-5-21-1", WipeOutcome::kUnreadable},
  };
  for (const bool link : {true, false}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(link ? "link: " : "clone: ") + test.name);
      FakePlatform fake;
      fake.addFile(u"C:\\a\\p", "same");
      fake.addFile(u"C:\\b\\q", "same");
      fake.setOwner(u"C:\\a\\p", test.keptOwner);
      fake.setOwner(u"C:\\b\\q", test.duplicateOwner);
      FileSystem files(fake);
      files.detectPlatform();
      const ListedFile doomed = listed(files, u"C:\\b\\q");
      const ListedFile stays = listed(files, u"C:\\a\\p");
      // The scripted machine has neither links nor shared blocks: an act that goes ahead ends
      // there.
      const WipeOutcome want =
          !link || test.link == WipeOutcome::kDeleted ? WipeOutcome::kNotSupported : test.link;
      EXPECT_EQ(previewDuplicate(files, doomed, stays, true, link).outcome,
                link ? test.link : WipeOutcome::kDeleted);
      const WipeResult result = link ? linkDuplicate(files, doomed, stays, nullptr)
                                     : cloneDuplicate(files, doomed, stays, nullptr);
      EXPECT_EQ(result.outcome, want);
      EXPECT_EQ(fake.contentOf(u"C:\\b\\q"), "same");
      EXPECT_EQ(fake.openHandles(), 0u);
    }
  }
}

}  // namespace
}  // namespace twinnow::testing
