/*
 * Draws an export target's icon into an ImGui draw list from a table of shapes. Shape coordinates
 * are relative to the icon's centre and in units of its size, so one table serves every size.
 * Shapes are drawn in table order, later ones over earlier ones.
 */
#include "KorvoEditorUi/Export/PlatformIconDrawing.h"

#include "KorvoEditorUi/Export/ExportIcons.h"

#include <algorithm>
#include <vector>

void DrawPlatformIcon(ImDrawList* DrawList, EExportTarget Target, ImVec2 Centre, float Size, ImU32 Colour)
{
	// With Centre (100, 50) and Size 32, the point (-0.5, 0.25) lands at (84, 58).
	const auto Map = [&](FIconPoint Point)
	{
		return ImVec2(Centre.x + Size * Point.X, Centre.y + Size * Point.Y);
	};
	for (const FIconShape& Shape : GetPlatformIconShapes(Target))
	{
		// Keeps lines at least one pixel wide in small icons: 0.04 at size 16 would be 0.64 and
		// becomes 1.
		const float Thickness = std::max(1.0f, Shape.Thickness * Size);
		switch (Shape.Type)
		{
		case EIconShapeType::FilledRect:
			DrawList->AddRectFilled(Map(Shape.P0), Map(Shape.P1), Colour);
			break;
		case EIconShapeType::FilledCircle:
			// For both circle types P0 is the centre and P1.X holds the radius, scaled by Size but
			// not moved by Centre.
			DrawList->AddCircleFilled(Map(Shape.P0), Shape.P1.X * Size, Colour, 24);
			break;
		case EIconShapeType::Circle:
			DrawList->AddCircle(Map(Shape.P0), Shape.P1.X * Size, Colour, 32, Thickness);
			break;
		case EIconShapeType::Line:
			DrawList->AddLine(Map(Shape.P0), Map(Shape.P1), Colour, Thickness);
			break;
		case EIconShapeType::FilledTriangle:
			DrawList->AddTriangleFilled(Map(Shape.P0), Map(Shape.P1), Map(Shape.P2), Colour);
			break;
		case EIconShapeType::Rect:
			DrawList->AddRect(Map(Shape.P0), Map(Shape.P1), Colour, 0.0f, 0, Thickness);
			break;
		case EIconShapeType::FilledPolygon:
		{
			// Points holds x and y in turn, so there are twice as many floats as points.
			const std::span<const float> Coordinates(Shape.Points, static_cast<std::size_t>(Shape.PointCount) * 2);
			std::vector<ImVec2> Points;
			for (std::size_t Index = 0; Index + 1 < Coordinates.size(); Index += 2)
			{
				Points.push_back(Map({Coordinates[Index], Coordinates[Index + 1]}));
			}
			// The triangles come as index triples that count points, not floats, so they index the
			// mapped Points directly.
			const std::vector<std::uint32_t> Triangles = TriangulatePolygon(Coordinates);
			for (std::size_t Index = 0; Index + 2 < Triangles.size(); Index += 3)
			{
				DrawList->AddTriangleFilled(Points[Triangles[Index]], Points[Triangles[Index + 1]],
				                            Points[Triangles[Index + 2]], Colour);
			}
			// The outline hides the seams between the triangles.
			DrawList->AddPolyline(Points.data(), static_cast<int>(Points.size()), Colour, ImDrawFlags_Closed, 1.0f);
			break;
		}
		}
	}
}
