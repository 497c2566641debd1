// The animation editor's frame: following the selection, placing the window, its keys, and
// the panes' layout around the posed skeleton.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"

#include "KorvoAssets/ModelPosing.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Systems.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoRHI/ModelRenderer.h"

#include <GLFW/glfw3.h>

// BeginTabItem is true only for the tab in front, so at most one of the two lists is drawn in a
// frame. EndTabBar may only follow a BeginTabBar that returned true.
void FAnimationEditor::DrawAnimations(FEditorSession& Session)
{
	if (!ImGui::BeginTabBar("##animationtabs"))
	{
		return;
	}
	if (ImGui::BeginTabItem("Animations"))
	{
		DrawClipList(Session);
		ImGui::EndTabItem();
	}
	if (ImGui::BeginTabItem("Blend Spaces"))
	{
		DrawBlendSpaceList(Session);
		ImGui::EndTabItem();
	}
	ImGui::EndTabBar();
}

// The order within the frame matters. The target is settled first, then window and keys, then the
// model and its edits, so that the panes draw from current data. The timeline runs before the
// skeleton is posed, and the preview request is filled after the panes have had their chance to
// change the component.
void FAnimationEditor::Draw(FEditorSession& Session, FModelRenderer& Renderer,
                            const std::filesystem::path& ContentFolder, ImTextureID PreviewTexture,
                            bool bPreviewTextureReady, float DeltaSeconds)
{
	// Cleared before the early return, so a closed or collapsed editor does not leave the request
	// of an earlier frame standing.
	bPreviewRequested = false;
	if (!bOpen)
	{
		return;
	}
	// A destroyed entity is let go before anything below reads its components. The selected node
	// goes too, since its index belonged to that entity's skeleton.
	if (!Target.IsNull() && !Session.Registry.IsAlive(Target))
	{
		Timeline.StopPreview(Session);
		SelectedNode = -1;
		Target = FEntity();
	}

	const FEntity Candidate = Session.Selection.GetPrimary(Session.Registry);
	// Only a change of selection counts. Otherwise a model picked in the top bar would be replaced
	// in the next frame by whatever is still selected in the scene.
	bool bSelectionChanged = Candidate != LastSelection;
	if (bFollowSelection)
	{
		bFollowSelection = false;
		bSelectionChanged = true;
	}
	if (bSelectionChanged)
	{
		// Remembered even if the entity is not suitable, so an object without a skeleton is tested
		// once and not in every frame.
		LastSelection = Candidate;
		if (!Candidate.IsNull() && Candidate != Target &&
		    ResolveAnimatedModel(Session, Renderer, Candidate) != InvalidModelIndex)
		{
			RequestTarget(Session, Candidate);
		}
	}

	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	ImGuiWindowFlags Flags =
	    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings;
	// ImGui sets this to false when the title bar's close button is pressed. Full screen has no
	// title bar and passes nullptr, so the value stays true there.
	bool bKeepOpen = true;
	bool* CloseButton = &bKeepOpen;
	if (bMaximized)
	{
		ImGui::SetNextWindowPos(Viewport->Pos, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(Viewport->Size, ImGuiCond_Always);
		Flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		         ImGuiWindowFlags_NoCollapse;
		CloseButton = nullptr;
	}
	else if (bPlaceWindow)
	{
		ImGui::SetNextWindowSize(ComputeAnimationWindowSize(Viewport->Size), ImGuiCond_Always);
		// The pivot of 0.5 puts the window's middle, not its corner, at this point. For a viewport
		// at 0,0 of 1600 by 900 that is 800,450. This happens only in frames with bPlaceWindow, so
		// the user can move the window afterwards.
		ImGui::SetNextWindowPos(
		    ImVec2(Viewport->Pos.x + Viewport->Size.x * 0.5f, Viewport->Pos.y + Viewport->Size.y * 0.5f),
		    ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	}
	if (bPlaceWindow)
	{
		ImGui::SetNextWindowFocus();
		bPlaceWindow = false;
	}

	if (ImGui::Begin("Animation Editor", CloseButton, Flags))
	{
		bWindowFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
		// With AnyPopupId the empty name is ignored and any popup at this level counts. Escape
		// then does not also leave full screen while a popup is open.
		const bool bPopupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
		const ImGuiIO& Io = ImGui::GetIO();
		if (bMaximized && bWindowFocused && !bPopupOpen &&
		    ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
		{
			bMaximized = false;
			bPlaceWindow = true;
		}
		// WantTextInput keeps Ctrl+Z in a text field for the text being typed instead of undoing a
		// clip edit.
		if (bModelReady && bWindowFocused && ImguiCompat::IsShortcutModifierDown() && !Io.WantTextInput && !bPopupOpen)
		{
			if (ImguiCompat::IsLetterPressed('S', false))
			{
				Save(ContentFolder);
			}
			if (ImguiCompat::IsLetterPressed('Z', true))
			{
				(void)(Io.KeyShift ? EditModel.Redo() : EditModel.Undo());
			}
			if (ImguiCompat::IsLetterPressed('Y', true))
			{
				(void)EditModel.Redo();
			}
		}

		const FModelComponent* Model = Target.IsNull() ? nullptr : Session.Registry.TryGet<FModelComponent>(Target);
		const std::uint32_t Index = Model != nullptr ? Renderer.ResolveModel(Model->Asset) : InvalidModelIndex;
		if (Model != nullptr && Index != InvalidModelIndex && IsModelChangedUnderEdits(Index, Model->Asset))
		{
			// The target's Model field now names another model: the edits of the old one stay
			// (and can be saved from the toolbar) until the question is answered.
			if (DialogKind == EAnimationEditorDialog::None && AskedModelIndex != static_cast<std::int32_t>(Index))
			{
				// Remembers which model was asked about, so Cancel does not bring the question
				// back in every frame.
				AskedModelIndex = static_cast<std::int32_t>(Index);
				DialogKind = EAnimationEditorDialog::UnsavedChanges;
				bOpenDialog = true;
				PendingAction = EAnimationEditorAction::SwitchTarget;
				PendingTarget = Target;
			}
			// Without a model, EnsureEditModel is not called below, so the unsaved edits are not
			// replaced. The panes give way to the hint text meanwhile.
			Model = nullptr;
		}
		const bool bHasModel = Model != nullptr && Index != InvalidModelIndex;
		// Copied, because Model points into the registry and the panes below may add components or
		// change fields before the path is used again.
		const std::string Asset = bHasModel ? Model->Asset : std::string();
		if (bHasModel)
		{
			EnsureEditModel(Renderer, Index, Asset, ContentFolder);
			// Looks at the file at most about twice a second: after a check at 10.0 the next one
			// comes once the time is past 10.5.
			if (ImGui::GetTime() > FileCheckTime + 0.5)
			{
				FileCheckTime = ImGui::GetTime();
				CheckFile(Session, Renderer, ContentFolder);
			}
		}
		// Takes in edits made by the shortcuts above before anything is posed, and runs even when
		// no model is shown.
		ApplyEdits(Session, Renderer);
		Timeline.EditModel = bModelReady ? &EditModel : nullptr;
		DrawTopBar(Session, Renderer, ContentFolder);
		DrawAnimationToolbar(Session, Renderer, ContentFolder);
		ImGui::Separator();
		if (bHasModel)
		{
			// Frames a model only when it differs from the one framed last, so the view is not
			// reset in every frame.
			if (FramedModel != static_cast<std::int32_t>(Index))
			{
				FrameModel(Renderer, Index);
			}
			RefreshAnimatedNodes(GetCurrentClip(Session));

			const ImVec2 Spacing = ImGui::GetStyle().ItemSpacing;
			const ImVec2 Cursor = ImGui::GetCursorPos();
			const bool bBlendSpace = GetCurrentBlendSpace(Session) >= 0;
			// The child window's padding comes on top of the body at both edges: a body of 180
			// with a padding of 8 asks for 196. The blend space editor asks for no particular
			// height.
			const float WantedTimeline =
			    bBlendSpace ? 0.0f : Timeline.GetWantedBodyHeight() + 2.0f * ImGui::GetStyle().WindowPadding.y;
			const FAnimationEditorLayout Layout =
			    ComputeAnimationEditorLayout(ImGui::GetContentRegionAvail(), Spacing, WantedTimeline);

			// The lower pane is drawn first although it sits at the bottom, because it can change
			// the time that the upper panes show. Cursor keeps the upper left corner, from which
			// each later pane is placed.
			ImGui::SetCursorPos(ImVec2(Cursor.x, Cursor.y + Layout.UpperHeight + Spacing.y));
			ImGui::BeginChild("##animtimeline", ImVec2(0.0f, Layout.TimelineHeight), true);
			if (bBlendSpace)
			{
				DrawBlendSpaceEditor(Session, DeltaSeconds);
			}
			else
			{
				Timeline.SelectedNode = SelectedNode;
				Timeline.DrawBody(Session, Renderer, Target, DeltaSeconds);
			}
			ImGui::EndChild();
			if (Timeline.ClickedNode >= 0)
			{
				SelectedNode = Timeline.ClickedNode;
				bScrollToSelection = true;
			}
			// A click is handed over once. Left in place, it would override a node picked later in
			// another pane.
			Timeline.ClickedNode = -1;

			// Posing reads the component after the timeline ran, so the panes show this frame's time.
			FNodeView View;
			std::string Clip;
			float Time = 0.0f;
			bool bLoop = true;
			std::string BlendSpace;
			glm::vec2 BlendPoint(0.0f);
			if (const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target))
			{
				Clip = Animation->Clip;
				Time = Animation->Time;
				bLoop = Animation->bLoop;
				BlendSpace = Animation->BlendSpace;
				BlendPoint = GetAnimationBlendPoint(*Animation);
			}
			const FBlendInput Blend{BlendSpace, BlendPoint};
			View.Nodes = Renderer.PoseSkeleton(Index, Clip, Time, bLoop, &Blend);
			// Parents runs parallel to Nodes: entry 5 holds the parent index of node 5.
			View.Parents.reserve(View.Nodes.size());
			for (const FSkeletonNodePose& Node : View.Nodes)
			{
				View.Parents.push_back(Node.Parent);
			}
			// A selection from a larger skeleton can lie past the end, so it is dropped before the
			// panes get to use it. With 20 nodes, 19 stays and 20 becomes -1.
			if (SelectedNode >= static_cast<std::int32_t>(View.Nodes.size()))
			{
				SelectedNode = -1;
			}

			ImGui::SetCursorPos(Cursor);
			ImGui::BeginChild("##animskeleton", ImVec2(AnimationSidePaneWidth, Layout.UpperHeight), true);
			DrawSkeleton(Session, View);
			ImGui::EndChild();

			ImGui::SetCursorPos(ImVec2(Cursor.x + AnimationSidePaneWidth + Spacing.x, Cursor.y));
			ImGui::BeginChild("##animpreview", ImVec2(Layout.PreviewWidth, Layout.UpperHeight), false,
			                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
			DrawPreview(Session, View, PreviewTexture, bPreviewTextureReady);
			ImGui::EndChild();

			ImGui::SetCursorPos(
			    ImVec2(Cursor.x + AnimationSidePaneWidth + Layout.PreviewWidth + 2.0f * Spacing.x, Cursor.y));
			ImGui::BeginChild("##animclips", ImVec2(0.0f, Layout.UpperHeight), true);
			DrawAnimations(Session);
			ImGui::EndChild();

			PreviewRequest.ModelPath = Asset;
			// Read a second time because the clip list may have chosen another clip, or added the
			// component, since the skeleton was posed.
			if (const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target))
			{
				PreviewRequest.Clip = Animation->Clip;
				PreviewRequest.Time = Animation->Time;
				PreviewRequest.bLoop = Animation->bLoop;
				PreviewRequest.BlendSpace = Animation->BlendSpace;
			}
			else
			{
				PreviewRequest.Clip.clear();
				PreviewRequest.Time = 0.0f;
				PreviewRequest.bLoop = true;
				PreviewRequest.BlendSpace.clear();
			}
			PreviewRequest.BlendPoint = BlendPoint;
			PreviewRequest.Camera = PreviewCamera;
			PreviewRequest.ModelMatrix = ModelMatrix;
			PreviewRequest.Width = PreviewWidth;
			PreviewRequest.Height = PreviewHeight;
			// With a width or height of zero there is nothing to render, so no preview is
			// requested.
			bPreviewRequested = PreviewWidth != 0 && PreviewHeight != 0;
		}
		else
		{
			ImGui::TextWrapped("Choose a model with a skeleton in the list above, or select one in the scene.");
		}
		// Drawn outside the panes and without testing bHasModel: the question about unsaved
		// changes comes up just when the model was set aside above.
		DrawDialogs(Session, Renderer, ContentFolder);
		const TResult<std::filesystem::path> File = GetAnimationSidecarPath(EditModel.ModelPath, ContentFolder);
		if (bFileMissing && File)
		{
			ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.2f, 1.0f), "%s", DescribeMissingFileSave(File.Value).c_str());
		}
		if (bChangedOnDisk && DrawChangedFileBanner())
		{
			DiscardChanges(Session, Renderer, ContentFolder);
		}
		DrawChangedFileQuestion(
		    "Content/" + GetAnimationSidecarName(EditModel.ModelPath), bAskReplace, [&] { Save(ContentFolder, true); },
		    [&] { DiscardChanges(Session, Renderer, ContentFolder); });
	}
	else
	{
		// Begin returns false for a collapsed window, which then must not count as focused.
		bWindowFocused = false;
	}
	// ImGui needs End after every Begin, even one that returned false. Closing waits until after
	// it, so the window is complete before SetOpen runs.
	ImGui::End();
	if (!bMaximized && !bKeepOpen)
	{
		SetOpen(Session, false);
	}
}
