#ifndef TWINNOW_SEARCH_CONTENT_CLASSES_H_
#define TWINNOW_SEARCH_CONTENT_CLASSES_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/platform.h"
#include "search/content_reader.h"
#include "search/worker_pool.h"

namespace twinnow {

// The largest file the comparison reads whole in a batch with others of its size.
inline constexpr std::uint64_t kWholeFileBytes = 64 * 1024;

// This thread's read buffer, at least `length` bytes. Kept for the thread's life rather than
// allocated per read: a worker reads thousands of pieces, and the allocator would otherwise
// map and unmap a large buffer for each or hold its own spare room per thread.
char* threadReadBuffer(std::size_t length);

// Files of `size` bytes (at most kWholeFileBytes) one task reads whole, of `count` spread over
// `threads`: a few tasks a thread, so that they share the work evenly (and progress moves
// while a slow disk reads), and at most what one batch read takes.
std::size_t wholeFilesPerTask(std::uint64_t size, std::size_t count, unsigned threads);

// Full: the whole file. Fast: only the head and tail that fast hashing digests.
enum class CompareMode { kFull, kFast };

// The path of a group's file, by its place in the group. Called from several threads at once.
using PathOfFile = std::function<std::u16string(std::size_t)>;

// A file that could not be opened or read at a stage it reached.
inline constexpr std::int32_t kUnreadable = -1;

struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

// The bytes of a file of `size` bytes that decide its equality: in full mode all of them, in
// fast mode the head and tail views of fast hashing with chunks of `fastChunk` bytes (already a
// multiple of the granularity).
std::vector<ByteRange> comparedRanges(std::uint64_t size, CompareMode mode,
                                      std::uint64_t fastChunk);

struct ContentClasses {
  // Per file, in the order given: kUnreadable, or its class, numbered from 0 in the order of
  // each class's first file. Two files share a class exactly when their compared bytes are
  // equal.
  std::vector<std::int32_t> classOf;
  // Per file, the hash text ClassifyExtras::textOf made of it; empty where none was asked for
  // or made. Empty when no text was asked for at all.
  std::vector<std::u16string> texts;
  // True when the comparison was cancelled; classOf is then meaningless.
  bool cancelled = false;
};

// One stage's digest of a file (XXH3-128).
struct StageDigest {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const StageDigest&) const = default;
};

// A file's stage digests, first to last: the first in place, since a file read whole has one
// stage and a run over many small files would otherwise allocate for each; more on the heap.
class StageDigests {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const StageDigest* data() const { return more_.empty() ? &first_ : more_.data(); }
  const StageDigest& operator[](std::size_t i) const { return data()[i]; }
  operator std::span<const StageDigest>() const { return {data(), size_}; }  // NOLINT
  void push_back(const StageDigest& digest) {
    if (size_ == 0) {
      first_ = digest;
    } else {
      if (more_.empty()) more_.push_back(first_);
      more_.push_back(digest);
    }
    ++size_;
  }
  void assign(std::span<const StageDigest> digests) {
    clear();
    for (const StageDigest& digest : digests) push_back(digest);
  }
  void clear() {
    more_.clear();
    size_ = 0;
  }

 private:
  StageDigest first_;
  std::vector<StageDigest> more_;
  std::size_t size_ = 0;
};

// What is known of one file's content before a comparison (remembered from earlier runs), and
// what the comparison learns of it.
struct KnownStages {
  // The digests of the file's first stages, first to last. Those given are taken instead of
  // reading the stages; the comparison appends each one it reads.
  StageDigests digests;
  // What the file was when it was listed; `keyed` when that is known, so that the file may be
  // looked up and remembered. When `check` is also set, every read ends by asking the open file
  // what it is now, and one that has another identity, size, write or change time clears
  // `steady`: what was read of it must not be remembered. Files read whole in batches open no
  // descriptor to ask: the store's rule that a file must have settled before the run covers
  // changes to them, and a read not sure to be of the listed file (ContentReader::readWhole's
  // `sure`) clears `steady`.
  FileStatus listed;
  bool keyed = false;
  bool check = false;
  bool steady = true;
};

// What a classify call is told of its files besides their paths, and what else it is to make.
struct ClassifyExtras {
  // Per file, how many of the caller's names it stands for (one file under several names,
  // compared once for all); empty for one each. A file is compared further while its class
  // holds two names or more, so one file of two names is read through as two files of one
  // content would be, and a fault in it shows as it would there.
  std::vector<std::uint32_t> names;
  // Per file, whether its hash text is wanted from the read that compares it; empty for none.
  // Made, by `textOf` from the file's bytes, only where one read takes in the whole file.
  std::vector<bool> wantText;
  std::function<std::u16string(const char* bytes, std::size_t length)> textOf;
};

// Whether a file's status now is the one it was listed with: the same file, size and times.
bool sameListedState(const FileStatus& now, const FileStatus& listed);

// The lengths the comparison works in. Tests shrink them to reach every stage with small files.
struct CompareTuning {
  // The first and the last block: most files of one size that differ at all differ there.
  std::uint64_t block = 64 * 1024;
  // The stages after them start at this length and double up to the largest, so that files
  // that differ early in the middle are not read to the end, and files that are read to the
  // end are opened only a few times.
  std::uint64_t firstStage = 1024 * 1024;
  std::uint64_t largestStage = 256 * 1024 * 1024;
  // What one worker reads of one file in one task, so that two large files are read by many.
  std::uint64_t piece = 8 * 1024 * 1024;
  // The largest read, and so the largest buffer.
  std::uint64_t chunk = 1024 * 1024;
};

// Sorts the files of one size into classes of equal content, in stages that stop early: a
// first block, a last block, then the rest in growing stages, each file digested with XXH3-128.
// After each stage a file that no other file still matches is settled and never read again, so
// a fault in its unread part goes unseen. The pool's workers open and read.
class ContentComparer {
 public:
  // `fastChunk`: the fast-mode chunk length, rounded up to the granularity.
  ContentComparer(ContentReader& reader, WorkerPool& pool, std::uint64_t fastChunk,
                  const CompareTuning& tuning = {});

  // `count` files, all of `size` bytes; `pathOf`(i) is the path of file i as recorded, asked
  // for on the workers while the call runs, so the caller's records are not copied. `poll`,
  // when given, is called on this thread about every 20 ms while workers read; returning true
  // cancels. `known`, when given, holds one entry per file (see KnownStages); the stages of
  // the default tuning are what is remembered between runs. `extras`, when given, see
  // ClassifyExtras.
  ContentClasses classify(std::size_t count, const PathOfFile& pathOf, std::uint64_t size,
                          CompareMode mode, const std::function<bool()>& poll = {},
                          std::vector<KnownStages>* known = nullptr,
                          const ClassifyExtras* extras = nullptr);

  // The most workers that read small files whole at once (0: all the pool has).
  void limitWholeFileThreads(unsigned most) { wholeFileThreads_ = most; }

  // Cancels the classify call running now, from any thread: workers stop between chunks and
  // its result is cancelled. A later call starts afresh.
  void cancel() { stop_ = true; }

  // How much of the running (or last) classify call is done, from 0 to 1; read from any thread.
  double progress() const {
    const std::uint64_t total = total_.load();
    return total == 0 ? 0.0 : static_cast<double>(done_.load()) / static_cast<double>(total);
  }

 private:
  ContentReader& reader_;
  WorkerPool& pool_;
  std::uint64_t fastChunk_;
  CompareTuning tuning_;
  unsigned wholeFileThreads_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_CONTENT_CLASSES_H_
