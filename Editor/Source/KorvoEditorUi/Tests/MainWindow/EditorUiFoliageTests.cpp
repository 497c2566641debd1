/*
 * Checks that dragging over the viewport paints foliage in foliage mode, as a single undo step,
 * and that a click in select mode paints none. SetUp places a terrain and a foliage type, then
 * draws two frames so that the viewport has an image rectangle to aim at. The tests set the
 * session's tool mode, send mouse input to the image centre and count the instances in the type's
 * component.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"
#include "MainWindow/EditorUiFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace
{
// The editor window over a blank project scene holding a terrain and a foliage type.
class EditorUiFoliage : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		ASSERT_TRUE(SpawnPaletteItem(Session, "terrain", glm::vec3(0.0f)));
		const TResult<FEntity> Made = CreateFoliageType(Session, BuiltinCubeModel);
		ASSERT_TRUE(Made) << Made.Error;
		Type = Made.Value;
		// Looks down at the origin, where the terrain was spawned, so the centre of the image lies
		// over ground to paint on.
		Camera.SetLookAt(glm::vec3(0.0f, 40.0f, 30.0f), glm::vec3(0.0f));
		OpenWindow();
		Ui.RunFrames(2, Draw);
	}

	std::size_t CountCopies()
	{
		return GetFoliageInstanceCount(Session.Registry.Get<FFoliageComponent>(Type).Instances);
	}

	ImVec2 GetImageCentre() const
	{
		const FEditorViewport& Viewport = Window->Viewport;
		return ImVec2(Viewport.ImageMin.x + Viewport.ImageSize.x * 0.5f,
		              Viewport.ImageMin.y + Viewport.ImageSize.y * 0.5f);
	}

	FEntity Type;
};
} // namespace

TEST_F(EditorUiFoliage, FoliageModePaintsTheActiveTypeOnTheViewportGroundAsOneStep)
{
	Session.ToolMode = EToolMode::Foliage;
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Panel = Ui.FindWindow("##modepanel");
	ASSERT_TRUE(Panel != nullptr && Panel->Active);
	EXPECT_EQ(Window->ModePanel.Foliage.FoliageType, Type) << "the selected type is the active one";

	Window->ModePanel.Foliage.Brush.PaintDensity = 1.0f;
	// Counted after SetUp, whose own steps must not be mistaken for the stroke's.
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	const ImVec2 Centre = GetImageCentre();
	// A drag that began over the panel would go to the panel and not to the brush.
	ASSERT_GT(Centre.x, Panel->Pos.x + Panel->Size.x) << "the brush is used clear of the panel";
	// The drag spans several frames, yet the history may grow by one step only, so that one undo
	// removes the whole stroke.
	Ui.Drag(Centre, ImVec2(Centre.x + 60.0f, Centre.y), Draw, 6);
	Ui.RunFrame(Draw);
	EXPECT_GT(CountCopies(), 0u);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1);
	EXPECT_EQ(Session.Selection.GetPrimary(Session.Registry), Type) << "painting does not select the terrain";

	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(CountCopies(), 0u);
}

TEST_F(EditorUiFoliage, OtherModesLeaveTheBrushOut)
{
	Session.ToolMode = EToolMode::Select;
	Ui.RunFrames(2, Draw);
	Ui.Click(GetImageCentre(), Draw);
	EXPECT_EQ(CountCopies(), 0u);
	EXPECT_FALSE(Window->FoliageOverlay.bStroking);
}
