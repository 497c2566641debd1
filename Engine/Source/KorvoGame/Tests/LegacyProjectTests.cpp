/*
 * Builds small projects in a temporary folder, runs MigrateLegacyProject on them and checks what
 * is left on disk. A folder counts as old-style while it holds Project.korvo.json and no
 * Project.vandproj. Migration renames the files and also rewrites old names mentioned inside text
 * files, so the tests compare names, contents and the report's two counts. A migration that is
 * refused or fails part-way must leave the old project in place, which is why those tests read the
 * old files back as well as checking the error text.
 */
#include "KorvoGame/LegacyProject.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/FileSizeLimit.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
TEST(LegacyProject, RecognisesFolders)
{
	const FTempFolder Folder;
	EXPECT_FALSE(IsLegacyProjectFolder(Folder.Get()));
	EXPECT_FALSE(HasProjectFile(Folder.Get()));
	Folder.Write("Project.korvo.json", "{}");
	EXPECT_TRUE(IsLegacyProjectFolder(Folder.Get()));
	EXPECT_TRUE(HasProjectFile(Folder.Get()));
	// With both project files present the folder no longer counts as old-style. Migration then
	// succeeds as a no-op with 0 renames instead of reporting a conflict, unlike a clash between
	// content files.
	Folder.Write("Project.vandproj", "{}");
	EXPECT_FALSE(IsLegacyProjectFolder(Folder.Get()));
	const TResult<FLegacyMigrationReport> Report = MigrateLegacyProject(Folder.Get());
	ASSERT_TRUE(Report);
	EXPECT_EQ(Report.Value.RenamedFiles, 0);
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Project.korvo.json"), "{}") << "both files: left untouched";
}

TEST(LegacyProject, RewritesNames)
{
	EXPECT_EQ(RewriteLegacyFileNames("nothing old"), "nothing old");
	EXPECT_EQ(RewriteLegacyFileNames("a.scene.json.scene.json"), "a.kmap.kmap");
	// Rewriting text is case-sensitive, so 'Y.Scene.json' stays, although a file on disk with such
	// an ending is renamed, as the migration test below shows with Level.Scene.JSON.
	EXPECT_EQ(RewriteLegacyFileNames("Project.korvo.json x.material.json Y.Scene.json"),
	          "Project.vandproj x.kmat Y.Scene.json");
}

TEST(LegacyProject, MigratesRenamesAndReferences)
{
	const FTempFolder Folder;
	Folder.Write("Project.korvo.json", R"({"startScene": "Scenes/Start.scene.json"})");
	Folder.Write("Content/Scenes/Start.scene.json", R"({"material": "Props.material.json"})");
	Folder.Write("Content/Scenes/Level.Scene.JSON", "no references");
	Folder.Write("Content/Props.material.json", "{}");
	Folder.Write("Content/Scripts/a.lua", "-- reads Project.korvo.json");
	// A file whose name is nothing but the old ending, and whatever lies in a folder starting with
	// a dot, must be passed over. Both keep their names and texts and add nothing to the counts.
	Folder.Write("Content/.scene.json", "hidden");
	Folder.Write("Content/.hidden/x.scene.json", "Props.material.json");
	const TResult<FLegacyMigrationReport> Report = MigrateLegacyProject(Folder.Get());
	ASSERT_TRUE(Report) << Report.Error;
	// The four renames are the project file, Start, Level and Props. The three rewrites are the
	// project file, Start and a.lua. Level and Props mention no old name, so they are renamed
	// without being rewritten, while a.lua is rewritten without being renamed.
	EXPECT_EQ(Report.Value.RenamedFiles, 4);
	EXPECT_EQ(Report.Value.RewrittenFiles, 3);
	const std::filesystem::path Content = Folder.Get() / "Content";
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Project.vandproj"), R"({"startScene": "Scenes/Start.kmap"})");
	EXPECT_EQ(FTempFolder::Read(Content / "Scenes/Start.kmap"), R"({"material": "Props.kmat"})");
	EXPECT_EQ(FTempFolder::Read(Content / "Scenes/Level.kmap"), "no references");
	EXPECT_TRUE(std::filesystem::exists(Content / "Props.kmat"));
	EXPECT_EQ(FTempFolder::Read(Content / "Scripts/a.lua"), "-- reads Project.vandproj");
	EXPECT_EQ(FTempFolder::Read(Content / ".scene.json"), "hidden");
	EXPECT_EQ(FTempFolder::Read(Content / ".hidden/x.scene.json"), "Props.material.json");
	EXPECT_FALSE(IsLegacyProjectFolder(Folder.Get()));
	// Migration can be run again: the project file now has its new name, so the second run
	// succeeds and renames nothing, even though the hidden old-style files are still there.
	const TResult<FLegacyMigrationReport> Again = MigrateLegacyProject(Folder.Get());
	ASSERT_TRUE(Again);
	EXPECT_EQ(Again.Value.RenamedFiles, 0);
}

// A Content that leads out of the project is converted through a link only when it stays inside.
TEST(LegacyProject, ContentLinkedOutOfTheProjectIsLeftAlone)
{
	struct FCase
	{
		const char* Name;
		bool bInside;
	};
	const FCase Cases[] = {{"a link to a folder elsewhere", false}, {"a link to a folder of the project", true}};
	for (const FCase& Case : Cases)
	{
		const FTempFolder Folder;
		const FTempFolder Elsewhere;
		// The holder owns the real Assets folder and the project only gets a link to it named
		// Content. Both cases therefore differ in where the link ends and in nothing else.
		const FTempFolder& Holder = Case.bInside ? Folder : Elsewhere;
		const std::filesystem::path Target = Holder.Get() / "Assets";
		Holder.Write("Assets/old.scene.json", "{}");
		Holder.Write("Assets/notes.json", "see Project.korvo.json");
		Folder.Write("Project.korvo.json", "{}");
		std::filesystem::create_directory_symlink(Target, Folder.Get() / "Content");
		const TResult<FLegacyMigrationReport> Report = MigrateLegacyProject(Folder.Get());
		EXPECT_EQ(static_cast<bool>(Report), Case.bInside) << Case.Name;
		EXPECT_EQ(std::filesystem::exists(Target / "old.kmap"), Case.bInside) << Case.Name;
		EXPECT_EQ(FTempFolder::Read(Target / "notes.json"),
		          Case.bInside ? "see Project.vandproj" : "see Project.korvo.json")
		    << Case.Name;
		// A refusal covers the project file too. If it were renamed alone, the folder would stop
		// counting as old-style and its content would never be converted on a later run.
		EXPECT_EQ(std::filesystem::exists(Folder.Get() / "Project.korvo.json"), !Case.bInside) << Case.Name;
		if (!Case.bInside)
		{
			// The message gives the link as it stands in the project but its target with links
			// resolved, so the expected text needs canonical() to match where the temporary folder
			// is itself reached through a link.
			EXPECT_EQ(Report.Error, "Did not convert the project to the current file formats through '" +
			                            (Folder.Get() / "Content").string() + "': it is a link to '" +
			                            std::filesystem::canonical(Target).string() +
			                            "', outside the project folder, and a program opening a project changes "
			                            "nothing outside it on its own.");
		}
	}
}

TEST(LegacyProject, ConflictChangesNothing)
{
	const FTempFolder Folder;
	Folder.Write("Project.korvo.json", "{}");
	Folder.Write("Content/a.scene.json", "old");
	Folder.Write("Content/a.kmap", "new");
	EXPECT_EQ(
	    MigrateLegacyProject(Folder.Get()).Error,
	    "Cannot convert the project: 'a.kmap' already exists next to 'a.scene.json'. Remove or rename one of them.");
	EXPECT_TRUE(std::filesystem::exists(Folder.Get() / "Project.korvo.json"));
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Project.vandproj"));
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/a.scene.json"), "old");
}

// Endings of files are matched without regard to case, so both files here want the name a.kmap.
// The test needs a file system that keeps names differing only in case apart.
TEST(LegacyProject, TwoOldFilesForOneNewNameChangeNothing)
{
	const FTempFolder Folder;
	Folder.Write("Project.korvo.json", "{}");
	Folder.Write("Content/a.Scene.json", "first");
	Folder.Write("Content/a.scene.json", "second");
	const std::string Error = MigrateLegacyProject(Folder.Get()).Error;
	// The comparison stops at 'a.' because either of the two files may be the one named in the
	// message.
	EXPECT_TRUE(Error.starts_with("Cannot convert the project: 'a.kmap' already exists next to 'a.")) << Error;
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Content/a.kmap"));
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/a.Scene.json"), "first");
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/a.scene.json"), "second");
	EXPECT_TRUE(IsLegacyProjectFolder(Folder.Get()));
}

TEST(LegacyProject, FilesAboveTheSizeLimitAreLeftAlone)
{
	const FTempFolder Folder;
	Folder.Write("Project.korvo.json", "{}");
	std::string Large = "\"Project.korvo.json\"";
	// The text is padded to 67,108,865 bytes, one more than 64 MiB. The old name stays at the
	// front, so the size alone can keep this file from being rewritten.
	Large.resize(64ull * 1024 * 1024 + 1, ' ');
	Folder.Write("Content/Big.json", Large);
	const TResult<FLegacyMigrationReport> Report = MigrateLegacyProject(Folder.Get());
	ASSERT_TRUE(Report) << Report.Error;
	EXPECT_EQ(Report.Value.RewrittenFiles, 0);
	EXPECT_EQ(std::filesystem::file_size(Folder.Get() / "Content/Big.json"), Large.size());
}

// A failure part-way leaves the old-style project exactly as it was, so it can be tried again.
// The locked folder refuses the rename only to an ordinary user.
TEST(LegacyProject, FailedRenameIsUndone)
{
	const FTempFolder Folder;
	Folder.Write("Project.korvo.json", "Start.scene.json");
	Folder.Write("Content/Start.scene.json", "x");
	Folder.Write("Content/Locked/b.scene.json", "y");
	// The block runs in a child process, so giving up the user's rights does not affect the later
	// tests. Failed expectations in a child would not reach the parent, so it exits with 0 exactly
	// when the migration failed and prints the error for the pattern to match. Read and execute
	// rights let the locked folder be listed but not changed; full rights come back before the
	// exit so that the parent can try again.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Folder.Get());
		    std::filesystem::permissions(Folder.Get() / "Content/Locked",
		                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		    const TResult<FLegacyMigrationReport> Report = MigrateLegacyProject(Folder.Get());
		    std::filesystem::permissions(Folder.Get() / "Content/Locked", std::filesystem::perms::owner_all);
		    std::fputs(Report.Error.c_str(), stderr);
		    EndDeathTestChild(Report ? 1 : 0);
	    },
	    testing::ExitedWithCode(0), "^Cannot rename 'b.scene.json': ");
	EXPECT_TRUE(IsLegacyProjectFolder(Folder.Get()));
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Project.korvo.json"), "Start.scene.json");
	EXPECT_TRUE(std::filesystem::exists(Folder.Get() / "Content/Start.scene.json"));
	EXPECT_TRUE(MigrateLegacyProject(Folder.Get())) << "the second attempt works once the folder is writable";
}

TEST(LegacyProject, FailedRewriteIsUndone)
{
	const FTempFolder Folder;
	Folder.Write("Project.korvo.json", "Start.scene.json");
	Folder.Write("Content/Start.scene.json", "x");
	// The script is 1016 bytes and would still be 1010 after the rewrite, above the 500 allowed
	// below. The project file's rewrite needs just 10 bytes, so Zed.lua is the one that fails.
	const std::string Script = "Start.scene.json" + std::string(1000, ' ');
	Folder.Write("Content/Zed.lua", Script);
	// A full disk makes the one large rewrite fail.
	TResult<FLegacyMigrationReport> Report;
	{
		FFileSizeLimit Full(500);
		Report = MigrateLegacyProject(Folder.Get());
	}
	EXPECT_EQ(Report.Error, "'Zed.lua' could not be updated, so the project was put back as it was");
	EXPECT_TRUE(IsLegacyProjectFolder(Folder.Get()));
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Project.korvo.json"), "Start.scene.json");
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/Start.scene.json"), "x");
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Content/Start.kmap"));
	// The full 1016 bytes are compared, so a script cut short by the failed write would show here.
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/Zed.lua"), Script);
}
} // namespace
