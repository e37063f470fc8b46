#ifndef TWINNOW_UTIL_STATUS_OR_H_
#define TWINNOW_UTIL_STATUS_OR_H_

#include <utility>

#include "util/status.h"

namespace twinnow {

// An answer of an operation that gives a value: the value with the status it came with (a
// success may carry the code the system left behind), or a failure and no value to speak of.
template <typename T>
class StatusOr {
 public:
  // A success with its value.
  StatusOr(T value, Status status = Status::success())
      : status_(status), value_(std::move(value)) {}
  // A failure; the value is T's empty one.
  StatusOr(Status failure) : status_(failure), value_() {}

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }
  // The value; only to be read after ok().
  const T& value() const& { return value_; }
  T& value() & { return value_; }
  T&& value() && { return std::move(value_); }
  const T& operator*() const& { return value_; }
  T& operator*() & { return value_; }
  const T* operator->() const { return &value_; }
  T* operator->() { return &value_; }

 private:
  Status status_;
  T value_;
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_STATUS_OR_H_
