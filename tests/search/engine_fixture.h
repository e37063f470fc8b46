#ifndef TWINNOW_TESTS_SEARCH_ENGINE_FIXTURE_H_
#define TWINNOW_TESTS_SEARCH_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_system.h"
#include "model/status_texts.h"
#include "search/engine.h"
#include "search/md5_loader.h"
#include "search/observer.h"
#include "support/failing_platform.h"
#include "support/temp_dir.h"
#include "support/tree_fixture.h"
#include "util/text_file.h"

namespace twinnow::testing {

// Records every event of a run, in order, as one text each: "line >/a/b #3", "set 0",
// "moved 4->2", "status listing files (0)...", "not listed /x/",
// "link /l", "log failed /log". Lines, statuses and the rest are also kept apart.
class RecordingObserver : public SearchObserver {
 public:
  void line(char16_t marker, const std::u16string& path, std::int32_t index) override {
    lines.push_back(std::u16string(1, marker) + path);
    indices.push_back(index);
    events.push_back(u"line " + lines.back() + u" #" + number(index));
  }
  void setListed(std::size_t set) override {
    events.push_back(u"set " + number(static_cast<std::int64_t>(set)));
  }
  void recordMoved(std::int32_t from, std::int32_t to) override {
    events.push_back(u"moved " + number(from) + u"->" + number(to));
  }
  void progress(const Progress& where) override {
    const std::u16string text = statusText(where);
    statuses.push_back(text);
    events.push_back(u"status " + text);
    if (onStatus) onStatus(text);
  }
  void poll() override {
    ++polls;
    if (onPoll) onPoll();
  }
  void folderNotListed(const std::u16string& folder, NotListed, const Status&) override {
    events.push_back(u"not listed " + folder);
  }
  void linkNotFollowed(const std::u16string& link) override { events.push_back(u"link " + link); }
  void logFailed(const std::u16string& path, const Status& error) override {
    events.push_back(u"log failed " + path);
    logFailure = error;
  }

  // The events whose text begins with `prefix`.
  std::vector<std::u16string> eventsOf(const std::u16string& prefix) const {
    std::vector<std::u16string> found;
    for (const auto& e : events) {
      if (e.starts_with(prefix)) found.push_back(e);
    }
    return found;
  }

  std::vector<std::u16string> events;
  std::vector<std::u16string> lines;
  std::vector<std::int32_t> indices;
  std::vector<std::u16string> statuses;
  // The system's failure the last "log failed" came with.
  Status logFailure;
  int polls = 0;
  std::function<void(const std::u16string&)> onStatus;
  std::function<void()> onPoll;

 private:
  static std::u16string number(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
};

// The engine over real temporary trees, with a recording observer.
class EngineFixture : public TreeFixture {
 protected:
  EngineFixture() { request.cancel = &cancel; }

  // Runs the request over these roots (plain paths).
  void run(std::vector<std::u16string> roots) {
    request.roots = std::move(roots);
    engine.run(request, observer);
  }
  const SearchResult& result() const { return engine.result(); }

  SearchEngine engine{fs, md5};
  CancelToken cancel;
  SearchRequest request;
  RecordingObserver observer;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SEARCH_ENGINE_FIXTURE_H_
