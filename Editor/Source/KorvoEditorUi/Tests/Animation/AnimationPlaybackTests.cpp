/*
 * Follows a curve key from the editor to the game: an edit model creates a clip, a curve and a
 * key, the sidecar file is saved, and the runtime collection then samples the curve for an entity.
 * The two halves share only the content folder, so the save has to come before the library is
 * used.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include "../../../../../Engine/Source/KorvoAssets/Tests/GltfTestFixtures.h"
#include "KorvoAssets/AnimationCollection.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoCore/Components.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
constexpr const char* ModelName = "Models/Legs.gltf";
}

// The game samples a saved, edited clip's curve at the edited key: what a script reads back.
TEST(AnimationPlayback, TheGameReadsTheEditedCurveKey)
{
	const FTempFolder Content;
	std::filesystem::create_directories(Content.Get() / "Models");
	std::ofstream(Content.Get() / ModelName, std::ios::binary) << MakeSkinnedDocument().dump();
	const TResult<FImportedModel> Imported = LoadModelAsset(ModelName, Content.Get());
	ASSERT_TRUE(Imported.bOk) << Imported.Error;

	FAnimationEditModel Model;
	Model.Open(ModelName, MakeAnimationRig(Imported.Value), Imported.Value.Animations, Imported.Value.Animations);
	const TResult<int> Clip = Model.CreateClip("Idle", 2.0f);
	ASSERT_TRUE(Clip.bOk);
	const TResult<int> Curve = Model.AddCurve(Clip.Value, "Blink");
	ASSERT_TRUE(Curve.bOk);
	const TResult<int> Key = Model.AddCurveKey(Clip.Value, Curve.Value, 1.0f, 0.5f, ECurveInterpolation::Linear);
	ASSERT_TRUE(Key.bOk);
	// Changes the value from 0.5 to 0.8 at the same time, so the result tells an edited key from
	// the one first added.
	ASSERT_TRUE(Model.SetCurveKey(Clip.Value, Curve.Value, Key.Value, 1.0f, 0.8f, false).bOk);
	ASSERT_TRUE(
	    SaveAnimationSidecar(Model.ModelPath, Content.Get(), Model.GetAuthoredClips(), Model.BlendSpaces, Model.Rig)
	        .bOk);

	FAnimationLibrary Library(Content.Get());
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	FModelComponent ModelComponent;
	ModelComponent.Asset = ModelName;
	Registry.Add<FModelComponent>(Entity, ModelComponent);
	FAnimationComponent Animation;
	Animation.Clip = "Idle";
	// Exactly the key's time, so interpolation has no part in the value read.
	Animation.Time = 1.0f;
	Registry.Add<FAnimationComponent>(Entity, Animation);
	CollectAnimationCurves(Registry, Library);
	const FAnimationComponent& Played = Registry.Get<FAnimationComponent>(Entity);
	// Checked before the element is read, as an empty list would make the index invalid.
	ASSERT_EQ(Played.CurveValues.size(), 1u);
	EXPECT_EQ(Played.CurveValues[0].Name, "Blink");
	EXPECT_NEAR(Played.CurveValues[0].Value, 0.8f, 1e-5f);
}
