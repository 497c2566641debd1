/*
 * Checks the report that tells whether each enabled volume has a usable and current bake. The
 * fixture holds one cube and one volume in a session, with a temporary content folder. WriteBake
 * saves a grid laid out from the volume's present settings and points the volume at it, and
 * CheckOne reads the resulting report. A bake counts as current when both its grid layout and its
 * scene hash match the session, so the tests change one of these at a time.
 */
#include "KorvoEditorUi/Bake/NimbraStatus.h"

#include "KorvoEditorUi/Bake/NimbraScene.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/NimbraFile.h"
#include "KorvoCore/NimbraGrid.h"
#include "KorvoTest/TempFolder.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
class NimbraStatusTest : public testing::Test
{
protected:
	// Each test has its own folder: the test runner starts tests side by side.
	FTempFolder Folder;
	// Initialised from Folder, so it must stay declared after it: members are built in declaration
	// order.
	std::filesystem::path Content = Folder.Get();
	FEditorSession Session;
	FEntity Cube;
	FEntity Volume;

	void SetUp() override
	{
		// Has to exist before a test writes files below it, since opening an output file does not
		// create folders.
		std::filesystem::create_directories(Content / "Nimbra");
		Cube = Session.CreateCube().Value;
		Volume = SpawnPaletteItem(Session, "nimbra_volume", glm::vec3(1.0f, 2.0f, 3.0f)).Value;
		ASSERT_TRUE(Session.SetField(Volume, "Name", "Name", std::string("Hall"), false));
	}

	// Hashes the session's models as they stand now. SceneHash is read after Build, which computes
	// it.
	std::uint64_t GetSceneHash()
	{
		FNimbraScene Scene;
		AddRegistryToNimbraScene(Session.Registry, Content, Scene);
		Scene.Build();
		return Scene.SceneHash;
	}

	// Writes the bake the volume would get now, with the given scene hash.
	void WriteBake(const std::string& Path, std::uint64_t SceneHash)
	{
		FNimbraProbeGrid Grid;
		Grid.Layout = MakeNimbraGridLayout(Session.Registry.Get<FTransformComponent>(Volume),
		                                   Session.Registry.Get<FNimbraVolumeComponent>(Volume));
		// One default probe per grid point is enough, because the status depends on layout and
		// hash and not on the stored light.
		Grid.Probes.assign(std::size_t(Grid.Layout.GetProbeCount()), FNimbraSh{});
		Grid.SceneHash = SceneHash;
		// A failed ASSERT leaves this helper but not the test that called it.
		ASSERT_TRUE(SaveNimbraGrid(Grid, Content / Path));
		ASSERT_TRUE(Session.SetField(Volume, "NimbraVolume", "Bake", Path, false));
	}

	FNimbraBakeReport CheckOne()
	{
		const std::vector<FNimbraBakeReport> Reports = CheckNimbraBakes(Session, Content);
		EXPECT_EQ(Reports.size(), 1u);
		// Falls back to a default report so that a wrong count fails the test instead of indexing
		// an empty vector.
		return Reports.empty() ? FNimbraBakeReport{} : Reports[0];
	}
};
} // namespace

TEST_F(NimbraStatusTest, OnlyEnabledVolumesAreReported)
{
	FEditorSession Empty;
	EXPECT_TRUE(CheckNimbraBakes(Empty, Content).empty());
	const FNimbraBakeReport Report = CheckOne();
	EXPECT_EQ(Report.Entity, Volume);
	EXPECT_EQ(Report.Name, "Hall");
	EXPECT_EQ(Report.State, ENimbraBakeState::NotBaked);
	EXPECT_EQ(Report.Message, "Bake Nimbra to light the scene with it.");
	// A volume without a name is reported under a general label, so the message still has a
	// subject.
	ASSERT_TRUE(Session.SetField(Volume, "Name", "Name", std::string(), false));
	EXPECT_EQ(CheckOne().Name, "Nimbra Volume");
	ASSERT_TRUE(Session.SetField(Volume, "NimbraVolume", "Enabled", false, false));
	EXPECT_TRUE(CheckNimbraBakes(Session, Content).empty());
}

TEST_F(NimbraStatusTest, FilesThatAreMissingOrBrokenAreNamed)
{
	struct FCase
	{
		const char* Bake;
		ENimbraBakeState State;
	};
	// Three bytes are enough for the file to exist but not for it to be read as a grid, which
	// separates Unreadable from FileMissing.
	std::ofstream(Content / "Nimbra" / "short.nimbra", std::ios::binary) << "KNB";
	std::ofstream(Content.parent_path() / "outside.nimbra", std::ios::binary) << "KNB";
	// The folder "Nimbra" exists but is no file, and ../outside.nimbra exists but lies outside the
	// content folder. Both are reported as missing, just like a file that is not there.
	const FCase Cases[] = {
	    {"Nimbra/gone.nimbra", ENimbraBakeState::FileMissing},
	    {"Nimbra", ENimbraBakeState::FileMissing},
	    {"../outside.nimbra", ENimbraBakeState::FileMissing},
	    {"Nimbra/short.nimbra", ENimbraBakeState::Unreadable},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Bake);
		ASSERT_TRUE(Session.SetField(Volume, "NimbraVolume", "Bake", std::string(Case.Bake), false));
		const FNimbraBakeReport Report = CheckOne();
		EXPECT_EQ(Report.State, Case.State);
		if (Case.State == ENimbraBakeState::FileMissing)
		{
			EXPECT_EQ(Report.Message, std::string("'") + Case.Bake + "' is not in the content folder; bake again.");
		}
		else
		{
			// rfind from position 0 tests for a prefix. The reader's own reason between the
			// brackets is left open.
			EXPECT_EQ(Report.Message.rfind(std::string("'") + Case.Bake + "' cannot be read (", 0), 0u);
			EXPECT_NE(Report.Message.find("); bake again."), std::string::npos);
		}
	}
	// This file was written beside the fixture's folder, not in it, so it is removed by hand.
	std::filesystem::remove(Content.parent_path() / "outside.nimbra");
}

TEST_F(NimbraStatusTest, ChangesAfterTheBakeMakeItOutOfDate)
{
	WriteBake("Nimbra/Hall.nimbra", GetSceneHash());
	EXPECT_EQ(CheckOne().State, ENimbraBakeState::UpToDate);
	EXPECT_EQ(CheckOne().Message, "");

	// Rotation and scale do not change the grid.
	ASSERT_TRUE(Session.SetField(Volume, "Transform", "Rotation", glm::angleAxis(0.5f, glm::vec3(0, 1, 0)), false));
	ASSERT_TRUE(Session.SetField(Volume, "Transform", "Scale", glm::vec3(3.0f), false));
	EXPECT_EQ(CheckOne().State, ENimbraBakeState::UpToDate);

	// Half a unit along x changes the stored layout but not the models, so the message has to
	// blame the volume.
	ASSERT_TRUE(Session.SetField(Volume, "Transform", "Position", glm::vec3(1.5f, 2.0f, 3.0f), false));
	FNimbraBakeReport Report = CheckOne();
	EXPECT_EQ(Report.State, ENimbraBakeState::OutOfDate);
	EXPECT_EQ(Report.Message, "The volume was moved, resized or given another spacing since it was baked.");
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(CheckOne().State, ENimbraBakeState::UpToDate);

	// The tint reaches the scene hash through the surface albedo, while the grid layout stays the
	// same.
	ASSERT_TRUE(Session.SetField(Cube, "Model", "Tint", glm::vec3(0.5f, 0.2f, 0.1f), false));
	Report = CheckOne();
	EXPECT_EQ(Report.State, ENimbraBakeState::OutOfDate);
	EXPECT_EQ(Report.Message, "The models or their materials changed since it was baked.");
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(CheckOne().State, ENimbraBakeState::UpToDate);
}

// A bake made before the scene had any models must not pass for one made with them.
TEST_F(NimbraStatusTest, BakeOfAnEmptySceneIsOutOfDateOnceModelsExist)
{
	// 0 is the hash of a scene without triangles. It differs from the current hash while the cube
	// exists and matches again once the cube is destroyed.
	WriteBake("Nimbra/Hall.nimbra", 0);
	EXPECT_EQ(CheckOne().State, ENimbraBakeState::OutOfDate);
	ASSERT_TRUE(Session.DestroyEntity(Cube));
	EXPECT_EQ(CheckOne().State, ENimbraBakeState::UpToDate);
}

TEST(NimbraStatusLabelTest, EveryStateHasItsLabel)
{
	EXPECT_STREQ(GetNimbraBakeStateLabel(ENimbraBakeState::NotBaked), "not baked");
	EXPECT_STREQ(GetNimbraBakeStateLabel(ENimbraBakeState::FileMissing), "file missing");
	EXPECT_STREQ(GetNimbraBakeStateLabel(ENimbraBakeState::Unreadable), "unreadable");
	EXPECT_STREQ(GetNimbraBakeStateLabel(ENimbraBakeState::OutOfDate), "out of date");
	EXPECT_STREQ(GetNimbraBakeStateLabel(ENimbraBakeState::UpToDate), "up to date");
	// A value outside the enum gives an empty string and not null, which EXPECT_STREQ tells apart.
	EXPECT_STREQ(GetNimbraBakeStateLabel(ENimbraBakeState(9)), "");
}
