#ifndef TWINNOW_TESTS_SUPPORT_IMAGE_MOUNT_H_
#define TWINNOW_TESTS_SUPPORT_IMAGE_MOUNT_H_

// File systems of their own for the tests, each a fresh image loop-mounted over a folder as long
// as its object lives: one that shares blocks (btrfs, else XFS), and a small ext4 then filled
// up, so that not one more block, or not one more inode, can be had there, not even by root.

#ifdef __linux__

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace twinnow::testing {

// An image file beside the folder `over`, made by the first of `makes` (a mkfs command line
// that the image's path completes) that works and mounted over that folder, which must exist.
class ImageMount {
 public:
  ImageMount(const std::filesystem::path& over, const char* size,
             std::initializer_list<const char*> makes)
      : over_(over), image_(over.parent_path() / (over.filename().string() + ".img")) {
    const std::string img = image_.string();
    for (const char* make : makes) {
      const std::string command = "truncate -s " + std::string(size) + " '" + img + "' && " + make +
                                  " '" + img + "' >/dev/null 2>&1 && mount -o loop '" + img +
                                  "' '" + over.string() + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0) {
        mounted_ = true;
        return;
      }
    }
    std::error_code ignored;
    std::filesystem::remove(image_, ignored);
  }
  ~ImageMount() {
    if (mounted_) ::umount2(over_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(image_, ignored);
  }
  ImageMount(const ImageMount&) = delete;
  ImageMount& operator=(const ImageMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& over() const { return over_; }

 private:
  std::filesystem::path over_;
  std::filesystem::path image_;
  bool mounted_ = false;
};

// The fixture's tree on a file system where blocks can be shared.
class SharingMount : public ImageMount {
 public:
  explicit SharingMount(const std::filesystem::path& over)
      : ImageMount(over, "320M", {"mkfs.btrfs -q -f", "mkfs.xfs -q -f"}) {}
};

// Where the first extent of a file lies on its device (FIEMAP, after a flush); 0 where the file
// system does not say.
inline std::uint64_t firstExtent(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  alignas(fiemap) unsigned char buffer[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
  auto* map = reinterpret_cast<fiemap*>(buffer);
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = 1;
  const bool got = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1;
  ::close(fd);
  return got ? map->fm_extents[0].fe_physical : 0;
}

// Whether the file system of `folder` clones files (FICLONE of a scratch file).
inline bool sharesBlocks(const std::filesystem::path& folder) {
  const std::filesystem::path from = folder / ".probe-from";
  const std::filesystem::path to = folder / ".probe-to";
  std::ofstream(from) << "probe";
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const bool shares = source >= 0 && target >= 0 && ::ioctl(target, FICLONE, source) == 0;
  if (source >= 0) ::close(source);
  if (target >= 0) ::close(target);
  std::filesystem::remove(from);
  std::filesystem::remove(to);
  return shares;
}

// A small ext4 to be filled up. No blocks reserved for root (-m 0), so that full is full for
// every user; 1 KiB blocks and few inodes, so that filling it is quick.
class FullDisk : public ImageMount {
 public:
  // What filling the file system uses up.
  enum class Exhaust { kBlocks, kInodes };

  explicit FullDisk(const std::filesystem::path& over)
      : ImageMount(over, "16M", {"mkfs.ext4 -q -F -m 0 -N 128 -b 1024"}) {
    if (::geteuid() != 0) {
      failure_ = "mounting an image needs root";
    } else if (!mounted()) {
      failure_ = "no mkfs.ext4 or no loop device to mount an ext4 image on";
    }
  }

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
    return what == Exhaust::kBlocks ? freeBytes(over()) : freeInodes(over());
  }

  std::string failure_;
};

}  // namespace twinnow::testing

#endif  // __linux__

#endif  // TWINNOW_TESTS_SUPPORT_IMAGE_MOUNT_H_
