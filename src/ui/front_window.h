#ifndef TWINNOW_UI_FRONT_WINDOW_H_
#define TWINNOW_UI_FRONT_WINDOW_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "model/status_throttle.h"
#include "search/cancel_token.h"
#include "ui/toolkit.h"
#include "ui/window_hooks.h"

namespace twinnow {

// What the window hooks do alike in every window (the desktop windows and the tests' window):
// the throttled status line, the Cancel button and the lists' scroll extent. A window supplies
// its clock, its way of processing pending events and its Cancel button.
class FrontWindow : public WindowHooks {
 public:
  // The token the Cancel button sets; attach before a run.
  void attach(CancelToken& cancel) { cancel_ = &cancel; }

  // Puts the text into txDir and processes pending events, when more than 1.5 seconds have
  // passed since the last text it let through; while it holds texts back it still processes
  // events once the event interval (if any) has passed since they last were.
  void showStatus(const std::u16string& text) override;
  // The same throttle; the text is spelt only when it is let through.
  void showProgress(const Progress& where) override;
  void showStatusNow(const std::u16string& text) override;
  // Disables Cancel, cancels the run, shows "cancel...".
  void btCancel_Click() override;
  // The widest entry's width in pixels, plus 10.
  void setListExtent(ListBox& list) override;
  void doEvents() override;
  void doEventsWhenDue() override;

 protected:
  // `eventIntervalSeconds`: see showStatus; none for a front end that processes events only
  // with a shown text.
  explicit FrontWindow(std::optional<double> eventIntervalSeconds = std::nullopt)
      : eventInterval_(eventIntervalSeconds) {}

  // Seconds on a steady clock.
  virtual double clockSeconds() = 0;
  // Processes the pending events once.
  virtual void processPendingEvents() = 0;
  virtual Control& cancelButton() = 0;
  // The screen's horizontal twips per pixel; 15 where the toolkit gives none.
  virtual std::int32_t twipsPerPixel() { return 15; }
  // A status text has just been put into txDir; its events are processed next.
  virtual void statusShown(const std::u16string&) {}

 private:
  // showStatus with the text given by `spell`, called only when the text is let through.
  template <typename Spell>
  void showWhenDue(Spell spell);
  void processEvents(double now);

  const std::optional<double> eventInterval_;
  CancelToken* cancel_ = nullptr;
  StatusThrottle throttle_;
  // Clock reading when events were last processed.
  double lastEvents_ = -std::numeric_limits<double>::infinity();
};

}  // namespace twinnow

#endif  // TWINNOW_UI_FRONT_WINDOW_H_
