#pragma once

// One piece of work on a thread of its own, whose outcome the frames take in once it is done,
// so reading a large file never holds a frame. The work is handed a flag that asks it to end
// early; starting other work, Stop and the destructor raise it and wait, and an outcome so cut
// short is never handed out. When no thread can be started the work runs in Start. Main thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

template <typename T> class TBackgroundWork
{
public:
	using FWork = std::function<T(const std::atomic<bool>& Stop)>;

	TBackgroundWork() = default;
	~TBackgroundWork() { Stop(); }
	TBackgroundWork(const TBackgroundWork&) = delete;
	TBackgroundWork& operator=(const TBackgroundWork&) = delete;

	void Start(FWork Work)
	{
		Stop();
		StopFlag = std::make_shared<std::atomic<bool>>(false);
		// Shared, so the work is still there to run here when no thread can be started for it.
		auto Shared = std::make_shared<FWork>(std::move(Work));
		try
		{
			Pending = std::async(std::launch::async, [Flag = StopFlag, Shared] { return (*Shared)(*Flag); });
		}
		catch (const std::system_error&)
		{
			Finished = (*Shared)(*StopFlag);
		}
	}

	// Work started and its outcome not yet taken.
	bool IsBusy() const { return Pending.valid() || Finished.has_value(); }

	// The outcome once the work is done, handed out once; empty while it runs.
	std::optional<T> TakeResult()
	{
		if (Pending.valid() && Pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
		{
			Finished = Pending.get();
		}
		return std::exchange(Finished, std::nullopt);
	}

	// Asks the running work to end, waits for it and drops its outcome.
	void Stop()
	{
		if (StopFlag)
		{
			StopFlag->store(true);
		}
		if (Pending.valid())
		{
			Pending.wait();
			Pending = {};
		}
		Finished.reset();
	}

private:
	std::shared_ptr<std::atomic<bool>> StopFlag;
	std::future<T> Pending;
	std::optional<T> Finished;
};
