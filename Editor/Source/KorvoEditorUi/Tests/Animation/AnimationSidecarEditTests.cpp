/*
 * Checks that what the animation edit model holds and what its sidecar file says stay the same.
 * One test saves a known state, runs long seeded sequences of random edits, undoes them all and
 * expects the same bytes on disk again. The other makes a few known edits, saves, loads and
 * compares clip by clip. Small builders supply the rig, clips and blend space, and both tests
 * write into a temporary folder.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{
// Three nodes in a chain, Hips to Spine to Head. The arrays run in parallel by node index, a
// parent of -1 marks the root, and RestTransforms needs one entry per node.
FAnimationRig MakeSidecarRig()
{
	FAnimationRig Rig;
	Rig.NodeNames = {"Hips", "Spine", "Head"};
	Rig.Parents = {-1, 0, 1};
	Rig.RestTransforms.resize(3);
	return Rig;
}

FAnimationClip MakeClip(const std::string& Name, float Duration)
{
	FAnimationClip Clip;
	Clip.Name = Name;
	Clip.Duration = Duration;
	FAnimationChannel Channel;
	Channel.NodeIndex = 1;
	Channel.Path = EAnimationPath::Rotation;
	Channel.Times = {0.0f, Duration};
	// Times and Values pair up by index. Both values are unit quaternions in x, y, z, w order: no
	// rotation, then a turn about y (0.36 + 0.64 = 1).
	Channel.Values = {glm::vec4(0, 0, 0, 1), glm::vec4(0, 0.6f, 0, 0.8f)};
	Clip.Channels.push_back(Channel);
	Clip.Notifies.push_back(FAnimationNotify{0.25f, "Step"});
	Clip.Curves.push_back(FAnimationCurve{"Blink", {{0.0f, 0.0f, ECurveInterpolation::Linear}}});
	return Clip;
}

FBlendSpace MakeMove()
{
	FBlendSpace Space;
	Space.Name = "Move";
	Space.Min = {0.0f, 0.0f};
	Space.Max = {6.0f, 1.0f};
	Space.Samples = {{"Idle", {0.0f, 0.0f}}, {"Run", {6.0f, 0.0f}}};
	return Space;
}

std::string ReadBytes(const std::filesystem::path& Path)
{
	// Binary mode keeps line endings untouched, so the comparison is byte for byte. A file that
	// can't be opened reads as an empty string, which is why the caller checks for that first.
	std::ifstream Stream(Path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// One random edit; refused edits are part of the sequence too.
void ApplyRandomEdit(FAnimationEditModel& Model, std::mt19937& Random)
{
	// Returns 0 to Count - 1, so Count must be at least 1.
	auto Pick = [&](int Count)
	{
		return std::uniform_int_distribution<int>(0, Count - 1)(Random);
	};
	auto Time = [&]
	{
		// The range reaches below zero and past the ends of the 1 s and 2 s clips, so out-of-range
		// times are tried too.
		return std::uniform_real_distribution<float>(-0.5f, 3.0f)(Random);
	};
	// The extra one lets the index land just past the last clip: with two clips it is 0, 1 or 2.
	// It also keeps Count at 1 when every clip has been deleted.
	const int Clip = Pick(static_cast<int>(Model.Clips.size()) + 1);
	const int Node = Pick(3);
	const auto Path = static_cast<EAnimationPath>(Pick(3));
	const bool bMerge = Pick(2) == 0;
	switch (Pick(12))
	{
	case 0:
		(void)Model.CreateClip(Model.MakeUniqueName("Clip"), 1.0f + Time());
		break;
	case 1:
		(void)Model.SetClipDuration(Clip, 0.5f + Time());
		break;
	case 2:
		(void)Model.SetKey(Clip, Node, Path, Time(), glm::vec4(Time(), Time(), Time(), 1.0f), bMerge);
		break;
	case 3:
		(void)Model.MoveKey(Clip, Node, Path, Pick(3), Time(), bMerge);
		break;
	case 4:
		(void)Model.RemoveKey(Clip, Node, Path, Pick(3));
		break;
	case 5:
		(void)Model.AddCurve(Clip, "Curve " + std::to_string(Pick(4)));
		break;
	case 6:
		(void)Model.AddCurveKey(Clip, Pick(2), Time(), Time(), ECurveInterpolation::Smooth);
		break;
	case 7:
		(void)Model.SetCurveKey(Clip, Pick(2), Pick(3), Time(), Time(), bMerge);
		break;
	case 8:
		(void)Model.AddNotify(Clip, Time(), "Event");
		break;
	case 9:
		(void)Model.SetNotify(Clip, Pick(2), Time(), "Moved", bMerge);
		break;
	case 10:
	{
		// No edit in this switch creates or deletes a blend space, so index 0 is the one the test
		// put in. Its length falls between 0 and 3.5.
		FBlendSpace Space = MakeMove();
		Space.Length = 0.5f + Time();
		(void)Model.SetBlendSpace(0, Space, bMerge);
		break;
	}
	default:
		(void)Model.DeleteClip(Clip);
		break;
	}
}
} // namespace

TEST(AnimationSidecarEdits, EditsUndoneToTheStartWriteTheSameSidecar)
{
	const FTempFolder Folder;
	const FAnimationRig Rig = MakeSidecarRig();
	// Idle in Current differs from the model's own Idle by one notify, and the model has no Run.
	// Both therefore have to come back from GetAuthoredClips after the undos, or the saved bytes
	// would differ.
	const std::vector<FAnimationClip> ModelClips = {MakeClip("Idle", 2.0f)};
	FAnimationClip EditedIdle = MakeClip("Idle", 2.0f);
	EditedIdle.Notifies.push_back(FAnimationNotify{1.0f, "Breathe"});
	const std::vector<FAnimationClip> Current = {EditedIdle, MakeClip("Run", 1.0f)};
	ASSERT_TRUE(SaveAnimationSidecar("Hero.glb", Folder.Get(), Current, {MakeMove()}, Rig).bOk);
	const std::filesystem::path File = Folder.Get() / "Hero.glb.kanim";
	const std::string Original = ReadBytes(File);
	ASSERT_FALSE(Original.empty());

	// Fixed seeds make a failure repeatable, and the messages print the seed.
	for (const unsigned Seed : {1u, 7u, 42u, 2026u})
	{
		FAnimationEditModel Model;
		Model.Open("Hero.glb", Rig, ModelClips, Current);
		// Assigned directly rather than through an edit, so the undos have no step that would take
		// it away.
		Model.BlendSpaces = {MakeMove()};
		std::mt19937 Random(Seed);
		// Fewer edits than the undo history holds, so undo reaches the start.
		for (int Step = 0; Step < 95; ++Step)
		{
			ApplyRandomEdit(Model, Random);
		}
		// Refused or merged edits need not add a step, so the count may stay well below 95. This
		// guards against a sequence that hardly changed anything.
		ASSERT_GT(Model.UndoStack.size(), 20u) << "seed " << Seed;
		// Undo fails once there is nothing left to undo, which ends the loop.
		while (Model.Undo().bOk)
		{
		}
		ASSERT_TRUE(
		    SaveAnimationSidecar(Model.ModelPath, Folder.Get(), Model.GetAuthoredClips(), Model.BlendSpaces, Rig).bOk);
		EXPECT_EQ(ReadBytes(File), Original) << "seed " << Seed;
	}
}

TEST(AnimationSidecarEdits, SavedSidecarLoadsAsEdited)
{
	const FTempFolder Folder;
	const FAnimationRig Rig = MakeSidecarRig();
	FAnimationEditModel Model;
	Model.Open("Hero.glb", Rig, {MakeClip("Idle", 2.0f)}, {MakeClip("Idle", 2.0f)});
	ASSERT_TRUE(Model.SetKey(0, 2, EAnimationPath::Translation, 0.5f, glm::vec4(1, 2, 3, 0), false).bOk);
	// Curve 0 is the Blink curve from MakeClip. The last check of this test evaluates it at
	// exactly this key's time, so it expects the key's value without a tolerance.
	ASSERT_TRUE(Model.AddCurveKey(0, 0, 1.0f, 0.75f, ECurveInterpolation::Step).bOk);
	ASSERT_TRUE(Model.AddNotify(0, 1.5f, "Land").bOk);
	ASSERT_TRUE(Model.CreateClip("Wave", 1.0f).bOk);
	ASSERT_TRUE(Model.SetKey(1, 0, EAnimationPath::Scale, 1.0f, glm::vec4(2, 2, 2, 0), false).bOk);
	const TResult<int> Space = Model.CreateBlendSpace("Move", 1);
	ASSERT_TRUE(Space.bOk);
	FBlendSpace Move = Model.BlendSpaces[0];
	Move.Samples = {{"Idle", {0.0f, 0.0f}}, {"Wave", {6.0f, 0.0f}}};
	ASSERT_TRUE(Model.SetBlendSpace(Space.Value, Move, false).bOk);

	const std::vector<FAnimationClip> Authored = Model.GetAuthoredClips();
	ASSERT_TRUE(SaveAnimationSidecar(Model.ModelPath, Folder.Get(), Authored, Model.BlendSpaces, Rig).bOk);
	const TResult<FParsedAnimations> Loaded = LoadAnimationSidecar("Hero.glb", Folder.Get(), Rig);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	EXPECT_TRUE(Loaded.Value.Warnings.empty());
	ASSERT_EQ(Loaded.Value.Clips.size(), Authored.size());
	for (std::size_t Index = 0; Index < Authored.size(); ++Index)
	{
		EXPECT_TRUE(AreClipsEqual(Loaded.Value.Clips[Index], Authored[Index])) << Authored[Index].Name;
	}
	ASSERT_EQ(Loaded.Value.BlendSpaces.size(), 1u);
	EXPECT_TRUE(AreBlendSpacesEqual(Loaded.Value.BlendSpaces[0], Move));
	const FAnimationCurve* Blink = FindAnimationCurve(Loaded.Value.Clips[0], "Blink");
	ASSERT_NE(Blink, nullptr);
	EXPECT_EQ(EvaluateAnimationCurve(*Blink, 1.0f), 0.75f);
}
