/*
 * Draws the window that edits a project's settings and runs it as a tool of its own.
 * RunProjectSettings opens the folder and hands Draw to the window loop; Draw lays out the tabs
 * and the footer. The tabs write straight into Model.Draft, while saving and reverting happen only
 * in the footer. ImGui edits fixed character arrays, so text fields have a second copy in buffers
 * such as NameText. Code that replaces the draft must call CopyDraftToText afterwards, or the
 * fields go on showing the old text.
 */
#include "KorvoEditorUi/Export/ProjectSettingsWindow.h"

#include "KorvoCore/Log.h"
#include "KorvoCore/Version.h"
#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"
#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Shell/ToolWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
const ImVec4 GoodColor(0.45f, 0.85f, 0.5f, 1.0f);
const ImVec4 WarningColor(1.0f, 0.8f, 0.3f, 1.0f);
const ImVec4 ErrorColor(1.0f, 0.42f, 0.42f, 1.0f);

struct FSizePreset
{
	const char* Label;
	int Width;
	int Height;
};

// Each size has to fit the limits in ClampWindowSize: DrawWindowTab clamps right after a choice,
// so a larger preset would be cut down in the same frame.
constexpr FSizePreset SizePresets[] = {
    {"1280 x 720 (HD)", 1280, 720},    {"1600 x 900", 1600, 900},        {"1920 x 1080 (Full HD)", 1920, 1080},
    {"2560 x 1440 (QHD)", 2560, 1440}, {"3840 x 2160 (4K)", 3840, 2160}, {"1024 x 768 (4:3)", 1024, 768},
};

// Cuts the text to N - 1 bytes so that the closing zero fits: with N = 8, a text of 10 bytes keeps
// its first 7. N must be at least 1, since N - 1 would wrap around for 0.
template <std::size_t N> void CopyToBuffer(std::array<char, N>& Buffer, const std::string& Text)
{
	const std::size_t Length = std::min(Text.size(), N - 1);
	std::memcpy(Buffer.data(), Text.data(), Length);
	Buffer[Length] = '\0';
}

void Hint(const char* Text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextWrapped("%s", Text);
	ImGui::PopStyleColor();
}

// Copies the buffer to Target only in a frame in which the field is edited. Copying each frame
// would overwrite a value that CopyToBuffer had to shorten, and change the draft without an edit.
template <std::size_t N>
void EditText(const char* Id, std::array<char, N>& Buffer, std::string& Target, float Width,
              const char* Placeholder = nullptr)
{
	ImGui::SetNextItemWidth(Width);
	const bool bChanged = Placeholder ? ImGui::InputTextWithHint(Id, Placeholder, Buffer.data(), N)
	                                  : ImGui::InputText(Id, Buffer.data(), N);
	if (bChanged)
	{
		Target = Buffer.data();
	}
}
} // namespace

// 0 x 0 stands for the engine's default size. Both must be 0: 1280 x 0 counts as a custom size.
bool UsesDefaultWindowSize(const FGameSettings& Game)
{
	return Game.WindowWidth == 0 && Game.WindowHeight == 0;
}

// The lower limit is 0 and not a real minimum, so that the 0 x 0 of the default size passes
// unchanged. A width of 9000 becomes 7680.
void ClampWindowSize(FGameSettings& Game)
{
	Game.WindowWidth = std::clamp(Game.WindowWidth, 0, 7680);
	Game.WindowHeight = std::clamp(Game.WindowHeight, 0, 4320);
}

// The text buffers are filled only when the load succeeds; on failure they keep their old content
// and the caller gets the error.
FStatus FProjectSettingsWindow::Open(const std::filesystem::path& Folder)
{
	ProjectDirectory = Folder;
	StatusMessage.clear();
	FStatus Loaded = Model.Load(ProjectDirectory);
	if (Loaded)
	{
		CopyDraftToText();
	}
	return Loaded;
}

// Runs after each step here that may replace the draft. IncludePathText is left out because it
// holds a path not yet added, which is no part of the draft.
void FProjectSettingsWindow::CopyDraftToText()
{
	CopyToBuffer(NameText, Model.Draft.Name);
	CopyToBuffer(VersionText, Model.Draft.Game.Version);
	CopyToBuffer(CompanyText, Model.Draft.Game.Company);
	CopyToBuffer(DescriptionText, Model.Draft.Game.Description);
	CopyToBuffer(WindowTitleText, Model.Draft.Game.WindowTitle);
}

void FProjectSettingsWindow::Draw()
{
	if (BeginToolWindowContent("Project Settings"))
	{
		const bool bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
		// Tries a reload only in the frame in which the focus arrives: for focus values no, yes,
		// yes it runs once, in the second frame. Focus inside the ##tabs child counts as well, or
		// a click into a field would look like the window losing focus.
		if (bFocused && !bWasFocused && Model.ReloadIfClean())
		{
			CopyDraftToText();
		}
		bWasFocused = bFocused;

		ImGui::TextDisabled("%s", ProjectDirectory.string().c_str());
		ImGui::SameLine();
		if (ImGui::SmallButton("Show"))
		{
			const FStatus Shown = RevealInFileManager(ProjectDirectory);
			ShowError = Shown ? std::string() : Shown.Error;
		}
		if (!Model.Saved.EngineVersion.empty())
		{
			ImGui::TextDisabled("Made with KORVO %s", Model.Saved.EngineVersion.c_str());
		}
		ImGui::Spacing();

		const std::size_t Problems = Model.GetProblems().size();
		// One line for each message that DrawFooter prints, so the two must stay in step. Two
		// problems and a status message give 2 + 1 + 0 + 0 = 3 lines. A new kind of footer message
		// needs a term here.
		const std::size_t Lines = Problems + (StatusMessage.empty() ? 0 : 1) +
		                          (Model.GetReloadError().empty() ? 0 : 1) + (ShowError.empty() ? 0 : 1);
		const float FooterHeight =
		    2 * ImGui::GetFrameHeightWithSpacing() + static_cast<float>(Lines) * ImGui::GetTextLineHeightWithSpacing();
		const float Height = ImGui::GetContentRegionAvail().y - FooterHeight - 3 * ImGui::GetStyle().ItemSpacing.y;
		if (ImGui::BeginChild("##tabs", ImVec2(0, Height)))
		{
			if (ImGui::BeginTabBar("##settingstabs"))
			{
				if (ImGui::BeginTabItem("General"))
				{
					DrawGeneralTab();
					ImGui::EndTabItem();
				}
				if (ImGui::BeginTabItem("Window"))
				{
					DrawWindowTab();
					ImGui::EndTabItem();
				}
				if (ImGui::BeginTabItem("Startup"))
				{
					DrawStartTab();
					ImGui::EndTabItem();
				}
				if (ImGui::BeginTabItem("Packaging"))
				{
					DrawPackagingTab();
					ImGui::EndTabItem();
				}
				ImGui::EndTabBar();
			}
		}
		// EndChild is due whatever BeginChild returned, unlike EndTabBar and EndTabItem, which are
		// called only after a Begin that returned true.
		ImGui::EndChild();
		// Drawn after the tabs, so its buttons and messages work with the edits of this frame.
		DrawFooter();
	}
	ImGui::End();
}

void FProjectSettingsWindow::DrawGeneralTab()
{
	FProject& Draft = Model.Draft;
	ImGui::Spacing();
	ImGui::TextUnformatted("Name");
	EditText("##name", NameText, Draft.Name, -1);
	Hint("The name of the project and of the exported game (its folder and its program). Letters, digits, spaces "
	     "and . _ - only.");
	ImGui::Spacing();
	ImGui::TextUnformatted("Version");
	EditText("##version", VersionText, Draft.Game.Version, 220, "1.0.0");
	Hint("The version of your game, for example 1.2.0.");
	ImGui::Spacing();
	ImGui::TextUnformatted("Company");
	EditText("##company", CompanyText, Draft.Game.Company, -1, "Who made the game");
	ImGui::Spacing();
	ImGui::TextUnformatted("Description");
	if (ImGui::InputTextMultiline("##description", DescriptionText.data(), DescriptionText.size(),
	                              ImVec2(-1, ImGui::GetTextLineHeight() * 6)))
	{
		Draft.Game.Description = DescriptionText.data();
	}
	Hint("A short text about the game (up to 400 characters).");
}

void FProjectSettingsWindow::DrawWindowTab()
{
	FGameSettings& Game = Model.Draft.Game;
	ImGui::Spacing();
	Hint("How the exported game's window looks. The editor's own Play mode is not affected.");
	ImGui::Spacing();
	ImGui::TextUnformatted("Window title");
	EditText("##windowtitle", WindowTitleText, Game.WindowTitle, -1, Model.Draft.Name.c_str());
	Hint("Empty: the name of the game.");
	ImGui::Spacing();
	ImGui::TextUnformatted("Window size");
	bool bDefaultSize = UsesDefaultWindowSize(Game);
	// The tick is worked out from the numbers each frame. Clearing it must therefore store a size
	// other than 0 x 0, here 1280 x 720, or the box would be ticked again in the next frame.
	if (ImGui::Checkbox("Use the engine's default size", &bDefaultSize))
	{
		Game.WindowWidth = bDefaultSize ? 0 : 1280;
		Game.WindowHeight = bDefaultSize ? 0 : 720;
	}
	if (!bDefaultSize)
	{
		ImGui::SetNextItemWidth(220);
		if (ImGui::BeginCombo("##preset", "Choose a size..."))
		{
			for (const FSizePreset& Preset : SizePresets)
			{
				const bool bSelected = Game.WindowWidth == Preset.Width && Game.WindowHeight == Preset.Height;
				if (ImGui::Selectable(Preset.Label, bSelected))
				{
					Game.WindowWidth = Preset.Width;
					Game.WindowHeight = Preset.Height;
				}
			}
			ImGui::EndCombo();
		}
		// Read after the preset list, so a preset chosen in this frame reaches the number fields
		// and isn't overwritten when both values are written back below.
		int Width = Game.WindowWidth;
		int Height = Game.WindowHeight;
		DrawLabelBefore("Width");
		ImGui::SetNextItemWidth(110);
		ImGui::InputInt("##width", &Width, 0, 0);
		ImGui::SameLine(0.0f, 2.0f * ImGui::GetStyle().ItemSpacing.x);
		DrawLabelBefore("Height");
		ImGui::SetNextItemWidth(110);
		ImGui::InputInt("##height", &Height, 0, 0);
		Game.WindowWidth = Width;
		Game.WindowHeight = Height;
		ClampWindowSize(Game);
		Hint("From 320 x 200 to 7680 x 4320 pixels.");
	}
	ImGui::Spacing();
	ImGui::Checkbox("The player can resize the window", &Game.bResizable);
	ImGui::Spacing();
	ImGui::TextUnformatted("Display");
	ImGui::SetNextItemWidth(220);
	const bool bFullscreen = Game.WindowMode == EWindowMode::Fullscreen;
	if (ImGui::BeginCombo("##windowmode", bFullscreen ? "Fullscreen" : "Windowed"))
	{
		if (ImGui::Selectable("Windowed", !bFullscreen))
		{
			Game.WindowMode = EWindowMode::Windowed;
		}
		if (ImGui::Selectable("Fullscreen", bFullscreen))
		{
			Game.WindowMode = EWindowMode::Fullscreen;
		}
		ImGui::EndCombo();
	}
	Hint("How the game opens. Fullscreen uses the size of the monitor the game starts on.");
	ImGui::Checkbox("The player can switch with F11 or Alt+Enter, and the game remembers it",
	                &Game.bAllowDisplayToggle);
}

void FProjectSettingsWindow::DrawStartTab()
{
	FProject& Draft = Model.Draft;
	ImGui::Spacing();
	ImGui::TextUnformatted("First scene");
	ImGui::SetNextItemWidth(-1);
	if (ImGui::BeginCombo("##scene", Draft.DefaultScene.empty() ? "(none)" : Draft.DefaultScene.c_str()))
	{
		if (ImGui::Selectable("(none)", Draft.DefaultScene.empty()))
		{
			Draft.DefaultScene.clear();
		}
		for (const std::string& Scene : Model.ListScenes())
		{
			if (ImGui::Selectable(Scene.c_str(), Scene == Draft.DefaultScene))
			{
				Draft.DefaultScene = Scene;
			}
		}
		ImGui::EndCombo();
	}
	Hint("The scene that opens first, in the editor and in the exported game.");
	ImGui::Spacing();
	ImGui::Spacing();
	ImGui::TextUnformatted("Start screens");
	Hint("UI screens shown when the game starts, the first one at the bottom (a main menu, for example).");

	// Clicks are only noted while the table is drawn and applied after it. Removing a row inside
	// the loop would leave Count too high: with 3 screens, removing row 0 at once would make row 2
	// read past the end of the list.
	std::optional<std::pair<std::size_t, int>> Move;
	std::optional<std::size_t> Remove;
	if (!Draft.StartScreens.empty())
	{
		const float RemoveWidth = ImGui::CalcTextSize("Remove").x + 2 * ImGui::GetStyle().FramePadding.x;
		if (ImGui::BeginTable("##screens", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH))
		{
			ImGui::TableSetupColumn("Screen", ImGuiTableColumnFlags_WidthStretch);
			ImGui::TableSetupColumn("Order", ImGuiTableColumnFlags_WidthFixed, 2 * RemoveWidth + 12);
			ImGui::TableSetupColumn("Remove", ImGuiTableColumnFlags_WidthFixed, RemoveWidth + 8);
			const std::size_t Count = Draft.StartScreens.size();
			for (std::size_t Row = 0; Row < Count; ++Row)
			{
				ImGui::PushID(static_cast<int>(Row));
				ImGui::TableNextRow();
				ImGui::TableNextColumn();
				ImGui::AlignTextToFramePadding();
				ImGui::Text("%zu.  %s", Row + 1, Draft.StartScreens[Row].c_str());
				ImGui::TableNextColumn();
				ImGui::BeginDisabled(Row == 0);
				if (ImGui::SmallButton("Up"))
				{
					Move = {Row, -1};
				}
				ImGui::EndDisabled();
				ImGui::SameLine();
				ImGui::BeginDisabled(Row + 1 == Count);
				if (ImGui::SmallButton("Down"))
				{
					Move = {Row, 1};
				}
				ImGui::EndDisabled();
				ImGui::TableNextColumn();
				if (ImGui::SmallButton("Remove"))
				{
					Remove = Row;
				}
				ImGui::PopID();
			}
			ImGui::EndTable();
		}
	}
	if (Move)
	{
		Model.MoveStartScreen(Move->first, Move->second);
	}
	if (Remove)
	{
		Model.RemoveStartScreen(*Remove);
	}
	// Tested again instead of using an else, so that removing the last screen brings up the hint
	// in the same frame.
	if (Draft.StartScreens.empty())
	{
		Hint("No start screen: the game opens straight into the scene.");
	}
	ImGui::SetNextItemWidth(260);
	if (ImGui::BeginCombo("##addscreen", "Add a screen...", ImGuiComboFlags_HeightLarge))
	{
		const std::vector<std::string> Screens = Model.ListScreens();
		if (Screens.empty())
		{
			ImGui::TextDisabled("This project has no UI screens yet (UI Editor).");
		}
		for (const std::string& Screen : Screens)
		{
			const bool bListed =
			    std::find(Draft.StartScreens.begin(), Draft.StartScreens.end(), Screen) != Draft.StartScreens.end();
			if (ImGui::Selectable(Screen.c_str(), false, bListed ? ImGuiSelectableFlags_Disabled : 0))
			{
				Model.AddStartScreen(Screen);
			}
		}
		ImGui::EndCombo();
	}
}

void FProjectSettingsWindow::DrawPackagingTab()
{
	FProject& Draft = Model.Draft;
	ImGui::Spacing();
	Hint("The export ships what the scenes and scripts use. List here files or folders of Content that a script builds "
	     "a name for (for example \"Sounds/Step\" .. n .. \".wav\"), so that they are shipped too.");
	ImGui::Spacing();
	std::optional<std::size_t> Remove;
	if (Draft.Include.empty())
	{
		Hint("No extra files.");
	}
	else if (ImGui::BeginTable("##include", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH))
	{
		ImGui::TableSetupColumn("Path", ImGuiTableColumnFlags_WidthStretch);
		ImGui::TableSetupColumn("Remove", ImGuiTableColumnFlags_WidthFixed,
		                        ImGui::CalcTextSize("Remove").x + 2 * ImGui::GetStyle().FramePadding.x + 8);
		for (std::size_t Row = 0; Row < Draft.Include.size(); ++Row)
		{
			ImGui::PushID(static_cast<int>(Row));
			ImGui::TableNextRow();
			ImGui::TableNextColumn();
			ImGui::AlignTextToFramePadding();
			ImGui::Text("Content/%s", Draft.Include[Row].c_str());
			ImGui::TableNextColumn();
			if (ImGui::SmallButton("Remove"))
			{
				Remove = Row;
			}
			ImGui::PopID();
		}
		ImGui::EndTable();
	}
	// The hint above was decided before the removal, so taking out the last entry shows it here.
	// RemoveInclude runs inside the condition, so the test after it sees the shortened list.
	if (Remove && Model.RemoveInclude(*Remove) && Draft.Include.empty())
	{
		Hint("No extra files.");
	}
	ImGui::Spacing();
	ImGui::SetNextItemWidth(320);
	if (ImGui::BeginCombo("##addinclude", "Add from Content...", ImGuiComboFlags_HeightLarge))
	{
		for (const std::string& Entry : Model.ListContentEntries())
		{
			const bool bListed = std::find(Draft.Include.begin(), Draft.Include.end(), Entry) != Draft.Include.end();
			if (ImGui::Selectable(Entry.c_str(), false, bListed ? ImGuiSelectableFlags_Disabled : 0))
			{
				Model.AddInclude(Entry);
			}
		}
		ImGui::EndCombo();
	}
	ImGui::SetNextItemWidth(320);
	ImGui::InputTextWithHint("##includepath", "or type a path, for example Sounds/Steps", IncludePathText.data(),
	                         IncludePathText.size());
	ImGui::SameLine();
	// AddInclude runs only on a click. The field is emptied only when the path is accepted, so a
	// refused one stays there to be corrected.
	if (ImGui::Button("Add") && Model.AddInclude(IncludePathText.data()))
	{
		IncludePathText[0] = '\0';
	}
}

void FProjectSettingsWindow::DrawFooter()
{
	for (const FProjectSettingsProblem& Problem : Model.GetProblems())
	{
		ImGui::TextColored(Problem.bError ? ErrorColor : WarningColor, "%s: %s", Problem.bError ? "Error" : "Warning",
		                   Problem.Message.c_str());
	}
	// The cast gives both list elements the type const std::string*. ShowError alone would yield
	// std::string* here, and the type of the list could not be deduced.
	for (const std::string* Failure : {&Model.GetReloadError(), static_cast<const std::string*>(&ShowError)})
	{
		if (!Failure->empty())
		{
			ImGui::TextColored(ErrorColor, "%s", Failure->c_str());
		}
	}
	if (!StatusMessage.empty())
	{
		ImGui::TextColored(bStatusIsError ? ErrorColor : GoodColor, "%s", StatusMessage.c_str());
	}
	ImGui::Separator();
	// Read once before the buttons, so Save, Revert and the note beside them agree for the whole
	// frame, even when a click has just saved the draft.
	const bool bDirty = Model.IsDirty();
	ImGui::BeginDisabled(!bDirty || Model.HasErrors());
	ImGui::PushStyleColor(ImGuiCol_Button, EditorAccentColor());
	if (ImGui::Button("Save", ImVec2(120, 0)))
	{
		const FStatus Saved = Model.Save();
		bStatusIsError = !Saved;
		StatusMessage = Saved ? "Saved to Project.vandproj." : Saved.Error;
		// The buffers are refilled after a failed save as well, so they match whatever Save leaves
		// in the draft.
		CopyDraftToText();
	}
	ImGui::PopStyleColor();
	ImGui::EndDisabled();
	ImGui::SameLine();
	ImGui::BeginDisabled(!bDirty);
	if (ImGui::Button("Revert"))
	{
		Model.Revert();
		CopyDraftToText();
		StatusMessage.clear();
	}
	ImGui::EndDisabled();
	if (bDirty)
	{
		ImGui::SameLine();
		ImGui::TextDisabled("Changes not saved");
	}
}

int RunProjectSettings(const std::filesystem::path& ProjectFolder)
{
	// Comes before Open, so the settings are loaded from the folder as the recovery leaves it.
	RecoverProjectRelocation(ProjectFolder);
	FProjectSettingsWindow Window;
	if (FStatus Opened = Window.Open(ProjectFolder); !Opened)
	{
		FLog::Write(ELogVerbosity::Error, "Editor", "Cannot open the project settings: " + Opened.Error);
		return 1;
	}
	const std::string& Name = Window.Model.Saved.Name;
	FLog::Write(ELogVerbosity::Info, "Editor",
	            "KORVO Project Settings " + FKorvoVersion::Current().ToString() + " for " + Name);
	// The callback holds a reference to the local Window, so it must not be called after this
	// function returns.
	return RunToolWindow("KORVO - Project Settings - " + Name, 900, 720, [&Window] { Window.Draw(); });
}
