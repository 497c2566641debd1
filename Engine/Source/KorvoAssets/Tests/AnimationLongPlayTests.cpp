#include "KorvoAssets/AnimationCollection.h"

#include "GltfTestFixtures.h"
#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Systems.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace
{
constexpr const char* LegsModel = "Models/Legs.gltf";

// The skinned test model (its file has the clip "Walk") with an animation sidecar.
void SaveLegs(const FTempFolder& Content, const std::vector<FAnimationClip>& Clips,
              const std::vector<FBlendSpace>& BlendSpaces)
{
	std::filesystem::create_directories(Content.Get() / "Models");
	std::ofstream(Content.Get() / LegsModel, std::ios::binary) << MakeSkinnedDocument().dump();
	const TResult<FImportedModel> Imported = LoadModelAsset(LegsModel, Content.Get());
	ASSERT_TRUE(Imported) << Imported.Error;
	ASSERT_TRUE(SaveAnimationSidecar(LegsModel, Content.Get(), Clips, BlendSpaces, MakeAnimationRig(Imported.Value)));
}
} // namespace

// 200 hours of a looping one-second clip with an event at 0.25 s, played in 0.1 s steps the
// way a frame loop does (step, curves, events): the event fires in the same steps as in exact
// arithmetic, once per cycle, and the clip stands where exact time puts it.
TEST(AnimationLongPlayTests, ALoopingClipAndItsEventsStayExactFor200Hours)
{
	FTempFolder Content;
	FAnimationClip Idle;
	Idle.Name = "Idle";
	Idle.Duration = 1.0f;
	Idle.Notifies.push_back({0.25f, "Step"});
	SaveLegs(Content, {Idle}, {});
	ASSERT_FALSE(HasFatalFailure());

	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FModelComponent>(Entity).Asset = LegsModel;
	FAnimationComponent& Animation = Registry.Add<FAnimationComponent>(Entity);
	Animation.Clip = "Idle";
	FAnimationLibrary Library(Content.Get());

	constexpr float Step = 0.1f;
	constexpr std::int64_t Steps = 200LL * 3600 * 10;
	const double ExactStep = static_cast<double>(Step);
	std::vector<FAnimationEvent> Events;
	std::int64_t Fired = 0;
	std::int64_t Mismatches = 0;
	for (std::int64_t Index = 0; Index < Steps; ++Index)
	{
		UpdateAnimationSystem(Registry, Step);
		CollectAnimationCurves(Registry, Library);
		CollectAnimationEvents(Registry, Library, Events);
		// In exact time the event at 0.25 s of each cycle falls in this step when a cycle
		// boundary shifted by 0.25 s lies in it.
		const double Before = ExactStep * static_cast<double>(Index) - 0.25;
		const double After = ExactStep * static_cast<double>(Index + 1) - 0.25;
		const bool bExpected = std::floor(After) > std::floor(Before);
		Fired += static_cast<std::int64_t>(Events.size());
		Mismatches += (Events.size() == 1) != bExpected ? 1 : 0;
	}
	EXPECT_EQ(Mismatches, 0);
	const double Exact = ExactStep * static_cast<double>(Steps);
	EXPECT_EQ(Fired, static_cast<std::int64_t>(std::floor(Exact - 0.25)) + 1);
	const double Phase = Exact - std::floor(Exact);
	EXPECT_NEAR(WrapAnimationTime(Animation.Time, Idle.Duration, true), Phase, 1e-3);
	EXPECT_GE(Animation.Time, 0.0f);
	EXPECT_LT(Animation.Time, Idle.Duration) << "the time stays within one cycle";
}

// 200 hours of a looping blend space of 1.5 s cycles, played in 0.1 s steps (step, curves):
// its time stays within one cycle and moves by one whole step each frame, so the blend space's
// pose never moves in jumps however long the game runs.
TEST(AnimationLongPlayTests, ALoopingBlendSpaceMovesSmoothlyFor200Hours)
{
	FTempFolder Content;
	FAnimationClip Idle;
	Idle.Name = "Idle";
	Idle.Duration = 1.0f;
	FBlendSpace Move;
	Move.Name = "Move";
	Move.Length = 1.5f;
	Move.Samples = {{"Walk", {0.0f, 0.0f}}, {"Idle", {1.0f, 0.0f}}};
	SaveLegs(Content, {Idle}, {Move});
	ASSERT_FALSE(HasFatalFailure());

	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FModelComponent>(Entity).Asset = LegsModel;
	FAnimationComponent& Animation = Registry.Add<FAnimationComponent>(Entity);
	Animation.BlendSpace = "Move";
	Animation.BlendX = 0.5f;
	FAnimationLibrary Library(Content.Get());

	constexpr float Step = 0.1f;
	constexpr std::int64_t Steps = 200LL * 3600 * 10;
	const double Length = static_cast<double>(Move.Length);
	double WorstStep = 0.0;
	for (std::int64_t Index = 0; Index < Steps; ++Index)
	{
		const double Before = static_cast<double>(Animation.Time);
		UpdateAnimationSystem(Registry, Step);
		CollectAnimationCurves(Registry, Library);
		const double Moved = std::fmod(static_cast<double>(Animation.Time) - Before + Length, Length);
		WorstStep = std::max(WorstStep, std::abs(Moved - static_cast<double>(Step)));
	}
	EXPECT_LT(WorstStep, 1e-4) << "each frame moves the blend space by its step";
	const double Exact = static_cast<double>(Step) * static_cast<double>(Steps);
	EXPECT_NEAR(Animation.Time, std::fmod(Exact, Length), 1e-3);
	EXPECT_GE(Animation.Time, 0.0f);
	EXPECT_LT(Animation.Time, Move.Length) << "the time stays within one cycle";
}
