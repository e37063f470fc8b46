#include "search/worker_pool.h"

#include <algorithm>

#include "util/cores.h"

namespace twinnow {

namespace {

// Workers each joining worker calls in: the batch fills in a few rounds of wakes.
constexpr int kCallsPerJoin = 2;

// What a batch may cost to run on the calling thread: up to about a millisecond of reading
// from the page cache. Handing a batch to workers costs a wake and a wait (two context
// switches at least), which most size groups of a source tree, pairs of small files, never
// earn back. Measured on the checkouts corpus (bench/README.md): 64 tasks and 1 MiB took the
// run from 9.3 to 4.9 s at one worker and from 9.4 to 5.7 s at 15; larger limits gained no
// more there. 128 rather than 64 tasks takes in the groups of about 90 small copies of the deep
// corpus, which are then compared ahead many at once: 82 -> 59 ms.
constexpr std::size_t kInlineTasks = 128;
constexpr std::uint64_t kInlineBytes = 1024 * 1024;

}  // namespace

WorkerPool::WorkerPool(unsigned threads, bool smallBatchesHere)
    : smallBatchesHere_(smallBatchesHere) {
  if (threads == 0) threads = usableCores();
  limit_ = threads;
  workers_.reserve(threads);
}

WorkerPool::WorkerPool(OnCallingThread)
    : limit_(1), smallBatchesHere_(true), everyBatchHere_(true) {}

// A flag and a plain condition variable rather than the threads' stop tokens: waiting on a
// stop token with condition_variable_any hung now and then in the MinGW build.
WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // No worker starts another once stopping_ is set.
  workers_.clear();  // joins them
}

void WorkerPool::callOneMore() {
  const std::size_t useful = std::min<std::size_t>(count_, most_);
  if (joined_ + calls_ >= useful) return;
  ++calls_;
  if (calls_ <= idle_) {
    wake_.notify_one();
  } else if (workers_.size() < limit_) {
    workers_.emplace_back([this] { work(); });
  }
}

bool WorkerPool::runsInline(std::size_t count, std::uint64_t bytes) {
  return count <= kInlineTasks && bytes <= kInlineBytes;
}

void WorkerPool::run(std::size_t count, std::uint64_t bytes,
                     const std::function<void(std::size_t)>& task,
                     const std::function<void()>& whileWaiting,
                     std::chrono::milliseconds interval) {
  runPlaced(runsHere(count, bytes), count, task, whileWaiting, 0, interval);
}

void WorkerPool::runPlaced(bool here, std::size_t count,
                           const std::function<void(std::size_t)>& task,
                           const std::function<void()>& whileWaiting, unsigned most,
                           std::chrono::milliseconds interval) {
  if (here) {
    runHere(count, task, whileWaiting, interval);
  } else {
    run(count, task, whileWaiting, interval, most);
  }
}

void WorkerPool::runHere(std::size_t count, const std::function<void(std::size_t)>& task,
                         const std::function<void()>& whileWaiting,
                         std::chrono::milliseconds interval) {
  auto due = std::chrono::steady_clock::now() + interval;
  for (std::size_t i = 0; i < count; ++i) {
    task(i);
    if (whileWaiting && i + 1 < count && std::chrono::steady_clock::now() >= due) {
      whileWaiting();
      due = std::chrono::steady_clock::now() + interval;
    }
  }
}

void WorkerPool::run(std::size_t count, const std::function<void(std::size_t)>& task,
                     const std::function<void()>& whileWaiting, std::chrono::milliseconds interval,
                     unsigned most) {
  if (count == 0) return;
  if (everyBatchHere_) {
    runHere(count, task, whileWaiting, interval);
    return;
  }
  std::unique_lock lock(mutex_);
  task_ = &task;
  count_ = count;
  most_ = most == 0 ? limit_ : std::min(most, limit_);
  next_ = 0;
  finished_ = 0;
  joined_ = 0;
  calls_ = 0;
  ++batch_;
  callOneMore();
  const auto allDone = [this] { return finished_ == count_ && active_ == 0; };
  if (whileWaiting) {
    while (!done_.wait_for(lock, interval, allDone)) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  } else {
    done_.wait(lock, allDone);
  }
  // A worker that wakes only now finds no batch instead of this finished one.
  task_ = nullptr;
  count_ = 0;
}

void WorkerPool::work() {
  std::size_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    // A worker that has been through this batch waits only when its tasks are all taken, so
    // a wake it swallows is one no task needed.
    wake_.wait(lock,
               [&] { return stopping_ || (calls_ > 0 && batch_ != seen && task_ != nullptr); });
    --idle_;
    if (stopping_) return;
    --calls_;
    seen = batch_;
    ++joined_;
    const std::function<void(std::size_t)>& task = *task_;
    const std::size_t count = count_;
    for (int i = 0; i < kCallsPerJoin && next_.load() < count; ++i) callOneMore();
    // The batch cannot end while this worker is in it, so `task` and `next_` stay this batch's.
    ++active_;
    lock.unlock();
    std::size_t ran = 0;
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
      task(i);
      ++ran;
    }
    lock.lock();
    finished_ += ran;
    --active_;
    if (finished_ == count_ && active_ == 0) done_.notify_all();
  }
}

}  // namespace twinnow
