#ifndef TWINNOW_FILES_POSIX_POSIX_DESCRIPTOR_H_
#define TWINNOW_FILES_POSIX_POSIX_DESCRIPTOR_H_

#include <string>
#include <vector>

namespace twinnow::posix {

// A descriptor closed when it goes; -1 holds none.
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int fd = -1) : fd_(fd) {}
  ~OwnedDescriptor();
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The names in the open folder `folder` (read through a copy of the descriptor), "." and ".."
// left out; false with errno when the listing failed.
bool namesIn(int folder, std::vector<std::string>* names);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_DESCRIPTOR_H_
