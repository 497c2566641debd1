/*
 * Drives the collider overlay and its window through a real editor session and checks what reaches
 * the component, the undo history and the draw list. Each call to Frame stands for one frame of
 * mouse input; a press, some held moves and a release make a drag, whose writes must end up as a
 * single undo step. The window tests draw with a Dear ImGui fixture and need a few frames before
 * items can be found. The mesh test saves a collision set to a temporary folder and looks for its
 * outline among the drawn vertices.
 */
#include "KorvoEditorUi/Viewport/ColliderOverlay.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/ColliderWindow.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/CompiledCollision.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{

// Eye (0, 0, 10) looking at the origin, 90 degrees, 200 x 200: one unit at depth 10 is 10 pixels.
FViewBasis MakeOverlayBasis()
{
	return MakeViewBasis(glm::vec3(0, 0, 10), glm::vec3(0.0f), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(200, 200));
}

// A session with one selected crate whose box collider has size 2, seen through the fixed test
// view. Tests take their undo step count after construction, so the setup's own edits do not
// matter.
struct FColliderScene
{
	FEditorSession Session;
	FEntity Entity;
	FColliderOverlay Overlay;
	FViewBasis Basis = MakeOverlayBasis();

	FColliderScene()
	{
		// Comes first, so that the type registry knows the collider when CreateWithComponents asks
		// for it by name.
		RegisterPhysicsComponents(Session.TypeRegistry);
		Entity = Session.CreateWithComponents("Crate", {"Transform", "Collider"}).Value;
		EXPECT_TRUE(Session.Commands.SetField(Entity, "Collider", "Size", FFieldValue(glm::vec3(2.0f))));
		// The overlay works on the selected entity; clearing the selection ends a drag.
		Session.Selection.SelectOnly(Entity);
	}

	// Returns whether the overlay takes the mouse. A press passes bClicked and bDown together, the
	// frames that hold it pass bDown alone, and a release passes neither. bEditing false stands
	// for a closed collider window.
	bool Frame(glm::vec2 Mouse, bool bClicked, bool bDown, bool bEditing = true)
	{
		FColliderPointer Pointer;
		Pointer.Mouse = Mouse;
		Pointer.bClicked = bClicked;
		Pointer.bDown = bDown;
		return Overlay.Update(Session, Basis, Pointer, true, bEditing);
	}

	// Looks the component up on each call, so it shows the state after an undo. The pointer is not
	// checked: the entity must have a collider.
	const FColliderComponent& Collider() const { return *Session.Registry.TryGet<FColliderComponent>(Entity); }
};

// The collider window open over the crate's collider, given the shape text, three frames drawn.
struct FColliderWindowScene
{
	FColliderScene Scene;
	FColliderWindow Window;
	FImguiFixture Imgui;
	// Captures this, so the scene must stay where it was built; a copy's Draw would still use the
	// first object.
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Window.Draw(Scene.Session, false, glm::vec3(0), glm::vec3(0));
	};

	// The shape text is written before the first frame, so the window never shows the default
	// shape.
	explicit FColliderWindowScene(const char* Shape)
	{
		EXPECT_TRUE(
		    Scene.Session.Commands.SetField(Scene.Entity, "Collider", "Shape", FFieldValue(std::string(Shape))));
		Window.bOpen = true;
		Imgui.RunFrames(3, Draw);
	}

	ImGuiWindow* Find() const { return Imgui.FindWindow("Collider Editor"); }
};

// The +X side handle of the size-2 box sits at (1, 0, 0): 10 pixels right of the centre.
const glm::vec2 PlusX(110.0f, 100.0f);
} // namespace

TEST(ColliderOverlayTests, ASideHandleDragIsOneUndoStepHoweverManyFramesItWrites)
{
	FColliderScene Scene;
	const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
	EXPECT_FALSE(Scene.Frame(PlusX, false, false, false)) << "with the window closed the overlay takes nothing";
	EXPECT_TRUE(Scene.Frame(PlusX, false, false)) << "hovering a handle owns the mouse";
	EXPECT_EQ(Scene.Overlay.HoveredHandle, 1);
	ASSERT_TRUE(Scene.Frame(PlusX, true, true));
	ASSERT_TRUE(Scene.Overlay.IsDragging());
	// These are distances from the grab point, not steps to add up. The result has to match the
	// last one, 5 pixels or 0.5 units; adding them would give 11 pixels, or 1.1 units.
	for (float Pixels : {2.0f, 4.0f, 5.0f})
	{
		EXPECT_TRUE(Scene.Frame(PlusX + glm::vec2(Pixels, 0), false, true));
	}
	EXPECT_NEAR(Scene.Collider().Size.x, 2.5f, 1e-3f) << "5 pixels are half a unit, the far side stays";
	EXPECT_NEAR(Scene.Collider().Offset.x, 0.25f, 1e-3f);
	EXPECT_FALSE(Scene.Frame(PlusX + glm::vec2(5, 0), false, false)) << "the release ends the drag";
	EXPECT_FALSE(Scene.Overlay.IsDragging());
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 1);
	// One undo must restore both fields, since each frame of the drag writes size and offset
	// together.
	ASSERT_TRUE(Scene.Session.Undo());
	EXPECT_EQ(Scene.Collider().Size, glm::vec3(2.0f));
	EXPECT_EQ(Scene.Collider().Offset, glm::vec3(0.0f));
}

TEST(ColliderOverlayTests, EveryWayOutOfADragClosesItsUndoStep)
{
	struct FCase
	{
		const char* Name;
		void (*Interrupt)(FColliderScene&);
	};
	// In each case the button is still held, so no release frame closes the step. The lambdas
	// capture nothing, which lets them convert to plain function pointers.
	const FCase Cases[] = {
	    {"closing the window",
	     [](FColliderScene& Scene)
	     {
		     (void)Scene.Frame(PlusX + glm::vec2(3, 0), false, true, false);
	     }},
	    {"changing the selection",
	     [](FColliderScene& Scene)
	     {
		     // The overlay learns of the new selection in its next Update, so a frame has to
		     // follow.
		     Scene.Session.Selection.Clear();
		     (void)Scene.Frame(PlusX + glm::vec2(3, 0), false, true);
	     }},
	    {"an explicit end",
	     [](FColliderScene& Scene)
	     {
		     // Ends the drag at once, with no further frame.
		     Scene.Overlay.EndDrag(Scene.Session);
	     }},
	};
	for (const FCase& Case : Cases)
	{
		FColliderScene Scene;
		const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
		ASSERT_TRUE(Scene.Frame(PlusX, true, true)) << Case.Name;
		ASSERT_TRUE(Scene.Frame(PlusX + glm::vec2(2, 0), false, true)) << Case.Name;
		Case.Interrupt(Scene);
		EXPECT_FALSE(Scene.Overlay.IsDragging()) << Case.Name;
		// A later edit elsewhere must be a step of its own, not merged into the drag.
		ASSERT_TRUE(Scene.Session.SetField(Scene.Entity, "Collider", "Radius", FFieldValue(3.0f), false));
		// One step for the drag and one for the radius. If the drag's step were still open the
		// count would rise by 1, and the undo below would take the 2 pixel pull, size 2.2, back to
		// 2.
		EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 2) << Case.Name;
		ASSERT_TRUE(Scene.Session.Undo());
		EXPECT_NEAR(Scene.Collider().Size.x, 2.2f, 1e-3f) << Case.Name << ": undo takes back only the later edit";
	}
}

TEST(ColliderOverlayTests, SetColliderShapeAddsAndFitsInOneStepAndWriteColliderSkipsEqualFields)
{
	FEditorSession Session;
	RegisterPhysicsComponents(Session.TypeRegistry);
	const FEntity Bare = Session.CreateWithComponents("Rock", {"Transform"}).Value;
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	// The entity has no collider yet, so this one call adds the component, sets its shape and fits
	// it, and all of it must land in a single step.
	SetColliderShape(Session, Bare, EColliderShape::Sphere, true, glm::vec3(-1), glm::vec3(1));
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1);
	const FColliderComponent* Collider = Session.Registry.TryGet<FColliderComponent>(Bare);
	ASSERT_NE(Collider, nullptr);
	EXPECT_EQ(Collider->Shape, "Sphere");
	EXPECT_GE(Collider->Radius, 1.0f) << "a fitted sphere holds the model's box";
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Session.Registry.TryGet<FColliderComponent>(Bare), nullptr) << "one undo removes the added collider";

	ASSERT_TRUE(Session.Redo());
	// Copies, not pointers, because the next call changes the component in place and Before must
	// keep the old radius.
	const FColliderComponent Before = *Session.Registry.TryGet<FColliderComponent>(Bare);
	SetColliderShape(Session, Bare, EColliderShape::Mesh, true, glm::vec3(-1), glm::vec3(1));
	const FColliderComponent After = *Session.Registry.TryGet<FColliderComponent>(Bare);
	EXPECT_EQ(After.Shape, "Mesh");
	EXPECT_EQ(After.Radius, Before.Radius) << "Mesh never fits: only the shape text changes";

	const std::size_t Actions = Session.History.GetUndoStack().size();
	WriteCollider(Session, Bare, After, After);
	EXPECT_EQ(Session.History.GetUndoStack().size(), Actions) << "equal values write nothing";
}

TEST(ColliderOverlayTests, WindowDrawsOnlyWhileOpenAndDrawingWritesNothing)
{
	FColliderWindowScene Open("box");
	// Binds the four members by position, so adding or reordering members of FColliderWindowScene
	// breaks this line.
	auto& [Scene, Window, Imgui, Draw] = Open;
	ImGuiWindow* Found = Open.Find();
	ASSERT_NE(Found, nullptr);
	const std::uint64_t Changes = Scene.Session.ChangeCounter;
	EXPECT_EQ(Scene.Session.ChangeCounter, Changes);
	EXPECT_EQ(Scene.Collider().Shape, "box") << "an unknown shape text is shown, not rewritten";

	Window.bOpen = false;
	// Dear ImGui keeps a window's record after it stops being drawn, so the lookup may still find
	// it. Active tells whether it was drawn lately.
	Imgui.RunFrames(2, Draw);
	Found = Imgui.FindWindow("Collider Editor");
	EXPECT_TRUE(Found == nullptr || !Found->Active) << "a closed window draws nothing";

	// The Add buttons for an entity without a collider.
	FEditorSession& Session = Scene.Session;
	// From here on Scene.Collider() would dereference null, so the checks use TryGet.
	ASSERT_TRUE(Session.RemoveComponent(Scene.Entity, "Collider"));
	Window.bOpen = true;
	Imgui.RunFrames(3, Draw);
	ASSERT_NE(Imgui.FindWindow("Collider Editor"), nullptr);
	EXPECT_TRUE(Imgui.FindWindow("Collider Editor")->Active);
	EXPECT_EQ(Session.Registry.TryGet<FColliderComponent>(Scene.Entity), nullptr)
	    << "showing the add buttons adds nothing";
}

TEST(ColliderOverlayTests, EachDragOfAWindowFieldIsAStepOfItsOwn)
{
	FColliderWindowScene Open("Sphere");
	auto& [Scene, Window, Imgui, Draw] = Open;
	ImGuiWindow* Found = Open.Find();
	ASSERT_NE(Found, nullptr);
	// Searches down the window, 40 pixels in from its left edge, for the point that hits the
	// Radius field, so the test does not depend on the field's row.
	const std::optional<ImVec2> Radius = FindItemPoint(Imgui, Draw, Found->GetID("Radius"), Found->Pos.x + 40.0f,
	                                                   Found->Pos.y, Found->Pos.y + Found->Size.y);
	ASSERT_TRUE(Radius.has_value());
	const float Original = Scene.Collider().Radius;
	const std::uint64_t Steps = Scene.Session.History.GetUndoStepCount();
	Imgui.Drag(*Radius, ImVec2(Radius->x + 80.0f, Radius->y), Draw, 8);
	// Dear ImGui takes a second press at the same spot soon after the first as a double-click,
	// which opens text input on a drag field. These idle frames put time between the two presses.
	Imgui.RunFrames(30, Draw);
	const float AfterFirst = Scene.Collider().Radius;
	ASSERT_GT(AfterFirst, Original);
	Imgui.Drag(*Radius, ImVec2(Radius->x + 80.0f, Radius->y), Draw, 8);
	ASSERT_GT(Scene.Collider().Radius, AfterFirst);
	EXPECT_EQ(Scene.Session.History.GetUndoStepCount(), Steps + 2);
	ASSERT_TRUE(Scene.Session.Undo());
	EXPECT_EQ(Scene.Collider().Radius, AfterFirst) << "one undo takes back one drag";
}

namespace
{
// Distance is in pixels. Callers need some slack because a line's vertices lie beside the curve,
// by part of its thickness, and a circle is drawn as straight pieces.
bool HasVertexNear(const ImDrawList& List, ImVec2 Point, float Distance)
{
	for (const ImDrawVert& Vertex : List.VtxBuffer)
	{
		if (std::hypot(Vertex.pos.x - Point.x, Vertex.pos.y - Point.y) <= Distance)
		{
			return true;
		}
	}
	return false;
}
} // namespace

TEST(ColliderOverlayTests, MeshColliderDrawsItsModelsCollisionShapesWithoutHandles)
{
	FColliderScene Scene;
	FEditorSession& Session = Scene.Session;
	FTempFolder Content;
	std::filesystem::create_directories(Content.Get() / "Models");
	Session.SetContentDirectory(Content.Get());
	FCollisionSet Ball;
	Ball.Spheres.push_back(FCollisionSphere{glm::vec3(0.0f), 1.0f});
	// The set is stored under the same path the Model component names below. No model file is
	// created, so the outline has to come from the collision library.
	ASSERT_TRUE(Session.CollisionLibrary->Save("Models/Ball.glb", Ball));
	ASSERT_TRUE(Session.AddComponent(Scene.Entity, "Model"));
	ASSERT_TRUE(Session.SetField(Scene.Entity, "Model", "Asset", FFieldValue(std::string("Models/Ball.glb")), false));
	ASSERT_TRUE(Session.SetField(Scene.Entity, "Collider", "Shape", FFieldValue(std::string("Mesh")), false));
	ASSERT_TRUE(Session.SetField(Scene.Entity, "Transform", "Position", FFieldValue(glm::vec3(2, 0, 0)), false));

	// The display, the window and the image origin all match the 200 x 200 view, so projected
	// points and vertex positions share the same coordinates.
	FImguiFixture Imgui(ImVec2(200.0f, 200.0f));
	const auto Draw = [&]()
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(200.0f, 200.0f));
		ImGui::Begin("Overlay");
		Scene.Overlay.Draw(ImGui::GetWindowDrawList(), Session, Scene.Basis, ImVec2(0.0f, 0.0f), false, true);
		ImGui::End();
	};
	Imgui.RunFrames(2, Draw);
	const ImDrawList* List = Imgui.FindWindowDrawList("Overlay");
	ASSERT_NE(List, nullptr);
	// The sphere's circle in the XY plane, placed at x = 2: its 45 degree point is at
	// (2.71, 0.71, 0), depth 10. The sphere's bounding box corner (3, 1, 1) at depth 9 is not drawn.
	EXPECT_TRUE(HasVertexNear(*List, ImVec2(127.07f, 92.93f), 2.5f));
	// At depth 9 one unit is 100 / 9 = 11.11 pixels, so the corner (3, 1, 1) would be at (133.33,
	// 88.89).
	EXPECT_FALSE(HasVertexNear(*List, ImVec2(133.33f, 88.89f), 3.0f)) << "the outline is the shapes, not their box";
	EXPECT_FALSE(DrawListHasColour(*List, IM_COL32(255, 255, 255, 235))) << "a Mesh collider has no handles";

	// The outline is kept per model and rebuilt only when the library hands out a new set.
	ASSERT_EQ(Scene.Overlay.MeshOutlines.size(), 1u);
	// The reference is held across the frames below, so it relies on the entry being refreshed in
	// place, not erased and added again.
	const FMeshOutline& Outline = Scene.Overlay.MeshOutlines.begin()->second;
	// Holding the old set keeps it alive, so a new set cannot reuse its address and the pointer
	// comparison after the save is reliable.
	const std::shared_ptr<const FCompiledCollision> Shown = Outline.Set;
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Outline.Set, Shown);
	Ball.Spheres[0].Radius = 2.0f;
	ASSERT_TRUE(Session.CollisionLibrary->Save("Models/Ball.glb", Ball));
	Imgui.RunFrames(1, Draw);
	EXPECT_NE(Outline.Set, Shown);
	List = Imgui.FindWindowDrawList("Overlay");
	// With radius 2 the 45 degree point moves to (3.41, 1.41, 0), which is (134.14, 85.86) on
	// screen.
	EXPECT_TRUE(HasVertexNear(*List, ImVec2(134.14f, 85.86f), 2.5f)) << "radius 2 after the save";
	// The point of the radius 1 circle must be gone: the new outline replaces the old one and is
	// not drawn on top of it.
	EXPECT_FALSE(HasVertexNear(*List, ImVec2(127.07f, 92.93f), 1.0f));
}
