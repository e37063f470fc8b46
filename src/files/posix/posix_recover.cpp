// Putting back what a wipe that never ended left in a hold folder (see posix_hold.cpp).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "files/hold_name.h"
#include "files/posix/posix_descriptor.h"
#include "files/posix/posix_error.h"
#include "files/posix/posix_hold.h"
#include "files/posix/posix_listing.h"
#include "util/utf8.h"

namespace twinnow::posix {

namespace {

// Whether a process of that id runs (one of another user's too). An id no process can have
// must not reach kill, where a negative one names a process group.
bool processRuns(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
    return false;
  }
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
#ifdef __linux__
  // A process killed a moment ago can still answer as a zombie until its parent reaps it; it
  // will never come back to its hold. The state follows the command's closing parenthesis.
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got > 0) {
      const std::string line(text, static_cast<std::size_t>(got));
      const std::size_t close = line.rfind(')');
      if (close != std::string::npos && close + 2 < line.size()) {
        const char state = line[close + 2];
        if (state == 'Z' || state == 'X') return false;
      }
    }
  }
#endif
  return true;
}

// The restored file as a listing reports it; its name stays empty for what a listing passes
// over (anything but a regular file).
void listedEntry(int folder, const std::string& name, FolderEntry* entry) {
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    return;
  }
  entry->attributes = attributesOf(st);
  entry->creationTime = fileTimeOf(st.st_ctim);
  entry->lastAccessTime = fileTimeOf(st.st_atim);
  entry->lastWriteTime = fileTimeOf(st.st_mtim);
  entry->size = static_cast<std::uint64_t>(st.st_size);
  entry->id = identityOf(st);
  entry->name = utf8ToUtf16(name);
}

}  // namespace

Status recoverHold(const std::u16string& folderPath, const std::u16string& holdName,
                   RecoveredHold* out) {
  *out = {};
  std::uint64_t pid = 0;
  if (!parseHoldFolderName(holdName, &pid)) return Status::success();
  const std::string hold8 = utf16ToUtf8(holdName);
  const std::u16string holdPath = folderPath + holdName + u"/";
  const auto left = [&](int error) {
    out->outcome = RecoveredHold::Outcome::kLeft;
    out->leftAt = holdPath;
    out->why = posixError(error);
    return out->why;
  };

  const OwnedDescriptor folder(
      ::open(utf16ToUtf8(folderPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return left(errno);
  const OwnedDescriptor hold(
      ::openat(folder.get(), hold8.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (hold.get() < 0) {
    if (errno == ENOENT) {
      out->outcome = RecoveredHold::Outcome::kRemoved;  // another run took it meanwhile
      return Status::success();
    }
    // A link or a file of that name was not made by a wipe.
    if (errno == ENOTDIR || errno == ELOOP) return Status::success();
    return left(errno);
  }
  if (processRuns(pid)) {
    out->outcome = RecoveredHold::Outcome::kLive;
    return Status::success();
  }
  std::vector<std::string> names;
  if (!namesIn(hold.get(), &names)) return left(errno);
  if (names.empty()) {
    if (::unlinkat(folder.get(), hold8.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT &&
        errno != ENOTEMPTY) {
      return left(errno);
    }
    out->outcome = RecoveredHold::Outcome::kRemoved;
    return Status::success();
  }
  struct stat st;
  // A wipe holds one file and never a folder; anything else is the user's to sort out.
  if (names.size() != 1 || ::fstatat(hold.get(), names[0].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISDIR(st.st_mode)) {
    left(0);
    out->why = Status::failure(kErrorDirectory);
    return Status::success();
  }
  const std::string& name = names[0];
  out->name = utf8ToUtf16(name);
  if (renameNoReplace(hold.get(), name.c_str(), folder.get(), name.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT) {
      // Another run put it back meanwhile.
      out->outcome = RecoveredHold::Outcome::kRemoved;
      return Status::success();
    }
    left(error);
    out->leftAt = holdPath + out->name;
    return error == EEXIST ? Status::success() : out->why;
  }
  ::unlinkat(folder.get(), hold8.c_str(), AT_REMOVEDIR);
  out->outcome = RecoveredHold::Outcome::kRestored;
  listedEntry(folder.get(), name, &out->restored);
  return Status::success();
}

}  // namespace twinnow::posix
