/*
 * Checks that RunFaceTasks calls its function once per cube face, both on the shared pool and on a
 * pool without workers.
 */
#include "FaceTasks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <system_error>
#include <thread>

TEST(FaceTasksTests, EveryFaceRunsOnceOnTheSharedPool)
{
	// The counters are atomic because faces may run on several threads at once.
	std::array<std::atomic<int>, 6> Runs{};
	RunFaceTasks([&Runs](std::uint32_t Face) { ++Runs[Face]; });
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		EXPECT_EQ(Runs[Face].load(), 1) << "face " << Face;
	}
}

TEST(FaceTasksTests, FacesRunOnTheCallerWhenNoWorkerThreadCouldStart)
{
	// Throws as std::thread does when no thread can start; the pool must survive this with zero
	// workers.
	const FWorkerPool::FThreadStarter Failing = [](std::function<void()>) -> std::thread
	{
		throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
	};
	FWorkerPool Pool(4, Failing);
	ASSERT_EQ(Pool.GetWorkerCount(), 0u);
	std::array<std::atomic<int>, 6> Runs{};
	std::array<std::thread::id, 6> RanOn{};
	RunFaceTasks(
	    [&](std::uint32_t Face)
	    {
		    ++Runs[Face];
		    RanOn[Face] = std::this_thread::get_id();
	    },
	    Pool);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		EXPECT_EQ(Runs[Face].load(), 1) << "face " << Face;
		EXPECT_EQ(RanOn[Face], std::this_thread::get_id()) << "face " << Face;
	}
}
