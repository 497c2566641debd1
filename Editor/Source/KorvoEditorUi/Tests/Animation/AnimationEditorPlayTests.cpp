/*
 * Follows one curve key from the animation window to a game script. The edit model gets a clip
 * with the curve and Save writes it to the content folder; a second renderer then loads the model
 * from there, and during play its curves reach the script, which writes the value into the
 * entity's name for the test to read.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "Animation/AnimationEditorFixture.h"
#include "KorvoCore/Components.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoScripting/ScriptComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Writes the value of the entity's "Blink" curve into its name every frame.
constexpr const char* ReaderScript = R"lua(
local M = {}
function M:OnUpdate(dt)
	local value = korvo.animation.curve(self.entity, 'Blink', -1)
	korvo.set(self.entity, 'Name', 'Name', string.format('%.3f', value))
end
return M
)lua";
} // namespace

using AnimationEditorPlayTest = AnimationEditorFixture;

// A curve key edited in the window and saved is what a game script reads while the player's
// renderer, loading the files afresh, plays the clip.
TEST_F(AnimationEditorPlayTest, AScriptReadsTheSavedCurveKeyWhileTheClipPlays)
{
	OpenOnLegs();
	const TResult<int> Clip = Editor.EditModel.CreateClip("Idle", 2.0f);
	ASSERT_TRUE(Clip.bOk) << Clip.Error;
	const TResult<int> Curve = Editor.EditModel.AddCurve(Clip.Value, "Blink");
	ASSERT_TRUE(Curve.bOk) << Curve.Error;
	ASSERT_TRUE(Editor.EditModel.AddCurveKey(Clip.Value, Curve.Value, 1.0f, 0.8f, ECurveInterpolation::Linear).bOk);
	Editor.ChooseClip(Session, "Idle");
	ASSERT_TRUE(Editor.Save(Content.Get()));

	RegisterScriptComponents(Session.TypeRegistry);
	Content.Write("Scripts/Reader.lua", ReaderScript);
	Session.SetScriptsDirectory(Content.Get() / "Scripts");
	ASSERT_TRUE(Session.AddComponent(Legs, "Script").bOk);
	ASSERT_TRUE(Session.SetField(Legs, "Script", "Script", std::string("Reader"), false).bOk);
	// Time puts the playhead on the key at 1 s and Speed 0 holds it there, so each frame reads
	// 0.8, which the script formats as 0.800.
	ASSERT_TRUE(Session.SetField(Legs, "Animation", "Time", 1.0f, false).bOk);
	ASSERT_TRUE(Session.SetField(Legs, "Animation", "Speed", 0.0f, false).bOk);

	// Created after the Save, since this renderer knows the clip from the files alone: ApplyEdits
	// is not called here.
	const std::unique_ptr<FModelRenderer> Player = FModelRenderer::Create(&Gpu->GetDevice(), Content.Get());
	ASSERT_NE(Player, nullptr);
	ASSERT_NE(Player->ResolveModel(LegsModel), InvalidModelIndex);
	// Set before StartPlay so that the first step already has curves to read.
	Session.AnimationEventSource = [&Player](FRegistry& Registry, std::vector<FAnimationEvent>& Events)
	{
		CollectAnimationCurves(Registry, *Player);
		CollectAnimationEvents(Registry, *Player, Events);
	};
	const FStatus Started = Session.StartPlay();
	ASSERT_TRUE(Started.bOk) << Started.Error;
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		Session.Step(1.0 / 60.0);
	}
	EXPECT_EQ(Session.Registry.Get<FNameComponent>(Legs).Name, "0.800");
	EXPECT_TRUE(Session.StopPlay().bOk);
}
