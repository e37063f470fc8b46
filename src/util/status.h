#ifndef TWINNOW_UTIL_STATUS_H_
#define TWINNOW_UTIL_STATUS_H_

#include <cstdint>

namespace twinnow {

// What a platform operation gives besides its result: whether it succeeded, and the system's
// error code. Codes are Win32's on every backend (2 not found, 5 access denied, ...), since the
// callers that look at one test those values. A success may carry the code the system left
// behind (an attribute query's caller weighs it); a failure always carries a non-zero one.
// A backend whose own codes are not Win32's (errno on POSIX) keeps its own code beside it, so
// that a message can give the system's reason in the system's words (Platform::describe).
class Status {
 public:
  Status() = default;
  static Status success(std::uint32_t leftCode = 0) { return Status(true, leftCode, 0); }
  static Status failure(std::uint32_t code, int systemCode = 0) {
    return Status(false, code == 0 ? 31u : code, systemCode);
  }

  bool ok() const { return ok_; }
  std::uint32_t code() const { return code_; }
  // The backend's own code (errno on POSIX); 0 where it is the Win32 code itself.
  int systemCode() const { return systemCode_; }

 private:
  Status(bool ok, std::uint32_t code, int systemCode)
      : ok_(ok), code_(code), systemCode_(systemCode) {}

  bool ok_ = true;
  std::uint32_t code_ = 0;
  int systemCode_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_STATUS_H_
