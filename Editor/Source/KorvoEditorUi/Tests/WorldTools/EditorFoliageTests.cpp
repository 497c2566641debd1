/*
 * Checks what foliage can be painted on and which models it can be made from. A ground raycast is
 * built from a session's terrains and a list of surface boxes, then called like a function with
 * rays whose hit point and normal can be worked out by hand. The box test is also called directly.
 * The remaining tests create foliage types from paths, with naming, selection and undo, and list
 * the models of a temporary folder.
 */
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Terrain.h"
#include "KorvoTest/TempFolder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace
{
const glm::vec3 Down(0.0f, -1.0f, 0.0f);
// Put into outputs before a call; finding it again afterwards proves that a miss wrote nothing.
const glm::vec3 Untouched(123.0f, 456.0f, 789.0f);

// A 65 x 65 terrain over 100 m; with a slope its height is Slope * x (0 at x = 0).
FEntity AddTerrain(FEditorSession& Session, float Slope, glm::vec3 Position = glm::vec3(0.0f),
                   glm::vec3 Scale = glm::vec3(1.0f), glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
{
	// Components are written straight into the registry after creation, so the terrain must be
	// complete before a raycast is built from it.
	const TResult<FEntity> Created = Session.CreateWithComponents("Ground", {"Transform", "Terrain"});
	EXPECT_TRUE(Created) << Created.Error;
	FTransformComponent& Transform = Session.Registry.Get<FTransformComponent>(Created.Value);
	Transform.Position = Position;
	Transform.Scale = Scale;
	Transform.Rotation = Rotation;
	FTerrainComponent& Terrain = Session.Registry.Get<FTerrainComponent>(Created.Value);
	// A slope of zero writes no samples and relies on a new terrain being level at its own origin.
	if (Slope != 0.0f)
	{
		std::vector<std::uint16_t> Samples;
		// 65 samples span 64 cells, so over 100 m a cell is 1.5625 m.
		const float Cell = Terrain.Size / float(Terrain.Resolution - 1);
		// Samples are stored row by row, with x running fastest.
		for (int Z = 0; Z < Terrain.Resolution; ++Z)
		{
			for (int X = 0; X < Terrain.Resolution; ++X)
			{
				// Moves the origin to the middle of the grid: sample 0 is at x = -50 and sample 32
				// at exactly 0. With a slope of 0.25 the heights there are -12.5 and 0.
				const float LocalX = float(X) * Cell - Terrain.Size * 0.5f;
				// Heights are rounded to 16-bit steps, so checks on sloped ground need some
				// tolerance.
				Samples.push_back(HeightToSample(Slope * LocalX, Terrain.HeightRange));
			}
		}
		Terrain.Heights = EncodeTerrainHeights(Samples);
	}
	return Created.Value;
}

struct FGroundHit
{
	bool bHit = false;
	glm::vec3 Point = Untouched;
	glm::vec3 Normal = Untouched;
};

// The point and normal start as Untouched, so after a miss the caller can see whether the raycast
// wrote to them.
FGroundHit Cast(const FFoliageGroundRaycast& Ground, glm::vec3 Origin, glm::vec3 Direction, float MaxDistance = 1000.0f)
{
	FGroundHit Hit;
	Hit.bHit = Ground(Origin, Direction, MaxDistance, Hit.Point, Hit.Normal);
	return Hit;
}

void ExpectNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const char* What)
{
	EXPECT_NEAR(Actual.x, Expected.x, Tolerance) << What;
	EXPECT_NEAR(Actual.y, Expected.y, Tolerance) << What;
	EXPECT_NEAR(Actual.z, Expected.z, Tolerance) << What;
}

// The normal of the ground Slope * x, with x scaled by ScaleX in the world.
glm::vec3 SlopeNormal(float Slope, float ScaleX = 1.0f)
{
	// Stretching x divides the slope: 0.25 with ScaleX 2 rises 0.125 per world metre, which gives
	// the normal (-0.125, 1, 0) before normalising.
	return glm::normalize(glm::vec3(-Slope / ScaleX, 1.0f, 0.0f));
}
} // namespace

TEST(EditorFoliageTest, TerrainsAreGroundFromAboveOnly)
{
	FEditorSession Session;
	AddTerrain(Session, 0.0f, glm::vec3(0.0f, 2.0f, 0.0f));
	const FFoliageGroundRaycast Ground = MakeFoliageGroundRaycast(Session.Registry, true, {});

	const FGroundHit Above = Cast(Ground, glm::vec3(3.0f, 20.0f, -4.0f), Down);
	ASSERT_TRUE(Above.bHit);
	ExpectNear(Above.Point, glm::vec3(3.0f, 2.0f, -4.0f), 1e-3f, "the surface height below the ray");
	ExpectNear(Above.Normal, glm::vec3(0.0f, 1.0f, 0.0f), 1e-5f, "level ground faces up");

	const FGroundHit Below = Cast(Ground, glm::vec3(3.0f, -20.0f, -4.0f), -Down);
	EXPECT_FALSE(Below.bHit) << "the underside is not ground";
	EXPECT_EQ(Below.Point, Untouched);

	// The surface is 18 m below the origin, so a limit of 10 stops short of it.
	const FGroundHit Short = Cast(Ground, glm::vec3(3.0f, 20.0f, -4.0f), Down, 10.0f);
	EXPECT_FALSE(Short.bHit) << "beyond the distance limit";

	const FFoliageGroundRaycast Nothing = MakeFoliageGroundRaycast(Session.Registry, false, {});
	const FGroundHit Off = Cast(Nothing, glm::vec3(3.0f, 20.0f, -4.0f), Down);
	EXPECT_FALSE(Off.bHit);
	EXPECT_EQ(Off.Point, Untouched);
	EXPECT_EQ(Off.Normal, Untouched);
}

TEST(EditorFoliageTest, TheNearestGroundWinsAndTiesGoToTheLaterCandidate)
{
	{
		FEditorSession Session;
		AddTerrain(Session, 0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
		// The highest terrain is added second of three, so neither keeping the first hit nor
		// keeping the last would pass.
		AddTerrain(Session, 0.0f, glm::vec3(0.0f, 5.0f, 0.0f));
		AddTerrain(Session, 0.0f, glm::vec3(0.0f, 3.0f, 0.0f));
		const FGroundHit Hit = Cast(MakeFoliageGroundRaycast(Session.Registry, true, {}), glm::vec3(0, 20, 0), Down);
		ASSERT_TRUE(Hit.bHit);
		EXPECT_NEAR(Hit.Point.y, 5.0f, 1e-3f) << "the nearest of three terrains";
	}
	// Two slopes meet under the ray at x = 0, one turned half round: the one captured later wins.
	const glm::quat HalfTurn(0.0f, 0.0f, 1.0f, 0.0f);
	// The quaternion is w, x, y, z, so HalfTurn turns about Y and makes the slope fall along +x.
	// Running both orders shows that the creation order decides, not the orientation.
	for (const bool bTurnedFirst : {true, false})
	{
		FEditorSession Session;
		AddTerrain(Session, 0.25f, glm::vec3(0.0f), glm::vec3(1.0f), bTurnedFirst ? HalfTurn : glm::quat(1, 0, 0, 0));
		AddTerrain(Session, 0.25f, glm::vec3(0.0f), glm::vec3(1.0f), bTurnedFirst ? glm::quat(1, 0, 0, 0) : HalfTurn);
		const FGroundHit Hit = Cast(MakeFoliageGroundRaycast(Session.Registry, true, {}), glm::vec3(0, 20, 0), Down);
		ASSERT_TRUE(Hit.bHit);
		// The later terrain's normal leans to -x when it is the unturned one and to +x when it is
		// the turned one.
		const glm::vec3 Expected = SlopeNormal(0.25f) * glm::vec3(bTurnedFirst ? 1.0f : -1.0f, 1.0f, 1.0f);
		ExpectNear(Hit.Normal, Expected, 1e-3f, "the later terrain");
	}
	// A box top at the same height as the sloped terrain's point wins over it.
	{
		FEditorSession Session;
		AddTerrain(Session, 0.25f);
		FFoliageSurfaceBox Box;
		Box.Min = glm::vec3(-1.0f, -1.0f, -1.0f);
		// The top is at y = 0, exactly the terrain's height at x = 0, so the distances tie and
		// only the normal tells which one was hit.
		Box.Max = glm::vec3(1.0f, 0.0f, 1.0f);
		const FGroundHit Hit = Cast(MakeFoliageGroundRaycast(Session.Registry, true, {Box}), glm::vec3(0, 20, 0), Down);
		ASSERT_TRUE(Hit.bHit);
		ExpectNear(Hit.Normal, glm::vec3(0, 1, 0), 1e-5f, "the box's face");
	}
}

TEST(EditorFoliageTest, TerrainNormalsFollowTheSlopeUnderNonUniformScale)
{
	FEditorSession Session;
	AddTerrain(Session, 0.25f, glm::vec3(0.0f), glm::vec3(2.0f, 1.0f, 1.0f));
	const FGroundHit Hit = Cast(MakeFoliageGroundRaycast(Session.Registry, true, {}), glm::vec3(4, 20, 1), Down);
	ASSERT_TRUE(Hit.bHit);
	EXPECT_NEAR(Hit.Point.y, 0.25f * 2.0f, 1e-2f) << "x = 4 in the world is x = 2 on the grid";
	// Scaling the normal like a point would give (-0.5, 1, 0) before normalising, steeper instead
	// of flatter. Normals need the inverse transpose of the matrix.
	ExpectNear(Hit.Normal, SlopeNormal(0.25f, 2.0f), 1e-3f, "stretched along x, the slope is half as steep");
}

TEST(EditorFoliageTest, ModelBoxesAreHitOnTheFaceTheRayEnters)
{
	FFoliageSurfaceBox Turned;
	// Turned 90 degrees about Z: the box's +X face looks up in the world.
	Turned.World = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
	// After the turn the local x range becomes the world's y range, -2 to 3, and the local y range
	// spans x from -1 to 1. A ray from y = 10 enters at 7 and one from x = -10 at 9.
	Turned.Min = glm::vec3(-2.0f, -1.0f, -1.0f);
	Turned.Max = glm::vec3(3.0f, 1.0f, 1.0f);
	FFoliageSurfaceBox Flat;
	// A zero scale leaves no inverse to bring the ray into the box's space, so such a box is never
	// hit.
	Flat.World = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 1.0f));
	FFoliageSurfaceBox Swapped;
	// The x limits are given the wrong way round. Read as -2 to 2 they put the entry 8 units from
	// x = -10.
	Swapped.Min = glm::vec3(2.0f, -1.0f, -1.0f);
	Swapped.Max = glm::vec3(-2.0f, 1.0f, 1.0f);

	struct FCase
	{
		const char* Name;
		const FFoliageSurfaceBox& Box;
		glm::vec3 Origin;
		glm::vec3 Direction;
		bool bHit;
		float Distance;
		glm::vec3 Normal;
	};
	// A ray starting inside a box misses here, unlike in viewport picking, because there is no
	// face that it enters.
	const FCase Cases[] = {
	    {"from above onto the turned box", Turned, {0, 10, 0}, Down, true, 7.0f, {0, 1, 0}},
	    {"from the side onto the turned box", Turned, {-10, 0, 0}, {1, 0, 0}, true, 9.0f, {-1, 0, 0}},
	    {"from inside the box", Turned, {0, 0, 0}, Down, false, 0.0f, {}},
	    {"with the box behind the ray", Turned, {0, 10, 0}, -Down, false, 0.0f, {}},
	    {"beyond the distance limit", Turned, {0, 200, 0}, Down, false, 0.0f, {}},
	    {"a box squashed flat", Flat, {0, 10, 0}, Down, false, 0.0f, {}},
	    {"Min above Max is the swapped box", Swapped, {-10, 0, 0}, {1, 0, 0}, true, 8.0f, {-1, 0, 0}},
	    {"parallel to a slab outside it", Swapped, {-10, 5, 0}, {1, 0, 0}, false, 0.0f, {}},
	};
	for (const FCase& Case : Cases)
	{
		glm::vec3 Point = Untouched;
		glm::vec3 Normal = Untouched;
		float Distance = -1.0f;
		// The limit is 100, so the ray from y = 200, which would meet the top at 197, has to miss.
		const bool bHit = RaycastFoliageBox(Case.Origin, Case.Direction, Case.Box, 100.0f, Point, Normal, Distance);
		ASSERT_EQ(bHit, Case.bHit) << Case.Name;
		if (bHit)
		{
			EXPECT_NEAR(Distance, Case.Distance, 1e-4f) << Case.Name;
			ExpectNear(Point, Case.Origin + Case.Direction * Case.Distance, 1e-4f, Case.Name);
			ExpectNear(Normal, Case.Normal, 1e-5f, Case.Name);
		}
		else
		{
			EXPECT_EQ(Point, Untouched) << Case.Name;
		}
	}
}

TEST(EditorFoliageTest, FoliageTypesAreMadeOnlyForModelFilesInsideTheContentFolder)
{
	struct FCase
	{
		const char* Path;
		const char* Name; // null: refused
	};
	// The file extension is matched whatever its case, but the builtin prefix is not. Two dots are
	// refused even inside a folder name, and so are backslashes and drive letters with or without
	// a slash.
	const FCase Cases[] = {
	    {"builtin:cube", "Cube"},
	    {"Trees/Oak.GLB", "Oak"},
	    {"Plants/fern_01.gltf", "fern_01"},
	    {"Rocks/boulder.obj", "boulder"},
	    {"", nullptr},
	    {"/Models/Oak.glb", nullptr},
	    {"../Oak.glb", nullptr},
	    {"Trees..old/Oak.glb", nullptr},
	    {"Trees/Oak.png", nullptr},
	    {"Trees\\Oak.glb", nullptr},
	    {"C:/Models/Oak.glb", nullptr},
	    {"C:Oak.glb", nullptr},
	    {"Builtin:cube", nullptr},
	};
	for (const FCase& Case : Cases)
	{
		// A new session for each path lets the alive count of 0 prove that a refusal creates
		// nothing and that one undo leaves nothing.
		FEditorSession Session;
		const TResult<FEntity> Created = CreateFoliageType(Session, Case.Path);
		if (Case.Name == nullptr)
		{
			ASSERT_FALSE(Created) << Case.Path;
			EXPECT_EQ(Created.Error, std::string("'") + Case.Path + "' is not a model file inside the Content folder");
			EXPECT_EQ(Session.Registry.GetAliveCount(), 0u) << Case.Path;
			// The path check on its own must agree with the creation's refusal.
			EXPECT_FALSE(CheckFoliageModelPath(Case.Path));
			continue;
		}
		ASSERT_TRUE(Created) << Case.Path << ": " << Created.Error;
		EXPECT_EQ(Session.GetEntityLabel(Created.Value), Case.Name);
		EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Created.Value).Mesh, Case.Path);
		EXPECT_EQ(Session.Selection.GetPrimary(Session.Registry), Created.Value);
		ASSERT_TRUE(Session.Undo());
		EXPECT_EQ(Session.Registry.GetAliveCount(), 0u) << "one undo removes the whole type";
	}
	FEditorSession Playing;
	Playing.bPlaying = true;
	// The path is one that would be accepted, so only the running play mode can cause the refusal.
	const TResult<FEntity> Refused = CreateFoliageType(Playing, "Trees/Oak.glb");
	ASSERT_FALSE(Refused);
	EXPECT_EQ(Refused.Error, "Stop playing before adding foliage");
}

TEST(EditorFoliageTest, ContentModelsAreListedSortedWithoutHiddenEntries)
{
	FTempFolder Content;
	Content.Write("Models/tree.obj", "o");
	Content.Write("B.glb", "b");
	Content.Write("a.glb", "a");
	Content.Write("Trees/Oak.GLTF", "{}");
	Content.Write("Trees/bark.png", "p");
	Content.Write(".git/Tree.glb", "h");
	Content.Write(".Tree.glb", "h");
	Content.Write("Nested/.hidden/Deep.glb", "h");
	FTempFolder Outside;
	Outside.Write("Linked.glb", "l");
	// A linked folder is not followed, so Linked.glb must not appear in the list.
	std::filesystem::create_directory_symlink(Outside.Get(), Content.Get() / "Link");

	const std::vector<std::string> All = FindContentModels(Content.Get(), 1000);
	// Whole relative paths are sorted by character code, which puts capitals before small letters:
	// a.glb comes last, after Trees.
	EXPECT_EQ(All, (std::vector<std::string>{"B.glb", "Models/tree.obj", "Trees/Oak.GLTF", "a.glb"}));
	// The limit keeps the first entries of the sorted list.
	EXPECT_EQ(FindContentModels(Content.Get(), 2), (std::vector<std::string>{"B.glb", "Models/tree.obj"}));
	EXPECT_TRUE(FindContentModels(Content.Get() / "Missing", 1000).empty());
	EXPECT_TRUE(FindContentModels(Content.Get() / "a.glb", 1000).empty()) << "a file is not a Content folder";
}
