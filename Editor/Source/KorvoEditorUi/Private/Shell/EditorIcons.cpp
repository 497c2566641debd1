/*
 * Draws the editor's icons as vector shapes through ImGui draw lists and builds square icon
 * buttons from them. DrawEditorIcon checks its input, prepares an FIconPainter with the centre,
 * size, stroke and faded colour, and passes it to DrawIconShapes, which holds one case per icon.
 * Simple shapes go straight through the painter; outlines of many points are gathered in an
 * FPointList first. Later shapes cover earlier ones, so the order of calls within a case is part
 * of the picture. EditorIconButton adds the click area, background and tooltip around the same
 * drawing.
 */
#include "KorvoEditorUi/Shell/EditorIcons.h"

#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
constexpr float Pi = 3.14159265358979f;

// Replaces the alpha instead of multiplying it. Alpha must be at most 255, which holds for the
// callers here because ScaleAlpha clamps its result.
ImU32 WithAlpha(ImU32 Color, unsigned Alpha)
{
	return (Color & ~IM_COL32_A_MASK) | (static_cast<ImU32>(Alpha) << IM_COL32_A_SHIFT);
}

unsigned AlphaOf(ImU32 Color)
{
	return (Color >> IM_COL32_A_SHIFT) & 0xFFu;
}

// Alpha times the style's global alpha, truncated, as every faded editor widget shows it.
unsigned ScaleAlpha(unsigned Alpha, float StyleAlpha)
{
	const float Scaled = static_cast<float>(Alpha) * StyleAlpha;
	// The clamp has to come before the cast, since converting a negative or too large float to
	// unsigned is undefined. Alpha 255 at a style alpha of 0.5 gives 127.5 and is cut to 127.
	return static_cast<unsigned>(std::clamp(Scaled, 0.0f, 255.0f));
}

// The icon geometry is written in fractions of the icon's size around its centre, y down.
// Each method is one draw-list call, so the shapes land in the table's order.
struct FIconPainter
{
	ImDrawList* List = nullptr;
	ImVec2 Centre;
	// The icon's full size in pixels; multiplying a fraction by it gives a pixel distance.
	float S = 0.0f;
	// The basic stroke width in pixels, already scaled, so shapes use multiples of it and never
	// multiply it by S.
	float T = 0.0f;
	// The icon colour with the style's alpha already applied. Shade keeps that alpha, so neither
	// may be faded a second time.
	ImU32 Col = 0;
	// Needed by Shadow, whose colour does not come from Col and so has to be faded on its own.
	float StyleAlpha = 1.0f;

	// Maps icon fractions to screen pixels: with Centre (100, 50) and S 20, P(0.5, -0.25) is (110,
	// 45). The edges of the icon's square lie at -0.5 and 0.5.
	ImVec2 P(float X, float Y) const { return ImVec2(Centre.x + X * S, Centre.y + Y * S); }
	ImU32 Shade(float Factor) const { return Brightness(Col, Factor); }
	ImU32 Shadow(unsigned Alpha) const { return IM_COL32(20, 22, 28, ScaleAlpha(Alpha, StyleAlpha)); }
	static ImU32 White(unsigned Alpha) { return IM_COL32(255, 255, 255, Alpha); }

	void Tri(ImVec2 A, ImVec2 B, ImVec2 C, ImU32 Color) const
	{
		List->AddTriangleFilled(P(A.x, A.y), P(B.x, B.y), P(C.x, C.y), Color);
	}
	void Quad(ImVec2 A, ImVec2 B, ImVec2 C, ImVec2 Pen, ImU32 Color) const
	{
		List->AddQuadFilled(P(A.x, A.y), P(B.x, B.y), P(C.x, C.y), P(Pen.x, Pen.y), Color);
	}
	// Width is in pixels here and in the other stroke methods, unlike the points, radii and
	// roundings, which are fractions of S.
	void QuadFrame(ImVec2 A, ImVec2 B, ImVec2 C, ImVec2 Pen, float Width, ImU32 Color) const
	{
		List->AddQuad(P(A.x, A.y), P(B.x, B.y), P(C.x, C.y), P(Pen.x, Pen.y), Color, Width);
	}
	void Rect(ImVec2 Min, ImVec2 Max, float Rounding, ImU32 Color) const
	{
		List->AddRectFilled(P(Min.x, Min.y), P(Max.x, Max.y), Color, Rounding * S);
	}
	void Frame(ImVec2 Min, ImVec2 Max, float Rounding, float Width, ImU32 Color) const
	{
		// The 0 is the flags argument, which leaves ImGui to round all four corners; the width has
		// to come after it.
		List->AddRect(P(Min.x, Min.y), P(Max.x, Max.y), Color, Rounding * S, 0, Width);
	}
	void Disc(ImVec2 At, float Radius, int Segments, ImU32 Color) const
	{
		List->AddCircleFilled(P(At.x, At.y), Radius * S, Color, Segments);
	}
	void Ring(ImVec2 At, float Radius, int Segments, float Width, ImU32 Color) const
	{
		List->AddCircle(P(At.x, At.y), Radius * S, Color, Segments, Width);
	}
	void Line(ImVec2 A, ImVec2 B, float Width, ImU32 Color) const
	{
		List->AddLine(P(A.x, A.y), P(B.x, B.y), Color, Width);
	}
	void QCurve(ImVec2 A, ImVec2 B, ImVec2 C, float Width, ImU32 Color) const
	{
		List->AddBezierQuadratic(P(A.x, A.y), P(B.x, B.y), P(C.x, C.y), Color, Width);
	}
	void CCurve(ImVec2 A, ImVec2 B, ImVec2 C, ImVec2 Pen, float Width, ImU32 Color) const
	{
		List->AddBezierCubic(P(A.x, A.y), P(B.x, B.y), P(C.x, C.y), P(Pen.x, Pen.y), Color, Width);
	}
};

// A few screen points built in place; the largest icon path has 29.
class FPointList
{
public:
	// Takes a point already in screen pixels, whereas AddIcon, AddArc and AddOval convert from
	// icon fractions. It does not check for room, so a path must stay within the 32 points of the
	// array.
	void Add(ImVec2 Point) { Points[Count++] = Point; }
	void AddIcon(const FIconPainter& Painter, std::initializer_list<ImVec2> IconPoints)
	{
		for (const ImVec2& Point : IconPoints)
		{
			Add(Painter.P(Point.x, Point.y));
		}
	}
	// Segments equal steps from A0 to A1 (radians, clockwise on screen), Segments + 1 points.
	void AddArc(const FIconPainter& Painter, ImVec2 At, float Radius, float A0, float A1, int Segments)
	{
		// Both ends are included, so 24 segments use 25 points. Segments must be above zero
		// because it divides below. From 0.4 to 5.2 in 24 segments, each step is 0.2 radians.
		for (int Step = 0; Step <= Segments; ++Step)
		{
			const float Angle = A0 + (A1 - A0) * static_cast<float>(Step) / static_cast<float>(Segments);
			Add(Painter.P(At.x + Radius * std::cos(Angle), At.y + Radius * std::sin(Angle)));
		}
	}
	void AddOval(const FIconPainter& Painter, ImVec2 At, ImVec2 Radii, int Segments)
	{
		// Stops before the full turn, as that point would repeat the first one; Fill and Loop
		// close the shape themselves. With 20 segments the points are 18 degrees apart.
		for (int Step = 0; Step < Segments; ++Step)
		{
			const float Angle = 2.0f * Pi * static_cast<float>(Step) / static_cast<float>(Segments);
			Add(Painter.P(At.x + Radii.x * std::cos(Angle), At.y + Radii.y * std::sin(Angle)));
		}
	}

	// ImGui fills convex outlines only, so a concave shape has to be split into several fills.
	void Fill(ImDrawList* List, ImU32 Color) const { List->AddConvexPolyFilled(Points, Count, Color); }
	void Path(ImDrawList* List, ImU32 Color, float Width) const
	{
		List->AddPolyline(Points, Count, Color, ImDrawFlags_None, Width);
	}
	void Loop(ImDrawList* List, ImU32 Color, float Width) const
	{
		List->AddPolyline(Points, Count, Color, ImDrawFlags_Closed, Width);
	}

private:
	ImVec2 Points[32];
	int Count = 0;
};

// Eight spokes between two radii at every 45 degrees, starting at +x and turning towards +y.
void DrawRays(const FIconPainter& Painter, float Inner, float Outer, float Width)
{
	// Inner and Outer are fractions of the icon's size, but Width is in pixels.
	for (int Ray = 0; Ray < 8; ++Ray)
	{
		const float Angle = static_cast<float>(Ray) * Pi / 4.0f;
		const ImVec2 Direction(std::cos(Angle), std::sin(Angle));
		Painter.Line(ImVec2(Direction.x * Inner, Direction.y * Inner), ImVec2(Direction.x * Outer, Direction.y * Outer),
		             Width, Painter.Col);
	}
}

// Expects an icon value that DrawEditorIcon has already checked. There is no default case, so a
// value without a case draws nothing.
void DrawIconShapes(const FIconPainter& Pen, EEditorIcon Icon)
{
	const float T = Pen.T;
	const ImU32 Col = Pen.Col;
	switch (Icon)
	{
	case EEditorIcon::Play:
		Pen.Tri({-0.28f, -0.38f}, {-0.28f, 0.38f}, {0.40f, 0.0f}, Col);
		break;
	case EEditorIcon::PlayFromHere:
		Pen.Tri({-0.04f, -0.34f}, {-0.04f, 0.34f}, {0.42f, 0.0f}, Col);
		Pen.Rect({-0.40f, -0.34f}, {-0.28f, 0.34f}, 0.03f, Col);
		Pen.Rect({-0.28f, -0.04f}, {-0.16f, 0.04f}, 0.0f, Col);
		break;
	case EEditorIcon::Pause:
		Pen.Rect({-0.28f, -0.34f}, {-0.08f, 0.34f}, 0.04f, Col);
		Pen.Rect({0.08f, -0.34f}, {0.28f, 0.34f}, 0.04f, Col);
		break;
	case EEditorIcon::Stop:
		Pen.Rect({-0.30f, -0.30f}, {0.30f, 0.30f}, 0.08f, Col);
		break;
	case EEditorIcon::Save:
		Pen.Rect({-0.36f, -0.36f}, {0.36f, 0.36f}, 0.10f, Col);
		Pen.Rect({-0.22f, -0.36f}, {0.16f, -0.10f}, 0.03f, Pen.Shadow(190));
		Pen.Rect({-0.22f, 0.04f}, {0.22f, 0.36f}, 0.03f, Pen.Shadow(120));
		break;
	case EEditorIcon::Settings:
		// The stroke is centred on the radius, so the ring covers 0.15 to 0.29 and the teeth from
		// 0.30 continue it. The widths follow S and not T, which keeps these proportions at small
		// sizes, where T stops shrinking.
		Pen.Ring({0.0f, 0.0f}, 0.22f, 20, 0.14f * Pen.S, Col);
		DrawRays(Pen, 0.30f, 0.40f, 0.13f * Pen.S);
		break;
	case EEditorIcon::FolderUp:
	{
		FPointList Arrow;
		Arrow.AddIcon(Pen, {{-0.26f, 0.12f}, {0.0f, -0.14f}, {0.26f, 0.12f}});
		Arrow.Path(Pen.List, Col, 1.4f * T);
		Pen.Line({0.0f, -0.14f}, {0.0f, 0.34f}, 1.4f * T, Col);
		break;
	}
	case EEditorIcon::Folder:
		// The tab reaches down to -0.10 while the body starts at -0.20, so the body drawn second
		// hides the tab's lower edge.
		Pen.Rect({-0.42f, -0.30f}, {-0.04f, -0.10f}, 0.05f, Pen.Shade(0.85f));
		Pen.Rect({-0.42f, -0.20f}, {0.42f, 0.32f}, 0.07f, Col);
		break;
	case EEditorIcon::File:
		Pen.Rect({-0.28f, -0.40f}, {0.28f, 0.40f}, 0.06f, Col);
		Pen.Tri({0.06f, -0.40f}, {0.28f, -0.18f}, {0.06f, -0.18f}, Pen.Shade(0.65f));
		break;
	case EEditorIcon::Model:
		// The three faces meet at (0, 0.02). Their shades, light on top and darkest on the right,
		// are what makes the flat quads read as a cube.
		Pen.Quad({0.0f, -0.42f}, {0.38f, -0.20f}, {0.0f, 0.02f}, {-0.38f, -0.20f}, Pen.Shade(1.2f));
		Pen.Quad({-0.38f, -0.20f}, {0.0f, 0.02f}, {0.0f, 0.44f}, {-0.38f, 0.22f}, Pen.Shade(0.85f));
		Pen.Quad({0.38f, -0.20f}, {0.0f, 0.02f}, {0.0f, 0.44f}, {0.38f, 0.22f}, Pen.Shade(0.6f));
		break;
	case EEditorIcon::Light:
		Pen.Disc({0.0f, 0.0f}, 0.17f, 16, Col);
		DrawRays(Pen, 0.27f, 0.42f, T);
		break;
	case EEditorIcon::Environment:
		Pen.Disc({0.10f, -0.12f}, 0.20f, 16, Col);
		Pen.Rect({-0.40f, 0.12f}, {0.40f, 0.30f}, 0.09f, Pen.Shade(0.7f));
		Pen.Disc({-0.16f, 0.12f}, 0.14f, 14, Pen.Shade(0.7f));
		break;
	case EEditorIcon::Sound:
		Pen.Rect({-0.34f, -0.14f}, {-0.14f, 0.14f}, 0.03f, Col);
		// The cone is a four-cornered shape cut into two triangles along a shared diagonal. It
		// starts at -0.16, inside the box that ends at -0.14, so no gap shows between them.
		Pen.Tri({-0.16f, -0.14f}, {0.08f, -0.34f}, {0.08f, 0.34f}, Col);
		Pen.Tri({-0.16f, 0.14f}, {-0.16f, -0.14f}, {0.08f, 0.34f}, Col);
		Pen.QCurve({0.18f, -0.14f}, {0.30f, 0.0f}, {0.18f, 0.14f}, T, Col);
		Pen.QCurve({0.26f, -0.28f}, {0.50f, 0.0f}, {0.26f, 0.28f}, T, Col);
		break;
	case EEditorIcon::Script:
	{
		// Each bracket needs its own list, since a path joins all its points and would draw a line
		// from one bracket to the other.
		FPointList Left;
		Left.AddIcon(Pen, {{-0.14f, -0.28f}, {-0.40f, 0.0f}, {-0.14f, 0.28f}});
		Left.Path(Pen.List, Col, 1.3f * T);
		FPointList Right;
		Right.AddIcon(Pen, {{0.14f, -0.28f}, {0.40f, 0.0f}, {0.14f, 0.28f}});
		Right.Path(Pen.List, Col, 1.3f * T);
		Pen.Line({0.08f, -0.30f}, {-0.08f, 0.30f}, 1.3f * T, Col);
		break;
	}
	case EEditorIcon::Physics:
		Pen.Disc({0.12f, 0.0f}, 0.24f, 18, Col);
		Pen.Line({-0.42f, -0.12f}, {-0.16f, -0.12f}, T, Pen.Shade(0.75f));
		Pen.Line({-0.36f, 0.04f}, {-0.16f, 0.04f}, T, Pen.Shade(0.75f));
		Pen.Line({-0.42f, 0.20f}, {-0.16f, 0.20f}, T, Pen.Shade(0.75f));
		break;
	case EEditorIcon::Image:
		Pen.Rect({-0.40f, -0.30f}, {0.40f, 0.30f}, 0.06f, Pen.Shade(0.55f));
		Pen.Tri({-0.34f, 0.26f}, {-0.08f, -0.08f}, {0.18f, 0.26f}, Col);
		Pen.Tri({0.02f, 0.26f}, {0.20f, 0.0f}, {0.36f, 0.26f}, Pen.Shade(0.8f));
		break;
	case EEditorIcon::Scene:
		Pen.Rect({-0.40f, -0.22f}, {0.40f, 0.34f}, 0.06f, Col);
		Pen.Rect({-0.40f, -0.38f}, {0.40f, -0.20f}, 0.04f, Pen.Shade(0.7f));
		Pen.Tri({-0.08f, -0.04f}, {-0.08f, 0.22f}, {0.16f, 0.09f}, Pen.Shadow(200));
		break;
	case EEditorIcon::Sea:
		// Each pass draws one wave in two curves. The second must start at (0.12, Y), where the
		// first ends, or the wave breaks.
		for (const float Y : {-0.24f, 0.0f, 0.24f})
		{
			Pen.CCurve({-0.42f, Y}, {-0.22f, Y - 0.16f}, {-0.06f, Y + 0.16f}, {0.12f, Y}, 1.3f * T, Col);
			Pen.QCurve({0.12f, Y}, {0.26f, Y - 0.10f}, {0.42f, Y}, 1.3f * T, Col);
		}
		break;
	case EEditorIcon::Entity:
		Pen.Disc({0.0f, 0.0f}, 0.26f, 18, Pen.Shade(0.8f));
		Pen.Ring({0.0f, 0.0f}, 0.26f, 18, T, Col);
		break;
	case EEditorIcon::Material:
		Pen.Disc({0.0f, 0.0f}, 0.36f, 24, Pen.Shade(0.7f));
		Pen.Disc({-0.12f, -0.12f}, 0.12f, 16, Col);
		break;
	case EEditorIcon::Camera:
		Pen.Rect({-0.42f, -0.22f}, {0.12f, 0.22f}, 0.05f, Col);
		Pen.Tri({0.16f, 0.0f}, {0.44f, -0.22f}, {0.44f, 0.22f}, Pen.Shade(0.8f));
		Pen.Disc({-0.15f, 0.0f}, 0.09f, 14, Pen.Shade(0.4f));
		break;
	case EEditorIcon::Select:
		Pen.Tri({-0.26f, -0.40f}, {-0.26f, 0.30f}, {0.38f, 0.02f}, Col);
		Pen.Tri({-0.26f, 0.30f}, {-0.04f, 0.14f}, {0.10f, 0.44f}, Pen.Shade(0.8f));
		break;
	case EEditorIcon::Terrain:
		Pen.Tri({-0.48f, 0.34f}, {-0.16f, -0.30f}, {0.18f, 0.34f}, Col);
		Pen.Tri({-0.02f, 0.34f}, {0.26f, -0.10f}, {0.50f, 0.34f}, Pen.Shade(0.7f));
		break;
	case EEditorIcon::Foliage:
		Pen.Rect({-0.06f, 0.14f}, {0.06f, 0.42f}, 0.0f, Pen.Shade(0.6f));
		Pen.Tri({-0.34f, 0.18f}, {0.0f, -0.20f}, {0.34f, 0.18f}, Col);
		Pen.Tri({-0.26f, -0.04f}, {0.0f, -0.42f}, {0.26f, -0.04f}, Pen.Shade(0.85f));
		break;
	case EEditorIcon::Modeling:
	{
		// The corners serve both the outline and the handles, so moving one moves its handle too.
		// They must stay convex for Fill, and the discs come last to sit on top of the lines.
		const ImVec2 Corners[] = {{-0.36f, 0.10f}, {-0.10f, -0.34f}, {0.38f, -0.16f}, {0.20f, 0.36f}};
		FPointList Shape;
		for (const ImVec2& Corner : Corners)
		{
			Shape.Add(Pen.P(Corner.x, Corner.y));
		}
		Shape.Fill(Pen.List, Pen.Shade(0.55f));
		Shape.Loop(Pen.List, Col, T);
		for (const ImVec2& Corner : Corners)
		{
			Pen.Disc(Corner, 0.07f, 10, FIconPainter::White(235));
		}
		break;
	}
	case EEditorIcon::MeshPaint:
		Pen.Line({0.36f, -0.38f}, {-0.04f, 0.04f}, 1.6f * T, Col);
		Pen.Tri({-0.04f, -0.02f}, {0.08f, 0.10f}, {-0.30f, 0.40f}, Pen.Shade(0.8f));
		Pen.Disc({-0.32f, 0.38f}, 0.09f, 12, IM_COL32(255, 120, 90, 255));
		break;
	case EEditorIcon::Animation:
		Pen.Line({-0.44f, 0.0f}, {0.44f, 0.0f}, T, Pen.Shade(0.7f));
		// The diamonds are 0.26 wide and 0.32 apart, which leaves 0.06 of the track visible
		// between them.
		for (const float X : {-0.32f, 0.0f, 0.32f})
		{
			Pen.Quad({X, -0.16f}, {X + 0.13f, 0.0f}, {X, 0.16f}, {X - 0.13f, 0.0f}, Col);
		}
		break;
	case EEditorIcon::Cylinder:
	{
		Pen.Rect({-0.30f, -0.26f}, {0.30f, 0.26f}, 0.0f, Pen.Shade(0.8f));
		// The lower oval has the same shade as the body, so the two merge into one side with a
		// rounded foot. The lighter top goes last to cover the body's straight upper edge.
		FPointList Bottom;
		Bottom.AddOval(Pen, {0.0f, 0.26f}, {0.30f, 0.13f}, 20);
		Bottom.Fill(Pen.List, Pen.Shade(0.8f));
		FPointList Top;
		Top.AddOval(Pen, {0.0f, -0.26f}, {0.30f, 0.13f}, 20);
		Top.Fill(Pen.List, Pen.Shade(1.2f));
		break;
	}
	case EEditorIcon::Cone:
	{
		Pen.Tri({0.0f, -0.44f}, {-0.32f, 0.26f}, {0.32f, 0.26f}, Pen.Shade(0.85f));
		FPointList Base;
		Base.AddOval(Pen, {0.0f, 0.26f}, {0.32f, 0.13f}, 20);
		Base.Fill(Pen.List, Pen.Shade(0.65f));
		break;
	}
	case EEditorIcon::Sphere:
		Pen.Disc({0.0f, 0.0f}, 0.38f, 28, Pen.Shade(0.75f));
		Pen.Disc({-0.12f, -0.12f}, 0.16f, 18, Pen.Shade(1.2f));
		break;
	case EEditorIcon::LinearStair:
		// Each step is 0.17 higher than the one before, all stand on 0.34, and the shade grows
		// with the height.
		Pen.Rect({-0.40f, 0.13f}, {-0.20f, 0.34f}, 0.0f, Pen.Shade(0.7f));
		Pen.Rect({-0.20f, -0.04f}, {0.0f, 0.34f}, 0.0f, Pen.Shade(0.8f));
		Pen.Rect({0.0f, -0.21f}, {0.20f, 0.34f}, 0.0f, Pen.Shade(0.9f));
		Pen.Rect({0.20f, -0.38f}, {0.40f, 0.34f}, 0.0f, Pen.Shade(1.0f));
		break;
	case EEditorIcon::CurvedStair:
		for (int Step = 0; Step < 4; ++Step)
		{
			// These angles turn upwards on screen, unlike the other arcs.
			const float A0 = (0.5f + 0.125f * static_cast<float>(Step)) * 3.14159f;
			// Treads start 0.125 of pi apart, about 0.393 radians, so a width of 0.38 leaves a
			// thin gap between them. The last one ends at about 3.13, just short of pi.
			const float A1 = A0 + 0.38f;
			const auto At = [&](float Radius, float Angle)
			{
				// Subtracting the sine makes growing angles go up the screen. For step 0 the outer
				// start, at a quarter turn and radius 0.62, lies at about (0.30, -0.32). The
				// result is in pixels, so it goes through Add and not AddIcon.
				return Pen.P(0.30f + Radius * std::cos(Angle), 0.30f - Radius * std::sin(Angle));
			};
			FPointList Tread;
			Tread.Add(At(0.30f, A0));
			Tread.Add(At(0.62f, A0));
			Tread.Add(At(0.62f, A1));
			Tread.Add(At(0.30f, A1));
			Tread.Fill(Pen.List, Pen.Shade(0.65f + 0.12f * static_cast<float>(Step)));
		}
		break;
	case EEditorIcon::SpiralStair:
		// The treads alternate sides and rise by 0.20. They begin at 0.04 from the middle, inside
		// the post's half width of 0.06, so they look attached to it.
		Pen.Rect({-0.06f, -0.40f}, {0.06f, 0.40f}, 0.0f, Pen.Shade(0.6f));
		Pen.Rect({-0.38f, 0.23f}, {-0.04f, 0.35f}, 0.02f, Col);
		Pen.Rect({0.04f, 0.03f}, {0.38f, 0.15f}, 0.02f, Col);
		Pen.Rect({-0.38f, -0.17f}, {-0.04f, -0.05f}, 0.02f, Col);
		Pen.Rect({0.04f, -0.37f}, {0.38f, -0.25f}, 0.02f, Col);
		break;
	case EEditorIcon::ReflectionProbe:
		Pen.Disc({0.0f, 0.0f}, 0.36f, 24, Pen.Shade(0.55f));
		Pen.Ring({0.0f, 0.0f}, 0.36f, 24, T, Col);
		Pen.Disc({-0.13f, -0.13f}, 0.09f, 12, FIconPainter::White(235));
		break;
	case EEditorIcon::NimbraVolume:
		Pen.Frame({-0.38f, -0.38f}, {0.38f, 0.38f}, 0.04f, T, Col);
		for (const ImVec2& At :
		     {ImVec2(-0.19f, -0.19f), ImVec2(-0.19f, 0.19f), ImVec2(0.19f, -0.19f), ImVec2(0.19f, 0.19f)})
		{
			Pen.Disc(At, 0.07f, 10, Col);
		}
		break;
	case EEditorIcon::Move:
		Pen.Line({-0.38f, 0.0f}, {0.38f, 0.0f}, T, Col);
		Pen.Line({0.0f, -0.38f}, {0.0f, 0.38f}, T, Col);
		// Each head spans 0.28 to 0.46 along its axis, so the shafts end inside the heads at 0.38
		// and their blunt ends stay hidden.
		Pen.Tri({0.46f, 0.0f}, {0.28f, -0.12f}, {0.28f, 0.12f}, Col);
		Pen.Tri({-0.46f, 0.0f}, {-0.28f, -0.12f}, {-0.28f, 0.12f}, Col);
		Pen.Tri({0.0f, -0.46f}, {-0.12f, -0.28f}, {0.12f, -0.28f}, Col);
		Pen.Tri({0.0f, 0.46f}, {-0.12f, 0.28f}, {0.12f, 0.28f}, Col);
		break;
	case EEditorIcon::Rotate:
	{
		FPointList Arc;
		// The arc covers 4.8 radians and leaves the upper right open, where the arrowhead sits
		// over its end.
		Arc.AddArc(Pen, {0.0f, 0.0f}, 0.30f, 0.4f, 5.2f, 24);
		Arc.Path(Pen.List, Col, 1.3f * T);
		Pen.Tri({0.30f, -0.40f}, {0.46f, -0.08f}, {0.12f, -0.12f}, Col);
		break;
	}
	case EEditorIcon::Scale:
		Pen.Frame({-0.40f, -0.04f}, {0.04f, 0.40f}, 0.0f, T, Col);
		Pen.Rect({-0.40f, 0.12f}, {-0.16f, 0.40f}, 0.0f, Pen.Shade(0.8f));
		Pen.Line({0.0f, 0.0f}, {0.34f, -0.34f}, 1.2f * T, Col);
		Pen.Tri({0.44f, -0.44f}, {0.18f, -0.40f}, {0.40f, -0.18f}, Col);
		break;
	case EEditorIcon::WorldSpace:
	{
		Pen.Ring({0.0f, 0.0f}, 0.38f, 24, T, Col);
		FPointList Meridian;
		// The oval is as tall as the ring's radius, so the meridian touches the circle at top and
		// bottom.
		Meridian.AddOval(Pen, {0.0f, 0.0f}, {0.16f, 0.38f}, 20);
		Meridian.Loop(Pen.List, Col, 0.8f * T);
		Pen.Line({-0.38f, 0.0f}, {0.38f, 0.0f}, 0.8f * T, Col);
		break;
	}
	case EEditorIcon::LocalSpace:
	{
		FPointList Outline;
		Outline.AddIcon(
		    Pen, {{0.0f, -0.42f}, {0.38f, -0.20f}, {0.38f, 0.22f}, {0.0f, 0.44f}, {-0.38f, 0.22f}, {-0.38f, -0.20f}});
		Outline.Loop(Pen.List, Col, T);
		// The three inner edges start from one point, (0, 0.02), and turn the six-sided outline
		// into a cube seen from a corner.
		Pen.Line({0.0f, 0.02f}, {0.0f, 0.44f}, 0.8f * T, Col);
		Pen.Line({0.0f, 0.02f}, {-0.38f, -0.20f}, 0.8f * T, Col);
		Pen.Line({0.0f, 0.02f}, {0.38f, -0.20f}, 0.8f * T, Col);
		break;
	}
	case EEditorIcon::View:
		Pen.QuadFrame({-0.16f, -0.30f}, {0.16f, -0.30f}, {0.44f, 0.34f}, {-0.44f, 0.34f}, T, Col);
		Pen.Line({0.0f, -0.30f}, {0.0f, 0.34f}, 0.7f * T, Col);
		// At y 0.02, halfway between -0.30 and 0.34, the sides are halfway between 0.16 and 0.44,
		// so the line has to end at 0.30 to meet them.
		Pen.Line({-0.30f, 0.02f}, {0.30f, 0.02f}, 0.7f * T, Col);
		break;
	case EEditorIcon::ViewLit:
	{
		Pen.Disc({0.0f, 0.0f}, 0.38f, 28, Pen.Shade(0.45f));
		FPointList Lit;
		// The arc spans 3.1 radians, just under half a turn. Fill closes it with a straight chord,
		// which gives a lit part at the upper left; the ring drawn afterwards covers the rim.
		Lit.AddArc(Pen, {0.0f, 0.0f}, 0.38f, 2.2f, 5.3f, 20);
		Lit.Fill(Pen.List, Col);
		Pen.Ring({0.0f, 0.0f}, 0.38f, 28, 0.8f * T, Col);
		break;
	}
	case EEditorIcon::ViewUnlit:
		Pen.Disc({0.0f, 0.0f}, 0.38f, 28, Col);
		break;
	case EEditorIcon::ViewNormals:
	{
		Pen.Disc({0.0f, 0.0f}, 0.38f, 28, IM_COL32(110, 120, 250, 255));
		FPointList Red;
		// Red runs from straight up to a little below the right, and green from the left to
		// straight up, so they share an edge. Adding the centre makes each arc a slice, and both
		// stay under half a turn and thus convex. The blue disc remains visible below them.
		Red.AddArc(Pen, {0.0f, 0.0f}, 0.38f, -1.57f, 0.4f, 12);
		Red.Add(Pen.P(0.0f, 0.0f));
		Red.Fill(Pen.List, IM_COL32(240, 90, 90, 255));
		FPointList Green;
		Green.AddArc(Pen, {0.0f, 0.0f}, 0.38f, -3.4f, -1.57f, 12);
		Green.Add(Pen.P(0.0f, 0.0f));
		Green.Fill(Pen.List, IM_COL32(100, 220, 120, 255));
		break;
	}
	case EEditorIcon::ViewWireframe:
	{
		const struct
		{
			float RadiusX;
			float RadiusY;
			float Width;
		} Loops[] = {{0.38f, 0.38f, 1.0f}, {0.16f, 0.38f, 0.8f}, {0.38f, 0.14f, 0.8f}};
		for (const auto& Ellipse : Loops)
		{
			FPointList Points;
			// 24 steps of 15 degrees make a full turn without repeating the first point. The three
			// loops are the outline, a narrow meridian and a flat equator.
			for (int Step = 0; Step < 24; ++Step)
			{
				const float Angle = static_cast<float>(Step) * 15.0f * Pi / 180.0f;
				Points.Add(Pen.P(Ellipse.RadiusX * std::cos(Angle), Ellipse.RadiusY * std::sin(Angle)));
			}
			Points.Loop(Pen.List, Col, Ellipse.Width * T);
		}
		break;
	}
	case EEditorIcon::Show:
		// A quadratic curve reaches only halfway to its middle control point here: the 0.52 gives
		// a lid 0.26 high, which leaves room for the pupil of radius 0.15.
		Pen.QCurve({-0.46f, 0.0f}, {0.0f, -0.52f}, {0.46f, 0.0f}, 1.2f * T, Col);
		Pen.QCurve({-0.46f, 0.0f}, {0.0f, 0.52f}, {0.46f, 0.0f}, 1.2f * T, Col);
		Pen.Disc({0.0f, 0.0f}, 0.15f, 16, Col);
		break;
	case EEditorIcon::SnapMove:
		Pen.Line({-0.36f, -0.42f}, {-0.36f, 0.42f}, 0.8f * T, Col);
		Pen.Line({-0.42f, -0.36f}, {0.42f, -0.36f}, 0.8f * T, Col);
		Pen.Line({0.0f, -0.42f}, {0.0f, 0.42f}, 0.8f * T, Col);
		Pen.Line({-0.42f, 0.0f}, {0.42f, 0.0f}, 0.8f * T, Col);
		Pen.Line({0.36f, -0.42f}, {0.36f, 0.42f}, 0.8f * T, Col);
		Pen.Line({-0.42f, 0.36f}, {0.42f, 0.36f}, 0.8f * T, Col);
		Pen.Disc({0.0f, 0.0f}, 0.10f, 12, IM_COL32(255, 200, 70, 255));
		break;
	case EEditorIcon::SnapTurn:
	{
		Pen.Line({-0.40f, 0.34f}, {0.42f, 0.34f}, T, Col);
		Pen.Line({-0.40f, 0.34f}, {0.30f, -0.30f}, T, Col);
		FPointList Arc;
		// The arc is centred on the corner where the two lines meet. It starts at -0.8, slightly
		// past the slanted line's angle of about -0.74, and ends on the flat line.
		Arc.AddArc(Pen, {-0.40f, 0.34f}, 0.34f, -0.8f, 0.0f, 10);
		Arc.Path(Pen.List, Col, 0.8f * T);
		break;
	}
	case EEditorIcon::SnapScale:
		Pen.Frame({-0.42f, -0.42f}, {0.42f, 0.42f}, 0.0f, 0.8f * T, Col);
		Pen.Rect({-0.42f, 0.0f}, {0.0f, 0.42f}, 0.0f, Col);
		break;
	case EEditorIcon::CameraSpeed:
	{
		FPointList Dial;
		// With y pointing down, going from pi to two pi passes over the top, so this is the upper
		// half of a dial. The needle below is about 0.40 long and stays inside its radius of 0.42.
		Dial.AddArc(Pen, {0.0f, 0.18f}, 0.42f, 3.14159f, 6.28318f, 20);
		Dial.Path(Pen.List, Col, 1.2f * T);
		Pen.Line({0.0f, 0.18f}, {0.26f, -0.12f}, 1.2f * T, Col);
		Pen.Disc({0.0f, 0.18f}, 0.07f, 10, Col);
		break;
	}
	case EEditorIcon::Maximize:
	case EEditorIcon::Restore:
	{
		// The entries are signs that mirror one corner mark into all four quarters.
		const ImVec2 Corners[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
		for (const ImVec2& Sign : Corners)
		{
			if (Icon == EEditorIcon::Maximize)
			{
				// The bend lies outside at 0.42 and the arms run inwards to 0.12. For the sign
				// (-1, 1) it is at (-0.42, 0.42), the lower left. Restore swaps the two distances,
				// so its bends point at the centre.
				const ImVec2 Corner(0.42f * Sign.x, 0.42f * Sign.y);
				Pen.Line({Corner.x, 0.12f * Sign.y}, Corner, 1.2f * T, Col);
				Pen.Line(Corner, {0.12f * Sign.x, Corner.y}, 1.2f * T, Col);
			}
			else
			{
				const ImVec2 Inner(0.12f * Sign.x, 0.12f * Sign.y);
				Pen.Line({Inner.x, 0.42f * Sign.y}, Inner, 1.2f * T, Col);
				Pen.Line({0.42f * Sign.x, Inner.y}, Inner, 1.2f * T, Col);
			}
		}
		break;
	}
	}
}
} // namespace

// Scales red, green and blue and leaves alpha alone, so shading a faded colour does not change its
// fade. Factors above 1 lighten until a channel is full: 240 at 1.2 would be 288 and is held at
// 255. Without the clamp the excess would spill into the next channel.
ImU32 Brightness(ImU32 Color, float Factor)
{
	const auto Scale = [&](unsigned Shift)
	{
		const float Value = static_cast<float>((Color >> Shift) & 0xFFu) * Factor;
		return static_cast<ImU32>(std::clamp(Value, 0.0f, 255.0f)) << Shift;
	};
	return Scale(IM_COL32_R_SHIFT) | Scale(IM_COL32_G_SHIFT) | Scale(IM_COL32_B_SHIFT) | (Color & IM_COL32_A_MASK);
}

void DrawEditorIcon(ImDrawList* DrawList, EEditorIcon Icon, ImVec2 Centre, float Size, ImU32 Color)
{
	const int Value = static_cast<int>(Icon);
	// Draws nothing for a null list or a value outside the enum. Testing the integer catches
	// values that were cast from unchecked numbers.
	if (DrawList == nullptr || Value < 0 || Value >= EditorIconCount)
	{
		return;
	}
	FIconPainter Painter;
	Painter.List = DrawList;
	Painter.Centre = Centre;
	Painter.S = Size;
	// The stroke follows the size but stays at 1.5 pixels or more, so small icons remain readable:
	// size 16 would give 1.44 and gets 1.5, while size 40 gets 3.6.
	Painter.T = std::max(0.09f * Size, 1.5f);
	Painter.StyleAlpha = ImGui::GetStyle().Alpha;
	Painter.Col = WithAlpha(Color, ScaleAlpha(AlphaOf(Color), Painter.StyleAlpha));
	DrawIconShapes(Painter, Icon);
}

bool EditorIconButton(const char* Id, EEditorIcon Icon, float Size, bool bSelected, ImU32 Color, const char* Tooltip)
{
	// Must be read before the button is submitted, because that moves the cursor on and the
	// background and icon would land in the wrong place.
	const ImVec2 Corner = ImGui::GetCursorScreenPos();
	const bool bPressed = ImGui::InvisibleButton(Id, ImVec2(Size, Size));
	// Both queries refer to the last submitted item, so they have to follow the button directly.
	const bool bHovered = ImGui::IsItemHovered();
	const bool bActive = ImGui::IsItemActive();

	const ImGuiStyle& Style = ImGui::GetStyle();
	bool bBackground = true;
	ImVec4 Background;
	// The order sets the priority: a held button looks pressed even when selected, and a selected
	// one keeps its accent while hovered.
	if (bActive)
	{
		Background = Style.Colors[ImGuiCol_ButtonActive];
	}
	else if (bSelected)
	{
		Background = EditorAccentColor();
		Background.w = 0.35f;
	}
	else if (bHovered)
	{
		Background = Style.Colors[ImGuiCol_ButtonHovered];
		Background.w = 1.0f;
	}
	else
	{
		bBackground = false;
	}

	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	if (bBackground)
	{
		const ImU32 Packed = ImGui::ColorConvertFloat4ToU32(Background);
		DrawList->AddRectFilled(Corner, ImVec2(Corner.x + Size, Corner.y + Size),
		                        WithAlpha(Packed, ScaleAlpha(AlphaOf(Packed), Style.Alpha)), Style.FrameRounding);
	}
	// Color is passed unfaded, since DrawEditorIcon applies the style's alpha itself. The icon
	// fills 62 percent of the button, about 15 of 24 pixels, and is drawn after the background to
	// stay on top.
	DrawEditorIcon(DrawList, Icon, ImVec2(Corner.x + Size * 0.5f, Corner.y + Size * 0.5f), Size * 0.62f, Color);

	if (Tooltip != nullptr && bHovered && !bActive)
	{
		// The text goes in as an argument and not as the format, so a percent sign in a tooltip is
		// shown as it is.
		ImGui::SetTooltip("%s", Tooltip);
	}
	return bPressed;
}

bool IsDeleteKeyPressed()
{
	// Backspace counts too, as the key marked delete on Mac keyboards reports itself as Backspace.
	return ImguiCompat::IsKeyPressed(GLFW_KEY_DELETE) || ImguiCompat::IsKeyPressed(GLFW_KEY_BACKSPACE);
}
