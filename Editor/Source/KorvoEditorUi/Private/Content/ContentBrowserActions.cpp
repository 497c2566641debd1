/*
 * Runs the content browser's file actions: it asks the user in one modal popup, does the work on
 * disk, then brings the panel and the open scene into line with the result. BeginAction records
 * the action and prepares the popup's state; DrawActionPopup draws it and, on confirm, calls the
 * matching Run method, whose status closes the popup or is shown in it. RunRename and RunMove
 * preview the risks and, if there are some, turn the popup into a question through AskFirst, whose
 * yes calls them again with bAcceptRisks. Imports run as a job that RunImport starts and
 * FinishImport collects.
 */
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"

#include "Content/ContentPaths.h"
#include "KorvoCore/PathText.h"
#include "KorvoEditorUi/Content/ContentCreation.h"
#include "KorvoEditorUi/Content/ContentImport.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/ContentOperations.h"
#include "KorvoEditorUi/Content/SessionReferences.h"
#include "KorvoEditorUi/Project/FolderNames.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ContentKind.h"
#include "KorvoGame/UserFolders.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace
{
using EAction = FContentBrowserPanel::EAction;

constexpr std::size_t ListedNames = 8;
const ImVec4 WarningColor(1.0f, 0.8f, 0.3f, 1.0f);
const ImVec4 ProblemColor(1.0f, 0.45f, 0.45f, 1.0f);
const ImVec4 DeleteButtonColor(0.65f, 0.2f, 0.2f, 1.0f);
// A new path to map a deleted item onto. If MapContentPath changes a path this way, that path was
// the deleted item or lay inside it.
const std::string DeletedMarker = "<deleted>";

struct FActionText
{
	const char* Title = "";
	const char* Prompt = "";
	const char* Confirm = "";
};

// An action without text here gets empty strings from the member defaults, so a new action needs
// an entry or its popup has no title or button label. Prompts are empty where DrawActionPopup
// writes its own text.
FActionText GetActionText(EAction Action)
{
	switch (Action)
	{
	case EAction::NewFolder:
		return {"New Folder", "Name:", "Create"};
	case EAction::NewScene:
		return {"New Scene", "Name:", "Create"};
	case EAction::NewScript:
		return {"New Script", "Name:", "Create"};
	case EAction::NewMaterial:
		return {"New Material", "Name:", "Create"};
	case EAction::NewUiScreen:
		return {"New UI Screen", "Name:", "Create"};
	case EAction::Rename:
		return {"Rename", "New name for '%s':", "Rename"};
	case EAction::Delete:
		return {"Delete", "", "Delete"};
	case EAction::Import:
		return {"Import from a path", "The path of a file or folder (or drop files on the editor window):", "Import"};
	case EAction::MoveLeavingFiles:
		return {"Move", "", "Move anyway"};
	case EAction::ConfirmRename:
		return {"Rename", "", "Rename anyway"};
	case EAction::None:
		break;
	}
	return {};
}

// Text longer than 511 bytes is cut so that the closing zero fits: 600 bytes become 511, with the
// zero at index 511.
void CopyToBuffer(char (&Buffer)[512], std::string_view Text)
{
	const std::size_t Count = std::min(Text.size(), sizeof(Buffer) - 1);
	std::memcpy(Buffer, Text.data(), Count);
	Buffer[Count] = '\0';
}

// The session's scene file as a Content path; empty when there is none inside Content.
std::string GetOpenScenePath(const FEditorSession* Session, const std::filesystem::path& Root)
{
	if (Session == nullptr || Session->SavePath.empty())
	{
		return {};
	}
	// Compares the paths as text, without resolving links or needing the file to exist. With the
	// root at Game/Content, Game/Content/Maps/A.kmap gives Maps/A.kmap, while a scene elsewhere
	// gives an empty path or one that climbs out with "..", and counts as none.
	const std::string Relative = Session->SavePath.lexically_relative(Root).generic_string();
	if (Relative.empty() || Relative == "." || LeavesItsFolder(Relative))
	{
		return {};
	}
	return Relative;
}

// Keeps a long list from filling the popup: 11 names give 8 bullets and "and 3 more". With
// bNameOnly the folders are left off.
void BulletNames(const std::vector<std::string>& Names, bool bNameOnly)
{
	for (std::size_t Index = 0; Index < Names.size() && Index < ListedNames; ++Index)
	{
		const std::string Name = bNameOnly ? ContentPaths::NameOf(Names[Index]) : Names[Index];
		ImGui::BulletText("%s", Name.c_str());
	}
	if (Names.size() > ListedNames)
	{
		ImGui::BulletText("and %zu more", Names.size() - ListedNames);
	}
}

// Selects the name without its extension once the rename field has the keyboard, so typing
// replaces the name and keeps what the file is.
int SelectRenameStem(ImGuiInputTextCallbackData* Data)
{
	auto* Panel = static_cast<FContentBrowserPanel*>(Data->UserData);
	// The callback runs again and again while the field is active, so the length is set back to -1
	// after one use; otherwise the user could never keep a selection or cursor position of their
	// own. The minimum keeps the selection inside the text.
	if (Panel->RenameSelection >= 0)
	{
		const int End = std::min(Panel->RenameSelection, Data->BufTextLen);
		Data->SelectionStart = 0;
		Data->SelectionEnd = End;
		Data->CursorPos = End;
		Panel->RenameSelection = -1;
	}
	return 0;
}

// What the move or rename that waits for the user's answer would leave broken.
void DrawRisks(const FContentBrowserPanel& Panel)
{
	const std::string Name = ContentPaths::NameOf(Panel.ActionPath);
	// The lists were filled by AskFirst, and a block is drawn only if it has something to tell.
	// The extension text can appear only for a rename, because AskFirst clears it and RunRename
	// alone sets it again.
	if (!Panel.ExtensionChange.empty())
	{
		// The popup sizes itself to its content, so without a wrap position this long sentence
		// would stretch it into one very wide line.
		ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
		ImGui::TextColored(WarningColor, "%s", Panel.ExtensionChange.c_str());
		ImGui::PopTextWrapPos();
	}
	if (!Panel.FilesLeftBehind.empty())
	{
		ImGui::Text("Moving '%s' alone leaves these files behind, because other models use them too:", Name.c_str());
		BulletNames(Panel.FilesLeftBehind, false);
		ImGui::TextColored(WarningColor, "'%s' will not find them any more.", Name.c_str());
	}
	if (!Panel.LinksBroken.empty())
	{
		ImGui::TextUnformatted("These links inside Content will no longer lead where they lead now:");
		BulletNames(Panel.LinksBroken, false);
	}
	if (!Panel.ReferencesKept.empty())
	{
		ImGui::Text("These files name '%s' but are links, which the editor never writes through; they keep the "
		            "old path:",
		            Name.c_str());
		BulletNames(Panel.ReferencesKept, false);
	}
}
} // namespace

const char* GetActionTitle(FContentBrowserPanel::EAction Action)
{
	return GetActionText(Action).Title;
}

// A folder's dots are part of its name, so a folder v1.2 is selected whole, 4 bytes, while
// Floor.kmat gives 5 for Floor. If the disk cannot be asked, is_directory returns false and the
// item is treated as a file.
std::size_t GetRenameSelectionLength(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	const std::string Name = ContentPaths::NameOf(Path);
	std::error_code Error;
	if (std::filesystem::is_directory(ContentFolder / std::string(Path), Error))
	{
		return Name.size();
	}
	std::string Stem;
	std::string Extension;
	SplitContentName(Name, Stem, Extension);
	return Stem.size();
}

// Returns an empty string when there is nothing to warn about: for folders, and when the
// extensions differ only in case, such as .PNG and .png. RunRename takes a text that is not empty
// as a reason to ask first.
std::string DescribeExtensionChange(const std::filesystem::path& ContentFolder, std::string_view Path,
                                    std::string_view NewName)
{
	std::error_code Error;
	if (std::filesystem::is_directory(ContentFolder / std::string(Path), Error))
	{
		return {};
	}
	const std::string OldName = ContentPaths::NameOf(Path);
	std::string Stem;
	std::string OldExtension;
	std::string NewExtension;
	// Stem is only a place for the unwanted half and is overwritten by the second call; the two
	// extensions are what is compared.
	SplitContentName(OldName, Stem, OldExtension);
	SplitContentName(NewName, Stem, NewExtension);
	if (ContentPaths::ToLower(OldExtension) == ContentPaths::ToLower(NewExtension))
	{
		return {};
	}
	// Renaming Floor.kmat to Floor gives "'Floor' has no extension where 'Floor.kmat' ends in
	// .kmat", followed by what happens to the kind.
	const auto Ending = [](const std::string& Name, const std::string& Extension)
	{
		return "'" + Name + (Extension.empty() ? "' has no extension" : "' ends in " + Extension);
	};
	const std::string OldKind = ContentKindName(ClassifyContentFile(OldName));
	const std::string NewKind = ContentKindName(ClassifyContentFile(NewName));
	const std::string Kind =
	    OldKind == NewKind ? "it stays of the kind " + OldKind : "its kind changes from " + OldKind + " to " + NewKind;
	return Ending(std::string(NewName), NewExtension) + " where " + Ending(OldName, OldExtension) + ": " + Kind +
	       ", and the engine and the editor know a file by its extension, so what uses it may no longer load it.";
}

// Built anew for each search or relocation, so it carries the panel's root and folders as they are
// at that moment.
FReferenceScope FContentBrowserPanel::MakeScope() const
{
	FReferenceScope Scope;
	Scope.ContentDirectory = ContentModel.GetRoot();
	Scope.ExtraFiles = ExtraFiles;
	Scope.RecoveryFolder = RecoveryFolder;
	return Scope;
}

// ---- Starting an action ------------------------------------------------------------------

void FContentBrowserPanel::BeginAction(EAction NewAction, const std::string& Path)
{
	if (IsBlocked())
	{
		return;
	}
	// Delete takes the whole selection only if the item it was asked for is part of it. With A and
	// B selected, deleting A targets both, but deleting C targets C alone.
	const std::vector<std::string> Changed =
	    NewAction == EAction::Delete && Selection.Contains(Path) ? Selection.Paths : std::vector<std::string>{Path};
	// All targets are checked before any state changes, so a refusal leaves the panel as it was
	// and opens no popup. RunRename and RunDelete check again on confirm, because an import may
	// have started by then.
	for (const std::string& Target : Changed)
	{
		const FStatus Free = NewAction == EAction::Rename   ? CheckNotImportTarget(Target, "renamed")
		                     : NewAction == EAction::Delete ? CheckNotImportTarget(Target, "deleted")
		                                                    : FStatus::Success();
		if (!Free)
		{
			Error(Free.Error);
			return;
		}
	}
	Action = NewAction;
	ActionPath = Path;
	ActionError.clear();
	UsedBy.clear();
	RenameSelection =
	    NewAction == EAction::Rename ? static_cast<int>(GetRenameSelectionLength(ContentModel.GetRoot(), Path)) : -1;
	// Only a flag is set here: ImGui wants OpenPopup called at the same ID stack level as
	// BeginPopupModal, and this method is also called from inside menus.
	bOpenActionPopup = true;
	bFocusActionText = true;
	// An empty current folder means Content itself; appending an empty path would only add a
	// trailing separator.
	const std::filesystem::path Shown =
	    ContentModel.GetCurrent().empty() ? ContentModel.GetRoot() : ContentModel.GetRoot() / ContentModel.GetCurrent();
	// Finds a name that is free together with its extension, then offers only the stem, since New
	// Scene.kmap should show as New Scene in the field. A folder name is returned unsplit, because
	// a dot in it starts no extension.
	const auto FreeStem = [&](const char* Stem, const char* Extension)
	{
		std::string Name = MakeUniqueContentName(Shown, Stem, Extension);
		std::string FreeStemText;
		std::string Ignored;
		SplitContentName(Name, FreeStemText, Ignored);
		return Extension[0] == '\0' ? Name : FreeStemText;
	};
	switch (NewAction)
	{
	case EAction::NewFolder:
		CopyToBuffer(ActionText, FreeStem("New Folder", ""));
		break;
	case EAction::NewScene:
		CopyToBuffer(ActionText, FreeStem("New Scene", ".kmap"));
		break;
	case EAction::NewScript:
		CopyToBuffer(ActionText, FreeStem("NewScript", ".lua"));
		break;
	case EAction::NewMaterial:
		CopyToBuffer(ActionText, FreeStem("New Material", ".kmat"));
		break;
	case EAction::NewUiScreen:
		CopyToBuffer(ActionText, FreeStem("New Screen", ".kui"));
		break;
	case EAction::Rename:
		CopyToBuffer(ActionText, ContentPaths::NameOf(Path));
		break;
	// Delete and Import begin with an empty field, so text typed for an earlier action does not
	// come back.
	default:
		CopyToBuffer(ActionText, "");
		break;
	}
	if (NewAction != EAction::Delete)
	{
		return;
	}
	// The search for users runs once here rather than in the drawing code, which runs every frame.
	// A file that uses several targets is listed once, in the order found.
	DeleteTargets = Changed;
	const FReferenceScope Scope = MakeScope();
	for (const std::string& Target : DeleteTargets)
	{
		for (std::string& Name : FindContentReferences(Scope, Target))
		{
			if (std::find(UsedBy.begin(), UsedBy.end(), Name) == UsedBy.end())
			{
				UsedBy.push_back(std::move(Name));
			}
		}
	}
}

// ---- The popup ---------------------------------------------------------------------------

void FContentBrowserPanel::DrawActionPopup()
{
	if (Action == EAction::None)
	{
		return;
	}
	const FActionText Text = GetActionText(Action);
	// ImGui takes the ID from the ### part alone, so the popup stays the same one when its title
	// changes, as when a rename turns into its question.
	const std::string Id = std::string(Text.Title) + "###ContentAction";
	if (bOpenActionPopup)
	{
		ImGui::OpenPopup(Id.c_str());
		bOpenActionPopup = false;
	}
	ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	bool bKeepOpen = true;
	// A false return means the popup is not showing, for instance because its close button was
	// pressed, so the pending action ends too. EndPopup may be called only after a true return.
	if (!ImGui::BeginPopupModal(Id.c_str(), &bKeepOpen,
	                            ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
	{
		if (!bOpenActionPopup)
		{
			Action = EAction::None;
		}
		return;
	}
	bool bConfirm = false;
	std::string NeverRuns; // New Script's warning where the game would not load the script
	if (Action == EAction::MoveLeavingFiles || Action == EAction::ConfirmRename)
	{
		DrawRisks(*this);
	}
	else if (Action == EAction::Delete)
	{
		if (DeleteTargets.size() > 1)
		{
			ImGui::Text("Delete these %zu items?", DeleteTargets.size());
			BulletNames(DeleteTargets, true);
		}
		else
		{
			ImGui::Text("Delete '%s'?", ContentPaths::NameOf(ActionPath).c_str());
		}
		if (const std::string Warning = DescribeDeleteWarning(ContentModel.GetRoot(), DeleteTargets); !Warning.empty())
		{
			ImGui::TextWrapped("%s", Warning.c_str());
		}
		if (!UsedBy.empty())
		{
			ImGui::Spacing();
			ImGui::TextColored(WarningColor, "It is used by:");
			BulletNames(UsedBy, false);
			ImGui::TextColored(WarningColor, "Those places will not find it any more.");
		}
		ImGui::Spacing();
		ImGui::TextDisabled("This cannot be undone.");
	}
	else
	{
		// Rename has a name to fill in, so it is formatted here from a literal; the other prompts
		// are printed as they stand, with no percent sign interpreted.
		if (Action == EAction::Rename)
		{
			ImGui::Text("New name for '%s':", ContentPaths::NameOf(ActionPath).c_str());
		}
		else
		{
			ImGui::TextUnformatted(Text.Prompt);
		}
		// Done once per action; asking on every frame would keep pulling the keyboard back into
		// the field. It must come before InputText, since it applies to the next item.
		if (bFocusActionText)
		{
			ImGui::SetKeyboardFocusHere();
			bFocusActionText = false;
		}
		ImGui::SetNextItemWidth(380.0f);
		const bool bRename = Action == EAction::Rename;
		// Enter confirms just as the button does. A rename selects only the stem, through
		// SelectRenameStem, which gets this panel as its user data; the other actions select the
		// whole suggestion so that typing replaces it.
		const ImGuiInputTextFlags Flags =
		    ImGuiInputTextFlags_EnterReturnsTrue |
		    (bRename ? ImGuiInputTextFlags_CallbackAlways : ImGuiInputTextFlags_AutoSelectAll);
		bConfirm = ImGui::InputText("##ActionText", ActionText, sizeof(ActionText), Flags,
		                            bRename ? SelectRenameStem : nullptr, this);
		// Tested against the path the script would get from what is typed now, so the warning and
		// the extra button come and go with the text.
		if (Action == EAction::NewScript)
		{
			NeverRuns = DescribeScriptThatNeverRuns(
			    ContentPaths::Join(ContentModel.GetCurrent(), std::string(ActionText) + ".lua"));
		}
	}
	const bool bOfferScriptsFolder = Action == EAction::NewScript && !NeverRuns.empty();
	if (bOfferScriptsFolder)
	{
		ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
		ImGui::TextColored(WarningColor, "%s", NeverRuns.c_str());
		ImGui::PopTextWrapPos();
	}
	if (!ActionError.empty())
	{
		ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
		ImGui::TextColored(ProblemColor, "%s", ActionError.c_str());
		ImGui::PopTextWrapPos();
	}
	ImGui::Spacing();
	// The push here and the pop after the button test the same Action, which nothing in between
	// changes; the two must stay paired or ImGui's colour stack goes out of balance.
	if (Action == EAction::Delete)
	{
		ImGui::PushStyleColor(ImGuiCol_Button, DeleteButtonColor);
	}
	// The button stands on the left of the || on purpose: the other way round, it would not be
	// drawn in the frame in which Enter is pressed. The same holds for Cancel below.
	bConfirm = ImGui::Button(Text.Confirm, ImVec2(110.0f, 0.0f)) || bConfirm;
	if (Action == EAction::Delete)
	{
		ImGui::PopStyleColor();
	}
	ImGui::SameLine();
	const bool bCancel = ImGui::Button("Cancel", ImVec2(110.0f, 0.0f)) || !bKeepOpen;
	bool bInScriptsFolder = false;
	if (bOfferScriptsFolder)
	{
		ImGui::SameLine();
		bInScriptsFolder = ImGui::Button("Create in Scripts", ImVec2(150.0f, 0.0f));
	}
	if (bConfirm || bInScriptsFolder)
	{
		FStatus Result = FStatus::Failure("Nothing to do.");
		const std::string Typed = ActionText;
		// RunRename can replace Action while it runs, so the value before the call is kept for
		// comparison.
		const EAction Ran = Action;
		switch (Action)
		{
		case EAction::NewScript:
			Result = bInScriptsFolder ? RunCreateInScriptsFolder(Typed) : RunCreate(Action, Typed);
			break;
		case EAction::NewFolder:
		case EAction::NewScene:
		case EAction::NewMaterial:
		case EAction::NewUiScreen:
			Result = RunCreate(Action, Typed);
			break;
		case EAction::Rename:
			Result = RunRename(ActionPath, Typed);
			break;
		case EAction::Delete:
			Result = RunDeleteTargets();
			break;
		case EAction::Import:
			Result = RunImport({ExpandHomePath(Typed, GetUserHomeDirectory())});
			break;
		case EAction::MoveLeavingFiles:
			// The user has said yes, so the last argument skips the preview and the question is
			// not asked a second time. The same goes for ConfirmRename.
			Result = RunMove(ActionPath, MoveTarget, true);
			break;
		case EAction::ConfirmRename:
			Result = RunRename(ActionPath, RenameTo, true);
			break;
		case EAction::None:
			break;
		}
		// A rename that asks first keeps the popup open for its question.
		if (Result && Action == Ran)
		{
			Action = EAction::None;
			ImGui::CloseCurrentPopup();
		}
		else
		{
			// The popup stays open with the typed text kept, so the user can correct it; the error
			// appears on the next frame, as its place was already drawn.
			ActionError = Result.Error;
		}
	}
	else if (bCancel)
	{
		Action = EAction::None;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// The items only start an action, with an empty path because they concern the folder being shown;
// the popup and the Run methods do the rest.
void FContentBrowserPanel::DrawCreateMenuItems()
{
	constexpr EAction Creates[] = {EAction::NewFolder, EAction::NewScene, EAction::NewScript, EAction::NewMaterial,
	                               EAction::NewUiScreen};
	for (const EAction Create : Creates)
	{
		if (ImGui::MenuItem(GetActionTitle(Create)))
		{
			BeginAction(Create, "");
		}
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Import from a Path..."))
	{
		BeginAction(EAction::Import, "");
	}
	if (ImGui::MenuItem("Show in File Manager"))
	{
		RevealInFileManager(ContentModel.GetCurrent());
	}
}

// ---- Running actions ---------------------------------------------------------------------

FStatus FContentBrowserPanel::RunCreate(EAction CreateAction, const std::string& Name)
{
	const std::filesystem::path& Root = ContentModel.GetRoot();
	const std::string& Folder = ContentModel.GetCurrent();
	// This failure is what the caller gets for an action that creates nothing, as the default case
	// leaves it in place.
	TResult<std::string> Made = TResult<std::string>::Failure("Nothing to make.");
	switch (CreateAction)
	{
	case EAction::NewFolder:
		Made = CreateContentFolder(Root, Folder, Name);
		break;
	case EAction::NewScene:
		Made = CreateContentScene(Root, Folder, Name);
		break;
	case EAction::NewScript:
		Made = CreateContentScript(Root, Folder, Name);
		break;
	case EAction::NewMaterial:
		Made = CreateContentMaterial(Root, Folder, Name);
		break;
	case EAction::NewUiScreen:
		Made = CreateContentUiScreen(Root, Folder, Name);
		break;
	default:
		break;
	}
	if (!Made)
	{
		return Made.ToStatus();
	}
	Selection.Clear();
	if (!Made.Value.empty())
	{
		Selection.Add(Made.Value);
	}
	// Materials, screens and scripts are noted in these fields to be opened; a new folder or scene
	// is only selected.
	if (CreateAction == EAction::NewMaterial)
	{
		MaterialToOpen = Made.Value;
	}
	else if (CreateAction == EAction::NewUiScreen)
	{
		ScreenToOpen = Made.Value;
	}
	else if (CreateAction == EAction::NewScript)
	{
		ScriptToOpen = Made.Value;
	}
	bListValid = false;
	Info("Made Content/" + Made.Value);
	// The script has been made all the same; the log only tells the user that the game will not
	// run it from there.
	if (const std::string Never = DescribeScriptThatNeverRuns(Made.Value);
	    CreateAction == EAction::NewScript && !Never.empty() && Session != nullptr)
	{
		Session->Log.Add(EEditorLogLevel::Warning, Never);
	}
	return FStatus::Success();
}

// RunCreate works in the current folder, so the panel has to move to the scripts folder first,
// which is made if missing. The panel stays there even if creating the script then fails.
FStatus FContentBrowserPanel::RunCreateInScriptsFolder(const std::string& Name)
{
	const std::filesystem::path& Root = ContentModel.GetRoot();
	std::error_code Error;
	if (!std::filesystem::is_directory(Root / ScriptsFolder, Error))
	{
		if (const TResult<std::string> Made = CreateContentFolder(Root, "", std::string(ScriptsFolder)); !Made)
		{
			return Made.ToStatus();
		}
	}
	if (const FStatus Shown = ContentModel.Navigate(ScriptsFolder); !Shown)
	{
		return Shown;
	}
	return RunCreate(EAction::NewScript, Name);
}

// Success does not prove that the item was renamed: without bAcceptRisks it can also mean that a
// question is now waiting. The confirmed popup calls again with RenameTo and bAcceptRisks set.
FStatus FContentBrowserPanel::RunRename(const std::string& Path, const std::string& Name, bool bAcceptRisks)
{
	if (const FStatus Free = CheckNotImportTarget(Path, "renamed"); !Free)
	{
		return Free;
	}
	if (!bAcceptRisks)
	{
		const TResult<FRelocationRisks> Risks = PreviewRenameContent(MakeScope(), Path, Name);
		if (!Risks)
		{
			return Risks.ToStatus();
		}
		std::string Extension = DescribeExtensionChange(ContentModel.GetRoot(), Path, Name);
		if (!Risks.Value.IsEmpty() || !Extension.empty())
		{
			// AskFirst must run first, because it clears ExtensionChange. RenameTo keeps the new
			// name for the second call.
			AskFirst(EAction::ConfirmRename, Path, Risks.Value);
			ExtensionChange = std::move(Extension);
			RenameTo = Name;
			return FStatus::Success();
		}
	}
	// Called only once the rename is going ahead, after the preview and question and before the
	// files are touched.
	if (BeforeRelocation)
	{
		BeforeRelocation();
	}
	const TResult<FRelocationReport> Renamed = RenameContentAndReferences(MakeScope(), Path, Name, bAcceptRisks);
	if (!Renamed)
	{
		return Renamed.ToStatus();
	}
	// Nothing moved, so there is nothing to report, and AfterRelocation, which reads the first
	// change, must not be called.
	if (Renamed.Value.Changes.empty())
	{
		return FStatus::Success();
	}
	const std::string Also = AfterRelocation(Renamed.Value);
	const FContentPathChange& Item = Renamed.Value.Changes.front();
	// The files moved for good: no undo step moves them back, and the line says how to.
	Info("Renamed Content/" + Item.OldPath + " to " + Name + Also +
	     ". Undo does not rename it back; to reverse it, rename Content/" + Item.NewPath + " to " +
	     ContentPaths::NameOf(Item.OldPath) + ".");
	return FStatus::Success();
}

// Follows the same two passes as RunRename, with MoveTarget holding the folder until the user
// answers. There is no extension to compare, since a move changes only the folder.
FStatus FContentBrowserPanel::RunMove(const std::string& Path, const std::string& Folder, bool bAcceptRisks)
{
	if (const FStatus Free = CheckNotImportTarget(Path, "moved"); !Free)
	{
		return Free;
	}
	if (!bAcceptRisks)
	{
		const TResult<FRelocationRisks> Risks = PreviewMoveContent(MakeScope(), Path, Folder);
		if (!Risks)
		{
			return Risks.ToStatus();
		}
		if (!Risks.Value.IsEmpty())
		{
			AskFirst(EAction::MoveLeavingFiles, Path, Risks.Value);
			MoveTarget = Folder;
			return FStatus::Success();
		}
	}
	if (BeforeRelocation)
	{
		BeforeRelocation();
	}
	const TResult<FRelocationReport> Moved = MoveContentAndReferences(MakeScope(), Path, Folder, bAcceptRisks);
	if (!Moved)
	{
		return Moved.ToStatus();
	}
	const std::string Also = AfterRelocation(Moved.Value);
	const FContentPathChange& Item = Moved.Value.Changes.front();
	// An item that lay directly in Content has no parent path: Rock.kmat is to go back "into
	// Content", Props/Rock.kmat "into Content/Props".
	const std::string OldFolder = ContentPaths::ParentOf(Item.OldPath);
	Info("Moved Content/" + Item.OldPath + " to Content/" + Item.NewPath + Also +
	     ". Undo does not move it back; to reverse it, move Content/" + Item.NewPath + " into Content" +
	     (OldFolder.empty() ? std::string() : "/" + OldFolder) + ".");
	return FStatus::Success();
}

void FContentBrowserPanel::MoveDroppedPaths(const std::vector<std::string>& Paths, const std::string& Folder)
{
	// A folder moved together with items inside it takes them along; those are not moved again.
	for (const std::string& Path : DropNestedTargets(Paths))
	{
		// Skips items already in that folder and a folder dropped onto itself.
		if (ContentPaths::ParentOf(Path) == Folder || Path == Folder)
		{
			continue;
		}
		// Asked before each path rather than once, because a RunMove earlier in the loop can put
		// up a question and so change the panel's state.
		if (IsBlocked())
		{
			continue;
		}
		if (const FStatus Moved = RunMove(Path, Folder); !Moved)
		{
			Error(Moved.Error);
		}
	}
}

// Replaces the selection with the copy. PathChanges gets no entry, since no existing path changes.
FStatus FContentBrowserPanel::RunDuplicate(const std::string& Path)
{
	const TResult<std::string> Copy = DuplicateContent(ContentModel.GetRoot(), Path);
	if (!Copy)
	{
		return Copy.ToStatus();
	}
	Selection.Clear();
	if (!Copy.Value.empty())
	{
		Selection.Add(Copy.Value);
	}
	bListValid = false;
	Info("Made Content/" + Copy.Value);
	return FStatus::Success();
}

void FContentBrowserPanel::DuplicateSelected()
{
	// A copy is needed because RunDuplicate clears and refills the selection while this loop runs.
	// The loop ends at the first failure, keeping the copies already made.
	const std::vector<std::string> Paths = Selection.Paths;
	for (const std::string& Path : Paths)
	{
		if (const FStatus Copied = RunDuplicate(Path); !Copied)
		{
			Error(Copied.Error);
			return;
		}
	}
}

FStatus FContentBrowserPanel::RunDelete(const std::string& Path)
{
	if (const FStatus Free = CheckNotImportTarget(Path, "deleted"); !Free)
	{
		return Free;
	}
	const std::string OpenScene = GetOpenScenePath(Session, ContentModel.GetRoot());
	// With Maps/A.kmap open, deleting either that file or Maps changes the mapped path and is
	// refused; deleting Props leaves it unchanged and goes on.
	if (!OpenScene.empty() && MapContentPath(OpenScene, Path, DeletedMarker) != OpenScene)
	{
		return FStatus::Failure("This is, or holds, the scene that is open. Open or save another scene first.");
	}
	// The side files and whether the path is a link have to be read before deleting, while the
	// item is still on disk to be asked about.
	const std::vector<std::string> SideFiles =
	    ListSideFiles(ContentModel.GetRoot(), GetRealContentPath(ContentModel.GetRoot(), Path));
	const bool bLink = IsContentLink(ContentModel.GetRoot(), Path);
	if (const FStatus Deleted = DeleteContent(ContentModel.GetRoot(), Path); !Deleted)
	{
		return Deleted;
	}
	const std::string& Current = ContentModel.GetCurrent();
	// If the folder being shown was deleted or lay inside what was, the panel goes to the parent
	// of the deleted item: showing Props/Old/Bits while Props/Old is deleted leads to Props.
	if (MapContentPath(Current, Path, DeletedMarker) != Current)
	{
		ContentModel.Navigate(ContentPaths::ParentOf(Path));
	}
	Selection.Map([&](const std::string& Selected)
	              { return MapContentPath(Selected, Path, DeletedMarker) == Selected ? Selected : std::string(); });
	// An empty new path records a deletion, where a relocation records the path it moved to. Side
	// files get entries of their own.
	PathChanges.push_back({Path, ""});
	std::string Also;
	for (const std::string& Side : SideFiles)
	{
		PathChanges.push_back({Side, ""});
		Also += (Also.empty() ? " with " : ", ") + ContentPaths::NameOf(Side);
	}
	bListValid = false;
	Info((bLink ? "Deleted the link Content/" + Path + ", not what it leads to" : "Deleted Content/" + Path) + Also);
	return FStatus::Success();
}

// Items inside a folder that is itself a target are dropped, as they go with it. A failure does
// not stop the rest, and the first error is the one reported; what was deleted before or after it
// stays deleted.
FStatus FContentBrowserPanel::RunDeleteTargets()
{
	FStatus Result = FStatus::Success();
	for (const std::string& Target : DropNestedTargets(DeleteTargets))
	{
		if (const FStatus Deleted = RunDelete(Target); !Deleted && Result)
		{
			Result = FStatus::Failure("Not everything could be deleted: " + Deleted.Error);
		}
	}
	return Result;
}

// Brings the selection, open scene, shown folder and PathChanges in line with files that have
// already moved, and returns the tail of the log line. The report must hold at least one change,
// the first being the item itself, so the " with " list starts at index 1.
std::string FContentBrowserPanel::AfterRelocation(const FRelocationReport& Report)
{
	std::string Also;
	for (std::size_t Index = 1; Index < Report.Changes.size(); ++Index)
	{
		Also += (Index == 1 ? " with " : ", ") + ContentPaths::NameOf(Report.Changes[Index].NewPath);
	}
	for (std::size_t Index = 0; Index < Report.UpdatedFiles.size(); ++Index)
	{
		Also += (Index == 0 ? "; updated references in " : ", ") + Report.UpdatedFiles[Index];
	}
	if (!Report.Unflushed.empty())
	{
		Also += "; but " + Report.Unflushed;
	}
	Selection.Clear();
	// The open scene follows its file first: a clean scene is saved again where its file is now.
	const std::string OpenScene = GetOpenScenePath(Session, ContentModel.GetRoot());
	for (const FContentPathChange& Change : Report.Changes)
	{
		const std::string Mapped = MapContentPath(OpenScene, Change.OldPath, Change.NewPath);
		// OpenScene can only be filled when there is a session, so this test also guards the
		// pointer. The first change that covers the scene settles its new path.
		if (!OpenScene.empty() && Mapped != OpenScene)
		{
			Session->SetSavePath(ContentModel.GetRoot() / Mapped);
			break;
		}
	}
	// The open scene and the open editors follow every path by which references reached what
	// moved, links inside Content too, as the files on disk did.
	const std::vector<FContentPathChange>& ReferenceChanges =
	    Report.ReferenceChanges.empty() ? Report.Changes : Report.ReferenceChanges;
	if (Session != nullptr)
	{
		// A failure here cannot undo the move on disk, so it is added to the message instead of
		// being returned as an error.
		if (const TResult<std::int32_t> Scene = RewriteSessionAssetReferences(*Session, ReferenceChanges); !Scene)
		{
			Also += "; the open scene still uses the old path: " + Scene.Error;
		}
	}
	for (const FContentPathChange& Change : Report.Changes)
	{
		// Read again on each round, because an earlier change may already have moved the panel.
		const std::string Current = ContentModel.GetCurrent();
		const std::string MappedCurrent = MapContentPath(Current, Change.OldPath, Change.NewPath);
		if (MappedCurrent != Current)
		{
			ContentModel.Navigate(MappedCurrent);
		}
	}
	PathChanges.insert(PathChanges.end(), ReferenceChanges.begin(), ReferenceChanges.end());
	Selection.Add(Report.Changes.front().NewPath);
	bListValid = false;
	return Also;
}

// Turns the popup into a question, or opens it for one when a dropped item had no popup yet.
// Callers store MoveTarget, RenameTo and ExtensionChange afterwards.
void FContentBrowserPanel::AskFirst(EAction Question, const std::string& Path, const FRelocationRisks& Risks)
{
	Action = Question;
	ActionPath = Path;
	FilesLeftBehind = Risks.SharedFilesLeft;
	LinksBroken = Risks.BrokenLinks;
	ReferencesKept = Risks.KeptReferences;
	ExtensionChange.clear();
	ActionError.clear();
	bOpenActionPopup = true;
}

// Refuses items that are the running import's target folder or hold it; items inside that folder
// are not refused. While importing into Props/Rocks, Props and Props/Rocks are held, but
// Props/Rocks/Old is free.
FStatus FContentBrowserPanel::CheckNotImportTarget(const std::string& Path, std::string_view Verb) const
{
	if (!ImportJob->IsRunning())
	{
		return FStatus::Success();
	}
	const std::filesystem::path& Root = ContentModel.GetRoot();
	const std::string& Target = ImportJob->GetTargetFolder();
	const auto Holds = [](const std::string& Folder, const std::string& Inner)
	{
		// The added slash keeps Prop from counting as the parent of Props/Rocks. An empty folder
		// holds nothing here.
		return !Folder.empty() && (Inner == Folder || ContentPaths::StartsWith(Inner, Folder + "/"));
	};
	// By the paths as written and where they really lie, so no link gets around it.
	const std::string RealPath = GetRealContentPath(Root, Path);
	const std::string RealTarget = GetRealFolderPath(Root, Target);
	if (!Holds(Path, Target) && !Holds(Path, RealTarget) && !Holds(RealPath, Target) && !Holds(RealPath, RealTarget))
	{
		return FStatus::Success();
	}
	return FStatus::Failure("'" + Path + "' cannot be " + std::string(Verb) + " while an import copies into 'Content/" +
	                        Target + "'; wait for the import to finish.");
}

// Success means only that the job has started, aimed at the folder shown now; FinishImport takes
// in the outcome later.
FStatus FContentBrowserPanel::RunImport(const std::vector<std::filesystem::path>& Files)
{
	return ImportJob->Start(ContentModel.GetRoot(), ContentModel.GetCurrent(), Files);
}

void FContentBrowserPanel::FinishImport(bool bWait)
{
	if (bWait)
	{
		ImportJob->Wait();
	}
	// Without bWait this does not wait for the job: if there is no report to take, the call simply
	// ends.
	const std::optional<FImportReport> Report = ImportJob->TakeReport();
	if (!Report)
	{
		return;
	}
	for (const std::string& Message : Report->Messages)
	{
		if (Session != nullptr)
		{
			Session->Log.Add(EEditorLogLevel::Warning, Message);
		}
	}
	if (Report->Imported.empty())
	{
		// With messages logged, the reason is already told; the general error is for an import
		// that gave neither items nor messages.
		if (Report->Messages.empty())
		{
			Error("There was nothing to import.");
		}
		return;
	}
	Selection.Clear();
	if (!Report->Imported.front().empty())
	{
		Selection.Add(Report->Imported.front());
	}
	bListValid = false;
	// Names the job's own target folder, since the user may have gone to another one while the
	// import ran.
	Info("Imported " + std::to_string(Report->Imported.size()) +
	     (Report->Imported.size() == 1 ? " item into Content/" : " items into Content/") +
	     ImportJob->GetTargetFolder());
}

void FContentBrowserPanel::ImportDropped(FEditorSession& InSession, const std::vector<std::filesystem::path>& Files)
{
	// Stored before anything else, because FinishImport later writes the job's messages to this
	// session's log.
	Session = &InSession;
	if (Session->bPlaying)
	{
		Error("Stop the game before changing files in Content.");
		return;
	}
	if (const FStatus Imported = RunImport(Files); !Imported)
	{
		Error(Imported.Error);
	}
}
