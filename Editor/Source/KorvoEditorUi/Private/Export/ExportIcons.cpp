/*
 * Holds the platform icons as constant shape tables and cuts polygon outlines into triangles. The
 * tables use coordinates centred on the origin, within -0.5 to 0.5 on both axes.
 * GetPlatformIconShapes hands out views of these tables without copying. TriangulatePolygon takes
 * points in the same flat x, y layout as the two outlines here and returns point indexes, three
 * per triangle.
 */
#include "KorvoEditorUi/Export/ExportIcons.h"

#include <array>

namespace
{
using EShape = EIconShapeType;

// Original artwork: an apple with a bite and a leaf.
constexpr std::array<float, 130> AppleBody{
    0.334f,  0.094f,  0.339f,  0.102f,  0.333f,  0.134f,  0.322f,  0.164f,  0.307f,  0.193f,  0.289f,  0.219f,  0.268f,
    0.242f,  0.245f,  0.263f,  0.220f,  0.280f,  0.193f,  0.295f,  0.167f,  0.307f,  0.140f,  0.316f,  0.112f,  0.323f,
    0.086f,  0.328f,  0.059f,  0.332f,  0.033f,  0.334f,  0.007f,  0.335f,  -0.020f, 0.335f,  -0.046f, 0.333f,  -0.072f,
    0.330f,  -0.099f, 0.326f,  -0.126f, 0.320f,  -0.153f, 0.312f,  -0.180f, 0.301f,  -0.207f, 0.288f,  -0.232f, 0.272f,
    -0.256f, 0.253f,  -0.279f, 0.231f,  -0.298f, 0.206f,  -0.315f, 0.179f,  -0.328f, 0.149f,  -0.337f, 0.118f,  -0.341f,
    0.086f,  -0.341f, 0.054f,  -0.337f, 0.022f,  -0.328f, -0.009f, -0.315f, -0.039f, -0.298f, -0.066f, -0.279f, -0.091f,
    -0.256f, -0.113f, -0.232f, -0.132f, -0.207f, -0.147f, -0.180f, -0.159f, -0.153f, -0.166f, -0.126f, -0.167f, -0.099f,
    -0.162f, -0.072f, -0.151f, -0.046f, -0.138f, -0.020f, -0.128f, 0.007f,  -0.125f, 0.033f,  -0.132f, 0.059f,  -0.144f,
    0.086f,  -0.157f, 0.112f,  -0.166f, 0.140f,  -0.167f, 0.167f,  -0.163f, 0.193f,  -0.154f, 0.220f,  -0.140f, 0.245f,
    -0.122f, 0.268f,  -0.102f, 0.273f,  -0.090f, 0.264f,  -0.075f, 0.251f,  -0.030f, 0.272f,  0.049f,  0.314f,  0.086f,
};
// The leaf lies at negative y, above the body, so y grows downwards in these tables.
constexpr std::array<float, 74> AppleLeaf{
    0.138f,  -0.418f, 0.142f,  -0.411f, 0.144f,  -0.403f, 0.143f,  -0.392f, 0.141f,  -0.381f, 0.135f,  -0.368f, 0.128f,
    -0.354f, 0.119f,  -0.339f, 0.107f,  -0.325f, 0.095f,  -0.312f, 0.082f,  -0.299f, 0.068f,  -0.287f, 0.053f,  -0.277f,
    0.039f,  -0.268f, 0.026f,  -0.262f, 0.013f,  -0.258f, 0.002f,  -0.256f, -0.007f, -0.257f, -0.015f, -0.260f, -0.020f,
    -0.265f, -0.023f, -0.273f, -0.024f, -0.282f, -0.022f, -0.293f, -0.018f, -0.306f, -0.012f, -0.319f, -0.003f, -0.333f,
    0.007f,  -0.348f, 0.019f,  -0.362f, 0.032f,  -0.375f, 0.045f,  -0.387f, 0.059f,  -0.399f, 0.074f,  -0.408f, 0.088f,
    -0.415f, 0.101f,  -0.421f, 0.112f,  -0.423f, 0.123f,  -0.424f, 0.131f,  -0.422f,
};

// Four equal panes: each side is 0.40 - 0.03 = 0.37 long, and the gap between panes is 0.06.
constexpr std::array<FIconShape, 4> WindowsShapes{{
    {EShape::FilledRect, {-0.40f, -0.40f}, {-0.03f, -0.03f}, {}, 0.0f, nullptr, 0},
    {EShape::FilledRect, {0.03f, -0.40f}, {0.40f, -0.03f}, {}, 0.0f, nullptr, 0},
    {EShape::FilledRect, {-0.40f, 0.03f}, {-0.03f, 0.40f}, {}, 0.0f, nullptr, 0},
    {EShape::FilledRect, {0.03f, 0.03f}, {0.40f, 0.40f}, {}, 0.0f, nullptr, 0},
}};

// The shapes point into the outline arrays, which live as long as the program. The count is in
// points, not floats, hence the division by 2: 130 floats are 65 points and 74 are 37.
constexpr std::array<FIconShape, 2> MacShapes{{
    {EShape::FilledPolygon, {}, {}, {}, 0.0f, AppleBody.data(), static_cast<std::int32_t>(AppleBody.size() / 2)},
    {EShape::FilledPolygon, {}, {}, {}, 0.0f, AppleLeaf.data(), static_cast<std::int32_t>(AppleLeaf.size() / 2)},
}};

// The dots sit on the ring of radius 0.30, 120 degrees apart: 0.26 and 0.15 are 0.30 times the
// cosine and sine of 30 degrees, rounded.
constexpr std::array<FIconShape, 4> UbuntuShapes{{
    {EShape::Circle, {0.0f, 0.0f}, {0.30f, 0.0f}, {}, 0.07f, nullptr, 0},
    {EShape::FilledCircle, {0.0f, -0.30f}, {0.09f, 0.0f}, {}, 0.0f, nullptr, 0},
    {EShape::FilledCircle, {0.26f, 0.15f}, {0.09f, 0.0f}, {}, 0.0f, nullptr, 0},
    {EShape::FilledCircle, {-0.26f, 0.15f}, {0.09f, 0.0f}, {}, 0.0f, nullptr, 0},
}};

// One symbol per quarter of the icon; the two lines together form the cross at the lower left.
constexpr std::array<FIconShape, 5> PlayStationShapes{{
    {EShape::FilledTriangle, {-0.22f, -0.36f}, {-0.08f, -0.10f}, {-0.36f, -0.10f}, 0.0f, nullptr, 0},
    {EShape::Circle, {0.22f, -0.22f}, {0.13f, 0.0f}, {}, 0.05f, nullptr, 0},
    {EShape::Line, {-0.34f, 0.10f}, {-0.10f, 0.34f}, {}, 0.05f, nullptr, 0},
    {EShape::Line, {-0.10f, 0.10f}, {-0.34f, 0.34f}, {}, 0.05f, nullptr, 0},
    {EShape::Rect, {0.10f, 0.10f}, {0.34f, 0.34f}, {}, 0.05f, nullptr, 0},
}};

constexpr std::array<FIconShape, 3> XboxShapes{{
    {EShape::Circle, {0.0f, 0.0f}, {0.40f, 0.0f}, {}, 0.06f, nullptr, 0},
    {EShape::Line, {-0.22f, -0.22f}, {0.22f, 0.22f}, {}, 0.09f, nullptr, 0},
    {EShape::Line, {0.22f, -0.22f}, {-0.22f, 0.22f}, {}, 0.09f, nullptr, 0},
}};

// The z part of the cross product. Its sign tells on which side of A the vector B lies, and it is
// zero when they are parallel.
double Cross(double Ax, double Ay, double Bx, double By)
{
	return Ax * By - Ay * Bx;
}
} // namespace

std::span<const FIconShape> GetPlatformIconShapes(EExportTarget Target)
{
	switch (Target)
	{
	case EExportTarget::Windows:
		return WindowsShapes;
	case EExportTarget::Mac:
		return MacShapes;
	case EExportTarget::Ubuntu:
		return UbuntuShapes;
	case EExportTarget::PlayStation:
		return PlayStationShapes;
	case EExportTarget::Xbox:
		return XboxShapes;
	}
	// Reached only for a value outside the enum, which gets an empty span.
	return {};
}

// Ear clipping: cuts off a convex corner that holds no other listed point, then repeats with the
// points left. The outline may run either way round and may have dents, and the triangles keep its
// direction. A clean outline of N points gives N - 2 triangles.
std::vector<std::uint32_t> TriangulatePolygon(std::span<const float> Coordinates)
{
	std::vector<std::uint32_t> Triangles;
	// An odd float at the end is ignored; fewer than three points give no triangles.
	const std::size_t Count = Coordinates.size() / 2;
	if (Count < 3)
	{
		return Triangles;
	}
	const auto X = [&](std::uint32_t Index)
	{
		return static_cast<double>(Coordinates[2 * Index]);
	};
	const auto Y = [&](std::uint32_t Index)
	{
		return static_cast<double>(Coordinates[2 * Index + 1]);
	};
	// The sum is twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0
	// = 2, and the same points in reverse give -2. Sign cancels that difference for the tests
	// below.
	double TwiceArea = 0.0;
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		const auto Next = static_cast<std::uint32_t>((Index + 1) % Count);
		TwiceArea += X(Index) * Y(Next) - X(Next) * Y(Index);
	}
	const double Sign = TwiceArea >= 0.0 ? 1.0 : -1.0;

	std::vector<std::uint32_t> Listed(Count);
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		Listed[Index] = Index;
	}
	// Positive when Point lies on the inner side of the edge From to To, zero when it is on the
	// line.
	const auto SideOf = [&](std::uint32_t From, std::uint32_t To, std::uint32_t Point)
	{
		return Sign * Cross(X(To) - X(From), Y(To) - Y(From), X(Point) - X(From), Y(Point) - Y(From));
	};
	while (Listed.size() > 3)
	{
		bool bClipped = false;
		for (std::size_t Position = 0; Position < Listed.size(); ++Position)
		{
			const std::uint32_t Prev = Listed[(Position + Listed.size() - 1) % Listed.size()];
			const std::uint32_t Cur = Listed[Position];
			const std::uint32_t Next = Listed[(Position + 1) % Listed.size()];
			// A dent or a straight corner is no ear: its triangle would lie outside the outline or
			// have no area.
			if (SideOf(Prev, Cur, Next) <= 0.0)
			{
				continue;
			}
			bool bBlocked = false;
			for (const std::uint32_t Other : Listed)
			{
				if (Other == Prev || Other == Cur || Other == Next)
				{
					continue;
				}
				// Zero counts as inside, so a point that only touches the triangle's border also
				// blocks the cut.
				if (SideOf(Prev, Cur, Other) >= 0.0 && SideOf(Cur, Next, Other) >= 0.0 &&
				    SideOf(Next, Prev, Other) >= 0.0)
				{
					bBlocked = true;
					break;
				}
			}
			if (bBlocked)
			{
				continue;
			}
			Triangles.insert(Triangles.end(), {Prev, Cur, Next});
			Listed.erase(Listed.begin() + static_cast<std::ptrdiff_t>(Position));
			bClipped = true;
			// The erase has shifted the positions, so the search starts again from the front of
			// the shorter list.
			break;
		}
		// Every round must remove one point, by a cut or by this drop, or the outer loop would
		// never end.
		if (!bClipped)
		{
			// Nothing left to clip (collinear or broken input): drop a point and go on.
			Listed.erase(Listed.begin());
		}
	}
	// The last three points are added without a test, so they can form a flat triangle.
	Triangles.insert(Triangles.end(), {Listed[0], Listed[1], Listed[2]});
	return Triangles;
}
