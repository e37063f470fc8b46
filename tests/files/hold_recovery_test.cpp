// What a later walk does with the hold folders a killed wipe left: the platform's recovery on
// the scripted machine and on the system's own file system, and the walk that never lists one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/hold_name.h"
#include "files/platform_wrapper.h"
#include "files/walker.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::fileContent;
using testing::TempDir;
using Outcome = RecoveredHold::Outcome;

// No process runs with this id: above every system's largest, and a multiple of 4 as NT's are.
constexpr std::uint64_t kGonePid = 99999996;

std::u16string holdName(std::uint64_t pid) { return utf8ToUtf16(holdFolderName(pid, 0x1f2e, 3)); }

TEST(HoldNameTest, OnlyTheExactFormNamesAHold) {
  const struct {
    std::u16string name;
    bool hold;
    std::uint64_t pid;
  } cases[] = {
      {holdName(4242), true, 4242},          {u".twinnow-wipe-17-0-0", true, 17},
      {u".twinnow-wipe-x", false, 0},        {u".twinnow-wipe-", false, 0},
      {u".twinnow-wipe-12-ab", false, 0},    {u".twinnow-wipe-12-ab-", false, 0},
      {u".twinnow-wipe-12-ab-1-", false, 0}, {u".twinnow-wipe-12-AB-1", false, 0},
      {u".twinnow-wipe-0-1-1", false, 0},    {u".twinnow-wipe-4294967296-1-1", false, 0},
      {u".twinnow-wipe--1-1-1", false, 0},   {u"x.twinnow-wipe-12-1-1", false, 0},
      {u".twinnow-link-12-1-1", false, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(utf16ToUtf8(test.name));
    std::uint64_t pid = 0;
    EXPECT_EQ(parseHoldFolderName(test.name, &pid), test.hold);
    if (test.hold) {
      EXPECT_EQ(pid, test.pid);
    }
  }
}

// A walk's entries (folder-relative "name" for the top, "sub/name" below) and reports.
struct Walked {
  std::vector<std::u16string> entries;
  std::vector<std::u16string> reports;
};

Walked walkWithReports(FileSystem& files, const std::u16string& root, unsigned threads = 1,
                       bool filesOnly = false) {
  FolderBounds bounds(files);
  bounds.addRoot(root);
  Walked walked;
  WalkReports reports;
  reports.holdRecovered = [&](const std::u16string& path, const std::u16string& leftAt,
                              const Status& why) {
    walked.reports.push_back(path + u" | " + leftAt + u" | " +
                             utf8ToUtf16(std::to_string(why.code())));
  };
  WalkControl control;
  control.listingThreads = threads;
  walkFolder(
      files, root, u"*",
      [&](const WalkEntry& e) {
        if (!filesOnly || (e.attributes & kAttrDirectory) == 0) {
          walked.entries.push_back(e.folder + e.name);
        }
      },
      bounds, reports, control);
  return walked;
}

// The scripted machine: every kind of hold-like entry in one folder.
TEST(FakeHoldRecoveryTest, AWalkPutsBackWhatItCanAndNeverListsAHold) {
  const std::u16string stale = holdName(kGonePid);
  const std::u16string r = u"C:\\r\\";
  const std::u16string lr = u"\\\\?\\C:\\r\\";
  const struct {
    const char* what;
    std::vector<std::pair<std::u16string, std::string>> files;  // path below r, content
    std::vector<std::u16string> folders;                        // below r
    std::vector<std::u16string> entries;                        // below lr
    std::vector<std::u16string> reports;
    std::vector<std::u16string> gone;
    std::string fContent;  // of r\f.txt afterwards, where it is to be there
  } cases[] = {
      {"a free name: put back, listed once",
       {{stale + u"\\f.txt", "x"}},
       {},
       {u"f.txt"},
       {lr + u"f.txt |  | 0"},
       {stale},
       "x"},
      {"a taken name: left and said where",
       {{stale + u"\\f.txt", "x"}, {u"f.txt", "other"}},
       {},
       {u"f.txt"},
       {lr + u"f.txt | " + lr + stale + u"\\f.txt | 80"},
       {},
       "other"},
      {"empty: removed without a word", {}, {stale}, {}, {}, {stale}, ""},
      {"a running process's: left alone, not descended",
       {{holdName(77) + u"\\f.txt", "x"}},
       {},
       {},
       {},
       {},
       ""},
      {"two files: left whole",
       {{stale + u"\\f.txt", "x"}, {stale + u"\\g.txt", "y"}},
       {},
       {},
       {u" | " + lr + stale + u"\\ | 267"},
       {},
       ""},
      {"a file of a hold's name: an ordinary file", {{stale, "z"}}, {}, {stale}, {}, {}, ""},
      {"a folder of a name not quite a hold's: an ordinary folder",
       {{u".twinnow-wipe-x\\f.txt", "x"}},
       {},
       {u".twinnow-wipe-x", u".twinnow-wipe-x\\f.txt"},
       {},
       {},
       ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    FakePlatform fake;
    fake.setProcessRunning(77);
    FileSystem files(fake);
    files.detectPlatform();
    fake.addFolder(u"C:\\r");
    for (const auto& folder : test.folders) fake.addFolder(r + folder);
    for (const auto& [path, content] : test.files) fake.addFile(r + path, content);
    const Walked walked = walkWithReports(files, u"C:\\r");
    std::vector<std::u16string> expected;
    for (const auto& entry : test.entries) expected.push_back(lr + entry);
    EXPECT_EQ(walked.entries, expected);
    EXPECT_EQ(walked.reports, test.reports);
    for (const auto& path : test.gone) EXPECT_FALSE(fake.exists(r + path)) << utf16ToUtf8(path);
    if (!test.fContent.empty()) {
      EXPECT_EQ(fake.contentOf(r + u"f.txt"), test.fContent);
    }
    // Nothing below a hold folder is ever opened by the walk.
    for (const auto& call : fake.calls()) {
      if (call.name == "listFolder") {
        EXPECT_EQ(call.argument.find(u"\\.twinnow-wipe-" + utf8ToUtf16(std::to_string(kGonePid))),
                  std::u16string::npos);
        EXPECT_EQ(call.argument.find(u"\\.twinnow-wipe-77-"), std::u16string::npos);
      }
    }
  }
}

#ifndef _WIN32

class PosixHoldRecoveryTest : public ::testing::Test {
 protected:
  std::u16string folder() const { return utf8ToUtf16(dir_.path().string() + "/"); }
  fs::path at(const std::u16string& name) const { return dir_.path() / utf16ToUtf8(name); }
  RecoveredHold recover(const std::u16string& name, Status* status = nullptr) {
    RecoveredHold out;
    const Status done = systemPlatform().recoverHold(folder(), name, &out);
    if (status != nullptr) *status = done;
    return out;
  }

  TempDir dir_;
};

TEST_F(PosixHoldRecoveryTest, PutsBackLeavesOrRemovesByWhatTheHoldHolds) {
  const std::u16string stale = holdName(kGonePid);
  const std::u16string live = holdName(static_cast<std::uint64_t>(::getpid()));
  // A child that has ended but is not reaped yet still answers to its id, as a run killed a
  // moment ago does until its parent reaps it.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  siginfo_t ended{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);
  const std::u16string zombie = holdName(static_cast<std::uint64_t>(child));
  const struct {
    const char* what;
    std::u16string hold;
    std::vector<std::pair<std::u16string, std::string>> files;  // below the test folder
    Outcome outcome;
    std::u16string leftAt;  // below the test folder; "" for none
    std::uint32_t why;
    bool holdRemains;
  } cases[] = {
      {"free name", stale, {{stale + u"/f", "held"}}, Outcome::kRestored, u"", 0, false},
      {"taken name",
       stale,
       {{stale + u"/f", "held"}, {u"f", "newer"}},
       Outcome::kLeft,
       stale + u"/f",
       kErrorFileExists,
       true},
      {"empty", stale, {}, Outcome::kRemoved, u"", 0, false},
      {"this very process's", live, {{live + u"/f", "held"}}, Outcome::kLive, u"", 0, true},
#ifdef __linux__
      {"an ended process's", zombie, {{zombie + u"/f", "held"}}, Outcome::kRestored, u"", 0, false},
#endif
      {"two files",
       stale,
       {{stale + u"/f", "held"}, {stale + u"/g", "more"}},
       Outcome::kLeft,
       stale + u"/",
       kErrorDirectory,
       true},
      {"a folder inside",
       stale,
       {{stale + u"/sub/f", "x"}},
       Outcome::kLeft,
       stale + u"/",
       kErrorDirectory,
       true},
      {"not quite a hold's name",
       u".twinnow-wipe-x",
       {{u".twinnow-wipe-x/f", "x"}},
       Outcome::kNotHold,
       u"",
       0,
       true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove_all(dir_.path());
    fs::create_directories(at(test.hold));
    for (const auto& [path, content] : test.files) dir_.writeFile(utf16ToUtf8(path), content);
    const RecoveredHold out = recover(test.hold);
    EXPECT_EQ(out.outcome, test.outcome);
    EXPECT_EQ(out.leftAt, test.leftAt.empty() ? u"" : folder() + test.leftAt);
    EXPECT_EQ(out.why.code(), test.why);
    EXPECT_EQ(fs::exists(at(test.hold)), test.holdRemains);
    // Nothing is lost or replaced, whatever happened.
    for (const auto& [path, content] : test.files) {
      const bool movedBack = test.outcome == Outcome::kRestored;
      const std::u16string now = movedBack ? path.substr(path.rfind(u'/') + 1) : path;
      EXPECT_EQ(fileContent(at(now)), content) << utf16ToUtf8(now);
    }
    if (test.outcome == Outcome::kRestored) {
      EXPECT_EQ(out.name, u"f");
      EXPECT_EQ(out.restored.name, u"f");
      EXPECT_EQ(out.restored.size, 4u);
      EXPECT_TRUE(out.restored.id.known);
    }
  }
  ::waitpid(child, nullptr, 0);
}

TEST_F(PosixHoldRecoveryTest, AFileOrLinkOfAHoldsNameIsNoHold) {
  const std::u16string stale = holdName(kGonePid);
  dir_.writeFile("target/f", "x");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to a folder" : "a file");
    fs::remove(at(stale));
    if (link) {
      fs::create_directory_symlink(dir_.path() / "target", at(stale));
    } else {
      dir_.writeFile(utf16ToUtf8(stale), "plain");
    }
    EXPECT_EQ(recover(stale).outcome, Outcome::kNotHold);
    EXPECT_TRUE(fs::exists(fs::symlink_status(at(stale))));
    EXPECT_EQ(fileContent(dir_.path() / "target/f"), "x");
  }
}

// The system's listings, each of which gives at its end the names added to its folder while it
// ran, as a listing may.
class LateNamesPlatform final : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    std::unique_ptr<FolderListing> first;
    const Status status = target().listFolder(folder, &first);
    if (status.ok()) *listing = std::make_unique<Late>(target(), folder, std::move(first));
    return status;
  }

 private:
  class Late final : public FolderListing {
   public:
    Late(Platform& platform, std::u16string folder, std::unique_ptr<FolderListing> first)
        : FolderListing(first->folder()),
          platform_(platform),
          folder_(std::move(folder)),
          listing_(std::move(first)) {}
    bool next(FolderEntry* entry) override {
      while (listing_) {
        if (listing_->next(entry)) {
          if (!again_) {
            given_.push_back(entry->name);
            return true;
          }
          if (std::find(given_.begin(), given_.end(), entry->name) == given_.end()) return true;
          continue;
        }
        listing_.reset();
        if (again_) break;
        again_ = true;
        platform_.listFolder(folder_, &listing_);
      }
      return false;
    }

   private:
    Platform& platform_;
    const std::u16string folder_;
    std::unique_ptr<FolderListing> listing_;
    std::vector<std::u16string> given_;
    bool again_ = false;
  };
};

// The file put back lands in a folder whose listing may still give it: it is reported once, on
// the caller's thread alone or with listing threads reading ahead.
TEST_F(PosixHoldRecoveryTest, AWalkListsAFilePutBackOnceAndNothingOfAHold) {
  LateNamesPlatform late(systemPlatform());
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    fs::remove_all(dir_.path());
    std::vector<std::u16string> expected;
    std::vector<std::u16string> reports;
    for (int i = 0; i < 40; ++i) {
      std::string sub = "s";
      sub += std::to_string(i);
      sub += '/';
      const std::u16string hold = utf8ToUtf16(holdFolderName(kGonePid, 1, i));
      dir_.writeFile(sub + utf16ToUtf8(hold) + "/f", "held");
      dir_.writeFile(sub + "other", "o");
      const std::u16string base = folder() + utf8ToUtf16(sub);
      expected.push_back(base + u"f");
      expected.push_back(base + u"other");
      reports.push_back(base + u"f |  | 0");
    }
    // A running process's hold below: never entered.
    dir_.writeFile("s0/" + holdFolderName(static_cast<std::uint64_t>(::getpid()), 1, 1) + "/f",
                   "live");
    FileSystem files(late);
    Walked walked = walkWithReports(files, utf8ToUtf16(dir_.path().string()), threads, true);
    std::sort(walked.entries.begin(), walked.entries.end());
    std::sort(expected.begin(), expected.end());
    std::sort(walked.reports.begin(), walked.reports.end());
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(walked.entries, expected);
    EXPECT_EQ(walked.reports, reports);
  }
}

#endif

}  // namespace
}  // namespace twinnow
