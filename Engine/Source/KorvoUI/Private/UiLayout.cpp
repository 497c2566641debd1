/*
 * Turns a widget tree into one rectangle per widget and finds which widget lies under a point.
 * ComputeUiLayout picks a scale, converts the surface size to layout units and walks the tree
 * depth first; PlaceWidget and PlaceChildren call each other, and the parent's rectangle bounds
 * the space for its children. Rectangles are stored in visiting order, parent before children, and
 * hidden widgets still take a slot. HitTestUi repeats that order with a counter, so a layout fits
 * only the tree shape it was computed from.
 */
#include "KorvoUI/UiLayout.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace
{
FUiRect ShrinkBy(const FUiRect& Rect, const glm::vec4& Padding)
{
	FUiRect Inner{Rect.Min + glm::vec2(Padding.x, Padding.y), Rect.Max - glm::vec2(Padding.z, Padding.w)};
	for (int Axis = 0; Axis < 2; ++Axis)
	{
		// Padding wider than the rectangle would turn it inside out, so the axis collapses to the
		// middle of the outer rectangle: 0 to 10 with 8 on both sides gives 8 and 2, hence 5 and
		// 5.
		if (Inner.Max[Axis] < Inner.Min[Axis])
		{
			const float Middle = (Rect.Min[Axis] + Rect.Max[Axis]) * 0.5f;
			Inner.Min[Axis] = Middle;
			Inner.Max[Axis] = Middle;
		}
	}
	return Inner;
}

FUiRect PlaceInFree(const FUiWidget& Child, const FUiRect& Inner)
{
	const glm::vec2 Size = Inner.Max - Inner.Min;
	FUiRect Rect{Inner.Min + Child.AnchorMin * Size + Child.OffsetMin,
	             Inner.Min + Child.AnchorMax * Size + Child.OffsetMax};
	Rect.Max = glm::max(Rect.Max, Rect.Min);
	return Rect;
}

float FixedLength(const FUiWidget& Widget, int Axis)
{
	const float Length = Widget.OffsetMax[Axis] - Widget.OffsetMin[Axis];
	return Length > 0.0f ? Length : 0.0f;
}

void PlaceWidget(const FUiWidget& Widget, const FUiRect& Rect, bool bHidden, std::vector<FUiRect>& OutRects);

void PlaceChildren(const FUiWidget& Widget, const FUiRect& Rect, bool bHidden, std::vector<FUiRect>& OutRects)
{
	const FUiRect Inner = ShrinkBy(Rect, Widget.Padding);
	const FUiRect Degenerate{Rect.Min, Rect.Min};
	// Below a hidden widget the layout kind no longer matters: the children get empty rectangles,
	// and placing them anyway keeps the indices aligned.
	if (Widget.Layout == EUiLayout::Free || bHidden)
	{
		for (const FUiWidget& Child : Widget.Children)
		{
			const bool bChildHidden = bHidden || !Child.Visible;
			PlaceWidget(Child, bChildHidden ? Degenerate : PlaceInFree(Child, Inner), bChildHidden, OutRects);
		}
		return;
	}

	const int Main = Widget.Layout == EUiLayout::Horizontal ? 0 : 1;
	const int Cross = 1 - Main;
	int VisibleCount = 0;
	float TotalWeight = 0.0f;
	float FixedTotal = 0.0f;
	for (const FUiWidget& Child : Widget.Children)
	{
		if (!Child.Visible)
		{
			continue;
		}
		++VisibleCount;
		if (Child.FlexWeight > 0.0f)
		{
			TotalWeight += Child.FlexWeight;
		}
		else
		{
			FixedTotal += FixedLength(Child, Main);
		}
	}
	const float Gaps = VisibleCount < 2 ? 0.0f : Widget.Spacing * static_cast<float>(VisibleCount - 1);
	const glm::vec2 InnerSize = Inner.GetSize();
	// Flexible children share what the fixed ones and the gaps leave. With 100 inside, one fixed
	// child of 30, spacing 5 and weights 1 and 3, Free is 60 and splits into 15 and 45. If the
	// fixed children overflow, the flexible ones get zero.
	const float Free = std::max(0.0f, InnerSize[Main] - FixedTotal - Gaps);
	float Cursor = Inner.Min[Main];
	for (const FUiWidget& Child : Widget.Children)
	{
		if (!Child.Visible)
		{
			PlaceWidget(Child, Degenerate, true, OutRects);
			continue;
		}
		const float Length = Child.FlexWeight > 0.0f ? Free * Child.FlexWeight / TotalWeight : FixedLength(Child, Main);
		float CrossSize = FixedLength(Child, Cross);
		float CrossPosition = Inner.Min[Cross];
		switch (Child.Align)
		{
		case EUiAlign::Start:
			break;
		case EUiAlign::Center:
			CrossPosition = std::fma(InnerSize[Cross] - CrossSize, 0.5f, Inner.Min[Cross]);
			break;
		case EUiAlign::End:
			CrossPosition = Inner.Min[Cross] + (InnerSize[Cross] - CrossSize);
			break;
		case EUiAlign::Stretch:
			CrossSize = InnerSize[Cross];
			break;
		}
		FUiRect ChildRect;
		ChildRect.Min[Main] = Cursor;
		ChildRect.Max[Main] = Cursor + Length;
		ChildRect.Min[Cross] = CrossPosition;
		ChildRect.Max[Cross] = CrossPosition + CrossSize;
		PlaceWidget(Child, ChildRect, false, OutRects);
		Cursor += Length + Widget.Spacing;
	}
}

void PlaceWidget(const FUiWidget& Widget, const FUiRect& Rect, bool bHidden, std::vector<FUiRect>& OutRects)
{
	OutRects.push_back(Rect);
	PlaceChildren(Widget, Rect, bHidden || !Widget.Visible, OutRects);
}

struct FHitWalk
{
	const FUiLayout& Layout;
	glm::vec2 Point;
	int NextIndex = 0;
	int Result = -1;

	void Hit(const FUiWidget& Widget, bool bClipped)
	{
		const int Index = NextIndex++;
		// Children of an invisible widget are still visited, as clipped, because NextIndex has to
		// advance past them.
		bool bChildrenClipped = true;
		if (Widget.Visible)
		{
			const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Index)];
			const bool bInside = Rect.Contains(Point);
			if (!bClipped && IsUiWidgetInteractive(Widget.Type) && Widget.Enabled && bInside)
			{
				// Later visits overwrite earlier ones, so the last match in tree order wins.
				Result = Index;
			}
			bChildrenClipped = bClipped || (Widget.ClipChildren && !bInside);
		}
		for (const FUiWidget& Child : Widget.Children)
		{
			Hit(Child, bChildrenClipped);
		}
	}
};
} // namespace

float ComputeUiScale(const FUiDocument& Document, const glm::vec2& SurfacePixels)
{
	if (Document.ScaleMode == EUiScaleMode::ConstantPixelSize || !(SurfacePixels.x > 0.0f) || !(SurfacePixels.y > 0.0f))
	{
		return 1.0f;
	}
	// Match 0 follows the width ratio alone and 1 the height ratio alone. A 3840 by 1080 surface
	// with a 1920 by 1080 reference and Match 0.5 gives the square root of 2 times 1, about 1.41.
	const float Scale = std::pow(SurfacePixels.x / Document.ReferenceSize.x, 1.0f - Document.Match) *
	                    std::pow(SurfacePixels.y / Document.ReferenceSize.y, Document.Match);
	return Scale > 0.0f && std::isfinite(Scale) ? Scale : 1.0f;
}

FUiLayout ComputeUiLayout(const FUiDocument& Document, const glm::vec2& SurfacePixels)
{
	FUiLayout Layout;
	Layout.Scale = ComputeUiScale(Document, SurfacePixels);
	Layout.Size = glm::max(SurfacePixels, glm::vec2(0.0f)) / Layout.Scale;
	Layout.Rects.reserve(static_cast<std::size_t>(CountUiWidgets(Document)));
	PlaceWidget(Document.Root, FUiRect{{0.0f, 0.0f}, Layout.Size}, !Document.Root.Visible, Layout.Rects);
	return Layout;
}

int HitTestUi(const FUiDocument& Document, const FUiLayout& Layout, const glm::vec2& Point)
{
	// A differing count means the layout was computed from another tree shape, so its indices
	// would not fit.
	if (Layout.Rects.size() != static_cast<std::size_t>(CountUiWidgets(Document)))
	{
		return -1;
	}
	FHitWalk Walk{Layout, Point};
	Walk.Hit(Document.Root, false);
	return Walk.Result;
}
