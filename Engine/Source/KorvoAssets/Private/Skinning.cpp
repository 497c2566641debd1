#include "KorvoAssets/Skinning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// The inner loops are written for the vectoriser: fixed trip counts over plain float arrays
// and no branches inside. Each vertex blends its four joints as sixteen floats and
// transforms four rows at once; normals and tangents are then normalised eight vertices at
// a time, one array per component. This file is built without errno for math functions, so
// the square roots vectorise too.

namespace
{
// The columns of a joint matrix's upper three rows, four floats each with the last zero:
// rotation and scale, then translation.
using FJointColumns = std::array<float, 16>;

FJointColumns ToColumns(const glm::mat4& Matrix)
{
	FJointColumns Columns{};
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 3; ++Row)
		{
			Columns[static_cast<std::size_t>(Column * 4 + Row)] = Matrix[Column][Row];
		}
	}
	return Columns;
}

constexpr FJointColumns IdentityColumns = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
constexpr FJointColumns ZeroColumns = {};

constexpr std::size_t LaneCount = 8;

// The normals and tangents of one block of vertices, each component in its own array, so
// that normalising them is a loop over lanes.
struct FSkinLanes
{
	float Normal[3][LaneCount];
	float Tangent[3][LaneCount];
	// All bits set where the normal or the tangent was long enough to normalise.
	std::uint32_t Normalised[2][LaneCount];
};

// Blends the joints of a block's vertices and transforms them: positions straight into the
// output, normals and tangents into the lanes. The joint table ends in the identity, used for
// unknown joints, and in zeros, used for slots without weight, so every slot blends one entry
// and the arithmetic has no branch. Lanes past the end of the range are left as they are.
void BlendLanes(const FSkinSource& Source, const std::vector<FJointColumns>& Table, std::size_t First,
                std::size_t Count, FSkinLanes& Lanes, FStaticVertex* Out)
{
	const std::size_t IdentityEntry = Table.size() - 2;
	const std::size_t ZeroEntry = Table.size() - 1;
	for (std::size_t Lane = 0; Lane < Count; ++Lane)
	{
		const glm::vec4& Weight = Source.Weights[First + Lane];
		const glm::u16vec4& Joint = Source.Joints[First + Lane];
		const float* Columns[4];
		for (int Slot = 0; Slot < 4; ++Slot)
		{
			const std::size_t Entry =
			    Weight[Slot] == 0.0f ? ZeroEntry : std::min<std::size_t>(Joint[Slot], IdentityEntry);
			Columns[Slot] = Table[Entry].data();
		}
		float Blend[16];
		for (std::size_t Element = 0; Element < 16; ++Element)
		{
			Blend[Element] = Weight[0] * Columns[0][Element] + Weight[1] * Columns[1][Element] +
			                 Weight[2] * Columns[2][Element] + Weight[3] * Columns[3][Element];
		}
		const FStaticVertex& In = Source.Vertices[First + Lane];
		const glm::vec3 P = In.Position;
		const glm::vec3 N = In.Normal;
		const glm::vec3 T = glm::vec3(In.Tangent);
		float Position[4];
		float Normal[4];
		float Tangent[4];
		for (std::size_t Row = 0; Row < 4; ++Row)
		{
			Position[Row] = Blend[Row] * P.x + Blend[4 + Row] * P.y + Blend[8 + Row] * P.z + Blend[12 + Row];
			Normal[Row] = Blend[Row] * N.x + Blend[4 + Row] * N.y + Blend[8 + Row] * N.z;
			Tangent[Row] = Blend[Row] * T.x + Blend[4 + Row] * T.y + Blend[8 + Row] * T.z;
		}
		FStaticVertex& Vertex = Out[Lane];
		Vertex.Position = glm::vec3(Position[0], Position[1], Position[2]);
		Vertex.UV = In.UV;
		for (std::size_t Axis = 0; Axis < 3; ++Axis)
		{
			Lanes.Normal[Axis][Lane] = Normal[Axis];
			Lanes.Tangent[Axis][Lane] = Tangent[Axis];
		}
	}
}

// Normalises a block's normals or tangents; one the blend collapsed (no weight at all) keeps
// its bind value. The field is a constant so that the compiler sees which arrays the loop
// reads and writes.
template <float (FSkinLanes::*Field)[3][LaneCount], std::size_t Set> void NormaliseLanes(FSkinLanes& Lanes)
{
	auto& Direction = Lanes.*Field;
	for (std::size_t Lane = 0; Lane < LaneCount; ++Lane)
	{
		const float X = Direction[0][Lane];
		const float Y = Direction[1][Lane];
		const float Z = Direction[2][Lane];
		const float Length = std::sqrt(X * X + Y * Y + Z * Z);
		Direction[0][Lane] = X / Length;
		Direction[1][Lane] = Y / Length;
		Direction[2][Lane] = Z / Length;
		Lanes.Normalised[Set][Lane] = 0u - static_cast<std::uint32_t>(Length > 1e-6f);
	}
}

void StoreLanes(const FSkinLanes& Lanes, const FStaticVertex* Vertices, std::size_t Count, FStaticVertex* Out)
{
	for (std::size_t Lane = 0; Lane < Count; ++Lane)
	{
		const FStaticVertex& In = Vertices[Lane];
		FStaticVertex& Vertex = Out[Lane];
		const glm::vec3 Normal(Lanes.Normal[0][Lane], Lanes.Normal[1][Lane], Lanes.Normal[2][Lane]);
		const glm::vec3 Tangent(Lanes.Tangent[0][Lane], Lanes.Tangent[1][Lane], Lanes.Tangent[2][Lane]);
		Vertex.Normal = Lanes.Normalised[0][Lane] != 0 ? Normal : In.Normal;
		Vertex.Tangent = Lanes.Normalised[1][Lane] != 0 ? glm::vec4(Tangent, In.Tangent.w) : In.Tangent;
	}
}

void SkinRange(const FSkinSource& Source, const std::vector<FJointColumns>& Table, std::size_t Begin, std::size_t End,
               std::vector<FStaticVertex>& OutVertices)
{
	FSkinLanes Lanes{};
	for (std::size_t First = Begin; First < End; First += LaneCount)
	{
		const std::size_t Count = std::min(LaneCount, End - First);
		BlendLanes(Source, Table, First, Count, Lanes, &OutVertices[First]);
		NormaliseLanes<&FSkinLanes::Normal, 0>(Lanes);
		NormaliseLanes<&FSkinLanes::Tangent, 1>(Lanes);
		StoreLanes(Lanes, &Source.Vertices[First], Count, &OutVertices[First]);
	}
}
} // namespace

std::size_t GetSkinningPartCount(std::size_t VertexCount, unsigned HardwareThreads)
{
	if (VertexCount < 16384)
	{
		return 1;
	}
	const std::size_t Threads = HardwareThreads < 2 ? 1 : std::min<std::size_t>(HardwareThreads, 8);
	return std::max<std::size_t>(1, std::min(Threads, VertexCount / 8192));
}

void SkinVertices(const FSkinSource& Source, std::span<const glm::mat4> JointMatrices,
                  std::vector<FStaticVertex>& OutVertices, FWorkerPool& Pool)
{
	const std::size_t Count = Source.Vertices.size();
	OutVertices.resize(Count);
	if (Source.Joints.size() != Count || Source.Weights.size() != Count)
	{
		std::copy(Source.Vertices.begin(), Source.Vertices.end(), OutVertices.begin());
		return;
	}
	std::vector<FJointColumns> Table;
	Table.reserve(JointMatrices.size() + 2);
	for (const glm::mat4& Matrix : JointMatrices)
	{
		Table.push_back(ToColumns(Matrix));
	}
	Table.push_back(IdentityColumns);
	Table.push_back(ZeroColumns);
	const std::size_t Parts = GetSkinningPartCount(Count, static_cast<unsigned>(Pool.GetWorkerCount() + 1));
	// Parts start on whole blocks, so only the last one ends in a partial block.
	const std::size_t PartSize = (Count + Parts - 1) / Parts;
	const std::size_t AlignedPartSize = (PartSize + LaneCount - 1) / LaneCount * LaneCount;
	Pool.ParallelFor(Parts,
	                 [&](std::size_t Part)
	                 {
		                 const std::size_t Begin = std::min(Count, AlignedPartSize * Part);
		                 const std::size_t End = std::min(Count, AlignedPartSize * (Part + 1));
		                 SkinRange(Source, Table, Begin, End, OutVertices);
	                 });
}
