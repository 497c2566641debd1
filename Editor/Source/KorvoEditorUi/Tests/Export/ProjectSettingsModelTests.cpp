/*
 * Exercises FProjectSettingsModel against a real project in a temporary folder. The fixture writes
 * the project and one screen, then loads it, so each test starts with Draft equal to Saved. Tests
 * edit Draft directly or through the list methods, then look at the dirty state, the problems, or
 * what Save and ReloadIfClean do with the file on disk. Files written after loading still count,
 * because problems and choice lists are expected to reflect the folder as it is when asked.
 */
#include "KorvoEditorUi/Export/ProjectSettingsModel.h"

#include "Export/ExportTestProject.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

struct FSettingsFixture
{
	FTempFolder Folder;
	FProjectSettingsModel Model;

	FSettingsFixture()
	{
		// Both writes come before Load, which needs the project file to be there.
		WriteRacerProject(Folder);
		WriteScreen("Content/UI/Hud.kui", "Hud");
		EXPECT_TRUE(Model.Load(Folder.Get()));
	}

	// The name is stored inside the document and is separate from the path, so two files can carry
	// the same screen name.
	void WriteScreen(const std::string& Path, const std::string& Name) const
	{
		Folder.Write(Path, SerializeUiDocument(MakeUiDocument(Name)));
	}

	std::vector<std::string> Problems() const
	{
		std::vector<std::string> Texts;
		for (const FProjectSettingsProblem& Problem : Model.GetProblems())
		{
			// The severity goes into the text, so one list comparison checks severity, wording and
			// order together.
			Texts.push_back(std::string(Problem.bError ? "Error: " : "Warning: ") + Problem.Message);
		}
		return Texts;
	}
};
} // namespace

TEST(ProjectSettingsModel, DirtinessFollowsTheEditedFieldsOnly)
{
	FSettingsFixture Fixture;
	FProjectSettingsModel& Model = Fixture.Model;
	EXPECT_FALSE(Model.IsDirty());
	Model.Draft.Name = "racer";
	EXPECT_TRUE(Model.IsDirty());
	// Putting the old value back makes the model clean again: dirtiness is a comparison with
	// Saved, not a flag set by edits. The comparison is case-sensitive, as "racer" against "Racer"
	// shows.
	Model.Draft.Name = "Racer";
	EXPECT_FALSE(Model.IsDirty());
	Model.Draft.EngineVersion = "9.9.9";
	Model.Draft.Directory = "/elsewhere";
	EXPECT_FALSE(Model.IsDirty());
	Model.Draft.Game.WindowWidth = 800;
	EXPECT_TRUE(Model.IsDirty());
	// Revert also restores Directory, although a changed Directory does not count as dirty.
	Model.Revert();
	EXPECT_FALSE(Model.IsDirty());
	EXPECT_EQ(Model.Draft.Directory, Model.Saved.Directory);
}

TEST(ProjectSettingsModel, ListEditsKeepTheirLimits)
{
	FSettingsFixture Fixture;
	FProjectSettingsModel& Model = Fixture.Model;
	EXPECT_FALSE(Model.AddStartScreen(""));
	for (const char* Name : {"A", "B", "C"})
	{
		EXPECT_TRUE(Model.AddStartScreen(Name));
	}
	EXPECT_FALSE(Model.AddStartScreen("A"));
	// The second argument is an offset, not a target index: 0 with -1 and 2 with 1 both leave the
	// three-item list.
	EXPECT_FALSE(Model.MoveStartScreen(0, -1));
	EXPECT_FALSE(Model.MoveStartScreen(2, 1));
	EXPECT_TRUE(Model.MoveStartScreen(1, 0));
	// The offset of 0 above succeeds and changes nothing. Here the items at 0 and 2 trade places,
	// so A, B, C becomes C, B, A; taking A out and inserting it at the end would give B, C, A.
	EXPECT_TRUE(Model.MoveStartScreen(0, 2));
	EXPECT_EQ(Model.Draft.StartScreens, (std::vector<std::string>{"C", "B", "A"}));
	EXPECT_FALSE(Model.RemoveStartScreen(3));
	EXPECT_TRUE(Model.RemoveStartScreen(0));
	EXPECT_EQ(Model.Draft.StartScreens, (std::vector<std::string>{"B", "A"}));
	// Six more names on top of B and A fill the list to its limit of eight, so "I" is refused. "a"
	// is accepted beside "A" because duplicates are matched by exact case.
	for (const char* Name : {"a", "D", "E", "F", "G", "H"})
	{
		EXPECT_TRUE(Model.AddStartScreen(Name)) << Name;
	}
	EXPECT_FALSE(Model.AddStartScreen("I"));

	EXPECT_TRUE(Model.AddInclude("Sounds/Steps"));
	for (const char* Bad : {"Sounds/Steps", "Sounds/Steps/", "/Sounds", "a/../b", "./a", "a//b", "C:x", "a\\b"})
	{
		EXPECT_FALSE(Model.AddInclude(Bad)) << Bad;
	}
	// "Sounds/Steps" plus these 63 entries reach the limit of 64. After one removal the valid
	// indexes are 0 to 62, so removing 63 fails.
	for (int Index = 1; Index < 64; ++Index)
	{
		EXPECT_TRUE(Model.AddInclude("Extra/" + std::to_string(Index)));
	}
	EXPECT_FALSE(Model.AddInclude("Extra/64"));
	EXPECT_TRUE(Model.RemoveInclude(0));
	EXPECT_FALSE(Model.RemoveInclude(63));
}

TEST(ProjectSettingsModel, ProblemsComeInOrderAndOnlyErrorsBlockSaving)
{
	FSettingsFixture Fixture;
	FProjectSettingsModel& Model = Fixture.Model;
	fs::create_directories(Fixture.Folder.Get() / "Content/Folder");
	// A folder is a valid extra entry, so only "Gone.txt" gives a warning.
	Model.Draft.Include = {"Folder", "Gone.txt"};
	// The first "Nope" is reported as unknown and the second only as a duplicate. "hud" is no
	// duplicate of "Hud", but it matches no screen either, since case counts.
	Model.Draft.StartScreens = {"Nope", "Nope", "Hud", "hud"};
	EXPECT_EQ(
	    Fixture.Problems(),
	    (std::vector<std::string>{
	        "Warning: The extra file 'Gone.txt' is not in the Content folder.",
	        "Warning: The start screen 'Nope' is not a screen of this project (Content/UI); the game will not show it.",
	        "Error: The start screen 'Nope' is in the list twice.",
	        "Warning: The start screen 'hud' is not a screen of this project (Content/UI); the game will not show "
	        "it."}));
	EXPECT_EQ(Model.Save().Error, "Fix the errors first; nothing was saved.");
	Model.Draft.StartScreens = {"Hud"};
	EXPECT_FALSE(Model.HasErrors());
	// The warning about "Gone.txt" still stands here, and Save succeeds all the same.
	EXPECT_TRUE(Model.Save());
	EXPECT_FALSE(Model.IsDirty());

	Model.Draft.Include.clear();
	// A folder whose name ends in .kmap does not pass as a scene.
	fs::create_directories(Fixture.Folder.Get() / "Content/Scenes.kmap");
	Model.Draft.DefaultScene = "Scenes.kmap";
	EXPECT_EQ(Fixture.Problems(),
	          (std::vector<std::string>{"Error: The default scene 'Scenes.kmap' is not in the Content folder."}));
	Model.Draft.StartScreens = {std::string(65, 'x')};
	// The default scene is still wrong at this point, yet a 65-character screen name leaves one
	// problem in total, so the two are not listed together.
	EXPECT_EQ(Model.GetProblems().size(), 1u);
}

TEST(ProjectSettingsModel, SaveKeepsWhatTheFileHoldsAndReloadKeepsTheProjectOnFailure)
{
	FSettingsFixture Fixture;
	FProjectSettingsModel& Model = Fixture.Model;
	// Another program changes the file's engine version meanwhile.
	FProject OnDisk = Model.Saved;
	OnDisk.EngineVersion = "0.2.0";
	ASSERT_TRUE(SaveProject(OnDisk));
	Model.Draft.Game.Company = "Fox";
	ASSERT_TRUE(Model.Save());
	const TResult<FProject> Written = LoadProject(Fixture.Folder.Get());
	ASSERT_TRUE(Written) << Written.Error;
	// Save keeps the engine version found on disk and writes only the edited settings over it.
	// Writing the whole draft would have put the older version back. The draft then takes on the
	// disk's value too.
	EXPECT_EQ(Written.Value.EngineVersion, "0.2.0");
	EXPECT_EQ(Written.Value.Game.Company, "Fox");
	EXPECT_EQ(Model.Draft.EngineVersion, "0.2.0");

	// A clean model rereads the file when it changed elsewhere.
	OnDisk = Written.Value;
	OnDisk.StartScreens = {"Hud"};
	ASSERT_TRUE(SaveProject(OnDisk));
	EXPECT_TRUE(Model.ReloadIfClean());
	EXPECT_EQ(Model.Draft.StartScreens, (std::vector<std::string>{"Hud"}));

	// A file that cannot be read for the moment keeps the open project.
	Fixture.Folder.Write("Project.vandproj", "{ broken");
	EXPECT_FALSE(Model.ReloadIfClean());
	EXPECT_TRUE(Model.HasProject());
	EXPECT_NE(Model.GetReloadError().find("could not be read again"), std::string::npos) << Model.GetReloadError();
	Model.Draft.Game.Company = "Hound";
	// Saving works even though the file on disk is unreadable, and the result loads again.
	EXPECT_TRUE(Model.Save());
	EXPECT_EQ(LoadProject(Fixture.Folder.Get()).Value.Game.Company, "Hound");

	// With unsaved edits nothing is read.
	Model.Draft.Name = "Other";
	EXPECT_FALSE(Model.ReloadIfClean());
}

TEST(ProjectSettingsModel, ChoiceListsReadTheContentFolder)
{
	FSettingsFixture Fixture;
	FProjectSettingsModel& Model = Fixture.Model;
	Fixture.Folder.Write("Content/Top.kmap", EmptyScene);
	Fixture.Folder.Write("Content/a/b/c/Deep.kmap", EmptyScene);
	Fixture.Folder.Write("Content/.hidden/H.kmap", EmptyScene);
	Fixture.Folder.Write("Content/Upper.KMAP", EmptyScene);
	Fixture.WriteScreen("Content/UI/Sub/Hud2.kui", "Hud");
	Fixture.WriteScreen("Content/Elsewhere.kui", "Stray");
	Fixture.Folder.Write("Content/UI/Broken.kui", "{");
	// Scenes are found at any depth and in dot folders, but "Upper.KMAP" is left out because the
	// extension must match in case. Capitals sort before small letters.
	EXPECT_EQ(Model.ListScenes(),
	          (std::vector<std::string>{".hidden/H.kmap", "Scenes/Main.kmap", "Top.kmap", "a/b/c/Deep.kmap"}));
	// Both Hud.kui and Sub/Hud2.kui hold the name "Hud", which is listed once. "Stray" lies
	// outside Content/UI, and the broken file is skipped without failing the list.
	EXPECT_EQ(Model.ListScreens(), (std::vector<std::string>{"Hud"}));
	// Entries go two levels deep: "a/b" and "UI/Sub" appear, but not what they contain. Unlike the
	// scene list, this one leaves out the dot folder.
	EXPECT_EQ(Model.ListContentEntries(),
	          (std::vector<std::string>{"Elsewhere.kui", "Scenes", "Scenes/Main.kmap", "Top.kmap", "UI",
	                                    "UI/Broken.kui", "UI/Hud.kui", "UI/Sub", "Upper.KMAP", "a", "a/b"}));

	// Without a loaded project the lists are empty and there are no errors, so Save needs its own
	// refusal.
	FProjectSettingsModel Empty;
	EXPECT_TRUE(Empty.ListScenes().empty());
	EXPECT_FALSE(Empty.HasErrors());
	EXPECT_EQ(Empty.Save().Error, "No project is open.");
}
