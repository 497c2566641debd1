#pragma once

// Long-lived worker threads for the engine's data-parallel work: skinning, cubemap faces,
// bakes. ParallelFor spreads a range of indices over the workers and the calling thread and
// returns once every index is done. The caller always works too and only waits for indices
// a worker has already taken, so a call from inside a task, on a pool without workers, or
// during and after shutdown still finishes (then on the caller alone) and never deadlocks.
// Any thread may call ParallelFor. A task that throws (std::bad_alloc when memory runs short)
// ends its job: indices not yet taken are skipped, and once no worker is inside the job any
// more the first exception is rethrown on the caller, so no task outlives the call.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FWorkerPool
{
public:
	using FThreadStarter = std::function<std::thread(std::function<void()>)>;
	using FIndexTask = std::function<void(std::size_t Index)>;
	using FRangeTask = std::function<void(std::size_t Begin, std::size_t End)>;

	static std::thread StartThread(std::function<void()> Work);

	// A worker whose thread cannot be started (the system is out of threads) is left out;
	// the pool then simply has fewer workers, possibly none.
	explicit FWorkerPool(unsigned WorkerCount, const FThreadStarter& Starter = StartThread);
	~FWorkerPool();
	FWorkerPool(const FWorkerPool&) = delete;
	FWorkerPool& operator=(const FWorkerPool&) = delete;

	// Zero once shut down.
	std::size_t GetWorkerCount() const;

	// Runs Task(Index) exactly once for every Index below Count, unless a task throws.
	void ParallelFor(std::size_t Count, const FIndexTask& Task);

	// Cuts [0, Count) into consecutive ranges of at least MinRangeSize, at most one for each
	// worker and the caller, and runs Task(Begin, End) once for each. A count too small to cut
	// is one call on the caller, with no worker woken.
	void ParallelForRanges(std::size_t Count, std::size_t MinRangeSize, const FRangeTask& Task);

	// Lets work already queued finish, then joins every worker; later calls of ParallelFor
	// run on their caller. Idempotent. Not from inside a task of this pool.
	void Shutdown();

private:
	struct FJob;

	void RunWorker();

	mutable std::mutex Mutex;
	std::condition_variable WorkReady;
	// One entry per worker invited to help with a job; the job's caller takes back the
	// entries no worker has reached when it runs out of indices itself.
	std::deque<FJob*> Queue;
	std::vector<std::thread> Workers;
	bool bStopping = false;
};

// The process's pool with one worker fewer than the hardware has threads. Started on first
// use and shut down when the process exits, but never destroyed, so code running late in
// exit may still call it and then works on its own thread.
FWorkerPool& GetSharedWorkerPool();
