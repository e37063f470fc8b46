#include "search/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace twinnow {
namespace {

TEST(WorkerPoolTest, RunsEveryTaskOfEveryBatchExactlyOnce) {
  for (unsigned threads : {1u, 3u, 16u}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    for (std::size_t count : {0u, 1u, 5u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      pool.run(count, [&](std::size_t i) { ++runs[i]; });
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(runs[i], 1) << threads << " threads, task " << i << " of " << count;
      }
    }
  }
}

// A batch given a cap calls in no more workers than that, however many tasks it has; the next
// batch may use them all again.
TEST(WorkerPoolTest, ACappedBatchRunsOnAtMostThatManyWorkers) {
  WorkerPool pool(8);
  for (unsigned most : {1u, 3u, 0u}) {
    SCOPED_TRACE(most);
    std::mutex mutex;
    std::set<std::thread::id> ran;
    std::atomic<int> runs{0};
    pool.run(
        2000,
        [&](std::size_t) {
          ++runs;
          // Long enough that an uncapped batch calls in every worker.
          std::this_thread::sleep_for(std::chrono::microseconds(20));
          std::lock_guard lock(mutex);
          ran.insert(std::this_thread::get_id());
        },
        {}, std::chrono::milliseconds(20), most);
    EXPECT_EQ(runs, 2000);
    EXPECT_LE(ran.size(), most == 0 ? 8u : most);
    EXPECT_EQ(ran.count(std::this_thread::get_id()), 0u);
  }
}

// A pool without workers runs every batch, large or small, here and in order: it may be used
// from inside another pool's task.
TEST(WorkerPoolTest, APoolOnTheCallingThreadRunsEveryBatchHereInOrder) {
  WorkerPool outer(4);
  std::atomic<int> wrong{0};
  outer.run(8, [&](std::size_t) {
    WorkerPool here{WorkerPool::OnCallingThread{}};
    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::size_t> order;
    here.run(100, std::uint64_t{1} << 40, [&](std::size_t i) {
      if (std::this_thread::get_id() != self) ++wrong;
      order.push_back(i);
    });
    here.run(3, [&](std::size_t i) { order.push_back(100 + i); });
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i] != i) ++wrong;
    }
  });
  EXPECT_EQ(wrong, 0);
}

// Many short batches in a row: a worker that wakes late must not run a finished batch's tasks
// as if they were the next batch's.
TEST(WorkerPoolTest, ShortBatchesInARowStayApart) {
  WorkerPool pool(8);
  for (int batch = 0; batch < 2000; ++batch) {
    std::vector<std::atomic<int>> runs(3);
    pool.run(runs.size(), [&](std::size_t i) { ++runs[i]; });
    for (const auto& r : runs) ASSERT_EQ(r, 1) << "batch " << batch;
  }
}

TEST(WorkerPoolTest, TheWaitingThreadWorksWhileTasksRun) {
  WorkerPool pool(2);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> calls{0};
  bool onCaller = true;
  // The task ends only after the caller has been called back a few times.
  pool.run(
      1,
      [&](std::size_t) {
        while (calls < 3) std::this_thread::yield();
      },
      [&] {
        onCaller = onCaller && std::this_thread::get_id() == caller;
        ++calls;
      },
      std::chrono::milliseconds(1));
  EXPECT_GE(calls, 3);
  EXPECT_TRUE(onCaller);
}

// A batch cheaper than a hand-off runs on the caller's thread, and only in a pool made to; a
// larger one, or any batch of a pool whose caller must stay free, goes to the workers.
TEST(WorkerPoolTest, SmallBatchesRunOnTheCallersThreadOnlyWhereAllowed) {
  struct Case {
    bool allowed;
    std::size_t count;
    std::uint64_t bytes;
    bool onCaller;
  };
  const Case cases[] = {
      {true, 2, 4096, true},     {true, 1, 0, true},      {true, 2, 4 << 20, false},
      {true, 1000, 1000, false}, {false, 2, 4096, false},
  };
  const std::thread::id caller = std::this_thread::get_id();
  for (const Case& c : cases) {
    WorkerPool pool(4, c.allowed);
    std::atomic<int> onCaller{0};
    std::atomic<int> ran{0};
    pool.run(c.count, c.bytes, [&](std::size_t) {
      ++ran;
      if (std::this_thread::get_id() == caller) ++onCaller;
    });
    EXPECT_EQ(ran, static_cast<int>(c.count));
    EXPECT_EQ(onCaller == static_cast<int>(c.count), c.onCaller)
        << c.allowed << " " << c.count << " " << c.bytes;
  }
}

// Workers are called in one by one: a batch with a task for every thread must still get them
// all at once, and batches of one task never need a second thread.
TEST(WorkerPoolTest, ABatchGetsAsManyThreadsAsItHasTasks) {
  constexpr unsigned kThreads = 16;
  WorkerPool pool(kThreads);
  std::set<std::thread::id> ids;
  std::mutex mutex;
  for (int batch = 0; batch < 200; ++batch) {
    pool.run(1, [&](std::size_t) {
      std::lock_guard lock(mutex);
      ids.insert(std::this_thread::get_id());
    });
  }
  EXPECT_EQ(ids.size(), 1u);

  for (int batch = 0; batch < 20; ++batch) {
    std::atomic<unsigned> inside{0};
    std::atomic<bool> allAtOnce{true};
    pool.run(kThreads, [&](std::size_t) {
      ++inside;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (inside < kThreads && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
      if (inside < kThreads) allAtOnce = false;
    });
    ASSERT_TRUE(allAtOnce) << "batch " << batch;
  }
}

TEST(WorkerPoolTest, ZeroThreadsMeansOnePerCore) {
  WorkerPool pool(0);
  EXPECT_GE(pool.threads(), 1u);
}

}  // namespace
}  // namespace twinnow
