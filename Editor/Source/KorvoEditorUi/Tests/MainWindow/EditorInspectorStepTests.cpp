#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
// One field of the Details inspector drawn alone in a 600 x 200 window, every change written
// through the session as the inspector writes it.
class InspectorFieldSteps
{
public:
	InspectorFieldSteps(const char* InComponent, const char* InField) : Component(InComponent), Field(InField)
	{
		// As the program registers them at start.
		RegisterScriptComponents(Session.TypeRegistry);
		Entity = Session.CreateCube().Value;
		EXPECT_TRUE(Session.AddComponent(Entity, "Brush"));
		EXPECT_TRUE(Session.AddComponent(Entity, "Script"));
		Info = Session.TypeRegistry.Find(Component)->FindField(Field);
		Ui.RunFrames(2, Draw);
		ImGuiWindow* Inspect = Ui.FindWindow("Inspect");
		Start = Inspect->DC.CursorStartPos;
	}

	std::uint64_t Steps() const { return Session.History.GetUndoStepCount(); }
	FFieldValue Value() const { return Session.Commands.GetField(Entity, Component, Field).Value; }

	// A press, a move of 80 pixels over eight frames, a release, and then time enough that the
	// next press is no double click.
	void Drag(ImVec2 At)
	{
		Ui.Drag(At, ImVec2(At.x + 80.0f, At.y), Draw, 8);
		Ui.RunFrames(30, Draw);
	}

	// Ctrl+click turns the box into a text field; each key comes in a frame of its own.
	void Type(ImVec2 At, const std::vector<std::string>& Keys)
	{
		Ui.SetModifiers(true, false);
		Ui.Click(At, Draw);
		Ui.SetModifiers(false, false);
		for (const std::string& Key : Keys)
		{
			Ui.TypeText(Key, Draw);
		}
		Ui.TapKey(GLFW_KEY_ENTER, Draw);
		Ui.RunFrames(30, Draw);
	}

	const char* Component;
	const char* Field;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FEditorUi Window{Session, Camera, nullptr, Settings, {}};
	FImguiFixture Ui;
	FEntity Entity;
	const FFieldInfo* Info = nullptr;
	ImVec2 Start;
	FImguiFixture::FDrawFunction Draw = [this]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(600.0f, 200.0f));
		ImGui::Begin("Inspect");
		const FFieldValue Current = Value();
		FFieldValue Changed;
		if (Window.DrawFieldEditor(Entity, Component, *Info, Current, Changed))
		{
			Session.SetField(Entity, Component, Field, Changed, Window.bMergeFieldEdit);
		}
		ImGui::End();
	};
};

struct FFieldKind
{
	const char* Name;
	const char* Component;
	const char* Field;
	// Where to grab the field's first number, from the window's content corner, in frame heights
	// across (plus pixels) and half a frame height down.
	float FramesAcross;
	float PixelsAcross;
};
} // namespace

// Two drags of one field are two undo steps and a value typed into it a third, whatever the
// field's kind; one undo takes back only the last of them.
TEST(EditorInspectorStepTests, EachDragAndEachTypedValueIsAStepOfItsOwn)
{
	const std::vector<FFieldKind> Kinds = {
	    {"an integer", "Brush", "Sides", 0.0f, 100.0f},      {"a float", "Brush", "InnerRadius", 0.0f, 100.0f},
	    {"a vector", "Transform", "Position", 0.75f, 30.0f}, {"a rotation", "Transform", "Rotation", 0.75f, 30.0f},
	    {"a colour", "Model", "Tint", 0.0f, 30.0f},
	};
	for (const FFieldKind& Kind : Kinds)
	{
		SCOPED_TRACE(Kind.Name);
		InspectorFieldSteps Inspector(Kind.Component, Kind.Field);
		const float Height = ImGui::GetFrameHeight();
		const ImVec2 Box(Inspector.Start.x + Kind.FramesAcross * Height + Kind.PixelsAcross,
		                 Inspector.Start.y + 0.5f * Height);
		const std::uint64_t Before = Inspector.Steps();
		const FFieldValue Original = Inspector.Value();

		Inspector.Drag(Box);
		const FFieldValue AfterFirst = Inspector.Value();
		ASSERT_NE(AfterFirst, Original) << "the first drag changed the field";
		EXPECT_EQ(Inspector.Steps(), Before + 1);
		Inspector.Drag(Box);
		ASSERT_NE(Inspector.Value(), AfterFirst) << "the second drag changed it again";
		EXPECT_EQ(Inspector.Steps(), Before + 2) << "a second drag is a second step";

		const FFieldValue AfterSecond = Inspector.Value();
		Inspector.Type(Box, {"1", "2"});
		ASSERT_NE(Inspector.Value(), AfterSecond) << "the typed value was written";
		EXPECT_EQ(Inspector.Steps(), Before + 3) << "a typed value is one step of its own";

		ASSERT_TRUE(Inspector.Session.Undo());
		EXPECT_EQ(Inspector.Value(), AfterSecond);
		ASSERT_TRUE(Inspector.Session.Undo());
		EXPECT_EQ(Inspector.Value(), AfterFirst) << "one undo takes back one drag";
		ASSERT_TRUE(Inspector.Session.Undo());
		EXPECT_EQ(Inspector.Value(), Original);
	}
}

TEST(EditorInspectorStepTests, EachClickOfACheckBoxIsAStep)
{
	InspectorFieldSteps Inspector("Model", "Visible");
	const float Height = ImGui::GetFrameHeight();
	const ImVec2 Box(Inspector.Start.x + 0.5f * Height, Inspector.Start.y + 0.5f * Height);
	const std::uint64_t Before = Inspector.Steps();
	Inspector.Ui.Click(Box, Inspector.Draw);
	EXPECT_EQ(Inspector.Value(), FFieldValue(false));
	Inspector.Ui.Click(Box, Inspector.Draw);
	EXPECT_EQ(Inspector.Value(), FFieldValue(true));
	EXPECT_EQ(Inspector.Steps(), Before + 2);
	ASSERT_TRUE(Inspector.Session.Undo());
	EXPECT_EQ(Inspector.Value(), FFieldValue(false));
}

// The colour square opens a picker in a popup window of its own; its drags count as the
// field's, one step each.
TEST(EditorInspectorStepTests, EachDragInAColourPickerIsAStep)
{
	InspectorFieldSteps Inspector("Model", "Tint");
	const float Height = ImGui::GetFrameHeight();
	const ImVec2 Square(Inspector.Start.x + 600.0f - 18.0f - 0.5f * Height, Inspector.Start.y + 0.5f * Height);
	Inspector.Ui.Click(Square, Inspector.Draw);
	Inspector.Ui.RunFrames(3, Inspector.Draw);
	ImGuiWindow* Popup = nullptr;
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		Popup = Window->Active && std::string_view(Window->Name).starts_with("##Popup") ? Window : Popup;
	}
	ASSERT_NE(Popup, nullptr) << "the picker opened";
	// Inside the picker's saturation and value square.
	const ImVec2 Square2D(Popup->DC.CursorStartPos.x + 40.0f, Popup->DC.CursorStartPos.y + 60.0f);
	const std::uint64_t Before = Inspector.Steps();
	Inspector.Ui.Drag(Square2D, ImVec2(Square2D.x + 30.0f, Square2D.y + 20.0f), Inspector.Draw, 8);
	Inspector.Ui.RunFrames(30, Inspector.Draw);
	const FFieldValue AfterFirst = Inspector.Value();
	Inspector.Ui.Drag(Square2D, ImVec2(Square2D.x + 10.0f, Square2D.y + 40.0f), Inspector.Draw, 8);
	Inspector.Ui.RunFrames(30, Inspector.Draw);
	ASSERT_NE(Inspector.Value(), AfterFirst);
	EXPECT_EQ(Inspector.Steps(), Before + 2);
	ASSERT_TRUE(Inspector.Session.Undo());
	EXPECT_EQ(Inspector.Value(), AfterFirst);
}

// The game loads scripts only from Content/Scripts: a Script field naming a script that is not
// there says so under the field, and says no more once the script is made there.
TEST(EditorInspectorNotes, AScriptTheGameWillNotLoadIsNamedUnderItsField)
{
	InspectorFieldSteps Inspector("Script", "Script");
	FTempFolder Content;
	Content.Write("Art/Wander.lua", "return {}");
	Inspector.Session.ContentDirectory = Content.Get();
	ASSERT_TRUE(
	    Inspector.Session.SetField(Inspector.Entity, "Script", "Script", FFieldValue(std::string("Wander")), false));
	const auto Noted = [&Inspector]
	{
		Inspector.Ui.RunFrames(1, Inspector.Draw);
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Inspector.Ui.FindWindowDrawList("Inspect"));
		return FindDrawnLine(Lines, "The game loads scripts only from Content/Scripts, which holds no") != nullptr;
	};
	EXPECT_TRUE(Noted()) << "said at once, where the script is attached";
	Content.Write("Scripts/Wander.lua", "return {}");
	// Looked up again after a while: waited for in frames of the fixture's clock, with a deadline.
	bool bStillNoted = true;
	for (int Frame = 0; Frame < 6000 && bStillNoted; ++Frame)
	{
		bStillNoted = Noted();
	}
	EXPECT_FALSE(bStillNoted) << "a script that loads has no note";
}
