/*
 * Draws the collision editor window and connects its menus, keys and fields with the editor state
 * and the collision file. Open reads the model and its file and hands both to Editor; after that
 * DrawPanel does the work of each draw, looks at the file from time to time and closes edits left
 * open. SaveToLibrary, LoadDiskVersion and CheckFile share the flags for a changed or missing
 * file, which the shape list turns into notes and a question. Open and RequestClose both guard
 * unsaved edits by raising bOpenUnsavedPopup, and DrawPopups carries out the answer.
 */
#include "KorvoEditorUi/Collision/CollisionTool.h"

#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CollisionLibrary.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace
{
constexpr const char* AutoConvexPopup = "Auto Convex Collision";
constexpr const char* UnsavedPopup = "Unsaved collision";
constexpr float ShapesWidth = 210.0f;
constexpr float DetailsWidth = 290.0f;
constexpr std::array<ECollisionShapeKind, 4> Kinds = {ECollisionShapeKind::Box, ECollisionShapeKind::Sphere,
                                                      ECollisionShapeKind::Capsule, ECollisionShapeKind::Convex};

// Indices count from zero and labels from one, so index 0 is shown with the number 1.
std::string MakeShapeLabel(const FCollisionShapeRef& Ref)
{
	return std::string(GetCollisionShapeKindName(Ref.Kind)) + " " + std::to_string(Ref.Index + 1);
}

// The labels of the Details fields a shape of the kind shows; a convex shows its corner.
std::span<const std::string_view> GetDetailsLabels(ECollisionShapeKind Kind)
{
	// The returned span refers to these arrays, so they need static storage to outlive the call.
	static constexpr std::string_view Box[] = {"Center", "Rotation", "Size"};
	static constexpr std::string_view Sphere[] = {"Center", "Radius"};
	static constexpr std::string_view Capsule[] = {"Center", "Rotation", "Radius", "Total length"};
	static constexpr std::string_view Convex[] = {"Corner"};
	switch (Kind)
	{
	case ECollisionShapeKind::Box:
		return Box;
	case ECollisionShapeKind::Sphere:
		return Sphere;
	case ECollisionShapeKind::Capsule:
		return Capsule;
	case ECollisionShapeKind::Convex:
		break;
	}
	return Convex;
}

// The collision file as it stands: its set (empty without a file) and its bytes as held.
TResult<FCollisionSet> ReadCollisionFileAsHeld(const std::filesystem::path& File, const std::string& Shown,
                                               FHeldFile& OutHeld)
{
	std::error_code Error;
	// symlink_status looks at the link itself, so a link whose target is missing goes on to be
	// read instead of passing for no file.
	if (!std::filesystem::exists(std::filesystem::symlink_status(File, Error)))
	{
		OutHeld = FHeldFile{};
		return TResult<FCollisionSet>::Success(FCollisionSet());
	}
	TResult<FHeldFile> Read = ReadHeldFile(File, Shown, MaxCollisionFileBytes);
	if (!Read)
	{
		return TResult<FCollisionSet>::Failure(Read.Error);
	}
	TResult<FCollisionSet> Parsed = ParseCollisionSet(Read.Value.Bytes);
	if (!Parsed)
	{
		return TResult<FCollisionSet>::Failure(Shown + " is no collision file: " + Parsed.Error);
	}
	// Filled only after the bytes have parsed, so a file that could not be understood is not
	// recorded as the one being edited.
	OutHeld = std::move(Read.Value);
	return Parsed;
}

// One field gesture is one undo step: the edit opens when the widget activates or first
// changes, and closes when it deactivates.
template <typename TWrite> void FollowFieldEdit(FCollisionEditor& Editor, bool bChanged, TWrite&& Write)
{
	if (ImGui::IsItemActivated())
	{
		Editor.BeginEdit();
	}
	if (bChanged)
	{
		// Must come before Write, so the snapshot still has the old value. If the activation
		// already opened the edit, this call does nothing.
		Editor.BeginEdit();
		Write();
	}
	if (ImGui::IsItemDeactivated())
	{
		Editor.EndEdit();
	}
}
} // namespace

// Returns true once the model is loaded and shown. The checks run before Editor is touched, so a
// failure leaves a model that was already open in place, with the reason in OpenError.
bool FCollisionTool::Open(FEditorSession& Session, FEntity Entity, const std::filesystem::path& ContentFolder)
{
	if (Editor.IsDirty() && !bOpenUnsavedPopup)
	{
		// The request is parked while the popup asks about the unsaved edits; DrawPopups calls
		// Open again once they are saved or discarded.
		PendingOpenEntity = Entity;
		PendingOpenFolder = ContentFolder;
		bOpenUnsavedPopup = true;
		return false;
	}
	OpenError.clear();
	StatusText.clear();
	bStatusIsError = false;
	if (!Session.Registry.IsAlive(Entity))
	{
		OpenError = "Select an object with a model first.";
		return false;
	}
	const TResult<FFieldValue> Asset = Session.Commands.GetField(Entity, "Model", "Asset");
	// A failed lookup, a value that is not text and an empty name all end the same way, as an
	// object without a model.
	const std::string* Name = Asset.bOk ? std::get_if<std::string>(&Asset.Value) : nullptr;
	if (Name == nullptr || Name->empty())
	{
		OpenError = "This object has no model, so there is nothing to design collision for.";
		return false;
	}
	const std::string AssetName = *Name;
	if (GetCollisionAssetName(AssetName).empty())
	{
		OpenError = "The built-in model \"" + AssetName +
		            "\" has no file to keep collision in. Use a Box, Sphere or Capsule collider, or an imported model.";
		return false;
	}
	TResult<FModelGeometry> Geometry = LoadModelGeometry(AssetName, ContentFolder);
	if (!Geometry)
	{
		OpenError = "The model could not be read: " + Geometry.Error;
		return false;
	}
	Library = Session.CollisionLibrary;
	if (!Library)
	{
		OpenError = "The editor has no content folder to keep collision in.";
		return false;
	}
	// The file as it stands, which is what the editor holds from now on; one that does not read is
	// what the library made of it (no collision), replaced only by a save.
	FCollisionSet Start;
	FHeldFile Held;
	const std::string Shown = "Content/" + GetCollisionAssetName(AssetName);
	const TResult<std::filesystem::path> File = Library->GetCollisionPath(AssetName);
	// Held is filled only if the file reads and parses. After the fallback to the library's set
	// below it keeps its default.
	TResult<FCollisionSet> Read =
	    File ? ReadCollisionFileAsHeld(File.Value, Shown, Held) : TResult<FCollisionSet>::Failure(File.Error);
	if (Read)
	{
		Start = std::move(Read.Value);
	}
	else if (const std::shared_ptr<const FCompiledCollision> Compiled = Library->Find(AssetName))
	{
		Start = Compiled->Set;
	}
	// Has to come before Editor.Open: it closes the running edit, which belongs to the old set.
	StopDrag();
	// The frame centres and scales the model for the preview, which is why FocusView can use fixed
	// numbers.
	PreviewFrame = GetPreviewFrame(Geometry.Value);
	ModelTransform = PreviewFrame.GetTransform();
	Editor.Open(AssetName, std::move(Start), std::move(Geometry.Value));
	// Editor.Open resets Held, so it is assigned only afterwards.
	Editor.Held = std::move(Held);
	bChangedOnDisk = false;
	bAskReplace = false;
	bFileMissing = false;
	// ImGui::GetTime needs a context, so the check lets Open run without one.
	FileCheckTime = ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
	Wireframe.Clear();
	bWindowFocused = false;
	bEmptyPress = false;
	bOrbitDrag = false;
	PreviewWidth = 640;
	PreviewHeight = 480;
	FocusView();
	for (ECollisionShapeKind Kind : Kinds)
	{
		if (GetCollisionShapeCount(Editor.Collision, Kind) > 0)
		{
			// The first shape in the order of Kinds is chosen: without boxes but with two spheres,
			// it is the first sphere.
			Editor.Select({Kind, 0});
			break;
		}
	}
	return true;
}

// Returns false and leaves OutRequest untouched while no model is open.
bool FCollisionTool::GetPreviewRequest(FCollisionPreviewRequest& OutRequest) const
{
	if (Editor.ModelPath.empty())
	{
		return false;
	}
	OutRequest.ModelPath = Editor.ModelPath;
	OutRequest.Camera = PreviewCamera;
	OutRequest.ModelMatrix = ComposeTransform(ModelTransform);
	OutRequest.Width = PreviewWidth;
	OutRequest.Height = PreviewHeight;
	return true;
}

// True means that nothing is left unsaved. On failure the edits stay and the reason goes to the
// status text.
bool FCollisionTool::SaveForExit()
{
	if (!Editor.IsDirty())
	{
		return true;
	}
	const FStatus Status = SaveToLibrary();
	Report(Status);
	return Status.bOk;
}

// Lets Editor.Save do the writing and turns its outcome into the flags and a status.
// bReplaceChange is set only by the answer to the question, so an ordinary save does not ask for
// another program's change to be replaced.
FStatus FCollisionTool::SaveToLibrary(bool bReplaceChange)
{
	if (!Library)
	{
		return FStatus::Failure("No content folder.");
	}
	// The library keeps a model's collision beside it: without the ending, the model itself.
	if (const TResult<std::filesystem::path> File = Library->GetCollisionPath(Editor.ModelPath); File)
	{
		std::error_code Error;
		// replace_extension without an argument removes the last ending, so Chair.glb.collision
		// becomes Chair.glb, the model.
		if (!std::filesystem::is_regular_file(std::filesystem::path(File.Value).replace_extension(), Error))
		{
			return FStatus::Failure("Content/" + Editor.ModelPath +
			                        " no longer exists, so its collision is not saved: discard the changes or close "
			                        "the Collision Editor.");
		}
	}
	const FHeldFileSave Saved = Editor.Save(*Library, bReplaceChange, BeforeReplace);
	if (Saved.Outcome == EHeldFileSave::Changed)
	{
		// The file is no longer the one that was read. The save counts as failed, and
		// DrawShapeList asks what to do.
		bChangedOnDisk = true;
		bAskReplace = true;
	}
	if (Saved.Outcome != EHeldFileSave::Saved)
	{
		return FStatus::Failure(Saved.Message);
	}
	bChangedOnDisk = false;
	bFileMissing = false;
	return FStatus::Success();
}

// Replaces the edited set with what is on disk and keeps the geometry and the camera. A file that
// no longer exists counts as an empty set. If reading fails, the edits stay and false is returned.
bool FCollisionTool::LoadDiskVersion()
{
	const TResult<std::filesystem::path> File =
	    Library ? Library->GetCollisionPath(Editor.ModelPath) : TResult<std::filesystem::path>::Failure("");
	FHeldFile Held;
	TResult<FCollisionSet> Read = File ? ReadCollisionFileAsHeld(File.Value, Editor.GetShownFile(), Held)
	                                   : TResult<FCollisionSet>::Failure(File.Error);
	if (!Read)
	{
		Report(Read.ToStatus());
		return false;
	}
	StopDrag();
	// Open takes its arguments by value, so the editor's own path and geometry arrive as copies
	// before it resets its fields. The undo history ends here.
	Editor.Open(Editor.ModelPath, std::move(Read.Value), Editor.Geometry);
	Editor.Held = std::move(Held);
	// Library cannot be null at this point, as the path and with it the read would have failed.
	Library->Invalidate(Editor.ModelPath);
	Wireframe.Clear();
	bChangedOnDisk = false;
	bAskReplace = false;
	bFileMissing = false;
	return true;
}

// Loading the disk version clears the undo history, while Editor.Revert can be undone. Revert is
// also the way out when the changed file cannot be read.
void FCollisionTool::RevertEdits()
{
	// Without its edits the editor is clean, and a clean editor shows another program's change.
	if (!bChangedOnDisk || !LoadDiskVersion())
	{
		Editor.Revert();
	}
}

// Compares the file with what the editor holds. A clean editor takes over a change at once, while
// one with edits keeps them and gets a warning.
void FCollisionTool::CheckFile(FEditorSession& Session)
{
	const TResult<std::filesystem::path> File =
	    Library ? Library->GetCollisionPath(Editor.ModelPath) : TResult<std::filesystem::path>::Failure("");
	std::error_code Error;
	// A model that is gone is the content browser's story, told at the next draw.
	if (!File || !std::filesystem::is_regular_file(std::filesystem::path(File.Value).replace_extension(), Error))
	{
		return;
	}
	const FHeldFileLook Look = LookAtHeldFile(File.Value, Editor.Held, MaxCollisionFileBytes);
	// A missing file is a loss only if one was held; a model that never had a collision file is in
	// its normal state.
	const bool bGone = Look.State == EHeldFileLook::Missing && Editor.Held.bOnDisk;
	const bool bChanged = Look.State == EHeldFileLook::Changed || bGone;
	const std::string Shown = Editor.GetShownFile();
	if (Look.State != EHeldFileLook::Missing)
	{
		bFileMissing = false;
	}
	if (Look.State == EHeldFileLook::Holds)
	{
		// The bytes match again, for instance after another program restored them, so the note is
		// withdrawn.
		bChangedOnDisk = false;
	}
	// Asked only when there are edits. A clean editor passes this by and treats the loss as a
	// change further down, where LoadDiskVersion gives it an empty set.
	const std::string Gone = bGone && Editor.IsDirty() ? NoteFileGoneUnderEdits(File.Value, Shown, bFileMissing, bChangedOnDisk)
	                                      : std::string();
	if (!Gone.empty())
	{
		Session.Log.Add(EEditorLogLevel::Warning, Gone);
	}
	if (bFileMissing)
	{
		return;
	}
	if (!bChanged)
	{
		return;
	}
	// If the file does not read, a clean editor also goes on to the warning below.
	if (!Editor.IsDirty() && LoadDiskVersion())
	{
		Session.Log.Add(EEditorLogLevel::Info, DescribeTakenChange(Shown));
		return;
	}
	// The flag makes the warning appear once, although the check comes round about twice a second.
	if (!bChangedOnDisk)
	{
		bChangedOnDisk = true;
		Session.Log.Add(EEditorLogLevel::Warning, DescribeChangeUnderEdits(Shown));
	}
}

void FCollisionTool::FocusView()
{
	// The radius of 2 belongs to GetPreviewFrame, which scales a model to that radius; the two
	// numbers must change together.
	OrbitCamera.FocusOn(glm::vec3(0.0f), 2.0f, PreviewFieldOfView);
}

void FCollisionTool::StopDrag()
{
	// EndEdit runs only if a drag was under way, so a stopped drag becomes one undo step and an
	// edit opened by a details field is not closed here.
	if (Gizmo.ActiveAxis != -1 || bVertexDragging)
	{
		Gizmo.EndDrag();
		Editor.EndEdit();
	}
	bVertexDragging = false;
	DragVertices.clear();
	DragShape = FCollisionShapeRef();
	HoveredAxis = -1;
}

// bVertexMode is only the wish. It survives while a box is selected and takes effect again when a
// convex shape is, so code should ask this method and not the flag.
bool FCollisionTool::IsVertexMode() const
{
	return bVertexMode && Editor.Selection.Index >= 0 && Editor.Selection.Kind == ECollisionShapeKind::Convex;
}

void FCollisionTool::RefreshVertexEdges()
{
	if (!IsVertexMode() || !IsCollisionShapeRefValid(Editor.Collision, Editor.Selection))
	{
		return;
	}
	const std::vector<glm::vec3>& Corners = Editor.Collision.Convexes[Editor.Selection.Index].Vertices;
	// The corners are wrapped in two sets so that AreCollisionSetsEqual can compare them. The
	// edges are computed again only when a corner has changed.
	FCollisionSet A;
	FCollisionSet B;
	A.Convexes.push_back({Corners});
	B.Convexes.push_back({CachedCorners});
	if (AreCollisionSetsEqual(A, B))
	{
		return;
	}
	CachedCorners = Corners;
	CachedEdges = GetConvexEdges(CachedCorners);
}

bool FCollisionTool::IsEdge(std::int32_t A, std::int32_t B) const
{
	// An edge is stored in one direction, so both orders are tried: 2 and 5 match an edge kept as
	// 5 and 2.
	return std::any_of(CachedEdges.begin(), CachedEdges.end(),
	                   [A, B](const std::pair<int, int>& Edge)
	                   { return (Edge.first == A && Edge.second == B) || (Edge.first == B && Edge.second == A); });
}

// Success clears the text, so a caller that wants to show a message of success must set it after
// this call.
void FCollisionTool::Report(const FStatus& Status)
{
	bStatusIsError = !Status.bOk;
	StatusText = Status.bOk ? std::string() : Status.Error;
}

void FCollisionTool::RequestClose()
{
	if (Editor.IsDirty())
	{
		// The window stays until the popup is answered, so closing loses no edits without a
		// question.
		bOpenUnsavedPopup = true;
		return;
	}
	CloseNow();
}

// Drops unsaved edits without asking; the callers have settled that before.
void FCollisionTool::CloseNow()
{
	StopDrag();
	Editor.Close();
	Wireframe.Clear();
	bWindowFocused = false;
}

// An empty NewPath means deletion. The deletion is only noted here and dealt with at the next
// DrawPanel, where the session with its log is at hand.
void FCollisionTool::FollowPathChange(std::string_view OldPath, std::string_view NewPath)
{
	if (NewPath.empty() && !Editor.ModelPath.empty() &&
	    MapContentPath(Editor.ModelPath, OldPath, NewPath) != Editor.ModelPath)
	{
		bModelDeleted = true;
	}
	FollowContentPath(Editor.ModelPath, OldPath, NewPath);
}

// A clean editor has nothing to lose and closes. One with edits stays open, though SaveToLibrary
// refuses to save while the model is missing.
void FCollisionTool::SayModelDeleted(FEditorSession& Session)
{
	bModelDeleted = false;
	if (Editor.ModelPath.empty())
	{
		return;
	}
	if (!Editor.IsDirty())
	{
		const TResult<std::filesystem::path> File =
		    Library ? Library->GetCollisionPath(Editor.ModelPath) : TResult<std::filesystem::path>::Failure("");
		const std::string Shown = "Content/" + Editor.ModelPath;
		// The message is built before CloseNow, which empties the model path.
		Session.Log.Add(EEditorLogLevel::Info,
		                "Closed the Collision Editor: " +
		                    (File ? DescribeMissingFile(std::filesystem::path(File.Value).replace_extension(), Shown)
		                          : Shown + " is gone."));
		CloseNow();
		return;
	}
	StatusText = "Content/" + Editor.ModelPath +
	             " was deleted: its unsaved collision stays open, and cannot be saved without the model.";
	bStatusIsError = true;
	Session.Log.Add(EEditorLogLevel::Warning, StatusText);
}

void FCollisionTool::DrawPanel(FEditorSession& Session, ImTextureID PreviewTexture, bool bPreviewRendered)
{
	// Comes first because it may close the editor, which the next check must already see.
	if (bModelDeleted)
	{
		SayModelDeleted(Session);
	}
	if (Editor.ModelPath.empty())
	{
		if (OpenError.empty())
		{
			return;
		}
		bool bErrorOpen = true;
		ImGui::SetNextWindowPos(ImVec2(80.0f, 120.0f), ImGuiCond_Appearing);
		if (ImGui::Begin("Collision Editor##Error", &bErrorOpen, ImGuiWindowFlags_AlwaysAutoResize))
		{
			ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 380.0f);
			ImGui::Text("%s", OpenError.c_str());
			ImGui::PopTextWrapPos();
			if (ImGui::Button("OK"))
			{
				bErrorOpen = false;
			}
		}
		// ImGui wants End after each Begin, even if Begin returned false, so this stands outside
		// the block.
		ImGui::End();
		if (!bErrorOpen)
		{
			OpenError.clear();
		}
		return;
	}
	// The check reads from disk, so it runs at most about twice a second and not at each draw.
	if (ImGui::GetTime() > FileCheckTime + 0.5)
	{
		FileCheckTime = ImGui::GetTime();
		CheckFile(Session);
	}
	bPlaying = Session.bPlaying;
	ImGui::SetNextWindowSize(ImVec2(1100.0f, 660.0f), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(120.0f, 90.0f), ImGuiCond_FirstUseEver);
	// ImGui takes the window's identity from the part starting at ###, so the model name and the
	// star can change without the window losing its place and size.
	const std::string Title =
	    "Collision Editor - " + Editor.ModelPath + (Editor.IsDirty() ? " *" : "") + "###CollisionEditor";
	bool bWindowOpen = true;
	if (!ImGui::Begin(Title.c_str(), &bWindowOpen, ImGuiWindowFlags_MenuBar))
	{
		bWindowFocused = false;
		ImGui::End();
		// While the game runs the close button has no effect, neither here nor in the expanded
		// window, which returns before it looks at bWindowOpen.
		if (!bWindowOpen && !bPlaying)
		{
			RequestClose();
		}
		return;
	}
	bWindowFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
	if (bPlaying)
	{
		ImGui::TextDisabled("Stop the game to edit collision.");
		ImGui::End();
		return;
	}
	if (ImGui::BeginMenuBar())
	{
		DrawCollisionMenu();
		if (ImGui::BeginMenu("Edit"))
		{
			if (ImGui::MenuItem("Undo", "Ctrl+Z", false, !Editor.UndoStack.empty()))
			{
				Editor.Undo();
			}
			if (ImGui::MenuItem("Redo", "Ctrl+Shift+Z", false, !Editor.RedoStack.empty()))
			{
				Editor.Redo();
			}
			if (ImGui::MenuItem("Revert to saved", nullptr, false, Editor.IsDirty()))
			{
				RevertEdits();
			}
			ImGui::EndMenu();
		}
		ImGui::EndMenuBar();
	}
	const float Height = ImGui::GetContentRegionAvail().y;
	const float Spacing = ImGui::GetStyle().ItemSpacing.x;
	ImGui::BeginChild("Shapes", ImVec2(ShapesWidth, Height));
	DrawShapeList();
	ImGui::EndChild();
	ImGui::SameLine();
	// The preview gets what the details column leaves, but at least 120: with 900 left, 290 for
	// the details and 8 for the gap, it is 602 wide.
	const float PreviewWidthPoints = std::max(120.0f, ImGui::GetContentRegionAvail().x - DetailsWidth - Spacing);
	ImGui::BeginChild("Preview", ImVec2(PreviewWidthPoints, Height), false,
	                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	DrawPreview(PreviewTexture, bPreviewRendered);
	ImGui::EndChild();
	ImGui::SameLine();
	ImGui::BeginChild("Details", ImVec2(DetailsWidth, Height));
	DrawDetails();
	ImGui::EndChild();
	DrawPopups(Session);
	// Closes an edit whose field disappeared before it could report its end, for instance because
	// the selection changed. Handle and corner drags are left out, as they hold no active widget
	// between them and end by themselves.
	if (Editor.bEditing && Gizmo.ActiveAxis == -1 && !bVertexDragging && !ImGui::IsAnyItemActive())
	{
		Editor.EndEdit();
	}
	ImGui::End();
	if (!bWindowOpen)
	{
		// Called after End, so the window is complete before the state behind it may be emptied.
		RequestClose();
	}
}

void FCollisionTool::DrawCollisionMenu()
{
	if (!ImGui::BeginMenu("Collision"))
	{
		return;
	}
	if (ImGui::MenuItem("Add Box Simplified Collision"))
	{
		Report(Editor.AddBox());
	}
	if (ImGui::MenuItem("Add Sphere Simplified Collision"))
	{
		Report(Editor.AddSphere());
	}
	if (ImGui::MenuItem("Add Capsule Simplified Collision"))
	{
		Report(Editor.AddCapsule());
	}
	ImGui::Separator();
	const char* KDops[] = {"Add 10DOP-X Simplified Collision", "Add 10DOP-Y Simplified Collision",
	                       "Add 10DOP-Z Simplified Collision", "Add 18DOP Simplified Collision",
	                       "Add 26DOP Simplified Collision"};
	// The loop index is cast to EKDop, so the labels must stay in the order of the enum's values 0
	// to 4.
	for (int Kind = 0; Kind < 5; ++Kind)
	{
		if (ImGui::MenuItem(KDops[Kind]))
		{
			Report(Editor.AddKDop(static_cast<EKDop>(Kind)));
		}
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Add Convex Hull Collision"))
	{
		Report(Editor.AddConvexHull());
	}
	if (ImGui::MenuItem("Auto Convex Collision..."))
	{
		// Only a flag is set, because ImGui ties a popup to the ID stack where it is opened, and
		// inside this menu that differs from the one in DrawPopups.
		bOpenAutoConvexPopup = true;
	}
	ImGui::Separator();
	const bool bBox = Editor.Selection.Kind == ECollisionShapeKind::Box &&
	                  IsCollisionShapeRefValid(Editor.Collision, Editor.Selection);
	if (ImGui::MenuItem("Convert Box to Convex", nullptr, false, bBox))
	{
		Report(Editor.ConvertSelectedBoxToConvex());
		// A successful conversion selects the new convex shape, so its corners can be edited right
		// away.
		bVertexMode = true;
	}
	ImGui::Separator();
	const bool bSelected = IsCollisionShapeRefValid(Editor.Collision, Editor.Selection);
	if (ImGui::MenuItem("Duplicate Selected Shape", "Ctrl+D", false, bSelected))
	{
		Report(Editor.DuplicateSelected());
	}
	if (ImGui::MenuItem("Remove Selected Shape", "Del", false, bSelected))
	{
		Editor.RemoveSelected();
	}
	if (ImGui::MenuItem("Remove Collision", nullptr, false, !Editor.Collision.IsEmpty()))
	{
		Editor.RemoveAll();
	}
	ImGui::EndMenu();
}

void FCollisionTool::DrawToolbar()
{
	const auto ToolButton = [](const char* Label, bool bOn, const char* Tooltip)
	{
		// bOn is fixed for the whole call, so the push and the pop of the colour match even though
		// the click goes on to change the mode.
		if (bOn)
		{
			ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
		}
		const bool bPressed = ImGui::Button(Label);
		if (bOn)
		{
			ImGui::PopStyleColor();
		}
		ImguiCompat::SetItemTooltip(Tooltip);
		return bPressed;
	};
	if (ToolButton("Move", Gizmo.Mode == EGizmoMode::Move, "Move the shape (W)"))
	{
		Gizmo.Mode = EGizmoMode::Move;
	}
	ImGui::SameLine();
	if (ToolButton("Rotate", Gizmo.Mode == EGizmoMode::Rotate, "Turn the shape (E)"))
	{
		Gizmo.Mode = EGizmoMode::Rotate;
	}
	ImGui::SameLine();
	if (ToolButton("Scale", Gizmo.Mode == EGizmoMode::Scale, "Size the shape (R)"))
	{
		Gizmo.Mode = EGizmoMode::Scale;
	}
	ImGui::SameLine();
	if (ToolButton(Gizmo.bLocal ? "Local" : "World", false, "Handles follow the world or the shape"))
	{
		Gizmo.bLocal = !Gizmo.bLocal;
	}
	ImGui::SameLine();
	// One button stands for three switches: if one of them is on, a click turns all three off,
	// otherwise it turns all three on.
	const bool bAnySnap = Gizmo.bSnapMove || Gizmo.bSnapRotate || Gizmo.bSnapScale;
	if (ToolButton("Snap", bAnySnap, "Move, turn and size in steps"))
	{
		Gizmo.bSnapMove = Gizmo.bSnapRotate = Gizmo.bSnapScale = !bAnySnap;
	}
	ImGui::SameLine();
	if (ToolButton("Focus", false, "Look at the whole model (F)"))
	{
		FocusView();
	}
	ImGui::SameLine();
	ImGui::TextDisabled("|");
	ImGui::SameLine();
	const bool bConvex = Editor.Selection.Kind == ECollisionShapeKind::Convex &&
	                     IsCollisionShapeRefValid(Editor.Collision, Editor.Selection);
	ImGui::BeginDisabled(!bConvex);
	if (ToolButton("Vertex", IsVertexMode(), "Edit the corners and edges of the selected convex shape (V)"))
	{
		// Flips the stored flag. The button shows IsVertexMode instead, so it does not light up
		// for a shape without corners.
		bVertexMode = !bVertexMode;
	}
	ImGui::EndDisabled();
	if (IsVertexMode())
	{
		ImGui::SameLine();
		if (ToolButton("Snap to model", bSnapToModel, "Dragged corners jump to the nearest corner of the model"))
		{
			bSnapToModel = !bSnapToModel;
		}
	}
}

// The branches form one chain, so at most one shortcut acts per draw.
void FCollisionTool::HandleKeys(bool bMouseOverPreview)
{
	// Keys typed into a field belong to the field, and an undo during a handle drag would replace
	// the set under the drag.
	if (!bWindowFocused || ImGui::GetIO().WantTextInput || Gizmo.ActiveAxis != -1)
	{
		return;
	}
	const bool bCtrl = ImguiCompat::IsShortcutModifierDown();
	const bool bShift = ImGui::GetIO().KeyShift;
	if (bCtrl && ImguiCompat::IsLetterPressed('Z', true))
	{
		bShift ? Editor.Redo() : Editor.Undo();
	}
	else if (bCtrl && ImguiCompat::IsLetterPressed('Y', true))
	{
		Editor.Redo();
	}
	else if (bCtrl && ImguiCompat::IsLetterPressed('D'))
	{
		Report(Editor.DuplicateSelected());
	}
	else if (bCtrl && IsVertexMode() && ImguiCompat::IsLetterPressed('A'))
	{
		Editor.SelectAllVertices();
	}
	else if (bCtrl && ImguiCompat::IsLetterPressed('S'))
	{
		Report(SaveToLibrary());
	}
	else if (!bCtrl && IsDeleteKeyPressed())
	{
		// In corner mode Delete works on corners only, so an empty corner selection deletes
		// nothing rather than the whole shape.
		if (IsVertexMode())
		{
			if (!Editor.SelectedVertices.empty())
			{
				Report(Editor.DeleteSelectedVertices());
			}
		}
		else
		{
			Editor.RemoveSelected();
		}
	}
	else if (!bCtrl && bMouseOverPreview)
	{
		// Plain letters count only with the mouse over the preview, so typing elsewhere in the
		// window does not switch the handles.
		if (ImguiCompat::IsPlainLetterPressed('W'))
		{
			Gizmo.Mode = EGizmoMode::Move;
		}
		else if (ImguiCompat::IsPlainLetterPressed('E'))
		{
			Gizmo.Mode = EGizmoMode::Rotate;
		}
		else if (ImguiCompat::IsPlainLetterPressed('R'))
		{
			Gizmo.Mode = EGizmoMode::Scale;
		}
		else if (ImguiCompat::IsPlainLetterPressed('F'))
		{
			FocusView();
		}
		else if (ImguiCompat::IsPlainLetterPressed('V') && Editor.Selection.Kind == ECollisionShapeKind::Convex &&
		         IsCollisionShapeRefValid(Editor.Collision, Editor.Selection))
		{
			bVertexMode = !bVertexMode;
		}
	}
}

void FCollisionTool::DrawPopups(FEditorSession& Session)
{
	if (bOpenAutoConvexPopup)
	{
		ImGui::OpenPopup(AutoConvexPopup);
		bOpenAutoConvexPopup = false;
	}
	// The flag stays set until a button has answered, so the popup opens again if it is closed in
	// some other way.
	if (bOpenUnsavedPopup && !ImGui::IsPopupOpen(UnsavedPopup))
	{
		ImGui::OpenPopup(UnsavedPopup);
	}
	// In the middle of the work area: the menu bar stays clear, and the popup inside the window.
	const ImGuiViewport* Main = ImGui::GetMainViewport();
	// The pivot of one half puts the popup's centre, not its corner, on the given point.
	ImGui::SetNextWindowPos(
	    ImVec2(Main->WorkPos.x + Main->WorkSize.x * 0.5f, Main->WorkPos.y + Main->WorkSize.y * 0.5f),
	    ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), Main->WorkSize);
	if (ImGui::BeginPopupModal(AutoConvexPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		// A popup that sizes itself to its text has no width to wrap at until it is given one.
		ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 26.0f * ImGui::GetFontSize());
		ImGui::TextWrapped("Replaces the shapes with convex pieces that follow the model's surface.");
		ImGui::PopTextWrapPos();
		// Labels before their sliders, the sliders filling the rest of the text's width.
		constexpr std::string_view Labels[] = {"Max hulls", "Max vertices per hull", "Accuracy"};
		const float LabelWidth = MeasureLabelColumn(Labels, FLT_MAX);
		// The text above wraps at 26 font sizes, and the slider takes what the label and the gap
		// leave of that. With a font size of 13, a label width of 150 and a gap of 8 it is 338 -
		// 158 = 180; the lower limit would be 78.
		const float SliderWidth = std::max(26.0f * ImGui::GetFontSize() - LabelWidth - ImGui::GetStyle().ItemSpacing.x,
		                                   6.0f * ImGui::GetFontSize());
		const auto BeginSliderRow = [&](std::string_view Label)
		{
			DrawFieldLabel(Label, LabelWidth);
			ImGui::SameLine();
			ImGui::SetNextItemWidth(SliderWidth);
		};
		BeginSliderRow(Labels[0]);
		// ImGui does not show text after ##, but it still gives the slider an ID of its own; the
		// visible label is drawn by BeginSliderRow.
		ImGui::SliderInt("##maxhulls", &AutoConvexSettings.MaxHulls, 1, 64, "%d");
		BeginSliderRow(Labels[1]);
		ImGui::SliderInt("##maxvertices", &AutoConvexSettings.MaxVerticesPerHull, 4, 256, "%d");
		BeginSliderRow(Labels[2]);
		ImGui::SliderFloat("##accuracy", &AutoConvexSettings.Accuracy, 0.0f, 1.0f, "%.2f");
		if (ImGui::Button("Apply"))
		{
			Report(Editor.AddAutoConvex(AutoConvexSettings));
			ImGui::CloseCurrentPopup();
		}
		ImGui::SameLine();
		if (ImGui::Button("Cancel"))
		{
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndPopup();
	}
	if (!ImGui::BeginPopupModal(UnsavedPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	ImGui::Text("The collision of %s has changes that are not saved.", Editor.ModelPath.c_str());
	bool bClose = false;
	if (ImGui::Button("Save and close"))
	{
		const FStatus Status = SaveToLibrary();
		Report(Status);
		// After a failed save the popup stays open and the edits are kept, with the reason in the
		// status text.
		bClose = Status.bOk;
	}
	ImGui::SameLine();
	if (ImGui::Button("Discard changes"))
	{
		bClose = true;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		bOpenUnsavedPopup = false;
		// The parked model is forgotten too, or a later close would open it unasked.
		PendingOpenEntity = FEntity();
		ImGui::CloseCurrentPopup();
	}
	if (bClose)
	{
		ImGui::CloseCurrentPopup();
		// Closing makes the editor clean, so the Open below is not stopped by its own check for
		// unsaved edits.
		CloseNow();
		if (PendingOpenEntity != FEntity())
		{
			const FEntity Next = PendingOpenEntity;
			// Cleared before Open, so the request is carried out once, even if the model cannot be
			// opened.
			PendingOpenEntity = FEntity();
			Open(Session, Next, PendingOpenFolder);
		}
		bOpenUnsavedPopup = false;
	}
	ImGui::EndPopup();
}

void FCollisionTool::DrawShapeList()
{
	ImGui::Text("Shapes: %zu", Editor.Collision.GetShapeCount());
	// The list leaves 112 units below it for the buttons and the start of the status text.
	ImGui::BeginChild("ShapeList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - 112.0f), true);
	if (Editor.Collision.IsEmpty())
	{
		ImGui::TextWrapped("No collision yet. Use the Collision menu to add shapes.");
	}
	for (ECollisionShapeKind Kind : Kinds)
	{
		const std::size_t Count = GetCollisionShapeCount(Editor.Collision, Kind);
		for (std::size_t Index = 0; Index < Count; ++Index)
		{
			const FCollisionShapeRef Ref{Kind, static_cast<std::int32_t>(Index)};
			// The part after ## is hidden and makes the ID unique by kind and index.
			const std::string Label =
			    MakeShapeLabel(Ref) + "##" + std::to_string(static_cast<int>(Kind)) + "_" + std::to_string(Index);
			if (ImGui::Selectable(Label.c_str(), Ref == Editor.Selection))
			{
				Editor.Select(Ref);
			}
		}
	}
	ImGui::EndChild();
	const bool bDirty = Editor.IsDirty();
	ImGui::BeginDisabled(!bDirty);
	if (ImGui::Button("Save"))
	{
		const FStatus Status = SaveToLibrary();
		Report(Status);
		if (Status.bOk)
		{
			// Set after Report, which has just cleared the text.
			StatusText = "Saved " + Editor.ModelPath + ".collision";
		}
	}
	ImGui::SameLine();
	if (ImGui::Button("Revert"))
	{
		RevertEdits();
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (ImGui::Button("Close"))
	{
		RequestClose();
	}
	if (!StatusText.empty())
	{
		ImGui::PushStyleColor(ImGuiCol_Text,
		                      bStatusIsError ? ImVec4(1.0f, 0.55f, 0.3f, 1.0f) : ImVec4(0.5f, 0.9f, 0.5f, 1.0f));
		ImGui::TextWrapped("%s", StatusText.c_str());
		ImGui::PopStyleColor();
	}
	if (bFileMissing)
	{
		const TResult<std::filesystem::path> File = Library ? Library->GetCollisionPath(Editor.ModelPath)
		                                                    : TResult<std::filesystem::path>::Failure("");
		ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.2f, 1.0f), "%s",
		                   File ? DescribeMissingFileSave(File.Value).c_str() : "");
	}
	if (bChangedOnDisk && DrawChangedFileBanner())
	{
		LoadDiskVersion();
	}
	// The first answer saves again and accepts that the other change is replaced; the second drops
	// the edits and loads the file.
	DrawChangedFileQuestion(
	    Editor.GetShownFile(), bAskReplace, [&] { Report(SaveToLibrary(true)); }, [&] { LoadDiskVersion(); });
}

// Shows the fields of the selected shape. They work on copies and write back through
// FollowFieldEdit, so a drag or a typed value becomes one undo step.
void FCollisionTool::DrawDetails()
{
	ImGui::TextUnformatted("Details");
	ImGui::Separator();
	if (!IsCollisionShapeRefValid(Editor.Collision, Editor.Selection))
	{
		ImGui::TextWrapped("Click a shape in the preview or in the list to edit it.");
		ImGui::Spacing();
		DrawHint("Give an object a Collider with Shape \"Mesh\" to use these shapes in the game.");
		return;
	}
	// Pushed after the early return above, so it is always matched by the PopID at the end.
	ImGui::PushID("Details");
	const FCollisionShapeRef Ref = Editor.Selection;
	ImGui::TextUnformatted(MakeShapeLabel(Ref).c_str());
	// One label column for the shape's fields, as wide as the widest label the kind shows.
	const float LabelWidth = MeasureLabelColumn(GetDetailsLabels(Ref.Kind), ImGui::GetContentRegionAvail().x);
	FCollisionSet& Set = Editor.Collision;
	const auto CenterField = [&](glm::vec3& Center)
	{
		// The widget gets a copy because ImGui writes the new value at once, before BeginEdit
		// could take its snapshot.
		glm::vec3 Value = Center;
		BeginLabelledRow("Center", LabelWidth);
		const bool bChanged = ImGui::DragFloat3("##Center", &Value.x, 0.01f, -100000.0f, 100000.0f, "%.3f");
		FollowFieldEdit(Editor, bChanged, [&] { Center = Value; });
	};
	const auto RotationField = [&](glm::quat& Rotation)
	{
		// The angles are worked out from the quaternion at each draw, so the numbers may jump to
		// another triple that means the same rotation.
		glm::vec3 Degrees = glm::degrees(glm::eulerAngles(Rotation));
		BeginLabelledRow("Rotation", LabelWidth);
		const bool bChanged = ImGui::DragFloat3("##Rotation", &Degrees.x, 0.5f, -360.0f, 360.0f, "%.1f");
		FollowFieldEdit(Editor, bChanged,
		                [&] { Rotation = NormalizeCollisionRotation(glm::quat(glm::radians(Degrees))); });
	};
	const auto RadiusField = [&](float& Radius)
	{
		float Value = Radius;
		BeginLabelledRow("Radius", LabelWidth);
		const bool bChanged = ImGui::DragFloat("##Radius", &Value, 0.01f, 0.001f, 100000.0f, "%.3f");
		// ImGui applies the widget's limits while dragging but not to typed values, so the lower
		// bound is enforced again here.
		FollowFieldEdit(Editor, bChanged, [&] { Radius = std::max(0.0005f, Value); });
	};
	switch (Ref.Kind)
	{
	case ECollisionShapeKind::Box:
	{
		FCollisionBox& Box = Set.Boxes[Ref.Index];
		CenterField(Box.Center);
		RotationField(Box.Rotation);
		// Shown as the full size and stored as half: a size of 2 is kept as half extents of 1.
		glm::vec3 Size = Box.HalfExtents * 2.0f;
		BeginLabelledRow("Size", LabelWidth);
		const bool bChanged = ImGui::DragFloat3("##Size", &Size.x, 0.01f, 0.001f, 100000.0f, "%.3f");
		FollowFieldEdit(Editor, bChanged, [&] { Box.HalfExtents = glm::max(glm::vec3(0.0005f), Size / 2.0f); });
		break;
	}
	case ECollisionShapeKind::Sphere:
		CenterField(Set.Spheres[Ref.Index].Center);
		RadiusField(Set.Spheres[Ref.Index].Radius);
		break;
	case ECollisionShapeKind::Capsule:
	{
		FCollisionCapsule& Capsule = Set.Capsules[Ref.Index];
		CenterField(Capsule.Center);
		RotationField(Capsule.Rotation);
		RadiusField(Capsule.Radius);
		// The total includes the round ends: a half segment of 1 and a radius of 0.5 show 3, and
		// entering 2 stores (2 - 1) / 2 = 0.5. A length below the diameter stores 0, which leaves
		// a sphere. The radius field comes first, so a new radius already counts here.
		float Length = 2.0f * Capsule.HalfSegment + 2.0f * Capsule.Radius;
		BeginLabelledRow("Total length", LabelWidth);
		const bool bChanged = ImGui::DragFloat("##Total length", &Length, 0.01f, 0.002f, 100000.0f, "%.3f");
		FollowFieldEdit(Editor, bChanged,
		                [&] { Capsule.HalfSegment = std::max(0.0f, (Length - 2.0f * Capsule.Radius) / 2.0f); });
		break;
	}
	case ECollisionShapeKind::Convex:
	{
		std::vector<glm::vec3>& Corners = Set.Convexes[Ref.Index].Vertices;
		ImGui::Text("%zu corners", Corners.size());
		if (IsVertexMode())
		{
			ImGui::Text("%zu selected", Editor.SelectedVertices.size());
			ImGui::TextWrapped("Click a corner or an edge, drag it onto the model. Shift adds, Ctrl/Cmd toggles.");
			if (Editor.SelectedVertices.size() == 1)
			{
				// The index fits because the editor accepts only corners of the selected shape and
				// filters them again after undo, redo and revert.
				glm::vec3& Corner = Corners[Editor.SelectedVertices[0]];
				glm::vec3 Value = Corner;
				BeginLabelledRow("Corner", LabelWidth);
				const bool bChanged = ImGui::DragFloat3("##Corner", &Value.x, 0.01f, -100000.0f, 100000.0f, "%.3f");
				FollowFieldEdit(Editor, bChanged, [&] { Corner = Value; });
			}
			if (ImGui::Button("Select all"))
			{
				Editor.SelectAllVertices();
			}
			ImGui::SameLine();
			ImGui::BeginDisabled(Editor.SelectedVertices.empty());
			if (ImGui::Button("Delete corners"))
			{
				Report(Editor.DeleteSelectedVertices());
			}
			ImGui::EndDisabled();
			// Worked out after the delete button, which may have emptied the selection in this
			// same draw. The edges come from the cache that RefreshVertexEdges fills.
			const bool bEdge =
			    Editor.SelectedVertices.size() == 2 && IsEdge(Editor.SelectedVertices[0], Editor.SelectedVertices[1]);
			ImGui::BeginDisabled(!bEdge);
			if (ImGui::Button("Split edge"))
			{
				Report(Editor.SplitEdge(Editor.SelectedVertices[0], Editor.SelectedVertices[1]));
			}
			ImGui::EndDisabled();
			ImGui::SameLine();
			if (ImGui::Button("Done"))
			{
				bVertexMode = false;
			}
		}
		else
		{
			ImGui::TextWrapped("Move, turn and scale the whole shape with the handles.");
			if (ImGui::Button("Edit corners (V)"))
			{
				bVertexMode = true;
			}
		}
		break;
	}
	}
	ImGui::PopID();
}
