#include "KorvoAssets/Skinning.h"

#include <algorithm>
#include <array>
#include <thread>

namespace
{
// The first three rows of a joint matrix, row by row; the fourth value of each row is the
// translation.
using FJointRows = std::array<float, 12>;

FJointRows ToRows(const glm::mat4& Matrix)
{
	FJointRows Rows{};
	for (int Row = 0; Row < 3; ++Row)
	{
		for (int Column = 0; Column < 4; ++Column)
		{
			Rows[static_cast<std::size_t>(Row * 4 + Column)] = Matrix[Column][Row];
		}
	}
	return Rows;
}

constexpr FJointRows IdentityRows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

glm::vec3 TransformDirection(const FJointRows& R, const glm::vec3& V)
{
	return glm::vec3(R[0] * V.x + R[1] * V.y + R[2] * V.z, R[4] * V.x + R[5] * V.y + R[6] * V.z,
	                 R[8] * V.x + R[9] * V.y + R[10] * V.z);
}

void SkinRange(const FSkinSource& Source, const std::vector<FJointRows>& Joints, std::size_t Begin, std::size_t End,
               std::vector<FStaticVertex>& OutVertices)
{
	for (std::size_t Index = Begin; Index < End; ++Index)
	{
		const FStaticVertex& In = Source.Vertices[Index];
		FStaticVertex& Out = OutVertices[Index];
		Out = In;
		FJointRows R{};
		for (int Slot = 0; Slot < 4; ++Slot)
		{
			const float Weight = Source.Weights[Index][Slot];
			if (Weight == 0.0f)
			{
				continue;
			}
			const std::size_t Joint = Source.Joints[Index][Slot];
			const FJointRows& Rows = Joint < Joints.size() ? Joints[Joint] : IdentityRows;
			for (std::size_t Element = 0; Element < 12; ++Element)
			{
				R[Element] += Weight * Rows[Element];
			}
		}
		const glm::vec3& P = In.Position;
		Out.Position =
		    glm::vec3(R[0] * P.x + R[1] * P.y + R[2] * P.z + R[3], R[4] * P.x + R[5] * P.y + R[6] * P.z + R[7],
		              R[8] * P.x + R[9] * P.y + R[10] * P.z + R[11]);
		const glm::vec3 Normal = TransformDirection(R, In.Normal);
		const float NormalLength = glm::length(Normal);
		if (NormalLength > 1e-6f)
		{
			Out.Normal = Normal / NormalLength;
		}
		const glm::vec3 Tangent = TransformDirection(R, glm::vec3(In.Tangent));
		const float TangentLength = glm::length(Tangent);
		if (TangentLength > 1e-6f)
		{
			Out.Tangent = glm::vec4(Tangent / TangentLength, In.Tangent.w);
		}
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
                  std::vector<FStaticVertex>& OutVertices)
{
	const std::size_t Count = Source.Vertices.size();
	OutVertices.resize(Count);
	if (Source.Joints.size() != Count || Source.Weights.size() != Count)
	{
		std::copy(Source.Vertices.begin(), Source.Vertices.end(), OutVertices.begin());
		return;
	}
	std::vector<FJointRows> Joints;
	Joints.reserve(JointMatrices.size());
	for (const glm::mat4& Matrix : JointMatrices)
	{
		Joints.push_back(ToRows(Matrix));
	}
	const std::size_t Parts = GetSkinningPartCount(Count, std::thread::hardware_concurrency());
	if (Parts == 1)
	{
		SkinRange(Source, Joints, 0, Count, OutVertices);
		return;
	}
	const std::size_t PartSize = (Count + Parts - 1) / Parts;
	std::vector<std::thread> Workers;
	Workers.reserve(Parts - 1);
	for (std::size_t Part = 1; Part < Parts; ++Part)
	{
		const std::size_t Begin = std::min(Count, PartSize * Part);
		const std::size_t End = std::min(Count, PartSize * (Part + 1));
		Workers.emplace_back([&Source, &Joints, &OutVertices, Begin, End]
		                     { SkinRange(Source, Joints, Begin, End, OutVertices); });
	}
	SkinRange(Source, Joints, 0, std::min(Count, PartSize), OutVertices);
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
}
