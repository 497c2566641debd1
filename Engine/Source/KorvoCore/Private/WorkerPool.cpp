#include "KorvoCore/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <system_error>

struct FWorkerPool::FJob
{
	const FIndexTask* Task = nullptr;
	std::size_t Count = 0;
	std::atomic<std::size_t> Next = 0;
	// Workers inside RunIndices for this job; guarded by the pool's mutex.
	std::size_t ActiveHelpers = 0;
	std::condition_variable HelpersDone;
	// The first exception a task threw. Written once, by the thread that wins bFailed; the
	// caller reads it only after every helper has left, under the pool's mutex.
	std::atomic<bool> bFailed = false;
	std::exception_ptr Failure;

	// Never throws: an exception is kept for the caller and ends the job for everyone.
	void RunIndices() noexcept
	{
		for (std::size_t Index = Next.fetch_add(1, std::memory_order_relaxed); Index < Count;
		     Index = Next.fetch_add(1, std::memory_order_relaxed))
		{
			try
			{
				(*Task)(Index);
			}
			catch (...)
			{
				Next.store(Count, std::memory_order_relaxed);
				if (!bFailed.exchange(true))
				{
					Failure = std::current_exception();
				}
				return;
			}
		}
	}
};

std::thread FWorkerPool::StartThread(std::function<void()> Work)
{
	return std::thread(std::move(Work));
}

FWorkerPool::FWorkerPool(unsigned WorkerCount, const FThreadStarter& Starter)
{
	Workers.reserve(WorkerCount);
	for (unsigned Index = 0; Index < WorkerCount; ++Index)
	{
		try
		{
			std::thread Worker = Starter([this] { RunWorker(); });
			if (Worker.joinable())
			{
				Workers.push_back(std::move(Worker));
			}
		}
		catch (const std::system_error&)
		{
			// Fewer workers only means less parallelism; the callers still do all the work.
		}
	}
}

FWorkerPool::~FWorkerPool()
{
	Shutdown();
}

std::size_t FWorkerPool::GetWorkerCount() const
{
	const std::lock_guard Lock(Mutex);
	return Workers.size();
}

void FWorkerPool::ParallelFor(std::size_t Count, const FIndexTask& Task)
{
	if (Count == 0)
	{
		return;
	}
	FJob Job;
	Job.Task = &Task;
	Job.Count = Count;
	std::size_t Invited = 0;
	{
		const std::lock_guard Lock(Mutex);
		if (!bStopping)
		{
			Invited = std::min(Workers.size(), Count - 1);
			Queue.insert(Queue.end(), Invited, &Job);
		}
	}
	for (std::size_t Index = 0; Index < Invited; ++Index)
	{
		WorkReady.notify_one();
	}
	Job.RunIndices();
	if (Invited > 0)
	{
		std::unique_lock Lock(Mutex);
		Queue.erase(std::remove(Queue.begin(), Queue.end(), &Job), Queue.end());
		Job.HelpersDone.wait(Lock, [&Job] { return Job.ActiveHelpers == 0; });
	}
	if (Job.Failure)
	{
		std::rethrow_exception(Job.Failure);
	}
}

void FWorkerPool::ParallelForRanges(std::size_t Count, std::size_t MinRangeSize, const FRangeTask& Task)
{
	const std::size_t Ranges =
	    std::max<std::size_t>(1, std::min(GetWorkerCount() + 1, Count / std::max<std::size_t>(MinRangeSize, 1)));
	if (Ranges == 1)
	{
		Task(0, Count);
		return;
	}
	// The first Count % Ranges ranges take one more, so none is shorter than Count / Ranges.
	const std::size_t RangeSize = Count / Ranges;
	const std::size_t Longer = Count % Ranges;
	ParallelFor(Ranges,
	            [&](std::size_t Range)
	            {
		            const std::size_t Begin = Range * RangeSize + std::min(Range, Longer);
		            Task(Begin, Begin + RangeSize + (Range < Longer ? 1 : 0));
	            });
}

void FWorkerPool::RunWorker()
{
	std::unique_lock Lock(Mutex);
	for (;;)
	{
		WorkReady.wait(Lock, [this] { return bStopping || !Queue.empty(); });
		if (Queue.empty())
		{
			return;
		}
		FJob* Job = Queue.front();
		Queue.pop_front();
		++Job->ActiveHelpers;
		Lock.unlock();
		Job->RunIndices();
		Lock.lock();
		// Still under the lock: the job's caller cannot return and free it before this.
		if (--Job->ActiveHelpers == 0)
		{
			Job->HelpersDone.notify_all();
		}
	}
}

void FWorkerPool::Shutdown()
{
	std::vector<std::thread> Joining;
	{
		const std::lock_guard Lock(Mutex);
		bStopping = true;
		Joining.swap(Workers);
	}
	WorkReady.notify_all();
	for (std::thread& Worker : Joining)
	{
		Worker.join();
	}
}

namespace
{
// Joins the shared pool's workers during exit while leaving the pool itself in place.
struct FSharedPoolShutdown
{
	FWorkerPool& Pool;
	~FSharedPoolShutdown() { Pool.Shutdown(); }
};
} // namespace

FWorkerPool& GetSharedWorkerPool()
{
	static FWorkerPool* const Pool = new FWorkerPool(std::max(std::thread::hardware_concurrency(), 1u) - 1);
	static const FSharedPoolShutdown ShutdownAtExit{*Pool};
	return *Pool;
}
