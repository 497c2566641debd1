#include "KorvoAssets/MeshProcessing.h"
#include "KorvoCore/FiniteVector.h"

#include "GeneratedVector.h"
#include "KorvoCore/WorkerPool.h"

#include <fmt/format.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

namespace
{
glm::vec3 AnyPerpendicular(const glm::vec3& Normal)
{
	const glm::vec3 Helper = std::abs(Normal.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
	return glm::normalize(glm::cross(Normal, Helper));
}

// Per-vertex sums of the triangles' tangents and bitangents, x y z and an unused lane. The
// arithmetic below runs on SSE lanes but is the same single-precision operations, in the same
// order, as the scalar glm code it replaced, so every tangent comes out bit for bit the same.
struct FTangentSums
{
	__m128 Tangent;
	__m128 Bitangent;
};

__m128 LoadVector3(const glm::vec3& Value)
{
	return _mm_setr_ps(Value.x, Value.y, Value.z, 0.0f);
}

// Orthogonalised against the normal (Gram-Schmidt), handedness from the bitangent sum.
void FinishTangent(FStaticVertex& Vertex, const FTangentSums& Sums)
{
	alignas(16) float TangentSum[4];
	alignas(16) float BitangentSum[4];
	_mm_store_ps(TangentSum, Sums.Tangent);
	_mm_store_ps(BitangentSum, Sums.Bitangent);
	const glm::vec3& N = Vertex.Normal;
	const glm::vec3 Summed(TangentSum[0], TangentSum[1], TangentSum[2]);
	glm::vec3 T = Summed - N * glm::dot(N, Summed);
	const float Length = glm::length(T);
	if (std::isfinite(Length) && Length > 1e-12f)
	{
		T /= Length;
		const glm::vec3 Bitangent(BitangentSum[0], BitangentSum[1], BitangentSum[2]);
		const float Handedness = glm::dot(glm::cross(N, T), Bitangent) < 0.0f ? -1.0f : 1.0f;
		Vertex.Tangent = glm::vec4(T, Handedness);
	}
	else
	{
		Vertex.Tangent = glm::vec4(AnyPerpendicular(N), 1.0f);
	}
}

// One vector per axis, a vertex per lane.
struct FLanes3
{
	__m128 X;
	__m128 Y;
	__m128 Z;
};

__m128 Select(__m128 Mask, __m128 IfSet, __m128 IfClear)
{
	return _mm_or_ps(_mm_and_ps(Mask, IfSet), _mm_andnot_ps(Mask, IfClear));
}

FLanes3 LoadFourNormals(const FStaticVertex* Vertices)
{
	const auto Axis = [Vertices](int Index)
	{
		return _mm_setr_ps(Vertices[0].Normal[Index], Vertices[1].Normal[Index], Vertices[2].Normal[Index],
		                   Vertices[3].Normal[Index]);
	};
	return {Axis(0), Axis(1), Axis(2)};
}

// AnyPerpendicular per lane: the normal crossed with the x axis, or with y when nearly along x.
FLanes3 AnyPerpendicularFour(const FLanes3& N)
{
	const __m128 Zero = _mm_setzero_ps();
	const __m128 One = _mm_set1_ps(1.0f);
	const __m128 AbsNx = _mm_andnot_ps(_mm_set1_ps(-0.0f), N.X);
	const __m128 AlongX = _mm_cmplt_ps(AbsNx, _mm_set1_ps(0.9f));
	const __m128 Hx = Select(AlongX, One, Zero);
	const __m128 Hy = Select(AlongX, Zero, One);
	const __m128 Hz = Zero;
	const __m128 Px = N.Y * Hz - Hy * N.Z;
	const __m128 Py = N.Z * Hx - Hz * N.X;
	const __m128 Pz = N.X * Hy - Hx * N.Y;
	const __m128 Scale = One / _mm_sqrt_ps(Px * Px + Py * Py + Pz * Pz);
	return {Px * Scale, Py * Scale, Pz * Scale};
}

void StoreFourTangents(FStaticVertex* Vertices, __m128 X, __m128 Y, __m128 Z, __m128 W)
{
	alignas(16) float Out[4][4];
	_mm_store_ps(Out[0], X);
	_mm_store_ps(Out[1], Y);
	_mm_store_ps(Out[2], Z);
	_mm_store_ps(Out[3], W);
	for (int Lane = 0; Lane < 4; ++Lane)
	{
		Vertices[Lane].Tangent = glm::vec4(Out[0][Lane], Out[1][Lane], Out[2][Lane], Out[3][Lane]);
	}
}

// FinishTangent for four vertices at once, one per lane, the fallback included.
void FinishFourTangents(FStaticVertex* Vertices, const FTangentSums* Sums)
{
	alignas(16) float Rows[2][4][4];
	for (int Lane = 0; Lane < 4; ++Lane)
	{
		_mm_store_ps(Rows[0][Lane], Sums[Lane].Tangent);
		_mm_store_ps(Rows[1][Lane], Sums[Lane].Bitangent);
	}
	const auto Column = [&](int Row, int Axis)
	{
		return _mm_setr_ps(Rows[Row][0][Axis], Rows[Row][1][Axis], Rows[Row][2][Axis], Rows[Row][3][Axis]);
	};
	const __m128 Zero = _mm_setzero_ps();
	const __m128 One = _mm_set1_ps(1.0f);
	const FLanes3 Normals = LoadFourNormals(Vertices);
	const __m128 Nx = Normals.X;
	const __m128 Ny = Normals.Y;
	const __m128 Nz = Normals.Z;
	const __m128 Sx = Column(0, 0);
	const __m128 Sy = Column(0, 1);
	const __m128 Sz = Column(0, 2);
	const __m128 Along = Nx * Sx + Ny * Sy + Nz * Sz;
	__m128 Tx = Sx - Nx * Along;
	__m128 Ty = Sy - Ny * Along;
	__m128 Tz = Sz - Nz * Along;
	const __m128 Length = _mm_sqrt_ps(Tx * Tx + Ty * Ty + Tz * Tz);
	// Finite and above the threshold: NaN fails both comparisons, infinity the second.
	const __m128 Usable =
	    _mm_and_ps(_mm_cmpgt_ps(Length, _mm_set1_ps(1e-12f)), _mm_cmplt_ps(Length, _mm_set1_ps(INFINITY)));
	Tx = Tx / Length;
	Ty = Ty / Length;
	Tz = Tz / Length;
	const __m128 Cx = Ny * Tz - Ty * Nz;
	const __m128 Cy = Nz * Tx - Tz * Nx;
	const __m128 Cz = Nx * Ty - Tx * Ny;
	const __m128 Side = Cx * Column(1, 0) + Cy * Column(1, 1) + Cz * Column(1, 2);
	const __m128 Handedness = Select(_mm_cmplt_ps(Side, Zero), _mm_set1_ps(-1.0f), One);

	const FLanes3 Perpendicular = AnyPerpendicularFour(Normals);
	StoreFourTangents(Vertices, Select(Usable, Tx, Perpendicular.X), Select(Usable, Ty, Perpendicular.Y),
	                  Select(Usable, Tz, Perpendicular.Z), Select(Usable, Handedness, One));
}

// The lowest and highest vertex a run of consecutive triangles uses. Meshes are mostly stored
// with nearby triangles on nearby vertices, so a part can pass over every run that holds none
// of its vertices without reading the run's indices.
struct FBlockSpan
{
	std::uint32_t Min = 0;
	std::uint32_t Max = 0;
};

constexpr std::size_t TrianglesPerBlock = 1024;

// Spans of blocks [FirstBlock, EndBlock).
void MeasureBlockSpans(const FStaticMeshData& Mesh, std::size_t FirstBlock, std::size_t EndBlock, FBlockSpan* Spans)
{
	const std::uint32_t* const Indices = Mesh.Indices.data();
	const std::size_t Corners = Mesh.Indices.size() / 3 * 3;
	for (std::size_t Block = FirstBlock; Block < EndBlock; ++Block)
	{
		const std::size_t Begin = Block * TrianglesPerBlock * 3;
		const std::size_t End = std::min(Corners, Begin + TrianglesPerBlock * 3);
		std::uint32_t Min = Indices[Begin];
		std::uint32_t Max = Indices[Begin];
		for (std::size_t Corner = Begin; Corner < End; ++Corner)
		{
			Min = std::min(Min, Indices[Corner]);
			Max = std::max(Max, Indices[Corner]);
		}
		Spans[Block] = {Min, Max};
	}
}

// Adds the tangent and bitangent of triangles [FirstTriangle, EndTriangle) to those of their
// corners in [Begin, End).
void SumOwnedTangentsOf(const FStaticMeshData& Mesh, std::size_t FirstTriangle, std::size_t EndTriangle,
                        std::size_t Begin, std::size_t End, FTangentSums* Sums)
{
	const FStaticVertex* const Vertices = Mesh.Vertices.data();
	const std::uint32_t* const Indices = Mesh.Indices.data();
	const std::size_t Owned = End - Begin;
	for (std::size_t First = FirstTriangle * 3; First < EndTriangle * 3; First += 3)
	{
		const std::uint32_t I0 = Indices[First];
		const std::uint32_t I1 = Indices[First + 1];
		const std::uint32_t I2 = Indices[First + 2];
		const bool bOwns0 = I0 - Begin < Owned;
		const bool bOwns1 = I1 - Begin < Owned;
		const bool bOwns2 = I2 - Begin < Owned;
		if (!(bOwns0 || bOwns1 || bOwns2))
		{
			continue;
		}
		const FStaticVertex& V0 = Vertices[I0];
		const FStaticVertex& V1 = Vertices[I1];
		const FStaticVertex& V2 = Vertices[I2];
		const glm::vec2 D1 = V1.UV - V0.UV;
		const glm::vec2 D2 = V2.UV - V0.UV;
		const float Determinant = D1.x * D2.y - D2.x * D1.y;
		if (std::abs(Determinant) < 1e-12f)
		{
			continue;
		}
		const float R = 1.0f / Determinant;
		const __m128 P0 = LoadVector3(V0.Position);
		const __m128 E1 = LoadVector3(V1.Position) - P0;
		const __m128 E2 = LoadVector3(V2.Position) - P0;
		const __m128 Tangent = (E1 * D2.y - E2 * D1.y) * R;
		const __m128 Bitangent = (E2 * D1.x - E1 * D2.x) * R;
		const auto Add = [&](std::uint32_t Corner, bool bOwned)
		{
			if (bOwned)
			{
				Sums[Corner].Tangent += Tangent;
				Sums[Corner].Bitangent += Bitangent;
			}
		};
		Add(I0, bOwns0);
		Add(I1, bOwns1);
		Add(I2, bOwns2);
	}
}

// Every part walks the triangles in order and owns one vertex range, so each vertex receives
// its contributions in triangle order, bit for bit as one pass over the whole mesh adds them.
// A block none of whose triangles touches the range adds nothing there and is passed over.
void SumOwnedTangents(const FStaticMeshData& Mesh, std::span<const FBlockSpan> Spans, std::size_t Begin,
                      std::size_t End, FTangentSums* Sums)
{
	const std::size_t Triangles = Mesh.Indices.size() / 3;
	if (Spans.empty())
	{
		SumOwnedTangentsOf(Mesh, 0, Triangles, Begin, End, Sums);
		return;
	}
	for (std::size_t Block = 0; Block < Spans.size(); ++Block)
	{
		if (Spans[Block].Max < Begin || Spans[Block].Min >= End)
		{
			continue;
		}
		const std::size_t FirstTriangle = Block * TrianglesPerBlock;
		SumOwnedTangentsOf(Mesh, FirstTriangle, std::min(Triangles, FirstTriangle + TrianglesPerBlock), Begin, End,
		                   Sums);
	}
}

// Vertices [Begin, End) from their sums; Begin is a multiple of four.
void FinishTangents(FStaticMeshData& Mesh, std::size_t Begin, std::size_t End, const FTangentSums* Sums)
{
	std::size_t Index = Begin;
	for (; Index + 4 <= End; Index += 4)
	{
		FinishFourTangents(Mesh.Vertices.data() + Index, Sums + Index);
	}
	for (; Index < End; ++Index)
	{
		FinishTangent(Mesh.Vertices[Index], Sums[Index]);
	}
}

// One part for small meshes, where handing out work would cost more than it saves.
std::size_t GetTangentPartCount(std::size_t TriangleCount, std::size_t Threads)
{
	if (TriangleCount < 65536)
	{
		return 1;
	}
	return std::max<std::size_t>(1, std::min({Threads, std::size_t(16), TriangleCount / 32768}));
}

} // namespace

FStatus ValidateStaticMeshIndices(const FStaticMeshData& Mesh)
{
	if (Mesh.Indices.size() % 3 != 0)
	{
		return FStatus::Failure(fmt::format("The index count {} is not a multiple of 3", Mesh.Indices.size()));
	}
	// One branch-free pass finds whether any index is out of range; only a bad mesh pays for
	// finding the first one.
	const std::size_t VertexCount = Mesh.Vertices.size();
	bool bOutside = false;
	for (const std::uint32_t Index : Mesh.Indices)
	{
		bOutside |= Index >= VertexCount;
	}
	if (!bOutside)
	{
		return FStatus::Success();
	}
	std::size_t Position = 0;
	while (Mesh.Indices[Position] < VertexCount)
	{
		++Position;
	}
	return FStatus::Failure(
	    fmt::format("Index {} (value {}) is outside the {} vertices", Position, Mesh.Indices[Position], VertexCount));
}

FStatus ValidateStaticMesh(const FStaticMeshData& Mesh)
{
	if (FStatus Indices = ValidateStaticMeshIndices(Mesh); !Indices)
	{
		return Indices;
	}
	for (std::size_t Vertex = 0; Vertex < Mesh.Vertices.size(); ++Vertex)
	{
		if (!IsFinite(Mesh.Vertices[Vertex].Position))
		{
			return FStatus::Failure(fmt::format("Vertex {} has a non-finite position", Vertex));
		}
	}
	return FStatus::Success();
}

namespace
{
glm::vec3 MakeFaceNormal(const glm::vec3& P0, const glm::vec3& P1, const glm::vec3& P2)
{
	const glm::vec3 Normal = glm::cross(P1 - P0, P2 - P0);
	const float Length = glm::length(Normal);
	return Length > 1e-20f ? Normal / Length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Indices 0, 1, 2, ... over exactly the vertices: every corner already has a vertex of its own.
bool AreCornersUnshared(const FStaticMeshData& Mesh)
{
	if (Mesh.Indices.size() != Mesh.Vertices.size())
	{
		return false;
	}
	bool bShared = false;
	for (std::size_t Corner = 0; Corner < Mesh.Indices.size(); ++Corner)
	{
		bShared |= Mesh.Indices[Corner] != Corner;
	}
	return !bShared;
}
} // namespace

void GenerateFlatNormals(FStaticMeshData& Mesh)
{
	const std::size_t Corners = Mesh.Indices.size() / 3 * 3;
	if (AreCornersUnshared(Mesh))
	{
		// Nothing to split: the normals are set in place and no second vertex list is built.
		for (std::size_t First = 0; First < Corners; First += 3)
		{
			FStaticVertex* const Triangle = Mesh.Vertices.data() + First;
			const glm::vec3 Normal = MakeFaceNormal(Triangle[0].Position, Triangle[1].Position, Triangle[2].Position);
			Triangle[0].Normal = Normal;
			Triangle[1].Normal = Normal;
			Triangle[2].Normal = Normal;
		}
		Mesh.Vertices.resize(Corners);
		Mesh.Indices.resize(Corners);
		return;
	}
	// Corners are generated in order, so each triangle's normal is worked out at its first
	// corner and reused for the other two.
	glm::vec3 Normal(0.0f, 1.0f, 0.0f);
	std::vector<FStaticVertex> Vertices =
	    MakeGeneratedVector<FStaticVertex>(Corners,
	                                       [&](std::size_t Corner)
	                                       {
		                                       const std::size_t First = Corner - Corner % 3;
		                                       if (Corner == First)
		                                       {
			                                       Normal =
			                                           MakeFaceNormal(Mesh.Vertices[Mesh.Indices[First]].Position,
			                                                          Mesh.Vertices[Mesh.Indices[First + 1]].Position,
			                                                          Mesh.Vertices[Mesh.Indices[First + 2]].Position);
		                                       }
		                                       // Member by member: a whole-record copy of this four-byte-aligned struct
		                                       // compiles to a slow string move.
		                                       const FStaticVertex& Source = Mesh.Vertices[Mesh.Indices[Corner]];
		                                       FStaticVertex Vertex;
		                                       Vertex.Position = Source.Position;
		                                       Vertex.Normal = Normal;
		                                       Vertex.Tangent = Source.Tangent;
		                                       Vertex.UV = Source.UV;
		                                       return Vertex;
	                                       });
	Mesh.Indices = MakeGeneratedVector<std::uint32_t>(Corners, [](std::size_t Corner)
	                                                  { return static_cast<std::uint32_t>(Corner); });
	Mesh.Vertices = std::move(Vertices);
}

void NormalizeNormals(FStaticMeshData& Mesh)
{
	for (FStaticVertex& Vertex : Mesh.Vertices)
	{
		Vertex.Normal = MakeUnitNormal(Vertex.Normal);
	}
}

void GenerateTangents(FStaticMeshData& Mesh)
{
	const std::size_t VertexCount = Mesh.Vertices.size();
	FWorkerPool& Pool = GetSharedWorkerPool();
	const std::size_t Parts = GetTangentPartCount(Mesh.Indices.size() / 3, Pool.GetWorkerCount() + 1);
	// Left uninitialised here: each part clears its own range by writing, so the pages are
	// touched on the thread that uses them, and never first read as zero and then written.
	const std::unique_ptr<FTangentSums[]> Sums(new FTangentSums[VertexCount]);
	// Parts start on whole blocks of four, so only the last one ends in a partial block.
	const std::size_t PartSize = ((VertexCount + Parts - 1) / Parts + 3) / 4 * 4;
	// One part reads every triangle anyway; several first learn which blocks each may pass over.
	const std::size_t Blocks = Parts == 1 ? 0 : (Mesh.Indices.size() / 3 + TrianglesPerBlock - 1) / TrianglesPerBlock;
	const std::unique_ptr<FBlockSpan[]> Spans(new FBlockSpan[Blocks]);
	const std::span<const FBlockSpan> AllSpans(Spans.get(), Blocks);
	const auto RunPart = [&](std::size_t Part)
	{
		const std::size_t Begin = std::min(VertexCount, PartSize * Part);
		const std::size_t End = std::min(VertexCount, PartSize * (Part + 1));
		std::fill(Sums.get() + Begin, Sums.get() + End, FTangentSums{_mm_setzero_ps(), _mm_setzero_ps()});
		SumOwnedTangents(Mesh, AllSpans, Begin, End, Sums.get());
		FinishTangents(Mesh, Begin, End, Sums.get());
	};
	if (Parts == 1)
	{
		RunPart(0);
		return;
	}
	const std::size_t BlocksPerPart = (Blocks + Parts - 1) / Parts;
	Pool.ParallelFor(Parts,
	                 [&](std::size_t Part)
	                 {
		                 MeasureBlockSpans(Mesh, std::min(Blocks, BlocksPerPart * Part),
		                                   std::min(Blocks, BlocksPerPart * (Part + 1)), Spans.get());
	                 });
	Pool.ParallelFor(Parts, RunPart);
}

void GeneratePerpendicularTangents(FStaticMeshData& Mesh)
{
	std::size_t Index = 0;
	for (; Index + 4 <= Mesh.Vertices.size(); Index += 4)
	{
		FStaticVertex* const Four = Mesh.Vertices.data() + Index;
		const FLanes3 Perpendicular = AnyPerpendicularFour(LoadFourNormals(Four));
		StoreFourTangents(Four, Perpendicular.X, Perpendicular.Y, Perpendicular.Z, _mm_set1_ps(1.0f));
	}
	for (; Index < Mesh.Vertices.size(); ++Index)
	{
		Mesh.Vertices[Index].Tangent = glm::vec4(AnyPerpendicular(Mesh.Vertices[Index].Normal), 1.0f);
	}
}

FBounds ComputeBounds(const FStaticMeshData& Mesh)
{
	FBounds Bounds;
	if (Mesh.Vertices.empty())
	{
		return Bounds;
	}
	Bounds.Min = Mesh.Vertices.front().Position;
	Bounds.Max = Bounds.Min;
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			Bounds.Min[Axis] = std::fmin(Bounds.Min[Axis], Vertex.Position[Axis]);
			Bounds.Max[Axis] = std::fmax(Bounds.Max[Axis], Vertex.Position[Axis]);
		}
	}
	return Bounds;
}
