/*
 * Follows one timer query through its life: unrecorded, recorded around a clear, executed, read
 * and reset.
 */
#include "GpuTestFixture.h"

TEST_F(FGpuDeviceTest, TimerQueryIsReadyOnlyAfterItsWorkRan)
{
	FGpuTimerQueryRef Query = Device().CreateTimerQuery();
	ASSERT_NE(Query, nullptr);
	EXPECT_FALSE(Device().PollTimerQuery(*Query)) << "a query that was never recorded is not ready";

	FGpuTextureDesc Desc;
	Desc.Width = Desc.Height = 64;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.DebugName = "Timed";
	FGpuTextureRef Texture = Device().CreateTexture(Desc);
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	List->BeginTimerQuery(Query.get());
	List->ClearTextureFloat(Texture.get(), {}, {1.0f, 1.0f, 1.0f, 1.0f});
	List->EndTimerQuery(Query.get());
	List->Close();
	// The wait matters: the query is polled once afterwards, without a retry, so the work must
	// have finished by then.
	ExecuteAndWait(*List);

	ASSERT_TRUE(Device().PollTimerQuery(*Query));
	const float Seconds = Device().GetTimerQueryTime(*Query);
	EXPECT_GE(Seconds, 0.0f);
	// The upper bound is deliberately loose; it catches a wrong unit or garbage value, not a slow
	// machine.
	EXPECT_LT(Seconds, 10.0f);

	Device().ResetTimerQuery(*Query);
	EXPECT_FALSE(Device().PollTimerQuery(*Query)) << "a reset query waits for its next recording";
	// After a reset the time reads as exactly zero, not as the previous measurement.
	EXPECT_EQ(Device().GetTimerQueryTime(*Query), 0.0f);
}
