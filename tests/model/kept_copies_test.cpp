#include <gtest/gtest.h>

#include <filesystem>

#include "model/set_actions.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// A result of two sets over records 0..5: {4, 1, 2} (4 stays) and {0, 5}; record 3 is in none.
SearchResult twoSets() {
  RunTables tables;
  tables.files.assign(7, FileRecord{});
  tables.lastFile = 5;
  tables.setMembers = {4, 1, 2, 0, 5};
  tables.setStarts = {0, 3};
  return SearchResult(std::move(tables));
}

// Which copy stays as files are wiped one after another: the kept copy's place goes to the
// next member still there, and the last member has no copy left.
TEST(KeptCopiesTest, TheKeptCopyPassesToTheNextMemberStillThere) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> wiped;  // before the question
    std::int32_t record;
    std::int32_t set;
    std::int32_t kept;   // of the record's set
    std::int32_t stays;  // staysFor(record)
    bool duplicate;
  };
  const Case cases[] = {
      {"a duplicate keeps the first member", {}, 2, 0, 4, 4, true},
      {"the kept copy hands over to the next", {}, 4, 0, 4, 1, false},
      {"a wiped kept copy's place is taken", {4}, 1, 0, 1, 2, false},
      {"a gone member is skipped", {1}, 4, 0, 4, 2, false},
      {"the last member has no copy left", {4, 1}, 2, 0, 2, -1, false},
      {"the second set on its own", {5}, 0, 1, 0, -1, false},
      {"a record of no set", {}, 3, -1, -1, -1, false},
      {"past the table", {}, 9, -1, -1, -1, false},
  };
  const SearchResult result = twoSets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptCopies copies(result);
    for (const std::int32_t record : c.wiped) copies.wiped(record);
    EXPECT_EQ(copies.setOf(c.record), c.set);
    EXPECT_EQ(copies.keptOf(c.set), c.kept);
    EXPECT_EQ(copies.staysFor(c.record), c.stays);
    EXPECT_EQ(copies.isDuplicate(c.record), c.duplicate);
  }
}

// The record a run would list for `file`, as it is now.
FileRecord listed(const std::filesystem::path& file) {
  FileRecord record;
  record.path = std::filesystem::path(file).make_preferred().u16string();
  FileStatus status;
  EXPECT_TRUE(systemPlatform().fileStatus(record.path.text(), &status).ok());
  record.size = status.size;
  record.lastWrite = status.lastWrite;
  record.id = status.id;
  return record;
}

// Acting on files: each job ends with its own outcome, a cancel before the start begins none,
// and a dry run changes nothing; progress is told on this thread up to the last file.
TEST(ActOnFilesTest, EachFileEndsWithItsOwnOutcome) {
  TempDir dir;
  FileSystem fs(systemPlatform());
  std::vector<FileRecord> records;
  for (const char* name : {"keep", "dup1", "dup2", "zero", "changed"}) {
    records.push_back(listed(dir.writeFile(name, std::string(name) == "zero" ? "" : "same")));
  }
  dir.writeFile("changed", "same, and more");
  const std::vector<FileJob> jobs = {
      {&records[1], &records[0], false},
      {&records[2], &records[0], false},
      {&records[3], nullptr, false},
      {&records[4], &records[0], false},
  };
  struct Case {
    const char* name;
    bool cancelled;
    bool dryRun;
    std::vector<WipeOutcome> outcomes;
    std::vector<bool> remain;  // dup1, dup2, zero afterwards
  };
  using enum WipeOutcome;
  const Case cases[] = {
      {"cancelled first",
       true,
       false,
       {kStopped, kStopped, kStopped, kStopped},
       {true, true, true}},
      {"dry run", false, true, {kDeleted, kDeleted, kDeleted, kChanged}, {true, true, true}},
      {"acted on", false, false, {kDeleted, kDeleted, kDeleted, kChanged}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CancelToken cancel;
    if (c.cancelled) cancel.cancel();
    ActOptions options;
    options.dryRun = c.dryRun;
    options.threads = 2;
    std::size_t lastTold = 0;
    ActStops stops;
    stops.stopped = [&cancel] { return cancel.cancelled(); };
    ActWatch watch;
    watch.progress = [&](std::size_t done) { lastTold = done; };
    const std::vector<ActedFile> results = actOnFiles(fs, jobs, options, stops, watch);
    ASSERT_EQ(results.size(), jobs.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      EXPECT_EQ(results[k].result.outcome, c.outcomes[k]) << k;
      EXPECT_EQ(results[k].begun, !c.cancelled) << k;
    }
    EXPECT_EQ(lastTold, jobs.size());
    EXPECT_EQ(std::filesystem::exists(dir.path() / "dup1"), c.remain[0]);
    EXPECT_EQ(std::filesystem::exists(dir.path() / "dup2"), c.remain[1]);
    EXPECT_EQ(std::filesystem::exists(dir.path() / "zero"), c.remain[2]);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "keep"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "changed"));
}

// Jobs in runs (one a set): each run is told once, in the runs' order whatever order the
// threads end its files in, with its own files' results; an empty run is told in its place, and
// runs cut off by a stop are told all the same, with nothing begun.
TEST(ActOnFilesTest, RunsAreToldInOrderWithTheirOwnFiles) {
  TempDir dir;
  FileSystem fs(systemPlatform());
  std::vector<FileRecord> records{listed(dir.writeFile("keep", "same"))};
  for (int i = 0; i < 9; ++i) {
    records.push_back(listed(dir.writeFile("dup" + std::to_string(i), "same")));
  }
  dir.writeFile("dup4", "same, and more");  // job 4 (the second of run 2) changed
  std::vector<FileJob> jobs;
  for (std::size_t k = 1; k < records.size(); ++k) jobs.push_back({&records[k], &records[0]});
  const std::vector<std::size_t> runEnds = {3, 3, 7, 9};
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "acted on");
    ActOptions options;
    options.dryRun = true;
    options.threads = 4;
    ActStops stops;
    stops.stopped = [stopped] { return stopped; };
    ActWatch watch;
    watch.runEnds = runEnds;
    std::vector<std::size_t> told;
    std::vector<std::vector<WipeOutcome>> outcomes;
    watch.runDone = [&](std::size_t run, std::span<const ActedFile> files) {
      told.push_back(run);
      outcomes.emplace_back();
      for (const ActedFile& file : files) {
        EXPECT_EQ(file.begun, !stopped);
        outcomes.back().push_back(file.result.outcome);
      }
    };
    actOnFiles(fs, jobs, options, stops, watch);
    EXPECT_EQ(told, (std::vector<std::size_t>{0, 1, 2, 3}));
    using enum WipeOutcome;
    const std::vector<std::vector<WipeOutcome>> expected =
        stopped ? std::vector<std::vector<WipeOutcome>>{{kStopped, kStopped, kStopped},
                                                        {},
                                                        {kStopped, kStopped, kStopped, kStopped},
                                                        {kStopped, kStopped}}
                : std::vector<std::vector<WipeOutcome>>{{kDeleted, kDeleted, kDeleted},
                                                        {},
                                                        {kDeleted, kChanged, kDeleted, kDeleted},
                                                        {kDeleted, kDeleted}};
    EXPECT_EQ(outcomes, expected);
  }
  // Runs without a job (sets of hard links only) are told all the same.
  ActWatch watch;
  watch.runEnds = {0, 0};
  std::vector<std::size_t> told;
  watch.runDone = [&](std::size_t run, std::span<const ActedFile> files) {
    told.push_back(run);
    EXPECT_TRUE(files.empty());
  };
  EXPECT_TRUE(actOnFiles(fs, {}, ActOptions{}, ActStops{}, watch).empty());
  EXPECT_EQ(told, (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace twinnow::testing
