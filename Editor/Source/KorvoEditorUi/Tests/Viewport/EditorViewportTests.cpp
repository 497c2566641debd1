/*
 * Drives the whole viewport panel through simulated mouse and keyboard frames and checks the
 * session, the camera and the draw list afterwards. FViewportScene ties a session, a camera and an
 * ImGui fixture to one FEditorViewport; the viewport refreshes its view basis and marker index
 * while it draws, so a test changes the scene, runs a frame, and only then projects points or
 * clicks. Helpers find buttons and menu items by sweeping the mouse, and recognise drawn parts by
 * their exact vertex colour. The marker tests also compare the viewport's updated index with one
 * built from scratch.
 */
#include "KorvoEditorUi/Viewport/EditorViewport.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorMarkers.h"
#include "KorvoEditorUi/Viewport/MarkerBadges.h"
#include "KorvoEditorUi/Viewport/MarkerLayout.h"
#include "KorvoRHI/RenderSettings.h"
#include "Shell/EditorLook.h"
#include "Shell/LayoutKeys.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Stands in for the model bounds the viewport asks for: a named asset is a unit cube, and an empty
// name has no box and leaves the outputs alone. Picking, outlines and focusing all measure against
// this cube.
bool UnitBounds(std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)
{
	if (Asset.empty())
	{
		return false;
	}
	OutMin = glm::vec3(-0.5f);
	OutMax = glm::vec3(0.5f);
	return true;
}

// A viewport window of a fixed place and size over a scene of unit cubes, seen by a camera
// looking down -Z from (0, 0, 10).
struct FViewportScene
{
	FImguiFixture Imgui{ImVec2(1000.0f, 700.0f)};
	FEditorSession Session;
	FEditorCamera Camera;
	// The viewport is built from Session and Camera, so they have to be declared before it:
	// members are initialised in declaration order and destroyed in reverse.
	FEditorViewport Viewport{Session, Camera, UnitBounds};
	FImguiFixture::FDrawFunction Draw;

	FViewportScene()
	{
		Camera.SetLookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0));
		// The lambda holds this, so a scene must stay where it was built; tests that need another
		// layout replace Draw as a whole.
		Draw = [this]()
		{
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2(800, 600));
			Viewport.Draw(ImTextureID{}, false);
		};
		// ScreenOf needs the image corner and the basis of a drawn frame, so the scene starts out
		// with frames already run.
		Imgui.RunFrames(2, Draw);
	}

	FEntity AddCube(const glm::vec3& Position)
	{
		// CreateCube also selects the new cube. Tests that need an empty selection clear it
		// afterwards, and others rely on it.
		const FEntity Entity = Session.CreateCube().Value;
		EXPECT_TRUE(Session.SetField(Entity, "Transform", "Position", FFieldValue(Position), false));
		return Entity;
	}

	// The screen point of a world point in the last frame's view.
	ImVec2 ScreenOf(const glm::vec3& Point) const
	{
		glm::vec2 Projected(0.0f);
		EXPECT_TRUE(ProjectToViewport(Viewport.Basis, Point, Projected));
		// The projection is measured from the image's corner, while the mouse works in screen
		// points, so the corner is added.
		return ImVec2(Viewport.ImageMin.x + Projected.x, Viewport.ImageMin.y + Projected.y);
	}

	void ClickWith(ImVec2 Where, bool bShift)
	{
		// Shift is held through the whole click and let go afterwards, so it can't leak into the
		// next one.
		Imgui.SetModifiers(false, bShift);
		Imgui.Click(Where, Draw);
		Imgui.SetModifiers(false, false);
		Imgui.RunFrame(Draw);
	}

	// Presses the x handle of the gizmo at the origin and drags it 50 points along, still held.
	void HoldXHandleDragged()
	{
		// GetHandleLength gives the world length that spans GizmoHandlePixels on screen at that
		// point. Grabbing at 0.7 of it hits the shaft of the handle, away from the centre where
		// the axes meet.
		const float Length = FGizmo::GetHandleLength(Viewport.Basis, glm::vec3(0.0f), GizmoHandlePixels);
		const ImVec2 Grab = ScreenOf({Length * 0.7f, 0, 0});
		Imgui.MoveMouse(Grab);
		// A frame with the mouse resting on the handle comes before the press, so hovering and
		// pressing aren't squeezed into one frame.
		Imgui.RunFrame(Draw);
		Imgui.SetMouseButton(0, true);
		Imgui.RunFrame(Draw);
		Imgui.MoveMouse(ImVec2(Grab.x + 50.0f, Grab.y));
		// The button is still down on return; the caller has to release it.
		Imgui.RunFrames(2, Draw);
	}

	FGizmoTransform Read(FEntity Entity) const
	{
		FGizmoTransform Transform;
		EXPECT_TRUE(Session.GetTransform(Entity, Transform));
		return Transform;
	}
};

// Every place of an index, by entity id, as text: two indexes that hold the same places read
// the same, however their chunks cut them.
std::string ListPlaces(const FMarkerIndex& Index)
{
	std::vector<FMarkerPlace> Places;
	for (const FMarkerChunk& Chunk : Index.Chunks)
	{
		// How places are split among chunks depends on how the index came about, so they are
		// gathered into one list and sorted before they are compared.
		Places.insert(Places.end(), Chunk.Places.begin(), Chunk.Places.end());
	}
	std::sort(Places.begin(), Places.end(),
	          [](const FMarkerPlace& A, const FMarkerPlace& B) { return A.Entity.Id < B.Entity.Id; });
	std::ostringstream Text;
	for (const FMarkerPlace& Place : Places)
	{
		Text << Place.Entity.Id << ":" << Place.Entity.Generation << " kind " << int(Place.Kind) << " at "
		     << Place.Position.x << "," << Place.Position.y << "," << Place.Position.z << " half " << Place.Half.x
		     << "," << Place.Half.y << "," << Place.Half.z << (Place.bArrow ? " arrow" : "") << "\n";
	}
	return Text.str();
}

// A layout's items as text, by entity id, with what each shows and the values drawn from.
std::string ListItems(const FMarkerLayout& Layout)
{
	// Sorted in a copy, since the layout is const and its own order must stay.
	std::vector<FMarkerDraw> Items = Layout.Items;
	std::sort(Items.begin(), Items.end(),
	          [](const FMarkerDraw& A, const FMarkerDraw& B) { return A.Marker.Entity.Id < B.Marker.Entity.Id; });
	std::ostringstream Text;
	for (const FMarkerDraw& Item : Items)
	{
		// The range and size come from the item's marker, so stale values in a layout show up here
		// even when the marker's place is right.
		Text << Item.Marker.Entity.Id << (Item.bBadge ? " badge" : "") << (Item.bExtras ? " extras" : "")
		     << (Item.bSelected ? " selected" : "") << " range " << Item.Marker.Range << "/" << Item.Marker.InnerRange
		     << " size " << Item.Marker.Size.x << "\n";
	}
	return Text.str();
}
} // namespace

// Walks one selection through the rules in order; each click starts from the state the previous
// one left, so the steps can't be rearranged.
TEST(EditorViewportTests, ClicksPickAndSelectWithTheModifierRules)
{
	FViewportScene Scene;
	const FEntity Left = Scene.AddCube({-2, 0, 0});
	const FEntity Right = Scene.AddCube({2, 0, 0});
	// Adding the cubes left one selected, which would hide whether the first click selects
	// anything.
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);
	ASSERT_TRUE(Scene.Viewport.Basis.bValid);

	// z = 0.5 is the front face of the cube, towards the camera.
	Scene.ClickWith(Scene.ScreenOf({-2, 0, 0.5f}), false);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Left});
	Scene.ClickWith(Scene.ScreenOf({2, 0, 0.5f}), true);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), (std::vector<FEntity>{Left, Right}))
	    << "shift adds";
	Scene.ClickWith(Scene.ScreenOf({-2, 0, 0.5f}), true);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Right})
	    << "shift on a selected entity removes it";
	// The cubes reach from y = -0.5 to 0.5, so y = 3 is empty space.
	Scene.ClickWith(Scene.ScreenOf({0, 3, 0}), true);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Right})
	    << "shift on empty space keeps the selection";
	Scene.ClickWith(Scene.ScreenOf({0, 3, 0}), false);
	EXPECT_TRUE(Scene.Session.Selection.GetAll(Scene.Session.Registry).empty()) << "a plain click on nothing clears";

	// A press that moves 4 points before its release is no click.
	const ImVec2 On = Scene.ScreenOf({-2, 0, 0.5f});
	Scene.Imgui.Drag(On, ImVec2(On.x + 4.0f, On.y), Scene.Draw, 2);
	Scene.Imgui.RunFrame(Scene.Draw);
	// The selection was already empty, so had the press counted as a click, the cube would now be
	// in it.
	EXPECT_TRUE(Scene.Session.Selection.GetAll(Scene.Session.Registry).empty());
}

TEST(EditorViewportTests, AGizmoDragOfThreeEntitiesIsOneUndoStepThatPutsEveryOneBack)
{
	FViewportScene Scene;
	const FEntity A = Scene.AddCube({-3, 0, 0});
	const FEntity B = Scene.AddCube({3, 1, 0});
	const FEntity Primary = Scene.AddCube({0, 0, 0});
	// The last entity of the list is the primary one, and the gizmo stands on it: the handle is
	// grabbed at the origin, where Primary is.
	Scene.Session.Selection.Entities = {A, B, Primary};
	Scene.Imgui.RunFrame(Scene.Draw);
	// Creating and placing the cubes made steps of their own, so the test counts from here.
	const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
	const float Length = FGizmo::GetHandleLength(Scene.Viewport.Basis, glm::vec3(0.0f), GizmoHandlePixels);
	const ImVec2 Grab = Scene.ScreenOf({Length * 0.7f, 0, 0});
	Scene.Imgui.Drag(Grab, ImVec2(Grab.x + 60.0f, Grab.y), Scene.Draw, 6);
	Scene.Imgui.RunFrame(Scene.Draw);

	const float Moved = Scene.Read(Primary).Position.x;
	EXPECT_GT(Moved, 0.5f) << "the x handle drags the primary along x";
	// The others move by the same offset as the primary and keep their distance to it: A goes from
	// -3 to -3 + Moved.
	EXPECT_NEAR(Scene.Read(A).Position.x, -3.0f + Moved, 1e-4f) << "every selected entity follows";
	EXPECT_NEAR(Scene.Read(B).Position.x, 3.0f + Moved, 1e-4f);
	EXPECT_EQ(Scene.Read(B).Position.y, 1.0f);
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 1);
	ASSERT_TRUE(Scene.Session.Undo());
	// Undo must restore the exact positions, so there is no tolerance here.
	EXPECT_EQ(Scene.Read(A).Position, glm::vec3(-3, 0, 0));
	EXPECT_EQ(Scene.Read(B).Position, glm::vec3(3, 1, 0));
	EXPECT_EQ(Scene.Read(Primary).Position, glm::vec3(0, 0, 0));
}

TEST(EditorViewportTests, ASingleEntityDragMergesIntoOneStepAndAHiddenImageEndsDrags)
{
	FViewportScene Scene;
	const FEntity Cube = Scene.AddCube({0, 0, 0});
	Scene.Imgui.RunFrame(Scene.Draw);
	const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
	const float Length = FGizmo::GetHandleLength(Scene.Viewport.Basis, glm::vec3(0.0f), GizmoHandlePixels);
	const ImVec2 Grab = Scene.ScreenOf({0, Length * 0.7f, 0});
	Scene.Imgui.MoveMouse(Grab);
	Scene.Imgui.RunFrame(Scene.Draw);
	Scene.Imgui.SetMouseButton(0, true);
	Scene.Imgui.RunFrame(Scene.Draw);
	for (int Step = 1; Step <= 5; ++Step)
	{
		// Screen y grows downwards, so subtracting drags up along +y: five moves of 10 points, 50
		// in all.
		Scene.Imgui.MoveMouse(ImVec2(Grab.x, Grab.y - 10.0f * float(Step)));
		Scene.Imgui.RunFrame(Scene.Draw);
	}
	ASSERT_NE(Scene.Viewport.Gizmo.ActiveAxis, -1);
	// The window shrinks to its title bar: the image is gone while the button is still held.
	Scene.Draw = [&Scene]()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		// 30 points leave room for little more than the title bar.
		ImGui::SetNextWindowSize(ImVec2(800, 30));
		Scene.Viewport.Draw(ImTextureID{}, false);
	};
	Scene.Imgui.RunFrames(2, Scene.Draw);
	EXPECT_EQ(Scene.Viewport.Gizmo.ActiveAxis, -1) << "no drag outlives the image";
	EXPECT_EQ(Scene.Viewport.RequestedHeight, 0u);
	Scene.Imgui.SetMouseButton(0, false);
	// The move made before the image went away is kept, not rolled back.
	EXPECT_GT(Scene.Read(Cube).Position.y, 0.5f);
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 1) << "many frames of moving are one step";
	// This edits the same entity's Transform straight after the drag. If the drag were still open
	// for merging, the edit would vanish into its step and the count would stay at Steps + 1.
	ASSERT_TRUE(Scene.Session.SetField(Cube, "Transform", "Scale", FFieldValue(glm::vec3(2.0f)), false));
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 2) << "a later edit is a step of its own";
}

TEST(EditorViewportTests, PlayStartedElsewhereMidDragStillLeavesAnUndoStep)
{
	FViewportScene Scene;
	// Not const: stopping play may give the entities new generations, and both handles are looked
	// up again below.
	FEntity A = Scene.AddCube({-3, 0, 0});
	FEntity Primary = Scene.AddCube({0, 0, 0});
	// Two selected entities make this a selection drag, whose result still has to be recorded when
	// play interrupts it.
	Scene.Session.Selection.Entities = {A, Primary};
	Scene.Imgui.RunFrame(Scene.Draw);
	Scene.HoldXHandleDragged();
	ASSERT_TRUE(Scene.Viewport.SelectionDrag.IsActive());
	const std::uint64_t Changes = Scene.Session.ChangeCounter;
	ASSERT_TRUE(Scene.Session.StartPlay()) << "as the menu's Ctrl/Cmd+P or the control API would";
	// The viewport learns of the start of play while it draws, so it needs this frame to finish
	// the drag.
	Scene.Imgui.RunFrame(Scene.Draw);
	ASSERT_TRUE(Scene.Session.StopPlay());
	Scene.Imgui.SetMouseButton(0, false);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	// Stopping reloads the scene: the same ids come back, possibly with new generations.
	for (FEntity Live : Scene.Session.Commands.ListEntities())
	{
		// The id survives the reload while the generation may not, so the match is by id alone.
		if (Live.Id == A.Id)
		{
			A = Live;
		}
		if (Live.Id == Primary.Id)
		{
			Primary = Live;
		}
	}
	EXPECT_FALSE(Scene.Viewport.SelectionDrag.IsActive());
	EXPECT_GT(Scene.Session.ChangeCounter, Changes) << "the moved scene counts as changed";
	const float Moved = Scene.Read(Primary).Position.x;
	EXPECT_GT(Moved, 0.5f);
	ASSERT_TRUE(Scene.Session.Undo());
	// The reload restores the moved scene, and the undo step made on interruption must still apply
	// to it.
	EXPECT_EQ(Scene.Read(A).Position, glm::vec3(-3, 0, 0)) << "undo puts the dragged entities back";
	EXPECT_EQ(Scene.Read(Primary).Position, glm::vec3(0, 0, 0));
}

TEST(EditorViewportTests, KeysAndShowSwitchesChangeWhatTheViewDraws)
{
	FViewportScene Scene;
	const FEntity Light = Scene.Session.CreateDirectionalLight().Value;
	ASSERT_TRUE(Scene.Session.SetField(Light, "Transform", "Position", FFieldValue(glm::vec3(2, 0, 0)), false));
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);
	ASSERT_EQ(Scene.Viewport.MarkerIndex.PlaceCount, 1u) << "the light gets its marker";
	// Counts vertices in the colour of a badge's dark disc, which tells badges from the rest of
	// the panel.
	const auto CountBadgeVertices = [&Scene]()
	{
		int Count = 0;
		const ImDrawList* List = Scene.Imgui.FindWindowDrawList("Viewport");
		for (const ImDrawVert& Vertex : List->VtxBuffer)
		{
			Count += Vertex.col == IM_COL32(18, 20, 26, 190) ? 1 : 0;
		}
		return Count;
	};
	EXPECT_GT(CountBadgeVertices(), 0);
	Scene.Viewport.Show.bIcons = false;
	Scene.Imgui.RunFrame(Scene.Draw);
	EXPECT_EQ(CountBadgeVertices(), 0) << "the icons switch hides the badges";
	// A light has no model to hit, so its badge is all there is to click; with the icons off the
	// same point is empty.
	Scene.ClickWith(Scene.ScreenOf({2, 0, 0}), false);
	EXPECT_TRUE(Scene.Session.Selection.GetAll(Scene.Session.Registry).empty()) << "and their picking";
	Scene.Viewport.Show.bIcons = true;
	Scene.Imgui.RunFrame(Scene.Draw);
	Scene.ClickWith(Scene.ScreenOf({2, 0, 0}), false);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Light})
	    << "a badge is picked";

	Scene.Imgui.MoveMouse(ImVec2(400, 400));
	Scene.Imgui.RunFrame(Scene.Draw);
	Scene.Imgui.TapKey(GLFW_KEY_E, Scene.Draw);
	EXPECT_EQ(Scene.Viewport.Gizmo.Mode, EGizmoMode::Rotate);
	Scene.Imgui.TapKey(GLFW_KEY_R, Scene.Draw);
	EXPECT_EQ(Scene.Viewport.Gizmo.Mode, EGizmoMode::Scale);
	Scene.Imgui.SetModifiers(true, false);
	// The mode was left at Scale, so a W taken for a tool key would show as a change.
	Scene.Imgui.TapKey(GLFW_KEY_W, Scene.Draw);
	Scene.Imgui.SetModifiers(false, false);
	EXPECT_EQ(Scene.Viewport.Gizmo.Mode, EGizmoMode::Scale) << "Ctrl+W is not a tool key";
}

// On Colemak AltGr makes a dead key of R (a grave accent for the next letter): it types no
// character, so the platform reports R pressed with Right Alt held. Neither it nor a letter with
// Left Alt is the letter alone: they choose no gizmo mode and focus nothing, as AltGr's typed
// signs do not; the plain letters do, through the real input queue on that layout.
TEST(EditorViewportTests, ALetterWithAltGrOrAltIsNoGizmoOrFocusKey)
{
	struct FCase
	{
		const char* Name;
		std::initializer_list<int> Modifiers;
		const char* Label;
		// The character the key types with the modifiers; 0 where it types none.
		unsigned int Character;
		EGizmoMode Expected;
		bool bFocuses;
	};
	const FCase Cases[] = {
	    {"AltGr and R, a dead key", {GLFW_KEY_RIGHT_ALT}, "r", 0, EGizmoMode::Move, false},
	    {"AltGr and E, typing \u00e9", {GLFW_KEY_RIGHT_ALT}, "e", 0xE9, EGizmoMode::Move, false},
	    {"Alt and R", {GLFW_KEY_LEFT_ALT}, "r", 0, EGizmoMode::Move, false},
	    {"Alt and F", {GLFW_KEY_LEFT_ALT}, "f", 0, EGizmoMode::Move, false},
	    {"R", {}, "r", 'r', EGizmoMode::Scale, false},
	    {"F", {}, "f", 'f', EGizmoMode::Move, true},
	};
	// A fresh scene for each case starts in Move mode with the camera at (0, 0, 10), so one case's
	// key can't affect the next.
	for (const FCase& Case : Cases)
	{
		FViewportScene Scene;
		// The cube is off to the side, so focusing on it must move the camera.
		const FEntity Cube = Scene.AddCube(glm::vec3(3, 0, 0));
		Scene.Session.Selection.SelectOnly(Cube);
		FTimedInput Input(Scene.Imgui, 1.0 / 30.0);
		Input.Queue.Letters = ColemakLayoutKeys.GetLetters();
		Input.Move(ImVec2(400, 400), Input.Now() + 0.01);
		Input.RunUntilDone(Scene.Draw);
		const glm::vec3 Eye = Scene.Camera.Position;
		// The key is looked up by what Colemak prints on it. There r sits where a US keyboard has
		// S, and f where it has E, so a viewport that went by the US position would take the f key
		// for the rotate key.
		const int Key = ColemakLayoutKeys.FindKey(Case.Label);
		// A key that types nothing is sent as a bare chord; the others send their character along
		// with the press, as a platform does.
		if (Case.Character == 0)
		{
			Input.Chord(Case.Modifiers, Key, Input.Now() + 0.01);
		}
		else
		{
			Input.TypeWith(Case.Modifiers, Key, Case.Character, Input.Now() + 0.01);
		}
		Input.RunUntilDone(Scene.Draw);
		EXPECT_EQ(Scene.Viewport.Gizmo.Mode, Case.Expected) << Case.Name;
		// Focusing is read off the camera: a changed position means the key was taken.
		EXPECT_EQ(Scene.Camera.Position != Eye, Case.bFocuses) << Case.Name;
	}
}

namespace
{
// A wall of Columns x Rows sound sources at z = 0, Spacing apart, centred on the origin.
void AddSoundWall(FEditorSession& Session, int Columns, int Rows, float Spacing)
{
	RegisterAudioComponents(Session.TypeRegistry);
	for (int Row = 0; Row < Rows; ++Row)
	{
		for (int Column = 0; Column < Columns; ++Column)
		{
			// Entities go straight into the registry, with no command or undo step for each, which
			// keeps 200,000 of them affordable.
			const FEntity Entity = Session.Registry.CreateEntity();
			// The wall is centred on Columns / 2, not on the middle column: 500 columns at 0.02
			// run from x = -5 to 4.98, and a 1 x 1 wall puts its source at (-0.5, -0.5).
			Session.Registry.Add<FTransformComponent>(Entity).Position = glm::vec3(
			    (float(Column) - float(Columns) * 0.5f) * Spacing, (float(Row) - float(Rows) * 0.5f) * Spacing, 0.0f);
			Session.Registry.Add<FAudioSourceComponent>(Entity);
		}
	}
	// The registry writes above bypass the session, so it is told once, after the last one;
	// without this the viewport would have no sign of a change.
	Session.MarkChanged();
}
} // namespace

TEST(EditorViewportTests, TwoHundredThousandMarkersOnScreenDrawNoMoreThanTheScreensCellsHold)
{
	// What one badge and the bare panel draw, to bound the crowded frame by.
	int BareVertices = 0;
	int BareCommands = 0;
	{
		// Measured in a block of its own, so this scene and its ImGui context are gone before the
		// next is made.
		FViewportScene Bare;
		const ImDrawList* List = Bare.Imgui.FindWindowDrawList("Viewport");
		BareVertices = List->VtxBuffer.Size;
		BareCommands = List->CmdBuffer.Size;
	}
	int BadgeVertices = 0;
	{
		FViewportScene One;
		AddSoundWall(One.Session, 1, 1, 1.0f);
		One.Imgui.RunFrame(One.Draw);
		// The difference to the bare panel is the cost of one badge, the unit for both bounds
		// below.
		BadgeVertices = One.Imgui.FindWindowDrawList("Viewport")->VtxBuffer.Size - BareVertices;
	}
	ASSERT_GT(BadgeVertices, 0) << "one sound source draws its badge";

	FViewportScene Scene;
	// ImGui's usual 16-bit indices reach 65536 vertices. With this flag a draw list may go past
	// that by starting a new command with a vertex offset.
	Scene.Imgui.GetIo().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	AddSoundWall(Scene.Session, 500, 400, 0.02f);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	const ImDrawList* List = Scene.Imgui.FindWindowDrawList("Viewport");
	// Badges may stick out by 14 pixels on either side, hence 28 more in width and height; the 2
	// covers cells that are cut at the borders.
	const int Cells = int((Scene.Viewport.ImageSize.x + 28.0f) / MarkerCellPixels + 2.0f) *
	                  int((Scene.Viewport.ImageSize.y + 28.0f) / MarkerCellPixels + 2.0f);
	// The lower bound guards against passing with an almost empty view.
	EXPECT_GT(List->VtxBuffer.Size, BareVertices + BadgeVertices * 100) << "the wall fills the view with badges";
	EXPECT_LE(List->VtxBuffer.Size, BareVertices + BadgeVertices * Cells)
	    << "at most one badge per cell of " << MarkerCellPixels << " pixels, " << Cells << " cells";
	// One more command is allowed for the badges themselves, plus one for each full 65536
	// vertices.
	EXPECT_LE(List->CmdBuffer.Size, BareCommands + 1 + List->VtxBuffer.Size / 65536)
	    << "the badges add draw commands only where a command's vertices run out";
}

TEST(EditorViewportTests, AClickOnBadgesMergedIntoOneCellSelectsTheOneDrawn)
{
	FViewportScene Scene;
	RegisterAudioComponents(Scene.Session.TypeRegistry);
	const auto AddSound = [&Scene](const glm::vec3& Position)
	{
		const FEntity Entity = Scene.Session.CreateWithComponents("Sound", {"Transform", "AudioSource"}).Value;
		EXPECT_TRUE(Scene.Session.SetField(Entity, "Transform", "Position", FFieldValue(Position), false));
		return Entity;
	};
	// Five pixels apart in one cell of the screen, the second farther from the eye.
	const FEntity Near = AddSound({0, 0, 0});
	const FEntity Far = AddSound({0, 0, -5});
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);
	const ImVec2 NearPoint = Scene.ScreenOf({0, 0, 0});
	// Measured at z = -5, the depth of the far sound, because a unit there covers fewer pixels
	// than at z = 0.
	const float PixelsPerUnit = Scene.ScreenOf({1, 0, -5}).x - Scene.ScreenOf({0, 0, -5}).x;
	const float NearX = NearPoint.x - Scene.Viewport.ImageMin.x;
	// Cells are counted from 14 pixels before the image's edge. If the near badge is at least 6
	// pixels into its cell there is room for 5 to the left, otherwise the far one goes right: at 9
	// it lands on 4, at 3 on 8.
	const float Offset = std::fmod(NearX + 14.0f, MarkerCellPixels) >= 6.0f ? -5.0f : 5.0f;
	const glm::vec3 FarPosition(Offset / PixelsPerUnit, 0, -5);
	ASSERT_TRUE(Scene.Session.SetField(Far, "Transform", "Position", FFieldValue(FarPosition), false));
	Scene.Imgui.RunFrame(Scene.Draw);
	const ImVec2 FarPoint = Scene.ScreenOf(FarPosition);
	ASSERT_NEAR(FarPoint.x - NearPoint.x, Offset, 0.01f);
	// Confirms that both points fall into the same cell; otherwise both badges would be drawn and
	// the test would prove nothing.
	ASSERT_EQ(int((NearX + 14.0f) / MarkerCellPixels), int((NearX + Offset + 14.0f) / MarkerCellPixels));

	// The click is right on the far sound's own point, yet it has to pick what is visible there.
	Scene.ClickWith(FarPoint, false);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Near})
	    << "the farther badge is not drawn, so the click is on the nearer one";
	Scene.Session.Selection.SelectOnly(Far);
	Scene.Imgui.RunFrame(Scene.Draw);
	// This time the click is on the near sound's point, whose badge has given way to the selected
	// one.
	Scene.ClickWith(NearPoint, false);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Far})
	    << "selected, the farther badge is drawn in their cell and picked there";
}

TEST(EditorViewportTests, TheRequestedTargetSizeFollowsThePanel)
{
	FViewportScene Scene;
	const std::uint32_t Width = Scene.Viewport.RequestedWidth;
	const std::uint32_t Height = Scene.Viewport.RequestedHeight;
	// The size in floats is cut to whole pixels, as in the cast here.
	EXPECT_EQ(Width, std::uint32_t(Scene.Viewport.ImageSize.x));
	EXPECT_EQ(Height, std::uint32_t(Scene.Viewport.ImageSize.y));
	Scene.Draw = [&Scene]()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(500, 400));
		Scene.Viewport.Draw(ImTextureID{}, false);
	};
	Scene.Imgui.RunFrame(Scene.Draw);
	// The window goes from 800 x 600 to 500 x 400. Title bar, toolbar and padding keep their size,
	// so the whole loss of 300 and 200 comes off the image.
	EXPECT_EQ(Scene.Viewport.RequestedWidth, Width - 300u);
	EXPECT_EQ(Scene.Viewport.RequestedHeight, Height - 200u);
}

TEST(EditorViewportTests, ARightClickOpensTheMenuButARightDragThatFliesDoesNot)
{
	FViewportScene Scene;
	const FEntity Cube = Scene.AddCube({0, 0, 0});
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);
	// Button 1 is the right one.
	Scene.Imgui.Click(Scene.ScreenOf({0, 0, 0.5f}), Scene.Draw, 1);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	EXPECT_EQ(Scene.Viewport.ContextMenu.Entity, Cube);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), std::vector<FEntity>{Cube})
	    << "the right-clicked entity becomes the selection";
	// The AnyPopupId flag makes ImGui ignore the name, so this asks whether any popup is open at
	// all.
	EXPECT_TRUE(ImGui::IsPopupOpen("##viewportmenu", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));

	FViewportScene Flying;
	(void)Flying.AddCube({0, 0, 0});
	const glm::vec3 Before = Flying.Camera.Position;
	Flying.Imgui.MoveMouse(Flying.ScreenOf({0, 0, 0.5f}));
	Flying.Imgui.RunFrame(Flying.Draw);
	Flying.Imgui.SetMouseButton(1, true);
	// The mouse doesn't move between press and release, so the flight alone has to tell this from
	// a right click.
	Flying.Imgui.SetKey(GLFW_KEY_W, true);
	Flying.Imgui.RunFrames(5, Flying.Draw);
	Flying.Imgui.SetKey(GLFW_KEY_W, false);
	Flying.Imgui.SetMouseButton(1, false);
	Flying.Imgui.RunFrames(2, Flying.Draw);
	EXPECT_GT(glm::length(Flying.Camera.Position - Before), 0.01f) << "RMB + W flies forward";
	EXPECT_TRUE(Flying.Viewport.ContextMenu.Entity.IsNull()) << "a flying right drag opens no menu";
}

namespace
{
// The centre of a toolbar button, found by sweeping the mouse along the toolbar row until
// ImGui reports the button hovered.
bool FindToolbarButton(FViewportScene& Scene, const char* Id, ImVec2& OutCentre)
{
	ImGuiWindow* Window = Scene.Imgui.FindWindow("Viewport");
	if (Window == nullptr)
	{
		return false;
	}
	// ImGui hashes an id together with its window, so the wanted value has to come from the
	// viewport's own window.
	const ImGuiID Wanted = Window->GetID(Id);
	// The row is the title bar's height, 8 points of padding and half a control's height below the
	// window's top.
	const float Row = Window->Pos.y + Window->TitleBarHeight() + 8.0f + ImGui::GetFrameHeight() * 0.5f;
	for (float X = 2.0f; X < 800.0f; X += 3.0f)
	{
		Scene.Imgui.MoveMouse(ImVec2(X, Row));
		// Two frames per position: the first sees the mouse on the button, and the second has that
		// as its previous frame's hovered id.
		Scene.Imgui.RunFrames(2, Scene.Draw);
		if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == Wanted)
		{
			// This is the first swept point that hits, so close to the button's left edge, and the
			// mouse is left resting there.
			OutCentre = ImVec2(X, Row);
			return true;
		}
	}
	return false;
}
} // namespace

TEST(EditorViewportTests, ToolbarButtonsSwitchTheGizmoAndTheShowMenuSwitchesMarkers)
{
	FViewportScene Scene;
	(void)Scene.Session.CreateDirectionalLight();
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);

	ImVec2 Rotate;
	ASSERT_TRUE(FindToolbarButton(Scene, "##rotate", Rotate));
	// Clicking straight after the sweep works because the mouse is already on the button.
	Scene.Imgui.Click(Rotate, Scene.Draw);
	EXPECT_EQ(Scene.Viewport.Gizmo.Mode, EGizmoMode::Rotate);
	ImVec2 Space;
	ASSERT_TRUE(FindToolbarButton(Scene, "##space", Space));
	Scene.Imgui.Click(Space, Scene.Draw);
	EXPECT_TRUE(Scene.Viewport.Gizmo.bLocal);

	Scene.Session.ToolMode = EToolMode::Terrain;
	Scene.Imgui.RunFrames(2, Scene.Draw);
	ImVec2 Hidden;
	// The sweep runs along the whole row before it gives up, so the button is nowhere on the
	// toolbar and not merely moved.
	EXPECT_FALSE(FindToolbarButton(Scene, "##move", Hidden)) << "the gizmo buttons hide outside the Select mode";
	// The mode is put back before the rest of the toolbar is tried.
	Scene.Session.ToolMode = EToolMode::Select;

	ImVec2 Show;
	ASSERT_TRUE(FindToolbarButton(Scene, "##show", Show));
	EXPECT_TRUE(Scene.Viewport.Show.bIcons);
	Scene.Imgui.Click(Show, Scene.Draw);
	ImGuiWindow* Popup = nullptr;
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		// Keeps the last active popup in ImGui's window list; popups that were closed stay in the
		// list but aren't active.
		Popup = (Window->Flags & ImGuiWindowFlags_Popup) != 0 && Window->Active ? Window : Popup;
	}
	ASSERT_NE(Popup, nullptr) << "the show menu opens";
	// The first check box, "Icons (lights, sky, sounds)", is the popup's first row.
	const ImVec2 FirstBox(Popup->Pos.x + Popup->WindowPadding.x + 6.0f,
	                      Popup->Pos.y + Popup->WindowPadding.y + ImGui::GetFrameHeight() * 0.5f);
	// 6 points in from the padding and half a control down is inside the square of the check box.
	Scene.Imgui.Click(FirstBox, Scene.Draw);
	EXPECT_FALSE(Scene.Viewport.Show.bIcons) << "unticking Icons turns the badges off";
}

TEST(EditorViewportTests, TheViewModeMenuNeedsRenderSettingsAndPresetsPlaceTheCamera)
{
	FViewportScene Scene;
	const FEntity Cube = Scene.AddCube({4, 0, 0});
	// AddCube left the cube selected, so Top is placed over x = 4 and not over the origin.
	Scene.Viewport.ApplyView(EViewPreset::Top);
	EXPECT_EQ(Scene.Viewport.ViewPreset, EViewPreset::Top);
	EXPECT_NEAR(Scene.Camera.Position.x, 4.0f, 1e-3f) << "Top looks down at the selected entity";
	// 2.9 is just below the smallest distance of 3, so the check holds wherever in the clamped
	// range the distance falls.
	EXPECT_GT(Scene.Camera.Position.y, 2.9f) << "from the camera's distance, clamped to 3..500";
	Scene.Session.Selection.Clear();
	Scene.Viewport.ApplyView(EViewPreset::Perspective);
	EXPECT_EQ(Scene.Viewport.ViewPreset, EViewPreset::Perspective);
	(void)Cube;

	ImVec2 ViewMode;
	// The control is on the toolbar even without render settings; it is the click that must do
	// nothing.
	ASSERT_TRUE(FindToolbarButton(Scene, "##viewmode", ViewMode));
	Scene.Imgui.Click(ViewMode, Scene.Draw);
	// The flag matches any popup, so this rules out every menu and not just the named one.
	EXPECT_FALSE(ImGui::IsPopupOpen("##viewmodemenu", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
	    << "without render settings the control opens nothing";
}

TEST(EditorViewportTests, WhilePlayingTheHoveredViewFeedsTheGameAndShowsThePlayFrame)
{
	FViewportScene Scene;
	ASSERT_TRUE(Scene.Session.StartPlay());
	// The mouse has to be over the image for the game to get the pointer.
	Scene.Imgui.MoveMouse(ImVec2(400, 300));
	Scene.Imgui.SetKey(GLFW_KEY_W, true);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	EXPECT_TRUE(Scene.Session.Input.IsDown(EInputKey::W)) << "keys reach the game";
	EXPECT_TRUE(Scene.Session.PlayUiInput.HasPointer);
	EXPECT_EQ(Scene.Session.PlayViewportSize, glm::vec2(Scene.Viewport.ImageSize.x, Scene.Viewport.ImageSize.y));
	int Orange = 0;
	for (const ImDrawVert& Vertex : Scene.Imgui.FindWindowDrawList("Viewport")->VtxBuffer)
	{
		// Full alpha sets the play frame apart from the selection outline, which has the same
		// colour at alpha 230.
		Orange += Vertex.col == IM_COL32(255, 160, 40, 255) ? 1 : 0;
	}
	EXPECT_GT(Orange, 0) << "the orange play border and label box";
	Scene.Imgui.SetKey(GLFW_KEY_W, false);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	// The release has to reach the game too, or the key would stay down in it.
	EXPECT_FALSE(Scene.Session.Input.IsDown(EInputKey::W));
	ASSERT_TRUE(Scene.Session.StopPlay());
}

namespace
{
// The boxes of the triangles List draws whose three corners all have Colour.
std::vector<ImRect> FindTrianglesOfColour(const ImDrawList& List, ImU32 Colour)
{
	std::vector<ImRect> Boxes;
	for (const ImDrawCmd& Command : List.CmdBuffer)
	{
		// Three indices make a triangle; the bound stops before a group that would run past the
		// command.
		for (unsigned int Element = 0; Element + 3 <= Command.ElemCount; Element += 3)
		{
			const ImDrawIdx* Index = &List.IdxBuffer[static_cast<int>(Command.IdxOffset + Element)];
			// Indices count from the command's VtxOffset, so leaving it out would read the wrong
			// vertices in a list with more than one offset.
			const ImDrawVert& A = List.VtxBuffer[static_cast<int>(Command.VtxOffset + Index[0])];
			const ImDrawVert& B = List.VtxBuffer[static_cast<int>(Command.VtxOffset + Index[1])];
			const ImDrawVert& C = List.VtxBuffer[static_cast<int>(Command.VtxOffset + Index[2])];
			// ImGui's soft edges fade to transparent corners, so asking for the exact colour at
			// all three keeps just the solid part.
			if (A.col == Colour && B.col == Colour && C.col == Colour)
			{
				ImRect Box(A.pos, A.pos);
				Box.Add(B.pos);
				Box.Add(C.pos);
				Boxes.push_back(Box);
			}
		}
	}
	return Boxes;
}

float OverlapArea(const ImRect& A, const ImRect& B)
{
	const float Width = std::min(A.Max.x, B.Max.x) - std::max(A.Min.x, B.Min.x);
	const float Height = std::min(A.Max.y, B.Max.y) - std::max(A.Min.y, B.Min.y);
	// Both sides must be positive before they are multiplied: boxes apart in both directions have
	// two negative sides, whose product would look like an overlap. Boxes that just touch give 0,
	// so the frame may lie right against the picture.
	return Width > 0.0f && Height > 0.0f ? Width * Height : 0.0f;
}
} // namespace

// While playing, the game's screens (a title in the picture's top-left corner, as the demo's
// HUD has) are never covered: the orange frame and the band with the play label lie round the
// picture, not on it, in the docked view and the maximised one, at the smallest main window
// and the default one.
TEST(EditorViewportTests, ThePlayFrameAndLabelNeverCoverTheGamesPicture)
{
	const ImU32 Orange = IM_COL32(255, 160, 40, 255);
	const ImU32 Title = IM_COL32(10, 200, 90, 255);
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const bool bMaximized : {false, true})
		{
			SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y << (bMaximized ? " maximised" : ""));
			FViewportScene Scene;
			// Overrides the fixture's 1000 x 700 display, which the maximised view fills and the
			// docked one is placed in.
			Scene.Imgui.GetIo().DisplaySize = MainWindow;
			Scene.Viewport.bMaximized = bMaximized;
			ImRect Picture;
			// Plays the part of the game's screens: it records the rectangle it is given and draws
			// a title into the top-left corner, where a badly placed label would cover it.
			Scene.Viewport.DrawPlayScreens = [&](ImDrawList* List, ImVec2 Corner, ImVec2 Size)
			{
				Picture = ImRect(Corner, ImVec2(Corner.x + Size.x, Corner.y + Size.y));
				List->AddRectFilled(ImVec2(Corner.x + 12.0f, Corner.y + 12.0f),
				                    ImVec2(Corner.x + 300.0f, Corner.y + 40.0f), Title);
			};
			Scene.Draw = [&]
			{
				// The docked view as the editor's layout gives it: the middle of the main window.
				ImGui::SetNextWindowPos(ImVec2(0.18f * MainWindow.x, 0.1f * MainWindow.y));
				// For 1280 x 720 this is a window of 793.6 x 432 at (230.4, 72).
				ImGui::SetNextWindowSize(ImVec2(0.62f * MainWindow.x, 0.6f * MainWindow.y));
				Scene.Viewport.Draw(ImTextureID{}, false);
			};
			ASSERT_TRUE(Scene.Session.StartPlay());
			Scene.Imgui.RunFrames(3, Scene.Draw);
			// The maximised view draws into a window of its own, with its own draw list.
			const ImDrawList& List = *Scene.Imgui.FindWindowDrawList(bMaximized ? "Viewport##Maximized" : "Viewport");

			// Exact equality: the rectangle handed to the game must be the very one the viewport
			// reports as its image.
			EXPECT_EQ(Picture.Min.x, Scene.Viewport.ImageMin.x);
			EXPECT_EQ(Picture.Min.y, Scene.Viewport.ImageMin.y);
			EXPECT_EQ(Picture.GetWidth(), Scene.Viewport.ImageSize.x);
			EXPECT_EQ(Picture.GetHeight(), Scene.Viewport.ImageSize.y);
			EXPECT_EQ(Scene.Session.PlayViewportSize, glm::vec2(Picture.GetWidth(), Picture.GetHeight()))
			    << "the game lays its screens out for the picture";
			EXPECT_TRUE(DrawListHasColour(List, Title)) << "the game's title is drawn";

			const std::vector<ImRect> Frame = FindTrianglesOfColour(List, Orange);
			// Without triangles the overlap loop would pass without having checked anything.
			ASSERT_FALSE(Frame.empty()) << "playing shows the orange frame";
			bool bAbove = false;
			bool bBelow = false;
			for (const ImRect& Box : Frame)
			{
				EXPECT_EQ(OverlapArea(Box, Picture), 0.0f) << "orange over the picture at " << Box.Min.x << ","
				                                           << Box.Min.y << " to " << Box.Max.x << "," << Box.Max.y;
				// Orange above and below the picture shows that the frame goes round it, which a
				// missing overlap alone wouldn't prove.
				bAbove = bAbove || Box.Max.y <= Picture.Min.y;
				bBelow = bBelow || Box.Min.y >= Picture.Max.y;
			}
			EXPECT_TRUE(bAbove && bBelow) << "the frame runs round the picture";
			const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(List);
			const std::vector<FDrawnWord>* Label = FindDrawnLine(Lines, "PLAYING");
			ASSERT_NE(Label, nullptr) << "the play label shows";
			for (const FDrawnWord& Word : *Label)
			{
				// The label's text is checked on its own, since its letters aren't orange and
				// escape the loop above.
				EXPECT_EQ(OverlapArea(Word.Rect, Picture), 0.0f) << Word.Text << " lies on the picture";
			}
			ASSERT_TRUE(Scene.Session.StopPlay());
		}
	}
}

namespace
{
// The newest open popup window, or null.
ImGuiWindow* FindOpenPopup()
{
	ImGuiWindow* Popup = nullptr;
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		Popup = (Window->Flags & ImGuiWindowFlags_Popup) != 0 && Window->Active ? Window : Popup;
	}
	return Popup;
}

// Sweeps the mouse over a window until the item with Label is hovered.
bool FindItemIn(FViewportScene& Scene, ImGuiWindow* Window, const char* Label, ImVec2& OutCentre)
{
	if (Window == nullptr)
	{
		return false;
	}
	// As with the toolbar, the item's id is derived from its window, so Label must be the full
	// text passed to ImGui, with any ## part.
	const ImGuiID Wanted = Window->GetID(Label);
	const ImVec2 Min = Window->Pos;
	const ImVec2 Max(Window->Pos.x + Window->Size.x, Window->Pos.y + Window->Size.y);
	for (float Y = Min.y + 2.0f; Y < Max.y; Y += 4.0f)
	{
		// One column 30 points from the left edge is enough, as menu items and check boxes start
		// near that side; the 4-point step is smaller than a row.
		const ImVec2 At(Min.x + 30.0f, Y);
		Scene.Imgui.MoveMouse(At);
		Scene.Imgui.RunFrames(2, Scene.Draw);
		if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == Wanted)
		{
			// The first hit, so near the top edge of the item and not its middle.
			OutCentre = At;
			return true;
		}
	}
	return false;
}
} // namespace

TEST(EditorViewportTests, DuplicateFromTheMenuOfOneOfThreeSelectedCopiesAllThree)
{
	FViewportScene Scene;
	const FEntity A = Scene.AddCube({-3, 0, 0});
	const FEntity B = Scene.AddCube({3, 0, 0});
	const FEntity C = Scene.AddCube({0, 0, 0});
	Scene.Session.Selection.Entities = {A, B, C};
	Scene.Imgui.RunFrame(Scene.Draw);
	// Right-clicks A, which is selected but isn't the primary entity, C.
	Scene.Imgui.Click(Scene.ScreenOf({-3, 0, 0.5f}), Scene.Draw, 1);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry).size(), 3u)
	    << "right-clicking a selected entity keeps the multi-selection";
	ImVec2 Duplicate;
	ASSERT_TRUE(FindItemIn(Scene, FindOpenPopup(), "Duplicate", Duplicate));
	// Counted after the menu is open, so the step that follows is the duplication's alone.
	const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
	Scene.Imgui.Click(Duplicate, Scene.Draw);
	EXPECT_EQ(Scene.Session.Commands.ListEntities().size(), 6u);
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 1);
	const std::vector<FEntity> Copies = Scene.Session.Selection.GetAll(Scene.Session.Registry);
	ASSERT_EQ(Copies.size(), 3u);
	// The copies keep the order of the selection, so the first is A's: (-3, 0, 0) + (1, 0, 1).
	EXPECT_EQ(Scene.Read(Copies[0]).Position, glm::vec3(-2, 0, 1)) << "offset by (1, 0, 1)";
}

TEST(EditorViewportTests, TheSelectionShowsItsBoxOutline)
{
	FViewportScene Scene;
	(void)Scene.AddCube({0, 0, 0});
	Scene.Imgui.RunFrame(Scene.Draw);
	int Outline = 0;
	for (const ImDrawVert& Vertex : Scene.Imgui.FindWindowDrawList("Viewport")->VtxBuffer)
	{
		// The outline's orange has alpha 230, which keeps the gizmo and the badges out of the
		// count.
		Outline += Vertex.col == IM_COL32(255, 160, 40, 230) ? 1 : 0;
	}
	EXPECT_GT(Outline, 0) << "the selected model's box edges";
	// The second count shows that these vertices belong to the selection and not to the panel.
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);
	Outline = 0;
	for (const ImDrawVert& Vertex : Scene.Imgui.FindWindowDrawList("Viewport")->VtxBuffer)
	{
		Outline += Vertex.col == IM_COL32(255, 160, 40, 230) ? 1 : 0;
	}
	EXPECT_EQ(Outline, 0);
}

TEST(EditorViewportTests, OutlinesWhollyOutsideTheViewAreLeftOutAndBoxesAcrossItAreDrawn)
{
	FViewportScene Scene;
	// Runs a frame before counting, so the number reflects the selection as it is at the call.
	const auto CountOutline = [&Scene]
	{
		Scene.Imgui.RunFrame(Scene.Draw);
		int Outline = 0;
		for (const ImDrawVert& Vertex : Scene.Imgui.FindWindowDrawList("Viewport")->VtxBuffer)
		{
			Outline += Vertex.col == IM_COL32(255, 160, 40, 230) ? 1 : 0;
		}
		return Outline;
	};
	const FEntity Seen = Scene.AddCube({0, 0, 0});
	// The new cube is selected, so this is the cost of one outline in view, the baseline for the
	// cases.
	const int OneBox = CountOutline();
	ASSERT_GT(OneBox, 0);

	const FEntity Around = Scene.AddCube({0, 0, 0});
	// A unit cube scaled by 60 reaches 30 units each way from the origin, so the camera at z = 10
	// is inside it.
	ASSERT_TRUE(Scene.Session.SetField(Around, "Transform", "Scale", FFieldValue(glm::vec3(60.0f)), false));
	struct FCase
	{
		const char* Where;
		glm::vec3 Position;
		bool bDrawn;
	};
	const FCase Cases[] = {
	    {"far right", {400, 0, 0}, false},        {"far left", {-400, 0, 0}, false},
	    {"far above", {0, 400, 0}, false},        {"far below", {0, -400, 0}, false},
	    {"behind the camera", {0, 0, 40}, false}, {"beside the first", {2, 0, 0}, true},
	};
	for (const FCase& Case : Cases)
	{
		const FEntity Other = Scene.AddCube(Case.Position);
		// Seen stays in the selection and comes last, so it remains the primary and its outline is
		// in the count for each case; more than OneBox means that Other was drawn too. Cubes of
		// earlier cases are still in the scene, but unselected they get no outline.
		Scene.Session.Selection.Entities = {Other, Seen};
		EXPECT_EQ(CountOutline() > OneBox, Case.bDrawn) << Case.Where;
	}
	// A box around the camera: its corners lie outside the view on every side, its edges cross it.
	Scene.Session.Selection.Entities = {Around, Seen};
	// Testing corners alone would drop this box, since none of them is in view.
	EXPECT_GT(CountOutline(), OneBox) << "a box around the camera's view";
}

TEST(EditorViewportTests, ColliderWindowTriggerClicksAreOneStepEach)
{
	FViewportScene Scene;
	RegisterPhysicsComponents(Scene.Session.TypeRegistry);
	const FEntity Cube = Scene.AddCube({0, 0, 0});
	ASSERT_TRUE(Scene.Session.AddComponent(Cube, "Collider"));
	// The collider window is opened by its flag; the frames after it let the window appear and
	// take its size.
	Scene.Viewport.ColliderWindow.bOpen = true;
	Scene.Imgui.RunFrames(3, Scene.Draw);
	ImVec2 Trigger;
	ASSERT_TRUE(FindItemIn(Scene, Scene.Imgui.FindWindow("Collider Editor"),
	                       "Trigger (reports overlaps, pushes nothing)", Trigger));
	const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
	Scene.Imgui.Click(Trigger, Scene.Draw);
	Scene.Imgui.Click(Trigger, Scene.Draw);
	// Two quick edits of the same field could be merged into one step, or even cancel out; both
	// must stay separate.
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 2) << "toggling Trigger twice is two steps";
	ASSERT_TRUE(Scene.Session.Undo());
	// The clicks turned the trigger on and then off, so one undo leaves it on.
	EXPECT_TRUE(Scene.Session.Registry.TryGet<FColliderComponent>(Cube)->bTrigger);
}

TEST(EditorViewportTests, FocusFramesModelsByTheirBoxAndOtherEntitiesByTheirScale)
{
	FViewportScene Scene;
	const FEntity Marker = Scene.Session.CreateEmptyEntity("Spot").Value;
	ASSERT_TRUE(Scene.Session.AddComponent(Marker, "Transform"));
	// The largest size is the negative one, so a focus that compared signed values would take 3
	// instead of 4.
	ASSERT_TRUE(Scene.Session.SetField(Marker, "Transform", "Scale", FFieldValue(glm::vec3(3, 1, -4)), false));
	Scene.Session.Selection.SelectOnly(Marker);
	Scene.Viewport.FocusOnSelection();
	// The entity is at the origin, so the camera's own length is its distance: 2.5 * 4 = 10.
	EXPECT_NEAR(glm::length(Scene.Camera.Position), 2.5f * 4.0f, 1e-3f) << "the largest scale, sign dropped";

	// The new cube takes over the selection, so the second focus is on a model.
	const FEntity Cube = Scene.AddCube({10, 0, 0});
	Scene.Viewport.FocusOnSelection();
	// A unit cube's corner is √(3 * 0.25) = √0.75 from its centre, about 0.866, so the camera
	// stops about 2.17 units away.
	EXPECT_NEAR(glm::length(Scene.Camera.Position - glm::vec3(10, 0, 0)), 2.5f * std::sqrt(0.75f), 1e-3f)
	    << "a model is framed by its box's corner distance";
	(void)Cube;
}

TEST(EditorViewportTests, AModelDroppedOnTheImageLandsOnTheGroundUnderTheMouse)
{
	FViewportScene Scene;
	// Looks down at an angle, so the ray under the mouse meets the ground at the origin.
	Scene.Camera.SetLookAt(glm::vec3(0, 10, 10), glm::vec3(0, 0, 0));
	const std::string Payload = "Models/Tree.glb";
	// Puts a small window next to the viewport, at x = 850 where the viewport ends at 800, as the
	// place the drag starts from.
	Scene.Draw = [&Scene, &Payload]()
	{
		ImGui::SetNextWindowPos(ImVec2(850, 0));
		ImGui::SetNextWindowSize(ImVec2(140, 100));
		ImGui::Begin("Content");
		ImGui::Button("Tree", ImVec2(100, 40));
		if (ImGui::BeginDragDropSource())
		{
			// The size is that of the text without a closing zero, so the receiver has to go by
			// the size.
			ImGui::SetDragDropPayload(ContentModelPayloadType, Payload.data(), Payload.size());
			ImGui::EndDragDropSource();
		}
		ImGui::End();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(800, 600));
		Scene.Viewport.Draw(ImTextureID{}, false);
	};
	Scene.Imgui.RunFrames(2, Scene.Draw);
	// The frames above have already drawn the new camera, so this point belongs to the tilted
	// view.
	const ImVec2 Target = Scene.ScreenOf({0, 0, 0});
	// (900, 60) is on the Tree button. The drag takes several frames, since ImGui turns a press
	// into a drag only after the mouse has moved a little.
	Scene.Imgui.Drag(ImVec2(900, 60), Target, Scene.Draw, 8);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	const std::vector<FEntity> Added = Scene.Session.Selection.GetAll(Scene.Session.Registry);
	ASSERT_EQ(Added.size(), 1u);
	// The label is the file name without folder and extension: Models/Tree.glb gives Tree.
	EXPECT_EQ(Scene.Session.GetEntityLabel(Added[0]), "Tree");
	const glm::vec3 Where = Scene.Read(Added[0]).Position;
	EXPECT_NEAR(Where.x, 0.0f, 0.05f);
	// The height is held to a tighter tolerance than x and z because the hit is on the ground
	// plane, while x and z depend on the mouse's place.
	EXPECT_NEAR(Where.y, 0.0f, 1e-4f);
	EXPECT_NEAR(Where.z, 0.0f, 0.05f);
}

TEST(EditorViewportTests, TheViewModeMenuSetsTheRenderersDebugView)
{
	FViewportScene Scene;
	FRenderSettings Settings;
	// The viewport works on the caller's settings through this pointer, so the choice made in the
	// menu can be read from Settings directly.
	Scene.Viewport.RenderSettings = &Settings;
	Scene.Imgui.RunFrame(Scene.Draw);
	ImVec2 ViewMode;
	ASSERT_TRUE(FindToolbarButton(Scene, "##viewmode", ViewMode));
	Scene.Imgui.Click(ViewMode, Scene.Draw);
	Scene.Imgui.RunFrame(Scene.Draw);
	ASSERT_NE(FindOpenPopup(), nullptr) << "the view-mode menu opens";
	ImVec2 Wireframe;
	ASSERT_TRUE(FindItemIn(Scene, FindOpenPopup(), "Wireframe", Wireframe));
	Scene.Imgui.Click(Wireframe, Scene.Draw);
	EXPECT_EQ(Settings.DebugView, 3);
}

// Stopping play re-creates every entity with a new handle and puts the change counter back, so
// a pick cache keyed on the counter alone kept the dead handles and picked nothing.
TEST(EditorViewportTests, AClickAfterPlayAndStopPicksTheRestoredEntity)
{
	FViewportScene Scene;
	Scene.AddCube({-2, 0, 0});
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrame(Scene.Draw);
	// This pick comes before play on purpose: it fills the pick cache with the handles that
	// stopping play makes invalid.
	Scene.ClickWith(Scene.ScreenOf({-2, 0, 0.5f}), false);
	ASSERT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry).size(), 1u) << "the cube is picked before play";
	Scene.Session.Selection.Clear();
	ASSERT_TRUE(Scene.Session.StartPlay());
	Scene.Imgui.RunFrames(2, Scene.Draw);
	ASSERT_TRUE(Scene.Session.StopPlay());
	// One frame lets the viewport take in the restored scene before the click.
	Scene.Imgui.RunFrame(Scene.Draw);
	const std::vector<FEntity> Restored = Scene.Session.Commands.ListEntities();
	ASSERT_EQ(Restored.size(), 1u);
	Scene.ClickWith(Scene.ScreenOf({-2, 0, 0.5f}), false);
	// Compared with the handles listed after the stop, so a pick that returned an old handle would
	// fail even with the right id.
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry), Restored);
}

// Each snap menu of the toolbar reads "Custom" before its value field, in the editor's own font,
// on the smallest main window and the default one.
TEST(EditorViewportTests, EachSnapMenuPutsItsCustomLabelBeforeItsField)
{
	FViewportScene Scene;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Scene.Imgui));
	// A skip inside the helper returns from the helper alone, so the test has to leave by itself.
	if (testing::Test::IsSkipped())
	{
		return;
	}
	// Value is what the button shows at the start, and it is part of the button's id, so it must
	// match the default exactly.
	const struct
	{
		const char* Control;
		const char* Value;
	} Menus[] = {{"move", "0.5"}, {"turn", "15"}, {"scale", "0.1"}, {"speed", "4"}};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const auto& Menu : Menus)
		{
			SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y << " " << Menu.Control);
			Scene.Imgui.GetIo().DisplaySize = MainWindow;
			Scene.Imgui.RunFrames(2, Scene.Draw);
			ImVec2 Button;
			// ImGui hides what follows ## but hashes the whole text, so the id for moving is
			// "0.5##valuemove".
			ASSERT_TRUE(FindToolbarButton(Scene, (std::string(Menu.Value) + "##value" + Menu.Control).c_str(), Button));
			Scene.Imgui.Click(Button, Scene.Draw);
			// The mouse leaves the window, so no hover effect or tooltip gets into the reading.
			Scene.Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
			Scene.Imgui.RunFrames(2, Scene.Draw);
			ImGuiWindow* Popup = nullptr;
			for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
			{
				Popup = (Window->Flags & ImGuiWindowFlags_Popup) != 0 && Window->Active ? Window : Popup;
			}
			ASSERT_NE(Popup, nullptr) << "the snap menu opens";
			const std::vector<FLabelledField> Fields = {{"Custom", Menu.Value}};
			const FFormReading Read = ReadFormInView(Scene.Imgui, Scene.Draw, *Popup, Fields);
			EXPECT_TRUE(Read.LabelsBeforeFields.contains("Custom")) << "Custom does not stand before " << Menu.Value;
			EXPECT_TRUE(Read.CutWords.empty());
			// Closes all popups, or the open menu would catch the sweep for the next button.
			ImGui::ClosePopupToLevel(0, false);
			Scene.Imgui.RunFrames(2, Scene.Draw);
		}
	}
}

// After each kind of edit the viewport updates its marker index for the entities the edit
// touched; what it holds and lays out must be what a rebuild from the whole scene gives.
TEST(EditorViewportTests, TheMarkerIndexAfterEachEditHoldsWhatARebuildWould)
{
	// One scene with an entity of each sort the edits need: a sound, a probe and a light with
	// markers, and a cube without one.
	struct FMarkedScene
	{
		FViewportScene& Scene;
		FEntity Sound;
		FEntity Probe;
		FEntity Light;
		FEntity Cube;
		FEditorSession& Session() { return Scene.Session; }
		// Goes through the session, so the change is recorded with the entity it touched; edits
		// that need an unrecorded change write to the registry instead.
		bool Set(FEntity Entity, const char* Component, const char* Field, FFieldValue Value)
		{
			return static_cast<bool>(Scene.Session.SetField(Entity, Component, Field, Value, false));
		}
	};
	struct FCase
	{
		const char* Name;
		std::function<void(FMarkedScene&)> Edit;
	};
	// The cases cover markers that come, go, move, change their extent or just their values, then
	// undo, redo and play, and finally changes that can't be traced to their entities, which call
	// for a full rebuild.
	const FCase Cases[] = {
	    {"a sound source added",
	     [](FMarkedScene& Scene)
	     {
		     const TResult<FEntity> Made = Scene.Session().CreateWithComponents("Added", {"Transform", "AudioSource"});
		     ASSERT_TRUE(Made);
		     Scene.Session().FinishCreation(Made.Value);
		     ASSERT_TRUE(Scene.Set(Made.Value, "Transform", "Position", glm::vec3(-1, 2, 0)));
	     }},
	    {"a sound source destroyed",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().DestroyEntity(Scene.Sound));
	     }},
	    {"a light added to a cube",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().AddComponent(Scene.Cube, "PointLight"));
	     }},
	    {"a sound removed from its entity",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().RemoveComponent(Scene.Sound, "AudioSource"));
	     }},
	    {"a probe's transform removed",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().RemoveComponent(Scene.Probe, "Transform"));
	     }},
	    {"a sound moved",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Set(Scene.Sound, "Transform", "Position", glm::vec3(3, -2, 1)));
	     }},
	    {"a sound moved far beyond the others",
	     [](FMarkedScene& Scene)
	     {
		     // 900 units is far outside the area the others cover, so the place has to go into the
		     // index beyond its earlier bounds.
		     ASSERT_TRUE(Scene.Set(Scene.Sound, "Transform", "Position", glm::vec3(900, 0, 0)));
	     }},
	    {"a probe's box grown round the eye",
	     [](FMarkedScene& Scene)
	     {
		     // The box of 40 reaches 20 units each way from x = -2, so the eye at z = 10 ends up
		     // inside it.
		     ASSERT_TRUE(Scene.Set(Scene.Probe, "ReflectionProbe", "Size", glm::vec3(40.0f)));
	     }},
	    {"the selected sound's range changed, its place kept",
	     [](FMarkedScene& Scene)
	     {
		     Scene.Session().Selection.SelectOnly(Scene.Sound);
		     // This frame lays out the selected sound with its old range first, so the edit has
		     // something stale to replace.
		     Scene.Scene.Imgui.RunFrame(Scene.Scene.Draw);
		     ASSERT_TRUE(Scene.Set(Scene.Sound, "AudioSource", "MaxDistance", 7.5f));
	     }},
	    {"a light turned",
	     [](FMarkedScene& Scene)
	     {
		     // A half turn, which swings the light's direction from -z to +z while its position
		     // stays.
		     ASSERT_TRUE(Scene.Set(Scene.Light, "Transform", "Rotation", glm::quat(0.0f, 1.0f, 0.0f, 0.0f)));
	     }},
	    {"a plain field of a plain entity",
	     [](FMarkedScene& Scene)
	     {
		     // The cube has no marker before or after, so the edit must leave the index as it was.
		     ASSERT_TRUE(Scene.Set(Scene.Cube, "Transform", "Scale", glm::vec3(2.0f)));
	     }},
	    {"two edits before one frame",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Set(Scene.Sound, "Transform", "Position", glm::vec3(1, 1, 1)));
		     // Both edits fall between two frames, so the viewport has to handle a move and a
		     // removal in one update.
		     ASSERT_TRUE(Scene.Session().DestroyEntity(Scene.Light));
	     }},
	    {"a destruction undone and redone",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().DestroyEntity(Scene.Probe));
		     // A frame after each step makes the index follow the removal, the return and the
		     // second removal one by one.
		     Scene.Scene.Imgui.RunFrame(Scene.Scene.Draw);
		     ASSERT_TRUE(Scene.Session().Undo());
		     Scene.Scene.Imgui.RunFrame(Scene.Scene.Draw);
		     ASSERT_TRUE(Scene.Session().Redo());
	     }},
	    {"a grouped destruction undone",
	     [](FMarkedScene& Scene)
	     {
		     Scene.Session().Selection.Entities = {Scene.Sound, Scene.Light, Scene.Cube};
		     ASSERT_TRUE(Scene.Session().DestroySelection());
		     Scene.Scene.Imgui.RunFrame(Scene.Scene.Draw);
		     // A single undo brings back three entities, one of which never had a marker.
		     ASSERT_TRUE(Scene.Session().Undo());
	     }},
	    {"a component removal and a move undone",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().RemoveComponent(Scene.Light, "DirectionalLight"));
		     ASSERT_TRUE(Scene.Set(Scene.Probe, "Transform", "Position", glm::vec3(0, 5, 0)));
		     Scene.Scene.Imgui.RunFrame(Scene.Scene.Draw);
		     // The removal and the move are separate steps, so it takes two undos to be back at
		     // the start.
		     ASSERT_TRUE(Scene.Session().Undo());
		     ASSERT_TRUE(Scene.Session().Undo());
	     }},
	    {"a change that names no entity",
	     [](FMarkedScene& Scene)
	     {
		     // Written straight into the registry, and MarkChanged gets no entity, so nothing
		     // tells the viewport which marker is out of date.
		     Scene.Session().Registry.Get<FTransformComponent>(Scene.Sound).Position = glm::vec3(-4, 0, 0);
		     Scene.Session().MarkChanged();
	     }},
	    {"a named change after one that names none",
	     [](FMarkedScene& Scene)
	     {
		     Scene.Session().Registry.Get<FTransformComponent>(Scene.Sound).Position = glm::vec3(-4, 0, 0);
		     Scene.Session().MarkChanged();
		     // The record now names the light, but the sound's move before it was unnamed; an
		     // update that trusted the name alone would leave the sound at its old place.
		     ASSERT_TRUE(Scene.Set(Scene.Light, "Transform", "Position", glm::vec3(0, -3, 0)));
	     }},
	    {"more entities in one change than the record keeps",
	     [](FMarkedScene& Scene)
	     {
		     Scene.Session().Registry.Get<FTransformComponent>(Scene.Sound).Position = glm::vec3(-4, 0, 0);
		     // The list holds the cube over and over, one more than the limit, while it is the
		     // sound that moved. The sound's place comes out right only if going over the limit
		     // leads to a rebuild.
		     const std::vector<FEntity> Many(ChangedEntitiesLimit + 1, Scene.Cube);
		     Scene.Session().MarkChanged(Many);
	     }},
	    {"play started and stopped",
	     [](FMarkedScene& Scene)
	     {
		     ASSERT_TRUE(Scene.Session().StartPlay());
		     // The frame during play lets the viewport see the played scene before the stop
		     // replaces its entities.
		     Scene.Scene.Imgui.RunFrame(Scene.Scene.Draw);
		     ASSERT_TRUE(Scene.Session().StopPlay());
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A new scene per case, so an edit is tested against an index that no earlier edit has
		// touched.
		FViewportScene View;
		RegisterAudioComponents(View.Session.TypeRegistry);
		FMarkedScene Scene{View, {}, {}, {}, {}};
		FEditorSession& Session = View.Session;
		Scene.Sound = Session.CreateWithComponents("Sound", {"Transform", "AudioSource"}).Value;
		Scene.Probe = Session.CreateWithComponents("Probe", {"Transform", "ReflectionProbe"}).Value;
		Scene.Light = Session.CreateDirectionalLight().Value;
		Scene.Cube = View.AddCube({0, -1, 0});
		ASSERT_TRUE(Scene.Set(Scene.Sound, "Transform", "Position", glm::vec3(2, 0, 0)));
		ASSERT_TRUE(Scene.Set(Scene.Sound, "AudioSource", "Spatial", true));
		ASSERT_TRUE(Scene.Set(Scene.Probe, "Transform", "Position", glm::vec3(-2, 0, 0)));
		ASSERT_TRUE(Scene.Set(Scene.Light, "Transform", "Position", glm::vec3(0, 2, 0)));
		// Markers spread wider than the view, so the index is cut into several chunks.
		for (int Index = 0; Index < 40; ++Index)
		{
			// The lamps stand in a row from x = -60 to 57 at z = -30.
			const FEntity Far = Session.CreateWithComponents("Far", {"Transform", "PointLight"}).Value;
			ASSERT_TRUE(Scene.Set(Far, "Transform", "Position", glm::vec3(float(Index) * 3.0f - 60.0f, 1, -30)));
		}
		Session.Selection.Clear();
		// This frame builds the index before the edit; without it the first build would come after
		// the edit and there would be no update to test.
		View.Imgui.RunFrame(View.Draw);
		// 40 lamps, the sound, the probe and the light; the cube has no marker.
		ASSERT_EQ(View.Viewport.MarkerIndex.PlaceCount, 43u);

		Case.Edit(Scene);
		View.Imgui.RunFrame(View.Draw);
		// The reference: the same scene read from the start, with no knowledge of what the edit
		// touched.
		const FMarkerIndex Rebuilt = BuildMarkerIndex(BuildEditorMarkers(Session));
		EXPECT_EQ(ListPlaces(View.Viewport.MarkerIndex), ListPlaces(Rebuilt));
		EXPECT_EQ(View.Viewport.MarkerIndex.PlaceCount, Rebuilt.PlaceCount);
		// Reads a marker's current values from the registry, so both layouts describe their items
		// from the same source and can differ only through the index.
		const FMarkerDescriber Describe = [&Session](FEntity Entity, FEditorMarker& OutMarker)
		{
			return DescribeEditorMarker(Session.Registry, Entity, OutMarker);
		};
		const FEntity Selected = Session.Selection.GetPrimary(Session.Registry);
		EXPECT_EQ(ListItems(View.Viewport.MarkerLayout.Layout),
		          ListItems(LayOutMarkers(Rebuilt, View.Viewport.Basis, Selected, Describe)))
		    << "the view lays out what a rebuilt index gives";
		// From z = 80 the lamps are 110 units away, where half the view is about 75 units high and
		// 134 wide, enough for their row from -60 to 57.
		const FViewBasis Wide =
		    MakeViewBasis(glm::vec3(0, 0, 80), glm::vec3(0.0f), glm::vec3(0, 1, 0), 1.2f, glm::vec2(1600, 900));
		EXPECT_EQ(ListItems(LayOutMarkers(View.Viewport.MarkerIndex, Wide, Selected, Describe)),
		          ListItems(LayOutMarkers(Rebuilt, Wide, Selected, Describe)))
		    << "a view of every marker lays out the same from both";
	}
}

TEST(EditorViewportTests, AMultiSelectionDragKeepsTheMarkersOfTheDraggedEntitiesWithThem)
{
	FViewportScene Scene;
	RegisterAudioComponents(Scene.Session.TypeRegistry);
	const FEntity Sound = Scene.Session.CreateWithComponents("Sound", {"Transform", "AudioSource"}).Value;
	ASSERT_TRUE(Scene.Session.SetField(Sound, "Transform", "Position", FFieldValue(glm::vec3(-3, 0, 0)), false));
	const FEntity Primary = Scene.AddCube({0, 0, 0});
	// The sound comes first and the cube last, so the gizmo is on the cube and the sound just
	// follows along.
	Scene.Session.Selection.Entities = {Sound, Primary};
	Scene.Imgui.RunFrame(Scene.Draw);
	Scene.HoldXHandleDragged();
	ASSERT_TRUE(Scene.Viewport.SelectionDrag.IsActive());
	// Makes sure the sound has really left x = -3; had it stayed there, an index that wasn't
	// updated would pass as well.
	ASSERT_GT(Scene.Read(Sound).Position.x, -2.9f) << "the sound follows the drag";
	EXPECT_EQ(ListPlaces(Scene.Viewport.MarkerIndex), ListPlaces(BuildMarkerIndex(BuildEditorMarkers(Scene.Session))))
	    << "mid-drag the sound's marker stands where the sound does";
	// Ends the drag while the scene is still alive.
	Scene.Imgui.SetMouseButton(0, false);
	Scene.Imgui.RunFrames(2, Scene.Draw);
}

// With the badge pictures in the atlas, each badge but the selected one is one textured square on
// whole blocks of four pixels, holding all of the badge's picture that is not clear.
TEST(EditorViewportTests, BadgesAreOneSquareOfTheirPictureOnWholeBlocksAndTheSelectedOneIsDrawnAsShapes)
{
	FViewportScene Scene;
	// Puts the badge pictures into the atlas; the other tests here run without them.
	Scene.Imgui.ReplaceFonts(
	    [](ImGuiIO& Io)
	    {
		    Io.Fonts->AddFontDefault();
		    ASSERT_TRUE(AddMarkerBadges(*Io.Fonts));
	    });
	RegisterAudioComponents(Scene.Session.TypeRegistry);
	std::vector<FEntity> Sounds;
	for (int Index = 0; Index < 5; ++Index)
	{
		Sounds.push_back(Scene.Session.CreateWithComponents("Sound", {"Transform", "AudioSource"}).Value);
		ASSERT_TRUE(Scene.Session.SetField(Sounds.back(), "Transform", "Position",
		                                   FFieldValue(glm::vec3(float(Index) * 2.0f - 4.0f, 0, 0)), false));
	}
	const ImFontGlyph* Picture = FindMarkerBadge(EEditorMarkerKind::AudioSource);
	ASSERT_NE(Picture, nullptr);
	// Where a picture's vertex samples, in units from the picture's centre.
	const auto Offset = [Picture](const ImDrawVert& Vertex)
	{
		// Maps the texture coordinate to 0..1 across the picture, moves the origin to its centre
		// and scales to badge units: the picture's left edge becomes -MarkerBadgeUnits / 2.
		return glm::vec2((Vertex.uv.x - Picture->U0) / (Picture->U1 - Picture->U0) - 0.5f,
		                 (Vertex.uv.y - Picture->V0) / (Picture->V1 - Picture->V0) - 0.5f) *
		       MarkerBadgeUnits;
	};
	const auto Count = [&Scene, Picture, &Offset]()
	{
		// The first number counts corners that sample the sound's picture, the second those in the
		// disc colour of a badge drawn as shapes.
		std::pair<int, int> Found{0, 0};
		const ImDrawList* List = Scene.Imgui.FindWindowDrawList("Viewport");
		for (const ImDrawVert& Vertex : List->VtxBuffer)
		{
			// The panel's other vertices sample elsewhere in the atlas, so the texture rectangle
			// is enough to recognise a badge square.
			const bool bOnPicture = Vertex.uv.x >= Picture->U0 && Vertex.uv.x <= Picture->U1 &&
			                        Vertex.uv.y >= Picture->V0 && Vertex.uv.y <= Picture->V1;
			if (bOnPicture)
			{
				++Found.first;
				EXPECT_EQ(std::fmod(Vertex.pos.x, 4.0f), 0.0f) << "a corner on a block's edge";
				EXPECT_EQ(std::fmod(Vertex.pos.y, 4.0f), 0.0f) << "a corner on a block's edge";
				const glm::vec2 Reach = glm::abs(Offset(Vertex));
				EXPECT_GE(std::min(Reach.x, Reach.y), MarkerBadgeReach - 0.01f) << "the square holds the badge";
				// Moving a side outwards to the next multiple of 4 pixels adds at most 4 units to
				// the reach; the 0.01 allows for rounding.
				EXPECT_LE(std::max(Reach.x, Reach.y), MarkerBadgeReach + 4.01f) << "and reaches no further block";
			}
			Found.second += Vertex.col == IM_COL32(18, 20, 26, 190) ? 1 : 0;
		}
		return Found;
	};
	Scene.Session.Selection.Clear();
	Scene.Imgui.RunFrames(2, Scene.Draw);
	EXPECT_EQ(Count(), std::make_pair(5 * 4, 0)) << "five squares of the sound's picture and no disc drawn as shapes";
	Scene.Session.Selection.SelectOnly(Sounds[2]);
	Scene.Imgui.RunFrames(2, Scene.Draw);
	const std::pair<int, int> Selected = Count();
	// Four of the five sounds are left with a square of four corners.
	EXPECT_EQ(Selected.first, 4 * 4) << "the others keep their squares";
	EXPECT_GT(Selected.second, 0) << "the selected badge is drawn as shapes, with the accent's ring";
}

// The pictures are the badges as shapes would draw them: the dark disc inside the ring, clear
// outside it, and each kind's own icon and colour.
TEST(EditorViewportTests, BadgePicturesHoldTheDiscRingAndIconOfTheirKind)
{
	FImguiFixture Imgui;
	// The atlas owns this memory, so it may be read while the fixture lives and must not be freed
	// here.
	unsigned char* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	Imgui.ReplaceFonts(
	    [&](ImGuiIO& Io)
	    {
		    Io.Fonts->AddFontDefault();
		    ASSERT_TRUE(AddMarkerBadges(*Io.Fonts));
		    Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
	    });
	ASSERT_NE(Pixels, nullptr);
	// The RGBA of a picture's pixel, X and Y in units from its top-left corner.
	const auto At = [&](const ImFontGlyph& Picture, float X, float Y)
	{
		// The pictures hold two pixels per unit, so a step of 0.5 in X or Y is one pixel.
		const int Column = int(Picture.U0 * float(Width) + X * 2.0f);
		const int Row = int(Picture.V0 * float(Height) + Y * 2.0f);
		// Rows follow one another without gaps, four bytes to a pixel.
		const unsigned char* Pixel = Pixels + (std::size_t(Row) * std::size_t(Width) + std::size_t(Column)) * 4;
		return std::array<int, 4>{Pixel[0], Pixel[1], Pixel[2], Pixel[3]};
	};
	std::set<std::string> Icons;
	for (const EEditorMarkerKind Kind :
	     {EEditorMarkerKind::Light, EEditorMarkerKind::Environment, EEditorMarkerKind::AudioSource,
	      EEditorMarkerKind::Sea, EEditorMarkerKind::Fog, EEditorMarkerKind::Camera, EEditorMarkerKind::NimbraVolume,
	      EEditorMarkerKind::ReflectionProbe})
	{
		SCOPED_TRACE(int(Kind));
		const ImFontGlyph* Picture = FindMarkerBadge(Kind);
		ASSERT_NE(Picture, nullptr);
		EXPECT_NEAR(Picture->U1 - Picture->U0, MarkerBadgeUnits * 2.0f / float(Width), 1e-6f);
		constexpr float Middle = MarkerBadgeUnits * 0.5f;
		// Three points on the diagonal: by the picture's corner and at two corners of the square
		// that just holds the badge. The ring is round, so even those last two are outside it.
		for (const float Corner : {0.25f, Middle - MarkerBadgeReach, Middle + MarkerBadgeReach - 0.5f})
		{
			EXPECT_EQ(At(*Picture, Corner, Corner)[3], 0) << "clear outside the ring, at " << Corner;
		}
		// Runs pixel by pixel along the row just above that square and the column just right of
		// it, so no stray pixel sticks out there.
		for (float Along = 0.0f; Along < MarkerBadgeUnits; Along += 0.5f)
		{
			EXPECT_EQ(At(*Picture, Along, Middle - MarkerBadgeReach - 0.5f)[3], 0) << "clear round the badge";
			EXPECT_EQ(At(*Picture, Middle + MarkerBadgeReach, Along)[3], 0) << "clear round the badge";
		}
		// 12 units right of the centre is past the icon and short of the ring, so it shows the
		// disc alone; the values are those of the disc colour (18, 20, 26, 190) used when badges
		// are drawn as shapes.
		const std::array<int, 4> Disc = At(*Picture, Middle + 12, Middle);
		EXPECT_NEAR(Disc[0], 18, 3);
		EXPECT_NEAR(Disc[2], 26, 3);
		EXPECT_NEAR(Disc[3], 190, 3) << "the dark disc between the icon and the ring";
		// Two units further out the red must rise clearly above the disc's, which marks the ring.
		EXPECT_GT(At(*Picture, Middle + 14, Middle)[0], Disc[0] + 10) << "the light ring";
		std::string Icon;
		for (float Y = Middle - 8; Y < Middle + 8; Y += 0.5f)
		{
			for (float X = Middle - 8; X < Middle + 8; X += 0.5f)
			{
				const std::array<int, 4> Pixel = At(*Picture, X, Y);
				// Red and green are reduced to eight steps, a to h, so 190 becomes f; small
				// differences in blending then rarely matter, and the text of the 32 x 32 pixels
				// serves as a fingerprint of the icon.
				Icon += char('a' + Pixel[0] / 32) + std::string(1, char('a' + Pixel[1] / 32));
			}
		}
		Icons.insert(Icon);
	}
	// The set drops equal fingerprints, so two kinds with the same picture would leave fewer than
	// 8.
	EXPECT_EQ(Icons.size(), 8u) << "each kind has its own icon or colour";
}
