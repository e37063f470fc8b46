#ifndef TWINNOW_TESTS_SUPPORT_FULL_DISK_H_
#define TWINNOW_TESTS_SUPPORT_FULL_DISK_H_

// A small ext4 image mounted over a folder and then filled up, so that not one more block, or
// not one more inode, can be had there, not even by root: for wipes on a full disk.

#ifdef __linux__

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace twinnow::testing {

class FullDisk {
 public:
  // What filling the file system uses up.
  enum class Exhaust { kBlocks, kInodes };

  // Mounts a fresh image (in a file beside `over`) over the folder `over`, which must exist.
  explicit FullDisk(const std::filesystem::path& over) : over_(over) {
    image_ = over.parent_path() / (over.filename().string() + ".ext4");
    if (::geteuid() != 0) {
      failure_ = "mounting an image needs root";
      return;
    }
    // No blocks reserved for root (-m 0), so that a full disk is full for every user, and 1 KiB
    // blocks and few inodes, so that filling it is quick.
    const std::string command = "truncate -s 16M '" + image_.string() +
                                "' && mkfs.ext4 -q -F -m 0 -N 128 -b 1024 '" + image_.string() +
                                "' >/dev/null 2>&1 && mount -o loop '" + image_.string() + "' '" +
                                over.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      failure_ = "no mkfs.ext4 or no loop device to mount an ext4 image on";
      std::filesystem::remove(image_);
      return;
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(over_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(image_, ignored);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Empty once mounted; else why not.
  const std::string& failure() const { return failure_; }

  // Fills the file system with files in the new folder `folder` on it until `what` is used up,
  // as the process's user: true once not even a folder can be made there any more.
  bool fill(Exhaust what, const std::filesystem::path& folder) const {
    if (::mkdir(folder.c_str(), 0755) != 0) return false;
    int made = 0;
    const auto next = [&](char kind) {
      std::string leaf(1, kind);
      leaf += std::to_string(made++);
      return (folder / leaf).string();
    };
    // Delayed allocation gives back some of what it reserved once the data is written: the
    // rounds go on until nothing is left.
    for (int round = 0; round < 16 && left(what) != 0; ++round) {
      if (what == Exhaust::kInodes) {
        while (true) {
          const std::string name = next('i');
          const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
          if (fd < 0) break;
          ::close(fd);
        }
      } else {
        const std::string name = next('b');
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) break;
        static const char zeros[4096] = {};
        for (std::size_t chunk = sizeof zeros; chunk != 0; chunk /= 2) {
          while (::write(fd, zeros, chunk) == static_cast<ssize_t>(chunk)) {
          }
        }
        ::fsync(fd);
        ::close(fd);
      }
      ::sync();
    }
    const std::filesystem::path probe = folder / "probe";
    if (::mkdir(probe.c_str(), 0755) == 0) {
      ::rmdir(probe.c_str());
      return false;
    }
    return errno == ENOSPC;
  }

  // What the file system has free: bytes for anyone, and inodes.
  static std::uint64_t freeBytes(const std::filesystem::path& on) {
    struct statvfs vfs {};
    ::statvfs(on.c_str(), &vfs);
    return std::uint64_t{vfs.f_bavail} * vfs.f_frsize;
  }
  static std::uint64_t freeInodes(const std::filesystem::path& on) {
    struct statvfs vfs {};
    ::statvfs(on.c_str(), &vfs);
    return vfs.f_favail;
  }

 private:
  std::uint64_t left(Exhaust what) const {
    return what == Exhaust::kBlocks ? freeBytes(over_) : freeInodes(over_);
  }

  std::filesystem::path over_;
  std::filesystem::path image_;
  std::string failure_;
  bool mounted_ = false;
};

}  // namespace twinnow::testing

#endif  // __linux__

#endif  // TWINNOW_TESTS_SUPPORT_FULL_DISK_H_
