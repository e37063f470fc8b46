#ifndef TWINNOW_SEARCH_WORKER_POOL_H_
#define TWINNOW_SEARCH_WORKER_POOL_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace twinnow {

// A fixed set of worker threads that run the tasks of one batch at a time. The thread that
// hands in a batch waits for it and may do its own work meanwhile (keep a window alive).
class WorkerPool {
 public:
  // `threads` 0: one per core the machine reports.
  explicit WorkerPool(unsigned threads = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }

  // Runs task(0) to task(count - 1) on the workers, in no particular order, and returns when
  // every one has returned. While it waits, `whileWaiting` (when given) is called on this
  // thread about every `interval`.
  void run(std::size_t count, const std::function<void(std::size_t)>& task,
           const std::function<void()>& whileWaiting = {},
           std::chrono::milliseconds interval = std::chrono::milliseconds(20));

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The batch being run: its tasks, how many there are, the next one to hand out, how many
  // have finished, how many workers are inside it, and a number that changes with every batch
  // so that workers see a new one.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t finished_ = 0;
  unsigned active_ = 0;
  std::size_t batch_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_WORKER_POOL_H_
