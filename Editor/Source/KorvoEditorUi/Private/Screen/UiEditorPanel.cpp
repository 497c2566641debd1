/*
 * Runs the UI editor window: it lists, creates, opens, saves and closes screen files and lays out
 * the tree, canvas and inspector around the open one. Draw is the per-frame entry and settles
 * close requests and disk checks before drawing, then applies keys and queued changes once the
 * panes are done. Model holds the edited document and Held the file content it was last matched
 * with, and comparing Held with the disk shows whether another program changed the file. Leaving
 * unsaved work goes through a question whose answer is carried out later.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Content/ContentCreation.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Screen/UiEditorIcons.h"
#include "KorvoEditorUi/Screen/UiExport.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoUI/UiFile.h"

#include <glm/common.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

namespace
{
const ImVec4 ErrorColor(1.0f, 0.45f, 0.40f, 1.0f);
const ImVec4 InfoColor(0.70f, 0.80f, 1.0f, 1.0f);
const ImVec4 SuccessColor(0.5f, 0.9f, 0.55f, 1.0f);

// Without an ImGui context the time is 0, which lets Load be called where no window is being
// drawn.
double Now()
{
	return ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
}

void SameLineAfter(float Spacing)
{
	ImGui::SameLine(0.0f, Spacing);
}

} // namespace

// Returns paths relative to ContentDir, joined with "/" on every platform, such as "UI/Menu.kui".
// The limit applies during the walk and sorting comes after, so beyond MaxCount the directory
// order decides which files are listed. A missing folder gives an empty list.
std::vector<std::string> ListUiScreens(const std::filesystem::path& ContentDir, std::size_t MaxCount)
{
	std::vector<std::string> Paths;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(
	    ContentDir, std::filesystem::directory_options::skip_permission_denied, Error);
	// The walk advances with increment and an error code because ++ would throw. An error ends the
	// walk and keeps what was found so far.
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator() && Paths.size() < MaxCount;
	     Walk.increment(Error))
	{
		// Separate from Error, so a file whose status cannot be read is skipped without ending the
		// walk.
		std::error_code StatusError;
		if (Walk->path().extension() != ".kui" || !Walk->is_regular_file(StatusError))
		{
			continue;
		}
		std::string Relative;
		for (const std::filesystem::path& Part : Walk->path().lexically_relative(ContentDir))
		{
			Relative += (Relative.empty() ? "" : "/") + Part.string();
		}
		Paths.push_back(std::move(Relative));
	}
	std::sort(Paths.begin(), Paths.end());
	return Paths;
}

FUiEditorPanel::FUiEditorPanel(std::filesystem::path InContentDir) : ContentDir(std::move(InContentDir)) {}

// A running export is told to stop and then waited for. The flag has to be raised first, since
// this thread is blocked once the wait begins.
FUiEditorPanel::~FUiEditorPanel()
{
	if (Export && Export->Result.valid())
	{
		Export->bCancel = true;
		Export->Result.wait();
	}
}

// Opening the screen that is already open just brings the window forward and keeps its edits. If
// another screen has unsaved changes, the new path is put aside in QuestionPath and Load waits for
// the answer.
void FUiEditorPanel::Open(const std::string& Path, FEditorSession& Session)
{
	bVisible = true;
	bFocusRequest = true;
	if (Model.bOpen && Path == Model.Path)
	{
		return;
	}
	if (Model.HasUnsavedChanges())
	{
		QuestionPath = Path;
		Question = 2;
		bAskQuestion = true;
		return;
	}
	Load(Path, Session);
}

// Reads and parses before it touches any state, so a failure returns false with the current
// document, its edits and Held unchanged.
bool FUiEditorPanel::ReadFile(const std::string& Path, FEditorSession& Session)
{
	const std::filesystem::path File = ContentDir / Path;
	TResult<FHeldFile> Read = ReadHeldFile(File, "Content/" + Path, MaxUiFileBytes);
	// The failure text stays empty because the branch below obtains its own wording.
	TResult<FUiDocument> Parsed =
	    Read ? ParseUiDocument(Read.Value.Bytes) : TResult<FUiDocument>::Failure(std::string());
	if (!Parsed)
	{
		// The screen loader words what is wrong with the file.
		const TResult<FUiDocument> Loaded = LoadUiDocumentFile(File);
		// The second load can succeed when the file was rewritten between the two reads; there is
		// then no fault to describe, so the user is asked to try again.
		const std::string Error = Loaded ? "Content/" + Path + " is changing on disk; try again." : Loaded.Error;
		Session.Log.Add(EEditorLogLevel::Error, Error);
		Report(FStatus::Failure(Error));
		return false;
	}
	Model.Open(Path, std::move(Parsed.Value));
	// Model and Held are replaced together. If Held kept older bytes, the next disk check would
	// see a change that nobody made.
	Held = std::move(Read.Value);
	bFileMissing = false;
	bChangedOnDisk = false;
	bAskReplace = false;
	Drag = FCanvasDrag();
	StatusText.clear();
	bStatusError = false;
	return true;
}

// On top of ReadFile this resets what belongs to the previous screen: queued changes and the
// preview size. Both stay as they were if the read fails. Setting the check time puts the first
// disk check half a second away.
void FUiEditorPanel::Load(const std::string& Path, FEditorSession& Session)
{
	if (!ReadFile(Path, Session))
	{
		return;
	}
	Pending.clear();
	PreviewSize = 0;
	FileCheckTime = Now();
	bFocusRequest = true;
}

// Discards the edits by reading the file again, but keeps the preview size, which Load would
// reset. If the file cannot be read, the edits remain.
void FUiEditorPanel::Revert(FEditorSession& Session)
{
	ReadFile(Model.Path, Session);
}

// Returns true when the file was written or nothing is open, and false otherwise, with the
// document still unsaved. AnswerQuestion relies on this to avoid closing a screen whose save
// failed.
bool FUiEditorPanel::Save(FEditorSession& Session, bool bReplaceChange)
{
	if (!Model.bOpen)
	{
		return true;
	}
	// The text is built before the file is touched, so a document that cannot be serialised leaves
	// the file as it was.
	const TResult<std::string> Bytes = MakeUiDocumentFileText(Model.Document);
	if (!Bytes)
	{
		Session.Log.Add(EEditorLogLevel::Error, Bytes.Error);
		Report(Bytes.ToStatus());
		return false;
	}
	const FHeldFileSave Saved = SaveHeldFile(
	    {ContentDir / Model.Path, "Content/" + Model.Path, Bytes.Value, bReplaceChange, BeforeReplace}, Held);
	if (Saved.Outcome != EHeldFileSave::Saved)
	{
		const bool bChanged = Saved.Outcome == EHeldFileSave::Changed;
		bChangedOnDisk = bChangedOnDisk || bChanged;
		// A change by another program raises the replace question, which Draw shows later in the
		// frame. Choosing to replace calls Save again with bReplaceChange set.
		bAskReplace = bChanged;
		Session.Log.Add(bChanged ? EEditorLogLevel::Warning : EEditorLogLevel::Error, Saved.Message);
		Report(FStatus::Failure(Saved.Message));
		return false;
	}
	// The current change count becomes the saved one, so later edits are measured from this point.
	Model.SavedChangeCount = Model.ChangeCount;
	bFileMissing = false;
	bChangedOnDisk = false;
	Session.Log.Add(EEditorLogLevel::Info, Saved.Message);
	StatusText.clear();
	bStatusError = false;
	return true;
}

// Compares the file with Held and needs an open document. A missing file closes a screen without
// edits, and a changed one is loaded in its place; with unsaved edits the document stays and a
// warning is given.
void FUiEditorPanel::CheckFile(FEditorSession& Session)
{
	const std::string Shown = "Content/" + Model.Path;
	const std::filesystem::path File = ContentDir / Model.Path;
	const FHeldFileLook Look = LookAtHeldFile(File, Held, MaxUiFileBytes);
	if (Look.State == EHeldFileLook::Missing)
	{
		// Save writes a deleted file again unasked: no question about an earlier change stands.
		bChangedOnDisk = false;
		if (!Model.HasUnsavedChanges())
		{
			Session.Log.Add(EEditorLogLevel::Info, "Closed the UI Editor: " + DescribeMissingFile(File, Shown));
			CloseNow();
		}
		else if (!bFileMissing)
		{
			bFileMissing = true;
			Session.Log.Add(EEditorLogLevel::Warning, DescribeMissingFile(File, Shown) +
			                                              " Its unsaved changes stay open until saved or discarded.");
		}
		return;
	}
	bFileMissing = false;
	if (Look.State == EHeldFileLook::Holds)
	{
		bChangedOnDisk = false;
	}
	// Any state other than Changed ends here. The changed flag was cleared above just for Holds,
	// so a look that settles nothing leaves an earlier warning standing.
	if (Look.State != EHeldFileLook::Changed)
	{
		return;
	}
	TResult<FUiDocument> Parsed = ParseUiDocument(Look.Bytes);
	// A changed file that does not parse is not taken over even without edits; it falls through to
	// the warning below.
	if (!Model.HasUnsavedChanges() && Parsed)
	{
		Model.Open(Model.Path, std::move(Parsed.Value));
		// Without this update the next look would find the same difference and load the file again
		// each time.
		Held.Bytes = Look.Bytes;
		Held.bOnDisk = true;
		Drag = FCanvasDrag();
		Session.Log.Add(EEditorLogLevel::Info, DescribeTakenChange(Shown));
		return;
	}
	if (!bChangedOnDisk)
	{
		bChangedOnDisk = true;
		Session.Log.Add(EEditorLogLevel::Warning, DescribeChangeUnderEdits(Shown));
	}
}

// Having nothing to save counts as success.
bool FUiEditorPanel::SaveAll(FEditorSession& Session)
{
	return !Model.HasUnsavedChanges() || Save(Session);
}

std::vector<std::string> FUiEditorPanel::GetUnsavedPaths() const
{
	if (Model.HasUnsavedChanges())
	{
		return {Model.Path};
	}
	return {};
}

// Drops the document without asking, so callers first make sure that nothing is unsaved or that
// the user has answered. bVisible is left alone: the window stays and shows the start page.
void FUiEditorPanel::CloseNow()
{
	bFileMissing = false;
	bChangedOnDisk = false;
	bAskReplace = false;
	Held = FHeldFile{};
	Model.Close();
	Drag = FCanvasDrag();
	Pending.clear();
	StatusText.clear();
	bStatusError = false;
	bFocused = false;
}

// Keeps the open screen in step with a rename or move inside the content folder; an empty NewPath
// means a deletion. The path waiting in QuestionPath follows too, so a pending answer opens the
// right file.
void FUiEditorPanel::FollowPathChange(std::string_view OldPath, std::string_view NewPath)
{
	// A deleted screen is looked for at the next draw, so the editor says so at once.
	if (NewPath.empty() && Model.bOpen && MapContentPath(Model.Path, OldPath, NewPath) != Model.Path)
	{
		// Minus infinity makes the half-second test in Draw pass on its next run.
		FileCheckTime = -std::numeric_limits<double>::infinity();
	}
	const std::string OldScreenPath = Model.Path;
	Model.FollowPathChange(OldPath, NewPath);
	FollowContentPath(QuestionPath, OldPath, NewPath);
	if (NewPath.empty() || !Model.bOpen)
	{
		return;
	}
	// The move rewrote the file as it rewrote the held text: those bytes are the editor's own,
	// unless the file holds something else (another program's change, which the next look finds).
	TResult<FUiDocument> Expected = ParseUiDocument(Held.Bytes);
	const TResult<FHeldFile> Read = ReadHeldFile(ContentDir / Model.Path, Model.Path, MaxUiFileBytes);
	const TResult<FUiDocument> OnDisk =
	    Read ? ParseUiDocument(Read.Value.Bytes) : TResult<FUiDocument>::Failure(Read.Error);
	// Nothing to do when either text cannot be parsed, or when neither the path nor the bytes
	// changed. In those cases Held stays as it is.
	if (!Expected || !OnDisk || (OldScreenPath == Model.Path && Read.Value.Bytes == Held.Bytes))
	{
		return;
	}
	FollowUiWidgetPaths(Expected.Value.Root, OldPath, NewPath);
	// The old text with the path change applied is compared with the file in serialised form, so
	// differences in layout alone do not count. If they match, the file's bytes become the held
	// ones; if not, Held keeps the old text and the next look treats the file as changed.
	if (SerializeUiDocument(Expected.Value) == SerializeUiDocument(OnDisk.Value))
	{
		Held = Read.Value;
	}
}

// PreviewSize 1 to 6 picks row 0 to 5 of the table. Anything else uses the document's own size,
// raised to at least 16 in each direction so the preview cannot collapse.
glm::vec2 FUiEditorPanel::GetPreviewSize() const
{
	if (PreviewSize >= 1 && PreviewSize <= 6)
	{
		return UiPreviewSizes[PreviewSize - 1].Size;
	}
	return glm::max(Model.Document.ReferenceSize, glm::vec2(16.0f));
}

// Success clears the status line, so a caller can pass a success to wipe an old message.
void FUiEditorPanel::Report(const FStatus& Status)
{
	StatusText = Status ? std::string() : Status.Error;
	bStatusError = !Status;
}

// A drag handle that changes Width while held and returns whether it did. For a pane on the right
// the mouse movement is reversed: moving left by 10 takes a width of 300 to 310.
bool FUiEditorPanel::Splitter(const char* Id, float& Width, float Lowest, float Highest, bool bPaneOnLeft, float Height)
{
	ImGui::InvisibleButton(Id, ImVec2(5.0f, Height));
	const bool bHovered = ImGui::IsItemHovered();
	const bool bHeld = ImGui::IsItemActive();
	if (bHovered || bHeld)
	{
		ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
	}
	const float Before = Width;
	if (bHeld)
	{
		const float Delta = ImGui::GetIO().MouseDelta.x * (bPaneOnLeft ? 1.0f : -1.0f);
		// If Highest falls below Lowest in a narrow window, Lowest wins.
		Width = std::min(std::max(Highest, Lowest), std::max(Lowest, Width + Delta));
	}
	const ImVec2 Min = ImGui::GetItemRectMin();
	const ImVec2 Max = ImGui::GetItemRectMax();
	const float X = std::round((Min.x + Max.x) * 0.5f);
	const ImU32 Color =
	    bHeld ? IM_COL32(80, 190, 255, 255) : (bHovered ? IM_COL32(150, 160, 180, 255) : IM_COL32(70, 74, 86, 255));
	ImGui::GetWindowDrawList()->AddLine(ImVec2(X, Min.y), ImVec2(X, Max.y), Color, bHeld || bHovered ? 2.0f : 1.0f);
	return Width != Before;
}

void FUiEditorPanel::Draw(FEditorSession& Session)
{
	// These two run before the visibility check, so they are still called while the window is
	// hidden.
	PollFonts();
	CollectExport();
	if (!bVisible)
	{
		bFocused = false;
		return;
	}
	const bool bClose = bCloseRequest;
	// Cleared at once so that a request acts a single time, even if the user then cancels the
	// question.
	bCloseRequest = false;
	if (bClose && Model.bOpen)
	{
		if (Model.HasUnsavedChanges())
		{
			Question = 1;
			bAskQuestion = true;
		}
		else
		{
			CloseNow();
		}
	}
	if (Model.bOpen && ImGui::GetTime() > FileCheckTime + 0.5)
	{
		FileCheckTime = ImGui::GetTime();
		CheckFile(Session);
	}
	ImGui::SetNextWindowSize(ImVec2(1180.0f, 700.0f), ImGuiCond_FirstUseEver);
	if (bFocusRequest)
	{
		ImGui::SetNextWindowFocus();
		bFocusRequest = false;
	}
	bool bOpenWindow = true;
	if (ImGui::Begin("UI Editor", &bOpenWindow, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
	{
		bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
		if (!Model.bOpen)
		{
			DrawStartPage(Session);
		}
		else
		{
			DrawToolbar(Session);
			ImGui::TextDisabled("Content/%s%s", Model.Path.c_str(),
			                    Model.HasUnsavedChanges() ? "  (unsaved changes)" : "");
			if (!StatusText.empty())
			{
				ImGui::SameLine();
				ImGui::TextColored(bStatusError ? ErrorColor : InfoColor, "  %s", StatusText.c_str());
			}
			if (bFileMissing)
			{
				ImGui::TextColored(ErrorColor, "%s", DescribeMissingFileSave(ContentDir / Model.Path).c_str());
			}
			if (bChangedOnDisk && DrawChangedFileBanner())
			{
				Revert(Session);
			}
			ImGui::Separator();
			const float Height = std::max(60.0f, ImGui::GetContentRegionAvail().y);
			const float Available = ImGui::GetContentRegionAvail().x;
			const bool bTree = bShowTree && !bHidePanels;
			const bool bInspector = bShowInspector && !bHidePanels;
			// Leaves 160 pixels for the canvas. The 9 is the tree's splitter, 5 wide, with a gap
			// of 2 on each side; 4 and 5 are the same for the inspector. With 1180 available and a
			// tree of 200 the limit is 1180 - 209 - 169 = 802. The floor of 220 keeps the clamp's
			// bounds in order.
			const float Limit = std::max(220.0f, Available - (bTree ? TreeWidth + 9.0f : 0.0f) - 160.0f - 4.0f - 5.0f);
			InspectorWidth = std::clamp(InspectorWidth, 220.0f, Limit);
			if (bTree)
			{
				ImGui::BeginChild("##ui_tree", ImVec2(TreeWidth, Height), true);
				DrawTree();
				ImGui::EndChild();
				SameLineAfter(2.0f);
				Splitter("##split_layers", TreeWidth, 140.0f, std::max(140.0f, Available - InspectorWidth - 260.0f),
				         true, Height);
				SameLineAfter(2.0f);
			}
			// Measured after the tree and its splitter have been placed, so a drag of that
			// splitter already counts in this frame.
			const float CanvasWidth =
			    std::max(80.0f, ImGui::GetContentRegionAvail().x - (bInspector ? 5.0f + InspectorWidth + 4.0f : 0.0f));
			ImGui::BeginChild("##ui_canvas", ImVec2(CanvasWidth, Height), true,
			                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
			DrawCanvas();
			if (bShowToolbox && !bHidePanels)
			{
				DrawToolbox();
			}
			ImGui::EndChild();
			if (bInspector)
			{
				SameLineAfter(2.0f);
				Splitter("##split_properties", InspectorWidth, 220.0f, Limit, false, Height);
				SameLineAfter(2.0f);
				ImGui::BeginChild("##ui_inspector", ImVec2(InspectorWidth, Height), true);
				DrawInspector();
				ImGui::EndChild();
			}
			HandleKeys(Session);
			// Runs after the tree, canvas and inspector because they hold references into the
			// widget tree while drawing. Keys come just before, so a shortcut takes effect in the
			// same frame.
			RunPending();
			DrawQuestion(Session);
			DrawExportDialog();
			DrawChangedFileQuestion(
			    "Content/" + Model.Path, bAskReplace, [&] { Save(Session, true); }, [&] { Revert(Session); });
		}
	}
	else
	{
		bFocused = false;
	}
	// ImGui needs End after every Begin, including one that returned false for a collapsed window.
	ImGui::End();
	// The window's close button hides the panel but leaves the document and its edits open, so no
	// question is needed.
	if (!bOpenWindow)
	{
		bVisible = false;
		bFocused = false;
	}
}

void FUiEditorPanel::RescanScreens()
{
	ScreenListTime = ImGui::GetTime();
	ScreenList = ListUiScreens(ContentDir, MaxUiStartPageScreens);
}

// Trailing spaces are cut and an empty name becomes "NewScreen", then the name is made unique
// within the UI folder. The error from creating the folder is not read; what gets reported is the
// result of creating the screen.
void FUiEditorPanel::CreateScreen(FEditorSession& Session)
{
	std::error_code Ignored;
	std::filesystem::create_directories(ContentDir / "UI", Ignored);
	std::string Name = NewScreenName;
	while (!Name.empty() && Name.back() == ' ')
	{
		Name.pop_back();
	}
	if (Name.empty())
	{
		Name = "NewScreen";
	}
	std::string Stem;
	std::string Extension;
	SplitContentName(MakeUniqueContentName(ContentDir / "UI", Name, ".kui"), Stem, Extension);
	const TResult<std::string> Created = CreateContentUiScreen(ContentDir, "UI", Stem);
	if (!Created)
	{
		Report(Created.ToStatus());
		return;
	}
	// Cleared before Open, which may report a failure of its own that has to stay visible. The
	// same order is used when a screen is picked from the list.
	Report(FStatus::Success());
	// Lies far enough back that the start page scans again on its next draw instead of waiting out
	// the second.
	ScreenListTime = -10.0;
	Open(Created.Value, Session);
}

void FUiEditorPanel::DrawStartPage(FEditorSession& Session)
{
	if (ImGui::GetTime() > ScreenListTime + 1.0)
	{
		RescanScreens();
	}
	ImGui::TextColored(ImVec4(0.55f, 0.80f, 1.0f, 1.0f), "UI Editor");
	ImGui::TextDisabled("Open a screen of this project, or start a new one.");
	ImGui::Separator();
	ImGui::SetNextItemWidth(220.0f);
	ImGui::InputText("##newscreen", &NewScreenName);
	ImGui::SameLine();
	if (ImGui::Button("New Screen"))
	{
		CreateScreen(Session);
	}
	if (!StatusText.empty())
	{
		ImGui::TextColored(bStatusError ? ErrorColor : InfoColor, "%s", StatusText.c_str());
	}
	ImGui::Spacing();
	ImGui::TextDisabled("Screens in Content/");
	ImGui::BeginChild("##screens", ImVec2(0.0f, 0.0f), true);
	if (ScreenList.empty())
	{
		ImGui::TextDisabled("There is no screen yet. New Screen makes one in Content/UI.");
	}
	// The clipper submits just the rows in view, so a long list costs little per frame.
	ImGuiListClipper Clipper;
	Clipper.Begin(static_cast<int>(ScreenList.size()));
	// The choice is kept as a copy and acted on after EndChild, so loading does not happen in the
	// middle of the list.
	std::string Chosen;
	while (Clipper.Step())
	{
		for (int Row = Clipper.DisplayStart; Row < Clipper.DisplayEnd; ++Row)
		{
			if (ImGui::Selectable(ScreenList[static_cast<std::size_t>(Row)].c_str()))
			{
				Chosen = ScreenList[static_cast<std::size_t>(Row)];
			}
		}
	}
	ImGui::EndChild();
	if (!Chosen.empty())
	{
		Report(FStatus::Success());
		Open(Chosen, Session);
	}
}

void FUiEditorPanel::DrawToolbar(FEditorSession& Session)
{
	using UiEditorIcons::EIcon;
	constexpr float Side = 28.0f;
	// Takes bEnabled before bSelected, the reverse of IconButton, so that most calls can leave the
	// selection out.
	const auto ToolButton = [](const char* Id, EIcon Icon, const char* Tooltip, bool bEnabled, bool bSelected = false)
	{
		return UiEditorIcons::IconButton(Id, Icon, Tooltip, bSelected, bEnabled, Side);
	};
	const bool bUnsaved = Model.HasUnsavedChanges();
	if (ToolButton("home", EIcon::Home, "Close this screen and show the list of screens", true))
	{
		// Closing is left to the next Draw, because the rest of this frame still works on the open
		// document.
		bCloseRequest = true;
	}
	ImGui::SameLine();
	if (ToolButton("save", EIcon::Save, "Save (Ctrl/Cmd+S)", bUnsaved))
	{
		Save(Session);
	}
	if (bUnsaved)
	{
		// The unsaved marker over the save button's top-right corner.
		const ImVec2 Centre(ImGui::GetItemRectMax().x - 6.0f, ImGui::GetItemRectMin().y + 6.0f);
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		DrawList->AddCircleFilled(Centre, 4.0f, IM_COL32(18, 18, 20, 255));
		DrawList->AddCircleFilled(Centre, 3.0f, IM_COL32(255, 200, 40, 255));
	}
	ImGui::SameLine();
	if (ToolButton("revert", EIcon::Revert, "Revert to the saved file", bUnsaved))
	{
		Revert(Session);
	}
	ImGui::SameLine();
	if (ToolButton("export", EIcon::Export, "Export the screen as a PNG or JPEG picture", true))
	{
		bExportRequested = true;
	}
	ImGui::SameLine();
	if (ToolButton("undo", EIcon::Undo, "Undo (Ctrl/Cmd+Z)", !Model.UndoSteps.empty()))
	{
		Model.Undo();
		Report(FStatus::Success());
	}
	ImGui::SameLine();
	if (ToolButton("redo", EIcon::Redo, "Redo (Ctrl/Cmd+Shift+Z)", !Model.RedoSteps.empty()))
	{
		Model.Redo();
		Report(FStatus::Success());
	}

	// The combos and the grid field stand as tall as the buttons.
	const ImVec2 Padding = ImGui::GetStyle().FramePadding;
	// Extra padding makes up the height: a font size of 13 gives (28 - 13) / 2 = 7.5 above and
	// below, which adds up to 28. It stays in force until the PopStyleVar after the grid field.
	ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
	                    ImVec2(Padding.x, std::max(0.0f, (Side - ImGui::GetFontSize()) * 0.5f)));
	SameLineAfter(18.0f);
	ImGui::SetNextItemWidth(210.0f);
	char ScreenSize[64];
	std::snprintf(ScreenSize, sizeof(ScreenSize), "Screen size (%.0f x %.0f)",
	              static_cast<double>(Model.Document.ReferenceSize.x),
	              static_cast<double>(Model.Document.ReferenceSize.y));
	const char* Shown = PreviewSize >= 1 && PreviewSize <= 6 ? UiPreviewSizes[PreviewSize - 1].Label : ScreenSize;
	if (ImGui::BeginCombo("##preview", Shown))
	{
		if (ImGui::Selectable(ScreenSize, PreviewSize == 0))
		{
			PreviewSize = 0;
		}
		for (int Row = 1; Row <= 6; ++Row)
		{
			if (ImGui::Selectable(UiPreviewSizes[Row - 1].Label, PreviewSize == Row))
			{
				PreviewSize = Row;
			}
		}
		ImGui::EndCombo();
	}
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Preview size: the window size that the screen is laid out for.\nAnchors keep widgets in "
		                  "place when it changes.");
	}

	SameLineAfter(18.0f);
	if (ToolButton("zoomout", EIcon::ZoomOut, "Zoom out (Ctrl/Cmd+-)", Zoom > 0.0505f))
	{
		// Zoom is requested here and applied by the canvas: 1 zooms in, 2 zooms out, 3 fits the
		// view and 4 sets ZoomRequestValue.
		ZoomRequest = 2;
	}
	ImGui::SameLine();
	ImGui::SetNextItemWidth(84.0f);
	char Percent[32];
	std::snprintf(Percent, sizeof(Percent), "%d%%", static_cast<int>(std::lround(100.0f * Zoom)));
	if (ImGui::BeginCombo("##zoom", Percent))
	{
		if (ImGui::Selectable("Fit in window", bFitView))
		{
			ZoomRequest = 3;
		}
		for (const int Value : UiZoomPercents)
		{
			char Label[32];
			std::snprintf(Label, sizeof(Label), "%d%%", Value);
			// Compared as whole percent, since the float seldom equals an entry exactly. In fit
			// mode no percentage is marked, even if one happens to match.
			if (ImGui::Selectable(Label, !bFitView && std::lround(100.0f * Zoom) == Value))
			{
				ZoomRequest = 4;
				ZoomRequestValue = static_cast<float>(Value) / 100.0f;
			}
		}
		ImGui::EndCombo();
	}
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Zoom. The mouse wheel zooms around the pointer; move the view with the Hand tool, the\n"
		                  "middle mouse button, or Space and the left button.");
	}
	ImGui::SameLine();
	if (ToolButton("zoomin", EIcon::ZoomIn, "Zoom in (Ctrl/Cmd+=)", Zoom < 31.68f))
	{
		ZoomRequest = 1;
	}
	ImGui::SameLine();
	if (ToolButton("fit", EIcon::Fit, "Fit the screen in the window (Ctrl/Cmd+0). Ctrl/Cmd+1 shows it at 100%.", true,
	               bFitView))
	{
		ZoomRequest = 3;
	}

	SameLineAfter(18.0f);
	if (ToolButton("grid", EIcon::Grid, "Show the grid (Ctrl/Cmd+')", true, bShowGrid))
	{
		bShowGrid = !bShowGrid;
	}
	ImGui::SameLine();
	if (ToolButton("snap", EIcon::Snap,
	               "Snap to the grid (Ctrl/Cmd+Shift+').\nHolding Ctrl/Cmd while dragging turns snapping on or off "
	               "for a moment.",
	               true, bSnap))
	{
		bSnap = !bSnap;
	}
	if (bShowGrid || bSnap)
	{
		ImGui::SameLine();
		ImGui::SetNextItemWidth(70.0f);
		if (ImGui::InputInt("##gridsize", &GridSize, 0, 0))
		{
			// Typed values are forced into 1..512, so zero and negative grid sizes are not kept.
			GridSize = std::clamp(GridSize, 1, 512);
		}
		if (ImGui::IsItemHovered())
		{
			ImGui::SetTooltip("Grid size in canvas units");
		}
	}
	ImGui::PopStyleVar();

	SameLineAfter(18.0f);
	if (ToolButton("rulers", EIcon::Rulers,
	               "Rulers (Ctrl/Cmd+R)\nDrag from a ruler onto the canvas to pull out a guide; drag a guide back "
	               "onto its ruler to remove it.",
	               true, bShowRulers))
	{
		bShowRulers = !bShowRulers;
	}
	ImGui::SameLine();
	if (ToolButton("showtools", EIcon::Toolbox, "Show or hide the toolbox", true, bShowToolbox))
	{
		bShowToolbox = !bShowToolbox;
	}
	ImGui::SameLine();
	if (ToolButton("showlayers", EIcon::Layers, "Show or hide the layers (the tree of widgets)", true, bShowTree))
	{
		bShowTree = !bShowTree;
	}
	ImGui::SameLine();
	if (ToolButton("showprops", EIcon::Properties,
	               "Show or hide the properties of the selected widget\nThe ` key (above Tab) hides or shows all "
	               "the panels at once.",
	               true, bShowInspector))
	{
		bShowInspector = !bShowInspector;
	}
}

// Question 1 closes the screen; 2 closes it and loads the one that was asked for. The close comes
// first, so if that load fails the start page appears with the error on it.
void FUiEditorPanel::CarryOutQuestion(FEditorSession& Session)
{
	if (Question == 1)
	{
		CloseNow();
	}
	else if (Question == 2)
	{
		const std::string Path = QuestionPath;
		CloseNow();
		Load(Path, Session);
	}
}

// Returns whether the dialog may close. A failed save returns false and keeps the question and its
// path, so the user can retry, discard or cancel. Discard carries on without saving, and Cancel
// just forgets the question.
bool FUiEditorPanel::AnswerQuestion(EUiQuestionAnswer Answer, FEditorSession& Session)
{
	if (Answer == EUiQuestionAnswer::Save && !Save(Session))
	{
		return false;
	}
	if (Answer != EUiQuestionAnswer::Cancel)
	{
		CarryOutQuestion(Session);
	}
	Question = 0;
	QuestionPath.clear();
	return true;
}

void FUiEditorPanel::DrawQuestion(FEditorSession& Session)
{
	// The flag opens the popup once. Calling OpenPopup each frame would bring it back after it was
	// dismissed.
	if (bAskQuestion)
	{
		ImGui::OpenPopup("Unsaved UI changes");
		bAskQuestion = false;
	}
	ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	if (!ImGui::BeginPopupModal("Unsaved UI changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	ImGui::Text("Content/%s has changes that are not saved.", Model.Path.c_str());
	ImGui::Spacing();
	bool bDone = false;
	if (ImGui::Button("Save"))
	{
		bDone = AnswerQuestion(EUiQuestionAnswer::Save, Session);
	}
	ImGui::SameLine();
	if (ImGui::Button("Discard"))
	{
		bDone = AnswerQuestion(EUiQuestionAnswer::Discard, Session);
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		bDone = AnswerQuestion(EUiQuestionAnswer::Cancel, Session);
	}
	if (bDone)
	{
		// Must be called between BeginPopupModal and EndPopup, since it closes the popup that is
		// being drawn.
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}
