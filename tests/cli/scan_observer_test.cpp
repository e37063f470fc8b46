/*
 * Drives ScanObserver through its Io callbacks, with no scan, no terminal and no real clock behind
 * them. A test moves `now`, raises `interrupt`, calls the observer as a run would, and then reads
 * `statuses`, `messages` and the cancel token. Status texts are throttled by that clock, and
 * status() looks for an interrupt when a text is due, so the order of moving the clock and calling
 * status() decides each result. An interrupt raised before runStarting() takes effect there, not
 * earlier.
 */
#include "cli/scan_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twinnow {
namespace {

class ScanObserverTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, so the observer must not outlive the test that made it. It
  // is given the fixture's own token, where the tests see whether a cancel happened.
  ScanObserver make(bool quiet) {
    ScanObserver::Io io;
    io.statusSink = [this](const std::u16string& text) { statuses.push_back(text); };
    io.messageSink = [this](const std::u16string& text) { messages.push_back(text); };
    io.interruptPending = [this] { return interrupt; };
    io.clockSeconds = [this] { return now; };
    // Knows two texts: any code but access denied reads as a full disk. The too-long folder below
    // passes another code, but its message carries a wording of its own instead of this text.
    io.describe = [](const Status& failure) {
      return failure.code() == kErrorAccessDenied ? std::u16string(u"Permission denied")
                                                  : std::u16string(u"No space left on device");
    };
    return ScanObserver(std::move(io), quiet, cancel);
  }

  CancelToken cancel;
  std::vector<std::u16string> statuses;
  std::vector<std::u16string> messages;
  bool interrupt = false;
  double now = 100.0;
};

// Folders are named as met with the system's reason, links counted once the run is over, a
// lost log or folder marks the scan failed; all of it also when quiet.
TEST_F(ScanObserverTest, WhatTheRunPassesOverIsToldEvenWhenQuiet) {
  ScanObserver window = make(true);
  EXPECT_FALSE(window.folderLost());
  window.folderNotListed(u"/r/locked/", NotListed::kUnreadable,
                         Status::failure(kErrorAccessDenied));
  EXPECT_TRUE(window.folderLost());
  window.folderNotListed(u"/r/deep/", NotListed::kTooLong,
                         Status::failure(kErrorFilenameExcedRange));
  window.linkNotFollowed(u"/r/z:");
  window.linkNotFollowed(u"/r/proc");
  // Three shapes of a recovery: with no second path the file is back in place, with both paths it
  // is still held at the second, and with an empty first path a hold folder was left over.
  window.holdRecovered(u"/r/f", u"", u"");
  window.holdRecovered(u"/r/g", u"/r/.twinnow-wipe-9-1-1/g", u"its name is taken");
  window.holdRecovered(u"", u"/r/.twinnow-wipe-9-1-2/", u"Permission denied");
  EXPECT_FALSE(window.logLost());
  window.logFailed(u"/full/log.txt", Status::failure(kErrorDiskFull));
  // Two links were met, so one call tells of 2 links; calling again adds no second message.
  window.reportLinksNotFollowed();
  window.reportLinksNotFollowed();
  EXPECT_TRUE(window.logLost());
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(messages, (std::vector<std::u16string>{
                          u"cannot list the folder '/r/locked/': Permission denied",
                          u"cannot list the folder '/r/deep/': its path is too long",
                          u"restored '/r/f' from an interrupted wipe",
                          u"'/r/g' is still held at '/r/.twinnow-wipe-9-1-1/g' by an interrupted "
                          u"wipe: its name is taken",
                          u"'/r/.twinnow-wipe-9-1-2/' was left by an interrupted wipe and could "
                          u"not be put back: Permission denied",
                          u"cannot write to the log file '/full/log.txt': No space left on "
                          u"device - going on without it",
                          u"2 links to folders outside the listed folders not followed"}));
}

TEST_F(ScanObserverTest, StatusTextsAreThrottled) {
  ScanObserver window = make(false);
  window.status(u"a");
  now += 1.5;
  window.status(u"b");
  window.statusNow(u"now");
  now += 0.1;
  // This text comes 1.6 seconds after "a" and 0.1 after the immediate one, and is shown, so
  // statusNow() does not put off the next text. "b", 1.5 seconds after "a", was dropped.
  window.status(u"c");
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"a", u"now", u"c"}));
}

TEST_F(ScanObserverTest, InterruptCancelsOnceWhileBusyAlsoWhenQuiet) {
  ScanObserver window = make(true);
  interrupt = true;
  window.poll();
  EXPECT_FALSE(cancel.cancelled()) << "no run: nothing to cancel yet";

  window.runStarting();
  EXPECT_TRUE(cancel.cancelled()) << "an interrupt before the run cancels it at its start";
  EXPECT_TRUE(window.interrupted());
  EXPECT_TRUE(statuses.empty());

  // The same interrupt does not cancel again.
  cancel.reset();
  // Far enough for a text to be due, so status() gets its chance to cancel a second time and must
  // not take it.
  now += 2;
  window.status(u"comparing...");
  EXPECT_FALSE(cancel.cancelled());
  window.runEnded();
  EXPECT_TRUE(statuses.empty());
}

TEST_F(ScanObserverTest, ThrottledOutStatusDoesNotLookForAnInterrupt) {
  ScanObserver window = make(false);
  window.runStarting();
  window.status(u"first");
  interrupt = true;
  // At 101 seconds the text is dropped and the interrupt goes unseen; at 102 the next text is due
  // and the interrupt cancels.
  now += 1.0;
  window.status(u"too soon");
  EXPECT_FALSE(cancel.cancelled());
  now += 1.0;
  window.status(u"due");
  EXPECT_TRUE(cancel.cancelled());
  window.runEnded();
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"first", u"due", u"cancel...", u"Cancel!"}));
}

TEST_F(ScanObserverTest, ProgressLineTakesEveryStatusTextInsteadOfTheSink) {
  std::string drawn;
  ProgressLine progress([&](std::string_view bytes) { drawn += bytes; }, false, now);
  SearchResult result;
  progress.attach(result, 65536);
  ScanObserver::Io io;
  io.statusSink = [this](const std::u16string& text) { statuses.push_back(text); };
  io.interruptPending = [this] { return interrupt; };
  io.clockSeconds = [this] { return now; };
  io.progress = &progress;
  ScanObserver window(std::move(io), false, cancel);
  window.runStarting();

  window.status(u"listing files (0)...");
  now += 1.0;
  window.status(u"sort by size...");  // throttled out for the status line, not here
  interrupt = true;
  now += 1.0;
  window.status(u"comparing (0/0)...");  // due: looks for the interrupt

  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(cancel.cancelled());
  EXPECT_NE(drawn.find("\rsorting:"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\rcancel...:"), std::string::npos) << drawn;
}

}  // namespace
}  // namespace twinnow
