// The animation editor's top bar (model chooser, view switches, gizmo, full screen, close) and
// its toolbar (file and clip commands and the status line).

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/AnimationIcons.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoRHI/ModelRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The entity must have a model component, its asset must give a sidecar name, and the resolved
// model must have a rig. The name is tested before ResolveModel, so the renderer is not asked
// about assets without one. Each failure gives the same InvalidModelIndex, which
// FAnimationEditor::Draw uses to ignore a selection that cannot be animated.
std::uint32_t ResolveAnimatedModel(const FEditorSession& Session, FModelRenderer& Renderer, FEntity Entity)
{
	const FModelComponent* Model = Session.Registry.TryGet<FModelComponent>(Entity);
	if (Model == nullptr || GetAnimationSidecarName(Model->Asset).empty())
	{
		return InvalidModelIndex;
	}
	const std::uint32_t Index = Renderer.ResolveModel(Model->Asset);
	if (Index == InvalidModelIndex || Renderer.GetModelRig(Index) == nullptr)
	{
		return InvalidModelIndex;
	}
	return Index;
}

// Applies the same tests as ResolveAnimatedModel to the whole registry. Keep the two in step, or
// the model chooser would offer entities that selecting in the scene does not accept.
std::vector<FEntity> ListAnimatedModelEntities(FEditorSession& Session, FModelRenderer& Renderer)
{
	std::vector<FEntity> Entities;
	Session.Registry.Each<FModelComponent>(
	    [&](FEntity Entity, FModelComponent& Model)
	    {
		    if (GetAnimationSidecarName(Model.Asset).empty())
		    {
			    return;
		    }
		    const std::uint32_t Index = Renderer.ResolveModel(Model.Asset);
		    if (Index != InvalidModelIndex && Renderer.GetModelRig(Index) != nullptr)
		    {
			    Entities.push_back(Entity);
		    }
	    });
	return Entities;
}

// Cuts the text to 127 bytes and ends it with a terminator: a name of 130 bytes keeps its first
// 127, and an empty one leaves an empty string. The limit counts bytes, not characters.
void CopyNameBuffer(char (&Buffer)[128], std::string_view Text)
{
	const std::size_t Length = std::min(Text.size(), sizeof(Buffer) - 1);
	std::memcpy(Buffer, Text.data(), Length);
	Buffer[Length] = '\0';
}

// Draw calls this with or without a model, so that one can be chosen here. The switches only
// change the editor's own state, while a new model goes through RequestTarget and closing through
// SetOpen.
void FAnimationEditor::DrawTopBar(FEditorSession& Session, FModelRenderer& Renderer,
                                  const std::filesystem::path& ContentFolder)
{
	(void)ContentFolder;
	DrawLabelBefore("Model");
	ImGui::SetNextItemWidth(280.0f);
	const std::string Preview = Target.IsNull() ? std::string("(none)") : Session.GetEntityLabel(Target);
	// The result is kept instead of tested at once, because IsItemHovered asks about the last item
	// drawn. After the rows it would no longer mean the combo box.
	const bool bComboOpen = ImGui::BeginCombo("##model", Preview.c_str());
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("The models of the scene that have a skeleton. Selecting one in the scene works as well.");
	}
	if (bComboOpen)
	{
		// Collected first: choosing a row may change the selection, which the walk must not see.
		const std::vector<FEntity> Entities = ListAnimatedModelEntities(Session, Renderer);
		if (Entities.empty())
		{
			ImGui::TextDisabled("No object in the scene has a model file with a skeleton.");
		}
		// Only the rows in view are labelled and drawn, which relies on all rows having the same
		// height.
		ImGuiListClipper Clipper;
		Clipper.Begin(static_cast<int>(Entities.size()));
		while (Clipper.Step())
		{
			for (int Row = Clipper.DisplayStart; Row < Clipper.DisplayEnd; ++Row)
			{
				const FEntity Entity = Entities[static_cast<std::size_t>(Row)];
				// ImGui hides the text after ## but uses it for the row's ID. Two entities
				// labelled "Crate" with handles 7 and 9 both show "Crate" and still react
				// separately.
				const std::string Label = fmt::format("{}##{}", Session.GetEntityLabel(Entity), EntityToHandle(Entity));
				if (ImGui::Selectable(Label.c_str(), Entity == Target))
				{
					RequestTarget(Session, Entity);
				}
			}
		}
		ImGui::EndCombo();
	}

	ImGui::SameLine();
	ImGui::Checkbox("Bones", &bShowBones);
	ImGui::SameLine();
	ImGui::Checkbox("Names", &bShowNames);

	ImGui::SameLine();
	if (AnimationIconButton("gizmomove", EAnimationIcon::GizmoMove, "Move the node (W)",
	                        Gizmo.Mode == EGizmoMode::Move))
	{
		Gizmo.Mode = EGizmoMode::Move;
	}
	ImGui::SameLine();
	if (AnimationIconButton("gizmorotate", EAnimationIcon::GizmoRotate, "Turn the node (E)",
	                        Gizmo.Mode == EGizmoMode::Rotate))
	{
		Gizmo.Mode = EGizmoMode::Rotate;
	}
	ImGui::SameLine();
	if (AnimationIconButton("gizmoscale", EAnimationIcon::GizmoScale, "Scale the node (R)",
	                        Gizmo.Mode == EGizmoMode::Scale))
	{
		Gizmo.Mode = EGizmoMode::Scale;
	}
	ImGui::SameLine();
	// Both states pass the same name, so this stays one button whose icon and tooltip change. The
	// flag flips after the button is drawn, so the other icon appears in the next frame.
	const bool bSpaceClicked =
	    Gizmo.bLocal ? AnimationIconButton("gizmospace", EAnimationIcon::GizmoLocal,
	                                       "The handles follow the node. Click for the world axes.", false)
	                 : AnimationIconButton("gizmospace", EAnimationIcon::GizmoWorld,
	                                       "The handles follow the world axes. Click for the axes of the node.", false);
	if (bSpaceClicked)
	{
		Gizmo.bLocal = !Gizmo.bLocal;
	}

	ImGui::SameLine();
	const ImGuiStyle& Style = ImGui::GetStyle();
	// Room for two square buttons and the gap between them. With a frame height of 20 and a
	// spacing of 8 this is 48, so a content edge at 900 puts the group at 852. If the earlier
	// buttons already reach 870, the max below keeps 870 and nothing overlaps.
	const float GroupWidth = 2.0f * ImGui::GetFrameHeight() + Style.ItemSpacing.x;
	ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - GroupWidth));
	const bool bFullScreenClicked =
	    bMaximized
	        ? AnimationIconButton("fullscreen", EAnimationIcon::LeaveFullScreen, "Leave full screen (Esc)", false)
	        : AnimationIconButton("fullscreen", EAnimationIcon::FullScreen, "Full screen", false);
	if (bFullScreenClicked)
	{
		bMaximized = !bMaximized;
		// The window of this frame has already begun, so the change shows in the next Draw. There
		// the flag gives the window focus and, when full screen was left, sizes and centres it
		// again.
		bPlaceWindow = true;
	}
	ImGui::SameLine();
	if (AnimationIconButton("close", EAnimationIcon::Close, "Close the Animation Editor", false) && bOpen)
	{
		SetOpen(Session, false);
	}
}

// Commands change EditModel directly or open a dialog. Draw calls ApplyEdits before this toolbar,
// so a change made here waits for the next ApplyEdits.
void FAnimationEditor::DrawAnimationToolbar(FEditorSession& Session, FModelRenderer& Renderer,
                                            const std::filesystem::path& ContentFolder)
{
	(void)Renderer;
	const int Clip = GetCurrentClip(Session);
	const bool bHasClip = Clip >= 0;
	// GetOrigin is asked only for a real clip. ModelFile merely fills the gap without one, and the
	// buttons below test bHasClip as well.
	const EAnimationClipOrigin Origin = bHasClip ? EditModel.GetOrigin(Clip) : EAnimationClipOrigin::ModelFile;
	// Compares revisions rather than clip contents, and any difference from the saved revision
	// counts as unsaved.
	const bool bDirty = bModelReady && EditModel.Revision != EditModel.SavedRevision;

	const std::string SaveTooltip = bModelReady
	                                    ? fmt::format("Save the animations next to the model ({}) - Ctrl/Cmd+S{}",
	                                                  GetAnimationSidecarName(EditModel.ModelPath),
	                                                  bDirty ? "\nThere are changes that are not saved." : "")
	                                    : std::string("Choose a model with a skeleton first");
	if (AnimationIconButton("save", EAnimationIcon::Save, SaveTooltip.c_str(), bModelReady, bDirty, false))
	{
		Save(ContentFolder);
	}
	ImGui::SameLine();
	if (AnimationIconButton("undo", EAnimationIcon::Undo, "Undo - Ctrl/Cmd+Z",
	                        bModelReady && !EditModel.UndoStack.empty(), false, false))
	{
		(void)EditModel.Undo();
	}
	ImGui::SameLine();
	if (AnimationIconButton("redo", EAnimationIcon::Redo, "Redo - Ctrl/Cmd+Y",
	                        bModelReady && !EditModel.RedoStack.empty(), false, false))
	{
		(void)EditModel.Redo();
	}
	ImGui::SameLine();
	ImGui::TextDisabled("|");
	ImGui::SameLine();
	if (AnimationIconButton("new", EAnimationIcon::Plus, "New animation: choose its name and length", bModelReady,
	                        false, false))
	{
		// Nothing is created yet: the dialog opens with a proposed name, and DrawNameDialog makes
		// the clip once it is confirmed. The length starts at one second each time, whatever was
		// entered before.
		AskForName(EAnimationEditorDialog::NewAnimation, EditModel.MakeUniqueName("New Animation"));
		DialogLength = 1.0f;
	}
	ImGui::SameLine();
	if (AnimationIconButton("duplicate", EAnimationIcon::Duplicate, "Duplicate the chosen animation", bHasClip, false,
	                        false))
	{
		AskForName(EAnimationEditorDialog::DuplicateAnimation,
		           EditModel.MakeUniqueName(EditModel.Clips[Clip].Name + " Copy"));
	}
	ImGui::SameLine();
	// Delete and Revert exclude each other. A new clip can be deleted, an edited clip of the model
	// file can be reverted, and an untouched one allows neither.
	const bool bNewClip = bHasClip && Origin == EAnimationClipOrigin::New;
	const char* DeleteTooltip =
	    bNewClip || !bHasClip ? "Delete the chosen animation"
	                          : "Animations of the model file cannot be deleted (Revert undoes your changes to them)";
	if (AnimationIconButton("delete", EAnimationIcon::Delete, DeleteTooltip, bNewClip, false, false))
	{
		const FStatus Deleted = EditModel.DeleteClip(Clip);
		if (!Deleted)
		{
			SetStatus(Deleted.Error, true);
		}
	}
	ImGui::SameLine();
	if (AnimationIconButton("revert", EAnimationIcon::Revert,
	                        "Revert the chosen animation to the one of the model file",
	                        bHasClip && Origin == EAnimationClipOrigin::EditedModelFile, false, false))
	{
		const FStatus Reverted = EditModel.RevertClip(Clip);
		if (!Reverted)
		{
			SetStatus(Reverted.Error, true);
		}
	}
	if (!StatusText.empty())
	{
		ImGui::SameLine();
		const ImVec4 Colour = bStatusIsError ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(0.6f, 0.85f, 0.6f, 1.0f);
		// The text goes through "%s", so a percent sign in a file name or error message is not
		// read as a format.
		ImGui::TextColored(Colour, "%s", StatusText.c_str());
	}
}
