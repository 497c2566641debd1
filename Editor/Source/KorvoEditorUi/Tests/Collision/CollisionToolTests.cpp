/*
 * Drives the collision tool through simulated ImGui frames, mouse and keys, and checks the shapes,
 * selection, undo steps and files that result. The fixture saves a sphere and a convex for a cube
 * model, opens the tool on it and draws a few frames; tests then act on the tool's state or on
 * screen points projected from model space. Input and state changes show their effect once frames
 * have run, so most steps are followed by a draw. The later tests read the drawn words back to
 * check layout, and rewrite the collision file behind the tool's back to check saving.
 */
#include "KorvoEditorUi/Collision/CollisionTool.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/CompiledCollision.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/EditorLook.h"
#include "Shell/LayoutKeys.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"
#include "Collision/CubeModel.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Holds one opened tool with everything it works on. A failed ASSERT in SetUp keeps the test body
// from running, so tests may rely on sphere 0, convex 0 and the open model being there.
class CollisionToolTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write("Models/Cube.gltf", CubeModel);
		Session.CollisionLibrary = std::make_shared<FCollisionLibrary>(Content.Get());
		FCollisionSet Set;
		FCollisionSphere Sphere;
		// The sphere spans z from -0.95 to -0.65, clear of the convex, which ends at z = -0.5.
		Sphere.Center = glm::vec3(0.0f, 0.0f, -0.8f);
		Sphere.Radius = 0.15f;
		Set.Spheres.push_back(Sphere);
		FCollisionConvex Convex;
		for (int I = 0; I < 8; ++I)
		{
			Convex.Vertices.emplace_back((I & 1) ? 0.5f : -0.5f, (I & 2) ? 0.5f : -0.5f, (I & 4) ? 0.5f : -0.5f);
		}
		Set.Convexes.push_back(Convex);
		// Saved before Open, which takes its starting shapes from the library.
		ASSERT_TRUE(Session.CollisionLibrary->Save("Models/Cube.gltf", Set).bOk);
		const TResult<FEntity> Made = Session.CreateWithComponents("Cube", {"Transform", "Model"});
		ASSERT_TRUE(Made.bOk) << Made.Error;
		Entity = Made.Value;
		Session.Registry.Get<FModelComponent>(Entity).Asset = "Models/Cube.gltf";
		ASSERT_TRUE(Tool.Open(Session, Entity, Content.Get())) << Tool.OpenError;
		Imgui.RunFrames(3, Draw);
	}

	// Where a model-space point of the set shows on the screen.
	ImVec2 ScreenOf(const glm::vec3& ModelPoint) const
	{
		glm::vec2 P(0.0f);
		// The point goes from model space to world space, then to a position within the preview,
		// and PreviewOrigin shifts that to the screen. The result holds for the current camera and
		// layout only, so take it again after either changes.
		const glm::vec3 World = glm::vec3(ComposeTransform(Tool.ModelTransform) * glm::vec4(ModelPoint, 1.0f));
		EXPECT_TRUE(ProjectToViewport(Tool.PreviewBasis, World, P));
		return ImVec2(Tool.PreviewOrigin.x + P.x, Tool.PreviewOrigin.y + P.y);
	}

	// A live reference into the first convex: copy a corner before a drag to compare it
	// afterwards, and don't call this once the convex is deleted.
	const std::vector<glm::vec3>& Corners() const { return Tool.Editor.Collision.Convexes[0].Vertices; }

	FTempFolder Content;
	FEditorSession Session;
	FEntity Entity;
	FCollisionTool Tool;
	FImguiFixture Imgui;
	// Run once for each simulated frame. It captures the fixture, so changes a test makes to Tool
	// or Session show in the next frame.
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Tool.DrawPanel(Session, nullptr, false);
	};
};

ImVec2 Offset(ImVec2 P, float Dx, float Dy)
{
	return ImVec2(P.x + Dx, P.y + Dy);
}
} // namespace

TEST_F(CollisionToolTest, OpenStartsFromTheLibraryAndRefusesWhatHasNoFile)
{
	// The saved set has a sphere and a convex; opening selects the sphere.
	EXPECT_EQ(Tool.Editor.Selection, (FCollisionShapeRef{ECollisionShapeKind::Sphere, 0}));
	// ImGui takes a window's identity from the part after ###, so the model path in the title can
	// change while the window stays the same one.
	EXPECT_NE(Imgui.FindWindow("Collision Editor - Models/Cube.gltf###CollisionEditor"), nullptr);

	// A second tool, so that the refused calls leave the one opened by the fixture alone.
	FCollisionTool Other;
	EXPECT_FALSE(Other.Open(Session, FEntity(), Content.Get()));
	EXPECT_EQ(Other.OpenError, "Select an object with a model first.");
	Session.Registry.Get<FModelComponent>(Entity).Asset = "builtin:cube";
	EXPECT_FALSE(Other.Open(Session, Entity, Content.Get()));
	EXPECT_EQ(Other.OpenError, "The built-in model \"builtin:cube\" has no file to keep collision in. Use a Box, "
	                           "Sphere or Capsule collider, or an imported model.");
}

TEST_F(CollisionToolTest, ShapesCornersAndEdgesArePickedByTheirPixelRadii)
{
	// ImGui floors the mouse to whole pixels, so the test looks for whole-pixel positions at a
	// measured distance outside the convex's edge from corner 0 to corner 2, near its middle.
	const ImVec2 A = ScreenOf(Corners()[0]);
	const ImVec2 B = ScreenOf(Corners()[2]);
	const ImVec2 Centre = ScreenOf(glm::vec3(0.0f));
	const glm::vec2 Start(A.x, A.y);
	const glm::vec2 End(B.x, B.y);
	// Turning the edge direction (x, y) into (-y, x) gives a perpendicular: an edge along (0, 10)
	// yields (-1, 0) once normalized.
	glm::vec2 Normal = glm::normalize(glm::vec2(-(End - Start).y, (End - Start).x));
	const glm::vec2 Middle = (Start + End) * 0.5f;
	// The perpendicular may point into the convex; it is flipped when it faces the centre, so the
	// probes walk outwards, away from the other edges.
	if (glm::dot(Normal, Middle - glm::vec2(Centre.x, Centre.y)) < 0.0f)
	{
		Normal = -Normal;
	}
	// Walks outwards in steps of 0.05 pixels and measures the distance again after flooring,
	// because flooring can move a point by almost a pixel on each axis. The range excludes Low and
	// includes High.
	const auto AtEdgeDistance = [&](float Low, float High)
	{
		for (float Step = 0.0f; Step < 14.0f; Step += 0.05f)
		{
			const glm::vec2 P = glm::floor(Middle + Normal * Step);
			const float D = DistanceToSegment(P, Start, End);
			if (D > Low && D <= High)
			{
				return ImVec2(P.x, P.y);
			}
		}
		ADD_FAILURE() << "no pixel between " << Low << " and " << High;
		return ImVec2(0.0f, 0.0f);
	};
	// The sphere is still selected from opening, so an empty selection proves that this click was
	// handled and hit nothing. With the next click, between 8 and 9 pixels away, it pins the shape
	// radius at about 9 pixels.
	Imgui.Click(AtEdgeDistance(9.05f, 9.9f), Draw);
	ASSERT_EQ(Tool.Editor.Selection, FCollisionShapeRef()) << "beyond the shape radius the click is empty";
	Imgui.Click(AtEdgeDistance(8.0f, 9.0f), Draw);
	ASSERT_EQ(Tool.Editor.Selection, (FCollisionShapeRef{ECollisionShapeKind::Convex, 0}));

	Tool.bVertexMode = true;
	Imgui.RunFrame(Draw);
	const ImVec2 Corner7 = ScreenOf(Corners()[7]);
	const auto AtCornerDistance = [&](float Low, float High)
	{
		const glm::vec2 C(Corner7.x, Corner7.y);
		for (float Step = 0.0f; Step < 14.0f; Step += 0.05f)
		{
			// Screen y grows downwards, so this probes straight up from corner 7. The distance is
			// measured after flooring, as for the edge.
			const glm::vec2 P = glm::floor(C + glm::vec2(0.0f, -Step));
			const float D = glm::length(P - C);
			if (D > Low && D <= High)
			{
				return ImVec2(P.x, P.y);
			}
		}
		ADD_FAILURE() << "no pixel between " << Low << " and " << High;
		return ImVec2(0.0f, 0.0f);
	};
	// The miss comes before the hit, so the empty list can't be left over from a selection made
	// here. The two clicks pin the corner radius at about 10 pixels.
	Imgui.Click(AtCornerDistance(10.05f, 10.9f), Draw);
	EXPECT_TRUE(Tool.Editor.SelectedVertices.empty()) << "beyond the corner radius";
	Imgui.Click(AtCornerDistance(9.0f, 10.0f), Draw);
	EXPECT_EQ(Tool.Editor.SelectedVertices, (std::vector<std::int32_t>{7}));
	EXPECT_TRUE(Tool.Editor.UndoStack.empty()) << "a click without a move makes no step";

	// Corner 7 is dropped first, so that the pair {0, 2} expected at the end can come only from
	// the edge click.
	Tool.Editor.ClearVertexSelection();
	Imgui.RunFrame(Draw);
	// Corner mode has a tighter radius for edges, about 7 pixels, than the 9 for whole shapes.
	// This click falls between the two: too far to take the edge's corners, near enough to the
	// wireframe to keep the convex selected.
	Imgui.Click(AtEdgeDistance(7.05f, 7.9f), Draw);
	EXPECT_TRUE(Tool.Editor.SelectedVertices.empty()) << "beyond the edge radius";
	EXPECT_EQ(Tool.Editor.Selection.Kind, ECollisionShapeKind::Convex) << "a click on its own wireframe keeps it";
	Imgui.Click(AtEdgeDistance(6.0f, 7.0f), Draw);
	EXPECT_EQ(Tool.Editor.SelectedVertices, (std::vector<std::int32_t>{0, 2})) << "within the edge radius";
}

TEST_F(CollisionToolTest, ACornerDragSnapsToTheModelAndIsOneUndoStep)
{
	Tool.Editor.Select({ECollisionShapeKind::Convex, 0});
	Tool.bVertexMode = true;
	// Both corners are selected but only corner 0 is grabbed; corner 1 has to follow by the same
	// amount.
	Tool.Editor.SelectVertices({0, 1});
	Imgui.RunFrame(Draw);
	const glm::vec3 Before1 = Corners()[1];
	const ImVec2 From = ScreenOf(Corners()[0]);
	// The release point is about 6.4 pixels from the model's corner (5 across, 4 up), so an exact
	// landing there can come only from snapping.
	const ImVec2 To = Offset(ScreenOf(glm::vec3(-1.0f, -1.0f, -1.0f)), 5.0f, -4.0f);
	Imgui.Drag(From, To, Draw, 6);
	Imgui.RunFrame(Draw);
	EXPECT_EQ(Corners()[0], glm::vec3(-1.0f, -1.0f, -1.0f)) << "snapped onto the model's corner";
	// Corner 0 goes from -0.5 to -1 on each axis, so corner 1 goes from (0.5, -0.5, -0.5) to (0,
	// -1, -1).
	const glm::vec3 Moved = Corners()[1] - Before1;
	EXPECT_NEAR(Moved.x, -0.5f, 1e-5f);
	EXPECT_NEAR(Moved.y, -0.5f, 1e-5f);
	EXPECT_NEAR(Moved.z, -0.5f, 1e-5f);
	// The drag runs over several frames, yet the whole gesture must be a single step, which one
	// Undo takes back.
	EXPECT_EQ(Tool.Editor.UndoStack.size(), 1u);
	EXPECT_TRUE(Tool.HasUnsavedEdits());
	Tool.Editor.Undo();
	EXPECT_EQ(Corners()[0], glm::vec3(-0.5f));

	// Without snapping the corner stays on the plane through it that faces the camera.
	Tool.bSnapToModel = false;
	Tool.Editor.ClearVertexSelection();
	Imgui.RunFrame(Draw);
	Imgui.Drag(ScreenOf(Corners()[0]), Offset(ScreenOf(Corners()[0]), 30.0f, 0.0f), Draw, 3);
	EXPECT_NE(Corners()[0], glm::vec3(-0.5f));
	// A zero dot product with the view direction means that the corner moved sideways or up and
	// down as seen by the camera, but neither nearer nor farther.
	EXPECT_NEAR(glm::dot(Corners()[0] - glm::vec3(-0.5f), Tool.PreviewBasis.Forward), 0.0f, 1e-4f);
	// Undo emptied the stack above, so the one step here is the second drag.
	EXPECT_EQ(Tool.Editor.UndoStack.size(), 1u);
}

TEST_F(CollisionToolTest, DeleteInCornerModeWithoutCornersKeepsTheShape)
{
	Tool.Editor.Select({ECollisionShapeKind::Convex, 0});
	Tool.bVertexMode = true;
	// No click precedes the key press, so the focus flag is set by hand.
	Tool.bWindowFocused = true;
	Imgui.RunFrame(Draw);
	Imgui.TapKey(GLFW_KEY_DELETE, Draw);
	EXPECT_EQ(Tool.Editor.Collision.Convexes.size(), 1u);
	// The same key outside corner mode deletes the selected shape, which shows that the first
	// press was held back by the mode and not lost on the way.
	Tool.bVertexMode = false;
	Imgui.TapKey(GLFW_KEY_DELETE, Draw);
	EXPECT_TRUE(Tool.Editor.Collision.Convexes.empty());
}

// Over the preview, on Colemak, R with AltGr (a dead key there, typing no character) and W with
// Left Alt choose no gizmo mode; R alone chooses Scale, through the real input queue.
TEST_F(CollisionToolTest, ALetterWithAltGrOrAltChoosesNoGizmoMode)
{
	struct FCase
	{
		const char* Name;
		std::initializer_list<int> Modifiers;
		const char* Label;
		EGizmoMode Expected;
	};
	const FCase Cases[] = {
	    {"AltGr and R", {GLFW_KEY_RIGHT_ALT}, "r", EGizmoMode::Rotate},
	    {"Alt and W", {GLFW_KEY_LEFT_ALT}, "w", EGizmoMode::Rotate},
	    {"R", {}, "r", EGizmoMode::Scale},
	};
	for (const FCase& Case : Cases)
	{
		// Each case starts from Rotate, so an expected Rotate means that the chord changed
		// nothing.
		Tool.Gizmo.Mode = EGizmoMode::Rotate;
		Tool.bWindowFocused = true;
		FTimedInput Input(Imgui, 1.0 / 30.0);
		// GLFW key codes name positions on a US keyboard. Colemak has its R where the US layout
		// has S, so the key is looked up by its label and not taken as GLFW_KEY_R.
		Input.Queue.Letters = ColemakLayoutKeys.GetLetters();
		// The pointer is brought over the preview first, and the queue is run to its end before
		// the chord is sent.
		Input.Move(ScreenOf(glm::vec3(0.0f, 0.9f, 0.9f)), Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		Input.Chord(Case.Modifiers, ColemakLayoutKeys.FindKey(Case.Label), Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Tool.Gizmo.Mode, Case.Expected) << Case.Name;
	}
}

TEST_F(CollisionToolTest, OpeningAnotherModelWithUnsavedEditsAsksFirst)
{
	ASSERT_TRUE(Tool.Editor.AddBox().bOk);
	// Opening the same entity again is enough to be refused: the unsaved box decides, not a
	// difference in path. The question itself appears as a window in the frames drawn next.
	EXPECT_FALSE(Tool.Open(Session, Entity, Content.Get()));
	EXPECT_EQ(Tool.Editor.Collision.Boxes.size(), 1u) << "the edits are still there";
	Imgui.RunFrames(2, Draw);
	EXPECT_NE(Imgui.FindWindow("Unsaved collision"), nullptr);
	EXPECT_TRUE(Tool.SaveForExit());
	EXPECT_FALSE(Tool.HasUnsavedEdits());
	// Saving must reach the library that the session shares, not just clear the unsaved state.
	EXPECT_EQ(Session.CollisionLibrary->Find("Models/Cube.gltf")->Set.Boxes.size(), 1u);
}

TEST_F(CollisionToolTest, TheOpenModelFollowsMovesSoUnsavedEditsSaveAsItsCollision)
{
	ASSERT_TRUE(Tool.Editor.AddBox().bOk);
	// The folder moves on disk first, as the tool is only told of the move and expects the model
	// and its collision file at the new place when it saves.
	std::filesystem::rename(Content.Get() / "Models", Content.Get() / "Props");
	// Replacing the bare prefix would turn Models/Cube.gltf into Models/Other.gltf, a file nobody
	// moved. A path matches only as a whole or up to a folder separator.
	Tool.FollowPathChange("Models/Cube.gl", "Models/Other.gl");
	EXPECT_EQ(Tool.Editor.ModelPath, "Models/Cube.gltf") << "a name that only shares a prefix";
	// A folder move changes the front of the path and keeps the rest: Models/Cube.gltf becomes
	// Props/Cube.gltf.
	Tool.FollowPathChange("Models", "Props");
	EXPECT_EQ(Tool.Editor.ModelPath, "Props/Cube.gltf");
	// An empty new path stands for a deletion.
	Tool.FollowPathChange("Props/Cube.gltf", "");
	EXPECT_EQ(Tool.Editor.ModelPath, "Props/Cube.gltf") << "a deletion keeps the edits where they were";
	FCollisionPreviewRequest Request;
	ASSERT_TRUE(Tool.GetPreviewRequest(Request));
	EXPECT_EQ(Request.ModelPath, "Props/Cube.gltf");

	EXPECT_TRUE(Tool.SaveForExit());
	const std::shared_ptr<const FCompiledCollision> Saved = Session.CollisionLibrary->Find("Props/Cube.gltf");
	ASSERT_NE(Saved, nullptr);
	EXPECT_EQ(Saved->Set.Boxes.size(), 1u);
}

// Two drags of the selected sphere's radius are two undo steps and a typed radius a third.
TEST_F(CollisionToolTest, EachDragAndEachTypedValueOfADetailsFieldIsAStep)
{
	Tool.Editor.Select({ECollisionShapeKind::Sphere, 0});
	Imgui.RunFrames(2, Draw);
	ImGuiWindow* Details = nullptr;
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		// ImGui names a child window after its parent, then a slash, its own name and an id, so
		// the pane is found by the middle part of its name. Inactive windows stay in the list and
		// are passed over.
		Details = Window->Active && std::string_view(Window->Name).find("/Details_") != std::string_view::npos
		              ? Window
		              : Details;
	}
	ASSERT_NE(Details, nullptr);
	// Rebuilds the field's ImGui id from the pane's id, the Details scope and the field's own
	// label. Renaming either in the tool, or nesting the field deeper, makes the search below find
	// nothing.
	const ImGuiID Radius = ImHashStr("##Radius", 0, ImHashStr("Details", 0, Details->ID));
	// Down the right of the pane, where the fields stand after their labels.
	const std::optional<ImVec2> Point = FindItemPoint(Imgui, Draw, Radius, Details->Pos.x + Details->Size.x - 60.0f,
	                                                  Details->Pos.y, Details->Pos.y + Details->Size.y);
	ASSERT_TRUE(Point.has_value());
	const auto RadiusNow = [&]()
	{
		return Tool.Editor.Collision.Spheres[0].Radius;
	};
	// Counted before the first drag, so that only the steps made from here on are checked.
	const std::size_t Steps = Tool.Editor.UndoStack.size();
	Imgui.Drag(*Point, ImVec2(Point->x + 60.0f, Point->y), Draw, 8);
	// The idle frames keep the two gestures apart: two quick presses on the same point would be a
	// double-click, which opens an ImGui drag field for typing.
	Imgui.RunFrames(30, Draw);
	const float AfterFirst = RadiusNow();
	Imgui.Drag(*Point, ImVec2(Point->x + 60.0f, Point->y), Draw, 8);
	Imgui.RunFrames(30, Draw);
	const float AfterSecond = RadiusNow();
	ASSERT_GT(AfterSecond, AfterFirst);
	// Ctrl+click opens an ImGui drag field for typing. The modifier is released before the digits,
	// so that they arrive as plain text.
	Imgui.SetModifiers(true, false);
	Imgui.Click(*Point, Draw);
	Imgui.SetModifiers(false, false);
	Imgui.TypeText("2", Draw);
	Imgui.TypeText("5", Draw);
	Imgui.TapKey(GLFW_KEY_ENTER, Draw);
	Imgui.RunFrames(2, Draw);
	// Two characters are typed but only Enter completes the value, so the change from AfterSecond
	// to 25 is one step.
	EXPECT_EQ(RadiusNow(), 25.0f);
	EXPECT_EQ(Tool.Editor.UndoStack.size(), Steps + 3);
	Tool.Editor.Undo();
	EXPECT_EQ(RadiusNow(), AfterSecond);
	Tool.Editor.Undo();
	EXPECT_EQ(RadiusNow(), AfterFirst);
}

// The window at its first-use size on the smallest main window and the default one: the hints
// of the preview and of the Details pane wrap within their panes, whole, whatever is selected.
TEST_F(CollisionToolTest, TheHintsWrapWithinTheirPanes)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	// A skip raised inside a helper returns from that helper only, so the test has to look for it
	// and leave by itself.
	if (IsSkipped())
	{
		return;
	}
	// Arrange puts the tool into the state to draw. The hints are written as words joined by
	// single spaces, which is how the drawn words are put together below.
	struct FCase
	{
		const char* Name;
		std::function<void()> Arrange;
		std::vector<std::string> Hints;
	};
	const std::vector<FCase> Cases = {
	    {"nothing selected",
	     [this]
	     {
		     Tool.bVertexMode = false;
		     Tool.Editor.Selection = FCollisionShapeRef{};
	     },
	     {"Give an object a Collider with Shape \"Mesh\" to use these shapes in the game.",
	      "LMB select / drag handles RMB or LMB on empty: turn MMB: slide wheel: zoom F: focus V: corners"}},
	    {"a convex in corner mode",
	     [this]
	     {
		     Tool.Editor.Select(FCollisionShapeRef{ECollisionShapeKind::Convex, 0});
		     Tool.bVertexMode = true;
	     },
	     {"LMB corner/edge: select and drag Shift add Ctrl toggle Del delete V done RMB: turn wheel: zoom"}},
	};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y << " " << Case.Name);
			Imgui.GetIo().DisplaySize = MainWindow;
			Case.Arrange();
			Imgui.RunFrames(3, Draw);
			// The words of the window and its panes, in reading order.
			std::string Shown;
			// A set, so that a word cut in several places is reported once.
			std::set<std::string> Cut;
			for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
			{
				// ImGui gives each child pane a window and draw list of its own, with a name that
				// begins with the parent's. Matching the start of the name thus takes in the
				// window and its panes.
				if (!Window->Active || !std::string_view(Window->Name)
				                            .starts_with("Collision Editor - Models/Cube.gltf###CollisionEditor"))
				{
					continue;
				}
				for (const std::vector<FDrawnWord>& Line : ReadDrawnLines(*Window->DrawList))
				{
					for (const FDrawnWord& Word : Line)
					{
						// Line ends become plain spaces, so a hint wrapped over several lines
						// still matches as one string, while a missing word breaks the match.
						Shown += Word.Text + " ";
						if (Word.IsCutAtTheSide())
						{
							Cut.insert(Word.Text);
						}
					}
				}
			}
			for (const std::string& Hint : Case.Hints)
			{
				EXPECT_NE(Shown.find(Hint), std::string::npos) << "the hint " << Hint << " shows whole";
			}
			for (const std::string& Word : Cut)
			{
				ADD_FAILURE() << "the word " << Word << " is cut";
			}
		}
	}
}

// At the window's first-use size on the smallest main window and the default one, in the
// editor's font: each field of the Details pane reads with its label before it, whole or cut
// and whole in its tooltip, for every kind of shape, and no word of the pane is cut.
TEST_F(CollisionToolTest, EveryDetailsFieldReadsWithItsLabelBeforeIt)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	if (IsSkipped())
	{
		return;
	}
	// The saved set has neither a box nor a capsule, so both are put straight into the edited set,
	// with their default values.
	Tool.Editor.Collision.Boxes.push_back(FCollisionBox{});
	Tool.Editor.Collision.Capsules.push_back(FCollisionCapsule{});
	struct FCase
	{
		const char* Name;
		FCollisionShapeRef Shape;
		std::vector<FLabelledField> Fields;
	};
	// The sphere's numbers and those of the corner come from SetUp: a radius of 0.15 reads as
	// 0.150.
	const std::vector<FCase> Cases = {
	    {"a box",
	     {ECollisionShapeKind::Box, 0},
	     {{"Center", "0.000 0.000 0.000"}, {"Rotation", "0.0"}, {"Size", "1.000 1.000 1.000"}}},
	    {"a sphere", {ECollisionShapeKind::Sphere, 0}, {{"Center", "0.000 0.000 -0.800"}, {"Radius", "0.150"}}},
	    {"a capsule",
	     {ECollisionShapeKind::Capsule, 0},
	     {{"Center", "0.000"}, {"Rotation", "0.0"}, {"Radius", "0.250"}, {"Total length", "1.500"}}},
	    {"a corner of a convex", {ECollisionShapeKind::Convex, 0}, {{"Corner", "-0.500 -0.500 -0.500"}}},
	};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y << " " << Case.Name);
			Imgui.GetIo().DisplaySize = MainWindow;
			// The pointer is parked outside the window so that no hover state from the previous
			// case remains while the new one is laid out.
			Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
			Tool.Editor.Select(Case.Shape);
			// A convex is read through its selected corner, so corner mode is on for that case
			// only.
			Tool.bVertexMode = Case.Shape.Kind == ECollisionShapeKind::Convex;
			Tool.Editor.SelectedVertices = {0};
			Imgui.RunFrames(3, Draw);
			// Looked up afresh for each case, so that a pane left from an earlier one isn't read.
			ImGuiWindow* Details = nullptr;
			for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
			{
				Details = Window->Active && std::string_view(Window->Name).find("/Details_") != std::string_view::npos
				              ? Window
				              : Details;
			}
			ASSERT_NE(Details, nullptr);
			const FFormReading Read = ReadForm(Imgui, Draw, Details, Case.Fields);
			for (const FLabelledField& Field : Case.Fields)
			{
				EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
				    << Field.Label << " does not stand readably before " << Field.Value;
			}
			for (const std::string& Word : Read.CutWords)
			{
				ADD_FAILURE() << "the word " << Word << " is cut";
			}
		}
	}
}

// The auto-convex popup puts each setting's label before its slider, on both main window sizes.
TEST_F(CollisionToolTest, TheAutoConvexSettingsReadWithTheirLabelsBeforeTheirSliders)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	if (IsSkipped())
	{
		return;
	}
	const std::vector<FLabelledField> Fields = {
	    {"Max hulls", "8"}, {"Max vertices per hull", "32"}, {"Accuracy", "0.50"}};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Imgui.GetIo().DisplaySize = MainWindow;
		Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
		// The flag asks the next drawn frame to open the popup, which therefore needs the frames
		// run below before it can be found.
		Tool.bOpenAutoConvexPopup = true;
		Imgui.RunFrames(3, Draw);
		ImGuiWindow* Popup = Imgui.FindWindow("Auto Convex Collision");
		ASSERT_NE(Popup, nullptr);
		// ImGui remembers windows after they close, so on the second size finding the popup isn't
		// enough: it must be active as well.
		ASSERT_TRUE(Popup->Active);
		const FFormReading Read = ReadFormInView(Imgui, Draw, *Popup, Fields);
		for (const FLabelledField& Field : Fields)
		{
			EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
			    << Field.Label << " does not stand readably before " << Field.Value;
		}
		EXPECT_TRUE(Read.CutWords.empty());
		// Closes the whole popup stack, and the frames after it let the popup go, so that the next
		// size opens it anew.
		ImGui::ClosePopupToLevel(0, false);
		Imgui.RunFrames(2, Draw);
	}
}

// Another program (version control, a script) replaces the cube's collision with a single box.
// A clean editor takes that; under edits, Save never writes over it unasked, whether the change
// came before the Save, was seen first, or landed while the Save ran.
TEST_F(CollisionToolTest, AnotherProgramsChangeIsTakenWhenCleanAndNeverSavedOverUnasked)
{
	// One box and no other shape: a box count of 1 tells this set from the fixture's own, which
	// has no boxes.
	FCollisionSet Theirs;
	Theirs.Boxes.push_back(FCollisionBox{});
	const std::string TheirText = SerializeCollisionSet(Theirs);
	const std::filesystem::path File = Content.Get() / "Models/Cube.gltf.collision";
	const std::string Mine = FTempFolder::Read(File);
	// The tool notices a change on disk in some later frame, so the test draws until the condition
	// holds and gets back whether it did.
	const auto RunUntil = [&](const std::function<bool()>& Done)
	{
		return RunFramesUntil(Imgui, Draw, Done);
	};
	// Brings file and editor back to the starting state before each scenario. The close comes
	// first because Open refuses while there are unsaved edits, and the file is written before
	// Open reads it.
	const auto Reopen = [&]
	{
		Tool.CloseNow();
		Content.Write("Models/Cube.gltf.collision", Mine);
		ASSERT_TRUE(Tool.Open(Session, Entity, Content.Get())) << Tool.OpenError;
		Imgui.RunFrames(2, Draw);
	};
	// Needs the sphere, which the other program's set lacks, so Reopen has to run before it.
	const auto Edit = [&]
	{
		Tool.Editor.Collision.Spheres[0].Radius = 0.3f;
	};
	const std::string Refused = "Content/Models/Cube.gltf.collision was changed on disk by another program, so "
	                            "nothing was written: replace that change or load the file as it is now.";

	// Clean: the editor shows the file as the other program left it.
	Content.Write("Models/Cube.gltf.collision", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Tool.Editor.Collision.Boxes.size() == 1; }));
	EXPECT_FALSE(Tool.HasUnsavedEdits());
	ASSERT_NE(Session.CollisionLibrary->Find("Models/Cube.gltf"), nullptr);
	EXPECT_EQ(Session.CollisionLibrary->Find("Models/Cube.gltf")->Set.Boxes.size(), 1u) << "the game's copy too";

	// The change comes and the user saves an edit before the editor looked.
	Reopen();
	// No frame runs between this write and the Save, so the tool can't have noticed the change;
	// the Save itself must compare the file with what was loaded.
	Content.Write("Models/Cube.gltf.collision", TheirText);
	Edit();
	const FStatus Saved = Tool.SaveToLibrary();
	EXPECT_EQ(Saved.Error, Refused);
	EXPECT_EQ(FTempFolder::Read(File), TheirText) << "the other program's change stands";
	Imgui.RunFrames(2, Draw);
	EXPECT_NE(Imgui.FindWindow(ChangedFilePopup), nullptr) << "Save asks";
	// Taking the disk version drops the edit: the sphere is gone and the single box is there.
	ASSERT_TRUE(Tool.LoadDiskVersion());
	EXPECT_EQ(Tool.Editor.Collision.Boxes.size(), 1u);

	// Seen first: the window says so; replacing it is the user's choice.
	Reopen();
	Edit();
	Content.Write("Models/Cube.gltf.collision", TheirText);
	// Under edits the change is only flagged and the edited shapes stay, unlike in the clean case
	// above.
	ASSERT_TRUE(RunUntil([&] { return Tool.bChangedOnDisk; }));
	EXPECT_TRUE(Tool.HasUnsavedEdits()) << "the edits stay";
	EXPECT_FALSE(Tool.SaveToLibrary());
	// Passing true is the user's consent to replace the other change; the same call without it was
	// refused just before.
	ASSERT_TRUE(Tool.SaveToLibrary(true));
	EXPECT_EQ(FTempFolder::Read(File), SerializeCollisionSet(Tool.Editor.Collision));

	// The other program writes while the Save runs, or takes the file away before it.
	Reopen();
	Edit();
	// The hook runs in the middle of the Save, after the first comparison has passed. The
	// different message shows that the file is compared again just before it is replaced.
	Tool.BeforeReplace = [&]
	{
		Content.Write("Models/Cube.gltf.collision", TheirText);
	};
	EXPECT_EQ(Tool.SaveToLibrary().Error,
	          "Content/Models/Cube.gltf.collision was changed by another program while it was being saved, so "
	          "nothing was written: replace that change or load the file as it is now.");
	// Cleared so that the later Saves in this test don't write the other program's text again.
	Tool.BeforeReplace = nullptr;
	EXPECT_EQ(FTempFolder::Read(File), TheirText);
	Reopen();
	// Saving an empty set removes the file, which would lose the other change just as overwriting
	// does, so it is refused too.
	Tool.Editor.RemoveAll();
	Content.Write("Models/Cube.gltf.collision", TheirText);
	EXPECT_EQ(Tool.SaveToLibrary().Error, Refused) << "removing the file is no exception";
	EXPECT_EQ(FTempFolder::Read(File), TheirText);

	// Seen under edits, which the user then reverts: the clean editor shows the other program's
	// change, as it would have had there been no edits.
	Reopen();
	Edit();
	Content.Write("Models/Cube.gltf.collision", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Tool.bChangedOnDisk; }));
	Tool.RevertEdits();
	EXPECT_FALSE(Tool.HasUnsavedEdits());
	EXPECT_EQ(SerializeCollisionSet(Tool.Editor.Collision), TheirText);
	EXPECT_FALSE(Tool.bChangedOnDisk);
	ASSERT_EQ(Tool.Editor.Collision.Boxes.size(), 1u);
	// A Save without consent succeeds only if the revert also made the disk version the one that
	// later changes are compared with.
	Tool.Editor.Collision.Boxes[0].HalfExtents.x = 2.0f;
	EXPECT_TRUE(Tool.SaveToLibrary()) << "the editor holds the file as it now stands";

	// Deleted under edits: the Log and the window say that Save writes it again, and it does.
	Reopen();
	Edit();
	// A missing file is kept apart from a changed one: it has its own flag, and there is no
	// foreign content to lose.
	std::filesystem::remove(File);
	ASSERT_TRUE(RunUntil([&] { return Tool.bFileMissing; }));
	EXPECT_FALSE(Tool.bChangedOnDisk) << "no question about a change stands";
	EXPECT_EQ(Session.Log.Lines.back().Text, "Content/Models/Cube.gltf.collision is gone: it was deleted or moved. "
	                                         "The file was deleted. Save writes it again.");
	// No consent is needed here, and writing the file again clears the missing flag.
	ASSERT_TRUE(Tool.SaveToLibrary());
	EXPECT_EQ(FTempFolder::Read(File), SerializeCollisionSet(Tool.Editor.Collision));
	EXPECT_FALSE(Tool.bFileMissing);
}
