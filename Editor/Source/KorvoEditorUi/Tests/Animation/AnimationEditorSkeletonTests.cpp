/*
 * Draws the animation window's skeleton tree, node fields and 3D preview one at a time in a bare
 * ImGui window and operates them with simulated mouse and keyboard input. No model renderer takes
 * part: SetUp fills the edit model and the node view from one table. Clicks need pixel positions,
 * so the helpers repeat the panes' layout and camera projection, and a change of layout must be
 * followed here. Results are read from the editor's state, the edit model's channels and undo
 * steps, and the draw list.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/SkeletonPreview.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EulerAngles.h"
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"
#include "PaneWindow.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace
{
constexpr float PaneWidth = 600.0f;
constexpr float PaneHeight = 400.0f;

// One row of the skeleton table; Parent is an index into the same table, or -1 for the root, and
// Local is the offset from that parent.
struct FNodeSpec
{
	const char* Name;
	std::int32_t Parent;
	glm::vec3 Local;
};

// Hips at the origin, the spine above it with the head, the left arm and hand out to the side.
constexpr FNodeSpec Skeleton[] = {
    {"Hips", -1, {0.0f, 0.0f, 0.0f}},    {"Spine", 0, {0.0f, 0.5f, 0.0f}}, {"LeftArm", 1, {0.5f, 0.3f, 0.0f}},
    {"LeftHand", 2, {0.4f, 0.0f, 0.0f}}, {"Head", 1, {0.0f, 0.6f, 0.0f}},
};

// The window's panes on a five-node model whose target entity plays the clip "Wave" (2 s) paused
// at 0.51 s; each pane is drawn alone in a padding-free window at the top-left corner.
class AnimationEditorSkeletonTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FAnimationRig Rig;
		for (const FNodeSpec& Spec : Skeleton)
		{
			Rig.NodeNames.push_back(Spec.Name);
			Rig.Parents.push_back(Spec.Parent);
			FDecomposedTransform Rest;
			Rest.Translation = Spec.Local;
			Rig.RestTransforms.push_back(Rest);
			FSkeletonNodePose Pose;
			Pose.Name = Spec.Name;
			Pose.Parent = Spec.Parent;
			// Parents stand before their children in the table, so the parent's World is already
			// in View.Nodes. LeftHand adds up to (0.9, 0.8, 0): 0.5 + 0.4 in x and 0.5 + 0.3 in y.
			const glm::mat4 ParentWorld =
			    Spec.Parent < 0 ? glm::mat4(1.0f) : View.Nodes[static_cast<std::size_t>(Spec.Parent)].World;
			Pose.World = ParentWorld * glm::translate(glm::mat4(1.0f), Spec.Local);
			Pose.Position = glm::vec3(Pose.World[3]);
			View.Nodes.push_back(Pose);
			View.Parents.push_back(Spec.Parent);
		}
		FAnimationClip Wave;
		Wave.Name = "Wave";
		Wave.Duration = 2.0f;
		Editor.EditModel.Open("Models/Hero.gltf", Rig, {}, {Wave});
		// Marked ready by hand, as there is no renderer for EnsureEditModel to open the model
		// from.
		Editor.bModelReady = true;

		const TResult<FEntity> Made = Session.CreateWithComponents("Hero", {"Transform", "Animation"});
		ASSERT_TRUE(Made.bOk) << Made.Error;
		Editor.Target = Made.Value;
		FAnimationComponent& Animation = Session.Registry.Get<FAnimationComponent>(Made.Value);
		Animation.Clip = "Wave";
		Animation.Time = 0.51f;
		Animation.bPlaying = false;
	}

	FImguiFixture::FDrawFunction InWindow(std::function<void()> Pane)
	{
		return DrawPaneInWindow("Pane", ImVec2(PaneWidth, PaneHeight), std::move(Pane));
	}

	// The preview without a texture, which is enough for the overlay and the input.
	FImguiFixture::FDrawFunction Preview()
	{
		return InWindow([this] { Editor.DrawPreview(Session, View, nullptr, false); });
	}

	// Must match the view that DrawPreview uses, so it is made anew from the editor's camera on
	// each call: after a turn the nodes lie elsewhere on screen.
	FViewBasis GetPreviewBasis() const
	{
		return MakeViewBasis(Editor.OrbitCamera.GetPosition(), Editor.OrbitCamera.Target, glm::vec3(0.0f, 1.0f, 0.0f),
		                     Editor.PreviewFieldOfView, {PaneWidth, PaneHeight});
	}

	ImVec2 NodeOnScreen(std::int32_t Node) const
	{
		const std::vector<glm::vec2> Points = ProjectSkeleton(GetPreviewBasis(), Editor.ModelMatrix, View.Nodes);
		const glm::vec2 Point = Points[static_cast<std::size_t>(Node)];
		return ImVec2(Point.x, Point.y);
	}

	// The centre at X of the skeleton pane's row Index, counted from the first row below the filter.
	static ImVec2 SkeletonRowCentre(int Index, float X)
	{
		// With a 13 px font, a 19 px filter field and 4 px spacing, row 0 is centred at y = 19 + 4
		// + 6.5 = 29.5 and row 1 lies 17 px lower.
		const float Spacing = ImGui::GetStyle().ItemSpacing.y;
		const float Row = ImGui::GetFontSize() + Spacing;
		return ImVec2(X, ImGui::GetFrameHeight() + Spacing + Row * static_cast<float>(Index) +
		                     ImGui::GetFontSize() * 0.5f);
	}

	// Gives null when the node has no such channel. Look it up again after an edit or an undo,
	// since the pointer leads into the edit model's own data.
	const FAnimationChannel* Channel(std::int32_t Node, EAnimationPath Path) const
	{
		return Editor.EditModel.FindChannel(0, Node, Path);
	}

	FEditorSession Session;
	FAnimationEditor Editor;
	FAnimationEditor::FNodeView View;
	FImguiFixture Imgui;
};
} // namespace

TEST_F(AnimationEditorSkeletonTest, AFilterInAnyCaseListsMatchingNodesAndAClickSelectsOne)
{
	const auto Pane = InWindow([this] { Editor.DrawSkeleton(Session, View); });
	// ImGui finds the window under the mouse from the layout of the frame before, so the pane is
	// drawn before the first click.
	Imgui.RunFrames(2, Pane);
	// Focuses the filter field, which takes the top line of the pane.
	Imgui.Click(ImVec2(100.0f, ImGui::GetFrameHeight() * 0.5f), Pane);
	Imgui.TypeText("LEFT", Pane);
	Imgui.RunFrame(Pane);
	EXPECT_STREQ(Editor.NodeFilter, "LEFT");
	// The flat list holds LeftArm and LeftHand; its second row is the hand.
	Imgui.Click(SkeletonRowCentre(1, 100.0f), Pane);
	// Row 1 of the filtered list is still node 3 of the rig.
	EXPECT_EQ(Editor.SelectedNode, 3);
	EXPECT_FALSE(Editor.bScrollToSelection) << "the pane has scrolled and let go of the request";
}

TEST_F(AnimationEditorSkeletonTest, ASelectionFromElsewhereOpensTheTreeDownToIt)
{
	const auto Pane = InWindow([this] { Editor.DrawSkeleton(Session, View); });
	Imgui.RunFrames(2, Pane);
	// Only the root opens by itself: the second row is Spine, nothing below it shows.
	Imgui.Click(SkeletonRowCentre(4, 120.0f), Pane);
	// Row 4 is empty while the tree is folded, so the click selects nothing.
	EXPECT_EQ(Editor.SelectedNode, -1);

	Editor.SelectNode(3);
	Imgui.RunFrames(2, Pane);
	// Hips, Spine, LeftArm, LeftHand, Head: the path to the hand is open.
	Imgui.Click(SkeletonRowCentre(4, 120.0f), Pane);
	// With the tree fully open the rows follow the order of the table, so row 4 is node 4 and row
	// 2 is node 2.
	EXPECT_EQ(Editor.SelectedNode, 4);
	Imgui.Click(SkeletonRowCentre(2, 120.0f), Pane);
	EXPECT_EQ(Editor.SelectedNode, 2);
}

TEST_F(AnimationEditorSkeletonTest, TheKeyButtonAndADragOfAFieldEachMakeOneKeyAtTheSnappedPlayhead)
{
	Editor.SelectNode(2);
	const auto Pane = InWindow([this] { Editor.DrawNodeTransform(Session, View); });
	Imgui.RunFrames(2, Pane);
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float Frame = ImGui::GetFrameHeight();
	const float LineStep = Frame + Style.ItemSpacing.y;
	const float FirstRow = ImGui::GetFontSize() + Style.ItemSpacing.y;
	const std::size_t Steps = Editor.EditModel.UndoStack.size();

	// The key and unkey buttons are squares at the right edge, key first. With 19 px frames and 8
	// px spacing their centres lie at x = 563.5 and 590.5.
	Imgui.Click(ImVec2(PaneWidth - 2.0f * Frame - Style.ItemSpacing.x + Frame * 0.5f, FirstRow + Frame * 0.5f), Pane);
	const FAnimationChannel* Position = Channel(2, EAnimationPath::Translation);
	ASSERT_NE(Position, nullptr) << "the key button keyed the position";
	EXPECT_EQ(Position->Times, std::vector<float>{0.5f}) << "0.51 s snaps to frame 15 at 30 frames per second";
	EXPECT_EQ(glm::vec3(Position->Values[0]), Skeleton[2].Local) << "the key holds the value shown";
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 1);

	const ImVec2 Unkey(PaneWidth - Frame + Frame * 0.5f, FirstRow + Frame * 0.5f);
	Imgui.Click(Unkey, Pane);
	EXPECT_EQ(Channel(2, EAnimationPath::Translation), nullptr) << "removing the only key removes the channel";
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 2);
	Imgui.Click(Unkey, Pane);
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 2) << "without a key at the playhead unkey does nothing";
	// Back to Steps + 1, which is why the drag below ends at Steps + 2 again.
	ASSERT_TRUE(Editor.EditModel.Undo().bOk);
	ASSERT_NE(Channel(2, EAnimationPath::Translation), nullptr) << "undo brings the key back";

	// Three fields share the width: (600 - 2 x 8) / 3 is about 194.7 px each, and X is the first.
	const float FieldWidth = (PaneWidth - 2.0f * Style.ItemSpacing.x) / 3.0f;
	// The position's button row and fields come first, then the rotation's button row and its
	// fields, three lines down from the first.
	const float RotationFields = FirstRow + 3.0f * LineStep + Frame * 0.5f;
	Imgui.Drag(ImVec2(FieldWidth * 0.5f, RotationFields), ImVec2(FieldWidth * 0.5f + 40.0f, RotationFields), Pane, 5);
	const FAnimationChannel* Rotation = Channel(2, EAnimationPath::Rotation);
	ASSERT_NE(Rotation, nullptr) << "dragging the X angle keyed the rotation";
	EXPECT_EQ(Rotation->Times, std::vector<float>{0.5f});
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 2) << "the drag is one undo step";
	// The key stores x, y, z, w; glm::quat takes w first.
	const glm::vec4 Q = Rotation->Values[0];
	EXPECT_NEAR(glm::length(Q), 1.0f, 1e-5f);
	const glm::vec3 Angles = QuaternionToEulerDegrees(glm::quat(Q.w, Q.x, Q.y, Q.z));
	EXPECT_GT(Angles.x, 5.0f) << "a drag to the right turns about X";
	EXPECT_NEAR(Angles.y, 0.0f, 1e-3f);
	EXPECT_FALSE(Editor.bRotationEditing) << "the release ends the rotation edit";
}

TEST_F(AnimationEditorSkeletonTest, PreviewClicksPickNodesAndDragsTurnTheCameraUnlessTheyStartOnANode)
{
	Imgui.RunFrames(2, Preview());
	EXPECT_EQ(Editor.PreviewWidth, static_cast<std::uint32_t>(PaneWidth));
	EXPECT_EQ(Editor.PreviewHeight, static_cast<std::uint32_t>(PaneHeight));
	Imgui.Click(NodeOnScreen(4), Preview());
	EXPECT_EQ(Editor.SelectedNode, 4);
	EXPECT_TRUE(Editor.bScrollToSelection) << "the tree scrolls to a node picked in the preview";

	const float Yaw = Editor.OrbitCamera.Yaw;
	Imgui.Drag(NodeOnScreen(3), ImVec2(NodeOnScreen(3).x, NodeOnScreen(3).y + 60.0f), Preview());
	EXPECT_EQ(Editor.SelectedNode, 3);
	EXPECT_EQ(Editor.OrbitCamera.Yaw, Yaw) << "a drag that starts on a node selects it and does not turn";

	// The drag is level, so it is the yaw that has to change and not just the pitch.
	Imgui.Drag(ImVec2(20.0f, 20.0f), ImVec2(60.0f, 20.0f), Preview());
	EXPECT_NE(Editor.OrbitCamera.Yaw, Yaw) << "a left drag from empty space turns";
	const float Turned = Editor.OrbitCamera.Yaw;
	// Starts on a node on purpose: button 1, the right one, turns the camera where a left drag
	// would select.
	Imgui.Drag(NodeOnScreen(0), ImVec2(NodeOnScreen(0).x - 40.0f, NodeOnScreen(0).y), Preview(), 4, 1);
	EXPECT_NE(Editor.OrbitCamera.Yaw, Turned) << "a right drag always turns";

	const float Distance = Editor.OrbitCamera.Distance;
	Imgui.Scroll(ImVec2(300.0f, 200.0f), 1.0f, Preview());
	EXPECT_NEAR(Editor.OrbitCamera.Distance, Distance * 0.9f, 1e-4f);
	Imgui.TapKey(GLFW_KEY_F, Preview());
	// The expected distance comes from a new camera focused on a sphere of radius 1 at the origin.
	// The angles are not compared.
	FOrbitCamera Framed;
	Framed.FocusOn(glm::vec3(0.0f), 1.0f, Editor.PreviewFieldOfView);
	EXPECT_NEAR(Editor.OrbitCamera.Distance, Framed.Distance, 1e-4f) << "F frames the unit sphere again";
}

TEST_F(AnimationEditorSkeletonTest, WERChooseTheGizmoModeOnlyWithoutCtrl)
{
	Imgui.RunFrames(2, Preview());
	Imgui.MoveMouse(ImVec2(300.0f, 200.0f));
	Imgui.TapKey(GLFW_KEY_E, Preview());
	EXPECT_EQ(Editor.Gizmo.Mode, EGizmoMode::Rotate);
	Imgui.TapKey(GLFW_KEY_R, Preview());
	EXPECT_EQ(Editor.Gizmo.Mode, EGizmoMode::Scale);
	// Scale must stay although W alone means Move, as the last tap without Ctrl shows.
	Imgui.SetModifiers(true, false);
	Imgui.TapKey(GLFW_KEY_W, Preview());
	EXPECT_EQ(Editor.Gizmo.Mode, EGizmoMode::Scale) << "Ctrl+W belongs to another shortcut";
	Imgui.SetModifiers(false, false);
	Imgui.TapKey(GLFW_KEY_W, Preview());
	EXPECT_EQ(Editor.Gizmo.Mode, EGizmoMode::Move);
}

// LeftArm rests at (0.5, 0.3, 0) from the spine and at (0.5, 0.8, 0) in the model. Dragging half a
// unit along x must key about (1.0, 0.3, 0); a y of 0.8 would mean that the model position was
// stored.
TEST_F(AnimationEditorSkeletonTest, AGizmoDragKeysTheNodeInItsParentsSpaceAsOneUndoStep)
{
	Editor.SelectNode(2);
	Imgui.RunFrames(2, Preview());
	const FViewBasis Basis = GetPreviewBasis();
	const glm::vec3 Centre = glm::vec3(Editor.ModelMatrix * View.Nodes[2].World[3]);
	const float Length = FGizmo::GetHandleLength(Basis, Centre, SkeletonGizmoPixels);
	glm::vec2 Start(0.0f);
	glm::vec2 Further(0.0f);
	// Grabs the x handle at 0.7 of its length and lets go 0.5 units further along the same axis,
	// both points turned into pixels.
	ASSERT_TRUE(ProjectToViewport(Basis, Centre + glm::vec3(0.7f * Length, 0.0f, 0.0f), Start));
	ASSERT_TRUE(ProjectToViewport(Basis, Centre + glm::vec3(0.7f * Length + 0.5f, 0.0f, 0.0f), Further));
	const std::size_t Steps = Editor.EditModel.UndoStack.size();

	Imgui.Drag(ImVec2(Start.x, Start.y), ImVec2(Further.x, Further.y), Preview(), 6);
	const FAnimationChannel* Position = Channel(2, EAnimationPath::Translation);
	ASSERT_NE(Position, nullptr) << "dragging the x handle keyed the position";
	EXPECT_EQ(Position->Times, std::vector<float>{0.5f});
	EXPECT_NEAR(Position->Values[0].x, Skeleton[2].Local.x + 0.5f, 0.05f) << "the node moved with the mouse";
	EXPECT_NEAR(Position->Values[0].y, Skeleton[2].Local.y, 1e-4f) << "keyed relative to the spine, not the model";
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 1) << "the whole drag is one step";
	EXPECT_EQ(Editor.Gizmo.ActiveAxis, -1) << "the release ends the drag";
	EXPECT_EQ(Editor.OrbitCamera.Yaw, FOrbitCamera().Yaw) << "a handle drag does not turn the camera";

	EXPECT_TRUE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), GizmoAxisColors[1])) << "the handles";

	// While a blend space plays there is no clip to key: no handles, and the same drag changes nothing.
	Session.Registry.Get<FAnimationComponent>(Editor.Target).BlendSpace = "Move";
	Imgui.RunFrame(Preview());
	EXPECT_FALSE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), GizmoAxisColors[1]));
	// A key would add a step here; Steps + 1 is still the first drag's.
	Imgui.Drag(ImVec2(Start.x, Start.y), ImVec2(Further.x, Further.y + 30.0f), Preview(), 6);
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 1);
}

TEST_F(AnimationEditorSkeletonTest, TheOverlayDrawsBonesNodesAndNamesAsSwitchedAndTheImageOnlyWhenReady)
{
	// ImGui just carries the id into its draw commands, so a made-up value is enough to search
	// for.
	const ImTextureID Picture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(0x5150));
	bool bReady = false;
	// Takes bReady by reference, so setting it later changes what the same pane draws.
	const auto Pane = InWindow([&] { Editor.DrawPreview(Session, View, Picture, bReady); });
	const auto UsesPicture = [&]
	{
		const ImDrawList& List = *Imgui.FindWindowDrawList("Pane");
		return std::any_of(List.CmdBuffer.begin(), List.CmdBuffer.end(),
		                   [&](const ImDrawCmd& Command) { return Command.TextureId == Picture; });
	};
	// These must equal the overlay's own colours, since the draw list is searched for them.
	const ImU32 Bone = IM_COL32(120, 190, 255, 140);
	const ImU32 Accent = IM_COL32(255, 160, 40, 255);
	const ImU32 Name = IM_COL32(255, 255, 255, 230);
	Editor.SelectNode(1);
	Imgui.MoveMouse(ImVec2(5.0f, 5.0f));
	Imgui.RunFrames(2, Pane);
	EXPECT_FALSE(UsesPicture()) << "a target without this frame's image is not shown";
	EXPECT_TRUE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Bone));
	EXPECT_TRUE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Accent)) << "the selected node";
	EXPECT_TRUE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Name)) << "the selected node's name";

	bReady = true;
	Editor.bShowBones = false;
	Editor.SelectNode(-1);
	Imgui.RunFrame(Pane);
	EXPECT_TRUE(UsesPicture());
	EXPECT_FALSE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Bone));
	EXPECT_FALSE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Accent));
	EXPECT_FALSE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Name)) << "no node drawn, no name";

	// Names need their nodes drawn, so the bones are switched on again too.
	Editor.bShowBones = true;
	Editor.bShowNames = true;
	Imgui.RunFrame(Pane);
	EXPECT_TRUE(DrawListHasColour(*Imgui.FindWindowDrawList("Pane"), Name)) << "every node's name";
}
