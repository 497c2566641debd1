/*
 * Turns tree, menu and key input in the UI editor into changes to the widget model. Drawing and
 * key handling mostly do not edit the tree themselves: they queue FPendingChange entries by widget
 * name in Pending, and RunPending carries them out later, looking each name up again. Undo, redo,
 * save and nudges from the keyboard act at once, while script, zoom and tool input set panel
 * fields for other code to pick up. The outcome of a model edit goes through Report into the
 * panel's status line.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <imgui.h>

#include <cstring>
#include <utility>

namespace
{
// Codes for ImguiCompat::IsKeyPressed. Letters and signs are looked up by character instead,
// through IsLetterPressed and IsSignPressed.
constexpr int Key0 = 48;
constexpr int Key1 = 49;
constexpr int KeyKeypadAdd = 334;
constexpr int KeyKeypadSubtract = 333;
constexpr int KeyEscape = 256;
constexpr int KeyBackspace = 259;
constexpr int KeyDelete = 261;
constexpr int KeyRight = 262;
constexpr int KeyLeft = 263;
constexpr int KeyDown = 264;
constexpr int KeyUp = 265;

// Fills in the kind and the widget and leaves the other fields at their defaults. That is enough
// for Duplicate, Copy, Paste and Delete, for which RunPending reads nothing else; Add and Move
// need more and are built in place.
FUiEditorPanel::FPendingChange MakeChange(EPendingKind Kind, const std::string& Widget)
{
	FUiEditorPanel::FPendingChange Change;
	Change.Kind = Kind;
	Change.Widget = Widget;
	return Change;
}

// Gives the event that a script handler is written for, or nothing for a type that has no handler
// of its own. Both the script button's label and the request depend on this mapping, so they agree
// on which widgets have one.
std::optional<EUiEventType> GetWidgetEvent(EUiWidgetType Type)
{
	switch (Type)
	{
	case EUiWidgetType::Button:
		return EUiEventType::Click;
	case EUiWidgetType::Slider:
		return EUiEventType::Value;
	case EUiWidgetType::Checkbox:
		return EUiEventType::Toggle;
	default:
		return std::nullopt;
	}
}
} // namespace

// An empty or unknown name, or a widget whose type has no event, still makes a request: it then
// carries the screen name alone and asks for the screen's script as a whole. A newer request
// replaces one that is still waiting.
void FUiEditorPanel::RequestWidgetScript(const std::string& Name)
{
	FUiScriptRequest Request;
	Request.Screen = Model.Document.Name;
	const FUiWidget* Widget = Name.empty() ? nullptr : Model.Find(Name);
	if (Widget != nullptr)
	{
		if (const std::optional<EUiEventType> Event = GetWidgetEvent(Widget->Type))
		{
			Request.Widget = Name;
			Request.Event = *Event;
		}
	}
	ScriptRequest = std::move(Request);
}

void FUiEditorPanel::DrawScriptButton(const FUiWidget* Widget)
{
	const std::optional<EUiEventType> Event = Widget != nullptr ? GetWidgetEvent(Widget->Type) : std::nullopt;
	const std::string Label =
	    Event ? "Edit Script: " + MakeUiHandlerName(Widget->Name, *Event) : std::string("Open the screen script");
	// A width of -FLT_MIN makes ImGui stretch the button to the right edge of the available space.
	if (ImGui::Button(Label.c_str(), ImVec2(-FLT_MIN, 0.0f)))
	{
		RequestWidgetScript(Widget != nullptr ? Widget->Name : std::string());
	}
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Opens Scripts/%s.lua in the Script Editor and writes the function if it is not there.\n"
		                  "Double-click a widget on the canvas to do the same.",
		                  GetUiScreenScriptName(Model.Document.Name).c_str());
	}
}

// Runs the queued changes in the order they came in. Each widget is found again by name because an
// earlier change in the same batch may have deleted it; a change whose widget is gone is dropped
// without a message.
void FUiEditorPanel::RunPending()
{
	std::vector<FPendingChange> Changes = std::move(Pending);
	// A moved-from vector is valid but its content is unspecified, so the clear is what guarantees
	// an empty queue. Changes queued from here on wait for the next call.
	Pending.clear();
	for (const FPendingChange& Change : Changes)
	{
		const FUiWidget* Widget = Model.Find(Change.Widget);
		if (Widget == nullptr)
		{
			continue;
		}
		switch (Change.Kind)
		{
		case EPendingKind::Add:
		case EPendingKind::Paste:
		{
			std::string Parent = Change.Widget;
			// With a container as target the new widget goes inside it and the index stays -1. Any
			// other target gets the new widget as its next sibling: for a target at index 2 the
			// parent becomes the target's parent and the index 3.
			int Index = -1;
			if (!UiWidgetTypeHasChildren(Widget->Type))
			{
				const FUiWidget* Above = Model.FindParent(Change.Widget);
				if (Above == nullptr)
				{
					continue;
				}
				Parent = Above->Name;
				Index = Model.IndexInParent(Change.Widget) + 1;
			}
			if (Change.Kind == EPendingKind::Add)
			{
				const EUiWidgetType Type = Change.Type;
				Report(Model.AddWidget(Type, Parent, Index, nullptr,
				                       [Type](FUiWidget& Added)
				                       {
					                       if (Type == EUiWidgetType::Button)
					                       {
						                       Added.Text = "Button";
					                       }
				                       }));
				break;
			}
			// The text is read when the change runs, not when it was queued, so a Copy earlier in
			// the same batch is already on the clipboard.
			const char* Clipboard = ImGui::GetClipboardText();
			if (Clipboard == nullptr || Clipboard[0] == '\0')
			{
				Report(FStatus::Failure("The clipboard is empty."));
				break;
			}
			Report(Model.PasteWidget(Clipboard, Parent, Index, nullptr));
			break;
		}
		case EPendingKind::Delete:
			Report(Model.DeleteWidget(Change.Widget));
			break;
		case EPendingKind::Duplicate:
			Report(Model.DuplicateWidget(Change.Widget, nullptr));
			break;
		case EPendingKind::Copy:
		{
			const TResult<std::string> Copied = Model.CopyWidget(Change.Widget);
			// The clipboard is written on success alone, so a failed copy leaves its earlier
			// content in place.
			if (Copied)
			{
				ImGui::SetClipboardText(Copied.Value.c_str());
			}
			Report(Copied.ToStatus());
			break;
		}
		case EPendingKind::Move:
		{
			// The drop target needs its own check, since the lookup above covers just the widget
			// being moved.
			if (Model.Find(Change.Target) == nullptr)
			{
				continue;
			}
			if (!Change.bAfter)
			{
				Report(Model.MoveWidget(Change.Widget, Change.Target, -1));
				break;
			}
			const FUiWidget* Parent = Model.FindParent(Change.Target);
			if (Parent == nullptr)
			{
				continue;
			}
			const std::string ParentName = Parent->Name;
			const int TargetIndex = Model.IndexInParent(Change.Target);
			// Worked example with siblings A, B, C at 0, 1, 2. Dropping A after B gives Index 2,
			// but A sits before that, so the index becomes 1, which is right once A is out: B, A,
			// C. Dropping C after A gives Index 1 and stays 1, because C comes later: A, C, B.
			int Index = TargetIndex + 1;
			// Taking the widget out first shifts the target when both share the parent.
			const FUiWidget* OwnParent = Model.FindParent(Change.Widget);
			if (OwnParent != nullptr && OwnParent->Name == ParentName && Model.IndexInParent(Change.Widget) < Index)
			{
				Index = TargetIndex;
			}
			Report(Model.MoveWidget(Change.Widget, ParentName, Index));
			break;
		}
		case EPendingKind::None:
			break;
		}
	}
}

// Draws one row and then its children recursively. The model's tree is being walked by reference
// here, so a drop or a menu choice is queued in Pending; adding or removing widgets on the spot
// could invalidate the references still in use.
void FUiEditorPanel::DrawTreeNode(const FUiWidget& Widget, bool bIsRoot)
{
	ImGuiTreeNodeFlags Flags =
	    ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
	if (Widget.Children.empty())
	{
		Flags |= ImGuiTreeNodeFlags_Leaf;
	}
	if (Widget.Name == Model.Selection)
	{
		Flags |= ImGuiTreeNodeFlags_Selected;
	}
	// The name scopes the fixed IDs "##node" and "##menu", so each row keeps its own open state
	// and menu.
	ImGui::PushID(Widget.Name.c_str());
	if (!Widget.Visible)
	{
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	}
	const bool bOpen = ImGui::TreeNodeEx("##node", Flags, "%s", Widget.Name.c_str());
	if (!Widget.Visible)
	{
		ImGui::PopStyleColor();
	}
	// A click on the arrow folds the row without selecting it. The right button selects too, so
	// the context menu opens on the widget that is shown as selected.
	if ((ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen()) ||
	    ImGui::IsItemClicked(ImGuiMouseButton_Right))
	{
		Model.Select(Widget.Name);
	}
	if (!bIsRoot && ImGui::BeginDragDropSource())
	{
		// The size includes the terminating NUL. ImGui copies the bytes, so the payload does not
		// depend on the widget's string staying alive during the drag.
		ImGui::SetDragDropPayload(UiWidgetPayload, Widget.Name.c_str(), Widget.Name.size() + 1);
		ImGui::TextUnformatted(Widget.Name.c_str());
		ImGui::EndDragDropSource();
	}
	if (ImGui::BeginDragDropTarget())
	{
		if (const ImGuiPayload* Payload = ImGui::AcceptDragDropPayload(UiWidgetPayload))
		{
			// Bounded by the payload's size: a payload without its NUL byte must not be overread.
			const char* Data = static_cast<const char*>(Payload->Data);
			const std::size_t Size = Payload->DataSize > 0 ? static_cast<std::size_t>(Payload->DataSize) : 0u;
			const std::string Dragged(Data, strnlen(Data, Size));
			// The last field is bAfter: a drop on a container puts the widget inside, a drop on
			// anything else puts it after the target. The Panel type merely fills its slot, as a
			// move does not read it.
			Pending.push_back({EPendingKind::Move, Dragged, Widget.Name, EUiWidgetType::Panel,
			                   !UiWidgetTypeHasChildren(Widget.Type)});
		}
		ImGui::EndDragDropTarget();
	}
	if (ImGui::BeginPopupContextItem("##menu"))
	{
		DrawWidgetMenu(Widget.Name);
		ImGui::EndPopup();
	}
	// The type name comes after the click, drag and menu checks because those refer to the last
	// submitted item. Drawn earlier, this text would take their place.
	ImGui::SameLine();
	ImGui::TextDisabled("%s", GetUiWidgetTypeName(Widget.Type));
	if (bOpen)
	{
		for (const FUiWidget& Child : Widget.Children)
		{
			DrawTreeNode(Child, false);
		}
		ImGui::TreePop();
	}
	ImGui::PopID();
}

void FUiEditorPanel::DrawTree()
{
	DrawTreeNode(Model.Document.Root, true);
	const ImVec2 Room = ImGui::GetContentRegionAvail();
	// The space below the rows acts as a button that clears the selection. The minimum sizes
	// matter because ImGui does not accept an invisible button of zero size, and they keep a strip
	// to click when the tree fills the pane.
	if (ImGui::InvisibleButton("##tree_empty", ImVec2(std::max(1.0f, Room.x), std::max(24.0f, Room.y))))
	{
		Model.Selection.clear();
	}
}

void FUiEditorPanel::DrawWidgetMenu(const std::string& Name)
{
	const FUiWidget* Widget = Model.Find(Name);
	if (Widget == nullptr)
	{
		return;
	}
	const bool bHasParent = Model.FindParent(Name) != nullptr;
	if (ImGui::BeginMenu("Add"))
	{
		// Walks the enum values from 0 through Shape, so a type declared after Shape would not be
		// offered.
		for (int Type = 0; Type <= static_cast<int>(EUiWidgetType::Shape); ++Type)
		{
			const auto WidgetType = static_cast<EUiWidgetType>(Type);
			if (ImGui::MenuItem(GetUiWidgetTypeName(WidgetType)))
			{
				Pending.push_back({EPendingKind::Add, Name, {}, WidgetType, false});
			}
		}
		ImGui::EndMenu();
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Edit Script", "Double-click"))
	{
		RequestWidgetScript(Name);
	}
	ImGui::Separator();
	// The root has no parent, which disables Duplicate, Copy and Delete for it; Add and Paste stay
	// available.
	if (ImGui::MenuItem("Duplicate", "Ctrl/Cmd+D", false, bHasParent))
	{
		Pending.push_back(MakeChange(EPendingKind::Duplicate, Name));
	}
	if (ImGui::MenuItem("Copy", "Ctrl/Cmd+C", false, bHasParent))
	{
		Pending.push_back(MakeChange(EPendingKind::Copy, Name));
	}
	if (ImGui::MenuItem("Paste", "Ctrl/Cmd+V"))
	{
		Pending.push_back(MakeChange(EPendingKind::Paste, Name));
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Delete", "Delete", false, bHasParent))
	{
		Pending.push_back(MakeChange(EPendingKind::Delete, Name));
	}
}

// Handles at most one shortcut per call, the first match winning. The order matters: the Ctrl
// combinations come before the plain keys, and the return for Ctrl or Alt further down keeps a
// combination such as Ctrl+H from also choosing a tool.
void FUiEditorPanel::HandleKeys(FEditorSession& Session)
{
	// Keys are left alone while the focus is elsewhere, a text field is taking input or any popup
	// is open. Otherwise Backspace in a name field would delete the selected widget.
	if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || ImGui::GetIO().WantTextInput ||
	    ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
	{
		return;
	}
	const ImGuiIO& Io = ImGui::GetIO();
	const bool bCtrl = ImguiCompat::IsShortcutModifierDown();
	const FUiWidget* Selected = Model.Find(Model.Selection);
	// The root counts as not selected here, which shields it from duplicate, copy, delete and
	// nudge.
	const bool bSelected = Selected != nullptr && Selected != &Model.Document.Root;
	if (bCtrl && ImguiCompat::IsLetterPressed('S'))
	{
		Save(Session);
		return;
	}
	if (bCtrl && ImguiCompat::IsLetterPressed('Z', true))
	{
		Io.KeyShift ? Model.Redo() : Model.Undo();
		// Reporting success clears a message left by an earlier action, which no longer fits the
		// document.
		Report(FStatus::Success());
		return;
	}
	if (bCtrl && ImguiCompat::IsLetterPressed('Y', true))
	{
		Model.Redo();
		Report(FStatus::Success());
		return;
	}
	// The canvas carries out the zoom requests in its next frame.
	if (bCtrl && ImguiCompat::IsKeyPressed(Key0))
	{
		ZoomRequest = 3;
		return;
	}
	if (bCtrl && ImguiCompat::IsKeyPressed(Key1))
	{
		ZoomRequest = 4;
		ZoomRequestValue = 1.0f;
		return;
	}
	if ((bCtrl && ImguiCompat::IsSignPressed('=', true)) || ImguiCompat::IsKeyPressed(KeyKeypadAdd, true))
	{
		ZoomRequest = 1;
		return;
	}
	if ((bCtrl && ImguiCompat::IsSignPressed('-', true)) || ImguiCompat::IsKeyPressed(KeyKeypadSubtract, true))
	{
		ZoomRequest = 2;
		return;
	}
	if (bCtrl && ImguiCompat::IsLetterPressed('R'))
	{
		bShowRulers = !bShowRulers;
		return;
	}
	// Shift chooses which of the two switches is flipped: snapping with it, the grid without.
	if (bCtrl && ImguiCompat::IsSignPressed('\''))
	{
		(Io.KeyShift ? bSnap : bShowGrid) = !(Io.KeyShift ? bSnap : bShowGrid);
		return;
	}
	if (bCtrl && bSelected && ImguiCompat::IsLetterPressed('D'))
	{
		Pending.push_back(MakeChange(EPendingKind::Duplicate, Model.Selection));
		return;
	}
	if (bCtrl && bSelected && ImguiCompat::IsLetterPressed('C'))
	{
		Pending.push_back(MakeChange(EPendingKind::Copy, Model.Selection));
		return;
	}
	if (bCtrl && ImguiCompat::IsLetterPressed('V'))
	{
		// With nothing selected the paste goes to the root; a selected root is accepted as a
		// target as well.
		Pending.push_back(
		    MakeChange(EPendingKind::Paste, Selected != nullptr ? Model.Selection : Model.Document.Root.Name));
		return;
	}
	if (!bCtrl && !Io.KeyAlt && ImguiCompat::IsSignPressed('`'))
	{
		bHidePanels = !bHidePanels;
		return;
	}
	if (bSelected && (ImguiCompat::IsKeyPressed(KeyDelete) || ImguiCompat::IsKeyPressed(KeyBackspace)))
	{
		Pending.push_back(MakeChange(EPendingKind::Delete, Model.Selection));
		return;
	}
	if (ImguiCompat::IsKeyPressed(KeyEscape))
	{
		// Escape works in two steps: it first drops the active tool or an unfinished creation, and
		// clears the selection on the next press.
		if (Tool != EUiTool::Select || bCreating)
		{
			Tool = EUiTool::Select;
			bCreating = false;
		}
		else
		{
			Model.Selection.clear();
		}
		return;
	}
	if (bCtrl || Io.KeyAlt)
	{
		return;
	}
	const bool bArrow = ImguiCompat::IsKeyPressed(KeyRight, true) || ImguiCompat::IsKeyPressed(KeyLeft, true) ||
	                    ImguiCompat::IsKeyPressed(KeyDown, true) || ImguiCompat::IsKeyPressed(KeyUp, true);
	// An arrow key without a movable selection also lands here, where it matches no letter and
	// does nothing.
	if (!bArrow || !bSelected)
	{
		// Tool letters, the last of the table's order winning when several go down at once.
		static constexpr std::pair<char, EUiTool> Letters[] = {
		    {'V', EUiTool::Select},      {'H', EUiTool::Hand},     {'Z', EUiTool::Zoom},     {'M', EUiTool::Rectangle},
		    {'E', EUiTool::Ellipse},     {'G', EUiTool::Triangle}, {'D', EUiTool::Diamond},  {'L', EUiTool::Line},
		    {'R', EUiTool::Panel},       {'I', EUiTool::Image},    {'T', EUiTool::Text},     {'B', EUiTool::Button},
		    {'P', EUiTool::ProgressBar}, {'S', EUiTool::Slider},   {'C', EUiTool::Checkbox}, {'X', EUiTool::Crosshair},
		};
		for (const auto& [Letter, LetterTool] : Letters)
		{
			if (ImguiCompat::IsLetterPressed(Letter))
			{
				Tool = LetterTool;
				bCreating = false;
			}
		}
		return;
	}
	const float Step = Io.KeyShift ? 10.0f : 1.0f;
	glm::vec2 Move(0.0f);
	Move.x += ImguiCompat::IsKeyPressed(KeyRight, true) ? Step : 0.0f;
	Move.x -= ImguiCompat::IsKeyPressed(KeyLeft, true) ? Step : 0.0f;
	Move.y += ImguiCompat::IsKeyPressed(KeyDown, true) ? Step : 0.0f;
	Move.y -= ImguiCompat::IsKeyPressed(KeyUp, true) ? Step : 0.0f;
	const FUiWidget* Parent = Model.FindParent(Model.Selection);
	// Opposite arrows cancel out to a zero move, which makes no edit. Offsets are nudged just
	// under a parent with the Free layout; in other layouts the arrows do nothing.
	if (Move == glm::vec2(0.0f) || Parent == nullptr || Parent->Layout != EUiLayout::Free)
	{
		return;
	}
	Report(Model.EditWidget(
	    Model.Selection,
	    [Move](FUiWidget& Widget)
	    {
		    // Both corners move by the same amount, so the distance between the offsets is kept:
		    // 10..50 nudged by 10 becomes 20..60.
		    Widget.OffsetMin += Move;
		    Widget.OffsetMax += Move;
		    return FStatus::Success();
	    },
	    "nudge:" + Model.Selection));
}
