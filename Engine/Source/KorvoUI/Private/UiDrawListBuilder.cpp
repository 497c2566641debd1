/*
 * Turns a laid-out widget tree into vertices, indices and draw commands in pixel coordinates, with
 * y growing downwards. BuildUiDrawList checks that layout and tree match, then one FBuilder walks
 * the tree in pre-order; for a visible widget it emits effects, the widget's look, its children
 * and last the focus frame, so later output lies over earlier output. Shapes are built as rings,
 * closed outlines whose last point joins the first, and paired rings need equal point counts.
 * Geometry ends up in AddQuad or FinishMesh, which extend the last command when texture and clip
 * agree. The walk depends on two pieces of shared state, the running widget index and the clip
 * stack.
 */
#include "KorvoUI/UiDrawList.h"

#include "KorvoUI/UiFontAtlas.h"
#include "KorvoUI/UiSystem.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
using FRing = std::vector<glm::vec2>;

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

glm::vec2 Round(const glm::vec2& Value)
{
	return {std::round(Value.x), std::round(Value.y)};
}
FUiRect Round(const FUiRect& Rect)
{
	return {Round(Rect.Min), Round(Rect.Max)};
}
float Width(const FUiRect& Rect)
{
	return Rect.Max.x - Rect.Min.x;
}
float Height(const FUiRect& Rect)
{
	return Rect.Max.y - Rect.Min.y;
}
float MinSide(const FUiRect& Rect)
{
	return std::min(Width(Rect), Height(Rect));
}
float Mix(float A, float B, float T)
{
	return A * (1.0f - T) + B * T;
}
glm::vec4 Mix(const glm::vec4& A, const glm::vec4& B, float T)
{
	return A * (1.0f - T) + B * T;
}
glm::vec4 Fade(const glm::vec4& Color, float Opacity)
{
	return {Color.r, Color.g, Color.b, Color.a * Opacity};
}

// Exact comparison is enough for merging commands, because an unchanged clip is copied from the
// same stack entry.
bool operator==(const FUiRect& A, const FUiRect& B)
{
	return A.Min == B.Min && A.Max == B.Max;
}

FUiRect Intersect(const FUiRect& A, const FUiRect& B)
{
	FUiRect Result;
	Result.Min = glm::max(A.Min, B.Min);
	Result.Max = glm::max(glm::min(A.Max, B.Max), Result.Min);
	return Result;
}

// Counts the widget itself too, so a leaf gives 1.
int CountWidgetsUnder(const FUiWidget& Widget)
{
	int Count = 1;
	for (const FUiWidget& Child : Widget.Children)
	{
		Count += CountWidgetsUnder(Child);
	}
	return Count;
}

// Segments for a quarter turn, growing with the square root of the radius: radius 16 gives 6. The
// floor of 2 also covers radius 0, and the cap of 32 bounds the vertex count of huge shapes.
int ArcSegments(float Radius)
{
	const float Segments = std::ceil(std::sqrt(std::max(Radius, 0.0f)) * 1.5f);
	return static_cast<int>(std::clamp(Segments, 2.0f, 32.0f));
}

// Shoelace sum. The sign tells the winding: positive for rings that run clockwise on screen,
// negative for a flipped triangle, whose points run the other way.
float RingArea(const FRing& Ring)
{
	float Sum = 0.0f;
	for (std::size_t Index = 0; Index < Ring.size(); ++Index)
	{
		const glm::vec2& P = Ring[Index];
		const glm::vec2& Q = Ring[(Index + 1) % Ring.size()];
		Sum = std::fma(P.x, Q.y, -Q.x * P.y) + Sum;
	}
	return 0.5f * Sum;
}

float Perimeter(const FRing& Ring)
{
	float Sum = 0.0f;
	for (std::size_t Index = 0; Index < Ring.size(); ++Index)
	{
		Sum += glm::length(Ring[(Index + 1) % Ring.size()] - Ring[Index]);
	}
	return Sum;
}

// Moves the outline outwards for a positive Distance and inwards for a negative one, keeping the
// point count so that the result can be paired with the input ring.
FRing OffsetRing(const FRing& Ring, float Distance)
{
	const std::size_t Count = Ring.size();
	// Corrects the edge normals for winding, so that they point outwards for a flipped triangle as
	// well.
	const float Sign = RingArea(Ring) >= 0.0f ? 1.0f : -1.0f;
	std::vector<glm::vec2> Normals(Count, glm::vec2(0.0f));
	glm::vec2 Centre(0.0f);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		const glm::vec2 Edge = Ring[(Index + 1) % Count] - Ring[Index];
		const float Length = glm::length(Edge);
		// Repeated points, as in a rectangle ring with radius 0, give edges without a direction.
		// Their normal stays zero and the neighbouring edge decides.
		if (Length > 1e-4f)
		{
			Normals[Index] = glm::vec2(Edge.y, -Edge.x) / Length * Sign;
		}
		Centre += Ring[Index];
	}
	Centre /= static_cast<float>(std::max<std::size_t>(Count, 1));
	FRing Result(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		const glm::vec2& Previous = Normals[(Index + Count - 1) % Count];
		glm::vec2 Mitre = Previous + Normals[Index];
		// When the two normals are both zero or cancel out, the direction from the centre stands
		// in. The small nudge avoids normalising a zero vector for a point that sits on the
		// centre.
		Mitre = glm::length(Mitre) > 1e-4f ? glm::normalize(Mitre)
		                                   : glm::normalize(Ring[Index] - Centre + glm::vec2(1e-4f, 1e-4f));
		const glm::vec2 Edge = (Normals[Index] != glm::vec2(0.0f)) ? Normals[Index] : Previous;
		// Dividing by the cosine moves the edges, not just the corner, by Distance: a square
		// corner travels about 1.41 times as far. The floor of 0.5 limits sharp corners to twice
		// the distance.
		Result[Index] = Ring[Index] + Mitre * (Distance / std::max(glm::dot(Mitre, Edge), 0.5f));
	}
	return Result;
}

// Builds the outline shrunk by Inset. The point count depends only on Shape and Segments, never on
// Inset or Radius, and the band functions rely on that to pair points by index. A negative Inset
// grows rectangles and ellipses, but leaves triangles and diamonds at their original size.
FRing MakeShapeRing(EUiShape Shape, const FUiRect& Rect, float Radius, bool bFlip, float Inset, int Segments)
{
	const glm::vec2 Centre = (Rect.Min + Rect.Max) * 0.5f;
	const glm::vec2 Half = (Rect.Max - Rect.Min) * 0.5f;
	FRing Ring;
	switch (Shape)
	{
	case EUiShape::Rectangle:
	case EUiShape::Line:
	{
		const glm::vec2 Lo = Rect.Min + Inset;
		// An inset larger than the rectangle collapses it to zero size and does not turn it inside
		// out.
		const glm::vec2 Hi = glm::max(Rect.Max - Inset, Lo);
		const glm::vec2 Size = Hi - Lo;
		// Reducing the radius with the inset keeps both arcs around the same centre: radius 10
		// with inset 4 gives 6, and with inset -5 gives 15.
		const float R = std::clamp(Radius - Inset, 0.0f, std::min(Size.x, Size.y) * 0.5f);
		// Arc centres in the order top right, bottom right, bottom left, top left. The first arc
		// starts at -90 degrees, straight up, so the ring runs clockwise.
		const glm::vec2 Corners[4] = {
		    {Hi.x - R, Lo.y + R}, {Hi.x - R, Hi.y - R}, {Lo.x + R, Hi.y - R}, {Lo.x + R, Lo.y + R}};
		Ring.reserve(static_cast<std::size_t>(4 * (Segments + 1)));
		for (int Corner = 0; Corner < 4; ++Corner)
		{
			// Both ends of the arc are included. With radius 0 the points coincide, but they stay
			// in the ring to keep the count at 4 * (Segments + 1).
			for (int Step = 0; Step <= Segments; ++Step)
			{
				const float Angle =
				    (static_cast<float>(Corner - 1) + static_cast<float>(Step) / static_cast<float>(Segments)) * 0.5f *
				    Pi;
				Ring.push_back(Corners[Corner] + glm::vec2(std::cos(Angle), std::sin(Angle)) * R);
			}
		}
		return Ring;
	}
	case EUiShape::Ellipse:
	{
		const glm::vec2 Radii = glm::max(Half - Inset, glm::vec2(0.0f));
		const int Count = 4 * Segments;
		Ring.reserve(static_cast<std::size_t>(Count));
		// Stops one step short of a full turn, because the ring closes itself and a repeated first
		// point would add an empty edge.
		for (int Index = 0; Index < Count; ++Index)
		{
			const float Angle = TwoPi * static_cast<float>(Index) / static_cast<float>(Count);
			Ring.push_back(Centre + glm::vec2(std::cos(Angle) * Radii.x, std::sin(Angle) * Radii.y));
		}
		return Ring;
	}
	case EUiShape::Triangle:
	case EUiShape::Diamond:
		break;
	}

	// Scaling towards the incentre moves the sides in by equal distances. A diamond's centre
	// already has that property; a triangle's must be worked out.
	glm::vec2 Incentre = Centre;
	if (Shape == EUiShape::Triangle)
	{
		const float Top = bFlip ? Rect.Max.y : Rect.Min.y;
		const float Base = bFlip ? Rect.Min.y : Rect.Max.y;
		Ring = {{Centre.x, Top}, {Rect.Max.x, Base}, {Rect.Min.x, Base}};
		const float A = glm::length(Ring[1] - Ring[2]);
		const float B = glm::length(Ring[0] - Ring[2]);
		const float C = glm::length(Ring[0] - Ring[1]);
		const float Sum = A + B + C;
		// Each corner is weighted by the length of the side opposite it. A triangle with no size
		// would divide by zero, so it uses the centre.
		Incentre = Sum > 0.0f ? (Ring[0] * A + Ring[1] * B + Ring[2] * C) / Sum : Centre;
	}
	else
	{
		Ring = {{Centre.x, Rect.Min.y}, {Rect.Max.x, Centre.y}, {Centre.x, Rect.Max.y}, {Rect.Min.x, Centre.y}};
	}
	if (Inset > 0.0f)
	{
		const float Around = Perimeter(Ring);
		// The inradius is twice the area over the perimeter. A 30 by 40 diamond has area 600 and
		// perimeter 100, so 12; an inset of 3 then scales by 0.75. An inset of 12 or more
		// collapses the points onto the incentre without changing their number.
		const float Inradius = Around > 0.0f ? std::fabs(RingArea(Ring)) * 2.0f / Around : 0.0f;
		const float Factor = Inradius > 0.0f ? std::max(0.0f, (Inradius - Inset) / Inradius) : 0.0f;
		for (glm::vec2& Point : Ring)
		{
			Point = Incentre + (Point - Incentre) * Factor;
		}
	}
	return Ring;
}

// Grow is the opposite of Inset: positive is outwards. Triangles and diamonds need OffsetRing to
// grow, since MakeShapeRing ignores a negative inset for them.
FRing MakeEffectRing(EUiShape Shape, const FUiRect& Rect, float Radius, bool bFlip, float Grow, int Segments)
{
	if ((Shape == EUiShape::Triangle || Shape == EUiShape::Diamond) && Grow > 0.0f)
	{
		return OffsetRing(MakeShapeRing(Shape, Rect, Radius, bFlip, 0.0f, Segments), Grow);
	}
	return MakeShapeRing(Shape, Rect, Radius, bFlip, -Grow, Segments);
}

// Lets shadow and glow through only for panels, images, buttons and shapes other than lines; on
// other types the flags have no effect.
bool HasEffects(const FUiWidget& Widget)
{
	const bool bType = Widget.Type == EUiWidgetType::Panel || Widget.Type == EUiWidgetType::Image ||
	                   Widget.Type == EUiWidgetType::Button ||
	                   (Widget.Type == EUiWidgetType::Shape && Widget.Shape != EUiShape::Line);
	return bType && (Widget.Shadow || Widget.Glow);
}

// Cuts the rectangle to the fraction T, starting from the side the direction names first. The
// filled length is rounded to whole pixels, so 101 pixels at 0.5 fill 51; at 0 the result is empty
// and AddQuad drops it.
FUiRect FillRect(const FUiRect& Rect, float T, EUiFillDirection Direction)
{
	FUiRect Fill = Rect;
	switch (Direction)
	{
	case EUiFillDirection::LeftToRight:
		Fill.Max.x = Rect.Min.x + std::round(Width(Rect) * T);
		break;
	case EUiFillDirection::RightToLeft:
		Fill.Min.x = Rect.Max.x - std::round(Width(Rect) * T);
		break;
	case EUiFillDirection::BottomToTop:
		Fill.Min.y = Rect.Max.y - std::round(Height(Rect) * T);
		break;
	case EUiFillDirection::TopToBottom:
		Fill.Max.y = Rect.Min.y + std::round(Height(Rect) * T);
		break;
	}
	return Fill;
}

// Position of the value within its range: 30 in 20..60 gives 0.25. Values outside the range stop
// at 0 or 1.
float FillFraction(const FUiWidget& Widget)
{
	return std::clamp((Widget.Value - Widget.Min) / (Widget.Max - Widget.Min), 0.0f, 1.0f);
}

// Serves a single walk: NextIndex starts at 0 and is never reset. It keeps references to the
// layout, interaction, resources and output list, which must outlive it.
class FBuilder
{
public:
	FBuilder(const FUiLayout& InLayout, const FUiInteraction& InInteraction, IUiResources& InResources,
	         FUiDrawList& Out)
	    : Layout(InLayout), Interaction(InInteraction), Resources(InResources), List(Out), Scale(InLayout.Scale)
	{
		// The whole view in pixels is the bottom entry. Visit pops only what it pushed, so Clip()
		// always has an entry to return.
		ClipStack.push_back(FUiRect{{0.0f, 0.0f}, Round(Layout.Size * Layout.Scale)});
	}

	void Visit(const FUiWidget& Widget, float ParentOpacity);

private:
	// The reference points into ClipStack, so it must not be held across a push or pop.
	const FUiRect& Clip() const { return ClipStack.back(); }

	void AddQuad(const FUiRect& Rect, glm::vec2 Uv0, glm::vec2 Uv1, const glm::vec4& Color, std::uint32_t Texture);
	// Texture 0 means plain colour and is shared with the ring meshes, so quads and meshes can
	// merge into one command.
	void Solid(const FUiRect& Rect, const glm::vec4& Color) { AddQuad(Rect, {0.0f, 0.0f}, {1.0f, 1.0f}, Color, 0); }
	std::uint32_t PushVertex(const glm::vec2& Point, const glm::vec4& Color);
	void FinishMesh(std::uint32_t Base, const std::vector<std::uint32_t>& LocalIndices);
	bool IsClipped(const FRing& Ring) const;
	void FillRing(const FRing& Ring, const glm::vec4& Color, bool bFeather);
	void FillFeathered(const FRing& Outer, const FRing& Inner, const glm::vec4& Color);
	void FillBand(const FRing& Outer, const FRing& Inner, const glm::vec4& Color, bool bFeatherOuter,
	              bool bFeatherInner);
	void FrameRect(const FUiRect& Rect, float Width, const glm::vec4& Color);
	void DrawShapeBody(EUiShape Shape, const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Fill,
	                   const glm::vec4& Border, bool bFill, bool bEdges);
	void DrawEffects(const FUiRect& Rect, const FUiWidget& Widget, float Opacity);
	void DrawLine(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color);
	void Picture(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color);
	void Background(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color, float Opacity);
	void DrawText(const FUiRect& Rect, const FUiWidget& Widget, float Opacity);
	void DrawCrosshair(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color);
	void DrawLook(const FUiRect& Rect, const FUiWidget& Widget, float Opacity, bool bHovered, bool bPressed,
	              float HoverBlend, float PressBlend);

	const FUiLayout& Layout;
	const FUiInteraction& Interaction;
	IUiResources& Resources;
	FUiDrawList& List;
	// Pixels per layout unit; widget measures such as radius and font size are multiplied by it
	// too.
	float Scale = 1.0f;
	std::vector<FUiRect> ClipStack;
	// Pre-order position of the next widget, used to index Layout.Rects and to match the hovered,
	// pressed and focused indices.
	int NextIndex = 0;
};

// Drops quads that are empty, inverted, transparent or wholly outside the clip. A quad partly
// outside is kept whole, and the clip stored in its command marks what may show.
void FBuilder::AddQuad(const FUiRect& Rect, glm::vec2 Uv0, glm::vec2 Uv1, const glm::vec4& Color, std::uint32_t Texture)
{
	if (Rect.Max.x <= Rect.Min.x || Rect.Max.y <= Rect.Min.y || Color.a <= 0.0f)
	{
		return;
	}
	const FUiRect& Current = Clip();
	if (Rect.Max.x <= Current.Min.x || Rect.Min.x >= Current.Max.x || Rect.Max.y <= Current.Min.y ||
	    Rect.Min.y >= Current.Max.y)
	{
		return;
	}
	const std::uint32_t First = static_cast<std::uint32_t>(List.Indices.size());
	const std::uint32_t Base = static_cast<std::uint32_t>(List.Vertices.size());
	const std::uint32_t Packed = PackUiColor(Color);
	List.Vertices.push_back(FUiVertex{{Rect.Min.x, Rect.Min.y}, {Uv0.x, Uv0.y}, Packed});
	List.Vertices.push_back(FUiVertex{{Rect.Max.x, Rect.Min.y}, {Uv1.x, Uv0.y}, Packed});
	List.Vertices.push_back(FUiVertex{{Rect.Max.x, Rect.Max.y}, {Uv1.x, Uv1.y}, Packed});
	List.Vertices.push_back(FUiVertex{{Rect.Min.x, Rect.Max.y}, {Uv0.x, Uv1.y}, Packed});
	// Two triangles that share the diagonal from top left to bottom right; with Base 8 the indices
	// are 8, 9, 10 and 8, 10, 11.
	for (const std::uint32_t Local : {0u, 1u, 2u, 0u, 2u, 3u})
	{
		List.Indices.push_back(Base + Local);
	}
	// Only the last command may grow, because its indices end exactly where the new ones were
	// added. Looking further back would also change the drawing order.
	if (!List.Commands.empty() && List.Commands.back().Texture == Texture && List.Commands.back().Clip == Current)
	{
		List.Commands.back().IndexCount += 6;
	}
	else
	{
		List.Commands.push_back(FUiDrawCommand{Texture, Current, First, 6});
	}
}

std::uint32_t FBuilder::PushVertex(const glm::vec2& Point, const glm::vec4& Color)
{
	List.Vertices.push_back(FUiVertex{Point, {0.0f, 0.0f}, PackUiColor(Color)});
	return static_cast<std::uint32_t>(List.Vertices.size() - 1);
}

// Base must be the vertex count taken before the mesh's first PushVertex, since the local indices
// count from there. Merges into the last command under the same rule as AddQuad, with texture 0.
void FBuilder::FinishMesh(std::uint32_t Base, const std::vector<std::uint32_t>& LocalIndices)
{
	const std::uint32_t First = static_cast<std::uint32_t>(List.Indices.size());
	for (const std::uint32_t Local : LocalIndices)
	{
		List.Indices.push_back(Base + Local);
	}
	const std::uint32_t Count = static_cast<std::uint32_t>(LocalIndices.size());
	if (!List.Commands.empty() && List.Commands.back().Texture == 0 && List.Commands.back().Clip == Clip())
	{
		List.Commands.back().IndexCount += Count;
	}
	else
	{
		List.Commands.push_back(FUiDrawCommand{0, Clip(), First, Count});
	}
}

// Tests the ring's bounding box against the clip. The ring must not be empty, so callers check its
// size first.
bool FBuilder::IsClipped(const FRing& Ring) const
{
	glm::vec2 Min = Ring.front();
	glm::vec2 Max = Ring.front();
	for (const glm::vec2& Point : Ring)
	{
		Min = glm::min(Min, Point);
		Max = glm::max(Max, Point);
	}
	const FUiRect& Current = Clip();
	// The margin of 2 pixels covers the feather: OffsetRing moves a point by at most twice its
	// distance, and the feather distance is 1.
	return Max.x + 2.0f <= Current.Min.x || Min.x - 2.0f >= Current.Max.x || Max.y + 2.0f <= Current.Min.y ||
	       Min.y - 2.0f >= Current.Max.y;
}

// Fills the ring as a fan around its average point, which suits the convex outlines made here. The
// optional feather adds a rim about one pixel wide outside the ring that fades to nothing and
// smooths the edge.
void FBuilder::FillRing(const FRing& Ring, const glm::vec4& Color, bool bFeather)
{
	// Written as a negated comparison so that a NaN alpha is rejected as well.
	if (Ring.size() <= 2 || !(Color.a > 0.0f) || IsClipped(Ring))
	{
		return;
	}
	const std::uint32_t Count = static_cast<std::uint32_t>(Ring.size());
	const std::uint32_t Base = static_cast<std::uint32_t>(List.Vertices.size());
	glm::vec2 Centroid(0.0f);
	for (const glm::vec2& Point : Ring)
	{
		Centroid += Point;
	}
	PushVertex(Centroid / static_cast<float>(Count), Color);
	for (const glm::vec2& Point : Ring)
	{
		PushVertex(Point, Color);
	}
	std::vector<std::uint32_t> Indices;
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		// Vertex 0 is the centre, so ring points start at 1. The modulo joins the last point back
		// to the first: with 4 points the final triangle is 0, 4, 1.
		Indices.insert(Indices.end(), {0u, Index + 1, ((Index + 1) % Count) + 1});
	}
	if (bFeather)
	{
		// Keeps the colour and clears only alpha, so the blend across the rim doesn't drift
		// towards black.
		const glm::vec4 Clear(Color.r, Color.g, Color.b, 0.0f);
		for (const glm::vec2& Point : OffsetRing(Ring, 1.0f))
		{
			PushVertex(Point, Clear);
		}
		for (std::uint32_t Index = 0; Index < Count; ++Index)
		{
			const std::uint32_t Next = (Index + 1) % Count;
			// Feather points follow the ring, so the partner of vertex Index + 1 is Count + Index
			// + 1.
			Indices.insert(Indices.end(),
			               {Index + 1, Next + 1, Count + Next + 1, Index + 1, Count + Next + 1, Count + Index + 1});
		}
	}
	FinishMesh(Base, Indices);
}

// Full colour inside Inner, fading to nothing at Outer. Both rings must come from the same shape
// and segment count; if their sizes differ, nothing is drawn.
void FBuilder::FillFeathered(const FRing& Outer, const FRing& Inner, const glm::vec4& Color)
{
	if (Outer.size() <= 2 || Outer.size() != Inner.size() || !(Color.a > 0.0f) || IsClipped(Outer))
	{
		return;
	}
	// Must come before Base is read, because it appends vertices of its own.
	FillRing(Inner, Color, false);
	const std::uint32_t Count = static_cast<std::uint32_t>(Outer.size());
	const std::uint32_t Base = static_cast<std::uint32_t>(List.Vertices.size());
	const glm::vec4 Clear(Color.r, Color.g, Color.b, 0.0f);
	for (const glm::vec2& Point : Inner)
	{
		PushVertex(Point, Color);
	}
	for (const glm::vec2& Point : Outer)
	{
		PushVertex(Point, Clear);
	}
	std::vector<std::uint32_t> Indices;
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		const std::uint32_t Next = (Index + 1) % Count;
		Indices.insert(Indices.end(), {Index, Next, Count + Next, Index, Count + Next, Count + Index});
	}
	FinishMesh(Base, Indices);
}

// Draws a solid strip between two paired rings, with an optional one-pixel fade on either side.
// Vertices are stored ring by ring: outer, inner, then the feathers that were asked for.
void FBuilder::FillBand(const FRing& Outer, const FRing& Inner, const glm::vec4& Color, bool bFeatherOuter,
                        bool bFeatherInner)
{
	if (Outer.size() <= 2 || Outer.size() != Inner.size() || !(Color.a > 0.0f) || IsClipped(Outer))
	{
		return;
	}
	const std::uint32_t Count = static_cast<std::uint32_t>(Outer.size());
	const std::uint32_t Base = static_cast<std::uint32_t>(List.Vertices.size());
	const glm::vec4 Clear(Color.r, Color.g, Color.b, 0.0f);
	std::vector<std::uint32_t> Indices;
	// Joins two rings given the local index of their first points, making two triangles for each
	// pair of neighbouring points.
	const auto Band = [&Indices, Count](std::uint32_t A, std::uint32_t B)
	{
		for (std::uint32_t Index = 0; Index < Count; ++Index)
		{
			const std::uint32_t Next = (Index + 1) % Count;
			Indices.insert(Indices.end(), {A + Index, A + Next, B + Next, A + Index, B + Next, B + Index});
		}
	};
	for (const glm::vec2& Point : Outer)
	{
		PushVertex(Point, Color);
	}
	for (const glm::vec2& Point : Inner)
	{
		PushVertex(Point, Color);
	}
	Band(0, Count);
	// First vertex of the next feather ring. With 4 points the inner feather starts at 12 if the
	// outer one exists and at 8 if not.
	std::uint32_t Next = 2 * Count;
	if (bFeatherOuter)
	{
		for (const glm::vec2& Point : OffsetRing(Outer, 1.0f))
		{
			PushVertex(Point, Clear);
		}
		Band(0, Next);
		Next += Count;
	}
	if (bFeatherInner)
	{
		// The negative distance puts this fade inside the hole, over whatever fill lies there.
		for (const glm::vec2& Point : OffsetRing(Inner, -1.0f))
		{
			PushVertex(Point, Clear);
		}
		Band(Count, Next);
	}
	FinishMesh(Base, Indices);
}

void FBuilder::FrameRect(const FUiRect& Rect, float FrameWidth, const glm::vec4& Color)
{
	// Half the short side is the limit, so opposite strips can meet but not overlap. A width of 0
	// draws nothing, which lets callers pass a missing border straight in.
	const float W = std::min(FrameWidth, MinSide(Rect) * 0.5f);
	if (!(W > 0.0f))
	{
		return;
	}
	Solid({{Rect.Min.x, Rect.Min.y}, {Rect.Max.x, Rect.Min.y + W}}, Color);
	Solid({{Rect.Min.x, Rect.Max.y - W}, {Rect.Max.x, Rect.Max.y}}, Color);
	// The side strips fit between the top and bottom ones, so a translucent colour isn't blended
	// twice in the corners.
	Solid({{Rect.Min.x, Rect.Min.y + W}, {Rect.Min.x + W, Rect.Max.y - W}}, Color);
	Solid({{Rect.Max.x - W, Rect.Min.y + W}, {Rect.Max.x, Rect.Max.y - W}}, Color);
}

// Chooses among three ways to draw: a soft fill, which leaves out the border; plain quads for a
// square-cornered rectangle; or ring meshes for the rest. bFill is off when a picture already
// covers the area, and bEdges is off for shadows, which ignore border and soft edge.
void FBuilder::DrawShapeBody(EUiShape Shape, const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Fill,
                             const glm::vec4& Border, bool bFill, bool bEdges)
{
	const float Side = MinSide(Rect);
	if (!(Side > 0.0f))
	{
		return;
	}
	const float Radius = Shape == EUiShape::Rectangle ? std::min(Widget.CornerRadius * Scale, Side * 0.5f) : 0.0f;
	const float Soft = bEdges ? std::min(Widget.SoftEdge * Scale, Side * 0.5f) : 0.0f;
	const int Segments = ArcSegments(Shape == EUiShape::Ellipse ? std::max(Width(Rect), Height(Rect)) * 0.5f : Radius);
	if (bFill && Soft > 0.0f)
	{
		FillFeathered(MakeEffectRing(Shape, Rect, Radius, Widget.Flip, 0.0f, Segments),
		              MakeEffectRing(Shape, Rect, Radius, Widget.Flip, -Soft, Segments), Fill);
		return;
	}
	// A border that was asked for is at least one pixel wide: 0.4 rounds to 0 and is raised to 1.
	// It is then limited to half the short side.
	float BorderWidth =
	    (bEdges && Widget.BorderWidth > 0.0f) ? std::max(1.0f, std::round(Widget.BorderWidth * Scale)) : 0.0f;
	BorderWidth = std::min(BorderWidth, Side * 0.5f);
	if (Shape == EUiShape::Rectangle && !(Radius > 0.0f))
	{
		if (bFill)
		{
			Solid(Rect, Fill);
		}
		FrameRect(Rect, BorderWidth, Border);
		return;
	}
	const FRing Outer = MakeShapeRing(Shape, Rect, Radius, Widget.Flip, 0.0f, Segments);
	if (BorderWidth > 0.0f && Border.a > 0.0f)
	{
		const FRing Inner = MakeShapeRing(Shape, Rect, Radius, Widget.Flip, BorderWidth, Segments);
		if (bFill)
		{
			// The fill stops at the inner ring so it can't show through a translucent border. It
			// needs no feather, because the band's inner fade covers the joint.
			FillRing(Inner, Fill, false);
		}
		FillBand(Outer, Inner, Border, true, true);
	}
	else if (bFill)
	{
		FillRing(Outer, Fill, true);
	}
}

// Draws the shadow first and the glow over it. Visit calls this before DrawLook, so both lie
// beneath the widget.
void FBuilder::DrawEffects(const FUiRect& Rect, const FUiWidget& Widget, float Opacity)
{
	const float Side = MinSide(Rect);
	if (!(Side > 0.0f))
	{
		return;
	}
	const EUiShape Shape = Widget.Type == EUiWidgetType::Shape ? Widget.Shape : EUiShape::Rectangle;
	// Uses the same limit as DrawShapeBody, so the effects follow the corners of the body.
	const float Radius = Shape == EUiShape::Rectangle ? std::min(Widget.CornerRadius * Scale, Side * 0.5f) : 0.0f;
	if (Widget.Shadow && Widget.ShadowColor.a > 0.0f)
	{
		const float Blur = Widget.ShadowBlur * Scale;
		// The blur straddles the shape's edge. A blur of 12 fades from 6 pixels outside to 6
		// inside; on a shape 8 pixels high the inner part stops at 4, where the shape has no more
		// room.
		const float Half = std::min(Blur * 0.5f, Side * 0.5f);
		const glm::vec2 Offset = Widget.ShadowOffset * Scale;
		const FUiRect ShadowRect{Rect.Min + Offset, Rect.Max + Offset};
		const glm::vec4 Color = Fade(Widget.ShadowColor, Opacity);
		if (Half > 0.0f)
		{
			// One segment count serves both rings; separate counts could differ, and FillFeathered
			// would then draw nothing.
			const int Segments = ArcSegments(std::max(Radius + Half, Half * 2.0f));
			FillFeathered(MakeEffectRing(Shape, ShadowRect, Radius, Widget.Flip, Blur * 0.5f, Segments),
			              MakeEffectRing(Shape, ShadowRect, Radius, Widget.Flip, -Half, Segments), Color);
		}
		else
		{
			// Without blur the shadow is a sharp copy of the body, with a transparent border
			// colour and edges turned off.
			DrawShapeBody(Shape, ShadowRect, Widget, Color, glm::vec4(0.0f), true, false);
		}
	}
	if (Widget.Glow && Widget.GlowColor.a > 0.0f && Widget.GlowSize > 0.0f)
	{
		const float Glow = Widget.GlowSize * Scale;
		const int Segments = ArcSegments(std::max(Radius + Glow, Glow));
		// The glow is solid across the shape and fades outwards from its edge, so it also shows
		// through a translucent body.
		FillFeathered(MakeEffectRing(Shape, Rect, Radius, Widget.Flip, Glow, Segments),
		              MakeEffectRing(Shape, Rect, Radius, Widget.Flip, 0.0f, Segments),
		              Fade(Widget.GlowColor, Opacity));
	}
}

// Draws a diagonal of the rectangle; Flip picks the one from bottom left to top right. A rectangle
// with no height or no width gives a straight line, drawn as a crisp quad on whole pixels.
void FBuilder::DrawLine(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color)
{
	const float Thickness = std::max(1.0f, std::round(Widget.Thickness * Scale));
	glm::vec2 A = Rect.Min;
	glm::vec2 B = Rect.Max;
	if (Widget.Flip)
	{
		A = {Rect.Min.x, Rect.Max.y};
		B = {Rect.Max.x, Rect.Min.y};
	}
	if (A.y == B.y)
	{
		// Thickness 3 at y 10 starts at 8.5, rounds to 9 and covers 9..12.
		const float Y0 = std::round(A.y - Thickness * 0.5f);
		Solid({{std::min(A.x, B.x), Y0}, {std::max(A.x, B.x), Y0 + Thickness}}, Color);
	}
	else if (A.x == B.x)
	{
		const float X0 = std::round(A.x - Thickness * 0.5f);
		Solid({{X0, std::min(A.y, B.y)}, {X0 + Thickness, std::max(A.y, B.y)}}, Color);
	}
	else
	{
		// The ends differ on both axes here. Coinciding ends went to the first branch as an empty
		// quad, so normalize never gets a zero vector.
		const glm::vec2 Direction = glm::normalize(B - A);
		const glm::vec2 Normal = glm::vec2(Direction.y, -Direction.x) * Thickness * 0.5f;
		FillRing({A + Normal, B + Normal, B - Normal, A - Normal}, Color, true);
	}
}

// Draws the image as one stretched quad, or as a nine-part grid when Slice is set: left, top,
// right and bottom margins in image pixels. Corners keep their proportions while edges and middle
// stretch. An image without a texture or size draws nothing.
void FBuilder::Picture(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color)
{
	if (Widget.Image.empty())
	{
		return;
	}
	const FUiImageInfo Info = Resources.GetImage(Widget.Image);
	if (Info.Texture == 0 || Info.Width == 0 || Info.Height == 0)
	{
		return;
	}
	const glm::vec4& Slice = Widget.Slice;
	if (!(Slice.x + Slice.y + Slice.z + Slice.w > 0.0f))
	{
		AddQuad(Rect, {0.0f, 0.0f}, {1.0f, 1.0f}, Color, Info.Texture);
		return;
	}
	const float W = static_cast<float>(Info.Width);
	const float H = static_cast<float>(Info.Height);
	const float Left = std::min(Slice.x, W);
	// The right margin gets only what the left one leaves: in a 64-pixel image, margins of 40 and
	// 40 become 40 and 24. Top and bottom work the same way.
	const float Right = std::min(Slice.z, W - Left);
	const float Top = std::min(Slice.y, H);
	const float Bottom = std::min(Slice.w, H - Top);
	float L = Left * Scale;
	float R = Right * Scale;
	float T = Top * Scale;
	float B = Bottom * Scale;
	// Margins too wide for the rectangle shrink together. Two of 30 in a width of 40 become 20
	// each, and AddQuad skips the empty middle column.
	if (Width(Rect) < L + R && L + R > 0.0f)
	{
		const float Factor = Width(Rect) / (L + R);
		L *= Factor;
		R *= Factor;
	}
	if (Height(Rect) < T + B && T + B > 0.0f)
	{
		const float Factor = Height(Rect) / (T + B);
		T *= Factor;
		B *= Factor;
	}
	const float Xs[4] = {Rect.Min.x, Rect.Min.x + L, Rect.Max.x - R, Rect.Max.x};
	const float Ys[4] = {Rect.Min.y, Rect.Min.y + T, Rect.Max.y - B, Rect.Max.y};
	// Texture coordinates use the unshrunk margins, so squeezed corners still show their whole
	// part of the image.
	const float Us[4] = {0.0f, Left / W, 1.0f - Right / W, 1.0f};
	const float Vs[4] = {0.0f, Top / H, 1.0f - Bottom / H, 1.0f};
	for (int Row = 0; Row < 3; ++Row)
	{
		for (int Column = 0; Column < 3; ++Column)
		{
			AddQuad({{Xs[Column], Ys[Row]}, {Xs[Column + 1], Ys[Row + 1]}}, {Us[Column], Vs[Row]},
			        {Us[Column + 1], Vs[Row + 1]}, Color, Info.Texture);
		}
	}
}

// Color arrives already faded; Opacity is passed along only for the border colour. Rounding,
// border and soft edge apply to panels and buttons alone.
void FBuilder::Background(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color, float Opacity)
{
	const bool bShaped = (Widget.Type == EUiWidgetType::Panel || Widget.Type == EUiWidgetType::Button) &&
	                     (Widget.CornerRadius > 0.0f || Widget.BorderWidth > 0.0f || Widget.SoftEdge > 0.0f);
	if (bShaped)
	{
		// The picture goes first so the border lies over it, and the body fill is turned off so it
		// doesn't cover the picture.
		Picture(Rect, Widget, Color);
		DrawShapeBody(EUiShape::Rectangle, Rect, Widget, Color, Fade(Widget.BorderColor, Opacity), Widget.Image.empty(),
		              true);
		return;
	}
	if (Widget.Image.empty())
	{
		Solid(Rect, Color);
	}
	else
	{
		Picture(Rect, Widget, Color);
	}
}

void FBuilder::DrawText(const FUiRect& Rect, const FUiWidget& Widget, float Opacity)
{
	if (Widget.Text.empty())
	{
		return;
	}
	// Glyphs come from an atlas made for a whole pixel size, so the scaled size is rounded and
	// kept within the supported range.
	const int PixelSize =
	    std::clamp(static_cast<int>(std::lround(Widget.FontSize * Scale)), MinUiFontPixelSize, MaxUiFontPixelSize);
	const FUiFontRef Font = Resources.GetFont(Widget.Font, PixelSize);
	if (!Font.Atlas)
	{
		return;
	}
	const FUiTextLayout Text = LayoutUiText(*Font.Atlas, Widget.Text, Width(Rect), Widget.Wrap, Widget.HAlign);
	// Negative when the text is taller than its box. Text 26 high in a box of 20 leaves -6, so
	// Middle shifts it by -3 and it sticks out equally above and below; Top still starts at the
	// box's edge. Rounding keeps the shift on whole pixels.
	const float Spare = Height(Rect) - Text.Size.y;
	float YOffset = 0.0f;
	if (Widget.VAlign == EUiVAlign::Middle)
	{
		YOffset = std::round(Spare * 0.5f);
	}
	else if (Widget.VAlign == EUiVAlign::Bottom)
	{
		YOffset = std::round(Spare);
	}
	const glm::vec4 Color = Fade(Widget.TextColor, Opacity);
	for (const FUiPlacedGlyph& Placed : Text.Glyphs)
	{
		const FUiGlyph& Glyph = *Placed.Glyph;
		if (!Glyph.HasPicture())
		{
			continue;
		}
		const glm::vec2 Origin = Rect.Min + glm::vec2(0.0f, YOffset) + Placed.Position;
		AddQuad({Origin + glm::vec2(Glyph.X0, Glyph.Y0), Origin + glm::vec2(Glyph.X1, Glyph.Y1)}, {Glyph.U0, Glyph.V0},
		        {Glyph.U1, Glyph.V1}, Color, Font.Texture);
	}
}

// Uses the rectangle only for its centre, rounded to a pixel; the arm sizes come from the widget
// and may reach outside the rectangle.
void FBuilder::DrawCrosshair(const FUiRect& Rect, const FUiWidget& Widget, const glm::vec4& Color)
{
	const glm::vec2 M = Round((Rect.Min + Rect.Max) * 0.5f);
	const float Gap = std::round(Widget.Gap * Scale);
	const float Len = std::max(1.0f, std::round(Widget.Length * Scale));
	// Half the thickness, since the arms extend by it on both sides of the centre. Thickness 2 at
	// scale 1 gives 1 and an arm 2 pixels wide, which is also the minimum.
	const float H = std::max(1.0f, std::round(Widget.Thickness * Scale * 0.5f));
	Solid({M + glm::vec2(-Gap - Len, -H), M + glm::vec2(-Gap, H)}, Color);
	Solid({M + glm::vec2(Gap, -H), M + glm::vec2(Gap + Len, H)}, Color);
	Solid({M + glm::vec2(-H, -Gap - Len), M + glm::vec2(H, -Gap)}, Color);
	Solid({M + glm::vec2(-H, Gap), M + glm::vec2(H, Gap + Len)}, Color);
	if (Widget.Dot)
	{
		Solid({M - glm::vec2(H, H), M + glm::vec2(H, H)}, Color);
	}
}

// Draws one widget without its children. The blend values matter only to buttons; sliders and
// checkboxes react to the two flags.
void FBuilder::DrawLook(const FUiRect& Rect, const FUiWidget& Widget, float Opacity, bool bHovered, bool bPressed,
                        float HoverBlend, float PressBlend)
{
	switch (Widget.Type)
	{
	case EUiWidgetType::Panel:
		Background(Rect, Widget, Fade(Widget.Color, Opacity), Opacity);
		break;
	case EUiWidgetType::Image:
		Picture(Rect, Widget, Fade(Widget.Color, Opacity));
		break;
	case EUiWidgetType::Text:
		Solid(Rect, Fade(Widget.Color, Opacity));
		DrawText(Rect, Widget, Opacity);
		break;
	case EUiWidgetType::Button:
	{
		// The press colour is mixed in last, so a full press shows PressedColor whatever the hover
		// blend is.
		const glm::vec4 Color =
		    Widget.Enabled ? Mix(Mix(Widget.Color, Widget.HoverColor, HoverBlend), Widget.PressedColor, PressBlend)
		                   : Widget.DisabledColor;
		Background(Rect, Widget, Fade(Color, Opacity), Opacity);
		const glm::vec4& P = Widget.Padding;
		const FUiRect TextRect{Rect.Min + glm::vec2(P.x, P.y) * Scale, Rect.Max - glm::vec2(P.z, P.w) * Scale};
		// Padding that uses up the width or height would leave an empty or inverted box, so the
		// label is skipped: 50 + 50 in a width of 100 draws no text.
		if ((P.x + P.z) * Scale < Width(Rect) && (P.y + P.w) * Scale < Height(Rect))
		{
			DrawText(TextRect, Widget, Opacity);
		}
		break;
	}
	case EUiWidgetType::ProgressBar:
		Background(Rect, Widget, Fade(Widget.Color, Opacity), Opacity);
		Solid(FillRect(Rect, FillFraction(Widget), Widget.Direction), Fade(Widget.FillColor, Opacity));
		break;
	case EUiWidgetType::Slider:
	{
		const float T = FillFraction(Widget);
		Background(Rect, Widget, Fade(Widget.Color, Opacity), Opacity);
		Solid(FillRect(Rect, T, EUiFillDirection::LeftToRight), Fade(Widget.FillColor, Opacity));
		// A third of the height, so a slider 24 pixels high gets a handle 8 wide.
		const float HandleWidth = std::max(2.0f, std::round(Height(Rect) / 3.0f));
		const float CentreX = Rect.Min.x + Width(Rect) * T;
		// Keeps the handle inside the track: at fraction 0 its centre sits on the left edge, and
		// the clamp moves it fully in. The inner max keeps the upper limit from falling below the
		// lower one, which std::clamp forbids, when the track is narrower than the handle.
		const float X = std::clamp(std::round(CentreX - HandleWidth * 0.5f), Rect.Min.x,
		                           std::max(Rect.Min.x, Rect.Max.x - HandleWidth));
		glm::vec4 Handle = bPressed ? glm::vec4(0.75f, 0.75f, 0.75f, 1.0f)
		                            : (bHovered ? glm::vec4(1.0f) : glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
		if (!Widget.Enabled)
		{
			Handle = Widget.DisabledColor;
		}
		Solid({{X, Rect.Min.y}, {X + HandleWidth, Rect.Max.y}}, Fade(Handle, Opacity));
		break;
	}
	case EUiWidgetType::Checkbox:
	{
		glm::vec4 Box = Widget.Enabled ? Widget.Color : Widget.DisabledColor;
		if (Widget.Enabled && (bHovered || bPressed))
		{
			const float Shift = bPressed ? -0.08f : 0.12f;
			// Shifts red, green and blue only; alpha stays, so hovering doesn't change how opaque
			// the box is.
			for (int Channel = 0; Channel < 3; ++Channel)
			{
				Box[Channel] = std::clamp(Box[Channel] + Shift, 0.0f, 1.0f);
			}
		}
		Background(Rect, Widget, Fade(Box, Opacity), Opacity);
		if (Widget.Checked)
		{
			// A quarter is left free on each side, so a 28-pixel box gets a 14-pixel mark.
			const glm::vec2 Inset = Round((Rect.Max - Rect.Min) * 0.25f);
			Solid({Rect.Min + Inset, Rect.Max - Inset}, Fade(Widget.FillColor, Opacity));
		}
		break;
	}
	case EUiWidgetType::Crosshair:
		DrawCrosshair(Rect, Widget, Fade(Widget.Color, Opacity));
		break;
	case EUiWidgetType::Shape:
		if (Widget.Shape == EUiShape::Line)
		{
			DrawLine(Rect, Widget, Fade(Widget.Color, Opacity));
		}
		else
		{
			DrawShapeBody(Widget.Shape, Rect, Widget, Fade(Widget.Color, Opacity), Fade(Widget.BorderColor, Opacity),
			              true, true);
		}
		break;
	}
}

// Draws the widget and its subtree. Calls must follow the order in which the layout stored its
// rectangles, as the index is simply counted up.
void FBuilder::Visit(const FUiWidget& Widget, float ParentOpacity)
{
	const int Index = NextIndex++;
	if (!Widget.Visible)
	{
		// A hidden widget hides its whole subtree, yet the descendants still own layout entries.
		// Skipping them keeps later siblings aligned: for a widget with 4 descendants the count is
		// 5, and 4 are added because the widget itself is already counted.
		NextIndex += CountWidgetsUnder(Widget) - 1;
		return;
	}
	const float Opacity = ParentOpacity * Widget.Opacity;
	const FUiRect& Laid = Layout.Rects[static_cast<std::size_t>(Index)];
	FUiRect Rect = Round(FUiRect{Laid.Min * Scale, Laid.Max * Scale});
	// Kept before the button's hover scaling, so the clip for children doesn't move while a button
	// grows or shrinks.
	const FUiRect LayoutRect = Rect;
	const bool bHovered = Index == Interaction.Hovered && Widget.Enabled;
	const bool bPressed = Index == Interaction.Pressed && Widget.Enabled;
	float HoverBlend = (bHovered || bPressed) ? 1.0f : 0.0f;
	float PressBlend = bPressed ? 1.0f : 0.0f;
	const std::size_t Slot = static_cast<std::size_t>(Index);
	if (Widget.Type == EUiWidgetType::Button)
	{
		// Animated blends are used only if both arrays reach this widget; otherwise the on/off
		// values above remain, so an empty array means no animation.
		if (Widget.Enabled && Slot < Interaction.HoverBlends.size() && Slot < Interaction.PressBlends.size())
		{
			HoverBlend = std::clamp(Interaction.HoverBlends[Slot], 0.0f, 1.0f);
			PressBlend = std::clamp(Interaction.PressBlends[Slot], 0.0f, 1.0f);
		}
		// Starts from size 1, moves towards the hover scale, then from there towards the pressed
		// scale. HoverScale 1.1 at half hover without a press gives 1.05.
		const float Size = Mix(Mix(1.0f, Widget.HoverScale, HoverBlend), Widget.PressedScale, PressBlend);
		if (Size != 1.0f)
		{
			const glm::vec2 Middle = (Rect.Min + Rect.Max) * 0.5f;
			Rect = Round(FUiRect{Middle + (Rect.Min - Middle) * Size, Middle + (Rect.Max - Middle) * Size});
		}
	}
	if (HasEffects(Widget))
	{
		DrawEffects(Rect, Widget, Opacity);
	}
	DrawLook(Rect, Widget, Opacity, bHovered, bPressed, HoverBlend, PressBlend);
	if (Widget.ClipChildren)
	{
		// Pushed after the widget's own drawing, so its shadow and glow aren't cut by its own
		// clip. Intersecting with the current clip means nested clips can only narrow it.
		ClipStack.push_back(Intersect(Clip(), LayoutRect));
	}
	for (const FUiWidget& Child : Widget.Children)
	{
		Visit(Child, Opacity);
	}
	if (Widget.ClipChildren)
	{
		// Has to balance the push above, or later siblings would inherit this clip.
		ClipStack.pop_back();
	}
	// Drawn after the children and the pop, so the frame lies over the content and is cut only by
	// the ancestors' clips. It follows the scaled rectangle of a button.
	if (Index == Interaction.Focused && IsUiWidgetInteractive(Widget.Type))
	{
		const float T = std::max(1.0f, std::round(2.0f * Scale));
		const glm::vec4 Color = Fade(glm::vec4(1.0f, 1.0f, 1.0f, 0.9f), Opacity);
		Solid({{Rect.Min.x, Rect.Min.y}, {Rect.Max.x, Rect.Min.y + T}}, Color);
		Solid({{Rect.Min.x, Rect.Max.y - T}, {Rect.Max.x, Rect.Max.y}}, Color);
		Solid({{Rect.Min.x, Rect.Min.y + T}, {Rect.Min.x + T, Rect.Max.y - T}}, Color);
		Solid({{Rect.Max.x - T, Rect.Min.y + T}, {Rect.Max.x, Rect.Max.y - T}}, Color);
	}
}
} // namespace

// Puts red in the lowest byte and alpha in the highest. Adding 0.5 before the cut to an integer
// rounds to nearest: 0.5 becomes 128, and 1.0 gives 255.5, which still fits as 255.
std::uint32_t PackUiColor(const glm::vec4& Color)
{
	std::uint32_t Packed = 0;
	for (int Channel = 0; Channel < 4; ++Channel)
	{
		const float Byte = std::fma(std::clamp(Color[Channel], 0.0f, 1.0f), 255.0f, 0.5f);
		Packed |= static_cast<std::uint32_t>(Byte) << (8 * Channel);
	}
	return Packed;
}

FUiDrawList BuildUiDrawList(const FUiDocument& Document, const FUiLayout& Layout, const FUiInteraction& Interaction,
                            IUiResources& Resources)
{
	FUiDrawList List;
	// Visit indexes the rectangles without a bounds check, so a layout computed for a tree of
	// another size yields an empty list.
	if (Layout.Rects.size() != static_cast<std::size_t>(CountUiWidgets(Document)))
	{
		return List;
	}
	FBuilder Builder(Layout, Interaction, Resources, List);
	Builder.Visit(Document.Root, 1.0f);
	return List;
}

// Appends From so that it draws after To. The two must be different lists, because To grows while
// From is being read.
void AppendUiDrawList(FUiDrawList& To, const FUiDrawList& From)
{
	const std::uint32_t VertexOffset = static_cast<std::uint32_t>(To.Vertices.size());
	const std::uint32_t IndexOffset = static_cast<std::uint32_t>(To.Indices.size());
	To.Vertices.insert(To.Vertices.end(), From.Vertices.begin(), From.Vertices.end());
	for (const std::uint32_t Index : From.Indices)
	{
		// Indices count from the start of their own list, so they shift by the vertices already
		// present: with 8 in To, index 2 becomes 10.
		To.Indices.push_back(Index + VertexOffset);
	}
	// Taken by value so that moving FirstIndex leaves From unchanged. Commands are kept separate
	// here even where texture and clip match.
	for (FUiDrawCommand Command : From.Commands)
	{
		Command.FirstIndex += IndexOffset;
		To.Commands.push_back(Command);
	}
}
