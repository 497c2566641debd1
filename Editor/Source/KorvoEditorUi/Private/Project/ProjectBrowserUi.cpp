/*
 * Draws the editor's start screen with Dear ImGui: recent projects and a folder field on the left,
 * the form for a new project on the right, and a modal folder picker over both. Everything is
 * redrawn in each Draw call, while the project data lives in the model and the text buffers,
 * selection and picker state live here. Opening and creating both end in TakeProject, which stores
 * either an error to show or a chosen folder. The caller collects that folder with TakeChoice, so
 * the screen itself never switches to a project.
 */
#include "KorvoEditorUi/Project/ProjectBrowserUi.h"

#include "KorvoEditorUi/Project/FolderNames.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace
{
const ImU32 PrimaryTextColor = IM_COL32(235, 238, 245, 255);
const ImU32 MissingTextColor = IM_COL32(150, 150, 155, 255);
const ImU32 SecondaryTextColor = IM_COL32(130, 134, 146, 255);

// Copies as much text as fits and ends it with a zero, as ImGui's text fields need. With Size 8, a
// text of 10 characters keeps its first 7 and the zero goes to index 7. Size must be at least 1,
// since Size - 1 would wrap around for 0.
template <std::size_t Size> void CopyToBuffer(std::array<char, Size>& Buffer, const std::string& Text)
{
	const std::size_t Length = std::min(Text.size(), Size - 1);
	std::memcpy(Buffer.data(), Text.data(), Length);
	Buffer[Length] = '\0';
}

// Uses the overload with an error code, so a missing or unreadable path counts as no folder
// instead of throwing in the middle of a frame.
bool IsFolder(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::is_directory(Path, Error);
}

// Paints straight into the window's draw list, which leaves the layout cursor where it is. The
// callers rely on this: the Selectable drawn before has already reserved the height, and the text
// only lies on top of it.
void DrawTwoLines(ImVec2 Origin, const std::string& First, ImU32 FirstColor, const std::string& Second)
{
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	DrawList->AddText(Origin, FirstColor, First.c_str());
	DrawList->AddText(ImVec2(Origin.x, Origin.y + ImGui::GetTextLineHeight()), SecondaryTextColor, Second.c_str());
}
} // namespace

FProjectBrowserUi::FProjectBrowserUi(FProjectBrowserModel& InModel, std::string InHomeDirectory,
                                     std::string InEngineVersion, bool bInFocusName)
    : Model(InModel), HomeDirectory(std::move(InHomeDirectory)), EngineVersion(std::move(InEngineVersion)),
      bFocusName(bInFocusName)
{
}

// Hands out a choice once: the flag is cleared here, so the next call returns false until another
// project is opened or created. OutFolder is left untouched when there is nothing to take.
bool FProjectBrowserUi::TakeChoice(std::string& OutFolder)
{
	if (!bHasChoice)
	{
		return false;
	}
	OutFolder = ChosenFolder;
	bHasChoice = false;
	return true;
}

// Only a failure writes ActionError and a success does not clear it, so callers empty it before
// they start the action. Of the loaded project just the normalized folder is kept.
void FProjectBrowserUi::TakeProject(const TResult<FProject>& Result)
{
	if (!Result)
	{
		ActionError = Result.Error;
		return;
	}
	ChosenFolder = NormalizeProjectFolder(Result.Value.Directory);
	bHasChoice = true;
}

void FProjectBrowserUi::Draw()
{
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(Viewport->WorkPos);
	ImGui::SetNextWindowSize(Viewport->WorkSize);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(28.0f, 22.0f));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	const ImGuiWindowFlags Flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
	                               ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
	                               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
	if (ImGui::Begin("##ProjectBrowser", nullptr, Flags))
	{
		DrawHeader();
		if (!Model.ErrorText.empty())
		{
			ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
			ImGui::TextWrapped("%s", Model.ErrorText.c_str());
			ImGui::PopStyleColor();
		}
		// Leaves 1.6 text lines under the table for ActionError. With lines of 20 pixels and 600
		// left, the table gets 568. The height is held at 1 or more below, because ImGui reads
		// zero and negative sizes as automatic ones.
		const float TableHeight = ImGui::GetContentRegionAvail().y - 1.6f * ImGui::GetTextLineHeightWithSpacing();
		const ImGuiTableFlags TableFlags =
		    ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_NoSavedSettings;
		if (ImGui::BeginTable("##Columns", 2, TableFlags, ImVec2(0.0f, std::max(TableHeight, 1.0f))))
		{
			ImGui::TableSetupColumn("Recent", ImGuiTableColumnFlags_WidthStretch, 1.0f);
			ImGui::TableSetupColumn("New", ImGuiTableColumnFlags_WidthStretch, 0.9f);
			ImGui::TableNextRow();
			ImGui::TableSetColumnIndex(0);
			DrawRecent();
			DrawOpenByFolder();
			ImGui::TableSetColumnIndex(1);
			DrawNewProject();
			ImGui::EndTable();
		}
		if (!ActionError.empty())
		{
			ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
			ImGui::TextWrapped("%s", ActionError.c_str());
			ImGui::PopStyleColor();
		}
		// Drawn after EndTable, so that the popup is opened and begun under the window's own ID
		// and not under that of a table.
		DrawFolderPicker();
	}
	// ImGui wants End even when Begin returned false, unlike the table and popup calls, so it
	// stands outside the block. The two style values pushed above are popped on both paths too.
	ImGui::End();
	ImGui::PopStyleVar(2);
}

void FProjectBrowserUi::DrawHeader()
{
	// The title moves up beside the logo only if one was drawn; otherwise it starts the line by
	// itself.
	if (FImguiRenderer::DrawLogo(40.0f))
	{
		ImGui::SameLine();
		ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f);
	}
	ImGui::SetWindowFontScale(2.2f);
	ImGui::TextColored(EditorAccentColor(), "KORVO");
	ImGui::SetWindowFontScale(1.0f);
	ImGui::SameLine();
	ImGui::TextColored(MutedColor, "  Projects     Version %s", EngineVersion.c_str());
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
}

void FProjectBrowserUi::DrawRecent()
{
	ImGui::SetWindowFontScale(1.15f);
	ImGui::TextUnformatted("Recent projects");
	ImGui::SetWindowFontScale(1.0f);
	ImGui::Spacing();

	const float LineHeight = ImGui::GetTextLineHeightWithSpacing();
	// Keeps six lines free below the list for the open button and the folder field. With 400
	// pixels left and lines of 20, the list gets 280; in a very low window it still keeps one
	// line.
	const float ListHeight = std::max(ImGui::GetContentRegionAvail().y - 6.0f * LineHeight, LineHeight);
	// Rows change only after the loop: opening or forgetting makes the model rebuild them.
	std::string OpenPath;
	std::string ForgetPath;
	if (ImGui::BeginChild("##RecentList", ImVec2(0.0f, ListHeight), true))
	{
		const std::vector<FRecentProjectView>& Rows = Model.RecentViews;
		if (Rows.empty())
		{
			ImGui::TextColored(MutedColor, "No projects yet. Make one on the right, or open a folder below.");
		}
		for (std::size_t Index = 0; Index < Rows.size(); ++Index)
		{
			const FRecentProjectView& Row = Rows[Index];
			// Each row uses the same labels "##Row" and "##RowMenu", so the index on the ID stack
			// is what tells them apart.
			ImGui::PushID(static_cast<int>(Index));
			const ImVec2 Origin = ImGui::GetCursorScreenPos();
			const bool bSelected = static_cast<std::int32_t>(Index) == SelectedRecent;
			if (ImGui::Selectable("##Row", bSelected, ImGuiSelectableFlags_AllowDoubleClick,
			                      ImVec2(0.0f, 2.0f * ImGui::GetTextLineHeight())))
			{
				SelectedRecent = static_cast<std::int32_t>(Index);
				// A single click only selects. A missing project can be selected and removed from
				// the list, but neither the double click nor the menu opens it.
				if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !Row.bMissing)
				{
					OpenPath = Row.Path;
				}
			}
			if (ImGui::BeginPopupContextItem("##RowMenu"))
			{
				if (ImGui::MenuItem("Open", nullptr, false, !Row.bMissing))
				{
					OpenPath = Row.Path;
				}
				if (ImGui::MenuItem("Remove from list"))
				{
					ForgetPath = Row.Path;
				}
				ImGui::EndPopup();
			}
			DrawTwoLines(ImVec2(Origin.x + 8.0f, Origin.y + 2.0f), Row.bMissing ? Row.Name + "   (missing)" : Row.Name,
			             Row.bMissing ? MissingTextColor : PrimaryTextColor, Row.Path);
			ImGui::PopID();
		}
		if (!OpenPath.empty())
		{
			OpenRecent(OpenPath);
		}
		if (!ForgetPath.empty())
		{
			// The selection is an index, and after a removal the same index could mean another
			// project, so it is dropped.
			SelectedRecent = -1;
			Model.ForgetRecent(ForgetPath);
		}
	}
	ImGui::EndChild();

	// Checked anew in each frame, since the list may have become shorter than the stored index.
	// The value -1 stands for no selection and is ruled out before the cast to an unsigned type.
	const bool bCanOpen = SelectedRecent >= 0 && static_cast<std::size_t>(SelectedRecent) < Model.RecentViews.size() &&
	                      !Model.RecentViews[static_cast<std::size_t>(SelectedRecent)].bMissing;
	ImGui::BeginDisabled(!bCanOpen);
	if (ImGui::Button("Open selected project") && bCanOpen)
	{
		OpenRecent(Model.RecentViews[static_cast<std::size_t>(SelectedRecent)].Path);
	}
	ImGui::EndDisabled();
	ImGui::Spacing();
}

// Shared by the double click, the row menu and the button, so each of them drops the previous
// error before trying.
void FProjectBrowserUi::OpenRecent(const std::string& Path)
{
	ActionError.clear();
	TakeProject(Model.OpenProject(Path));
}

void FProjectBrowserUi::DrawOpenByFolder()
{
	ImGui::TextUnformatted("Open a project folder");
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 190.0f);
	// With this flag the field reports true only when Enter is pressed, not on each edit as the
	// name and location fields do.
	const bool bEnter = ImGui::InputTextWithHint("##OpenPath", "Folder with a Project.vandproj", OpenPathBuffer.data(),
	                                             OpenPathBuffer.size(), ImGuiInputTextFlags_EnterReturnsTrue);
	ImGui::SameLine();
	if (ImGui::Button("Browse..."))
	{
		OpenFolderPicker(EPickTarget::OpenFolder, ExpandHomePath(OpenPathBuffer.data(), HomeDirectory));
	}
	ImGui::SameLine();
	// The button stands first in the condition because calling it also draws it. With bEnter
	// first, the button would be skipped in the frame in which Enter is pressed.
	if (ImGui::Button("Open") || bEnter)
	{
		ActionError.clear();
		TakeProject(Model.OpenProject(OpenPathBuffer.data()));
	}
}

void FProjectBrowserUi::DrawNewProject()
{
	ImGui::SetWindowFontScale(1.15f);
	ImGui::TextUnformatted("New project");
	ImGui::SetWindowFontScale(1.0f);
	ImGui::Spacing();

	const float LineHeight = ImGui::GetTextLineHeight();
	for (std::size_t Index = 0; Index < Model.Templates.size(); ++Index)
	{
		const FProjectTemplate& Template = Model.Templates[Index];
		ImGui::PushID(static_cast<int>(Index));
		const ImVec2 Origin = ImGui::GetCursorScreenPos();
		if (ImGui::Selectable("##Template", Index == Model.TemplateIndex, 0, ImVec2(0.0f, 2.2f * LineHeight)))
		{
			Model.SetTemplateIndex(Index);
		}
		DrawTwoLines(ImVec2(Origin.x + 8.0f, Origin.y + 3.0f), Template.Name, PrimaryTextColor, Template.Description);
		ImGui::PopID();
	}
	ImGui::Spacing();

	// While a field is being edited it keeps what the user types.
	if (!ImGui::IsAnyItemActive())
	{
		// The model owns both values, so changes made outside the fields, such as a location set
		// by the folder picker, reach the screen through this copy.
		CopyToBuffer(NameBuffer, Model.NewName);
		CopyToBuffer(LocationBuffer, Model.ParentFolder);
	}
	ImGui::TextUnformatted("Name");
	if (bFocusName)
	{
		// Gives the focus to the next item, the name field. The flag is cleared at once, or the
		// field would pull the focus back in every frame.
		ImGui::SetKeyboardFocusHere();
		bFocusName = false;
	}
	ImGui::SetNextItemWidth(-FLT_MIN);
	// Reports each edit, so the folder preview and the validation below already follow the text
	// while it is typed.
	if (ImGui::InputText("##Name", NameBuffer.data(), NameBuffer.size()))
	{
		Model.SetNewName(NameBuffer.data());
	}
	ImGui::TextUnformatted("Location");
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 100.0f);
	if (ImGui::InputText("##Location", LocationBuffer.data(), LocationBuffer.size()))
	{
		Model.SetParentFolder(LocationBuffer.data());
	}
	ImGui::SameLine();
	// The part after ## is not shown but makes the ID differ from the other "Browse..." button in
	// this window.
	if (ImGui::Button("Browse...##Location"))
	{
		OpenFolderPicker(EPickTarget::NewProjectLocation, ExpandHomePath(Model.ParentFolder, HomeDirectory));
	}

	if (const std::string Folder = Model.GetNewProjectFolder(); !Folder.empty())
	{
		ImGui::TextColored(MutedColor, "Will be made in:");
		ImGui::TextWrapped("%s", Folder.c_str());
	}
	// An empty text means the form is valid. Otherwise it is shown as the reason and also keeps
	// the create button disabled.
	const std::string Problem = Model.ValidateNewProject();
	if (!Problem.empty())
	{
		ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
		ImGui::TextWrapped("%s", Problem.c_str());
		ImGui::PopStyleColor();
	}
	ImGui::Spacing();

	ImGui::BeginDisabled(!Problem.empty());
	if (ImGui::Button("Create project", ImVec2(160.0f, 0.0f)) && Problem.empty())
	{
		ActionError.clear();
		TakeProject(Model.CreateNewProject());
	}
	ImGui::EndDisabled();
}

// Starts at the nearest existing folder at or above Start. If only /home/me exists of
// /home/me/games/new, the loop goes up twice and the picker shows /home/me. A relative path with
// no existing part ends up empty, and the home folder is used instead.
void FProjectBrowserUi::OpenFolderPicker(EPickTarget Target, const std::string& Start)
{
	PickTarget = Target;
	std::filesystem::path Folder = Start;
	while (!Folder.empty() && !IsFolder(Folder))
	{
		const std::filesystem::path Parent = Folder.parent_path();
		// The parent of a root is the root itself, so without this test the loop would never end
		// when the root cannot be read as a folder.
		if (Parent == Folder)
		{
			break;
		}
		Folder = Parent;
	}
	PickerFolder = IsFolder(Folder) ? Folder : std::filesystem::path(HomeDirectory);
	// Only a request: DrawFolderPicker opens the popup itself, because this method is called from
	// inside the table, where the same popup name would give another ID.
	bOpenPickerRequest = true;
	RefreshPicker();
}

// Has to follow each change of PickerFolder. The list holds bare names that are joined to
// PickerFolder on entry, so an old list would lead to wrong paths.
void FProjectBrowserUi::RefreshPicker()
{
	PickerFolders.clear();
	PickerError.clear();
	TResult<std::vector<std::string>> Listed = ListSubfolders(PickerFolder);
	if (Listed)
	{
		PickerFolders = std::move(Listed.Value);
	}
	else
	{
		PickerError = Listed.Error;
	}
}

void FProjectBrowserUi::DrawFolderPicker()
{
	if (bOpenPickerRequest)
	{
		ImGui::OpenPopup("Choose a folder");
		bOpenPickerRequest = false;
	}
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	// The pivot of 0.5 centers the popup on the given point. Position and size apply only when it
	// appears, so the user can move and resize it afterwards.
	ImGui::SetNextWindowPos(
	    ImVec2(Viewport->Pos.x + Viewport->Size.x * 0.5f, Viewport->Pos.y + Viewport->Size.y * 0.5f),
	    ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(
	    ImVec2(std::min(Viewport->WorkSize.x - 40.0f, 620.0f), std::min(Viewport->WorkSize.y - 40.0f, 460.0f)),
	    ImGuiCond_Appearing);
	// EndPopup may be called only if this returned true, hence the early return.
	if (!ImGui::BeginPopupModal("Choose a folder", nullptr, ImGuiWindowFlags_NoSavedSettings))
	{
		return;
	}
	ImGui::TextWrapped("%s", PickerFolder.string().c_str());
	const std::filesystem::path Parent = PickerFolder.parent_path();
	// At a root the parent equals the folder, and a path of one relative part has an empty parent;
	// there is nowhere to go up in both cases.
	ImGui::BeginDisabled(Parent.empty() || Parent == PickerFolder);
	if (ImGui::Button("Up"))
	{
		PickerFolder = Parent;
		RefreshPicker();
	}
	ImGui::EndDisabled();
	if (!HomeDirectory.empty())
	{
		ImGui::SameLine();
		if (ImGui::Button("Home"))
		{
			PickerFolder = HomeDirectory;
			RefreshPicker();
		}
	}

	const float ListHeight = ImGui::GetContentRegionAvail().y - 1.4f * ImGui::GetFrameHeightWithSpacing();
	// Remembers the entered folder until the list is done, because RefreshPicker clears the very
	// vector the loop walks through.
	std::filesystem::path Entered;
	if (ImGui::BeginChild("##Folders", ImVec2(0.0f, std::max(ListHeight, 1.0f)), true))
	{
		if (!PickerError.empty())
		{
			ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
			ImGui::TextWrapped("%s", PickerError.c_str());
			ImGui::PopStyleColor();
		}
		else if (PickerFolders.empty())
		{
			ImGui::TextColored(MutedColor, "No folders inside.");
		}
		for (const std::string& Name : PickerFolders)
		{
			// Entering a folder must not close the picker around it.
			if (ImGui::Selectable((Name + "##Folder").c_str(), false,
			                      ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_DontClosePopups) &&
			    ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
			{
				Entered = PickerFolder / Name;
			}
		}
	}
	ImGui::EndChild();
	if (!Entered.empty())
	{
		PickerFolder = Entered;
		RefreshPicker();
	}

	if (ImGui::Button("Use this folder"))
	{
		// For opening, the pick only fills the text field and the user still has to press "Open".
		// For a new project it goes to the model, and DrawNewProject copies it into the location
		// field.
		if (PickTarget == EPickTarget::OpenFolder)
		{
			CopyToBuffer(OpenPathBuffer, PickerFolder.string());
		}
		else
		{
			Model.SetParentFolder(PickerFolder.string());
		}
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}
