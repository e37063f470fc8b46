/*
 * Answers for the user in window tests: a call that would show a box or dialog records its
 * arguments, then returns the front of the matching answer queue, or a fallback when the queue is
 * empty. Tests fill the queues before a click and read the records afterwards; neither is reset
 * between clicks. doEvents runs a hook, through which a test can watch or steer the window during
 * a long operation.
 */
#ifndef TWINNOW_TESTS_UI_SCRIPTED_SERVICES_H_
#define TWINNOW_TESTS_UI_SCRIPTED_SERVICES_H_

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit_services.h"

namespace twinnow::testing {

// Toolkit services whose boxes and dialogs answer from scripts and record what they were
// asked. An unscripted box answers No (or Cancel); an unscripted dialog is cancelled.
class ScriptedServices : public ToolkitServices {
 public:
  struct Box {
    std::u16string prompt;
    int style = 0;
    std::u16string title;
  };
  struct Dialog {
    bool save = false;
    FileDialogRequest request;
  };

  int msgBox(const std::u16string& prompt, int style, const std::u16string& title) override {
    boxes.push_back({prompt, style, title});
    // The low four bits of the style select the buttons, so icon bits do not matter: kMbOk |
    // kMbIconWarning falls back to kIdOk.
    return take(boxAnswers, (style & 0x0F) == kMbYesNo ? kIdNo : kIdOk);
  }
  std::u16string inputBox(const std::u16string& prompt, const std::u16string& title) override {
    inputs.push_back({prompt, 0, title});
    return take(inputAnswers, std::u16string());
  }
  std::u16string browseForFolder(const std::u16string& title, std::uint32_t flags) override {
    // Box is reused here, with the browse flags in style and no title of its own.
    browses.push_back({title, static_cast<int>(flags), u""});
    return take(browseAnswers, std::u16string());
  }
  std::u16string getSaveFileName(const FileDialogRequest& request) override {
    dialogs.push_back({true, request});
    return take(fileAnswers, std::u16string());
  }
  std::u16string getOpenFileName(const FileDialogRequest& request) override {
    dialogs.push_back({false, request});
    return take(fileAnswers, std::u16string());
  }
  void doEvents() override {
    ++eventRounds;
    if (onEvents) onEvents();
  }
  // Without a clock, every call is 2 seconds after the one before, so showStatus always acts.
  double timerSeconds() override { return clock ? clock() : (now += 2.0); }
  std::int32_t twipsPerPixelX() override { return 15; }
  std::u16string exeName() override { return u"twinnow"; }
  std::u16string makerUrl() override { return u"https://example.org"; }
  int versionMajor() override { return 1; }
  int versionMinor() override { return 2; }
  int versionRevision() override { return 3; }

  std::deque<int> boxAnswers;
  std::deque<std::u16string> inputAnswers;
  std::deque<std::u16string> browseAnswers;
  // Shared by the save and open dialogs, so answers are used in the order of the calls, whichever
  // kind comes first.
  std::deque<std::u16string> fileAnswers;

  std::vector<Box> boxes;
  std::vector<Box> inputs;
  std::vector<Box> browses;
  std::vector<Dialog> dialogs;
  int eventRounds = 0;
  std::function<void()> onEvents;
  std::function<double()> clock;

 private:
  template <typename T>
  static T take(std::deque<T>& answers, T fallback) {
    // The fallback leaves the queue alone; a scripted answer is used up by one call.
    if (answers.empty()) return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }

  double now = 0.0;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_UI_SCRIPTED_SERVICES_H_
