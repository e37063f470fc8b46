// The user's trash on POSIX systems, as the freedesktop.org trash specification lays it out:
// files/NAME holds the file, info/NAME.trashinfo where it came from and when. The file reaches
// files/ by a rename from the hold folder, so that what was checked is what goes; a name is
// reserved by creating its .trashinfo exclusively, and no name in a trash is ever replaced.
// A record stays locked (flock) until its file is in files/, so that the clean-up of records a
// killed run left without their file can tell them from one being written right now.

#include "files/posix/posix_trash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include <vector>

#include "files/posix/posix_descriptor.h"
#include "files/posix/posix_error.h"
#include "files/posix/posix_hold.h"
#include "util/utf8.h"

namespace twinnow::posix {

namespace {

Status notSupported(int error) { return Status::failure(kErrorNotSupported, error); }

// Where an object lies: its device and, where the kernel tells, its mount, since a rename
// between two mounts of one file system fails as one between two file systems does.
struct Place {
  std::uint64_t device = 0;
  std::uint64_t mount = 0;
  bool mountKnown = false;

  bool same(const Place& other) const {
    return device == other.device && (!mountKnown || !other.mountKnown || mount == other.mount);
  }
};

// The place of `path` relative to `folder` (`flags` as fstatat's); false with errno.
bool placeOf(int folder, const char* path, int flags, Place* place) {
#if defined(STATX_MNT_ID)
  struct statx sx;
  if (::statx(folder, path, flags, STATX_INO | STATX_MNT_ID, &sx) == 0) {
    place->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    place->mount = sx.stx_mnt_id;
    place->mountKnown = (sx.stx_mask & STATX_MNT_ID) != 0;
    return true;
  }
  if (errno != ENOSYS) return false;
#endif
  struct stat st;
  if (::fstatat(folder, path, &st, flags) != 0) return false;
  place->device = st.st_dev;
  place->mountKnown = false;
  return true;
}

bool placeOfOpen(int fd, Place* place) { return placeOf(fd, "", AT_EMPTY_PATH, place); }

std::string parentOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == 0 || cut == std::string::npos ? "/" : path.substr(0, cut);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The home trash's path, empty when neither XDG_DATA_HOME nor HOME gives an absolute one.
std::string homeTrashPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return joined(data, "Trash");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return joined(home, ".local/share/Trash");
  return {};
}

// The place of `path` or, while it does not exist yet, of the nearest folder above it.
bool placeOfNearest(std::string path, Place* place) {
  while (!placeOf(AT_FDCWD, path.c_str(), 0, place)) {
    if (errno != ENOENT || path == "/") return false;
    path = parentOf(path);
  }
  return true;
}

// The home trash opened, made (0700, with the folders above it) when missing. Its path is the
// user's own, links in it the user's choice: they are followed.
int openHomeTrash(const std::string& path) {
  for (std::size_t cut = path.find('/', 1); cut != std::string::npos;
       cut = path.find('/', cut + 1)) {
    ::mkdir(path.substr(0, cut).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder `name` in `parent`, made (0700) when missing, opened without following a link and
// only when it belongs to this user; -1 with errno otherwise.
int openOwnFolder(int parent, const char* name) {
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// Where the folder open as `folder` really is, every link resolved; false with errno.
bool realFolderPath(int folder, const std::string& given, std::string* real) {
  char buffer[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = ::readlink(self.c_str(), buffer, sizeof buffer);
  if (length > 0 && buffer[0] == '/' && static_cast<std::size_t>(length) < sizeof buffer) {
    real->assign(buffer, static_cast<std::size_t>(length));
    return true;
  }
  if (::realpath(given.c_str(), buffer) == nullptr) return false;
  *real = buffer;
  return true;
}

// The top directory of `folder` (a real path) in `place`: the last folder on the way up that is
// still in that place, the mount point.
std::string topDirectory(const std::string& folder, const Place& place) {
  std::string top = folder;
  while (top != "/") {
    const std::string parent = parentOf(top);
    Place above;
    if (!placeOf(AT_FDCWD, parent.c_str(), 0, &above) || !above.same(place)) break;
    top = parent;
  }
  return top;
}

// A top directory's trash for this user, opened, into `*path`: $topdir/.Trash/$uid where an
// administrator made $topdir/.Trash for everyone (a sticky folder, not a link), else
// $topdir/.Trash-$uid. -1 with errno when neither can be had.
int openTopTrash(int top, const std::string& topPath, std::string* path) {
  const std::string uid = std::to_string(::geteuid());
  const OwnedDescriptor shared(
      ::openat(top, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (shared.ok() && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX) != 0) {
    const int own = openOwnFolder(shared.get(), uid.c_str());
    if (own >= 0) {
      *path = joined(topPath, ".Trash/" + uid);
      return own;
    }
  }
  const std::string name = ".Trash-" + uid;
  *path = joined(topPath, name);
  return openOwnFolder(top, name.c_str());
}

// `path` as a .trashinfo's Path= key takes it: every byte but RFC 2396's unreserved characters
// and the separator "/" percent-encoded.
std::string percentEncoded(std::string_view path) {
  constexpr std::string_view kKept = "-_.!~*'()/";
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || (byte != 0 && kKept.find(c) != std::string_view::npos)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Now in local time, as DeletionDate= takes it: YYYY-MM-DDThh:mm:ss.
std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The `number`th name to try in a trash for `name`: the name itself first, then with ".2",
// ".3", ... before its extension; cut (at a character's start) so that NAME.trashinfo still
// fits in a folder entry.
std::string trashName(const std::string& name, int number) {
  constexpr std::size_t kLongest = NAME_MAX - std::string_view(".trashinfo").size();
  const std::size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string extension = name.substr(stem.size());
  std::string suffix;
  if (number != 1) suffix.append(1, '.').append(std::to_string(number));
  if (extension.size() + suffix.size() >= kLongest / 2) extension.clear();
  if (stem.size() + suffix.size() + extension.size() > kLongest) {
    std::size_t cut = kLongest - suffix.size() - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + suffix + extension;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A record younger than this may be one another program is still writing, or whose file it is
// still moving in, without a lock.
constexpr std::time_t kOrphanAgeSeconds = 60;
// How often one process looks for records without their file in one trash, at most.
constexpr std::time_t kOrphanSweepSeconds = 600;
constexpr std::string_view kRecordSuffix = ".trashinfo";

// Whether the record `recordName` in `info` is one without its file in `files`, old and
// unlocked: then it goes. The lock is taken before the last look, so that a record whose file a
// run of this program is moving in right now is never taken.
void removeIfOrphan(int files, int info, const std::string& recordName, std::time_t now) {
  const std::string name = recordName.substr(0, recordName.size() - kRecordSuffix.size());
  struct stat st;
  if (::fstatat(files, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return;
  const OwnedDescriptor record(::openat(info, recordName.c_str(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!record.ok() || ::fstat(record.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_mtime > now - kOrphanAgeSeconds || ::flock(record.get(), LOCK_EX | LOCK_NB) != 0) {
    return;
  }
  struct stat named;
  if (::fstatat(info, recordName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
    return;
  }
  if (::fstatat(files, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return;
  ::unlinkat(info, recordName.c_str(), 0);
}

// Removes the records a killed run left without their file, once in a while for each trash
// (`trashPath` and its info folder's identity, which a trash made anew may take again).
void sweepOrphanRecords(const std::string& trashPath, int files, int info) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, dev_t, ino_t>, std::time_t> swept;
  struct stat st;
  if (::fstat(info, &st) != 0) return;
  const std::time_t now = std::time(nullptr);
  {
    std::lock_guard lock(mutex);
    const auto [at, added] = swept.try_emplace({trashPath, st.st_dev, st.st_ino}, now);
    if (!added && now - at->second < kOrphanSweepSeconds) return;
    at->second = now;
  }
  std::vector<std::string> names;
  namesIn(info, &names);
  for (const std::string& name : names) {
    if (name.size() > kRecordSuffix.size() && name.ends_with(kRecordSuffix)) {
      removeIfOrphan(files, info, name, now);
    }
  }
}

// Moves the held file into the trash folder `trash` (at `trashPath`), recording `restorePath`.
Status moveInto(int trash, const std::string& trashPath, int hold, const std::string& name,
                const std::string& restorePath, const Place& place, std::u16string* trashedAt) {
  const OwnedDescriptor files(openOwnFolder(trash, "files"));
  if (!files.ok()) return notSupported(errno);
  const OwnedDescriptor info(openOwnFolder(trash, "info"));
  if (!info.ok()) return notSupported(errno);
  Place filesPlace;
  if (!placeOfOpen(files.get(), &filesPlace)) return notSupported(errno);
  if (!filesPlace.same(place)) return notSupported(EXDEV);
  sweepOrphanRecords(trashPath, files.get(), info.get());
  const std::string record = "[Trash Info]\nPath=" + percentEncoded(restorePath) +
                             "\nDeletionDate=" + deletionDate() + "\n";
  for (int number = 1; number < 1000; ++number) {
    const std::string candidate = trashName(name, number);
    struct stat st;
    if (::fstatat(files.get(), candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (errno != ENOENT) return posixError(errno);
    // The name is this wipe's once its record exists; another program trashing at the same
    // time takes the next.
    const std::string recordName = candidate + ".trashinfo";
    const int fd = ::openat(info.get(), recordName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return posixError(errno);
    }
    // Locked until the file is in files/; the copy keeps the lock once the record is closed.
    ::flock(fd, LOCK_EX);
    const OwnedDescriptor lock(::dup(fd));
    const bool written = writeAll(fd, record);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
      const int error = written ? errno : writeError;
      ::unlinkat(info.get(), recordName.c_str(), 0);
      return posixError(error);
    }
    if (renameNoReplace(hold, name.c_str(), files.get(), candidate.c_str()) == 0) {
      *trashedAt = utf8ToUtf16(trashPath + "/files/" + candidate);
      return Status::success();
    }
    const int error = errno;
    ::unlinkat(info.get(), recordName.c_str(), 0);
    if (error == EEXIST) continue;
    return error == EXDEV ? notSupported(error) : posixError(error);
  }
  return posixError(EEXIST);
}

}  // namespace

Status trashHeldFile(int folder, int hold, const std::string& name, const std::string& folderPath,
                     std::u16string* trashedAt) {
  trashedAt->clear();
  Place place;
  if (!placeOfOpen(hold, &place)) return posixError(errno);

  const std::string home = homeTrashPath();
  Place homePlace;
  if (!home.empty() && placeOfNearest(home, &homePlace) && homePlace.same(place)) {
    const OwnedDescriptor trash(openHomeTrash(home));
    if (!trash.ok()) return notSupported(errno);
    return moveInto(trash.get(), home, hold, name, folderPath + name, place, trashedAt);
  }

  std::string real;
  if (!realFolderPath(folder, folderPath, &real)) return notSupported(errno);
  const std::string top = topDirectory(real, place);
  const OwnedDescriptor topFolder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Place topPlace;
  if (!topFolder.ok() || !placeOfOpen(topFolder.get(), &topPlace)) return notSupported(errno);
  if (!topPlace.same(place)) return notSupported(EXDEV);
  std::string trashPath;
  const OwnedDescriptor trash(openTopTrash(topFolder.get(), top, &trashPath));
  if (!trash.ok()) return notSupported(errno);
  // Relative to the top directory, so that the restore path holds wherever it is mounted.
  const std::string below = real == top ? "" : real.substr(top == "/" ? 1 : top.size() + 1) + "/";
  return moveInto(trash.get(), trashPath, hold, name, below + name, place, trashedAt);
}

}  // namespace twinnow::posix
