#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Screen/UiDrawEmit.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <glm/common.hpp>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float MinZoom = 0.05f;
constexpr float MaxZoom = 32.0f;
constexpr ImU32 ScreenBackground = IM_COL32(30, 32, 38, 255);
constexpr ImU32 ScreenBorder = IM_COL32(120, 125, 140, 255);
constexpr ImU32 GridColor = IM_COL32(255, 255, 255, 22);
constexpr ImU32 OutlineColor = IM_COL32(255, 255, 255, 28);
constexpr ImU32 HoveredColor = IM_COL32(255, 255, 255, 140);
constexpr ImU32 SelectionColor = IM_COL32(80, 190, 255, 255);
constexpr ImU32 HoveredHandleColor = IM_COL32(255, 255, 255, 255);
constexpr ImU32 HandleBorder = IM_COL32(10, 20, 30, 255);
constexpr ImU32 LabelBox = IM_COL32(20, 90, 140, 235);
constexpr float HandleX[8] = {0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
constexpr float HandleY[8] = {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f};

ImVec2 ToImVec(const glm::vec2& Value)
{
	return ImVec2(Value.x, Value.y);
}

glm::vec2 ToVec(const ImVec2& Value)
{
	return {Value.x, Value.y};
}

// The handle under the mouse: within 8 pixels on both axes, nearest first, ties to the lower one.
int FindHandle(const glm::vec2& RectMin, const glm::vec2& RectMax, const glm::vec2& Mouse, bool bFreeParent)
{
	int Found = -1;
	float Best = 128.0f;
	for (int Handle = 0; Handle < 8; ++Handle)
	{
		if (!bFreeParent && (Handle < 3 || Handle > 5))
		{
			continue;
		}
		const glm::vec2 Point = RectMin + (RectMax - RectMin) * glm::vec2(HandleX[Handle], HandleY[Handle]);
		const glm::vec2 Apart = glm::abs(Mouse - Point);
		const float Squared = Apart.x * Apart.x + Apart.y * Apart.y;
		if (Apart.x <= 8.0f && Apart.y <= 8.0f && Squared < Best)
		{
			Found = Handle;
			Best = Squared;
		}
	}
	return Found;
}

void DrawSizeLabel(ImDrawList* DrawList, const ImVec2& Point, const glm::vec2& Size)
{
	char Text[64];
	std::snprintf(Text, sizeof(Text), "%.0f x %.0f", static_cast<double>(Size.x), static_cast<double>(Size.y));
	const ImVec2 TextSize = ImGui::CalcTextSize(Text);
	const ImVec2 TextMin(std::round(Point.x - TextSize.x * 0.5f), Point.y + 6.0f);
	DrawList->AddRectFilled(ImVec2(TextMin.x - 4.0f, TextMin.y - 2.0f),
	                        ImVec2(TextMin.x + TextSize.x + 4.0f, TextMin.y + TextSize.y + 2.0f), LabelBox, 3.0f);
	DrawList->AddText(TextMin, IM_COL32_WHITE, Text);
}

ImGuiMouseCursor HandleCursor(int Handle)
{
	switch (Handle)
	{
	case 0:
	case 4:
		return ImGuiMouseCursor_ResizeNWSE;
	case 2:
	case 6:
		return ImGuiMouseCursor_ResizeNESW;
	case 1:
	case 5:
		return ImGuiMouseCursor_ResizeNS;
	default:
		return ImGuiMouseCursor_ResizeEW;
	}
}
} // namespace

float SnapCanvasDelta(float Edge, float Delta, float Step)
{
	if (Step > 1.0f)
	{
		return std::round((Edge + Delta) / Step) * Step - Edge;
	}
	return std::round(Delta);
}

void ApplyCanvasDrag(const FCanvasDrag& Drag, bool bFreeParent, const glm::vec2& Delta, FUiWidget& Widget)
{
	Widget.OffsetMin = Drag.StartOffsetMin;
	Widget.OffsetMax = Drag.StartOffsetMax;
	if (!Drag.bResize)
	{
		Widget.OffsetMin += Delta;
		Widget.OffsetMax += Delta;
		return;
	}
	const int H = Drag.Handle;
	if (!bFreeParent)
	{
		Widget.OffsetMax.x += (H == 3 || H == 4) ? Delta.x : 0.0f;
		Widget.OffsetMax.y += (H == 4 || H == 5) ? Delta.y : 0.0f;
		return;
	}
	Widget.OffsetMin.x += (H == 0 || H == 6 || H == 7) ? Delta.x : 0.0f;
	Widget.OffsetMax.x += (H == 2 || H == 3 || H == 4) ? Delta.x : 0.0f;
	Widget.OffsetMin.y += (H == 0 || H == 1 || H == 2) ? Delta.y : 0.0f;
	Widget.OffsetMax.y += (H == 4 || H == 5 || H == 6) ? Delta.y : 0.0f;
	if (std::fabs(Widget.AnchorMin.x - Widget.AnchorMax.x) < 0.000001f &&
	    Widget.OffsetMax.x < Widget.OffsetMin.x + 1.0f)
	{
		if (H >= 1 && H <= 5)
		{
			Widget.OffsetMax.x = Widget.OffsetMin.x + 1.0f;
		}
		else
		{
			Widget.OffsetMin.x = Widget.OffsetMax.x - 1.0f;
		}
	}
	if (std::fabs(Widget.AnchorMin.y - Widget.AnchorMax.y) < 0.000001f &&
	    Widget.OffsetMax.y < Widget.OffsetMin.y + 1.0f)
	{
		if (H >= 3 && H <= 7)
		{
			Widget.OffsetMax.y = Widget.OffsetMin.y + 1.0f;
		}
		else
		{
			Widget.OffsetMin.y = Widget.OffsetMax.y - 1.0f;
		}
	}
}

void FUiEditorPanel::DrawCanvas()
{
	const ImGuiIO& Io = ImGui::GetIO();
	const glm::vec2 Size = GetPreviewSize();
	ImVec2 Avail = ImGui::GetContentRegionAvail();
	Avail.y -= ImGui::GetTextLineHeightWithSpacing();
	if (Avail.x < 40.0f || Avail.y < 40.0f)
	{
		return;
	}
	const glm::vec2 CanvasMin = ToVec(ImGui::GetCursorScreenPos());
	const glm::vec2 AvailSize = ToVec(Avail);
	ImGui::InvisibleButton("##canvas", Avail, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
	const bool bHovered = ImGui::IsItemHovered();
	const bool bActive = ImGui::IsItemActive();
	const bool bActivated = ImGui::IsItemActivated();
	const glm::vec2 Mouse = ToVec(Io.MousePos);

	const float Fit = std::clamp(std::min((Avail.x - 28.0f) / Size.x, (Avail.y - 28.0f) / Size.y), MinZoom, MaxZoom);
	if (Size != FitSize)
	{
		bFitView = true;
		FitSize = Size;
	}
	if (bFitView)
	{
		Pan = glm::vec2(0.0f);
		Zoom = Fit;
	}
	const auto OriginFor = [&](float AtZoom)
	{
		return CanvasMin + (AvailSize - Size * AtZoom) * 0.5f + Pan;
	};
	if (bHovered && Io.MouseWheel != 0.0f)
	{
		// Zoom about the mouse: the layout point under it stays under it.
		const float NewZoom = std::clamp(Zoom * std::pow(1.15f, Io.MouseWheel), MinZoom, MaxZoom);
		const glm::vec2 Under = (Mouse - OriginFor(Zoom)) / Zoom;
		Zoom = NewZoom;
		Pan = Mouse - Under * NewZoom - (CanvasMin + (AvailSize - Size * NewZoom) * 0.5f);
		bFitView = false;
	}
	const glm::vec2 Origin = OriginFor(Zoom);
	FUiLayout Layout = ComputeUiLayout(Model.Document, Size);
	const float K = Layout.Scale * Zoom;
	const float MinimumHit = 8.0f / std::max(Zoom, MinZoom);
	const auto ToLayout = [&](const glm::vec2& Pixel)
	{
		return (Pixel - Origin) / K;
	};
	std::vector<const FUiWidget*> Widgets;
	CollectUiWidgets(Model.Document, Widgets);
	const auto IndexOf = [&](const std::string& Name) -> int
	{
		for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
		{
			if (Widgets[Index]->Name == Name)
			{
				return static_cast<int>(Index);
			}
		}
		return -1;
	};
	const auto IsFreeChild = [&](const std::string& Name)
	{
		const FUiWidget* Parent = Model.FindParent(Name);
		return Parent != nullptr && Parent->Layout == EUiLayout::Free;
	};

	// What the mouse is over.
	int Hovered = -1;
	const int SelectedIndex = IndexOf(Model.Selection);
	const bool bSelectedHasParent = SelectedIndex > 0 && Model.FindParent(Model.Selection) != nullptr;
	if (bHovered && bSelectedHasParent && static_cast<std::size_t>(SelectedIndex) < Layout.Rects.size())
	{
		const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(SelectedIndex)];
		Hovered = FindHandle(Origin + Rect.Min * K, Origin + Rect.Max * K, Mouse, IsFreeChild(Model.Selection));
	}

	// Pressing: a creation tool starts a rectangle, a handle resizes, a free widget moves, empty
	// space clears the selection.
	if (bActivated && ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		Drag = FCanvasDrag();
		if (IsCreationTool(Tool))
		{
			bCreating = true;
			CreateStart = ToLayout(Mouse);
		}
		else if (Hovered >= 0)
		{
			const FUiWidget* Widget = Model.Find(Model.Selection);
			const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(SelectedIndex)];
			Drag = {1,        true,     Hovered,     Model.Selection, Widget->OffsetMin, Widget->OffsetMax,
			        Rect.Min, Rect.Max, NextDragId++};
		}
		else
		{
			const std::string Picked = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
			if (Picked.empty())
			{
				Model.Selection.clear();
			}
			else
			{
				Model.Select(Picked);
				if (IsFreeChild(Picked))
				{
					const FUiWidget* Widget = Model.Find(Picked);
					const int Index = IndexOf(Picked);
					const FUiRect Rect = static_cast<std::size_t>(Index) < Layout.Rects.size()
					                         ? Layout.Rects[static_cast<std::size_t>(Index)]
					                         : FUiRect();
					Drag = {1,        false,    0,           Picked, Widget->OffsetMin, Widget->OffsetMax,
					        Rect.Min, Rect.Max, NextDragId++};
				}
			}
		}
	}
	if (bCreating && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		bCreating = false;
		CreateFromRectangle(Layout, CreateStart, ToLayout(Mouse));
		Tool = EUiTool::Select;
		Layout = ComputeUiLayout(Model.Document, Size);
		CollectUiWidgets(Model.Document, Widgets);
	}
	if (bHovered && Tool == EUiTool::Select && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
	{
		const std::string Picked = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
		if (!Picked.empty())
		{
			Model.Select(Picked);
			RequestWidgetScript(Picked);
		}
	}
	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
	{
		const std::string Picked = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
		if (!Picked.empty())
		{
			Model.Select(Picked);
		}
		ImGui::OpenPopup("##canvas_menu");
	}
	if (ImGui::BeginPopup("##canvas_menu"))
	{
		DrawWidgetMenu(Model.Find(Model.Selection) != nullptr ? Model.Selection : Model.Document.Root.Name);
		ImGui::Separator();
		if (ImGui::MenuItem("Grid", "Ctrl/Cmd+'", bShowGrid))
		{
			bShowGrid = !bShowGrid;
		}
		if (ImGui::MenuItem("Snap to Grid", "Ctrl/Cmd+Shift+'", bSnap))
		{
			bSnap = !bSnap;
		}
		ImGui::EndPopup();
	}

	// Moving and resizing: every frame re-applies the whole drag to the start offsets, merged
	// into one undo step by the drag's key.
	const ImVec2 DragDelta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
	if (Drag.Kind == 1 && bActive && ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
	    (DragDelta.x != 0.0f || DragDelta.y != 0.0f))
	{
		const float Step = ImguiCompat::IsShortcutModifierDown() == bSnap ? 1.0f : static_cast<float>(GridSize);
		const int H = Drag.Handle;
		const float EdgeX =
		    !Drag.bResize ? Drag.StartRectMin.x : ((H >= 1 && H <= 5) ? Drag.StartRectMax.x : Drag.StartRectMin.x);
		const float EdgeY =
		    !Drag.bResize ? Drag.StartRectMin.y : ((H >= 3 && H <= 7) ? Drag.StartRectMax.y : Drag.StartRectMin.y);
		const glm::vec2 Delta(SnapCanvasDelta(EdgeX, DragDelta.x / K, Step),
		                      SnapCanvasDelta(EdgeY, DragDelta.y / K, Step));
		if (Model.Find(Drag.Widget) != nullptr && Model.FindParent(Drag.Widget) != nullptr)
		{
			const bool bFree = IsFreeChild(Drag.Widget);
			const FCanvasDrag Gesture = Drag;
			Report(Model.EditWidget(
			    Drag.Widget,
			    [&Gesture, bFree, Delta](FUiWidget& Widget)
			    {
				    ApplyCanvasDrag(Gesture, bFree, Delta, Widget);
				    return FStatus::Success();
			    },
			    "drag:" + Drag.Widget + ":" + std::to_string(Drag.Id)));
			Layout = ComputeUiLayout(Model.Document, Size);
			CollectUiWidgets(Model.Document, Widgets);
		}
	}
	if (Drag.Kind == 1 && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		Drag = FCanvasDrag();
		Model.LastMergeKey.clear();
	}

	// Drawing.
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	const glm::vec2 ScreenMax = Origin + Size * Zoom;
	DrawList->PushClipRect(ToImVec(CanvasMin), ToImVec(CanvasMin + AvailSize), true);
	DrawList->AddRectFilled(ToImVec(Origin), ToImVec(ScreenMax), ScreenBackground);
	if (PreviewHost != nullptr)
	{
		const FUiDrawList List = BuildUiDrawList(Model.Document, Layout, FUiInteraction(), *PreviewHost);
		EmitUiDrawList(DrawList, List, *PreviewHost, ToImVec(Origin), Zoom, ToImVec(Origin), ToImVec(ScreenMax));
	}
	else
	{
		DrawList->AddText(ToImVec(Origin + glm::vec2(8.0f)), IM_COL32(200, 200, 200, 200),
		                  "No preview (no GPU renderer): outlines only.");
	}
	if (bShowGrid)
	{
		float Spacing = static_cast<float>(std::max(GridSize, 1)) * K;
		for (int Doubling = 0; Doubling < 12 && Spacing < 8.0f; ++Doubling)
		{
			Spacing *= 2.0f;
		}
		const glm::vec2 Low = glm::max(Origin, CanvasMin);
		const glm::vec2 High = glm::min(ScreenMax, CanvasMin + AvailSize);
		for (float X = Origin.x + std::ceil((Low.x - Origin.x) / Spacing) * Spacing; X <= High.x; X += Spacing)
		{
			DrawList->AddLine(ImVec2(std::round(X), Low.y), ImVec2(std::round(X), High.y), GridColor);
		}
		for (float Y = Origin.y + std::ceil((Low.y - Origin.y) / Spacing) * Spacing; Y <= High.y; Y += Spacing)
		{
			DrawList->AddLine(ImVec2(Low.x, std::round(Y)), ImVec2(High.x, std::round(Y)), GridColor);
		}
	}
	for (std::size_t Index = 1; Index < Layout.Rects.size(); ++Index)
	{
		const FUiRect& Rect = Layout.Rects[Index];
		if (Rect.Max.x > Rect.Min.x && Rect.Max.y > Rect.Min.y)
		{
			DrawList->AddRect(ToImVec(Origin + Rect.Min * K), ToImVec(Origin + Rect.Max * K), OutlineColor);
		}
	}
	if (bHovered && Drag.Kind == 0 && Hovered < 0)
	{
		const std::string Under = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
		const int Index = IndexOf(Under);
		if (!Under.empty() && Under != Model.Selection && static_cast<std::size_t>(Index) < Layout.Rects.size())
		{
			const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Index)];
			DrawList->AddRect(ToImVec(Origin + Rect.Min * K), ToImVec(Origin + Rect.Max * K), HoveredColor, 0.0f, 0,
			                  1.5f);
		}
	}
	const int Selected = IndexOf(Model.Selection);
	if (Selected >= 0 && static_cast<std::size_t>(Selected) < Layout.Rects.size())
	{
		const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Selected)];
		const glm::vec2 Min = Origin + Rect.Min * K;
		const glm::vec2 Max = Origin + Rect.Max * K;
		DrawList->AddRect(ToImVec(Min), ToImVec(Max), SelectionColor, 0.0f, 0, 2.0f);
		if (Model.FindParent(Model.Selection) != nullptr)
		{
			const bool bFree = IsFreeChild(Model.Selection);
			for (int Handle = 0; Handle < 8; ++Handle)
			{
				if (!bFree && (Handle < 3 || Handle > 5))
				{
					continue;
				}
				const glm::vec2 Point = Min + (Max - Min) * glm::vec2(HandleX[Handle], HandleY[Handle]);
				const ImVec2 A(Point.x - 4.0f, Point.y - 4.0f);
				const ImVec2 B(Point.x + 4.0f, Point.y + 4.0f);
				DrawList->AddRectFilled(A, B, Handle == Hovered ? HoveredHandleColor : SelectionColor);
				DrawList->AddRect(A, B, HandleBorder);
			}
		}
		if (Drag.Kind == 1)
		{
			DrawSizeLabel(DrawList, ImVec2((Min.x + Max.x) * 0.5f, Max.y), Rect.Max - Rect.Min);
		}
	}
	if (bCreating)
	{
		const FCreateRect Rect = GetCreateRect(CreateStart, ToLayout(Mouse));
		if (!Rect.bClick)
		{
			const glm::vec2 Min = Origin + Rect.Min * K;
			const glm::vec2 Max = Origin + Rect.Max * K;
			if (Tool == EUiTool::Line)
			{
				DrawList->AddLine(ToImVec(Rect.bFlip ? glm::vec2(Min.x, Max.y) : Min),
				                  ToImVec(Rect.bFlip ? glm::vec2(Max.x, Min.y) : Max), SelectionColor, 2.0f);
			}
			else
			{
				DrawList->AddRectFilled(ToImVec(Min), ToImVec(Max), IM_COL32(80, 190, 255, 40));
				DrawList->AddRect(ToImVec(Min), ToImVec(Max), SelectionColor, 0.0f, 0, 1.5f);
			}
			DrawSizeLabel(DrawList, ImVec2((Min.x + Max.x) * 0.5f, Max.y), Rect.Max - Rect.Min);
		}
	}
	DrawList->AddRect(ToImVec(Origin), ToImVec(ScreenMax), ScreenBorder);
	DrawList->PopClipRect();
	if (Hovered >= 0 || (Drag.Kind == 1 && Drag.bResize))
	{
		ImGui::SetMouseCursor(HandleCursor(Drag.Kind == 1 ? Drag.Handle : Hovered));
	}
	else if (Drag.Kind == 1)
	{
		ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
	}

	char Info[160];
	int Used = std::snprintf(Info, sizeof(Info), "%d%%", static_cast<int>(std::lround(100.0f * Zoom)));
	if (bHovered && Used > 0 && Used < static_cast<int>(sizeof(Info)))
	{
		const glm::vec2 Point = ToLayout(Mouse);
		Used += std::snprintf(Info + Used, sizeof(Info) - static_cast<std::size_t>(Used), "    x %.0f  y %.0f",
		                      static_cast<double>(Point.x), static_cast<double>(Point.y));
	}
	if (Selected >= 0 && static_cast<std::size_t>(Selected) < Layout.Rects.size() && Used > 0 &&
	    Used < static_cast<int>(sizeof(Info)))
	{
		const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Selected)];
		std::snprintf(Info + Used, sizeof(Info) - static_cast<std::size_t>(Used), "    %s: %.0f, %.0f   %.0f x %.0f",
		              Model.Selection.c_str(), static_cast<double>(Rect.Min.x), static_cast<double>(Rect.Min.y),
		              static_cast<double>(Rect.Max.x - Rect.Min.x), static_cast<double>(Rect.Max.y - Rect.Min.y));
	}
	ImGui::SetCursorScreenPos(ImVec2(CanvasMin.x, CanvasMin.y + Avail.y));
	ImGui::TextDisabled("%s", Info);
}
