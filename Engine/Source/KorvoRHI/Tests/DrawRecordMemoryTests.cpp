#include "ModelRendererTestFixture.h"

#include "KorvoTest/LogCapture.h"

#include <gmock/gmock.h>

namespace
{
constexpr std::uint32_t RecordTargetSide = 16;

class FDrawRecordMemoryTest : public FModelRendererTest
{
protected:
	// Count copies of the cube, all at the origin in front of the default camera.
	static std::vector<FModelInstance> MakeCubes(FModelRenderer& Target, std::size_t Count)
	{
		FModelInstance Cube;
		Cube.ModelIndex = Target.ResolveModel("builtin:cube");
		return std::vector<FModelInstance>(Count, Cube);
	}

	// The view's centre in the base-colour view: white where a cube is drawn. Without shadows
	// and occlusion, whose full-size passes would make the many frames here slow.
	FRgba8 RenderCentre(FModelRenderer& Target, const std::vector<FModelInstance>& Instances)
	{
		FRenderSettings Settings;
		Settings.DebugView = 1;
		Settings.bShadows = false;
		Settings.bAmbientOcclusion = false;
		if (Offscreen.Color == nullptr)
		{
			Offscreen = MakeTarget(RecordTargetSide, RecordTargetSide);
		}
		return RenderAndRead(Target, Offscreen, FCamera{}, Instances, Settings)[(RecordTargetSide / 2) * RecordTargetSide + RecordTargetSide / 2];
	}

	FOffscreenTarget Offscreen;
};
} // namespace

// A frame whose records find no memory to reach the GPU is drawn without its models, reported
// in one sentence however many frames go on failing, and the program goes on: once memory is
// there again, the models are back.
TEST_F(FDrawRecordMemoryTest, FrameWhoseRecordsFindNoMemoryIsDrawnWithoutModelsAndReportedOnce)
{
	std::unique_ptr<FModelRenderer> Own = FModelRenderer::Create(&Device(), ContentRoot());
	ASSERT_NE(Own, nullptr);
	const FRgba8 Drawn = RenderCentre(*Own, MakeCubes(*Own, 1));
	ASSERT_GT(Drawn[0], 200) << "the cube is drawn white";
	FGpuCommandList& List = *Own->GetInternals().CommandList;
	List.SetStagingLimit(List.GetStagingBytes());

	const std::vector<FModelInstance> Crowd = MakeCubes(*Own, 30'000);
	FLogCapture Log;
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		const FRgba8 Centre = RenderCentre(*Own, Crowd);
		EXPECT_LT(Centre[0], 150) << "frame " << Frame << " is drawn without its models";
	}
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u) << "one sentence for the whole run of failing frames";
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
	EXPECT_THAT(Lines[0].Message, ::testing::HasSubstr("draw records of this frame"));

	List.SetStagingLimit(UINT64_MAX);
	EXPECT_EQ(RenderCentre(*Own, Crowd), Drawn) << "with memory again the models are back";
	EXPECT_TRUE(Log.Take().empty());
	Own.reset();
	Device().WaitForIdle();
}

// The record buffer grows for a crowded frame and, once the crowd has gone for a while, shrinks
// back, so one crowded moment does not hold its memory for the rest of the session.
TEST_F(FDrawRecordMemoryTest, RecordBufferShrinksOnceACrowdedMomentHasPassed)
{
	FModelRenderer::FImpl& Internals = Renderer().GetInternals();
	RenderCentre(Renderer(), MakeCubes(Renderer(), 20'000));
	const std::size_t Crowded = Internals.DrawRecordCapacity;
	EXPECT_GE(Crowded, 20'000u);
	const std::vector<FModelInstance> Few = MakeCubes(Renderer(), 1);
	for (std::uint32_t Frame = 1; Frame < DrawRecordShrinkFrames; ++Frame)
	{
		RenderCentre(Renderer(), Few);
	}
	EXPECT_EQ(Internals.DrawRecordCapacity, Crowded) << "a short lull keeps the buffer";
	const FRgba8 Centre = RenderCentre(Renderer(), Few);
	EXPECT_EQ(Internals.DrawRecordCapacity, InitialDrawRecordCapacity);
	EXPECT_GT(Centre[0], 200) << "the frame that shrinks the buffer still draws its models";
}

// After a crowd, a lull of more records than the first buffer holds shrinks the buffer to room
// for twice the lull's peak, so a frame with one record more than that peak still fits: the
// buffer is made once after the crowd, not shrunk and grown again as the count wavers.
TEST_F(FDrawRecordMemoryTest, RecordBufferShrunkAfterACrowdHoldsOneRecordMoreThanTheLull)
{
	FModelRenderer::FImpl& Internals = Renderer().GetInternals();
	RenderCentre(Renderer(), MakeCubes(Renderer(), 6'000));
	ASSERT_GE(Internals.DrawRecordCapacity, 6'000u);
	constexpr std::size_t Lull = InitialDrawRecordCapacity + 100;
	ASSERT_LE(Lull * 4, Internals.DrawRecordCapacity) << "the lull counts as sparse";
	const std::vector<FModelInstance> Quiet = MakeCubes(Renderer(), Lull);
	const std::vector<FModelInstance> OneMore = MakeCubes(Renderer(), Lull + 1);
	const FGpuBuffer* Buffer = Internals.DrawRecordBuffer.get();
	int Made = 0;
	const auto Render = [&](const std::vector<FModelInstance>& Instances)
	{
		RenderCentre(Renderer(), Instances);
		if (Internals.DrawRecordBuffer.get() != Buffer)
		{
			Buffer = Internals.DrawRecordBuffer.get();
			++Made;
		}
	};
	for (std::uint32_t Frame = 0; Frame < DrawRecordShrinkFrames; ++Frame)
	{
		Render(Quiet);
	}
	ASSERT_EQ(Made, 1) << "the lull shrinks the buffer";
	EXPECT_GE(Internals.DrawRecordCapacity, 2 * Lull);
	for (int Frame = 0; Frame < 8; ++Frame)
	{
		Render(Frame % 2 == 0 ? OneMore : Quiet);
	}
	EXPECT_EQ(Made, 1) << "one record more than the lull fits the shrunk buffer (capacity "
	                   << Internals.DrawRecordCapacity << ")";
}
