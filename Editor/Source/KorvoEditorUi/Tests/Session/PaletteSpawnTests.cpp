/*
 * Checks that palette items and model files spawn as complete entities, and that a refused or
 * failed spawn leaves no entity behind. Spawning goes through the editor session, so the tests
 * look at its selection, undo history and log as well as at the components. Whole-scene
 * comparisons use the saved scene text, which shows leftovers that a check of single fields would
 * miss. Most tests use FGameSession, which registers the script, physics and audio types; one uses
 * a bare session to make a spawn fail halfway.
 */
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Brush.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/CreatePalette.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace
{
struct FGameSession
{
	FEditorSession Session;

	FGameSession()
	{
		RegisterScriptComponents(Session.TypeRegistry);
		RegisterPhysicsComponents(Session.TypeRegistry);
		RegisterAudioComponents(Session.TypeRegistry);
	}

	// A failed read is recorded as a test failure, but the function still returns Value.Value, so
	// later checks in the same test may fail as a result.
	FFieldValue Get(FEntity Entity, const char* Component, const char* Field) const
	{
		const TResult<FFieldValue> Value = Session.Commands.GetField(Entity, Component, Field);
		EXPECT_TRUE(Value) << Value.Error;
		return Value.Value;
	}

	std::vector<std::string> Components(FEntity Entity) const { return Session.Commands.ListComponents(Entity).Value; }

	std::string Text() const { return SaveSceneToString(Session.Registry, Session.TypeRegistry).Value; }
};

// Each axis has to be within 1e-4 by itself; this is not a limit on the distance between the
// points.
bool IsNear(glm::vec3 A, glm::vec3 B)
{
	return glm::all(glm::lessThan(glm::abs(A - B), glm::vec3(1e-4f)));
}
} // namespace

TEST(PaletteSpawnTests, EveryPaletteItemSpawnsAsOneUndoStep)
{
	FGameSession Game;
	// Taken before the first spawn. Every item must return the scene to this text, so each loop
	// pass also starts from an empty scene.
	const std::string Empty = Game.Text();
	for (const FPaletteItem& Item : GetPaletteItems())
	{
		const TResult<FEntity> Spawned = SpawnPaletteItem(Game.Session, Item.Id, glm::vec3(1.0f, 2.0f, 3.0f));
		ASSERT_TRUE(Spawned) << Item.Id << ": " << Spawned.Error;
		EXPECT_EQ(Game.Session.Selection.Entities, std::vector<FEntity>{Spawned.Value}) << Item.Id;
		// Foliage has no Transform to read; its position goes into the scattered instances
		// instead.
		if (Item.Id != "foliage")
		{
			EXPECT_EQ(Game.Get(Spawned.Value, "Transform", "Position"), FFieldValue(glm::vec3(1.0f, 2.0f, 3.0f)))
			    << Item.Id;
		}
		// A single undo has to remove the entity together with all its components and values. If a
		// spawn recorded several steps, the text would still differ afterwards.
		ASSERT_TRUE(Game.Session.Undo());
		EXPECT_EQ(Game.Text(), Empty) << Item.Id << " is undone whole";
	}
	EXPECT_TRUE(Game.Session.Log.Lines.empty());
}

TEST(PaletteSpawnTests, BuildTableGivesNamesComponentsAndValues)
{
	FGameSession Game;
	FEditorSession& Session = Game.Session;
	const FEntity Sea = SpawnPaletteItem(Session, "sea", glm::vec3(1.0f, 2.0f, 3.0f)).Value;
	EXPECT_EQ(Session.GetEntityLabel(Sea), "Sea");
	EXPECT_EQ(Game.Components(Sea), (std::vector<std::string>{"Name", "Transform", "Sea"}));

	const FEntity Box = SpawnPaletteItem(Session, "physics_box", glm::vec3(0.0f)).Value;
	const FEntity Floor = SpawnPaletteItem(Session, "static_floor", glm::vec3(0.0f)).Value;
	EXPECT_EQ(Session.GetEntityLabel(Box), "Cube");
	EXPECT_EQ(Session.GetEntityLabel(Floor), "Cube");
	EXPECT_EQ(Game.Get(Box, "Collider", "Shape"), FFieldValue(std::string("Box")));
	EXPECT_EQ(Game.Get(Floor, "Transform", "Scale"), FFieldValue(glm::vec3(10.0f, 0.5f, 10.0f)));
	EXPECT_EQ(Game.Get(Floor, "Model", "Tint"), FFieldValue(glm::vec3(0.55f, 0.57f, 0.60f)));
	// The floor differs from the physics box by having no RigidBody, although both are labelled
	// Cube.
	EXPECT_EQ(Game.Components(Floor), (std::vector<std::string>{"Name", "Transform", "Model", "Collider"}));

	const FEntity Cone = SpawnPaletteItem(Session, "brush_cone", glm::vec3(0.0f)).Value;
	// Built by hand with the shape and size expected of the spawned brush, so that MakeBrushAsset
	// gives the asset its Model should point to. Brush and Model must describe the same cone.
	FBrushComponent ConeBrush;
	ConeBrush.Shape = "Cone";
	ConeBrush.Size = glm::vec3(1.0f, 2.0f, 1.0f);
	EXPECT_EQ(Session.GetEntityLabel(Cone), "Cone");
	EXPECT_EQ(Game.Get(Cone, "Brush", "Shape"), FFieldValue(std::string("Cone")));
	EXPECT_EQ(Game.Get(Cone, "Brush", "Size"), FFieldValue(glm::vec3(1.0f, 2.0f, 1.0f)));
	EXPECT_EQ(Game.Get(Cone, "Model", "Asset"), FFieldValue(MakeBrushAsset(ConeBrush).Value));
	EXPECT_EQ(Game.Get(Cone, "Model", "Tint"), FFieldValue(glm::vec3(0.72f, 0.72f, 0.74f)));
	const FEntity Stair = SpawnPaletteItem(Session, "brush_linear_stair", glm::vec3(0.0f)).Value;
	// The label has a space, while the stored shape name is a single word.
	EXPECT_EQ(Session.GetEntityLabel(Stair), "Linear Stair");
	EXPECT_EQ(Game.Get(Stair, "Brush", "Shape"), FFieldValue(std::string("LinearStair")));
	EXPECT_EQ(Game.Get(Stair, "Brush", "Size"), FFieldValue(glm::vec3(1.0f)));

	const FEntity Spot = SpawnPaletteItem(Session, "spot_light", glm::vec3(0.0f)).Value;
	const glm::quat Down = std::get<glm::quat>(Game.Get(Spot, "Transform", "Rotation"));
	// With x at -sin(45°) and w at cos(45°), this is a turn of -90 degrees about x, which takes -Z
	// to -Y.
	EXPECT_NEAR(Down.x, -0.70710677f, 1e-6f);
	EXPECT_NEAR(Down.w, 0.70710677f, 1e-6f);
	const FEntity Sun = SpawnPaletteItem(Session, "directional_light", glm::vec3(0.0f)).Value;
	EXPECT_EQ(Game.Get(Sun, "Transform", "Rotation"), FFieldValue(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
	EXPECT_EQ(Session.GetEntityLabel(SpawnPaletteItem(Session, "empty", glm::vec3(0.0f)).Value), "Entity");
}

TEST(PaletteSpawnTests, FoliageScatterIsFixedBySeed)
{
	FGameSession Game;
	// Away from the origin, so that instances scattered around zero instead of the spawn point
	// would fail.
	const glm::vec3 P(10.0f, 1.0f, -2.0f);
	const FEntity Foliage = SpawnPaletteItem(Game.Session, "foliage", P).Value;
	EXPECT_EQ(Game.Components(Foliage), (std::vector<std::string>{"Name", "Foliage"}));
	const TResult<std::vector<FFoliageInstance>> Instances =
	    DecodeFoliageInstances(std::get<std::string>(Game.Get(Foliage, "Foliage", "Instances")));
	ASSERT_TRUE(Instances) << Instances.Error;
	ASSERT_EQ(Instances.Value.size(), 40u);
	const FFoliageInstance& First = Instances.Value[0];
	// The height offset 0.20408 is half of the instance's scale, 0.40816, checked below.
	EXPECT_TRUE(IsNear(First.Position, P + glm::vec3(0.43156f, 0.20408f, -4.83452f)));
	// The squares of y and w add up to 1 within rounding, which leaves nothing for x and z: the
	// instance is turned about the vertical axis only.
	EXPECT_NEAR(First.Rotation.y, 0.91153f, 1e-5f);
	EXPECT_NEAR(First.Rotation.w, -0.41124f, 1e-5f);
	EXPECT_NEAR(First.Scale, 0.40816f, 1e-5f);
	EXPECT_NEAR(Instances.Value[1].Scale, 0.76401f, 1e-5f);
	// The bounds hold for all 40 instances: up to 5 units from the spawn point on x and z, and a
	// scale from 0.4 up to but not including 0.8.
	for (const FFoliageInstance& Instance : Instances.Value)
	{
		EXPECT_LE(std::abs(Instance.Position.x - P.x), 5.0f);
		EXPECT_LE(std::abs(Instance.Position.z - P.z), 5.0f);
		EXPECT_GE(Instance.Scale, 0.4f);
		EXPECT_LT(Instance.Scale, 0.8f);
	}
}

TEST(PaletteSpawnTests, RefusedSpawnsLeaveTheSceneUntouched)
{
	FGameSession Game;
	const std::string Before = Game.Text();
	struct FCase
	{
		const char* Id;
		const char* Expected;
	};
	// Ids must match exactly. "empty" is a valid item but "Empty" is not, and the shared start of
	// the brush ids is not enough.
	const FCase Cases[] = {
	    {"Empty", "Unknown palette item 'Empty'"},
	    {"brush", "Unknown palette item 'brush'"},
	    {"", "Unknown palette item ''"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FEntity> Spawned = SpawnPaletteItem(Game.Session, Case.Id, glm::vec3(0.0f));
		EXPECT_EQ(Spawned.Error, Case.Expected);
		EXPECT_TRUE(Spawned.Value.IsNull());
	}
	// Both ways of spawning must refuse while playing, even though the item and the model path
	// would otherwise be accepted.
	Game.Session.bPlaying = true;
	EXPECT_EQ(SpawnPaletteItem(Game.Session, "cube", glm::vec3(0.0f)).Error, "Stop playing before adding entities");
	EXPECT_EQ(SpawnModelAsset(Game.Session, "Models/Tree.glb", glm::vec3(0.0f)).Error,
	          "Stop playing before adding entities");
	Game.Session.bPlaying = false;
	EXPECT_EQ(Game.Text(), Before);
	// The history of this session was empty at the start, so even one step recorded by a refused
	// spawn would show here.
	EXPECT_FALSE(Game.Session.History.CanUndo());
}

TEST(PaletteSpawnTests, HalfBuiltEntityIsRemovedAgain)
{
	// Without the physics types the box fails at RigidBody, and no entity may remain in the scene
	// afterwards.
	FEditorSession Session; // no physics types registered
	const TResult<FEntity> Spawned = SpawnPaletteItem(Session, "physics_box", glm::vec3(0.0f));
	EXPECT_EQ(Spawned.Error, "Unknown component 'RigidBody'");
	EXPECT_TRUE(Spawned.Value.IsNull());
	EXPECT_TRUE(Session.Commands.ListEntities().empty());
	// Asserted because calling front() on an empty container is undefined.
	ASSERT_FALSE(Session.Log.Lines.empty());
	EXPECT_EQ(Session.Log.Lines.front().Text, "Unknown component 'RigidBody'") << "the session logged it";
}

TEST(PaletteSpawnTests, ModelFilesSpawnNamedAfterTheirStem)
{
	FGameSession Game;
	const TResult<FEntity> Tree = SpawnModelAsset(Game.Session, "Models/Tree.glb", glm::vec3(1.0f, 0.0f, 2.0f));
	ASSERT_TRUE(Tree) << Tree.Error;
	// The folder and the extension are dropped from the label, while the Asset field keeps the
	// whole path.
	EXPECT_EQ(Game.Session.GetEntityLabel(Tree.Value), "Tree");
	EXPECT_EQ(Game.Get(Tree.Value, "Model", "Asset"), FFieldValue(std::string("Models/Tree.glb")));
	EXPECT_EQ(Game.Get(Tree.Value, "Transform", "Position"), FFieldValue(glm::vec3(1.0f, 0.0f, 2.0f)));
	ASSERT_TRUE(Game.Session.Undo());
	EXPECT_TRUE(Game.Session.Commands.ListEntities().empty());

	// Covers absolute and parent paths, two dots inside a file name, a wrong extension, a bare
	// folder, an empty path, a backslash, a drive letter, a tab character and a leading "./". Only
	// the form of the path can decide here, since several entries end in the same Tree.glb
	// accepted above.
	for (const char* Path : {"/home/x/Tree.glb", "../Tree.glb", "Models/Tree..glb", "Models/readme.txt", "Models/", "",
	                         "Models\\Tree.glb", "C:/Models/Tree.glb", "Models/Tr\tee.glb", "./Tree.glb"})
	{
		const TResult<FEntity> Refused = SpawnModelAsset(Game.Session, Path, glm::vec3(0.0f));
		EXPECT_EQ(Refused.Error, std::string("'") + Path + "' is not a model file inside the Content folder");
		EXPECT_TRUE(Refused.Value.IsNull());
	}
	EXPECT_TRUE(Game.Session.Commands.ListEntities().empty());
}
