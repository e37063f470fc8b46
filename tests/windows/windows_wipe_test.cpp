// Wipes on the real Windows file services: what a hold keeps others from doing, the delete
// through it, and the checks of a wipe around it, on both families.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/wipe.h"
#include "util/utf8.h"
#include "windows/family_fixture.h"

namespace twinnow::testing {
namespace {

constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsWipeTest : public FamilyTest {
 protected:
  std::u16string write(const std::string& relative, const std::string& content) {
    return temp_.writeFile(relative, content).u16string();
  }
  ListedFile listed(const std::u16string& path) {
    const StatusOr<FileStatus> status = fs_.fileStatus(path);
    EXPECT_TRUE(status.ok());
    return ListedFile{path, status->size, status->lastWrite, status->id};
  }
  bool exists(const std::u16string& path) {
    return GetFileAttributesW(wideText(path)) != INVALID_FILE_ATTRIBUTES;
  }
  // The first byte a reader of `path` gets; 0 where it cannot be read.
  char firstByteOf(const std::u16string& path) {
    const HANDLE read = CreateFileW(wideText(path), GENERIC_READ, kShareEverything, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (read == INVALID_HANDLE_VALUE) return 0;
    char first = 0;
    DWORD got = 0;
    ReadFile(read, &first, 1, &got, nullptr);
    CloseHandle(read);
    return first;
  }
  // How many names the folder `relative` of the test's folder holds, "." and ".." aside.
  int namesIn(const std::u16string& relative) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(wideText(dir() + u"\\" + relative + u"\\*"), &found);
    int names = 0;
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") ++names;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
  }
};

TEST_P(WindowsWipeTest, AHeldFileCanOnlyBeReadUntilItIsDeletedThroughTheHold) {
  if (!nt()) GTEST_SKIP() << "the 9x family has no delete through a handle";
  const std::u16string file = write("held.bin", "content");
  const std::u16string link = dir() + u"\\link.bin";
  const bool linked = CreateHardLinkW(wideText(link), wideText(file), nullptr);
  StatusOr<std::unique_ptr<HeldFile>> taken = fs_.holdFile(file);
  ASSERT_TRUE(taken.ok());
  std::unique_ptr<HeldFile> held = std::move(taken).value();

  // Nobody can delete, rename or write it meanwhile, nor reach it under another name to compare.
  EXPECT_FALSE(DeleteFileW(wideText(file)));
  EXPECT_FALSE(MoveFileW(wideText(file), wideText(dir() + u"\\moved.bin")));
  const HANDLE writer = CreateFileW(wideText(file), GENERIC_WRITE, kShareEverything, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  if (linked) {
    EXPECT_EQ(fs_.openForComparing(link).status().code(), ERROR_SHARING_VIOLATION);
  }

  std::unique_ptr<ReadableFile> content;
  ASSERT_TRUE(held->openForReading(&content).ok());
  char buffer[16];
  std::int64_t got = 0;
  ASSERT_TRUE(content->read(buffer, sizeof buffer, &got).ok());
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "content");
  content.reset();
  EXPECT_TRUE(held->remove().ok());
  held.reset();
  EXPECT_FALSE(exists(file));
  if (linked) {
    EXPECT_TRUE(exists(link));
  }
}

TEST_P(WindowsWipeTest, ADuplicateGoesOnlyAfterItsChecksAndAReadOnlyCopyStaysReadOnly) {
  const std::u16string kept = write("a\\p.bin", std::string(70000, 'p'));
  const std::u16string doomed = write("b\\q.bin", std::string(70000, 'p'));
  const std::u16string other = write("b\\r.bin", std::string(70000, 'p'));
  SetFileAttributesW(wideText(kept), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(wideText(doomed), FILE_ATTRIBUTE_READONLY);
  const ListedFile p = listed(kept);
  const ListedFile q = listed(doomed);

  // A hard link of the kept copy is the kept copy.
  const std::u16string link = dir() + u"\\b\\link.bin";
  if (nt() && CreateHardLinkW(wideText(link), wideText(kept), nullptr)) {
    EXPECT_EQ(wipeDuplicate(fs_, listed(link), p, nullptr).outcome, WipeOutcome::kSameFile);
    EXPECT_TRUE(exists(link));
  }
  // A copy rewritten since the listing is not the listed file.
  const ListedFile r = listed(other);
  write("b\\r.bin", std::string(70001, 'p'));
  EXPECT_EQ(wipeDuplicate(fs_, r, p, nullptr).outcome, WipeOutcome::kChanged);

  EXPECT_EQ(wipeDuplicate(fs_, q, p, nullptr).outcome, WipeOutcome::kDeleted);
  EXPECT_FALSE(exists(doomed));
  EXPECT_EQ(GetFileAttributesW(wideText(kept)) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  SetFileAttributesW(wideText(kept), FILE_ATTRIBUTE_NORMAL);
}

TEST_P(WindowsWipeTest, AFileInUseIsKeptAndTheSystemSaysWhy) {
  const std::u16string kept = write("a\\p.bin", "same");
  const std::u16string doomed = write("b\\q.bin", "same");
  const ListedFile q = listed(doomed);
  // Another program writing the duplicate: it is not deleted under it.
  const HANDLE writer = CreateFileW(wideText(doomed), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const WipeResult result = wipeDuplicate(fs_, q, listed(kept), nullptr);
  CloseHandle(writer);
  EXPECT_NE(result.outcome, WipeOutcome::kDeleted);
  EXPECT_TRUE(exists(doomed));
  if (result.outcome == WipeOutcome::kNotDeleted) {
    EXPECT_FALSE(platform_.describe(result.error).empty());
  }
}

TEST_P(WindowsWipeTest, ADuplicateBecomesALinkOfTheKeptCopyWhereTheFamilyHasLinks) {
  const std::u16string kept = write("a\\p.bin", std::string(70000, 'p'));
  const std::u16string doomed = write("b\\q.bin", std::string(70000, 'p'));
  // Read-only, so that the held file's delete after the link must take the bit off it.
  SetFileAttributesW(wideText(doomed), FILE_ATTRIBUTE_READONLY);
  const ListedFile p = listed(kept);
  const ListedFile q = listed(doomed);
  const WipeResult result = linkDuplicate(fs_, q, p, nullptr);
  const StatusOr<FileStatus> nowFound = fs_.fileStatus(doomed);
  ASSERT_TRUE(nowFound.ok());
  const FileStatus& now = *nowFound;
  EXPECT_TRUE(result.leftAt.empty());
  if (!nt()) {
    EXPECT_EQ(result.outcome, WipeOutcome::kNotSupported);
    EXPECT_EQ(now.id, q.id);
  } else {
    EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
    EXPECT_EQ(now.id, p.id);
    // Nothing is left aside in the duplicate's folder, no hold folder either, and one file
    // under two names is left as it is.
    EXPECT_EQ(namesIn(u"b"), 1);
    EXPECT_EQ(linkDuplicate(fs_, listed(doomed), listed(kept), nullptr).outcome,
              WipeOutcome::kSameFile);
  }
  EXPECT_EQ(firstByteOf(doomed), 'p');
  SetFileAttributesW(wideText(kept), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(wideText(doomed), FILE_ATTRIBUTE_NORMAL);
}

// A symbolic link needs a privilege, or developer mode, on NT; where this process may not make
// one the duplicate stays, with the system's reason. The 9x family has none.
TEST_P(WindowsWipeTest, ADuplicateBecomesASymbolicLinkWhereTheProcessMayMakeOne) {
  const std::u16string kept = write("a\\p.bin", std::string(70000, 'p'));
  const std::u16string doomed = write("b\\q.bin", std::string(70000, 'p'));
  const ListedFile p = listed(kept);
  const ListedFile q = listed(doomed);
  const WipeResult result = symlinkDuplicate(fs_, q, p, false, nullptr);
  EXPECT_TRUE(result.leftAt.empty());
  const StatusOr<FileStatus> nowFound = fs_.fileStatus(doomed);
  ASSERT_TRUE(nowFound.ok());
  const FileStatus& now = *nowFound;
  if (result.deleted()) {
    ASSERT_TRUE(nt());
    EXPECT_NE(GetFileAttributesW(wideText(doomed)) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(now.id, p.id);
    // The link is the kept copy's name now, to every later act.
    EXPECT_EQ(symlinkDuplicate(fs_, listed(doomed), p, false, nullptr).outcome,
              WipeOutcome::kSameFile);
  } else {
    if (!nt()) {
      EXPECT_EQ(result.outcome, WipeOutcome::kNotSupported);
    } else if (result.outcome == WipeOutcome::kNotDeleted) {
      EXPECT_EQ(result.error.code(), static_cast<std::uint32_t>(ERROR_PRIVILEGE_NOT_HELD));
    } else {
      EXPECT_EQ(result.outcome, WipeOutcome::kNotSupported);
    }
    EXPECT_EQ(now.id, q.id);
    EXPECT_EQ(GetFileAttributesW(wideText(doomed)) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    std::printf("no symbolic link made here: outcome %d, error %u\n",
                static_cast<int>(result.outcome), result.error.code());
  }
  EXPECT_EQ(firstByteOf(doomed), 'p');
  // Nothing left aside in the duplicate's folder.
  EXPECT_EQ(namesIn(u"b"), 1);
}

// The owner's SID of the file at `path`, as bytes; empty where it cannot be read.
std::string ownerOf(const std::u16string& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wideText(path), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  std::string sid;
  if (owner != nullptr) sid.assign(static_cast<const char*>(owner), GetLengthSid(owner));
  LocalFree(descriptor);
  return sid;
}

// One file has one owner: a duplicate that another owns stays a file of its own, where this
// system lets the test give it one (Wine takes a new owner but keeps the old: skipped there).
TEST_P(WindowsWipeTest, ADuplicateOfAnotherOwnerIsNoLinkOfTheKeptCopy) {
  if (!nt()) GTEST_SKIP() << "the 9x family keeps no owners and has no hard links";
  const std::u16string kept = write("a\\p.bin", std::string(70000, 'p'));
  const std::u16string doomed = write("b\\q.bin", std::string(70000, 'p'));
  if (ownerOf(kept).empty()) {
    // Where the owner cannot be read, no link is made.
    EXPECT_EQ(linkDuplicate(fs_, listed(doomed), listed(kept), nullptr).outcome,
              WipeOutcome::kUnreadable);
    GTEST_SKIP() << "this system does not tell a file's owner";
  }
  // Local System, or the Administrators group where that owns the files already.
  std::string other;
  for (const WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid}) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    if (!CreateWellKnownSid(type, nullptr, sid, &size)) continue;
    other.assign(reinterpret_cast<const char*>(sid), size);
    if (other != ownerOf(kept)) break;
    other.clear();
  }
  if (other.empty() ||
      SetNamedSecurityInfoW(const_cast<LPWSTR>(wideText(doomed)), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION, other.data(), nullptr, nullptr,
                            nullptr) != ERROR_SUCCESS ||
      ownerOf(doomed) != other) {
    GTEST_SKIP() << "this system would not give the duplicate another owner";
  }
  const ListedFile q = listed(doomed);
  EXPECT_EQ(previewDuplicate(fs_, q, listed(kept), true, true).outcome, WipeOutcome::kOwnerDiffers);
  const WipeResult result = linkDuplicate(fs_, q, listed(kept), nullptr);
  EXPECT_EQ(result.outcome, WipeOutcome::kOwnerDiffers);
  EXPECT_TRUE(result.leftAt.empty());
  const StatusOr<FileStatus> nowFound = fs_.fileStatus(doomed);
  ASSERT_TRUE(nowFound.ok());
  const FileStatus& now = *nowFound;
  EXPECT_EQ(now.id, q.id);
}

// What a wipe killed while a link took a duplicate's name left aside: put back by the next
// run's walk where the name is free, else left and said where; a running process's is left
// alone.
TEST_P(WindowsWipeTest, WhatAKilledLinkLeftAsideIsPutBackUnlessItsNameIsTaken) {
  if (!nt()) GTEST_SKIP() << "the 9x family makes no holds";
  using Outcome = RecoveredHold::Outcome;
  const std::u16string stale = u".twinnow-wipe-99999996-1-1";
  const std::u16string live =
      u".twinnow-wipe-" + u16(std::to_string(GetCurrentProcessId())) + u"-1-1";
  const struct {
    const char* what;
    std::u16string hold;
    std::vector<std::string> files;  // below the test folder
    Outcome outcome;
    std::u16string leftAt;  // below the test folder
    bool holdRemains;
  } cases[] = {
      {"free name", stale, {".twinnow-wipe-99999996-1-1\\f"}, Outcome::kRestored, u"", false},
      {"taken name",
       stale,
       {".twinnow-wipe-99999996-1-1\\f", "f"},
       Outcome::kLeft,
       stale + u"\\f",
       true},
      {"empty", stale, {}, Outcome::kRemoved, u"", false},
      {"a running process's", live, {}, Outcome::kLive, u"", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const std::u16string folder = toLongPath(dir() + u"\\r\\", true);
    CreateDirectoryW(wideText(dir() + u"\\r"), nullptr);
    CreateDirectoryW(wideText(dir() + u"\\r\\" + test.hold), nullptr);
    for (const std::string& file : test.files) write("r\\" + file, file);
    RecoveredHold out;
    platform_.recoverHold(folder, test.hold, &out);
    EXPECT_EQ(out.outcome, test.outcome);
    EXPECT_EQ(out.leftAt, test.leftAt.empty() ? u"" : folder + test.leftAt);
    EXPECT_EQ(exists(dir() + u"\\r\\" + test.hold), test.holdRemains);
    if (test.outcome == Outcome::kRestored) {
      EXPECT_EQ(out.restored.name, u"f");
      EXPECT_EQ(fileContent(temp_.path() / "r" / "f"), test.files[0]);
    }
    if (test.outcome == Outcome::kLeft) {
      EXPECT_EQ(fileContent(temp_.path() / "r" / "f"), "f");
    }
    std::filesystem::remove_all(temp_.path() / "r");
  }
  // A file of a hold's name is no hold.
  write("plain\\" + utf16ToUtf8(stale), "x");
  RecoveredHold out;
  platform_.recoverHold(toLongPath(dir() + u"\\plain\\", true), stale, &out);
  EXPECT_EQ(out.outcome, Outcome::kNotHold);
}

// Only ReFS counts references to blocks; Wine's drives (like NTFS and FAT) do not, so only the
// refusal is seen here.
TEST_P(WindowsWipeTest, ACloneWhereTheVolumeCannotShareBlocksChangesNothing) {
  const std::u16string kept = write("a\\p.bin", std::string(70000, 'p'));
  const std::u16string doomed = write("b\\q.bin", std::string(70000, 'p'));
  const ListedFile q = listed(doomed);
  const WipeResult result = cloneDuplicate(fs_, q, listed(kept), nullptr);
  EXPECT_EQ(result.outcome, WipeOutcome::kNotSupported);
  EXPECT_TRUE(result.leftAt.empty());
  const StatusOr<FileStatus> nowFound = fs_.fileStatus(doomed);
  ASSERT_TRUE(nowFound.ok());
  const FileStatus& now = *nowFound;
  EXPECT_EQ(now.id, q.id);
  EXPECT_EQ(now.lastWrite, q.lastWrite);
}

TEST_P(WindowsWipeTest, ATrashedDuplicateGoesToTheRecycleBinOnlyAfterItsChecks) {
  const std::u16string kept = write("a\\p.bin", std::string(70000, 'p'));
  const std::u16string doomed = write("b\\q.bin", std::string(70000, 'p'));
  const ListedFile q = listed(doomed);
  // A duplicate rewritten since the listing stays where it is.
  write("b\\q.bin", std::string(70000, 'q'));
  EXPECT_EQ(trashDuplicate(fs_, q, listed(kept), nullptr).outcome, WipeOutcome::kChanged);
  EXPECT_TRUE(exists(doomed));

  write("b\\q.bin", std::string(70000, 'p'));
  const WipeResult result = trashDuplicate(fs_, listed(doomed), listed(kept), nullptr);
  if (result.outcome == WipeOutcome::kNotSupported) {
    EXPECT_TRUE(exists(doomed));
    GTEST_SKIP() << "this system's shell has no Recycle Bin for the temporary folder";
  }
  EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
  EXPECT_FALSE(exists(doomed));
  EXPECT_TRUE(exists(kept));
  // Where the shell tells, the file is there: taken out again, so the bin keeps nothing of it.
  if (!result.trashedAt.empty()) {
    EXPECT_TRUE(exists(result.trashedAt));
    SetFileAttributesW(wideText(result.trashedAt), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(wideText(result.trashedAt));
  }
}

TWINNOW_BOTH_FAMILIES(WindowsWipeTest);

}  // namespace
}  // namespace twinnow::testing
