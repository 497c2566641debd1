/*
 * Tests a pool whose ParallelFor splits a count of indices between its workers and the calling
 * thread, and returns once the job is over. The caller taking part is what lets a pool without
 * workers, a nested call or a call after Shutdown still finish. The tests look at coverage of the
 * indices, range splitting, exceptions, threads that fail to start and shutdown during work. Where
 * timing matters, they use flags and waits to bring threads into the wanted overlap.
 */
#include "KorvoCore/WorkerPool.h"

#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Returns how often each index ran, so a correct run is a vector of ones: a 0 shows a skipped
// index and a 2 a repeated one. The counters are atomic so that a repeated index on two threads is
// counted properly.
std::vector<int> RunCounted(FWorkerPool& Pool, std::size_t Count)
{
	std::vector<std::atomic<int>> Runs(Count);
	Pool.ParallelFor(Count, [&Runs](std::size_t Index) { ++Runs[Index]; });
	std::vector<int> Result;
	for (const std::atomic<int>& Run : Runs)
	{
		Result.push_back(Run.load());
	}
	return Result;
}
} // namespace

TEST(WorkerPoolTests, EveryIndexRunsExactlyOnce)
{
	// With 0 workers the caller does everything. The counts include none at all and fewer indices
	// than threads.
	for (const unsigned Workers : {0u, 1u, 3u, 7u})
	{
		FWorkerPool Pool(Workers);
		EXPECT_EQ(Pool.GetWorkerCount(), Workers);
		for (const std::size_t Count :
		     {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{5000}})
		{
			EXPECT_EQ(RunCounted(Pool, Count), std::vector<int>(Count, 1))
			    << Workers << " workers, " << Count << " indices";
		}
	}
}

TEST(WorkerPoolTests, RangesCoverTheCountOnceAndAreNeverTooShort)
{
	struct FCase
	{
		unsigned Workers;
		std::size_t Count;
		std::size_t MinRangeSize;
		std::size_t Ranges;
	};
	// The expected number is Count / MinRangeSize, limited to Workers + 1 and at least 1: 25 / 10
	// gives 2, and 1000 / 10 is cut to 4. A count of 0 still makes one call with an empty range,
	// and a minimum of 0 acts like 1.
	const std::vector<FCase> Cases = {
	    {3, 0, 10, 1},    {3, 9, 10, 1},   {3, 25, 10, 2}, {3, 1000, 10, 4},
	    {0, 1000, 10, 1}, {7, 1000, 0, 8}, {3, 19, 10, 1}, {3, 41, 10, 4},
	};
	for (const FCase& Case : Cases)
	{
		FWorkerPool Pool(Case.Workers);
		std::mutex Mutex;
		std::vector<std::pair<std::size_t, std::size_t>> Ranges;
		Pool.ParallelForRanges(Case.Count, Case.MinRangeSize,
		                       [&](std::size_t Begin, std::size_t End)
		                       {
			                       const std::lock_guard Lock(Mutex);
			                       Ranges.emplace_back(Begin, End);
		                       });
		// Ranges arrive in whatever order the threads finish; once sorted, each must begin where
		// the one before ended.
		std::sort(Ranges.begin(), Ranges.end());
		const std::string What = std::to_string(Case.Count) + " in ranges of " + std::to_string(Case.MinRangeSize);
		ASSERT_EQ(Ranges.size(), Case.Ranges) << What;
		std::size_t Next = 0;
		for (const auto& [Begin, End] : Ranges)
		{
			EXPECT_EQ(Begin, Next) << What;
			// Only a range that covers the whole count may be shorter than the minimum, as with 9
			// indices and a minimum of 10.
			EXPECT_TRUE(End - Begin >= Case.MinRangeSize || Ranges.size() == 1) << What;
			Next = End;
		}
		EXPECT_EQ(Next, Case.Count) << What;
	}
}

TEST(WorkerPoolTests, WorkersShareTheRange)
{
	FWorkerPool Pool(3);
	std::mutex Mutex;
	std::set<std::thread::id> Threads;
	const auto SeveralTookPart = [&]
	{
		// Takes the mutex itself, so it must not be called by a thread that already holds it.
		const std::lock_guard Lock(Mutex);
		return Threads.size() > 1;
	};
	// Each task waits for a second thread to take part: a loaded machine may wake the workers
	// only after the caller could have run every task alone.
	const auto GiveUp = std::chrono::steady_clock::now() + TestEventDeadline;
	Pool.ParallelFor(64,
	                 [&](std::size_t)
	                 {
		                 {
			                 // The inner block releases the lock before the wait. Holding it would
			                 // lock the same mutex twice in SeveralTookPart and keep other threads
			                 // from registering.
			                 const std::lock_guard Lock(Mutex);
			                 Threads.insert(std::this_thread::get_id());
		                 }
		                 // The time left counts towards one common deadline, so 64 tasks cannot
		                 // each wait the full time one after another.
		                 WaitForEvent(SeveralTookPart, std::chrono::duration_cast<std::chrono::milliseconds>(
		                                                   GiveUp - std::chrono::steady_clock::now()));
	                 });
	EXPECT_GT(Threads.size(), 1u) << "the workers took part, not only the caller";
}

TEST(WorkerPoolTests, CallsFromInsideTasksAndFromManyThreadsFinish)
{
	// Four callers with nested calls outnumber the two workers, so threads that only waited for a
	// free worker would block one another for good. A waiting thread has to work on its own job.
	FWorkerPool Pool(2);
	std::atomic<int> Inner = 0;
	std::vector<std::thread> Callers;
	for (int Caller = 0; Caller < 4; ++Caller)
	{
		Callers.emplace_back(
		    [&] { Pool.ParallelFor(8, [&](std::size_t) { Pool.ParallelFor(100, [&](std::size_t) { ++Inner; }); }); });
	}
	for (std::thread& Caller : Callers)
	{
		Caller.join();
	}
	EXPECT_EQ(Inner.load(), 4 * 8 * 100);
}

// Memory running short in one task must not end the process, nor leave other tasks running
// on a job the caller has already left.
TEST(WorkerPoolTests, AThrowingTaskEndsItsJobAndReachesTheCallerOnceNoTaskRuns)
{
	struct FCase
	{
		const char* Name;
		bool bThrowOnCaller;
	};
	for (const FCase Case : {FCase{"on the caller", true}, FCase{"on a worker", false}})
	{
		FWorkerPool Pool(3);
		const std::thread::id Caller = std::this_thread::get_id();
		constexpr std::size_t Count = 1000;
		std::atomic<int> InFlight = 0;
		std::atomic<std::size_t> Finished = 0;
		std::atomic<bool> bWorkerStarted = false;
		std::atomic<bool> bThrown = false;
		const auto Task = [&](std::size_t)
		{
			++InFlight;
			const bool bOnCaller = std::this_thread::get_id() == Caller;
			if (!bOnCaller)
			{
				bWorkerStarted = true;
			}
			// The thread is checked first, so that a task on the wrong side does not use up the
			// flag; exchange then lets only one task throw.
			if (bOnCaller == Case.bThrowOnCaller && !bThrown.exchange(true))
			{
				// Throw while another thread is inside a task of the same job.
				WaitForEvent([&] { return bWorkerStarted.load(); });
				// Counted down before the throw, since the line at the end of the task is not
				// reached; otherwise InFlight could not return to 0.
				--InFlight;
				throw std::bad_alloc();
			}
			// Keeps other tasks busy while the exception travels, so that a call returning too
			// early would be seen as a nonzero InFlight.
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			++Finished;
			--InFlight;
		};
		bool bCaught = false;
		try
		{
			Pool.ParallelFor(Count, Task);
		}
		catch (const std::bad_alloc&)
		{
			bCaught = true;
			EXPECT_EQ(InFlight.load(), 0) << Case.Name << ": a task still ran after the call returned";
		}
		EXPECT_TRUE(bCaught) << Case.Name;
		EXPECT_TRUE(bThrown) << Case.Name;
		// Far fewer than half the indices finish when the job stops early; running them all would
		// leave Finished at 999.
		EXPECT_LT(Finished.load(), Count / 2) << Case.Name << ": indices not yet taken are skipped";
		EXPECT_EQ(RunCounted(Pool, 300), std::vector<int>(300, 1)) << Case.Name << ": the pool still works";
	}
}

TEST(WorkerPoolTests, WorkersWhoseThreadCannotStartAreLeftOut)
{
	int Starts = 0;
	const FWorkerPool::FThreadStarter SometimesFailing = [&Starts](std::function<void()> Work)
	{
		// Starts 0, 2 and 4 succeed while 1 and 3 throw, which leaves 3 of the 5 workers. The
		// constructor must go on after a failure rather than pass it to its caller.
		if (Starts++ % 2 == 1)
		{
			throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
		}
		return std::thread(std::move(Work));
	};
	FWorkerPool Pool(5, SometimesFailing);
	EXPECT_EQ(Pool.GetWorkerCount(), 3u);
	EXPECT_EQ(RunCounted(Pool, 300), std::vector<int>(300, 1));
}

TEST(WorkerPoolTests, AfterShutdownCallsRunOnTheCaller)
{
	FWorkerPool Pool(3);
	Pool.Shutdown();
	// A second call must have no effect.
	Pool.Shutdown();
	EXPECT_EQ(Pool.GetWorkerCount(), 0u);
	std::set<std::thread::id> Threads;
	// The set is filled without a lock, which is sound only because all tasks run on this thread
	// after shutdown.
	Pool.ParallelFor(10, [&Threads](std::size_t) { Threads.insert(std::this_thread::get_id()); });
	EXPECT_EQ(Threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// Tasks still running when shutdown starts submit more work; it must finish on them and
// shutdown must then join every worker.
TEST(WorkerPoolTests, WorkSubmittedDuringShutdownFinishes)
{
	FWorkerPool Pool(3);
	std::atomic<bool> bShuttingDown = false;
	std::atomic<int> Started = 0;
	std::atomic<int> Inner = 0;
	// ParallelFor blocks until its job is done, so it needs its own thread while this one calls
	// Shutdown.
	std::thread Caller(
	    [&]
	    {
		    Pool.ParallelFor(4,
		                     [&](std::size_t)
		                     {
			                     ++Started;
			                     // Holds the outer tasks until shutdown is announced; the short
			                     // sleep after it gives Shutdown time to begin before the nested
			                     // call.
			                     while (!bShuttingDown)
			                     {
				                     std::this_thread::yield();
			                     }
			                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
			                     Pool.ParallelFor(50, [&](std::size_t) { ++Inner; });
		                     });
	    });
	// Without this wait, Shutdown could run before the job had begun, and no work would be in
	// progress during it.
	while (Started.load() == 0)
	{
		std::this_thread::yield();
	}
	bShuttingDown = true;
	Pool.Shutdown();
	// Inner is complete only once the outer call has returned, so the join comes before the check.
	Caller.join();
	EXPECT_EQ(Inner.load(), 4 * 50);
	EXPECT_EQ(Pool.GetWorkerCount(), 0u);
}

TEST(WorkerPoolTests, SharedPoolLeavesTheCallerOneHardwareThread)
{
	// hardware_concurrency may return 0 when the number is unknown; raising it to 1 keeps the
	// subtraction below from wrapping around.
	const unsigned Hardware = std::max(std::thread::hardware_concurrency(), 1u);
	EXPECT_EQ(GetSharedWorkerPool().GetWorkerCount(), Hardware - 1);
	EXPECT_EQ(&GetSharedWorkerPool(), &GetSharedWorkerPool());
	EXPECT_EQ(RunCounted(GetSharedWorkerPool(), 1000), std::vector<int>(1000, 1));
}
