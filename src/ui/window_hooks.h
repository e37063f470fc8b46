#ifndef TWINNOW_UI_WINDOW_HOOKS_H_
#define TWINNOW_UI_WINDOW_HOOKS_H_

#include <string>
#include <vector>

#include "files/walker.h"
#include "model/folder_list.h"
#include "model/status_texts.h"
#include "ui/toolkit.h"

namespace twinnow {

// How often a busy run lets the window process its events at the least, between the status
// texts too: Cancel, repainting and resizing then answer well within a tenth of a second.
inline constexpr double kEventIntervalSeconds = 0.025;

// What the Run command needs of a window. The desktop program's main window implements it;
// tests implement it over in-memory controls.
class WindowHooks {
 public:
  virtual ~WindowHooks() = default;

  // Idle (true) or busy (false).
  virtual void enableButton(bool b) = 0;
  // Shows the text at most once per 1.5 seconds, processing pending events then; in between it
  // still processes them when kEventIntervalSeconds have passed since they last were.
  virtual void showStatus(const std::u16string& text) = 0;
  // showStatus(statusText(where)); a front end whose status line holds texts back spells only
  // the ones it shows.
  virtual void showProgress(const Progress& where) { showStatus(statusText(where)); }
  // Shows the text and processes pending events every time.
  virtual void showStatusNow(const std::u16string& text) = 0;
  // The Cancel button's handler: disables Cancel, cancels the run, shows "cancel...".
  virtual void btCancel_Click() = 0;
  // Sets the list's horizontal scroll extent from its widest entry.
  virtual void setListExtent(ListBox& list) = 0;
  // Processes pending events once.
  virtual void doEvents() = 0;
  // Processes pending events when the event interval (if any) has passed since they last
  // were, without a status text: for stretches of work that show none, such as many lines.
  virtual void doEventsWhenDue() {}

  // What a run passes over or loses, as it happens; each front end tells the user its own way.
  // A folder (plain form, ending in a separator) the walk could not list.
  virtual void folderNotListed(const std::u16string& folder, NotListed why) = 0;
  // A link or junction (plain form) the walk did not follow: it leads outside every listed
  // folder.
  virtual void linkNotFollowed(const std::u16string& link) = 0;
  // The live log (plain form) could not be written: logging has stopped, the run goes on.
  virtual void logFailed(const std::u16string& path) = 0;
  // At the end of a run whose walk found what interrupted wipes had left: one line for each
  // file put back or still held (holdRecoveredText, paths in plain form, raw).
  virtual void holdsRecovered(const std::vector<std::u16string>& lines) = 0;

  // The folder list the run reads; liDir shows it.
  virtual const FolderList& folderList() const = 0;
  virtual ListBox& liDir() = 0;
  virtual ListBox& liOutput() = 0;
  virtual TextBox& txDir() = 0;
  virtual CheckBox& ckZero() = 0;
  virtual CheckBox& ckFastMd5() = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_WINDOW_HOOKS_H_
