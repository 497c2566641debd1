#include "KorvoAssets/Skinning.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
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
} // namespace

TEST(SkinningTests, VerticesFollowTheirWeightedJoints)
{
	const glm::mat4 Lift = glm::translate(glm::mat4(1.0f), glm::vec3(0, 10, 0));
	const glm::mat4 Turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
	const glm::mat4 Joints[] = {Lift, Turn, glm::mat4(1.0f)};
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
	Source.Weights.pop_back();
	std::vector<FStaticVertex> Out(10);
	const glm::mat4 Lift = glm::translate(glm::mat4(1.0f), glm::vec3(0, 10, 0));
	SkinVertices(Source, std::span<const glm::mat4>(&Lift, 1), Out);
	ASSERT_EQ(Out.size(), 4u);
	EXPECT_EQ(Out[3].Position, Source.Vertices[3].Position);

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
	EXPECT_EQ(std::memcmp(Threaded.data(), Single.data(), Single.size() * sizeof(FStaticVertex)), 0);
}
