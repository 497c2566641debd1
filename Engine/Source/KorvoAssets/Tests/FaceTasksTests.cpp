#include "FaceTasks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <system_error>

TEST(FaceTasksTests, EveryFaceRunsOnceOnWorkers)
{
	std::array<std::atomic<int>, 6> Runs{};
	RunFaceTasks([&Runs](std::uint32_t Face) { ++Runs[Face]; });
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		EXPECT_EQ(Runs[Face].load(), 1) << "face " << Face;
	}
}

TEST(FaceTasksTests, FacesWhoseThreadCannotStartRunOnTheCaller)
{
	std::array<std::atomic<int>, 6> Runs{};
	std::array<std::thread::id, 6> RanOn{};
	int Starts = 0;
	const FThreadStarter Failing = [&Starts](std::function<void()> Work)
	{
		const int Index = Starts++;
		if (Index == 1 || Index >= 4)
		{
			throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
		}
		return std::thread(std::move(Work));
	};
	RunFaceTasks(
	    [&](std::uint32_t Face)
	    {
		    ++Runs[Face];
		    RanOn[Face] = std::this_thread::get_id();
	    },
	    Failing);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		EXPECT_EQ(Runs[Face].load(), 1) << "face " << Face;
	}
	EXPECT_EQ(RanOn[1], std::this_thread::get_id());
	EXPECT_EQ(RanOn[4], std::this_thread::get_id());
	EXPECT_EQ(RanOn[5], std::this_thread::get_id());
	EXPECT_NE(RanOn[0], std::this_thread::get_id());
}
