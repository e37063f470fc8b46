#ifndef TWINNOW_TESTS_UI_RUN_FIXTURE_H_
#define TWINNOW_TESTS_UI_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "search/md5_loader.h"
#include "support/temp_dir.h"
#include "support/test_window.h"
#include "support/tree_fixture.h"
#include "ui/window_search.h"
#include "util/path_helpers.h"
#include "util/text_file.h"

namespace twinnow::testing {

// The Run command over real temporary trees, with the test window.
class RunFixture : public TreeFixture {
 protected:
  RunFixture() : search(fs, window, slot, md5) { window.attach(search.cancel()); }

  // Runs the Run command over these folder-list entries.
  void run(const std::vector<std::u16string>& entries) {
    window.setFolders(entries);
    search.runCommand();
  }

  // Every line's item data names the record of the very file the line shows.
  void expectItemDataNamesFiles() {
    for (const auto& l : window.output.lines()) {
      ASSERT_FALSE(l.text.empty());
      const FileRecord* record = search.result().record(
          l.text[0] == u'0' ? RecordKind::kEmpty : RecordKind::kFile, l.data);
      ASSERT_NE(record, nullptr) << "line " << platform.toNarrow(l.text);
      EXPECT_EQ(l.text.substr(1), fromLongPath(record->path.text(), fs.bIsNT()))
          << "line " << platform.toNarrow(l.text);
    }
  }

  TestWindow window;
  WindowSearch search;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_UI_RUN_FIXTURE_H_
