/*
 * Exercises the animation library and the collection of curve values and events on real files in a
 * temporary content folder. The fixture writes a skinned glTF model, adds a sidecar with one more
 * clip, and creates an entity that refers to the model by name. Tests then ask the library for the
 * model directly, or set the entity's animation component and run the collecting functions on the
 * registry. Where time is advanced, the order in a frame is step, curves, events.
 */
#include "KorvoAssets/AnimationCollection.h"

#include "GltfTestFixtures.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Systems.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace
{
constexpr const char* ModelName = "Models/Legs.gltf";

// The curve climbs from 0 to 2 over the clip's second, so at 0.5 s it reads 1. Its name is a
// parameter so that a test can save the sidecar twice and tell which version was loaded.
FAnimationClip MakeIdleClip(const char* Curve)
{
	FAnimationClip Idle;
	Idle.Name = "Idle";
	Idle.Duration = 1.0f;
	Idle.Curves.push_back({Curve, {{0.0f, 0.0f}, {1.0f, 2.0f}}});
	Idle.Notifies.push_back({0.25f, "Step"});
	return Idle;
}

// A skinned model whose file has the clip "Walk" and whose animation sidecar adds "Idle"
// (a curve and a notify), read without any GPU; one entity plays it.
class FHeadlessAnimationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(Content.Get() / "Models");
		// The model has to be on disk before SaveIdle, which loads it to get the rig. The
		// temporary stream closes at the end of this statement, so the file is complete by then.
		std::ofstream(Content.Get() / ModelName, std::ios::binary) << MakeSkinnedDocument().dump();
		SaveIdle("Blink");
		Entity = Registry.CreateEntity();
		FModelComponent Model;
		Model.Asset = ModelName;
		Registry.Add<FModelComponent>(Entity, Model);
		Registry.Add<FAnimationComponent>(Entity);
	}

	// A failing ASSERT leaves just this function. Called from a test body, the test is marked as
	// failed but its next lines still run.
	void SaveIdle(const char* Curve)
	{
		const TResult<FImportedModel> Imported = LoadModelAsset(ModelName, Content.Get());
		ASSERT_TRUE(Imported) << Imported.Error;
		ASSERT_TRUE(SaveAnimationSidecar(ModelName, Content.Get(), {MakeIdleClip(Curve)}, {},
		                                 MakeAnimationRig(Imported.Value)));
	}

	FTempFolder Content;
	FRegistry Registry;
	FEntity Entity;
};
} // namespace

TEST_F(FHeadlessAnimationTest, LibraryLoadsAModelsClipsOnceAndRemembersModelsItCannotUse)
{
	FAnimationLibrary Library(Content.Get());
	const std::shared_ptr<FModelAnimation> Legs = Library.Find(ModelName);
	ASSERT_NE(Legs, nullptr);
	const std::vector<FAnimationClipInfo> Clips = ListAnimationClips(*Legs);
	ASSERT_EQ(Clips.size(), 2u);
	// Clips of the model file come first and those of the sidecar follow, which is why other tests
	// find "Idle" at index 1.
	EXPECT_EQ(Clips[0].Name, "Walk");
	EXPECT_EQ(Clips[1].Name, "Idle");
	EXPECT_EQ(Legs->ImportedClips.size(), 1u) << "the clips as the model file holds them";
	EXPECT_EQ(Library.Find(ModelName), Legs) << "loaded once";

	// FindLoaded does not load anything. False means the model was never asked for; true with a
	// null pointer means that loading was tried and failed.
	std::shared_ptr<FModelAnimation> Missing;
	EXPECT_FALSE(Library.FindLoaded("Models/Missing.gltf", Missing));
	EXPECT_EQ(Library.Find("Models/Missing.gltf"), nullptr);
	EXPECT_TRUE(Library.FindLoaded("Models/Missing.gltf", Missing)) << "a failed load is remembered";
	EXPECT_EQ(Missing, nullptr);
}

TEST_F(FHeadlessAnimationTest, ForgottenModelsAreReadAgain)
{
	FAnimationLibrary Library(Content.Get());
	ASSERT_NE(Library.Find(ModelName), nullptr);
	// This overwrites the sidecar on disk. A model already loaded does not notice until Forget
	// drops it and the next Find reads the files again.
	SaveIdle("Breathe");
	EXPECT_EQ(Library.Find(ModelName)->Rig->Animations[1].Curves[0].Name, "Blink") << "still the first load";
	Library.Forget(ModelName);
	EXPECT_EQ(Library.Find(ModelName)->Rig->Animations[1].Curves[0].Name, "Breathe");
}

TEST_F(FHeadlessAnimationTest, CurvesAndEventsOfThePlayingClipAreCollectedWithoutAGpu)
{
	FAnimationLibrary Library(Content.Get());
	FAnimationComponent& Animation = Registry.Get<FAnimationComponent>(Entity);
	Animation.Clip = "Idle";
	Animation.Time = 0.5f;
	CollectAnimationCurves(Registry, Library);
	ASSERT_EQ(Animation.CurveValues.size(), 1u);
	EXPECT_EQ(Animation.CurveValues[0].Name, "Blink");
	EXPECT_NEAR(Animation.CurveValues[0].Value, 1.0f, 1e-5f);

	std::vector<FAnimationEvent> Events;
	// The window is set by hand here instead of by UpdateAnimationSystem; 0.2 to 0.3 s encloses
	// the notify at 0.25 s.
	Animation.bEventWindowValid = true;
	Animation.EventWindowStart = 0.2f;
	Animation.EventWindowEnd = 0.3f;
	CollectAnimationEvents(Registry, Library, Events);
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Name, "Step");
	EXPECT_EQ(Events[0].Entity, Entity);

	// "Walk" has neither curves nor notifies. Both collectors must empty what the previous call
	// left in their outputs, not merely add nothing.
	Animation.Clip = "Walk";
	CollectAnimationCurves(Registry, Library);
	EXPECT_TRUE(Animation.CurveValues.empty()) << "a clip without curves clears the values";
	CollectAnimationEvents(Registry, Library, Events);
	EXPECT_TRUE(Events.empty());

	Registry.Get<FModelComponent>(Entity).Asset = "Models/Missing.gltf";
	Animation.Clip = "Idle";
	FLogCapture Log;
	CollectAnimationCurves(Registry, Library);
	EXPECT_TRUE(Animation.CurveValues.empty()) << "a model that cannot be loaded plays nothing";
	EXPECT_TRUE(Log.Take().empty()) << "whoever draws the model reports it";
}

// "Idle" lasts 1 s and has its event at 0.25 s. Played backwards from 0.02 s in 0.1 s steps, its
// time wraps below 0 to just under 1 s, and the event fires in the steps that pass 0.25 s.
TEST_F(FHeadlessAnimationTest, AClipPlayedBackwardsWrapsBelowZeroAndFiresItsEvents)
{
	FAnimationLibrary Library(Content.Get());
	FAnimationComponent& Animation = Registry.Get<FAnimationComponent>(Entity);
	Animation.Clip = "Idle";
	// A round with a zero step takes the clip through the update and the curve collection once
	// before Time and Speed are set for the backward play.
	UpdateAnimationSystem(Registry, 0.0f);
	CollectAnimationCurves(Registry, Library);
	Animation.Time = 0.02f;
	Animation.Speed = -1.0f;
	std::vector<int> FiredInSteps;
	std::vector<FAnimationEvent> Events;
	for (int Step = 1; Step <= 20; ++Step)
	{
		UpdateAnimationSystem(Registry, 0.1f);
		CollectAnimationCurves(Registry, Library);
		CollectAnimationEvents(Registry, Library, Events);
		if (Step == 1)
		{
			// 0.02 - 0.1 = -0.08, which wraps to 0.92.
			EXPECT_NEAR(Animation.Time, 0.92f, 1e-5f) << "wrapped to just below the clip's length";
		}
		EXPECT_GE(Animation.Time, 0.0f) << "step " << Step;
		EXPECT_LT(Animation.Time, 1.0f) << "step " << Step;
		for (const FAnimationEvent& Event : Events)
		{
			EXPECT_EQ(Event.Name, "Step");
			FiredInSteps.push_back(Step);
		}
	}
	// Step 8 moves the time from 0.32 to 0.22 s and so passes 0.25 s. A cycle is ten steps long,
	// so the next hit is step 18.
	EXPECT_EQ(FiredInSteps, (std::vector<int>{8, 18}));
}

TEST_F(FHeadlessAnimationTest, EditedClipsReplaceTheRigAndLeaveEarlierOnesAlone)
{
	FAnimationLibrary Library(Content.Get());
	const std::shared_ptr<FModelAnimation> Legs = Library.Find(ModelName);
	ASSERT_NE(Legs, nullptr);
	// Holding the old rig shows that the replacement installs a new one: anyone still using the
	// earlier pointer keeps both of its clips.
	const std::shared_ptr<const FImportedModel> Before = Legs->Rig;
	FAnimationClip Edited = Before->Animations[0];
	FAnimationChannel Bad = Edited.Channels[0];
	// The node count itself is the first index past the end.
	Bad.NodeIndex = std::int32_t(Before->Nodes.size());
	Edited.Channels.push_back(Bad);
	ReplaceAnimationClips(*Legs, {Edited});
	ASSERT_EQ(Legs->Rig->Animations.size(), 1u);
	EXPECT_EQ(Legs->Rig->Animations[0].Channels.size(), Before->Animations[0].Channels.size())
	    << "the out-of-range channel is gone";
	EXPECT_EQ(Before->Animations.size(), 2u) << "the rig held before is unchanged";
	EXPECT_EQ(ListClipTracks(*Legs, 0).size(), Edited.Channels.size() - 1);
	EXPECT_EQ(ListClipTracks(*Legs, 0)[0].NodeName, "Knee");
	// The new list replaces all clips, "Idle" included, so index 1 no longer exists and yields no
	// tracks.
	EXPECT_TRUE(ListClipTracks(*Legs, 1).empty());
	EXPECT_EQ(PoseSkeleton(*Legs, "Walk", 0.5f, true, nullptr).size(), Before->Nodes.size());
}
