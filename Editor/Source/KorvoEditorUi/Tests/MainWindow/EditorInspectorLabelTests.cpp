#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "MainWindow/EditorUiFixture.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// The Details panel in the editor's own layout, font and style, at the main window's size.
class EditorInspectorLabelTest : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
		if (IsSkipped())
		{
			return;
		}
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		OpenWindow();
	}

	void ShowAtSize(ImVec2 MainWindow, FEntity Entity)
	{
		Ui.GetIo().DisplaySize = MainWindow;
		Session.Selection.SelectOnly(Entity);
		Ui.RunFrames(3, Draw);
	}

	// The layout draws each panel as a child window of its slot's window.
	static ImGuiWindow* Details()
	{
		for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
		{
			if (Window->Active && std::string_view(Window->Name).find("/Details_") != std::string_view::npos)
			{
				return Window;
			}
		}
		return nullptr;
	}

	// The names of the fields Details shows for Entity.
	std::vector<std::string> ShownFieldNames(FEntity Entity) const
	{
		std::vector<std::string> Names;
		for (const std::string& Component : Session.Commands.ListComponents(Entity).Value)
		{
			for (const FFieldInfo& Field : Session.TypeRegistry.Find(Component)->Fields)
			{
				if (!IsHiddenInspectorField(Component, Field.Name))
				{
					Names.push_back(Field.Name);
				}
			}
		}
		return Names;
	}

	// Every field name that starts a line of Details, whole or cut with "..." and whole in its
	// tooltip, from the panel's top to its bottom.
	std::set<std::string> ReadFieldLabels(const std::vector<std::string>& Names)
	{
		std::set<std::string> Read;
		Ui.MoveMouse(ImVec2(-100.0f, -100.0f));
		ForEachLineTopToBottom(Ui, Draw, Details(),
		                       [&](const std::vector<FDrawnWord>& Line, const FImguiFixture::FDrawFunction& Place)
		                       {
			                       if (const std::string Label = ReadLineLabel(Ui, Place, Line, Names); !Label.empty())
			                       {
				                       Read.insert(Label);
			                       }
		                       });
		return Read;
	}
};
} // namespace

// Long field names ("ShadowSoftness", "WeightResolution") at the smallest main window and the
// default one: each name starts its row, whole, or cut with "..." and whole in a tooltip.
TEST_F(EditorInspectorLabelTest, EveryFieldNameIsReadableAtTheMainWindowSizes)
{
	const FEntity Sun = Session.CreateWithComponents("Sun", {"Transform", "DirectionalLight"}).Value;
	const FEntity Hills = Session.CreateWithComponents("Hills", {"Transform", "Terrain"}).Value;
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const FEntity Entity : {Sun, Hills})
		{
			SCOPED_TRACE(testing::Message()
			             << MainWindow.x << "x" << MainWindow.y << " " << Session.GetEntityLabel(Entity));
			ShowAtSize(MainWindow, Entity);
			ASSERT_NE(Details(), nullptr);
			const std::vector<std::string> Names = ShownFieldNames(Entity);
			const std::set<std::string> Read = ReadFieldLabels(Names);
			for (const std::string& Name : Names)
			{
				EXPECT_TRUE(Read.contains(Name)) << Name << " is not readable";
			}
		}
	}
}

// The header names the entity by the number the scene counts it by, also once play or an undo
// has brought it back under a new generation.
TEST_F(EditorInspectorLabelTest, TheHeaderShowsTheEntitysNumberAfterPlayAndUndo)
{
	struct FCase
	{
		const char* Name;
		std::function<void(FEntity)> BringBack;
	};
	const std::vector<FCase> Cases = {
	    {"play and stop",
	     [this](FEntity)
	     {
		     ASSERT_TRUE(Session.StartPlay());
		     ASSERT_TRUE(Session.StopPlay());
	     }},
	    {"delete and undo",
	     [this](FEntity Sun)
	     {
		     ASSERT_TRUE(Session.DestroyEntity(Sun));
		     ASSERT_TRUE(Session.Undo());
	     }},
	};
	(void)Session.CreateWithComponents("Sky", {"Environment"});
	FEntity Sun = Session.CreateWithComponents("Sun", {"Transform", "DirectionalLight"}).Value;
	Session.Selection.SelectOnly(Sun);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		ASSERT_NO_FATAL_FAILURE(Case.BringBack(Sun));
		const FEntity Back = Session.Selection.GetPrimary(Session.Registry);
		ASSERT_EQ(Back.Id, Sun.Id) << "the light comes back selected";
		ASSERT_NE(Back.Generation, Sun.Generation) << "under a new generation";
		ShowAtSize(ImVec2(1600.0f, 900.0f), Back);
		const std::string Number = "#" + std::to_string(Sun.Id);
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Details()->DrawList);
		EXPECT_NE(FindDrawnLine(Lines, "Light " + Number), nullptr) << "the header reads Light " << Number;
		Sun = Back;
	}
}
