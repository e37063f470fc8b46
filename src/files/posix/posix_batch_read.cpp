#include "files/posix/posix_batch_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "files/posix/posix_error.h"
#include "files/posix/posix_folder_table.h"

#if defined(TWINNOW_HAVE_IO_URING)
#include <liburing.h>
#endif

namespace twinnow::posix {

namespace {

// As openListedFile opens: a FIFO put in a file's place never holds the open or a read.
constexpr int kListedFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

void readByCalls(ListedRead* reads, const std::string* paths, std::size_t count,
                 FolderTable* folders) {
  for (std::size_t i = 0; i < count; ++i) {
    ListedRead& one = reads[i];
    one.count = 0;
    one.status = Status::success();
    const int fd = openListed(folders, paths[i], kListedFlags | O_CLOEXEC, &one.inListedFolder);
    one.opened = fd >= 0;
    if (fd < 0) {
      one.status = posixError(errno);
      continue;
    }
    for (;;) {
      const ssize_t n = ::read(fd, one.buffer, static_cast<std::size_t>(one.length));
      if (n >= 0) {
        one.count = n;
        break;
      }
      if (errno != EINTR) {
        one.status = posixError(errno);
        break;
      }
    }
    ::close(fd);
  }
}

#if defined(TWINNOW_HAVE_IO_URING)

// Files a ring takes in one call: three requests each (open, read, close).
constexpr unsigned kSlots = 32;
constexpr unsigned kEntries = 128;

#ifndef IORING_SETUP_SUBMIT_ALL
#define IORING_SETUP_SUBMIT_ALL 0
#endif
#ifndef IORING_SETUP_SINGLE_ISSUER
#define IORING_SETUP_SINGLE_ISSUER 0
#endif
#ifndef IORING_SETUP_DEFER_TASKRUN
#define IORING_SETUP_DEFER_TASKRUN 0
#endif

// A ring of one thread with a table of kSlots direct descriptors.
class Ring {
 public:
  Ring() {
    // The newest setup first: one thread submits and reaps, so completions are run when it
    // waits rather than by interrupting it.
    const unsigned tries[] = {
        IORING_SETUP_SUBMIT_ALL | IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN,
        IORING_SETUP_SUBMIT_ALL, 0};
    io_uring_params params{};
    int made = -EINVAL;
    for (const unsigned flags : tries) {
      params = {};
      params.flags = flags;
      made = io_uring_queue_init_params(kEntries, &ring_, &params);
      if (made != -EINVAL) break;
    }
    if (made < 0) return;
    // A read linked to the open of its slot must find the descriptor when it runs, not when
    // it is submitted; sparse tables came in the same kernels.
    if ((params.features & IORING_FEAT_LINKED_FILE) == 0 ||
        io_uring_register_files_sparse(&ring_, kSlots) < 0) {
      io_uring_queue_exit(&ring_);
      return;
    }
    ready_ = true;
  }
  ~Ring() {
    if (ready_) io_uring_queue_exit(&ring_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  bool ready() const { return ready_; }

  // Up to kSlots files, each by its name in its folder where `folders` has the folder. False,
  // nothing read, when the ring cannot take them.
  bool read(ListedRead* reads, const std::string* paths, std::size_t count, FolderTable* folders) {
    bool relative[kSlots] = {};
    bool lent[kSlots] = {};
    for (std::size_t i = 0; i < count; ++i) {
      io_uring_sqe* open = io_uring_get_sqe(&ring_);
      io_uring_sqe* read = io_uring_get_sqe(&ring_);
      io_uring_sqe* close = io_uring_get_sqe(&ring_);
      if (open == nullptr || read == nullptr || close == nullptr) return false;
      const auto slot = static_cast<unsigned>(i);
      // The name stays in `paths` until the open has run; the folder's descriptor in the table.
      const char* name = paths[i].c_str();
      int dir = folders == nullptr ? -1 : folders->folderOf(paths[i], &name, &lent[i]);
      relative[i] = dir >= 0;
      if (dir < 0) {
        dir = AT_FDCWD;
        name = paths[i].c_str();
      }
      io_uring_prep_openat_direct(open, dir, name, kListedFlags, 0, slot);
      open->flags |= IOSQE_IO_LINK;
      io_uring_sqe_set_data64(open, 3 * i);
      io_uring_prep_read(read, static_cast<int>(slot), reads[i].buffer,
                         static_cast<unsigned>(reads[i].length), 0);
      // A read that fails or comes back short still closes its slot.
      read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
      io_uring_sqe_set_data64(read, 3 * i + 1);
      io_uring_prep_close_direct(close, slot);
      io_uring_sqe_set_data64(close, 3 * i + 2);
      reads[i].opened = true;
      reads[i].inListedFolder = relative[i] && lent[i];
      reads[i].count = 0;
      reads[i].status = Status::success();
    }
    const int submitted = io_uring_submit(&ring_);
    if (submitted <= 0) {
      // Nothing went in: the requests prepared are taken back by the next submit's head, so
      // the ring is given up rather than reused.
      broken_ = true;
      return false;
    }
    unsigned left = static_cast<unsigned>(submitted);
    while (left > 0) {
      io_uring_cqe* cqe = nullptr;
      const int waited = io_uring_wait_cqe_nr(&ring_, &cqe, left);
      if (waited == -EINTR) continue;
      if (waited < 0) {
        broken_ = true;
        return false;
      }
      unsigned head = 0;
      unsigned seen = 0;
      io_uring_for_each_cqe(&ring_, head, cqe) {
        ++seen;
        const std::uint64_t data = io_uring_cqe_get_data64(cqe);
        ListedRead& one = reads[data / 3];
        const int res = cqe->res;
        switch (data % 3) {
          case 0:
            if (res < 0) {
              one.opened = false;
              one.inListedFolder = false;
              one.status = posixError(-res);
            }
            break;
          case 1:
            if (res >= 0) {
              one.count = res;
            } else if (res != -ECANCELED && one.status.ok()) {
              one.status = posixError(-res);
            }
            break;
          default:
            break;
        }
      }
      io_uring_cq_advance(&ring_, seen);
      left -= std::min(left, seen);
    }
    // Fewer taken than prepared: the files not taken go by calls.
    if (static_cast<std::size_t>(submitted) < 3 * count) {
      broken_ = true;
      return false;
    }
    // A folder moved or removed since it was opened: its file is looked up afresh.
    for (std::size_t i = 0; i < count; ++i) {
      if (relative[i] && !reads[i].opened && retriedByWholePath(reads[i].status.systemCode())) {
        readByCalls(reads + i, paths + i, 1, nullptr);
      }
    }
    return true;
  }

  bool broken() const { return broken_; }

 private:
  io_uring ring_{};
  bool ready_ = false;
  bool broken_ = false;
};

// Rings are set up per thread on its first batch.
Ring* threadRing() {
  thread_local std::unique_ptr<Ring> ring;
  thread_local bool tried = false;
  if (!tried) {
    tried = true;
    ring = std::make_unique<Ring>();
    if (!ring->ready()) ring.reset();
  }
  if (ring != nullptr && ring->broken()) ring.reset();
  return ring.get();
}

void readByRing(ListedRead* reads, const std::string* paths, std::size_t count,
                FolderTable* folders) {
  for (std::size_t from = 0; from < count; from += kSlots) {
    const std::size_t n = std::min<std::size_t>(kSlots, count - from);
    Ring* ring = threadRing();
    if (ring == nullptr || !ring->read(reads + from, paths + from, n, folders)) {
      readByCalls(reads + from, paths + from, n, folders);
    }
  }
}

BatchReading probe() {
  if (std::getenv("TWINNOW_NO_IO_URING") != nullptr) return BatchReading::kCalls;
  const Ring ring;
  return ring.ready() ? BatchReading::kRing : BatchReading::kCalls;
}

#endif  // TWINNOW_HAVE_IO_URING

}  // namespace

BatchReading batchReading() {
#if defined(TWINNOW_HAVE_IO_URING)
  static const BatchReading way = probe();
  return way;
#else
  return BatchReading::kCalls;
#endif
}

void readListedFiles(ListedRead* reads, const std::string* paths, std::size_t count,
                     FolderTable* folders) {
  readListedFiles(reads, paths, count, batchReading(), folders);
}

void readListedFiles(ListedRead* reads, const std::string* paths, std::size_t count,
                     BatchReading forced, FolderTable* folders) {
#if defined(TWINNOW_HAVE_IO_URING)
  if (forced == BatchReading::kRing) {
    readByRing(reads, paths, count, folders);
    return;
  }
#else
  static_cast<void>(forced);
#endif
  readByCalls(reads, paths, count, folders);
}

}  // namespace twinnow::posix
