/*
 * Drives a TerminalWindow without a terminal or real time. Its callbacks append to the fixture's
 * vectors and read the fixture's clock and interrupt flag, so a test moves time or raises an
 * interrupt by assigning a member between calls. A cancel shows up as bCancel in the attached
 * SearchState. The tests cover what quiet mode holds back, how status texts are spaced in time,
 * when an interrupt is looked for, and how result lines are paired with their data.
 */
#include "cli/terminal_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twinnow {
namespace {

class TerminalWindowTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, not the local window, so they stay valid when the window is
  // returned by value.
  TerminalWindow make(bool quiet) {
    TerminalWindow::Io io;
    io.resultSink = [this](const std::u16string& line, std::int32_t data) {
      results.push_back(line);
      data_.push_back(data);
    };
    io.statusSink = [this](const std::u16string& text) { statuses.push_back(text); };
    io.messageSink = [this](const std::u16string& text) { messages.push_back(text); };
    io.interruptPending = [this] { return interrupt; };
    io.clockSeconds = [this] { return now; };
    TerminalWindow window(std::move(io), quiet);
    window.attach(state);
    return window;
  }

  SearchState state;
  std::vector<std::u16string> results;
  // Runs parallel to `results`: data_[i] came with results[i], and is -1 for a line that never got
  // data.
  std::vector<std::int32_t> data_;
  std::vector<std::u16string> statuses;
  std::vector<std::u16string> messages;
  bool interrupt = false;
  double now = 100.0;
};

// Folders are named as met, links counted once the run is over, a lost log marks the scan
// failed; all of it also when quiet.
TEST_F(TerminalWindowTest, WhatTheRunPassesOverIsToldEvenWhenQuiet) {
  TerminalWindow window = make(true);
  window.folderNotListed(u"/r/locked/", NotListed::kUnreadable);
  window.folderNotListed(u"/r/deep/", NotListed::kTooLong);
  window.linkNotFollowed(u"/r/z:");
  window.linkNotFollowed(u"/r/proc");
  EXPECT_FALSE(window.logLost());
  window.logFailed(u"/full/log.txt");
  window.reportLinksNotFollowed();
  // The second call adds nothing: the expected messages hold the count of 2 once.
  window.reportLinksNotFollowed();
  EXPECT_TRUE(window.logLost());
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(messages, (std::vector<std::u16string>{
                          u"cannot list the folder '/r/locked/'",
                          u"cannot list the folder '/r/deep/': its path is too long",
                          u"cannot write to the log file '/full/log.txt' - going on without it",
                          u"2 links to folders outside the listed folders not followed"}));
}

// "a" goes out at 100.0 and "b" at 101.5 is dropped, not kept for later. "now" ignores the limit
// and starts no new wait, so "c" at 101.6 is shown only 0.1 s after it.
TEST_F(TerminalWindowTest, StatusTextsAreThrottled) {
  TerminalWindow window = make(false);
  window.showStatus(u"a");
  now += 1.5;
  window.showStatus(u"b");
  window.showStatusNow(u"now");
  now += 0.1;
  window.showStatus(u"c");
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"a", u"now", u"c"}));
}

TEST_F(TerminalWindowTest, InterruptCancelsOnceWhileBusyAlsoWhenQuiet) {
  TerminalWindow window = make(true);
  interrupt = true;
  window.doEvents();
  EXPECT_FALSE(state.bCancel) << "idle: nothing to cancel yet";

  // Marks the window busy. The idle look above did not use the interrupt up, so the next status
  // text still cancels.
  window.enableButton(false);
  window.showStatus(u"listing files (0)...");
  EXPECT_TRUE(state.bCancel);
  EXPECT_TRUE(window.interrupted());
  EXPECT_TRUE(statuses.empty());

  // The run resets the flag when it ends; the same interrupt does not cancel again.
  state.bCancel = false;
  // Makes the next text due, so that the flag staying false is not merely the throttle skipping
  // the look.
  now += 2;
  window.showStatus(u"comparing...");
  EXPECT_FALSE(state.bCancel);
}

// At 101.0 the text is too soon, so neither it nor the interrupt is handled; at 102.0 "due" is
// written first and "cancel..." follows.
TEST_F(TerminalWindowTest, ThrottledOutStatusDoesNotLookForAnInterrupt) {
  TerminalWindow window = make(false);
  window.enableButton(false);
  window.showStatus(u"first");
  interrupt = true;
  now += 1.0;
  window.showStatus(u"too soon");
  EXPECT_FALSE(state.bCancel);
  now += 1.0;
  window.showStatus(u"due");
  EXPECT_TRUE(state.bCancel);
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"first", u"due", u"cancel..."}));
}

TEST_F(TerminalWindowTest, ProgressLineTakesEveryStatusTextInsteadOfTheSink) {
  std::string drawn;
  ProgressLine progress([&](std::string_view bytes) { drawn += bytes; }, false, now);
  progress.attach(state);
  TerminalWindow::Io io;
  io.statusSink = [this](const std::u16string& text) { statuses.push_back(text); };
  io.interruptPending = [this] { return interrupt; };
  io.clockSeconds = [this] { return now; };
  // The window gets only a pointer, so `progress` is declared first and outlives it. Both are
  // attached to the same state.
  io.progress = &progress;
  TerminalWindow window(std::move(io), false);
  window.attach(state);
  window.enableButton(false);

  window.showStatus(u"listing files (0)...");
  now += 1.0;
  window.showStatus(u"sort by size...");  // throttled out for the status line, not here
  interrupt = true;
  now += 1.0;
  window.showStatus(u"comparing (0/0)...");  // due: looks for the interrupt

  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(state.bCancel);
  EXPECT_NE(drawn.find("\rsorting:"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\rcancel...:"), std::string::npos) << drawn;
}

// Lines reach the sink in the order added, quiet or not, while indexes count on as if the list
// still held them.
TEST_F(TerminalWindowTest, ResultLinesStreamWithTheirDataAndOnlyTheCountIsKept) {
  TerminalWindow window = make(true);
  ListBox& list = window.liOutput();
  list.addItem(u">a");
  EXPECT_TRUE(results.empty()) << "a line waits for its data";
  list.setItemData(0, 7);
  list.setItemData(0, 8);  // a line moved later is not written again
  list.addItem(u" b");
  // " b" goes out with -1 ahead of "xc", which keeps index 2.
  list.addItem(u"xc");  // " b" never got its data
  list.setItemData(2, 9);
  list.addItem(u"0d");
  EXPECT_EQ(list.listCount(), 4);
  EXPECT_EQ(list.newIndex(), 3);
  // "0d" has neither data nor a later line behind it, yet must still come out, with -1.
  window.flushResults();
  list.clear();
  EXPECT_EQ(list.listCount(), 0);
  EXPECT_EQ(list.newIndex(), -1);
  EXPECT_EQ(results, (std::vector<std::u16string>{u">a", u" b", u"xc", u"0d"}));
  EXPECT_EQ(data_, (std::vector<std::int32_t>{7, -1, 9, -1}));
}

}  // namespace
}  // namespace twinnow
