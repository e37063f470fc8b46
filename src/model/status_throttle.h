#ifndef TWINNOW_MODEL_STATUS_THROTTLE_H_
#define TWINNOW_MODEL_STATUS_THROTTLE_H_

namespace twinnow {

// The status line's throttle: an update is due when more than 1.5 seconds (strictly) have
// passed on a steady clock since the last update it allowed; the first one is always due.
class StatusThrottle {
 public:
  static constexpr double kIntervalSeconds = 1.5;

  // True when an update at `nowSeconds` is due; records it as the last update then.
  bool due(double nowSeconds) {
    if (hasLast_ && !(nowSeconds - dLastStatus_ > kIntervalSeconds)) return false;
    hasLast_ = true;
    dLastStatus_ = nowSeconds;
    return true;
  }

 private:
  bool hasLast_ = false;
  double dLastStatus_ = 0.0;
};

}  // namespace twinnow

#endif  // TWINNOW_MODEL_STATUS_THROTTLE_H_
