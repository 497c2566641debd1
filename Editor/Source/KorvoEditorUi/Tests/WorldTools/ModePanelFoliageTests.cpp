/*
 * Runs the foliage section of the mode panel in simulated ImGui frames and checks the outcome in
 * the session's components and undo history and in the letters the last frame drew. One frame
 * draws the panel, then updates the viewport brush with the panel's foliage settings, then adds a
 * drag source window if a payload is set. Items are found by moving the mouse until ImGui reports
 * their id as hovered, so the tests rest on ids and labels more than on positions. Session, panel
 * and overlay keep their state between frames, so a change made directly needs another frame
 * before its text can be checked.
 */
#include "KorvoEditorUi/WorldTools/ModePanel.h"

#include "BrushView.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace
{
// Tall enough that the whole foliage section fits without scrolling.
const ImVec2 Display(1280.0f, 1400.0f);

// Matches on a part of the name because ImGui builds the names of child and popup windows from
// more than the label, such as the parent's name or a number. ImGui also keeps windows after they
// close, so the Active test is what makes a closed picker come back as null.
ImGuiWindow* FindActiveWindow(std::string_view NamePart)
{
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		if (Window->Active && std::string_view(Window->Name).find(NamePart) != std::string_view::npos)
		{
			return Window;
		}
	}
	return nullptr;
}

// The id of an item drawn under PushID(Row) in the window.
ImGuiID GetRowItemId(ImGuiWindow* Window, int Row, const char* Label)
{
	// Repeats what ImGui does for PushID(int) and then GetID(label): the row number is hashed with
	// the window's top id as seed, and the result seeds the label's hash. The label must therefore
	// sit directly under the row's PushID, with no further id pushed between them.
	const ImGuiID RowSeed = ImHashData(&Row, sizeof(Row), Window->IDStack.back());
	// A length of 0 makes ImHashStr read up to the terminating null.
	return ImHashStr(Label, 0, RowSeed);
}

// The letters of every glyph drawn in the frame, in drawing order: each glyph is a quad whose
// corners carry the glyph's texture corners, which identify it. Spaces draw nothing.
std::string GetDrawnLetters(const ImDrawData* Data)
{
	// Keyed by the top left texture corner, so a vertex can be looked up directly. Exact float
	// keys work because ImGui copies the coordinates of an unclipped glyph into its vertices
	// unchanged.
	std::map<std::pair<float, float>, const ImFontGlyph*> Glyphs;
	// Only the atlas's first font is looked up here, so the text to be checked has to be drawn
	// with that one.
	for (const ImFontGlyph& Glyph : ImGui::GetIO().Fonts->Fonts[0]->Glyphs)
	{
		if (Glyph.Visible)
		{
			Glyphs[{Glyph.U0, Glyph.V0}] = &Glyph;
		}
	}
	std::string Letters;
	// Null draw data, as before the first rendered frame, gives an empty string.
	for (int List = 0; Data != nullptr && List < Data->CmdListsCount; ++List)
	{
		const ImVector<ImDrawVert>& Vertices = Data->CmdLists[List]->VtxBuffer;
		// Moves on by single vertices, since shapes between the texts can have vertex counts that
		// are no multiple of four. The bound keeps the corner at Index + 2 inside the buffer.
		for (int Index = 0; Index + 2 < Vertices.Size; ++Index)
		{
			const auto Found = Glyphs.find({Vertices[Index].uv.x, Vertices[Index].uv.y});
			// Vertex 0 of a quad is its top left corner and vertex 2 its bottom right one. Both
			// have to fit the same glyph, so a vertex that shares just one corner with it is
			// passed over.
			if (Found != Glyphs.end() && Vertices[Index + 2].uv.x == Found->second->U1 &&
			    Vertices[Index + 2].uv.y == Found->second->V1)
			{
				Letters.push_back(char(Found->second->Codepoint));
				// Skips the quad's other corners. Together with the loop's own step this moves
				// four on, from a glyph at vertex 8 to the next at 12.
				Index += 3;
			}
		}
	}
	return Letters;
}

// Holds one session, panel and overlay for a test. The draw callback reads these members anew in
// each frame, so a test can change Models, the brush or DragSourcePayload between frames and see
// the effect in the next one.
class ModePanelFoliageTest : public testing::Test
{
protected:
	FImguiFixture Imgui{Display};
	FEditorSession Session;
	FModePanel Panel;
	FFoliageOverlay Overlay;
	FTempFolder Content;
	FFoliageModelQueries Models;
	FViewBasis Basis = MakeBrushTestView();
	// Where the viewport image starts: right of the panel, so the two never overlap.
	glm::vec2 ImageCorner{600.0f, 0.0f};
	// While this is not empty, each frame also draws a button that can be dragged with this text
	// as payload. Several model paths are separated by line breaks.
	std::string DragSourcePayload;

	void SetUp() override
	{
		// Only the builtin cube counts as loadable, so a type with any other model makes the panel
		// show its message about a model that cannot be loaded.
		Models.CanLoad = [](std::string_view Asset)
		{
			return Asset == BuiltinCubeModel;
		};
		Models.Bounds = GetUnitCubeBounds;
		// No model has clips unless a test replaces this function, which the tests of the
		// animation rows do.
		Models.GetClipNames = [](std::string_view)
		{
			return std::vector<std::string>();
		};
	}

	// The callback captures this, so it must not be run after the fixture is gone.
	FImguiFixture::FDrawFunction Frame()
	{
		return [this]()
		{
			// The panel comes before the overlay, so what it changes in Panel.Foliage reaches the
			// brush in the same frame. In return, the copies the brush adds show up in the panel's
			// counts one frame later.
			Panel.Draw(Session, EToolMode::Foliage, glm::vec2(0.0f),
			           glm::vec2(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y), Models, Content.Get());
			// The comparison with ImageCorner.x decides whether the mouse is over the image: a
			// point at x = 1240 is, a panel item at x = 40 is not.
			Overlay.Update(Session, Models.Bounds, Basis, ImageCorner, ImGui::GetIO().MousePos.x >= ImageCorner.x,
			               Panel.Foliage, true);
			if (!DragSourcePayload.empty())
			{
				// Pinned here so that the tests can press the button at (1210, 1310), just inside
				// the window's padding. With a title bar that point would miss the button.
				ImGui::SetNextWindowPos(ImVec2(1200.0f, 1300.0f));
				ImGui::Begin("Source", nullptr,
				             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
				                 ImGuiWindowFlags_AlwaysAutoResize);
				ImGui::Button("Model");
				if (ImGui::BeginDragDropSource())
				{
					// The size includes the terminating null, so the payload can be read as a C
					// string.
					ImGui::SetDragDropPayload(ContentModelPayloadType, DragSourcePayload.c_str(),
					                          DragSourcePayload.size() + 1);
					ImGui::EndDragDropSource();
				}
				ImGui::End();
			}
		};
	}

	// Whether the last frame drew the text (spaces and line breaks are not compared).
	static bool Shows(std::string_view Part)
	{
		// Spaces leave no glyph behind, so they have to go from the wanted text as well: "Cube
		// (0)" is searched for as "Cube(0)".
		std::string Wanted;
		for (const char Character : Part)
		{
			if (Character != ' ' && Character != '\n')
			{
				Wanted.push_back(Character);
			}
		}
		// The letters of items drawn one after the other run together, so a part can also match
		// across two of them. Choose parts that are distinctive; an empty one matches any frame.
		return GetDrawnLetters(ImGui::GetDrawData()).find(Wanted) != std::string::npos;
	}

	// Sweeps the mouse down the window at a few column offsets until the item is hovered.
	bool FindItem(ImGuiWindow* Window, ImGuiID Id, ImVec2& OutPoint)
	{
		// Lets callers pass on the null of a failed window search; the sweep then simply reports
		// that nothing was found.
		if (Window == nullptr)
		{
			return false;
		}
		const ImVec2 Min = Window->Pos;
		const ImVec2 Max(Window->Pos.x + Window->Size.x, Window->Pos.y + Window->Size.y);
		// The offsets count from the window's left edge. Steps of 3 pixels down the window meet
		// any row at least that high, but an item that lies between two of the columns is not
		// found.
		for (const float Column : {12.0f, 40.0f, 90.0f, 150.0f, 220.0f})
		{
			for (float Y = Min.y + 2.0f; Y < Max.y; Y += 3.0f)
			{
				const ImVec2 At(Min.x + Column, Y);
				Imgui.MoveMouse(At);
				// ImGui works out the hovered id while it draws the items, so each new mouse
				// position needs a frame before the id can be compared.
				Imgui.RunFrame(Frame());
				if (ImGui::GetCurrentContext()->HoveredId == Id)
				{
					OutPoint = At;
					return true;
				}
			}
		}
		return false;
	}

	// Clicks where the sweep met the item and draws two more frames, so text checked afterwards
	// already shows the effect. Returns false, without a click, if the item never came under the
	// mouse.
	bool ClickItem(ImGuiWindow* Window, ImGuiID Id)
	{
		ImVec2 Point;
		if (!FindItem(Window, Id, Point))
		{
			return false;
		}
		Imgui.Click(Point, Frame());
		// Away from the panel, so no tooltip covers what the click changed.
		Imgui.MoveMouse(ImVec2(Display.x - 10.0f, 10.0f));
		Imgui.RunFrames(2, Frame());
		return true;
	}

	ImGuiWindow* GetPanel() { return Imgui.FindWindow("##modepanel"); }
	// The window is used to compute the id before ClickItem can test it for null, so the panel
	// must have been drawn at least once.
	bool ClickPanelItem(const char* Label) { return ClickItem(GetPanel(), GetPanel()->GetID(Label)); }

	// Returns a copy of the type's encoded copies, which later edits do not touch. The string is
	// empty when all copies are removed.
	std::string GetInstances(FEntity Type) { return Session.Registry.Get<FFoliageComponent>(Type).Instances; }
};
} // namespace

TEST_F(ModePanelFoliageTest, AddATypeFromThePickerPaintAndRemoveAllCopies)
{
	ASSERT_TRUE(SpawnPaletteItem(Session, "terrain", glm::vec3(0.0f)));
	Imgui.RunFrames(2, Frame());
	EXPECT_TRUE(Shows("No foliage types. Click \"+ Add Foliage Type\""));

	ASSERT_TRUE(ClickPanelItem("+ Add Foliage Type"));
	// The picker's rows belong to a window of their own, so they are searched there and not in the
	// panel.
	ImGuiWindow* List = FindActiveWindow("##modellist");
	ASSERT_NE(List, nullptr) << "the model picker is open";
	EXPECT_TRUE(Shows("Choose a model for the new type"));
	EXPECT_TRUE(Shows("No model files (.glb, .gltf, .fbx, .obj) in the Content folder."))
	    << "the empty picker names every model kind it lists";
	// The builtin row takes its id straight from the list window, while the rows of content files
	// lie under a row number.
	ASSERT_TRUE(ClickItem(List, List->GetID("builtin:cube (a cube)")));
	const FEntity Type = Panel.Foliage.FoliageType;
	ASSERT_TRUE(Session.Registry.Has<FFoliageComponent>(Type)) << "the new type is the active one";
	EXPECT_EQ(Session.GetEntityLabel(Type), "Cube");
	EXPECT_EQ(FindActiveWindow("##modellist"), nullptr) << "picking closes the picker";

	// Paint on the terrain through the viewport's brush.
	Panel.Foliage.Brush.PaintDensity = 1.0f;
	// The point is given in display coordinates: the image's corner plus a place in the image, 600
	// + 640 = 1240 across and 360 down.
	const ImVec2 Ground(ImageCorner.x + 640.0f, ImageCorner.y + 360.0f);
	Imgui.Drag(Ground, ImVec2(Ground.x + 150.0f, Ground.y), Frame(), 8);
	// The panel is drawn before the overlay adds copies, so the final count needs one more frame
	// to appear.
	Imgui.RunFrame(Frame());
	const std::size_t Painted = GetFoliageInstanceCount(GetInstances(Type));
	ASSERT_GT(Painted, 0u);
	EXPECT_TRUE(Shows(std::to_string(Painted) + " copies"));
	EXPECT_TRUE(Shows("Cube  (" + std::to_string(Painted) + ")"));

	ASSERT_TRUE(ClickPanelItem("Remove all copies"));
	EXPECT_EQ(GetInstances(Type), "");
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Shows("Cube  (0)"));
	// A single undo has to restore the full count, so removing all copies must be one step however
	// many there were.
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(GetFoliageInstanceCount(GetInstances(Type)), Painted) << "undo brings the copies back";
}

TEST_F(ModePanelFoliageTest, TheActiveTypeFollowsTheSelectionAndOutlivesOtherChoices)
{
	const TResult<FEntity> Terrain = SpawnPaletteItem(Session, "terrain", glm::vec3(0.0f));
	ASSERT_TRUE(Terrain);
	const TResult<FEntity> Type = CreateFoliageType(Session, "Plants/fern_01.glb");
	ASSERT_TRUE(Type);
	Imgui.RunFrames(2, Frame());
	// Nothing chose the type by hand: creating it was enough for it to become the active one.
	EXPECT_EQ(Panel.Foliage.FoliageType, Type.Value);
	EXPECT_TRUE(Shows("This model cannot be loaded (see the Log)."));

	Session.Selection.SelectOnly(Terrain.Value);
	Imgui.RunFrame(Frame());
	EXPECT_EQ(Panel.Foliage.FoliageType, Type.Value) << "selecting a terrain keeps the type";
	EXPECT_TRUE(Shows("Placement"));

	// The panel holds the type as an entity handle, which must be given up in the next frame once
	// the entity is gone.
	ASSERT_TRUE(Session.DestroyEntity(Type.Value));
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Panel.Foliage.FoliageType.IsNull());
	EXPECT_FALSE(Shows("Placement")) << "the settings of a deleted type disappear";
}

TEST_F(ModePanelFoliageTest, TheTypeSearchIgnoresLetterCaseAndLooksAtNamesAndModels)
{
	ASSERT_TRUE(CreateFoliageType(Session, "Plants/Ferns.glb"));
	ASSERT_TRUE(CreateFoliageType(Session, "Plants/fern_01.glb"));
	const TResult<FEntity> Oak = CreateFoliageType(Session, "Trees/Oak.glb");
	ASSERT_TRUE(Oak);
	// The new name has nothing in common with "oak.GLB", so that filter can find this type by its
	// model path alone.
	ASSERT_TRUE(Session.SetField(Oak.Value, "Name", "Name", std::string("Big Tree"), false));
	Imgui.RunFrames(2, Frame());
	EXPECT_TRUE(Shows("Ferns  (0)") && Shows("fern_01  (0)") && Shows("Big Tree  (0)"));

	// Writes the filter's buffer directly instead of typing into the field; the list uses it in
	// the next frame.
	std::snprintf(Panel.TypeFilter, sizeof(Panel.TypeFilter), "%s", "FERN");
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Shows("Ferns  (0)"));
	EXPECT_TRUE(Shows("fern_01  (0)"));
	EXPECT_FALSE(Shows("Big Tree  (0)"));

	std::snprintf(Panel.TypeFilter, sizeof(Panel.TypeFilter), "%s", "oak.GLB");
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Shows("Big Tree  (0)")) << "found by its model";
	EXPECT_FALSE(Shows("Ferns  (0)"));

	std::snprintf(Panel.TypeFilter, sizeof(Panel.TypeFilter), "%s", "maple");
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Shows("No foliage types."));
}

TEST_F(ModePanelFoliageTest, ThePickerListsContentModelsAndFiltersThem)
{
	// One letter is no valid model, but the picker lists the files all the same.
	Content.Write("Trees/Oak.glb", "g");
	Content.Write("Rocks/boulder.obj", "o");
	Imgui.RunFrames(2, Frame());
	ASSERT_TRUE(ClickPanelItem("+ Add Foliage Type"));
	// The list is ordered by path, though the oak was written first.
	EXPECT_EQ(Panel.ModelPaths, (std::vector<std::string>{"Rocks/boulder.obj", "Trees/Oak.glb"}));
	EXPECT_TRUE(Shows("builtin:cube (a cube)"));
	EXPECT_TRUE(Shows("Trees/Oak.glb"));
	EXPECT_FALSE(Shows("No model files"));

	std::snprintf(Panel.ModelFilter, sizeof(Panel.ModelFilter), "%s", "zzz");
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Shows("builtin:cube (a cube)"));
	EXPECT_FALSE(Shows("Trees/Oak.glb"));
	EXPECT_FALSE(Shows("No model files")) << "models exist; none matches";

	std::snprintf(Panel.ModelFilter, sizeof(Panel.ModelFilter), "%s", "OAK");
	Imgui.RunFrame(Frame());
	ImGuiWindow* List = FindActiveWindow("##modellist");
	// Row numbers count the rows that pass the filter: the oak is second in ModelPaths, yet it is
	// row 0 while the filter is "OAK".
	ASSERT_TRUE(ClickItem(List, GetRowItemId(List, 0, "Trees/Oak.glb")));
	const FEntity Type = Panel.Foliage.FoliageType;
	ASSERT_FALSE(Type.IsNull());
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type).Mesh, "Trees/Oak.glb");
	// The label is the file name without folder and extension, so "Trees/Oak.glb" becomes "Oak".
	EXPECT_EQ(Session.GetEntityLabel(Type), "Oak");

	// The Mesh button picks the model of the active type instead of making a new one.
	ASSERT_TRUE(ClickPanelItem("Trees/Oak.glb##mesh"));
	EXPECT_TRUE(Shows("Choose the model of this type"));
	// Empties the filter so that "OAK" cannot hide the boulder, which is then row 0 as the first
	// path in order.
	std::snprintf(Panel.ModelFilter, sizeof(Panel.ModelFilter), "%s", "");
	Imgui.RunFrame(Frame());
	List = FindActiveWindow("##modellist");
	ASSERT_TRUE(ClickItem(List, GetRowItemId(List, 0, "Rocks/boulder.obj")));
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type).Mesh, "Rocks/boulder.obj");
	std::size_t Types = 0;
	Session.Registry.Each<FFoliageComponent>([&Types](FEntity, FFoliageComponent&) { ++Types; });
	EXPECT_EQ(Types, 1u);
}

TEST_F(ModePanelFoliageTest, EachDragOfASettingIsItsOwnUndoStepAndTypedValuesAreClamped)
{
	const TResult<FEntity> Type = CreateFoliageType(Session, "builtin:cube");
	ASSERT_TRUE(Type);
	Imgui.RunFrames(2, Frame());
	ImVec2 Point;
	ASSERT_TRUE(FindItem(GetPanel(), GetPanel()->GetID("##Scale Max"), Point));
	const auto ScaleMax = [&]()
	{
		return Session.Registry.Get<FFoliageComponent>(Type.Value).ScaleMax;
	};

	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	// 400 pixels at 0.005 each add 2.0 to 1.1, which makes 3.1. The tolerance of 0.05 is worth 10
	// pixels of movement.
	Imgui.Drag(Point, ImVec2(Point.x + 400.0f, Point.y), Frame(), 20);
	EXPECT_NEAR(ScaleMax(), 3.1f, 0.05f) << "0.005 per pixel from 1.1";
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1) << "one drag over many frames";
	Imgui.Drag(Point, ImVec2(Point.x + 100.0f, Point.y), Frame(), 5);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 2) << "a second drag never merges into the first";
	// The first undo leads back to the end of the first drag, the second to the value before both.
	// A merged step would skip the 3.1 in between.
	ASSERT_TRUE(Session.Undo());
	EXPECT_NEAR(ScaleMax(), 3.1f, 0.05f);
	ASSERT_TRUE(Session.Undo());
	EXPECT_FLOAT_EQ(ScaleMax(), 1.1f);

	// Ctrl+click types a value; one beyond the range is stored clamped.
	Imgui.SetModifiers(true, false);
	Imgui.Click(Point, Frame());
	// Released before typing, because ImGui's text input does not take characters typed with Ctrl
	// held.
	Imgui.SetModifiers(false, false);
	Imgui.TypeText("500", Frame());
	Imgui.TapKey(GLFW_KEY_ENTER, Frame());
	Imgui.RunFrame(Frame());
	EXPECT_FLOAT_EQ(ScaleMax(), 100.0f);
}

TEST_F(ModePanelFoliageTest, DependentRowsShowOnlyWhileTheirSwitchIsOn)
{
	const TResult<FEntity> Type = CreateFoliageType(Session, "builtin:cube");
	ASSERT_TRUE(Type);
	Imgui.RunFrames(2, Frame());
	// A new type starts with Align to Normal on, so its dependent row is visible first and the
	// click switches it off.
	EXPECT_TRUE(Shows("Max Angle"));
	ASSERT_TRUE(ClickPanelItem("Align to Normal"));
	EXPECT_FALSE(Session.Registry.Get<FFoliageComponent>(Type.Value).bAlignToNormal);
	EXPECT_FALSE(Shows("Max Angle"));

	// This click opens the section. The switch inside it is off for a new type, so Height stays
	// hidden until the second click.
	ASSERT_TRUE(ClickPanelItem("Collision"));
	EXPECT_TRUE(Shows("Enable Collision"));
	EXPECT_FALSE(Shows("Height"));
	ASSERT_TRUE(ClickPanelItem("Enable Collision"));
	EXPECT_TRUE(Shows("Height"));

	ASSERT_TRUE(ClickPanelItem("Animation"));
	EXPECT_TRUE(Shows("This model has no animation."));
	// Swapping the function between two frames is enough, as the panel asks for the clip names
	// again and does not keep the earlier answer.
	Models.GetClipNames = [](std::string_view)
	{
		return std::vector<std::string>{"Sway", "Bend"};
	};
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Shows("Play Animation"));
	// Until a clip is picked the field shows this text and not the name "Sway".
	EXPECT_TRUE(Shows("(first clip)"));
	EXPECT_TRUE(Shows("at most 1000"));
}

TEST_F(ModePanelFoliageTest, BrushIsKeptInRangeAndPlayingShowsOnlyTheHint)
{
	// Each value lies outside its range: a radius of 5000 comes back as 1000, a paint density of
	// -1 as 0 and an erase density of 2 as 1.
	Panel.Foliage.Brush = FFoliageBrush{5000.0f, -1.0f, 2.0f};
	Imgui.RunFrames(2, Frame());
	EXPECT_EQ(Panel.Foliage.Brush.Radius, 1000.0f);
	EXPECT_EQ(Panel.Foliage.Brush.PaintDensity, 0.0f);
	EXPECT_EQ(Panel.Foliage.Brush.EraseDensity, 1.0f);
	ASSERT_TRUE(ClickPanelItem("Erase"));
	EXPECT_TRUE(Panel.Foliage.bErase);
	ASSERT_TRUE(ClickPanelItem("Static Meshes"));
	EXPECT_FALSE(Panel.Foliage.bPaintOnStaticMeshes);

	// While the game plays, the hint takes the place of the controls, which the missing "Paint on"
	// shows.
	Session.bPlaying = true;
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Shows("Stop the game to paint foliage."));
	EXPECT_FALSE(Shows("Paint on"));
}

TEST_F(ModePanelFoliageTest, DroppedModelsAddTypesOrReplaceTheActiveModel)
{
	Imgui.RunFrames(2, Frame());
	ImGuiWindow* TypeList = FindActiveWindow("##foliagetypes");
	ASSERT_NE(TypeList, nullptr);
	const ImVec2 ListCentre(TypeList->Pos.x + TypeList->Size.x * 0.5f, TypeList->Pos.y + TypeList->Size.y * 0.5f);
	const ImVec2 Source(1210.0f, 1310.0f);

	// Of two paths dropped together just the first becomes a type: its label is "Oak", and the
	// count at the end of the test is still 1.
	DragSourcePayload = "Trees/Oak.glb\nTrees/Birch.glb";
	// Gives the source window time to appear and take its automatic size before the drag presses
	// its button.
	Imgui.RunFrames(2, Frame());
	Imgui.Drag(Source, ListCentre, Frame(), 6);
	Imgui.RunFrame(Frame());
	const FEntity Type = Panel.Foliage.FoliageType;
	ASSERT_FALSE(Type.IsNull()) << "a model dropped on the list adds a type";
	EXPECT_EQ(Session.GetEntityLabel(Type), "Oak");

	ImVec2 Mesh;
	// The model's path is part of the button's id, so the button has to be looked up under a new
	// label after each change of model.
	ASSERT_TRUE(FindItem(GetPanel(), GetPanel()->GetID("Trees/Oak.glb##mesh"), Mesh));
	DragSourcePayload = "Rocks/boulder.obj";
	Imgui.Drag(Source, Mesh, Frame(), 6);
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type).Mesh, "Rocks/boulder.obj")
	    << "a model dropped on the Mesh button replaces the type's model";

	// Capture starts after the accepted drops, so the messages counted below come from the refused
	// path.
	FLogCapture Log;
	DragSourcePayload = "C:/Models/Oak.glb";
	Imgui.RunFrame(Frame());
	ASSERT_TRUE(FindItem(GetPanel(), GetPanel()->GetID("Rocks/boulder.obj##mesh"), Mesh));
	Imgui.Drag(Source, Mesh, Frame(), 6);
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type).Mesh, "Rocks/boulder.obj")
	    << "a path outside the Content folder is refused";
	Imgui.Drag(Source, ListCentre, Frame(), 6);
	std::size_t Types = 0;
	Session.Registry.Each<FFoliageComponent>([&Types](FEntity, FFoliageComponent&) { ++Types; });
	EXPECT_EQ(Types, 1u);
	// One message is expected for each refused drop, in the order of the drops: first the Mesh
	// button, then the list.
	const std::vector<std::string> Lines = Log.TakeMessages();
	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_EQ(Lines[0], "Cannot use C:/Models/Oak.glb as the foliage model: 'C:/Models/Oak.glb' is not a model file "
	                    "inside the Content folder");
	EXPECT_EQ(Lines[1], "Cannot add foliage type C:/Models/Oak.glb: 'C:/Models/Oak.glb' is not a model file inside "
	                    "the Content folder");
}

TEST_F(ModePanelFoliageTest, ListRowsShowAndHideTheirTypeAndChooseIt)
{
	const TResult<FEntity> Fern = CreateFoliageType(Session, "Plants/Fern.glb");
	const TResult<FEntity> Oak = CreateFoliageType(Session, "Trees/Oak.glb");
	ASSERT_TRUE(Fern && Oak);
	Imgui.RunFrames(2, Frame());
	// The type created last is active, so choosing the fern further down is a real change.
	ASSERT_EQ(Panel.Foliage.FoliageType, Oak.Value);
	ImGuiWindow* List = FindActiveWindow("##foliagetypes");
	ASSERT_NE(List, nullptr);

	// These rows are numbered by entity id and not by position, unlike those of the model picker.
	ASSERT_TRUE(ClickItem(List, GetRowItemId(List, int(Fern.Value.Id), "##visible")));
	EXPECT_FALSE(Session.Registry.Get<FFoliageComponent>(Fern.Value).bVisible);
	ASSERT_TRUE(Session.Undo());
	EXPECT_TRUE(Session.Registry.Get<FFoliageComponent>(Fern.Value).bVisible) << "one click, one undo step";

	// The count is part of the label and so of the id. The text must match exactly, including both
	// spaces, and would differ once the type had copies.
	ASSERT_TRUE(ClickItem(List, GetRowItemId(List, int(Fern.Value.Id), "Fern  (0)")));
	// Choosing a row replaces the whole selection, so the fern is the only entity left in it.
	EXPECT_EQ(Session.Selection.GetAll(Session.Registry), std::vector<FEntity>{Fern.Value});
	EXPECT_EQ(Panel.Foliage.FoliageType, Fern.Value) << "the chosen row is the active type";
}

TEST_F(ModePanelFoliageTest, AnimatedModelsOfferTheirClipsAndStartOffsets)
{
	Models.GetClipNames = [](std::string_view)
	{
		return std::vector<std::string>{"Sway", "Bend"};
	};
	const TResult<FEntity> Type = CreateFoliageType(Session, "builtin:cube");
	ASSERT_TRUE(Type);
	Imgui.RunFrames(2, Frame());
	ASSERT_TRUE(ClickPanelItem("Animation"));
	ASSERT_TRUE(ClickPanelItem("##Clip"));
	// ImGui names a combo's popup "##Combo_" followed by a number for its depth, so the search
	// leaves the number out.
	ImGuiWindow* Combo = FindActiveWindow("##Combo_");
	ASSERT_NE(Combo, nullptr) << "the clip list is open";
	// Rows are numbered by the clip's place in the list, which makes "Bend" row 1 after "Sway".
	ASSERT_TRUE(ClickItem(Combo, GetRowItemId(Combo, 1, "Bend")));
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type.Value).Clip, "Bend");
	EXPECT_TRUE(Shows("Bend"));

	ImVec2 Offsets;
	ASSERT_TRUE(FindItem(GetPanel(), GetPanel()->GetID("##Start Offsets"), Offsets));
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	Imgui.Drag(Offsets, ImVec2(Offsets.x + 400.0f, Offsets.y), Frame(), 10);
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type.Value).AnimationVariants, 8);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1);
}

// In the editor's font on the smallest main window and the default one, with every section of
// an animated type open: each field of the foliage tools reads with its label before it, whole
// or cut and whole in its tooltip, and no word of the panel is cut.
TEST_F(ModePanelFoliageTest, EveryFieldReadsWithItsLabelBeforeIt)
{
	// A fatal failure inside the called function ends just that function; the macro is what stops
	// this test too.
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	// A skip raised in the helper does not leave this test either, so it has to return by itself.
	if (IsSkipped())
	{
		return;
	}
	Models.GetClipNames = [](std::string_view)
	{
		return std::vector<std::string>{"Sway"};
	};
	const TResult<FEntity> Type = CreateFoliageType(Session, "builtin:cube");
	ASSERT_TRUE(Type);
	// The values go straight into the component without undo steps, since this test looks only at
	// how they are drawn.
	FFoliageComponent& Foliage = Session.Registry.Get<FFoliageComponent>(Type.Value);
	Foliage.Density = 12.5f;
	Foliage.Radius = 1.25f;
	Foliage.ScaleMin = 0.8f;
	Foliage.ScaleMax = 1.2f;
	Foliage.ZOffsetMin = -0.1f;
	Foliage.ZOffsetMax = 0.2f;
	Foliage.bAlignToNormal = true;
	Foliage.AlignMaxAngle = 30.0f;
	Foliage.SlopeMax = 45.0f;
	Foliage.AnimationSpeed = 1.5f;
	Foliage.AnimationVariants = 3;
	Foliage.AnimationDistance = 80.0f;
	Foliage.WindStrength = 8.0f;
	Foliage.bCollision = true;
	Foliage.CollisionRadius = 0.3f;
	Foliage.CollisionHeight = 2.0f;
	Foliage.CullDistance = 500.0f;
	Foliage.FadeRange = 20.0f;
	Panel.Foliage.Brush = {5.0f, 0.5f, 0.25f};
	// The second text is the value as its field formats it, so 30.0 is expected as "30 deg". It
	// also tells similar labels apart: "Radius (spacing)" stands by 1.25 m and "Radius" by 0.30 m.
	const std::vector<FLabelledField> Fields = {{"Brush Size", "5.0 m"},      {"Paint Density", "0.50"},
	                                            {"Erase Density", "0.25"},    {"Mesh", "builtin:cube"},
	                                            {"Density / 100 m2", "12.5"}, {"Radius (spacing)", "1.25 m"},
	                                            {"Scale Min", "0.80"},        {"Scale Max", "1.20"},
	                                            {"Z Offset Min", "-0.10 m"},  {"Z Offset Max", "0.20 m"},
	                                            {"Max Angle", "30 deg"},      {"Ground Slope Max", "45 deg"},
	                                            {"Clip", "(first clip)"},     {"Speed", "1.50"},
	                                            {"Start Offsets", "3"},       {"Animate Within", "80 m"},
	                                            {"Distant Wind", "8.0 %"},    {"Radius", "0.30 m"},
	                                            {"Height", "2.00 m"},         {"Cull Distance", "500 m"},
	                                            {"Fade Range", "20 m"}};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Imgui.GetIo().DisplaySize = MainWindow;
		// Moves the mouse off the display, so no hover or tooltip is left over from the pass
		// before.
		Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
		Imgui.RunFrames(2, Frame());
		ImGuiWindow* Tools = GetPanel();
		ASSERT_NE(Tools, nullptr);
		for (const char* Section : {"Animation", "Collision", "Display"})
		{
			// ImGui stores whether a header is open under its id, and 1 means open. Setting it
			// works in both passes, whereas a click in the second would close the section again.
			Tools->StateStorage.SetInt(Tools->GetID(Section), 1);
		}
		Imgui.RunFrames(2, Frame());
		const FFormReading Read = ReadForm(Imgui, Frame(), Tools, Fields);
		for (const FLabelledField& Field : Fields)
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
