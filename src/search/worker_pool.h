#ifndef TWINNOW_SEARCH_WORKER_POOL_H_
#define TWINNOW_SEARCH_WORKER_POOL_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace twinnow {

// Worker threads that run the tasks of one batch at a time. The thread that hands in a batch
// waits for it and may do its own work meanwhile (keep a window alive). Threads are started
// when a batch first needs them, and a batch calls in only as many as it has tasks: the caller
// wakes one, and each worker that joins wakes up to two more while tasks are left, so that
// the caller's thread does not pay for waking them all, nor a small batch for many threads.
class WorkerPool {
 public:
  // `threads` 0: one per core the process may use. `smallBatchesHere`: a batch cheaper than
  // a hand-off runs on the thread that hands it in (see run with `bytes`).
  explicit WorkerPool(unsigned threads = 0, bool smallBatchesHere = false);
  // A pool without workers: every batch runs on the thread that hands it in, in order. For
  // work that is itself one of many tasks on another pool's workers.
  struct OnCallingThread {};
  explicit WorkerPool(OnCallingThread);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The most threads a batch runs on.
  unsigned threads() const { return limit_; }

  // Runs task(0) to task(count - 1) on the workers, in no particular order, and returns when
  // every one has returned. While it waits, `whileWaiting` (when given) is called on this
  // thread about every `interval`.
  // At most `most` workers take part (0: as many as the pool has).
  void run(std::size_t count, const std::function<void(std::size_t)>& task,
           const std::function<void()>& whileWaiting = {},
           std::chrono::milliseconds interval = std::chrono::milliseconds(20), unsigned most = 0);
  // The same for a batch that reads `bytes` in all: where the pool was made to, one that costs
  // less than handing it to workers (a few small files) runs on this thread, in order, with
  // `whileWaiting` called between tasks once `interval` has passed.
  void run(std::size_t count, std::uint64_t bytes, const std::function<void(std::size_t)>& task,
           const std::function<void()>& whileWaiting = {},
           std::chrono::milliseconds interval = std::chrono::milliseconds(20));

  // Whether a batch of `count` tasks reading `bytes` in all runs on the calling thread.
  static bool runsInline(std::size_t count, std::uint64_t bytes);
  // Whether this pool runs such a batch on the calling thread (see run with `bytes`).
  bool runsHere(std::size_t count, std::uint64_t bytes) const {
    return everyBatchHere_ || (smallBatchesHere_ && runsInline(count, bytes));
  }
  // Runs the tasks here, in order, when `here`, and on at most `most` workers otherwise (0:
  // as many as the pool has): for tasks that each do the work of several, where runsHere was
  // asked of the work they make up.
  void runPlaced(bool here, std::size_t count, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& whileWaiting = {}, unsigned most = 0,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(20));

 private:
  void work();
  // Calls one more worker into the batch, waking an idle one or starting one, unless the
  // batch has as many as it can use. With mutex_ held.
  void callOneMore();

  // Runs task(0) to task(count - 1) here, calling `whileWaiting` between them once `interval`
  // has passed.
  static void runHere(std::size_t count, const std::function<void(std::size_t)>& task,
                      const std::function<void()>& whileWaiting,
                      std::chrono::milliseconds interval);

  unsigned limit_;
  bool smallBatchesHere_;
  bool everyBatchHere_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The batch being run: its tasks, how many there are, the next one to hand out, how many
  // have finished, how many workers are inside it and have joined it, and a number that
  // changes with every batch so that a worker joins each batch at most once.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  // The most workers the batch calls in.
  unsigned most_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t finished_ = 0;
  unsigned active_ = 0;
  unsigned joined_ = 0;
  std::size_t batch_ = 0;
  // Calls into the batch that no worker has answered yet, and the started workers waiting.
  unsigned calls_ = 0;
  unsigned idle_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_WORKER_POOL_H_
