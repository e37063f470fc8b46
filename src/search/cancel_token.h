#ifndef TWINNOW_SEARCH_CANCEL_TOKEN_H_
#define TWINNOW_SEARCH_CANCEL_TOKEN_H_

#include <atomic>

namespace twinnow {

// How a front end stops a run: handed over in the request, set from the front end's own
// thread (a Cancel press, Ctrl-C) while the run polls it at its cancel points. Any thread.
class CancelToken {
 public:
  // Stops the run at its next cancel point; a size group begun is abandoned, its sets unlisted.
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  // Stops the run once the size group whose lines are being listed is finished: for a front
  // end that can take no more lines but must not cut a set in two (its log still gets them).
  void finishGroupThenStop() {
    finishGroup_.store(true, std::memory_order_relaxed);
    cancel();
  }
  // Either of the two was asked for.
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  // cancel() was asked for, and not finishGroupThenStop().
  bool stopNow() const { return cancelled() && !finishGroup_.load(std::memory_order_relaxed); }
  // Whether finishGroupThenStop() was asked for.
  bool finishingGroup() const { return finishGroup_.load(std::memory_order_relaxed); }
  // For the next run.
  void reset() {
    cancelled_.store(false, std::memory_order_relaxed);
    finishGroup_.store(false, std::memory_order_relaxed);
  }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finishGroup_{false};
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_CANCEL_TOKEN_H_
