/*
 * Tests SkinVertices, which moves vertices by up to four weighted joint matrices, and
 * GetSkinningPartCount, which decides how many parts the work is split into. SkinOneVertex is a
 * slow, direct version of the same formula, and generated meshes of several sizes are compared
 * with it within small tolerances. A hand-worked table covers single vertices, and other tests
 * cover mismatched lists and split work. A change to the skinning rules has to be made in
 * SkinOneVertex as well, or the comparison fails.
 */
#include "KorvoAssets/Skinning.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Produces joint indices 0 to 2 only, so callers that want real movement pass three joints. The
// weights add up to 1, and the positions repeat in a pattern without random numbers.
FSkinSource MakeSource(std::size_t Count)
{
	FSkinSource Source;
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		FStaticVertex Vertex;
		Vertex.Position = glm::vec3(1.0f + static_cast<float>(Index % 7), 2.0f, static_cast<float>(Index % 3));
		Vertex.UV = glm::vec2(0.25f, 0.5f);
		Vertex.Tangent = glm::vec4(1, 0, 0, -1);
		Source.Vertices.push_back(Vertex);
		Source.Joints.push_back(glm::u16vec4(Index % 2, (Index + 1) % 3, 0, 0));
		Source.Weights.push_back(glm::vec4(0.75f, 0.25f, 0, 0));
	}
	return Source;
}

// One vertex skinned the plain way: blend whole matrices joint by joint, then transform.
FStaticVertex SkinOneVertex(const FSkinSource& Source, std::size_t Index, std::span<const glm::mat4> Joints)
{
	glm::mat4 Blend(0.0f);
	for (int Slot = 0; Slot < 4; ++Slot)
	{
		const float Weight = Source.Weights[Index][Slot];
		const std::size_t Joint = Source.Joints[Index][Slot];
		// A slot without weight is skipped before its joint matters. A weighted joint past the end
		// of the pose counts as the identity, so it holds the vertex at its bind position.
		if (Weight != 0.0f)
		{
			Blend += Weight * (Joint < Joints.size() ? Joints[Joint] : glm::mat4(1.0f));
		}
	}
	FStaticVertex Out = Source.Vertices[Index];
	Out.Position = glm::vec3(Blend * glm::vec4(Out.Position, 1.0f));
	const glm::vec3 Normal = glm::mat3(Blend) * Out.Normal;
	// With no weights the blend is a zero matrix, and normalising a zero vector would give NaN.
	// The bind normal is kept instead, and the tangent below follows the same rule.
	if (glm::length(Normal) > 1e-6f)
	{
		Out.Normal = glm::normalize(Normal);
	}
	const glm::vec3 Tangent = glm::mat3(Blend) * glm::vec3(Out.Tangent);
	if (glm::length(Tangent) > 1e-6f)
	{
		// Tangent.w is the sign used to build the bitangent, not part of the direction, so it
		// passes through untouched.
		Out.Tangent = glm::vec4(glm::normalize(Tangent), Out.Tangent.w);
	}
	return Out;
}

// Four influences per vertex with the awkward cases mixed in: zero weights, joints past the
// end of the pose, vertices with no weight at all, and a range that ends mid-block.
FSkinSource MakeMixedSource(std::size_t Count, std::size_t JointCount)
{
	// The vertex count is the seed, so a failure at one size comes back with the same data on the
	// next run.
	std::mt19937 Random(static_cast<unsigned>(Count));
	std::uniform_real_distribution<float> Coordinate(-3.0f, 3.0f);
	// The upper bound is inclusive: with 12 joints the picks run from 0 to 14, and 12, 13 and 14
	// are past the end of the pose.
	std::uniform_int_distribution<int> PickJoint(0, static_cast<int>(JointCount) + 2);
	std::uniform_int_distribution<int> PickCase(0, 9);
	FSkinSource Source;
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		FStaticVertex Vertex;
		Vertex.Position = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		// The fixed 5 keeps the vector well away from zero length, so normalising it is always
		// defined.
		Vertex.Normal = glm::normalize(glm::vec3(Coordinate(Random), Coordinate(Random), 5.0f));
		Vertex.Tangent = glm::vec4(glm::normalize(glm::vec3(5.0f, Coordinate(Random), Coordinate(Random))),
		                           Index % 2 == 0 ? 1.0f : -1.0f);
		Vertex.UV = glm::vec2(Coordinate(Random), Coordinate(Random));
		glm::vec4 Weights(0.1f + std::abs(Coordinate(Random)), 0.1f + std::abs(Coordinate(Random)),
		                  0.1f + std::abs(Coordinate(Random)), 0.1f + std::abs(Coordinate(Random)));
		// Out of ten equally likely cases, 0 clears all four weights, and 1 and 2 clear the slot
		// with that number. The rest keep weights of at least 0.1 before scaling.
		const int Case = PickCase(Random);
		if (Case == 0)
		{
			Weights = glm::vec4(0.0f);
		}
		else if (Case < 3)
		{
			Weights[Case] = 0.0f;
		}
		Source.Vertices.push_back(Vertex);
		// Dividing by at least 1 keeps an all-zero set at zero without dividing by zero. Sums
		// above 1 are scaled down to 1, while smaller sums stay as they are, so weights that do
		// not add up to 1 are tested too.
		Source.Weights.push_back(Weights / std::max(Weights.x + Weights.y + Weights.z + Weights.w, 1.0f));
		Source.Joints.push_back(
		    glm::u16vec4(PickJoint(Random), PickJoint(Random), PickJoint(Random), PickJoint(Random)));
	}
	return Source;
}
} // namespace

TEST(SkinningTests, BlockedSkinningMatchesThePlainFormula)
{
	std::vector<glm::mat4> Joints;
	for (int Joint = 0; Joint < 12; ++Joint)
	{
		const float Angle = 0.4f * static_cast<float>(Joint);
		Joints.push_back(glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(Angle, -1.0f, 2.0f)), Angle,
		                                        glm::normalize(glm::vec3(1.0f, Angle, 0.5f))),
		                            glm::vec3(1.0f + 0.1f * static_cast<float>(Joint), 1.0f, 0.5f)));
	}
	FWorkerPool Pool(3);
	// 7, 8 and 9 sit around a multiple of eight, where leftover vertices are easily dropped. 40001
	// is large enough to be split into parts and does not divide evenly.
	for (const std::size_t Count : {1u, 7u, 8u, 9u, 1000u, 40001u})
	{
		const FSkinSource Source = MakeMixedSource(Count, Joints.size());
		std::vector<FStaticVertex> Out;
		SkinVertices(Source, Joints, Out, Pool);
		ASSERT_EQ(Out.size(), Count);
		for (std::size_t Index = 0; Index < Count; ++Index)
		{
			const FStaticVertex Expected = SkinOneVertex(Source, Index, Joints);
			for (int Axis = 0; Axis < 3; ++Axis)
			{
				// Positions get a looser tolerance than the unit vectors because their values are
				// larger, and float rounding grows with size.
				ASSERT_NEAR(Out[Index].Position[Axis], Expected.Position[Axis], 1e-5f) << Count << "/" << Index;
				ASSERT_NEAR(Out[Index].Normal[Axis], Expected.Normal[Axis], 1e-6f) << Count << "/" << Index;
				ASSERT_NEAR(Out[Index].Tangent[Axis], Expected.Tangent[Axis], 1e-6f) << Count << "/" << Index;
			}
			ASSERT_EQ(Out[Index].Tangent.w, Expected.Tangent.w) << Count << "/" << Index;
			ASSERT_EQ(Out[Index].UV, Expected.UV) << Count << "/" << Index;
		}
	}
}

TEST(SkinningTests, VerticesFollowTheirWeightedJoints)
{
	const glm::mat4 Lift = glm::translate(glm::mat4(1.0f), glm::vec3(0, 10, 0));
	const glm::mat4 Turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
	const glm::mat4 Joints[] = {Lift, Turn, glm::mat4(1.0f)};
	// "half and half" averages (1, 10, 0) and (0, 1, 0) to (0.5, 5.5, 0), and its two normals
	// average to a diagonal of length 1. "no weights" drops the position to the origin but keeps
	// the normal. "half weight" ends at x = 0.5 because weights are used as given and never scaled
	// up to 1.
	struct FCase
	{
		const char* Name;
		glm::u16vec4 JointIndices;
		glm::vec4 Weights;
		glm::vec3 Position;
		glm::vec3 Normal;
	};
	// Bind vertex at (1, 0, 0) with normal (0, 1, 0).
	const FCase Cases[] = {
	    {"lifted", {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 10, 0}, {0, 1, 0}},
	    {"turned", {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
	    {"half and half", {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.5f, 5.5f, 0}, {-0.70710677f, 0.70710677f, 0}},
	    {"no weights", {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
	    {"unknown joint", {300, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
	    {"half weight", {2, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}},
	    {"zero weight skips its joint", {300, 0, 0, 0}, {0, 1, 0, 0}, {1, 10, 0}, {0, 1, 0}},
	};
	for (const FCase& Case : Cases)
	{
		FSkinSource Source;
		FStaticVertex Vertex;
		Vertex.Position = glm::vec3(1, 0, 0);
		Vertex.UV = glm::vec2(0.5f, 0.25f);
		Source.Vertices = {Vertex};
		Source.Joints = {Case.JointIndices};
		Source.Weights = {Case.Weights};
		std::vector<FStaticVertex> Out;
		SkinVertices(Source, Joints, Out);
		ASSERT_EQ(Out.size(), 1u);
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			EXPECT_NEAR(Out[0].Position[Axis], Case.Position[Axis], 1e-6f) << Case.Name;
			EXPECT_NEAR(Out[0].Normal[Axis], Case.Normal[Axis], 1e-6f) << Case.Name;
		}
		EXPECT_EQ(Out[0].UV, Vertex.UV) << Case.Name;
		EXPECT_EQ(Out[0].Tangent.w, 1.0f) << Case.Name;
	}
}

TEST(SkinningTests, MismatchedListsGiveTheBindPose)
{
	FSkinSource Source = MakeSource(4);
	// One missing weight makes all four vertices fall back to the bind pose, not just the last.
	// Out starts with ten entries to show that it is cut to the size of the source.
	Source.Weights.pop_back();
	std::vector<FStaticVertex> Out(10);
	const glm::mat4 Lift = glm::translate(glm::mat4(1.0f), glm::vec3(0, 10, 0));
	SkinVertices(Source, std::span<const glm::mat4>(&Lift, 1), Out);
	ASSERT_EQ(Out.size(), 4u);
	EXPECT_EQ(Out[3].Position, Source.Vertices[3].Position);

	// Out still holds four vertices here, so an empty source must clear it.
	SkinVertices(FSkinSource{}, {}, Out);
	EXPECT_TRUE(Out.empty());
}

TEST(SkinningTests, PartCountsFollowTheMeshSizeAndThreads)
{
	struct FCase
	{
		std::size_t Vertices;
		unsigned Threads;
		std::size_t Parts;
	};
	// The rows agree with at least 8192 vertices a part and at most eight parts. 20000 vertices on
	// 3 threads therefore make 2 parts, 100000 on 32 threads stay at 8, and 0 threads count as
	// one.
	const FCase Cases[] = {{16383, 16, 1}, {16384, 8, 2},  {100000, 8, 8}, {100000, 32, 8},
	                       {100000, 1, 1}, {100000, 0, 1}, {20000, 3, 2}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetSkinningPartCount(Case.Vertices, Case.Threads), Case.Parts)
		    << Case.Vertices << " vertices, " << Case.Threads << " threads";
	}
}

TEST(SkinningTests, ThreadedSkinningEqualsOneThreadExactly)
{
	const FSkinSource Source = MakeSource(100000);
	const glm::mat4 Joints[] = {glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 1, 0)),
	                            glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)),
	                            glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 0.5f))};
	std::vector<FStaticVertex> Threaded;
	SkinVertices(Source, Joints, Threaded);

	// The same vertices in small meshes are skinned on the calling thread alone.
	std::vector<FStaticVertex> Single;
	// Pieces of 10000 stay below the 16384 vertices where splitting starts. The total must be a
	// multiple of the piece size, or the last assign would read past the end of the lists.
	for (std::size_t Begin = 0; Begin < Source.Vertices.size(); Begin += 10000)
	{
		FSkinSource Part;
		Part.Vertices.assign(Source.Vertices.begin() + Begin, Source.Vertices.begin() + Begin + 10000);
		Part.Joints.assign(Source.Joints.begin() + Begin, Source.Joints.begin() + Begin + 10000);
		Part.Weights.assign(Source.Weights.begin() + Begin, Source.Weights.begin() + Begin + 10000);
		std::vector<FStaticVertex> Out;
		SkinVertices(Part, Joints, Out);
		Single.insert(Single.end(), Out.begin(), Out.end());
	}
	ASSERT_EQ(Threaded.size(), Single.size());
	// Comparing bytes is stricter than comparing floats, since it tells -0 from 0. A vertex must
	// therefore come out the same wherever the borders between parts fall.
	EXPECT_EQ(std::memcmp(Threaded.data(), Single.data(), Single.size() * sizeof(FStaticVertex)), 0);
}
