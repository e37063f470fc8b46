#ifndef TWINNOW_UI_MAIN_CONTROLS_H_
#define TWINNOW_UI_MAIN_CONTROLS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace twinnow {

class MainWindow;

// The controls of fmMain, written down once: every toolkit creates, names, places, orders and
// connects its controls from this table, and the window switches them from it.

enum class ControlKind { kListBox, kTextBox, kButton, kCheckBox, kLabel };

// When a control is enabled.
enum class Enabled {
  kIdle,    // while the window is idle
  kBusy,    // while a run is busy: the opposite of the Run button's state (Cancel)
  kAlways,  // never switched
};

// A key that clicks a control as its click would, beside the access keys of the captions.
enum class ShortcutKey { kNone, kF5, kEscape };

struct TwipsRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// What an event of a control runs.
struct Handler {
  void (*command)(MainWindow&) = nullptr;
  // The command processes events while it works: no other such command may start meanwhile,
  // and a close asked for meanwhile waits for its end.
  bool holdsWindow = false;
};

struct ControlRow {
  std::string_view name;
  ControlKind kind;
  // UTF-8; "&" marks the access key.
  std::string_view caption;
  // Client coordinates.
  TwipsRect rect;
  // A button's click; a list's selection change (which a click raises too).
  Handler click;
  // A list's double-click.
  Handler doubleClick;
  Enabled enabled;
  // Place in enableButton's sequence, from 1; 0 for a control it does not switch.
  int switchOrder;
  bool boldCaption = false;
  // A check box's value at start.
  int checked = 0;
  ShortcutKey key = ShortcutKey::kNone;
};

// The client area of fmMain on the screen at start.
inline constexpr TwipsRect kMainFormRect{1575, 1815, 10590, 6615};

// The rows, in tab order.
std::span<const ControlRow> mainControls();
// The row of the control named `name`; the program ends on a name the table does not hold.
std::size_t controlIndex(std::string_view name);

}  // namespace twinnow

#endif  // TWINNOW_UI_MAIN_CONTROLS_H_
