#include "KorvoEditorUi/Control/EditorApiCommands.h"

#include "Control/ControlCommandFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoCore/TerrainStore.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A client adds a Brush or a Terrain to a cube, with editor frames between its requests, and
// undoes and redoes it: the cube gets its own asset back and then the generated one again.
TEST_F(FControlCommandFixture, UndoOfAGeneratedModelGivesTheCubeItsAssetBack)
{
	for (const char* Component : {"Brush", "Terrain"})
	{
		SCOPED_TRACE(Component);
		const std::uint64_t Cube =
		    Create(R"({"name":"Cube","components":{"Transform":{},"Model":{"Asset":"builtin:cube"}}})");
		const FEntity Entity = EntityFromHandle(Cube);
		Session.Tick(1.0 / 60.0);
		const std::string Before = SceneText(Session);

		Result("add_component", R"({"entity":)" + std::to_string(Cube) + R"(,"component":")" + Component + R"("})");
		Session.Tick(1.0 / 60.0);
		const std::string After = SceneText(Session);
		EXPECT_NE(Session.Registry.Get<FModelComponent>(Entity).Asset, "builtin:cube");

		Result("undo");
		Session.Tick(1.0 / 60.0);
		EXPECT_EQ(Session.Registry.Get<FModelComponent>(Entity).Asset, "builtin:cube");
		EXPECT_TRUE(SceneText(Session) == Before);
		Result("redo");
		Session.Tick(1.0 / 60.0);
		EXPECT_TRUE(SceneText(Session) == After);
	}
	ClearPublishedTerrains();
}
