#include "ui/main_controls.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "ui/folder_list_commands.h"
#include "ui/list_files.h"
#include "ui/main_window.h"
#include "ui/result_commands.h"
#include "ui/window_report.h"

namespace twinnow {

namespace {

void run(MainWindow& window) {
  window.report({});
  window.forgetKeptCopies();
  window.state().runCommand();
  window.report(runSummary(window.state().result(), window.state().runEnd()));
}
void cancel(MainWindow& window) { window.btCancel_Click(); }
void include(MainWindow& window) { patternCommand(window, true); }
void exclude(MainWindow& window) { patternCommand(window, false); }

using enum ControlKind;
using enum Enabled;
using enum ShortcutKey;
// Fills holdsWindow in a Handler. The run and the three wipe commands carry it, so none of them
// can start inside another.
constexpr bool kHolds = true;

// clang-format off
constexpr ControlRow kRows[] = {
    // name, kind, caption, {left, top, width, height}, click, double-click, enabled,
    // switch order[, bold caption, checked, shortcut key]
    {"liDir", kListBox, "", {60, 420, 6795, 1425}, {}, {}, kIdle, 22},
    {"liOutput", kListBox, "", {60, 2400, 10455, 4155},
     {showLineCommand}, {wipeOneCommand, kHolds}, kIdle, 23},
    {"txDir", kTextBox, "", {60, 60, 6795, 315}, {}, {}, kIdle, 21},
    {"btDirBrowse", kButton, "&browse...", {6960, 60, 1155, 315}, {browseCommand}, {}, kIdle, 1},
    {"btDirAdd", kButton, "+ &add", {6960, 420, 1155, 315}, {addCommand}, {}, kIdle, 2},
    {"btDirRemove", kButton, "- &remove", {6960, 780, 1155, 315}, {removeCommand}, {}, kIdle, 3},
    {"btDirUp", kButton, "^ move &up", {6960, 1140, 1155, 315}, {moveUpCommand}, {}, kIdle, 4},
    {"btDirDown", kButton, "v move &down", {6960, 1500, 1155, 315},
     {moveDownCommand}, {}, kIdle, 5},
    {"btDirSave", kButton, "&save list...", {8160, 60, 1155, 315},
     {saveFolderListCommand}, {}, kIdle, 6},
    {"btDirLoad", kButton, "&load list...", {8160, 420, 1155, 315},
     {loadFolderListCommand}, {}, kIdle, 7},
    {"btDirClear", kButton, "&clear list", {8160, 780, 1155, 315},
     {clearListCommand}, {}, kIdle, 8},
    {"btDirSort", kButton, "s&ort list", {8160, 1140, 1155, 315}, {sortCommand}, {}, kIdle, 9},
    {"btDirRev", kButton, "r&everse list", {8160, 1500, 1155, 315},
     {reverseCommand}, {}, kIdle, 10},
    {"btSaveLog", kButton, "lo&g...", {9360, 60, 1155, 315}, {saveLogCommand}, {}, kIdle, 11},
    {"ckFastMd5", kCheckBox, "fast md5", {9360, 420, 1095, 255}, {}, {}, kIdle, 12},
    {"btClearLog", kButton, "clear log", {9360, 780, 1155, 315}, {clearLogCommand}, {}, kIdle, 13},
    {"btInclude", kButton, "&include...", {9360, 1140, 1155, 315}, {include}, {}, kIdle, 14},
    {"btExclude", kButton, "e&xclude...", {9360, 1500, 1155, 315}, {exclude}, {}, kIdle, 15},
    {"btWipeZero", kButton, "wipe &0", {60, 1920, 1455, 375},
     {wipeZeroCommand, kHolds}, {}, kIdle, 16},
    {"btWipeIdent", kButton, "wipe duplicates", {1620, 1920, 1455, 375},
     {wipeDuplicatesCommand, kHolds}, {}, kIdle, 18},
    {"ckZero", kCheckBox, "0 ?", {3120, 1920, 615, 255}, {}, {}, kIdle, 17, false, 1},
    {"Label1", kLabel, "", {6960, 1860, 3495, 495}, {}, {}, kAlways, 0},
    {"btRun", kButton, "R&un!", {3840, 1920, 1455, 375}, {run, kHolds}, {}, kIdle, 19, true, 0,
     kF5},
    {"btCancel", kButton, "Ca&ncel", {5400, 1920, 1455, 375}, {cancel}, {}, kBusy, 20, false, 0,
     kEscape},
};
// clang-format on

}  // namespace

// The span stays valid for the whole program, as the table has static storage.
std::span<const ControlRow> mainControls() { return kRows; }

// The result is a table position, not a switchOrder: "txDir" gives 2, although its switchOrder is
// 21. Names must match exactly, including case.
std::size_t controlIndex(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i].name == name) return i;
  }
  // A string_view need not end in NUL, so its length is passed as the precision.
  std::fprintf(stderr, "no control named %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

}  // namespace twinnow
