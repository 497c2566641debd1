/*
 * Edits one material file at a time and shows its unsaved values live through the renderer.
 * SavedAsset holds the values last loaded or saved, EditedAsset the ones on screen, and Held the
 * file contents the editor believes are on disk. Widgets and texture drops change EditedAsset
 * through Edit, which marks it dirty and pushes it to the renderer; Save compares against Held
 * before it writes. While the panel is drawn, CheckFile looks for outside changes: a clean editor
 * takes them over, a dirty one keeps its edits and warns. Opening another material over unsaved
 * edits parks the path until the prompt is answered.
 */
#include "KorvoEditorUi/Material/MaterialEditorPanel.h"

#include "KorvoEditorUi/Material/MaterialSwatch.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoRHI/ModelRenderer.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
constexpr const char* WindowName = "Material Editor";
constexpr const char* UnsavedPopup = "Unsaved material";
constexpr double FileCheckSeconds = 0.5;
// Used to measure the label column. The texts repeat those of the rows in DrawContents, so a
// renamed or added row needs the same change here to be counted in the width.
constexpr std::array<std::string_view, 8> ValueLabels = {
    "Base Color", "Opacity", "Metallic", "Roughness", "Emissive", "Emissive Intensity", "Double Sided", "Tiling"};

void AddLog(FEditorSession& Session, EEditorLogLevel Level, std::string Text)
{
	Session.Log.Add(Level, std::move(Text));
}
} // namespace

bool IsAcceptedTexturePath(std::string_view Path)
{
	return IsSafeContentPath(Path) && IsImageDragPath(Path);
}

FMaterialEditorPanel::FMaterialEditorPanel(FModelRenderer& InRenderer, std::filesystem::path InContentDirectory)
    : Renderer(InRenderer), ContentDirectory(std::move(InContentDirectory))
{
}

// Opening the material already on screen just focuses it, keeps its edits and drops any waiting
// request. With unsaved edits the path is parked for DrawUnsavedPrompt, and a later request
// replaces an earlier one. Otherwise the file is loaded at once.
void FMaterialEditorPanel::Open(const std::string& Path, FEditorSession& Session)
{
	if (bOpen && MaterialPath == Path)
	{
		PendingOpenPath.clear();
		ImGui::SetWindowFocus(WindowName);
		return;
	}
	if (HasUnsavedEdits())
	{
		PendingOpenPath = Path;
		return;
	}
	Load(Path, Session);
}

// Both reads come before any member changes, so a failure leaves the current material open as it
// was. Edits of that material are not checked here: callers must have saved or dropped them first.
bool FMaterialEditorPanel::Load(const std::string& Path, FEditorSession& Session)
{
	// The asset loader words what is wrong with the path or the file.
	const TResult<FMaterialAsset> Loaded = LoadMaterialAsset(Path, ContentDirectory);
	if (!Loaded)
	{
		AddLog(Session, EEditorLogLevel::Error, Loaded.Error);
		return false;
	}
	const TResult<FHeldFile> Read = ReadHeldFile(ContentDirectory / Path, "Content/" + Path, MaxMaterialFileBytes);
	if (!Read)
	{
		AddLog(Session, EEditorLogLevel::Error, Read.Error);
		return false;
	}
	if (bOpen)
	{
		CloseMaterial();
	}
	MaterialPath = Path;
	if (!TakeDiskBytes(Read.Value))
	{
		// Changed into something else since the load: the load's values, looked at again soon.
		SavedAsset = Loaded.Value;
		EditedAsset = Loaded.Value;
		// No bytes from disk belong to these values, so the serialized form stands in for them,
		// with an empty stamp.
		Held = FHeldFile{SerializeMaterialAsset(Loaded.Value), true, FFileStamp{}};
	}
	bOpen = true;
	bFileMissing = false;
	SaveError.clear();
	// Loading also works without an ImGui context; both the clock and the window focus need one.
	LastFileCheckTime = ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
	Renderer.ForgetMaterial(Path);
	if (ImGui::GetCurrentContext() != nullptr)
	{
		ImGui::SetWindowFocus(WindowName);
	}
	return true;
}

// Parses first and changes nothing on failure. On success the saved values, the edited values and
// the held bytes are replaced together, so they describe the same file. The renderer, SaveError
// and bFileMissing are left to the caller.
bool FMaterialEditorPanel::TakeDiskBytes(const FHeldFile& Disk)
{
	const TResult<FMaterialAsset> Parsed = ParseMaterialAsset(Disk.Bytes);
	if (!Parsed)
	{
		return false;
	}
	SavedAsset = Parsed.Value;
	EditedAsset = Parsed.Value;
	Held = Disk;
	bDirty = false;
	bChangedOnDisk = false;
	bAskReplace = false;
	return true;
}

// Drops the edits in favour of the file. If the file cannot be read or parsed, the edits stay and
// the reason appears in the panel and the log.
void FMaterialEditorPanel::LoadDiskVersion(FEditorSession& Session)
{
	if (!bOpen)
	{
		return;
	}
	const std::string Shown = "Content/" + MaterialPath;
	const TResult<FHeldFile> Read = ReadHeldFile(ContentDirectory / MaterialPath, Shown, MaxMaterialFileBytes);
	if (!Read || !TakeDiskBytes(Read.Value))
	{
		SaveError = Read ? "Cannot load " + Shown + ": it is not a material as it stands on disk." : Read.Error;
		AddLog(Session, EEditorLogLevel::Error, SaveError);
		return;
	}
	SaveError.clear();
	Renderer.ForgetMaterial(MaterialPath);
}

// Neither saves nor tells the renderer. Callers that need either must do it first, while
// MaterialPath still names the material.
void FMaterialEditorPanel::CloseMaterial()
{
	MaterialPath.clear();
	bOpen = false;
	bDirty = false;
	bFileMissing = false;
	PendingOpenPath.clear();
	SaveError.clear();
}

// True means there is nothing left to save, either because the save worked or because there were
// no edits, so callers can go on when they get it.
bool FMaterialEditorPanel::SaveIfChanged(FEditorSession& Session)
{
	return !HasUnsavedEdits() || Save(Session, false);
}

// Tests for an open material and not for edits, so it writes the file even when the editor is
// clean.
bool FMaterialEditorPanel::SaveReplacingChange(FEditorSession& Session)
{
	return !bOpen || Save(Session, true);
}

// On failure the edits and bDirty stay as they are, so the save can be tried again. If the file
// changed on disk the result is a warning and a question to the user; other failures are logged as
// errors.
bool FMaterialEditorPanel::Save(FEditorSession& Session, bool bReplaceChange)
{
	const std::string Bytes = SerializeMaterialAsset(EditedAsset);
	const FHeldFileSave Saved = SaveHeldFile(
	    {ContentDirectory / MaterialPath, "Content/" + MaterialPath, Bytes, bReplaceChange, BeforeReplace}, Held);
	if (Saved.Outcome != EHeldFileSave::Saved)
	{
		SaveError = Saved.Message;
		if (Saved.Outcome == EHeldFileSave::Changed)
		{
			bChangedOnDisk = true;
			bAskReplace = true;
		}
		AddLog(Session, Saved.Outcome == EHeldFileSave::Changed ? EEditorLogLevel::Warning : EEditorLogLevel::Error,
		       Saved.Message);
		return false;
	}
	// From here the edited values are the ones Revert returns to.
	SavedAsset = EditedAsset;
	bDirty = false;
	bFileMissing = false;
	bChangedOnDisk = false;
	SaveError.clear();
	AddLog(Session, EEditorLogLevel::Info, Saved.Message);
	return true;
}

// A failed save keeps the material open and returns false, so closing does not lose edits.
bool FMaterialEditorPanel::Close(FEditorSession& Session)
{
	if (!SaveIfChanged(Session))
	{
		return false;
	}
	CloseMaterial();
	return true;
}

// Edits have reached the renderer through Apply, so a dirty material must be forgotten there. That
// comes before CloseMaterial, which clears the path.
void FMaterialEditorPanel::Discard()
{
	if (bOpen && bDirty)
	{
		Renderer.ForgetMaterial(MaterialPath);
	}
	CloseMaterial();
}

void FMaterialEditorPanel::Revert()
{
	if (!HasUnsavedEdits())
	{
		return;
	}
	// Without its edits the editor is clean, and a clean editor shows another program's change.
	if (bChangedOnDisk)
	{
		const TResult<FHeldFile> Read =
		    ReadHeldFile(ContentDirectory / MaterialPath, "Content/" + MaterialPath, MaxMaterialFileBytes);
		// If the changed file cannot be read or parsed, the revert falls through to the values
		// last loaded or saved.
		if (Read && TakeDiskBytes(Read.Value))
		{
			Renderer.ForgetMaterial(MaterialPath);
			return;
		}
	}
	EditedAsset = SavedAsset;
	bDirty = false;
	Apply();
}

void FMaterialEditorPanel::Apply()
{
	Renderer.SetMaterial(MaterialPath, EditedAsset);
}

// Values are sanitized before they are stored, so the renderer and a later save get the same
// cleaned values. The material counts as dirty after any call, even if the values equal the saved
// ones.
void FMaterialEditorPanel::Edit(const FMaterialAsset& Asset)
{
	if (!bOpen)
	{
		return;
	}
	EditedAsset = SanitizeMaterialAsset(Asset);
	bDirty = true;
	Apply();
}

// False means nothing changed: no material is open, the slot is out of range or the path is
// refused. The change is made on a copy and goes through Edit like any other.
bool FMaterialEditorPanel::DropTexture(EMaterialTexture Slot, std::string_view Path)
{
	const std::size_t Index = static_cast<std::size_t>(Slot);
	if (!bOpen || Index >= MaterialTextureCount || !IsAcceptedTexturePath(Path))
	{
		return false;
	}
	FMaterialAsset Asset = EditedAsset;
	Asset.TexturePaths[Index] = std::string(Path);
	Edit(Asset);
	return true;
}

// An empty NewPath means deletion; otherwise OldPath was renamed or moved. Either may name the
// material itself or a folder above it. A move can also touch just the textures the material
// refers to.
void FMaterialEditorPanel::FollowPathChange(std::string_view OldPath, std::string_view NewPath, FEditorSession& Session)
{
	if (!bOpen)
	{
		return;
	}
	if (NewPath.empty())
	{
		// Neither the material nor a folder above it was deleted.
		if (MapContentPath(MaterialPath, OldPath, NewPath) == MaterialPath)
		{
			return;
		}
		if (!bDirty)
		{
			AddLog(Session, EEditorLogLevel::Info,
			       "Closed the Material Editor: " +
			           DescribeMissingFile(ContentDirectory / MaterialPath, "Content/" + MaterialPath));
			Renderer.ForgetMaterial(MaterialPath);
			// OldPath may be a view of MaterialPath, as it is when CheckFile calls. It must not be
			// used after this call clears the string.
			CloseMaterial();
			return;
		}
		// Unsaved edits exist nowhere but in the editor now, so it stays open and the panel offers
		// Save and Discard.
		bFileMissing = true;
		AddLog(Session, EEditorLogLevel::Warning,
		       DescribeMissingFile(ContentDirectory / MaterialPath, "Content/" + MaterialPath) +
		           " Its unsaved changes stay open until saved or discarded.");
		return;
	}
	FollowContentPath(PendingOpenPath, OldPath, NewPath);
	// The saved copy follows too: the move rewrote the file, so it still equals what is on disk.
	const std::string OldMaterialPath = MaterialPath;
	bool bMoved = FollowContentPath(MaterialPath, OldPath, NewPath);
	for (std::size_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		FollowContentPath(SavedAsset.TexturePaths[Slot], OldPath, NewPath);
		// The call stands left of the || on purpose: with bMoved first, an earlier hit would skip
		// the call and leave this slot on its old path.
		bMoved = FollowContentPath(EditedAsset.TexturePaths[Slot], OldPath, NewPath) || bMoved;
	}
	if (!bMoved)
	{
		return;
	}
	Renderer.ForgetMaterial(OldMaterialPath);
	// The move rewrote the file to the saved values it follows: those bytes are the editor's own,
	// unless the file holds something else (another program's change, which the next look finds).
	const TResult<FHeldFile> Read = ReadHeldFile(ContentDirectory / MaterialPath, MaterialPath, MaxMaterialFileBytes);
	const TResult<FMaterialAsset> OnDisk =
	    Read ? ParseMaterialAsset(Read.Value.Bytes) : TResult<FMaterialAsset>::Failure(Read.Error);
	// Both sides are compared in serialized form, so a difference in file layout alone does not
	// count. When they differ, Held keeps the earlier bytes.
	if (OnDisk && SerializeMaterialAsset(OnDisk.Value) == SerializeMaterialAsset(SavedAsset))
	{
		Held = Read.Value;
	}
	// The edits were registered under the old path or with old texture paths, so they are pushed
	// again with the new ones.
	if (bDirty)
	{
		Apply();
	}
}

// Looks at the file at most about twice a second, although Draw calls it each frame. After a look
// at 10.0 s, a call at 10.5 s still returns early and one at 10.6 s looks again. It may close the
// material.
void FMaterialEditorPanel::CheckFile(FEditorSession& Session)
{
	const double Now = ImGui::GetTime();
	if (Now - LastFileCheckTime <= FileCheckSeconds)
	{
		return;
	}
	LastFileCheckTime = Now;
	const FHeldFileLook Look = LookAtHeldFile(ContentDirectory / MaterialPath, Held, MaxMaterialFileBytes);
	if (Look.State == EHeldFileLook::Missing)
	{
		// Save writes a deleted file again unasked: no question about an earlier change stands.
		bChangedOnDisk = false;
		// The flag stops the warning from being repeated at each look. The deletion is treated
		// like one made in the editor, so a clean material closes and a dirty one stays.
		if (!bFileMissing)
		{
			FollowPathChange(MaterialPath, std::string_view(), Session);
		}
		return;
	}
	bFileMissing = false;
	if (Look.State == EHeldFileLook::Holds)
	{
		bChangedOnDisk = false;
		return;
	}
	// Any other result says nothing certain about the contents, so the flags wait for the next
	// look.
	if (Look.State != EHeldFileLook::Changed)
	{
		return;
	}
	const std::string Shown = "Content/" + MaterialPath;
	// A clean editor takes the new contents if they parse. If they do not, it falls through to the
	// warning below and keeps its values.
	if (!bDirty && TakeDiskBytes(FHeldFile{Look.Bytes, true, Held.Stamp}))
	{
		Renderer.ForgetMaterial(MaterialPath);
		AddLog(Session, EEditorLogLevel::Info, DescribeTakenChange(Shown));
		return;
	}
	// Logged when the change is first noticed, and not again while the flag stands.
	if (!bChangedOnDisk)
	{
		bChangedOnDisk = true;
		AddLog(Session, EEditorLogLevel::Warning, DescribeChangeUnderEdits(Shown));
	}
}

void FMaterialEditorPanel::Draw(FEditorSession& Session)
{
	if (!bOpen)
	{
		return;
	}
	CheckFile(Session);
	// CheckFile closes a clean material whose file is gone, so the state is tested again before
	// anything is drawn.
	if (!bOpen)
	{
		return;
	}
	bool bWindowOpen = true;
	ImGui::SetNextWindowSize(ImVec2(360.0f, 520.0f), ImGuiCond_FirstUseEver);
	if (ImGui::Begin(WindowName, &bWindowOpen))
	{
		DrawContents(Session);
	}
	// The prompt and the question stay outside the branch above, so they appear even when the
	// window is collapsed. They come before End because their popups belong to this window.
	DrawUnsavedPrompt(Session);
	DrawChangedFileQuestion(
	    "Content/" + MaterialPath, bAskReplace, [&] { SaveReplacingChange(Session); },
	    [&] { LoadDiskVersion(Session); });
	ImGui::End();
	// The close button saves first. If that fails, bOpen stays set and the window is back in the
	// next frame with the error in it.
	if (!bWindowOpen)
	{
		Close(Session);
	}
}

void FMaterialEditorPanel::DrawContents(FEditorSession& Session)
{
	DrawHint(fmt::format("Content/{}{}", MaterialPath, bDirty ? "  (unsaved changes)" : ""));
	if (bFileMissing)
	{
		ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.2f, 1.0f), "%s",
		                   DescribeMissingFileSave(ContentDirectory / MaterialPath).c_str());
	}
	if (bChangedOnDisk && DrawChangedFileBanner())
	{
		LoadDiskVersion(Session);
	}
	if (!SaveError.empty())
	{
		ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", SaveError.c_str());
	}
	ImGui::Spacing();
	DrawMaterialSwatch(*ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), EditedAsset);
	// Drawing to the draw list does not move the cursor, so this button reserves the swatch's
	// space.
	ImGui::InvisibleButton("##swatch", ImVec2(MaterialSwatchPixels, MaterialSwatchPixels));
	ImGui::Spacing();

	// Every value and texture row shares one label column, so the labels stand in a line before
	// their fields and the widest of them decides how wide it is.
	std::vector<std::string_view> Labels(ValueLabels.begin(), ValueLabels.end());
	for (std::size_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		Labels.push_back(GetMaterialTextureLabel(static_cast<EMaterialTexture>(Slot)));
	}
	const float LabelWidth = MeasureLabelColumn(Labels, ImGui::GetContentRegionAvail().x);
	// The widgets write into a copy, and EditedAsset changes once at most for all of them, through
	// Edit.
	FMaterialAsset Asset = EditedAsset;
	bool bChanged = false;
	BeginLabelledRow("Base Color", LabelWidth);
	bChanged |= ImGui::ColorEdit3("##Base Color", &Asset.BaseColor.x, ImGuiColorEditFlags_Float);
	BeginLabelledRow("Opacity", LabelWidth);
	bChanged |= ImGui::SliderFloat("##Opacity", &Asset.Opacity, 0.0f, 1.0f, "%.3f");
	BeginLabelledRow("Metallic", LabelWidth);
	bChanged |= ImGui::SliderFloat("##Metallic", &Asset.Metallic, 0.0f, 1.0f, "%.3f");
	BeginLabelledRow("Roughness", LabelWidth);
	bChanged |= ImGui::SliderFloat("##Roughness", &Asset.Roughness, 0.0f, 1.0f, "%.3f");
	BeginLabelledRow("Emissive", LabelWidth);
	bChanged |= ImGui::ColorEdit3("##Emissive", &Asset.Emissive.x, ImGuiColorEditFlags_Float);
	BeginLabelledRow("Emissive Intensity", LabelWidth);
	bChanged |=
	    ImGui::DragFloat("##Emissive Intensity", &Asset.EmissiveIntensity, 0.05f, 0.0f, MaxEmissiveIntensity, "%.2f");
	BeginLabelledRow("Double Sided", LabelWidth);
	bChanged |= ImGui::Checkbox("##Double Sided", &Asset.bDoubleSided);
	// The small margin treats values that are nearly 1 as solid: 0.9995 gives no hint, 0.998 does.
	if (Asset.Opacity < 0.999f)
	{
		DrawHint("See-through: drawn after the solid models, and it casts no shadow.");
	}
	ImGui::Spacing();
	ImguiCompat::SeparatorText("Textures");
	BeginLabelledRow("Tiling", LabelWidth);
	bChanged |= ImGui::DragFloat2("##Tiling", &Asset.Tiling.x, 0.1f, MinMaterialTiling, MaxMaterialTiling, "%.2f");
	ImguiCompat::SetItemTooltip("How many times the textures repeat across the surface.\nA big floor needs a big "
	                            "number (a 60 m floor with a 2 m texture: 30).");
	// Must come before the texture slots. They change EditedAsset directly, and storing this older
	// copy after them would undo a drop or a clear made in the same frame.
	if (bChanged)
	{
		Edit(Asset);
	}
	for (std::size_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		DrawTextureSlot(static_cast<EMaterialTexture>(Slot), LabelWidth);
	}
	const bool bTextures = HasMaterialTextures(EditedAsset);
	DrawHint(bTextures ? "These images replace the textures of the model; empty slots are neutral."
	                   : "Drag PNG or JPEG images from the Content Browser. Without any, the model keeps its own "
	                     "textures.");
	if (EditedAsset.Opacity < 0.999f || bTextures)
	{
		DrawHint("The swatch above shows the values only, not the images.");
	}

	ImGui::Separator();
	if (ImGui::Button("Save"))
	{
		SaveIfChanged(Session);
	}
	ImGui::SameLine();
	ImGui::BeginDisabled(!bDirty);
	if (ImGui::Button("Revert"))
	{
		Revert();
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	const FEntity Target = Session.Selection.GetPrimary(Session.Registry);
	// Asking for the Material field doubles as a test that the target has one. Without a target,
	// or during play, the button is disabled.
	const bool bCanAssign =
	    Target != FEntity() && !Session.bPlaying && Session.Commands.GetField(Target, "Model", "Material").bOk;
	ImGui::BeginDisabled(!bCanAssign);
	if (ImGui::Button("Assign to Selected"))
	{
		// Assigns the material's path, not its values; unsaved edits stay unsaved.
		const FStatus Status = Session.SetField(Target, "Model", "Material", FFieldValue(MaterialPath), false);
		if (!Status)
		{
			AddLog(Session, EEditorLogLevel::Error, Status.Error);
		}
	}
	ImGui::EndDisabled();
	ImguiCompat::SetItemTooltip("Puts this material on the selected actor's Model component.\nYou can also drag it "
	                            "from the Content Browser to a Model's Material field in Details.");
	// Closing the window tries to save first, so when the file is missing or a save has failed
	// this button is the way out without writing.
	if (bFileMissing || !SaveError.empty())
	{
		ImGui::SameLine();
		if (ImGui::Button("Discard"))
		{
			Discard();
		}
	}
}

// The result tells whether this slot changed. The change itself has already gone through Edit, so
// a caller may ignore it.
bool FMaterialEditorPanel::DrawTextureSlot(EMaterialTexture Slot, float LabelWidth)
{
	const std::size_t Index = static_cast<std::size_t>(Slot);
	ImGui::PushID(static_cast<int>(Index));
	DrawFieldLabel(GetMaterialTextureLabel(Slot), LabelWidth);
	ImGui::SameLine();
	char Buffer[512] = {};
	const std::string& Path = EditedAsset.TexturePaths[Index];
	// Copies at most 511 bytes; the zeroed buffer supplies the terminator. A longer path is cut in
	// the display, while the stored one stays whole.
	std::memcpy(Buffer, Path.data(), std::min(Path.size(), sizeof(Buffer) - 1));
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float ClearWidth = ImGui::CalcTextSize("Clear").x + 2.0f * Style.FramePadding.x;
	// Leaves room for the Clear button. The floor of 1 matters because ImGui reads zero and
	// negative widths as something other than a plain size.
	ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - ClearWidth - Style.ItemSpacing.x, 1.0f));
	ImGui::InputTextWithHint("##path", "drop an image here", Buffer, sizeof(Buffer), ImGuiInputTextFlags_ReadOnly);
	bool bChanged = false;
	// A drop target attaches to the item drawn last, so this has to follow the path field
	// directly.
	if (const std::optional<std::string> Dropped = AcceptContentDrop(ContentItemPayloadType))
	{
		bChanged = DropTexture(Slot, *Dropped);
	}
	ImGui::SameLine();
	ImGui::BeginDisabled(EditedAsset.TexturePaths[Index].empty());
	if (ImGui::Button("Clear"))
	{
		FMaterialAsset Asset = EditedAsset;
		Asset.TexturePaths[Index].clear();
		Edit(Asset);
		bChanged = true;
	}
	ImGui::EndDisabled();
	ImGui::PopID();
	return bChanged;
}

// PendingOpenPath drives the popup: it is opened again in any frame where it is not showing, until
// a choice clears the path.
void FMaterialEditorPanel::DrawUnsavedPrompt(FEditorSession& Session)
{
	if (PendingOpenPath.empty())
	{
		return;
	}
	if (!ImGui::IsPopupOpen(UnsavedPopup))
	{
		ImGui::OpenPopup(UnsavedPopup);
	}
	if (!ImGui::BeginPopupModal(UnsavedPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	ImGui::Text("Content/%s has unsaved changes.", MaterialPath.c_str());
	ImGui::Text("Save them before opening Content/%s?", PendingOpenPath.c_str());
	if (!SaveError.empty())
	{
		ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", SaveError.c_str());
	}
	// A separate copy, because PendingOpenPath is cleared before Load runs and Load takes its path
	// by reference.
	std::string Next;
	if (ImGui::Button("Save"))
	{
		// A failed save leaves Next empty, so the prompt stays up and shows the error.
		if (SaveIfChanged(Session))
		{
			Next = PendingOpenPath;
		}
	}
	ImGui::SameLine();
	if (ImGui::Button("Don't Save"))
	{
		Next = PendingOpenPath;
		// The edits are dropped before the load is tried. If the load then fails, the old material
		// is still open with its saved values and counts as clean.
		Renderer.ForgetMaterial(MaterialPath);
		EditedAsset = SavedAsset;
		bDirty = false;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		PendingOpenPath.clear();
		ImGui::CloseCurrentPopup();
	}
	if (!Next.empty())
	{
		PendingOpenPath.clear();
		ImGui::CloseCurrentPopup();
		Load(Next, Session);
	}
	ImGui::EndPopup();
}
