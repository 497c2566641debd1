/*
 * Checks fitting a Nimbra volume around the scene's models, choosing its probe spacing, and adding
 * a volume and a reflection probe where they are missing. The tests work on in-memory editor
 * sessions: AddBox makes a cube fill known bounds, AddVolume spawns a palette volume, and the
 * fitted fields are read back from the registry. Edits go through the session, so the tests also
 * use Undo to check how changes are grouped into steps.
 */
#include "KorvoEditorUi/Bake/NimbraFit.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "KorvoCore/Components.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Nothing here creates this folder; the cubes come from the session, so the tests need no content
// files.
const std::filesystem::path NoContent = std::filesystem::temp_directory_path() / "korvo-nimbra-fit-no-content";

// A unit cube scaled into the box Min..Max.
FEntity AddBox(FEditorSession& Session, glm::vec3 Min, glm::vec3 Max)
{
	const FEntity Cube = Session.CreateCube().Value;
	EXPECT_TRUE(Session.SetField(Cube, "Transform", "Position", (Min + Max) * 0.5f, false));
	// A unit cube's scale equals its size, so bounds of 0 to (10, 4, 6) become position (5, 2, 3)
	// and scale (10, 4, 6).
	EXPECT_TRUE(Session.SetField(Cube, "Transform", "Scale", Max - Min, false));
	return Cube;
}

FEntity AddVolume(FEditorSession& Session)
{
	const TResult<FEntity> Volume = SpawnPaletteItem(Session, "nimbra_volume", glm::vec3(0.0f));
	EXPECT_TRUE(Volume) << Volume.Error;
	return Volume.Value;
}
} // namespace

TEST(NimbraFitTest, FitCoversTheWidenedModelBoxInOneStep)
{
	FEditorSession Session;
	const FEntity Cube = AddBox(Session, glm::vec3(0.0f), glm::vec3(10.0f, 4.0f, 6.0f));
	const FEntity Volume = AddVolume(Session);

	ASSERT_TRUE(FitNimbraVolumeToScene(Session, NoContent, Volume));
	EXPECT_EQ(Session.Registry.Get<FTransformComponent>(Volume).Position, glm::vec3(5.0f, 2.0f, 3.0f));
	const FNimbraVolumeComponent& Fitted = Session.Registry.Get<FNimbraVolumeComponent>(Volume);
	// The model box grows by one unit on each side, so 10 x 4 x 6 becomes 12 x 6 x 8 around an
	// unchanged centre.
	EXPECT_EQ(Fitted.Size, glm::vec3(12.0f, 6.0f, 8.0f));
	EXPECT_EQ(Fitted.Spacing, 1.0f);

	// One Undo must bring back position, size and spacing together; a fit recorded as several
	// steps would leave some of them fitted.
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Session.Registry.Get<FTransformComponent>(Volume).Position, glm::vec3(0.0f));
	EXPECT_EQ(Session.Registry.Get<FNimbraVolumeComponent>(Volume).Size, glm::vec3(20.0f, 10.0f, 20.0f));
	EXPECT_EQ(Session.Registry.Get<FNimbraVolumeComponent>(Volume).Spacing, 2.0f);

	EXPECT_EQ(FitNimbraVolumeToScene(Session, NoContent, Cube).Error, "Select a Nimbra Volume to fit");
	EXPECT_EQ(FitNimbraVolumeToScene(Session, NoContent, FEntity{}).Error, "Select a Nimbra Volume to fit");

	// The volume itself does not count as a model, so a session holding nothing else has no bounds
	// to fit.
	FEditorSession Bare;
	EXPECT_EQ(FitNimbraVolumeToScene(Bare, NoContent, AddVolume(Bare)).Error,
	          "The scene has no models to fit the volume to");
}

TEST(NimbraFitTest, SpacingAimsAtAbout8192Probes)
{
	struct FCase
	{
		glm::vec3 Size;
		float Spacing;
	};
	// Spacing is the cube root of volume / 8192, held within 1 to 64. For 1000 x 100 x 1000 that
	// is cbrt(12207.03), about 23.0252. The 12 x 6 x 8 box gives about 0.41 and is raised to 1;
	// the 20000 cube gives about 992 and is lowered to 64.
	const FCase Cases[] = {
	    {{12.0f, 6.0f, 8.0f}, 1.0f},
	    {{0.5f, 0.5f, 0.5f}, 1.0f},
	    {{1000.0f, 100.0f, 1000.0f}, 23.0252f},
	    {{20000.0f, 20000.0f, 20000.0f}, 64.0f},
	};
	for (const FCase& Case : Cases)
	{
		FEditorSession Session;
		const FEntity Volume = AddVolume(Session);
		ASSERT_TRUE(FitVolume(Session, Volume, glm::vec3(0.0f), Case.Size));
		EXPECT_NEAR(Session.Registry.Get<FNimbraVolumeComponent>(Volume).Spacing, Case.Spacing, 1e-3f);
	}
}

TEST(NimbraFitTest, AutomaticEntitiesAreAddedOnlyWhereMissing)
{
	FEditorSession Session;
	AddBox(Session, glm::vec3(0.0f), glm::vec3(10.0f, 4.0f, 6.0f));
	ASSERT_EQ(AddAutomaticNimbraEntities(Session, NoContent), 2);
	int Volumes = 0;
	Session.Registry.Each<FTransformComponent, FNimbraVolumeComponent>(
	    [&](FEntity, FTransformComponent& Transform, FNimbraVolumeComponent& Volume)
	    {
		    ++Volumes;
		    EXPECT_EQ(Transform.Position, glm::vec3(5.0f, 2.0f, 3.0f));
		    EXPECT_EQ(Volume.Size, glm::vec3(12.0f, 6.0f, 8.0f));
	    });
	int Probes = 0;
	Session.Registry.Each<FTransformComponent, FReflectionProbeComponent>(
	    [&](FEntity, FTransformComponent& Transform, FReflectionProbeComponent& Probe)
	    {
		    ++Probes;
		    EXPECT_EQ(Transform.Position, glm::vec3(5.0f, 2.0f, 3.0f));
		    EXPECT_EQ(Probe.Size, glm::vec3(12.0f, 6.0f, 8.0f));
	    });
	EXPECT_EQ(Volumes, 1);
	EXPECT_EQ(Probes, 1);
	// The second call finds both entities from the first and adds none, so repeating it makes no
	// duplicates.
	EXPECT_EQ(AddAutomaticNimbraEntities(Session, NoContent), 0);

	// Both go in one undo step.
	ASSERT_TRUE(Session.Undo());
	// After the undo the pool may be gone or merely empty, and either one passes.
	EXPECT_EQ(Session.Registry.FindPool<FNimbraVolumeComponent>() == nullptr ||
	              Session.Registry.FindPool<FNimbraVolumeComponent>()->Size() == 0,
	          true);

	// Disabled components count as present; a scene without models gets nothing.
	FEditorSession Disabled;
	AddBox(Disabled, glm::vec3(0.0f), glm::vec3(1.0f));
	const FEntity Volume = AddVolume(Disabled);
	ASSERT_TRUE(Disabled.SetField(Volume, "NimbraVolume", "Enabled", false, false));
	const TResult<FEntity> Probe = SpawnPaletteItem(Disabled, "reflection_probe", glm::vec3(0.0f));
	ASSERT_TRUE(Probe);
	ASSERT_TRUE(Disabled.SetField(Probe.Value, "ReflectionProbe", "Enabled", false, false));
	EXPECT_EQ(AddAutomaticNimbraEntities(Disabled, NoContent), 0);

	FEditorSession Empty;
	EXPECT_EQ(AddAutomaticNimbraEntities(Empty, NoContent), 0);
	// A null pool shows that no volume was added even for a moment.
	EXPECT_EQ(Empty.Registry.FindPool<FNimbraVolumeComponent>(), nullptr);
}
