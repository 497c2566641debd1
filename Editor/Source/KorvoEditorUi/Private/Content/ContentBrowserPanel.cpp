/*
 * Draws the Content Browser window anew each frame: a path bar, a folder tree beside a grid of
 * tiles, and a status line below. The model reads the disk, while the panel caches the current
 * listing and the subfolders of each tree node, rereading them once they are older than
 * RefreshSeconds or the listing is marked invalid. Clicks, keys and the tile menu work on one
 * shared Selection. Opening a material, script or screen only stores its path in a field, and
 * opening a folder goes through the model's Navigate. Draw must set Session and Now first, since
 * logging, the play check and the caches depend on them.
 */
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"

#include "Content/ContentPaths.h"
#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorIconLookups.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/EditorLayoutHost.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>

namespace
{
constexpr float FolderColumnWidth = 190.0f;
constexpr float IconSize = 59.52f;
constexpr float TileRounding = 6.0f;
// Below this a picture is too small to tell one kind from another, and the tile shows its name only.
constexpr float MinPictureHeight = 12.0f;
constexpr float SearchWidthLimit = 240.0f;
const ImU32 UpButtonColor = IM_COL32(190, 194, 206, 255);

ImU32 WithAlpha(ImGuiCol Color, float Alpha)
{
	// Keeps the theme's colour but replaces its alpha. GetColorU32 then still applies the global
	// style alpha.
	ImVec4 Value = ImGui::GetStyleColorVec4(Color);
	Value.w = Alpha;
	return ImGui::GetColorU32(Value);
}

float MeasureText(std::string_view Text)
{
	// The end pointer is passed because a string_view need not end in a zero byte.
	return ImGui::CalcTextSize(Text.data(), Text.data() + Text.size()).x;
}
} // namespace

FContentBrowserPanel::FContentBrowserPanel(std::filesystem::path ContentFolder) : ContentModel(std::move(ContentFolder))
{
}

// ---- Frame -------------------------------------------------------------------------------

void FContentBrowserPanel::Draw(FEditorSession& InSession)
{
	Session = &InSession;
	Now = ImGui::GetTime();
	// Runs before Begin so that it also happens in frames where the window is hidden and Draw
	// returns early.
	FinishImport(false);
	// It lies over its slot, whose tab is its title and closes it.
	if (!ImGui::Begin("Content Browser", nullptr, LayoutWindowFlags))
	{
		// ImGui wants End after every Begin, even one that returned false.
		ImGui::End();
		return;
	}
	DrawShortcuts();
	DrawPathBar();
	ImGui::Separator();
	const ImGuiTableFlags TableFlags =
	    ImGuiTableFlags_Resizable | ImGuiTableFlags_NoSavedSettings | ImGuiTableFlags_BordersInnerV;
	// The table grows with its cells, so they are given the height that leaves the item count in view.
	const float BodyHeight = std::max(ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing(), 40.0f);
	// The table adds the padding above and below each cell, so a body of 300 with a padding of 2
	// leaves 296 for the child windows.
	const float CellHeight = BodyHeight - 2.0f * ImGui::GetStyle().CellPadding.y;
	if (ImGui::BeginTable("##browser", 2, TableFlags, ImVec2(0.0f, BodyHeight)))
	{
		ImGui::TableSetupColumn("Folders", ImGuiTableColumnFlags_WidthFixed, FolderColumnWidth);
		ImGui::TableSetupColumn("Files", ImGuiTableColumnFlags_WidthStretch);
		ImGui::TableNextRow();
		ImGui::TableSetColumnIndex(0);
		if (ImGui::BeginChild("##tree", ImVec2(0.0f, CellHeight)))
		{
			DrawFolderTree("", "Content", true);
		}
		// EndChild is called whatever BeginChild returned, whereas EndTable and EndPopup belong
		// only to a Begin that returned true.
		ImGui::EndChild();
		ImGui::TableSetColumnIndex(1);
		if (ImGui::BeginChild("##tiles", ImVec2(0.0f, CellHeight)))
		{
			DrawTiles();
			if (ImGui::BeginPopupContextWindow("##spacemenu",
			                                   ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems))
			{
				DrawCreateMenuItems();
				ImGui::EndPopup();
			}
		}
		ImGui::EndChild();
		ImGui::EndTable();
	}
	// DrawTiles refreshes too, but a click or drop since then may have changed the folder or the
	// files. This call brings the count below in line with the folder now current.
	Refresh(Now);
	ImGui::TextDisabled("%zu %s", Entries.size(), Entries.size() == 1 ? "item" : "items");
	if (ImportJob->IsRunning())
	{
		// With 3 of 12 files done the bar stands at 0.25. A total of 0 shows plain text instead
		// and avoids dividing by zero.
		const std::uint64_t Done = ImportJob->GetProgress().FilesDone.load();
		const std::uint64_t Total = ImportJob->GetProgress().FilesTotal.load();
		const std::string Label =
		    Total == 0 ? std::string("Importing...")
		               : "Importing " + std::to_string(Done) + " of " + std::to_string(Total) + " files...";
		ImGui::SameLine();
		ImGui::ProgressBar(Total == 0 ? 0.0f : static_cast<float>(Done) / static_cast<float>(Total),
		                   ImVec2(220.0f, 0.0f), Label.c_str());
	}
	if (!ListProblem.empty())
	{
		ImGui::SameLine();
		ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "%s", ListProblem.c_str());
	}
	DrawActionPopup();
	ImGui::End();
}

void FContentBrowserPanel::Refresh(double InNow)
{
	// The cached list is reused only while it is valid, is for the same folder and search text,
	// and is no older than RefreshSeconds. Typing in the search box therefore takes effect at
	// once.
	if (bListValid && ListedFolder == ContentModel.GetCurrent() && ListedSearch == SearchText &&
	    InNow - ListedTime <= RefreshSeconds)
	{
		return;
	}
	// Only an explicit invalidation empties the tree cache. Changing folder or search leaves the
	// tree nodes to their own timers.
	if (!bListValid)
	{
		TreeFolders.clear(); // a file action may have changed any folder
	}
	Entries = ContentModel.List(SearchText, &ListProblem);
	ListedFolder = ContentModel.GetCurrent();
	ListedSearch = SearchText;
	bListValid = true;
	ListedTime = InNow;
}

// Logs an error as well as answering, so it should be asked only once the user has tried
// something. Callers put it last in their conditions for that reason: asked first, it would log in
// every frame during play.
bool FContentBrowserPanel::IsBlocked() const
{
	if (Session != nullptr && Session->bPlaying)
	{
		Error("Stop the game before changing files in Content.");
		return true;
	}
	return false;
}

void FContentBrowserPanel::Info(std::string Message) const
{
	if (Session != nullptr)
	{
		Session->Log.Add(EEditorLogLevel::Info, std::move(Message));
	}
}

void FContentBrowserPanel::Error(std::string Message) const
{
	if (Session != nullptr)
	{
		Session->Log.Add(EEditorLogLevel::Error, std::move(Message));
	}
}

void FContentBrowserPanel::RevealInFileManager(const std::string& Path) const
{
	const std::filesystem::path Target = Path.empty() ? ContentModel.GetRoot() : ContentModel.GetRoot() / Path;
	// The leading :: picks the free function. Without it the name would find this member.
	if (const FStatus Shown = ::RevealInFileManager(Target); !Shown)
	{
		Error(Shown.Error);
	}
}

// ---- Folder tree -------------------------------------------------------------------------

const std::vector<FContentEntry>& FContentBrowserPanel::GetTreeFolders(const std::string& Path)
{
	// An unknown path gets a new record here. The returned reference points into TreeFolders,
	// which Refresh may clear, so callers should not hold on to it.
	FListedFolders& Listed = TreeFolders[Path];
	if (Now - Listed.Time > RefreshSeconds)
	{
		Listed.Folders = ContentModel.ListFolders(Path);
		Listed.Time = Now;
	}
	return Listed.Folders;
}

// Draws one node and, if it is open, its subfolders by recursion. The subfolders are fetched even
// for a closed node, because an empty list is what removes its arrow, so the tree reads one level
// deeper than it shows.
void FContentBrowserPanel::DrawFolderTree(const std::string& Path, const std::string& Label, bool bRoot)
{
	// A copy: a drop below may change the folders while they are drawn.
	const std::vector<FContentEntry> Folders = GetTreeFolders(Path);
	ImGuiTreeNodeFlags Flags =
	    ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_FramePadding | ImGuiTreeNodeFlags_SpanAvailWidth;
	if (bRoot)
	{
		Flags |= ImGuiTreeNodeFlags_DefaultOpen;
	}
	if (Folders.empty())
	{
		Flags |= ImGuiTreeNodeFlags_Leaf;
	}
	if (Path == ContentModel.GetCurrent())
	{
		Flags |= ImGuiTreeNodeFlags_Selected;
	}
	// All nodes share the label "##node", so the path is what keeps their open state and clicks
	// apart.
	ImGui::PushID(Path.c_str());
	const bool bNodeOpen = ImGui::TreeNodeEx("##node", Flags, "%s", Label.c_str());
	// A click on the arrow only opens or closes the node, and a click elsewhere on the row goes to
	// the folder.
	if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen())
	{
		ContentModel.Navigate(Path);
	}
	// A drop target attaches to the last item drawn, so this has to come before the child nodes.
	AcceptMoveDrop(Path);
	if (bNodeOpen)
	{
		for (const FContentEntry& Folder : Folders)
		{
			DrawFolderTree(Folder.Path, Folder.Name, false);
		}
		ImGui::TreePop();
	}
	ImGui::PopID();
}

// ---- Path bar ----------------------------------------------------------------------------

void FContentBrowserPanel::DrawPathBar()
{
	// Read once, so BeginDisabled and the search hint agree within the frame even if the button
	// below moves to the root.
	const bool bAtRoot = ContentModel.GetCurrent().empty();
	ImGui::BeginDisabled(bAtRoot);
	if (EditorIconButton("##up", EEditorIcon::FolderUp, ImGui::GetFrameHeight(), false, UpButtonColor, "Up one folder"))
	{
		ContentModel.GoUp();
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (ImGui::Button("+ New"))
	{
		ImGui::OpenPopup("##newmenu");
	}
	if (ImGui::BeginPopup("##newmenu"))
	{
		DrawCreateMenuItems();
		ImGui::EndPopup();
	}
	ImGui::SameLine();
	// Stays empty when "Content" is clicked, which Navigate takes as the root. That is why a
	// separate flag records the click.
	std::string Target;
	bool bNavigate = false;
	if (ImGui::SmallButton("Content"))
	{
		bNavigate = true;
	}
	std::string Accumulated;
	for (const std::string& Part : ContentModel.GetPathParts())
	{
		// For the current folder "A/B" the first button leads to "A" and the second to "A/B".
		Accumulated = ContentPaths::Join(Accumulated, Part);
		ImGui::SameLine();
		ImGui::TextDisabled(">");
		ImGui::SameLine();
		ImGui::PushID(Accumulated.c_str());
		if (ImGui::SmallButton(Part.c_str()))
		{
			Target = Accumulated;
			bNavigate = true;
		}
		ImGui::PopID();
	}
	if (bNavigate)
	{
		ContentModel.Navigate(Target);
	}
	ImGui::SameLine();
	// Takes half of what is left of the row, up to the limit: 300 left gives 150, and 600 gives
	// 240.
	const float Width = std::min(0.5f * ImGui::GetContentRegionAvail().x, SearchWidthLimit);
	// Aligns the box to the right edge. A window 800 wide with a box of 240 and a padding of 8
	// places it at 552.
	ImGui::SameLine(ImGui::GetWindowWidth() - Width - ImGui::GetStyle().WindowPadding.x);
	ImGui::SetNextItemWidth(Width);
	ImGui::InputTextWithHint("##search", bAtRoot ? "Search Content" : "Search this folder", SearchText,
	                         sizeof(SearchText));
}

// ---- Keyboard ----------------------------------------------------------------------------

void FContentBrowserPanel::DrawShortcuts()
{
	const ImGuiIO& Io = ImGui::GetIO();
	// Keys are ignored while an action is under way, while text is being typed and while the focus
	// is in another window, so Delete in the search box cannot reach the files.
	if (Action != EAction::None || Io.WantTextInput || !ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows))
	{
		return;
	}
	if ((Io.KeyCtrl || Io.KeySuper) && ImguiCompat::IsLetterPressed('A'))
	{
		Selection.Clear();
		// Entries still holds the last refreshed listing here, since the tiles are drawn later in
		// the frame. During a search this selects the matches shown, not the whole folder.
		for (const FContentEntry& Entry : Entries)
		{
			if (!Entry.Path.empty())
			{
				Selection.Toggle(Entry.Path);
			}
		}
		return;
	}
	if (Selection.Paths.empty())
	{
		return;
	}
	if (ImguiCompat::IsKeyPressed(GLFW_KEY_F2))
	{
		BeginAction(EAction::Rename, Selection.GetPrimary());
	}
	else if (IsDeleteKeyPressed())
	{
		BeginAction(EAction::Delete, Selection.GetPrimary());
	}
	else if (Io.KeyCtrl && ImguiCompat::IsLetterPressed('D') && !IsBlocked())
	{
		DuplicateSelected();
	}
}

// ---- Tiles -------------------------------------------------------------------------------

void FContentBrowserPanel::DrawTiles()
{
	Refresh(Now);
	const ImGuiStyle& Style = ImGui::GetStyle();
	// A short panel shrinks the pictures, never the names: a row of tiles fits its height.
	float PictureHeight = std::min(ImGui::GetContentRegionAvail().y - ImGui::GetTextLineHeight() - 10.0f, TileWidth);
	// With 60 of height and text 14 high, 36 remains for the picture. Under 12 it drops to zero,
	// which DrawTile takes as no picture at all.
	PictureHeight = PictureHeight < MinPictureHeight ? 0.0f : PictureHeight;
	const float TileHeight = ImGui::GetTextLineHeight() + PictureHeight + 10.0f;
	// A row of N tiles has N - 1 gaps, so one spacing is added before dividing. With tiles 90 wide
	// and a spacing of 10, a width of 390 gives 400 / 100 = 4. A very narrow panel still gets one
	// column, which also keeps the row count below from dividing by zero.
	const int Columns = std::max(1, static_cast<int>((ImGui::GetContentRegionAvail().x + Style.ItemSpacing.x) /
	                                                 (Style.ItemSpacing.x + TileWidth)));
	if (Entries.empty())
	{
		ImGui::TextDisabled("%s", SearchText[0] != '\0'
		                              ? "No file or folder matches"
		                              : "This folder is empty. Right-click to make something, or drop files here.");
		return;
	}
	// Filled by a tile and acted on after the last row, so the whole grid in one frame shows the
	// same folder.
	std::string FolderToOpen;
	const int Count = static_cast<int>(Entries.size());
	// Rounds up: 10 entries in 4 columns give 13 / 4 = 3 rows.
	const int Rows = (Count + Columns - 1) / Columns;
	// Only the rows in view are drawn: a folder of thousands of files stays cheap.
	ImGuiListClipper Clipper;
	// The row height must include the spacing, or the clipper's idea of which rows are in view
	// would drift from where they are drawn.
	Clipper.Begin(Rows, TileHeight + Style.ItemSpacing.y);
	while (Clipper.Step())
	{
		for (int Row = Clipper.DisplayStart; Row < Clipper.DisplayEnd; ++Row)
		{
			for (int Column = 0; Column < Columns; ++Column)
			{
				const int Index = Row * Columns + Column;
				if (Index >= Count)
				{
					break;
				}
				DrawTile(Entries[static_cast<std::size_t>(Index)], PictureHeight, TileHeight, FolderToOpen);
				// Skipped after the last column and the last entry, so that whatever follows
				// starts on a new line.
				if (Column < Columns - 1 && Index < Count - 1)
				{
					ImGui::SameLine();
				}
			}
		}
	}
	Clipper.End();
	if (!FolderToOpen.empty())
	{
		ContentModel.Navigate(FolderToOpen);
	}
}

// Shared by double click and menu. It only records the path, a later request of the same kind
// replaces an earlier one, and kinds without a case do nothing.
void FContentBrowserPanel::RequestOpen(const FContentEntry& Entry, std::string& OutFolderToOpen)
{
	switch (Entry.Kind)
	{
	case EContentKind::Folder:
		OutFolderToOpen = Entry.Path;
		break;
	case EContentKind::Material:
		MaterialToOpen = Entry.Path;
		break;
	case EContentKind::Script:
		ScriptToOpen = Entry.Path;
		break;
	case EContentKind::UiScreen:
		ScreenToOpen = Entry.Path;
		break;
	default:
		break;
	}
}

void FContentBrowserPanel::DrawTile(const FContentEntry& Entry, float PictureHeight, float TileHeight,
                                    std::string& OutFolderToOpen)
{
	const ImGuiIO& Io = ImGui::GetIO();
	// The path rather than the name, since a search can list files of the same name from different
	// folders.
	ImGui::PushID(Entry.Path.c_str());
	// Taken before the button moves the cursor. All the painting below is placed from this corner.
	const ImVec2 Min = ImGui::GetCursorScreenPos();
	const ImVec2 Max(Min.x + TileWidth, Min.y + TileHeight);
	if (ImGui::InvisibleButton("##tile", ImVec2(TileWidth, TileHeight)))
	{
		ApplyTileClick(Selection, Entries, Entry.Path, Io.KeyShift, Io.KeyCtrl || Io.KeySuper);
	}
	const bool bHovered = ImGui::IsItemHovered();
	if (ImGui::BeginDragDropSource())
	{
		const FContentDrag Drag = BeginContentDrag(Selection, Entries, Entry.Path);
		const std::string Payload = JoinDragPaths(Drag.Paths);
		// The extra byte carries the terminating zero along with the text.
		ImGui::SetDragDropPayload(Drag.PayloadType, Payload.c_str(), Payload.size() + 1);
		if (Drag.Paths.size() > 1)
		{
			ImGui::Text("%zu items", Drag.Paths.size());
		}
		else
		{
			ImGui::TextUnformatted(Entry.Name.c_str());
		}
		ImGui::EndDragDropSource();
	}
	if (Entry.Kind == EContentKind::Folder)
	{
		AcceptMoveDrop(Entry.Path);
	}
	if (bHovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
	{
		RequestOpen(Entry, OutFolderToOpen);
	}

	// The button paints nothing itself. Later calls lie on top, so the highlight goes in first,
	// then the picture, then the name.
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	if (Selection.Contains(Entry.Path))
	{
		DrawList->AddRectFilled(Min, Max, WithAlpha(ImGuiCol_HeaderActive, 0.55f), TileRounding);
	}
	else if (bHovered)
	{
		DrawList->AddRectFilled(Min, Max, WithAlpha(ImGuiCol_HeaderHovered, 0.3f), TileRounding);
	}
	if (PictureHeight > 0.0f)
	{
		// The icon shrinks with the picture: at a height equal to TileWidth it is 59.52, and at
		// half of that 29.76.
		DrawEditorIcon(DrawList, IconForContentKind(Entry.Kind),
		               ImVec2(Min.x + 0.5f * TileWidth, Min.y + 0.5f * PictureHeight),
		               IconSize * PictureHeight / TileWidth, ColorForContentKind(Entry.Kind));
	}
	const std::string Label = CutTileLabel(Entry.Name, LabelWidth, MeasureText);
	const float LabelX = Min.x + (TileWidth - MeasureText(Label)) * 0.5f;
	DrawList->AddText(ImVec2(LabelX, Min.y + PictureHeight + 2.0f), ImGui::GetColorU32(ImGuiCol_Text), Label.c_str());

	// Held back while the button is down, so it stays out of the way of a drag, and while any
	// popup is open, so it does not cover a menu.
	if (bHovered && !ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
	    !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
	{
		ImGui::BeginTooltip();
		ImGui::TextUnformatted(Entry.Name.c_str());
		ImGui::TextDisabled("%s", ContentKindName(Entry.Kind));
		if (Entry.Kind != EContentKind::Folder)
		{
			ImGui::TextDisabled("%s", FormatContentSize(Entry.Size).c_str());
		}
		if (Entry.bLeadsOutside)
		{
			ImGui::TextDisabled("A link that leads outside the Content folder");
		}
		ImGui::TextDisabled("Content/%s", Entry.Path.c_str());
		ImGui::EndTooltip();
	}
	DrawTileMenu(Entry, OutFolderToOpen);
	ImGui::PopID();
}

void FContentBrowserPanel::DrawTileMenu(const FContentEntry& Entry, std::string& OutFolderToOpen)
{
	if (!ImGui::BeginPopupContextItem("##tilemenu"))
	{
		return;
	}
	// A right click outside the selection selects just this tile. Inside it the whole selection
	// stays, so Duplicate covers all of it.
	if (!Selection.Contains(Entry.Path))
	{
		Selection.Clear();
		Selection.Add(Entry.Path);
	}
	const bool bOpenable = Entry.Kind == EContentKind::Folder || Entry.Kind == EContentKind::Material ||
	                       Entry.Kind == EContentKind::Script || Entry.Kind == EContentKind::UiScreen;
	if (bOpenable && ImGui::MenuItem("Open"))
	{
		RequestOpen(Entry, OutFolderToOpen);
	}
	// The folder an import copies into stays where it is until the import is done.
	const FStatus Free = CheckNotImportTarget(Entry.Path, "changed");
	// Has to be called straight after a menu item, because it asks about the last item drawn. A
	// disabled item counts as hovered only with this flag.
	const auto ExplainBusy = [&Free]
	{
		if (!Free && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
		{
			ImGui::SetTooltip("%s", Free.Error.c_str());
		}
	};
	if (ImGui::MenuItem("Rename", "F2", false, static_cast<bool>(Free)))
	{
		BeginAction(EAction::Rename, Entry.Path);
	}
	ExplainBusy();
	if (ImGui::MenuItem("Duplicate", "Ctrl/Cmd+D") && !IsBlocked())
	{
		DuplicateSelected();
	}
	if (ImGui::MenuItem("Delete", "Del", false, static_cast<bool>(Free)))
	{
		BeginAction(EAction::Delete, Entry.Path);
	}
	ExplainBusy();
	ImGui::Separator();
	if (ImGui::MenuItem("Show in File Manager"))
	{
		RevealInFileManager(Entry.Path);
	}
	if (ImGui::MenuItem("Copy Path"))
	{
		// Copies the path relative to the Content folder, without the "Content/" that the tooltip
		// puts in front.
		ImGui::SetClipboardText(Entry.Path.c_str());
	}
	ImGui::EndPopup();
}

// Makes the item drawn just before into a place to drop content, for tree nodes and folder tiles
// alike. Folder is the destination, empty for the root.
void FContentBrowserPanel::AcceptMoveDrop(const std::string& Folder)
{
	if (!ImGui::BeginDragDropTarget())
	{
		return;
	}
	for (const char* Type : {ContentModelPayloadType, ContentItemPayloadType})
	{
		// Without extra flags ImGui hands over the payload only when the mouse is released, so
		// hovering moves nothing.
		if (const ImGuiPayload* Payload = ImGui::AcceptDragDropPayload(Type))
		{
			MoveDroppedPaths(
			    SplitDragPaths(GetDragPayloadText(Payload->Data, static_cast<std::size_t>(Payload->DataSize))), Folder);
		}
	}
	ImGui::EndDragDropTarget();
}
