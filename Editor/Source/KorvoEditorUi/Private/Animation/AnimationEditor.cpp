/*
 * Runs the editing session for one entity's model: it loads the model's clips together with its
 * animation file, pushes edits to the renderer, watches the file on disk and saves it.
 * EnsureEditModel fills EditModel through TakeAnimationFile, and ApplyEdits forwards the content
 * whenever EditModel.Revision differs from AppliedRevision. Held records the file as last read or
 * written, so CheckFile and Save can tell when something else has changed it. Closing the window
 * or moving to another model with unsaved edits is put off: the wish is stored as a pending action
 * with a dialog, and RunPendingAction carries it out later.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/Uri.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoRHI/ModelRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace
{
bool HasClipNamed(const std::vector<FModelRenderer::FClipInfo>& Clips, const std::string& Name)
{
	return std::any_of(Clips.begin(), Clips.end(),
	                   [&Name](const FModelRenderer::FClipInfo& Clip) { return Clip.Name == Name; });
}

bool HasBlendSpaceNamed(const std::vector<FBlendSpace>* Spaces, const std::string& Name)
{
	// A null list counts as holding no names, so DiscardChanges then clears the component's blend
	// space.
	return Spaces != nullptr && std::any_of(Spaces->begin(), Spaces->end(),
	                                        [&Name](const FBlendSpace& Space) { return Space.Name == Name; });
}
} // namespace

FAnimationEditorLayout ComputeAnimationEditorLayout(const ImVec2& Available, const ImVec2& Spacing,
                                                    float WantedTimelineHeight)
{
	FAnimationEditorLayout Layout;
	Layout.TimelineHeight = std::clamp(0.38f * Available.y, 190.0f, 340.0f);
	// A wanted height can only enlarge the timeline, and only up to 60% of the space. With 1000
	// available, 380 is clamped to 340 and a wanted 700 gives 600; with 400 available, 152 is
	// raised to 190 and a wanted 300 gives 240.
	Layout.TimelineHeight = std::max(Layout.TimelineHeight, std::min(WantedTimelineHeight, 0.6f * Available.y));
	// The minimums win over fitting: in a very small window the panes keep at least this size even
	// if their sum exceeds the space.
	Layout.UpperHeight = std::max(Available.y - Layout.TimelineHeight - Spacing.y, 80.0f);
	Layout.PreviewWidth = std::max(Available.x - 2.0f * AnimationSidePaneWidth - 2.0f * Spacing.x, 100.0f);
	return Layout;
}

ImVec2 ComputeAnimationWindowSize(const ImVec2& ViewportSize)
{
	// The window takes the viewport's size up to a cap on each axis, so a 1920 by 700 viewport
	// gives 1280 by 700.
	return ImVec2(std::min(ViewportSize.x, 1280.0f), std::min(ViewportSize.y, 760.0f));
}

void FAnimationEditor::SetOpen(FEditorSession& Session, bool bInOpen)
{
	if (bOpen == bInOpen)
	{
		return;
	}
	if (bInOpen)
	{
		bOpen = true;
		bPlaceWindow = true;
		bFollowSelection = true;
		FramedModel = -1;
		StatusText.clear();
		return;
	}
	// With unsaved edits the window stays open and only the question is raised. The real close
	// happens when SetOpen is called again with nothing left unsaved.
	if (IsDirty())
	{
		DialogKind = EAnimationEditorDialog::UnsavedChanges;
		bOpenDialog = true;
		PendingAction = EAnimationEditorAction::CloseWindow;
		return;
	}
	CloseNow(Session);
}

// Drops the edit model whether or not it has unsaved edits, so the check belongs to the caller.
// Target is kept, so the same entity is still the target when the window opens again.
void FAnimationEditor::CloseNow(FEditorSession& Session)
{
	Timeline.StopPreview(Session);
	// The timeline's pointer is dropped before the model it refers to is emptied.
	Timeline.EditModel = nullptr;
	EditModel.Close();
	bModelReady = false;
	ModelIndex = -1;
	bOpen = false;
	bMaximized = false;
	bPreviewRequested = false;
	bWindowFocused = false;
}

void FAnimationEditor::RequestTarget(FEditorSession& Session, FEntity Entity)
{
	if (Entity == Target)
	{
		return;
	}
	if (IsDirty())
	{
		const FModelComponent* Current = Target.IsNull() ? nullptr : Session.Registry.TryGet<FModelComponent>(Target);
		const FModelComponent* Next = Entity.IsNull() ? nullptr : Session.Registry.TryGet<FModelComponent>(Entity);
		// Edits belong to the model asset, not to the entity. Two entities with the same asset can
		// be switched without a question, while a missing model component on either side counts as
		// a different model.
		if (Current == nullptr || Next == nullptr || Current->Asset != Next->Asset)
		{
			DialogKind = EAnimationEditorDialog::UnsavedChanges;
			bOpenDialog = true;
			PendingAction = EAnimationEditorAction::SwitchTarget;
			PendingTarget = Entity;
			return;
		}
	}
	SetTarget(Session, Entity);
}

void FAnimationEditor::SetTarget(FEditorSession& Session, FEntity Entity)
{
	Timeline.StopPreview(Session);
	Target = Entity;
	AskedModelIndex = -1;
	SelectedNode = -1;
	RenameClipIndex = -1;
	if (!Entity.IsNull())
	{
		Session.Selection.SelectOnly(Entity);
		LastSelection = Entity;
	}
}

// OutRequest is written only when the result is true; otherwise the caller's value is left as it
// was.
bool FAnimationEditor::GetPreviewRequest(FAnimationPreviewRequest& OutRequest) const
{
	if (!bOpen || !bPreviewRequested)
	{
		return false;
	}
	OutRequest = PreviewRequest;
	return true;
}

int FAnimationEditor::GetCurrentClip(const FEditorSession& Session) const
{
	if (!bModelReady || Target.IsNull())
	{
		return -1;
	}
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	// A blend space takes precedence: when the component names both, no clip is current and
	// GetCurrentBlendSpace answers instead. Both return -1 when there is nothing to show.
	if (Animation == nullptr || !Animation->BlendSpace.empty() || Animation->Clip.empty())
	{
		return -1;
	}
	return EditModel.FindClip(Animation->Clip);
}

int FAnimationEditor::GetCurrentBlendSpace(const FEditorSession& Session) const
{
	if (!bModelReady || Target.IsNull())
	{
		return -1;
	}
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Animation == nullptr || Animation->BlendSpace.empty())
	{
		return -1;
	}
	return EditModel.FindBlendSpace(Animation->BlendSpace);
}

// Makes EditModel match the given model and does nothing if it already does. When loading fails
// the edit model stays closed, so the early return does not apply and the next call tries again.
// bModelReady turns true only once everything is in place.
void FAnimationEditor::EnsureEditModel(FModelRenderer& Renderer, std::uint32_t InModelIndex,
                                       const std::string& ModelPath, const std::filesystem::path& ContentFolder)
{
	const std::int32_t Index = static_cast<std::int32_t>(InModelIndex);
	if (EditModel.bOpen && ModelIndex == Index)
	{
		return;
	}
	// The model file moved (FollowPathChange rewrote the path) and resolved under a new index:
	// keep the unsaved edits and push them into the model's new renderer entry.
	if (IsDirty() && EditModel.ModelPath == ModelPath && Renderer.GetModelRig(InModelIndex) != nullptr)
	{
		ModelIndex = Index;
		// No real revision is expected to reach this value, so the next ApplyEdits sees a
		// difference and sends the kept edits to the new index.
		AppliedRevision = std::numeric_limits<std::uint64_t>::max();
		return;
	}
	EditModel.Close();
	ModelIndex = Index;
	bModelReady = false;

	std::shared_ptr<const FImportedModel> Model = Renderer.GetModelRig(InModelIndex);
	if (Model == nullptr)
	{
		return;
	}
	Held = FHeldFile{};
	bChangedOnDisk = false;
	bAskReplace = false;
	bFileMissing = false;
	if (TakeAnimationFile(Renderer, InModelIndex, ModelPath, MakeAnimationRig(*Model), ContentFolder))
	{
		// Fetched again because TakeAnimationFile has just given the renderer merged clips, and
		// the Animations read below must include them.
		Model = Renderer.GetModelRig(InModelIndex);
	}
	const std::vector<FAnimationClip>* ImportedClips = Renderer.GetImportedClips(InModelIndex);
	if (Model == nullptr || ImportedClips == nullptr)
	{
		return;
	}
	// The imported clips become the baseline and the model's current clips the working copy, which
	// is how clips from the animation file come to count as edited or new.
	EditModel.Open(ModelPath, MakeAnimationRig(*Model), *ImportedClips, Model->Animations);
	if (const std::vector<FBlendSpace>* Spaces = Renderer.GetModelBlendSpaces(InModelIndex))
	{
		// Set directly, without BeginChange or a new revision, so loaded blend spaces create no
		// undo step and do not count as unsaved.
		EditModel.BlendSpaces = *Spaces;
		EditModel.MergeKey.clear();
	}
	bModelReady = true;
	SelectedNode = -1;
	// The renderer already has this content, so the first ApplyEdits has nothing to send.
	AppliedRevision = EditModel.Revision;
}

void FAnimationEditor::ApplyEdits(FEditorSession& Session, FModelRenderer& Renderer)
{
	if (!bModelReady || EditModel.Revision == AppliedRevision)
	{
		return;
	}
	// Recorded before the work, so each revision is sent once, even when the function leaves early
	// for lack of a target.
	AppliedRevision = EditModel.Revision;
	const std::uint32_t Index = static_cast<std::uint32_t>(ModelIndex);
	Renderer.SetModelClips(Index, EditModel.Clips);
	Renderer.SetModelBlendSpaces(Index, EditModel.BlendSpaces);
	if (Target.IsNull())
	{
		return;
	}
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	// A clip that was deleted or renamed would leave the component naming something that no longer
	// exists, so the preview is stopped and the name cleared.
	if (Animation != nullptr && !Animation->Clip.empty() && EditModel.FindClip(Animation->Clip) == -1)
	{
		Timeline.StopPreview(Session);
		(void)Session.SetField(Target, "Animation", "Clip", FFieldValue(std::string()), false);
	}
	// Looked up again, because the pointer was taken before SetField was called on the same
	// entity.
	Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Animation != nullptr && !Animation->BlendSpace.empty() && EditModel.FindBlendSpace(Animation->BlendSpace) == -1)
	{
		Timeline.StopPreview(Session);
		(void)Session.SetField(Target, "Animation", "BlendSpace", FFieldValue(std::string()), false);
	}
}

// Reads the animation file and gives the renderer the result. A file that does not exist is a
// success with nothing in it: the model gets its imported clips and no blend spaces. If the file
// cannot be read or parsed, the renderer is left as it was and the result is false.
bool FAnimationEditor::TakeAnimationFile(FModelRenderer& Renderer, std::uint32_t Index, const std::string& ModelPath,
                                         const FAnimationRig& Rig, const std::filesystem::path& ContentFolder)
{
	const TResult<std::filesystem::path> File = GetAnimationSidecarPath(ModelPath, ContentFolder);
	const std::vector<FAnimationClip>* Imported = Renderer.GetImportedClips(Index);
	if (!File || Imported == nullptr)
	{
		return false;
	}
	FHeldFile Read;
	FParsedAnimations Parsed;
	std::error_code Error;
	// The status of the link itself is checked, so a link whose target is gone goes to the reader
	// and is not treated as an absent file.
	if (std::filesystem::exists(std::filesystem::symlink_status(File.Value, Error)))
	{
		TResult<FHeldFile> Bytes =
		    ReadHeldFile(File.Value, "Content/" + GetAnimationSidecarName(ModelPath), MaxAnimationSidecarBytes);
		// A failed read is turned into a failed parse, so the single check below covers both.
		TResult<FParsedAnimations> Animations =
		    Bytes ? ParseAnimationAsset(Bytes.Value.Bytes, Rig) : TResult<FParsedAnimations>::Failure(Bytes.Error);
		if (!Animations)
		{
			// Held as no file, so Save asks before it replaces it, but as looked at: the next look
			// finds it untouched until another write.
			Held = FHeldFile{};
			Held.Stamp = Bytes ? Bytes.Value.Stamp : FFileStamp{};
			return false;
		}
		Read = std::move(Bytes.Value);
		Parsed = std::move(Animations.Value);
	}
	// Merging starts from the imported clips, not from the renderer's current ones, so nothing
	// from an earlier version of the file lingers.
	std::vector<FAnimationClip> Clips = *Imported;
	MergeAnimationClips(Clips, Parsed.Clips);
	Renderer.SetModelClips(Index, std::move(Clips));
	Renderer.SetModelBlendSpaces(Index, std::move(Parsed.BlendSpaces));
	// Held is replaced only after parsing has succeeded, so it describes the same bytes the
	// renderer now plays.
	Held = std::move(Read);
	return true;
}

void FAnimationEditor::CheckFile(FEditorSession& Session, FModelRenderer& Renderer,
                                 const std::filesystem::path& ContentFolder)
{
	const TResult<std::filesystem::path> File = GetAnimationSidecarPath(EditModel.ModelPath, ContentFolder);
	const TResult<std::filesystem::path> Model = ResolveRelativeUri(ContentFolder, EditModel.ModelPath);
	std::error_code Error;
	// A model that is gone is the content browser's story; its animation file goes with it.
	if (!bModelReady || !File || !Model || !std::filesystem::is_regular_file(Model.Value, Error))
	{
		return;
	}
	const FHeldFileLook Look = LookAtHeldFile(File.Value, Held, MaxAnimationSidecarBytes);
	// Missing matters only if a file was held before; a model that never had an animation file is
	// not reported as having lost one.
	const bool bGone = Look.State == EHeldFileLook::Missing && Held.bOnDisk;
	const std::string Shown = "Content/" + GetAnimationSidecarName(EditModel.ModelPath);
	if (Look.State != EHeldFileLook::Missing)
	{
		bFileMissing = false;
	}
	if (Look.State == EHeldFileLook::Holds)
	{
		bChangedOnDisk = false;
	}
	const std::string Gone = bGone && IsDirty() ? NoteFileGoneUnderEdits(File.Value, Shown, bFileMissing, bChangedOnDisk)
	                                      : std::string();
	if (!Gone.empty())
	{
		Session.Log.Add(EEditorLogLevel::Warning, Gone);
	}
	// Once the file is noted as missing under edits, the check ends here until a later look finds
	// a file again.
	if (bFileMissing)
	{
		return;
	}
	if (Look.State != EHeldFileLook::Changed && !bGone)
	{
		return;
	}
	// With no unsaved edits the disk version is simply taken; with edits it is only reported, and
	// they stay.
	if (!IsDirty())
	{
		// Parsed here only to choose the log message, since DiscardChanges reads the file itself.
		// It has to come first, because DiscardChanges closes EditModel and empties the rig used
		// for parsing. A vanished file counts as a valid empty one.
		const TResult<FParsedAnimations> Parsed = Look.State == EHeldFileLook::Changed
		                                              ? ParseAnimationAsset(Look.Bytes, EditModel.Rig)
		                                              : TResult<FParsedAnimations>::Success({});
		DiscardChanges(Session, Renderer, ContentFolder);
		if (Parsed)
		{
			Session.Log.Add(EEditorLogLevel::Info, DescribeTakenChange(Shown));
		}
		else
		{
			Session.Log.Add(EEditorLogLevel::Warning, Shown + " does not read as animations (" + Parsed.Error +
			                                              "); the model plays its own clips until it does.");
		}
		return;
	}
	// The flag keeps the warning from being logged again on every check while the edits stay open.
	if (!bChangedOnDisk)
	{
		bChangedOnDisk = true;
		Session.Log.Add(EEditorLogLevel::Warning, DescribeChangeUnderEdits(Shown));
	}
}

// Returns the renderer to what is on disk and closes the edit model, so a later EnsureEditModel
// loads it afresh.
void FAnimationEditor::DiscardChanges(FEditorSession& Session, FModelRenderer& Renderer,
                                      const std::filesystem::path& ContentFolder)
{
	if (!bModelReady)
	{
		return;
	}
	// The index of the model being reset; ModelIndex itself is cleared below, and the framed
	// model may be another one.
	const std::uint32_t Index = static_cast<std::uint32_t>(ModelIndex);
	// This must run before EditModel.Close, because the path and rig are passed by reference and
	// Close clears both.
	if (!TakeAnimationFile(Renderer, Index, EditModel.ModelPath, EditModel.Rig, ContentFolder))
	{
		std::vector<FAnimationClip> Clips;
		// When the file cannot be used, the model falls back to its imported clips, or to none if
		// the renderer has no such list.
		if (const std::vector<FAnimationClip>* Imported = Renderer.GetImportedClips(Index))
		{
			Clips = *Imported;
		}
		Renderer.SetModelClips(Index, std::move(Clips));
		Renderer.SetModelBlendSpaces(Index, std::vector<FBlendSpace>());
	}

	EditModel.Close();
	bModelReady = false;
	ModelIndex = -1;
	Timeline.StopPreview(Session);

	if (Target.IsNull())
	{
		return;
	}
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	// The names are checked against the renderer, because the edit model is already closed and
	// empty.
	if (Animation != nullptr && !Animation->Clip.empty() &&
	    !HasClipNamed(Renderer.GetModelClips(Index), Animation->Clip))
	{
		(void)Session.SetField(Target, "Animation", "Clip", FFieldValue(std::string()), false);
	}
	Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Animation != nullptr && !Animation->BlendSpace.empty() &&
	    !HasBlendSpaceNamed(Renderer.GetModelBlendSpaces(Index), Animation->BlendSpace))
	{
		(void)Session.SetField(Target, "Animation", "BlendSpace", FFieldValue(std::string()), false);
	}
}

bool FAnimationEditor::Save(const std::filesystem::path& ContentFolder, bool bReplaceChange)
{
	if (!bModelReady)
	{
		return false;
	}
	const TResult<std::filesystem::path> Model = ResolveRelativeUri(ContentFolder, EditModel.ModelPath);
	std::error_code Error;
	if (Model && !std::filesystem::is_regular_file(Model.Value, Error))
	{
		SetStatus("Could not save: Content/" + EditModel.ModelPath +
		              " no longer exists, and its animation file belongs beside it.",
		          true);
		return false;
	}
	const std::vector<FAnimationClip> Authored = EditModel.GetAuthoredClips();
	// When every clip equals the model's own and there are no blend spaces, there is nothing to
	// store, so saving removes the file instead of writing an empty one.
	const bool bRemove = Authored.empty() && EditModel.BlendSpaces.empty();
	const TResult<std::filesystem::path> File = GetAnimationSidecarPath(EditModel.ModelPath, ContentFolder);
	// A path failure is carried in the same result as a text failure, so one check reports both
	// and File.Value is used only when valid.
	const TResult<std::string> Text =
	    !File     ? TResult<std::string>::Failure(File.Error)
	    : bRemove ? TResult<std::string>::Success(std::string())
	              : MakeAnimationSidecarText(EditModel.ModelPath, Authored, EditModel.BlendSpaces, EditModel.Rig);
	if (!Text)
	{
		SetStatus("Could not save: " + Text.Error, true);
		return false;
	}
	const FHeldFileWrite Write{File.Value, "Content/" + GetAnimationSidecarName(EditModel.ModelPath), Text.Value,
	                           bReplaceChange, BeforeReplace};
	const FHeldFileSave Saved = bRemove ? RemoveHeldFile(Write, Held) : SaveHeldFile(Write, Held);
	if (Saved.Outcome != EHeldFileSave::Saved)
	{
		const bool bChanged = Saved.Outcome == EHeldFileSave::Changed;
		bChangedOnDisk = bChangedOnDisk || bChanged;
		// Only a file changed by something else raises the replace question; any other failure
		// just shows its message.
		bAskReplace = bChanged;
		SetStatus("Could not save: " + Saved.Message, true);
		return false;
	}
	bChangedOnDisk = false;
	bFileMissing = false;
	// This is what makes IsDirty false, so it runs only after the write or removal has succeeded.
	EditModel.SavedRevision = EditModel.Revision;
	if (Authored.empty())
	{
		SetStatus("Saved: the model has its own animations only", false);
	}
	else
	{
		SetStatus(fmt::format("Saved {} animation{} to {}", Authored.size(), Authored.size() == 1 ? "" : "s",
		                      GetAnimationSidecarName(EditModel.ModelPath)),
		          false);
	}
	return true;
}

void FAnimationEditor::SetStatus(std::string Message, bool bIsError)
{
	// Compared before the old text is overwritten, so an error repeated with the same words is
	// logged once, not on each attempt.
	const bool bChanged = Message != StatusText || bIsError != bStatusIsError;
	StatusText = std::move(Message);
	bStatusIsError = bIsError;
	if (bChanged && bIsError)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor", fmt::format("Animation Editor: {}", StatusText));
	}
}

bool FAnimationEditor::IsDirty() const
{
	return EditModel.bOpen && EditModel.Revision != EditModel.SavedRevision;
}

bool FAnimationEditor::IsModelChangedUnderEdits(std::uint32_t InModelIndex, std::string_view ModelPath) const
{
	// A new index with the same path is the moved file that EnsureEditModel carries over, so both
	// index and path must differ for this to be true.
	return IsDirty() && static_cast<std::int32_t>(InModelIndex) != ModelIndex && EditModel.ModelPath != ModelPath;
}

void FAnimationEditor::FollowPathChange(std::string_view OldPath, std::string_view NewPath)
{
	if (!EditModel.bOpen)
	{
		return;
	}
	// A deleted model keeps its edits open, but an animation file belongs beside its model.
	if (NewPath.empty() && MapContentPath(EditModel.ModelPath, OldPath, NewPath) != EditModel.ModelPath)
	{
		// An empty NewPath means deletion, and the mapping differs from the current path only if
		// this model is affected. The message is built before the path is rewritten below, so it
		// still shows the old name.
		SetStatus("Content/" + EditModel.ModelPath + " was deleted: its animations cannot be saved without the model.",
		          true);
	}
	FollowContentPath(EditModel.ModelPath, OldPath, NewPath);
}

void FAnimationEditor::RunPendingAction(FEditorSession& Session)
{
	const EAnimationEditorAction Action = PendingAction;
	// The dialog state is cleared before the action runs, because SetOpen may set it again if
	// edits are still unsaved. PendingAction is copied first for the same reason.
	DialogKind = EAnimationEditorDialog::None;
	PendingAction = EAnimationEditorAction::None;
	ImGui::CloseCurrentPopup();
	if (Action == EAnimationEditorAction::CloseWindow)
	{
		SetOpen(Session, false);
	}
	else if (Action == EAnimationEditorAction::SwitchTarget)
	{
		// Goes straight to SetTarget, since RequestTarget would raise the same question again
		// while edits are unsaved.
		SetTarget(Session, PendingTarget);
	}
}
