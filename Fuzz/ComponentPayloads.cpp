// Feeds arbitrary text to the readers of component payloads that scene files carry: terrain
// heights and weights, foliage copies and brush asset names. The first byte picks the reader
// (and for terrains the grid size); accepted payloads must keep their invariants: grids that
// fill their resolution, texels summing to 255, finite unit-length copies, brush meshes with
// finite positions and whole triangles.

#include "KorvoAssets/BrushModel.h"
#include "KorvoAssets/TerrainModel.h"
#include "KorvoCore/Brush.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainPaint.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// Aborts in every build, unlike assert, which NDEBUG removes, so the fuzzer records the input that
// broke a rule.
void Check(bool bHolds)
{
	if (!bHolds)
	{
		std::abort();
	}
}

void ReadHeights(std::uint8_t Selector, const std::string& Text)
{
	FTerrainComponent Component;
	// Selector is the first input byte divided by 4: byte 36 arrives as 9, and 9 % 8 gives the
	// smallest resolution plus 1.
	Component.Resolution = TerrainMinResolution + Selector % 8;
	Component.Heights = Text;
	const TResult<FHeightGrid> Grid = MakeHeightGrid(Component);
	if (!Grid)
	{
		return;
	}
	Check(Grid.Value.IsUsable());
	// Only lengths are compared, not the characters; an empty text passes whatever length its grid
	// encodes to.
	Check(EncodeTerrainHeights(Grid.Value.Samples).size() == Text.size() || Text.empty());
	const FStaticMeshData Mesh = GenerateTerrainMesh(Grid.Value);
	Check(Mesh.Vertices.size() == Grid.Value.Samples.size());
	float Distance = 0.0f;
	if (RaycastTerrain(Grid.Value, {1.0f, 100.0f, -2.0f}, {0.1f, -1.0f, 0.05f}, 500.0f, Distance))
	{
		Check(std::isfinite(Distance) && Distance >= 0.0f && Distance <= 500.0f);
	}
}

void ReadWeights(std::uint8_t Selector, const std::string& Text)
{
	FTerrainComponent Component;
	Component.WeightResolution = TerrainMinWeightResolution + Selector % 4;
	Component.Weights = Text;
	const TResult<FWeightGrid> Grid = MakeWeightGrid(Component);
	if (!Grid)
	{
		return;
	}
	for (std::size_t Offset = 0; Offset < Grid.Value.Texels.size(); Offset += 4)
	{
		const auto& T = Grid.Value.Texels;
		// Operands narrower than int are added as int, so 200 + 56 + 0 + 255 counts as 511 and
		// fails instead of wrapping to 255.
		Check(T[Offset] + T[Offset + 1] + T[Offset + 2] + T[Offset + 3] == 255);
	}
}

void ReadFoliage(const std::string& Text)
{
	const TResult<std::vector<FFoliageInstance>> Instances = DecodeFoliageInstances(Text);
	if (!Instances)
	{
		return;
	}
	Check(GetFoliageInstanceCount(Text) == Instances.Value.size());
	for (const FFoliageInstance& Instance : Instances.Value)
	{
		// A NaN length fails too, since comparisons with NaN are false; the margin allows for
		// float rounding.
		Check(std::abs(glm::length(Instance.Rotation) - 1.0f) < 1e-3f);
		Check(Instance.Scale >= FoliageMinScale && Instance.Scale <= FoliageMaxScale);
	}
}

void ReadBrush(const std::string& Text)
{
	// The prefix is supplied here, so the fuzzer need not discover it before its bytes reach the
	// fields behind it.
	const TResult<FBrushComponent> Brush = ParseBrushAsset("brush:" + Text);
	if (!Brush)
	{
		return;
	}
	const TResult<std::string> Name = MakeBrushAsset(Brush.Value);
	// A brush that was read must be nameable again; the new name is not compared with Text, which
	// may spell the same brush differently.
	Check(static_cast<bool>(Name));
	const FStaticMeshData Mesh = GenerateBrushMesh(Brush.Value);
	Check(Mesh.Indices.size() % 3 == 0);
	for (const std::uint32_t Index : Mesh.Indices)
	{
		Check(Index < Mesh.Vertices.size());
	}
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		Check(std::isfinite(Vertex.Position.x) && std::isfinite(Vertex.Position.y) && std::isfinite(Vertex.Position.z));
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	// Without this, Data[0] would read past the input and Size - 1 would wrap to a huge length.
	if (Size == 0)
	{
		return 0;
	}
	const std::uint8_t Selector = Data[0];
	const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
	// The remainder picks the reader and the quotient the grid size: byte 37 goes to ReadWeights
	// with 9, which adds 9 % 4 = 1 to the smallest weight resolution.
	switch (Selector % 4)
	{
	case 0:
		ReadHeights(Selector / 4, Text);
		break;
	case 1:
		ReadWeights(Selector / 4, Text);
		break;
	case 2:
		ReadFoliage(Text);
		break;
	default:
		ReadBrush(Text);
		break;
	}
	return 0;
}
