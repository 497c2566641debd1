#pragma once

// The "UI Editor" window: a start page listing the project's screens (and making new ones),
// or, with a screen open, its toolbar, path and status line, the layer tree, the unsaved-changes
// question and the picture export dialog. It owns the edit model of the one open screen.
//
// The editor window makes one panel with the Content folder and, each frame:
//     Panel.Draw(Session);                      // shows nothing while bVisible is false
//     if (Panel.ScriptRequest) { take it, reset it, hand it to the script editor }
// It calls Open(path, Session) for a screen chosen elsewhere; its Window menu flips bVisible and
// sets bFocusRequest to the new value; its quit and project-switch prompts use
// HasUnsavedChanges(), GetUnsavedPaths() and SaveAll(Session). Main thread only; a picture
// export runs on a worker thread, which the destructor waits for.

#include "KorvoEditorUi/Content/SystemFonts.h"
#include "KorvoEditorUi/Screen/UiEditModel.h"
#include "KorvoEditorUi/Screen/UiPreviewHost.h"
#include "KorvoEditorUi/Screen/UiRaster.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoUI/UiSystem.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FEditorSession;

struct FUiScriptRequest
{
	std::string Screen;
	std::string Widget; // empty: the screen's script itself
	EUiEventType Event = EUiEventType::Click;
};

struct FUiPreviewSizeRow
{
	const char* Label = "";
	glm::vec2 Size{0.0f, 0.0f};
};

inline constexpr FUiPreviewSizeRow UiPreviewSizes[6] = {
    {"1920 x 1080", {1920.0f, 1080.0f}},   {"2560 x 1440", {2560.0f, 1440.0f}},
    {"1366 x 768", {1366.0f, 768.0f}},     {"1280 x 720", {1280.0f, 720.0f}},
    {"800 x 600 (4:3)", {800.0f, 600.0f}}, {"1080 x 1920 (portrait)", {1080.0f, 1920.0f}},
};

inline constexpr std::size_t MaxUiStartPageScreens = 500;

enum class EPendingKind : std::int32_t
{
	None = 0,
	Add = 1,
	Delete = 2,
	Duplicate = 3,
	Copy = 4,
	Paste = 5,
	Move = 6,
};

// Drag-and-drop payload of a layer-tree row: the widget's name and one NUL byte.
inline constexpr const char* UiWidgetPayload = "KORVO_UI_WIDGET";

enum class EUiQuestionAnswer : std::uint8_t
{
	Save,
	Discard,
	Cancel,
};

// The move or resize gesture under way on the canvas; handles 0 to 7 run clockwise from the
// top-left corner.
struct FCanvasDrag
{
	std::uint8_t Kind = 0; // 0 none, 1 a widget is moved or resized
	bool bResize = false;
	int Handle = 0;
	std::string Widget;
	glm::vec2 StartOffsetMin{0.0f};
	glm::vec2 StartOffsetMax{0.0f};
	glm::vec2 StartRectMin{0.0f};
	glm::vec2 StartRectMax{0.0f};
	std::uint32_t Id = 0;
};

// The canvas tool. Rectangle to Line draw Shape widgets, Panel to Crosshair draw those widgets.
enum class EUiTool : std::uint8_t
{
	Select,
	Hand,
	Zoom,
	Rectangle,
	Ellipse,
	Triangle,
	Diamond,
	Line,
	Panel,
	Image,
	Text,
	Button,
	ProgressBar,
	Slider,
	Checkbox,
	Crosshair,
};

inline bool IsCreationTool(EUiTool Tool)
{
	return Tool >= EUiTool::Rectangle;
}

// The toolbox groups: 0 move (Select, Hand, Zoom), 1 shapes (Rectangle to Line), 2 widgets
// (Panel to Crosshair); the Text tool has a button of its own and no group (-1).
int GetUiToolGroup(EUiTool Tool);
// The tool a group's main button shows: the active tool when it is of the group, else the
// group's remembered tool when it is of the group, else the group's first tool.
EUiTool GetUiToolboxMainTool(int Group, EUiTool Active, const EUiTool (&GroupTools)[3]);

inline constexpr float MinUiZoom = 0.05f;
inline constexpr float MaxUiZoom = 32.0f;

// The zoom combo's fixed percentages.
inline constexpr int UiZoomPercents[7] = {25, 50, 100, 200, 400, 800, 1600};

struct FUiAnchorPreset
{
	const char* Label = "";
	glm::vec2 AnchorMin{0.0f};
	glm::vec2 AnchorMax{0.0f};
};

inline constexpr FUiAnchorPreset UiAnchorPresets[12] = {
    {"Top Left", {0.0f, 0.0f}, {0.0f, 0.0f}},         {"Top", {0.5f, 0.0f}, {0.5f, 0.0f}},
    {"Top Right", {1.0f, 0.0f}, {1.0f, 0.0f}},        {"Left", {0.0f, 0.5f}, {0.0f, 0.5f}},
    {"Center", {0.5f, 0.5f}, {0.5f, 0.5f}},           {"Right", {1.0f, 0.5f}, {1.0f, 0.5f}},
    {"Bottom Left", {0.0f, 1.0f}, {0.0f, 1.0f}},      {"Bottom", {0.5f, 1.0f}, {0.5f, 1.0f}},
    {"Bottom Right", {1.0f, 1.0f}, {1.0f, 1.0f}},     {"Stretch Horizontal", {0.0f, 0.0f}, {1.0f, 0.0f}},
    {"Stretch Vertical", {0.0f, 0.0f}, {0.0f, 1.0f}}, {"Fill", {0.0f, 0.0f}, {1.0f, 1.0f}},
};

// New anchors for a widget laid out at Rect inside Parent, with offsets that keep it at Rect.
void SetUiAnchorsKeepingRect(FUiWidget& Widget, const FUiRect& Rect, const FUiRect& Parent, const glm::vec2& AnchorMin,
                             const glm::vec2& AnchorMax);

struct FCreateRect
{
	glm::vec2 Min{0.0f};
	glm::vec2 Max{0.0f};
	bool bClick = false; // moved less than 4 units: the widget gets its default size
	bool bFlip = false;  // a line from bottom left to top right
};

// The rectangle a creation drag from Start to End makes (layout units): Shift squares it (or
// turns a line to a multiple of 45 degrees), Alt grows it from its centre, corners snap to Step
// when it is above 0, and it is at least 4 x 4 except for a line.
FCreateRect MakeCreateRect(const glm::vec2& Start, const glm::vec2& End, EUiTool Tool, float Step, bool bShift,
                           bool bAlt);

// The edge a + d moved onto the grid of step Step (whole units for a step of 1 or less).
float SnapCanvasDelta(float Edge, float Delta, float Step);
// A guide within Threshold of the edge Edge + Delta, or of the far edge Edge + Extent + Delta,
// wins over the grid: the nearest one gives the delta. Otherwise Snapped stays.
float SnapCanvasToGuides(float Edge, float Extent, float Delta, float Snapped, const std::vector<float>& Guides,
                         float Threshold);
// The ruler's ticks: every Minor layout units, a label on every LabelEvery-th tick and a middle
// tick on every MiddleEvery-th (0: none).
struct FUiRulerSteps
{
	float Minor = 0.1f;
	int LabelEvery = 10;
	int MiddleEvery = 5;
};
// The major step is the smallest of 0.001, 0.002, 0.005 ... 5,000,000 that stands at least 70
// pixels apart; a 1 step is cut in tenths, a 2 in quarters and a 5 in fifths.
FUiRulerSteps PickUiRulerSteps(float PixelsPerUnit);
// Sets the dragged widget's offsets from the drag's start by Delta (layout units); a free widget
// keeps at least one unit of width and height.
void ApplyCanvasDrag(const FCanvasDrag& Drag, bool bFreeParent, const glm::vec2& Delta, FUiWidget& Widget);

class FUiEditorPanel
{
public:
	// A tree change asked for while the panes draw, carried out by RunPending after them.
	struct FPendingChange
	{
		EPendingKind Kind = EPendingKind::None;
		std::string Widget;
		std::string Target; // Move: the row dropped on
		EUiWidgetType Type = EUiWidgetType::Panel;
		bool bAfter = false; // Move: after Target in its parent rather than inside it
	};

	explicit FUiEditorPanel(std::filesystem::path InContentDir);
	~FUiEditorPanel();
	FUiEditorPanel(const FUiEditorPanel&) = delete;
	FUiEditorPanel& operator=(const FUiEditorPanel&) = delete;

	void Draw(FEditorSession& Session);
	// Shows the window and opens the screen (Content-relative, forward slashes); asks first
	// when the open screen has unsaved changes. The screen already open is not reread.
	void Open(const std::string& Path, FEditorSession& Session);
	// True on success and when no screen is open. Another program's change to the file is not
	// written over: the save fails and asks whether to replace it (bReplaceChange: the user chose).
	bool Save(FEditorSession& Session, bool bReplaceChange = false);
	bool SaveAll(FEditorSession& Session);
	bool HasUnsavedChanges() const { return Model.HasUnsavedChanges(); }
	std::vector<std::string> GetUnsavedPaths() const;

	void Load(const std::string& Path, FEditorSession& Session);
	void Revert(FEditorSession& Session);
	void CloseNow();
	// The open screen (or the one waiting to open) and every picture and font it names follow a
	// file or folder the content browser moved, so unsaved changes save with the new paths; a
	// deletion is left to the file check.
	void FollowPathChange(std::string_view OldPath, std::string_view NewPath);
	glm::vec2 GetPreviewSize() const;
	void Report(const FStatus& Status);

	// Export dialog settings, kept from one export to the next.
	bool bExportRequested = false;
	int ExportFormat = 0;
	int ExportScale = 0;
	bool bExportWithoutBackground = true;
	glm::vec4 ExportBackground{0.10f, 0.10f, 0.12f, 1.0f};
	int ExportQuality = 90;
	std::string ExportFile;
	std::string ExportFileScreen;
	std::string ExportStatus;
	bool bExportFailed = false;

	std::filesystem::path ContentDir;
	FUiEditModel Model;
	std::vector<FPendingChange> Pending;
	// Set while drawing; the editor window takes it after Draw. The last request of a frame wins.
	std::optional<FUiScriptRequest> ScriptRequest;
	std::string StatusText;
	bool bStatusError = false;
	bool bVisible = false;
	bool bFocusRequest = false;
	bool bCloseRequest = false;
	// The look the selected Button is previewed in on the canvas: 0 normal, 1 hover, 2 pressed.
	std::uint8_t ButtonPreview = 0;
	float ButtonHoverBlend = 0.0f;
	float ButtonPressBlend = 0.0f;
	std::string ButtonBlendWidget;
	// The selected Button's preview look, blending over its own transition time per frame.
	FUiInteraction MakePreviewInteraction();
	// The screen as the game draws it, Corner being its top-left pixel; nothing without a host.
	void DrawPreview(ImDrawList* DrawList, ImVec2 Corner, float AtZoom, const glm::vec2& Size, const FUiLayout& Layout);

	FCanvasDrag Drag;
	EUiTool Tool = EUiTool::Select;
	bool bCreating = false;
	glm::vec2 CreateStart{0.0f};
	std::uint32_t NextDragId = 1;
	bool bFitView = true;
	float Zoom = 1.0f;
	glm::vec2 Pan{0.0f};
	glm::vec2 FitSize{0.0f};
	// A view command for the next canvas frame: 0 none, 1 zoom in, 2 zoom out, 3 fit, 4 zoom to
	// ZoomRequestValue.
	std::uint8_t ZoomRequest = 0;
	float ZoomRequestValue = 1.0f;
	bool bPanning = false;
	int PanButton = 0; // 0 left (Hand tool or Space), 2 middle
	glm::vec2 PanStartMouse{0.0f};
	glm::vec2 PanStartOffset{0.0f};
	bool bShowToolbox = true;
	// The tool last chosen in each toolbox group: move, shapes, widgets.
	EUiTool GroupTools[3] = {EUiTool::Select, EUiTool::Rectangle, EUiTool::Panel};
	float ToolboxWidth = 0.0f; // the toolbox's width when last drawn, to centre it
	bool bShowGrid = false;
	bool bShowRulers = false;
	std::vector<float> GuidesX; // vertical guides, layout units
	std::vector<float> GuidesY; // horizontal guides
	bool bGuideDrag = false;
	bool bGuideDragX = false;
	int GuideDragIndex = -1; // -1: a new guide pulled from a ruler
	float GuideDragValue = 0.0f;
	bool bSnap = false;
	int GridSize = 8;
	IUiPreviewHost* PreviewHost = nullptr; // not owned; null draws outlines only
	bool bShowTree = true;
	bool bShowInspector = true;
	bool bHidePanels = false; // the grave-accent key hides the side panes without touching their switches
	float TreeWidth = 240.0f;
	float InspectorWidth = 330.0f;
	std::vector<std::string> ScreenList;
	double ScreenListTime = -10.0;
	std::string NewScreenName = "NewScreen";
	int PreviewSize = 0; // 0 the reference size, 1 to 6 a row of UiPreviewSizes
	int Question = 0;    // 0 none, 1 closing the screen, 2 opening QuestionPath
	bool bAskQuestion = false;
	std::string QuestionPath;
	bool bFocused = false;
	double FileCheckTime = 0.0;
	// The open screen's file is gone while its unsaved changes stay open; Save writes it again.
	bool bFileMissing = false;
	// The file as last read or written, to tell another program's change from this editor's.
	FHeldFile Held;
	// Another program changed the file under unsaved changes; Save asks before replacing it.
	bool bChangedOnDisk = false;
	bool bAskReplace = false;
	// Tests only: runs right before a save's file takes the old one's place.
	std::function<void()> BeforeReplace;

	// A running export: the worker fills Result; the dialog polls it without waiting.
	struct FExportJob
	{
		std::future<FStatus> Result;
		std::vector<std::string> Warnings;
		std::string Target;
		std::atomic<std::uint32_t> Done{0};
		std::atomic<std::uint32_t> Total{0};
		std::atomic<bool> bCancel{false};
	};
	std::unique_ptr<FExportJob> Export;

	// The computer's fonts, scanned once per panel on a thread of its own when a font list first
	// opens. A scan that cannot start or that fails leaves the list empty, never the editor ended.
	std::function<std::vector<FSystemFont>()> FontScanner = []
	{
		return ScanFontFolders(GetSystemFontFolders(), 5000);
	};
	std::future<std::vector<FSystemFont>> FontScan;
	std::vector<FSystemFont> SystemFonts;
	bool bFontScanStarted = false;
	bool bSystemFontsReady = false;
	std::vector<std::string> ContentFonts;
	std::string FontSearch;

	void StartFontScan();
	// Collects a finished scan without waiting; first thing in Draw.
	void PollFonts();
	// The properties pane: the selected widget's align row, script button and fields, or the
	// screen's settings. Continuous edits merge per field until the control is released.
	void DrawInspector();
	std::string MakeKey(const std::string& Label, const FUiWidget& Widget) const;
	// Gives the widget the anchors of UiAnchorPresets[Preset] as one undo step, keeping where it
	// is at the preview size; nothing happens when it or its parent is not laid out.
	void ApplyAnchorPreset(const std::string& Widget, int Preset);
	// Sets the widget's picture to a Content file dropped on the inspector: only a PNG or JPEG
	// path inside Content is taken, anything else is refused with a sentence.
	FStatus DropWidgetImage(const std::string& Widget, std::string_view Path);
	std::string NameEdit;
	std::string NameEditWidget;
	std::string ScreenNameEdit;
	std::string ScreenNameEditSource;

	// The "Font" field of a Text or Button; true when a font was chosen this frame.
	bool FieldFont(const FUiWidget& Widget);
	// The width of the properties pane's label column this frame, set by DrawInspector.
	float InspectorLabelWidth = 0.0f;

	void DrawStartPage(FEditorSession& Session);
	void DrawToolbar(FEditorSession& Session);
	// The design canvas: the screen at the preview size with outlines, selection and handles;
	// click to select, drag to move or resize (one undo step per drag), double-click for the
	// widget's script handler, right-click for the widget menu.
	void DrawCanvas();
	void DrawRulers(ImDrawList* DrawList, const glm::vec2& Corner, const glm::vec2& CanvasMin, const glm::vec2& Avail,
	                const glm::vec2& Origin, float K, bool bHovered, const glm::vec2& Mouse) const;
	FCreateRect GetCreateRect(const glm::vec2& Start, const glm::vec2& End) const;
	// Zooms to NewZoom (clamped) keeping the layout point under Point (pixels) in place, for a
	// canvas area at CanvasMin of size Avail showing a screen of Size; the view stops fitting.
	void ZoomAbout(float NewZoom, const glm::vec2& Point, const glm::vec2& CanvasMin, const glm::vec2& Avail,
	               const glm::vec2& Size);
	// Carries out and clears ZoomRequest; Fit is the zoom that fits the screen in the area.
	void ApplyZoomRequest(float Fit, const glm::vec2& CanvasMin, const glm::vec2& Avail, const glm::vec2& Size);
	// The floating tool bar over the bottom of the current window.
	void DrawToolbox();
	// Makes Tool active from the toolbox, remembering it for its group.
	void ChooseTool(EUiTool Chosen);
	// Adds the current tool's widget into the container under Start as one undo step.
	void CreateFromRectangle(const FUiLayout& Layout, const glm::vec2& Start, const glm::vec2& End);
	void DrawTree();
	void DrawTreeNode(const FUiWidget& Widget, bool bIsRoot);
	void DrawWidgetMenu(const std::string& Name);
	// The selected widget's handler button; null for no widget.
	void DrawScriptButton(const FUiWidget* Widget);
	void RequestWidgetScript(const std::string& Name);
	// Applies and empties Pending, reporting each result; Copy and Paste use ImGui's clipboard.
	void RunPending();
	// The editor's shortcuts, only while its window has focus and no text field or popup is active.
	void HandleKeys(FEditorSession& Session);
	void DrawQuestion(FEditorSession& Session);
	// What the question's buttons do; true when the question is answered and closes.
	bool AnswerQuestion(EUiQuestionAnswer Answer, FEditorSession& Session);
	void DrawExportDialog();
	// Resizes Width by the mouse's movement while the 5-pixel bar is held; true when it changed.
	static bool Splitter(const char* Id, float& Width, float Lowest, float Highest, bool bPaneOnLeft, float Height);

	// What the start page's "New Screen" button and the dialog's "Export" button do.
	void CreateScreen(FEditorSession& Session);
	void StartExport();

private:
	void RescanScreens();
	// Looks at the open screen's file: a clean screen takes another program's change.
	void CheckFile(FEditorSession& Session);
	// Reads the file as it stands into the model; false with the error logged and reported.
	bool ReadFile(const std::string& Path, FEditorSession& Session);
	void CarryOutQuestion(FEditorSession& Session);
	void CollectExport();
};

// Indices of the fonts whose lower-case name holds the search text, compared in lower case.
std::vector<std::size_t> FilterSystemFonts(const std::vector<FSystemFont>& Fonts, std::string_view Search);

// The Content-relative paths of the ".kui" files below Content in byte order, at most MaxCount;
// the walk skips folders it may not enter and stops quietly at the first other error.
std::vector<std::string> ListUiScreens(const std::filesystem::path& ContentDir, std::size_t MaxCount);
