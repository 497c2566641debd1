// The animation editor's modal dialogs: naming a new or duplicated clip or blend space, and the
// question about unsaved changes before the window closes or switches to another model.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include <imgui.h>

#include <cfloat>
#include <string_view>

namespace
{
// The title is also the popup's ID, so DrawDialogs must pass the same string to OpenPopup and
// BeginPopupModal.
const char* GetDialogTitle(EAnimationEditorDialog Kind)
{
	switch (Kind)
	{
	case EAnimationEditorDialog::NewAnimation:
		return "New Animation";
	case EAnimationEditorDialog::DuplicateAnimation:
		return "Duplicate Animation";
	case EAnimationEditorDialog::NewBlendSpace:
		return "New Blend Space";
	case EAnimationEditorDialog::DuplicateBlendSpace:
		return "Duplicate Blend Space";
	case EAnimationEditorDialog::UnsavedChanges:
		return "Unsaved animations";
	case EAnimationEditorDialog::None:
		break;
	}
	return "";
}
} // namespace

// DialogKind lasts as long as the dialog, while bOpenDialog is a request for one frame that is
// used up here. Closing therefore means setting DialogKind to None as well as closing the popup,
// as the buttons of both dialogs do.
void FAnimationEditor::DrawDialogs(FEditorSession& Session, FModelRenderer& Renderer,
                                   const std::filesystem::path& ContentFolder)
{
	if (DialogKind == EAnimationEditorDialog::None)
	{
		return;
	}
	const char* Title = GetDialogTitle(DialogKind);
	if (bOpenDialog)
	{
		// ImGui ties a popup ID to the ID stack at the point of the call. Opening here rather than
		// in the button's code keeps it at the same level as BeginPopupModal below.
		ImGui::OpenPopup(Title);
		bOpenDialog = false;
	}
	if (!ImGui::BeginPopupModal(Title, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	if (DialogKind == EAnimationEditorDialog::UnsavedChanges)
	{
		DrawUnsavedDialog(Session, Renderer, ContentFolder);
	}
	else
	{
		DrawNameDialog(Session, Renderer);
	}
	ImGui::EndPopup();
}

// Only prepares the dialog; DrawDialogs opens it later. Clearing the error keeps a failure of an
// earlier dialog from showing in this one.
void FAnimationEditor::AskForName(EAnimationEditorDialog Kind, std::string_view Name)
{
	CopyNameBuffer(DialogName, Name);
	DialogError.clear();
	DialogKind = Kind;
	bOpenDialog = true;
}

// Save and "Don't save" both carry on with the action that was waiting, while Cancel drops it. The
// early returns leave the popup open for DrawDialogs to end, so EndPopup must not be called here.
void FAnimationEditor::DrawUnsavedDialog(FEditorSession& Session, FModelRenderer& Renderer,
                                         const std::filesystem::path& ContentFolder)
{
	ImGui::TextUnformatted("The animations of this model have changes that are not saved.");
	if (ImGui::Button("Save"))
	{
		// A failed save keeps the dialog and the waiting action; the status line says why.
		if (Save(ContentFolder))
		{
			RunPendingAction(Session);
			return;
		}
	}
	ImGui::SameLine();
	if (ImGui::Button("Don't save"))
	{
		// The edits are dropped before the waiting action runs, so it does not start with them
		// still pending.
		DiscardChanges(Session, Renderer, ContentFolder);
		RunPendingAction(Session);
		return;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		// The waiting action is cleared too, so it cannot run after a later answer. The edits
		// stay, and Draw's AskedModelIndex is left alone, which keeps the same question from
		// coming back in the next frame.
		PendingAction = EAnimationEditorAction::None;
		DialogKind = EAnimationEditorDialog::None;
		ImGui::CloseCurrentPopup();
	}
}

// Serves four kinds of dialog. The fields are drawn first, then a confirmed name is tried on
// EditModel, and only a success applies the edits, chooses the result and closes the dialog.
void FAnimationEditor::DrawNameDialog(FEditorSession& Session, FModelRenderer& Renderer)
{
	// Focus is set only in the first frame. Doing it every frame would pull the keyboard back from
	// the length field and the buttons.
	if (ImGui::IsWindowAppearing())
	{
		ImGui::SetKeyboardFocusHere();
	}
	// The dialog sizes itself to its content, so its fields have a width of their own.
	constexpr std::string_view Labels[] = {"Name", "Length"};
	// FLT_MAX puts no limit on the label column: the window takes its width from its content, so
	// there is no given width to divide.
	const float LabelWidth = MeasureLabelColumn(Labels, FLT_MAX);
	const float FieldWidth = 16.0f * ImGui::GetFontSize();
	DrawFieldLabel("Name", LabelWidth);
	ImGui::SameLine();
	ImGui::SetNextItemWidth(FieldWidth);
	bool bConfirm = ImGui::InputText("##name", DialogName, sizeof(DialogName), ImGuiInputTextFlags_EnterReturnsTrue);
	const EAnimationEditorDialog Kind = DialogKind;
	if (Kind == EAnimationEditorDialog::NewAnimation)
	{
		DrawFieldLabel("Length", LabelWidth);
		ImGui::SameLine();
		ImGui::SetNextItemWidth(FieldWidth);
		ImGui::DragFloat("##length", &DialogLength, 0.01f, 0.05f, 3600.0f, "%.2f s");
	}
	else if (Kind == EAnimationEditorDialog::NewBlendSpace)
	{
		ImGui::RadioButton("One axis (for example speed)", &DialogDimensions, 1);
		ImGui::RadioButton("Two axes (for example speed and direction)", &DialogDimensions, 2);
	}
	if (!DialogError.empty())
	{
		ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", DialogError.c_str());
	}
	const bool bCreates = Kind == EAnimationEditorDialog::NewAnimation || Kind == EAnimationEditorDialog::NewBlendSpace;
	// The button stands left of || so that it is drawn in every frame. The other way round, Enter
	// in the name field would skip the call and the button would vanish for that frame.
	bConfirm = ImGui::Button(bCreates ? "Create" : "Duplicate") || bConfirm;
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		DialogKind = EAnimationEditorDialog::None;
		ImGui::CloseCurrentPopup();
		return;
	}
	if (!bConfirm)
	{
		return;
	}

	const std::string Name = DialogName;
	// Starts as a failure, so no value can be taken for a result before one of the cases has set
	// it.
	TResult<int> Made = TResult<int>::Failure(std::string());
	const char* Success = "";
	bool bBlendSpace = false;
	switch (Kind)
	{
	case EAnimationEditorDialog::NewAnimation:
		Made = EditModel.CreateClip(Name, DialogLength);
		Success = "Animation created: pick a node and change its position, rotation or scale to add keys, then Save";
		break;
	case EAnimationEditorDialog::DuplicateAnimation:
	{
		// The clip to copy is looked up on confirming, not when the dialog opened. If none is
		// chosen by then, the user gets an error in the dialog.
		const int Clip = GetCurrentClip(Session);
		Made = Clip < 0 ? TResult<int>::Failure("No animation is chosen") : EditModel.DuplicateClip(Clip, Name);
		Success = "Animation duplicated";
		break;
	}
	case EAnimationEditorDialog::NewBlendSpace:
		Made = EditModel.CreateBlendSpace(Name, DialogDimensions);
		Success = "Blend space created: add samples (double click the graph), then Save";
		bBlendSpace = true;
		break;
	case EAnimationEditorDialog::DuplicateBlendSpace:
	{
		const int Space = GetCurrentBlendSpace(Session);
		Made =
		    Space < 0 ? TResult<int>::Failure("No blend space is chosen") : EditModel.DuplicateBlendSpace(Space, Name);
		Success = "Blend space duplicated";
		bBlendSpace = true;
		break;
	}
	// DrawDialogs sends neither kind here; they are listed to complete the switch.
	case EAnimationEditorDialog::UnsavedChanges:
	case EAnimationEditorDialog::None:
		return;
	}
	if (!Made.bOk)
	{
		// The dialog stays open with the typed name, and the error appears in the next frame
		// because its line is drawn further up.
		DialogError = Made.Error;
		return;
	}
	// The renderer has the new clip or blend space before the scene is drawn playing it.
	ApplyEdits(Session, Renderer);
	// Made.Value is an index into either BlendSpaces or Clips, and this flag tells which, so each
	// case above must set it to match what it made.
	if (bBlendSpace)
	{
		ChooseBlendSpace(Session, EditModel.BlendSpaces[static_cast<std::size_t>(Made.Value)].Name);
	}
	else
	{
		ChooseClip(Session, EditModel.Clips[static_cast<std::size_t>(Made.Value)].Name);
	}
	SetStatus(Success, false);
	DialogKind = EAnimationEditorDialog::None;
	ImGui::CloseCurrentPopup();
}
