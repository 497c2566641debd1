// The programs of this build (the editor, the exporter, the project settings) started as real
// processes on a project built on disk: one received from elsewhere with a link out of it and
// a record planted to write through that link, one a kill left with saves cut short, and one
// whose record another program is working on at that moment.

#include "Content/ContentRelocationSeam.h"
#include "Content/RecordDigest.h"
#include "Content/RelocationLock.h"
#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"
#include "MainWindow/ProgramChild.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace
{
std::string Scene(const std::string& Asset)
{
	return "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": [{\"components\": {\"Model\": "
	       "{\"Asset\": \"" +
	       Asset + "\"}}}]}";
}

// A project whose default scene lies in Box beside the model it names; a scene elsewhere names
// the model too. Home holds the programs' settings; Outside is a folder of the user's own.
struct FReceivedProject
{
	FTempFolder Temp;

	FReceivedProject()
	{
		Temp.Write("Game/Project.vandproj", "{\n  \"format\": \"korvo-project\",\n  \"version\": 1,\n  \"name\": "
		                                    "\"Received\",\n  \"defaultScene\": \"Box/Start.kmap\"\n}\n");
		Temp.Write("Game/Content/Box/Start.kmap", Scene("Box/Crate.gltf"));
		Temp.Write("Game/Content/Box/Crate.gltf", R"({"asset": {"version": "2.0"}})");
		Temp.Write("Game/Content/Scenes/Level.kmap", Scene("Box/Crate.gltf"));
		Temp.Write("Outside/victim.txt", "the user's own text");
		std::filesystem::create_directories(Temp.Get() / "Home");
	}

	std::filesystem::path Folder() const { return Temp.Get() / "Game"; }
	std::filesystem::path Content() const { return Folder() / "Content"; }
	std::filesystem::path Outside() const { return Temp.Get() / "Outside"; }
	std::filesystem::path Home() const { return Temp.Get() / "Home"; }
	FReferenceScope Scope() const { return {Content(), {Folder() / "Project.vandproj"}}; }
};

// How each program is started on a project, and the line it writes once it has read it.
struct FProgramCase
{
	const char* Name;
	std::vector<std::string> Mode;
	const char* Opened; // empty: the program ends by itself once it opened the project
};

const FProgramCase Programs[] = {
    {"the editor", {"--smoke-test"}, ""},
    {"the exporter", {"--exporter"}, "KORVO Exporter "},
    {"the project settings", {"--project-settings"}, "KORVO Project Settings "},
};

// Starts the program on the project and gives its Log once it has opened the project.
std::string OpenWith(const FProgramCase& Program, const FReceivedProject& Project)
{
	std::vector<std::string> Arguments = Program.Mode;
	Arguments.insert(Arguments.end(), {"--project", Project.Folder().string()});
	FProgramChild Child(Arguments, Project.Home());
	if (std::string_view(Program.Opened).empty())
	{
		EXPECT_EQ(Child.WaitForExit(), 0) << Child.GetLog();
	}
	else
	{
		EXPECT_TRUE(Child.WaitForLine(std::string(Program.Opened))) << Child.GetLog();
	}
	return Child.GetLog();
}

bool Contains(const std::string& Log, std::string_view Text)
{
	return Log.find(Text) != std::string::npos;
}
} // namespace

// A project received from elsewhere holds a link out of it, B, and a record whose lines, once
// its moves are taken into account, put a file of the project over a file B leads to. Every
// program opens the project without changing that file: the record is named in the Log and
// stays as it is, with what it names.
TEST(ReceivedProjectProgram, AReceivedProjectNeverChangesAFileOutsideIt)
{
	if (!HasDisplay())
	{
		GTEST_SKIP() << "No display to open the programs' windows on.";
	}
	for (const FProgramCase& Program : Programs)
	{
		SCOPED_TRACE(Program.Name);
		const FReceivedProject Project;
		std::filesystem::create_directory_symlink(Project.Outside(), Project.Content() / "B");
		Project.Temp.Write("Game/Content/Payload", "planted over the user's file");
		const std::string Copy = ".victim.txt.0123456789abcdef.tmp";
		const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
		const std::string RecordText =
		    "korvo-relocation 2\nverb move\nitem A\tB\nmove A/" + Copy + "\tPayload\nmove A\tB\nfile A/victim.txt\tA/" +
		    Copy + "\tA/.victim.txt.fedcba9876543210.tmp\t" + RecordDigest("planted over the user's file") + "\t" +
		    RecordDigest("the user's own text") + "\n";
		Project.Temp.Write(Record.lexically_relative(Project.Temp.Get()), RecordText);

		const std::string Log = OpenWith(Program, Project);
		EXPECT_EQ(FTempFolder::Read(Project.Outside() / "victim.txt"), "the user's own text");
		EXPECT_EQ(FTempFolder::Read(Project.Content() / "Payload"), "planted over the user's file");
		EXPECT_EQ(FTempFolder::Read(Record), RecordText) << "the record stays for the user to look at";
		EXPECT_TRUE(Contains(Log, "The record of an interrupted move or rename, " + Record.string() +
		                              ", names at line 5 a path outside the Content folder, or one through a "
		                              "symbolic link. It was left as it is"))
		    << Log;
		EXPECT_FALSE(Contains(Log, "was finished")) << Log;
	}
}

// A kill while the project file or a scene was saved leaves its temporary file beside it:
// whichever program opens the project next removes them, the project browser too.
TEST(ReceivedProjectProgram, EveryProgramThatOpensAProjectRemovesWhatAKillLeft)
{
	if (!HasDisplay())
	{
		GTEST_SKIP() << "No display to open the programs' windows on.";
	}
	const std::filesystem::path Leftovers[] = {"Game/.Project.vandproj.0123456789abcdef.tmp",
	                                           "Game/Content/Box/.Start.kmap.0123456789abcdef.tmp"};
	const auto Leave = [&](const FReceivedProject& Project)
	{
		for (const std::filesystem::path& Leftover : Leftovers)
		{
			std::filesystem::last_write_time(Project.Temp.Write(Leftover, "cut short"),
			                                 std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
		}
	};
	for (const FProgramCase& Program : Programs)
	{
		SCOPED_TRACE(Program.Name);
		const FReceivedProject Project;
		Leave(Project);
		const std::string Log = OpenWith(Program, Project);
		for (const std::filesystem::path& Leftover : Leftovers)
		{
			EXPECT_FALSE(std::filesystem::exists(Project.Temp.Get() / Leftover)) << Leftover;
		}
		EXPECT_TRUE(Contains(Log, "Removed 2 unfinished temporary files that an interrupted save left in the project"))
		    << Log;
	}
	// The browser, handed the recovery the program hands it, before it starts the editor.
	const FReceivedProject Project;
	Leave(Project);
	FProjectBrowserModel Browser({}, Project.Home(), {}, "1.0", Project.Home().string());
	Browser.RecoverProject = RecoverProjectRelocation;
	FLogCapture Log;
	ASSERT_TRUE(Browser.OpenProject(Project.Folder().string()));
	for (const std::filesystem::path& Leftover : Leftovers)
	{
		EXPECT_FALSE(std::filesystem::exists(Project.Temp.Get() / Leftover)) << Leftover;
	}
	EXPECT_EQ(
	    Log.TakeMessages(),
	    std::vector<std::string>{"Removed 2 unfinished temporary files that an interrupted save left in the project"});

	// A folder that holds no project (typed by mistake, the home folder) is no program's to sweep.
	const FTempFolder Folder;
	const std::filesystem::path Kept = Folder.Write(".notes.txt.0123456789abcdef.tmp", "another program's");
	Folder.Write("notes.txt", "the user's");
	std::filesystem::last_write_time(Kept, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
	FProgramChild Editor({"--smoke-test", "--project", Folder.Get().string()}, Project.Home());
	EXPECT_NE(Editor.WaitForExit(), 0) << Editor.GetLog();
	EXPECT_TRUE(std::filesystem::exists(Kept));
}

// The exporter started while the editor's rename of the default scene's folder stands half
// done (the folder moved, no file rewritten yet) waits for the rename, and then opens the
// project it left: it never takes the rename for one a crash cut short.
TEST(ReceivedProjectProgram, AProgramStartedDuringARenameWaitsForIt)
{
	if (!HasDisplay())
	{
		GTEST_SKIP() << "No display to open the programs' windows on.";
	}
	const FReceivedProject Project;
	std::optional<FProgramChild> Exporter;
	int Seen = -1;
	const TResult<FRelocationReport> Renamed = ContentPaths::RenameContentAndReferences(
	    Project.Scope(), "Box", "Crates", false,
	    [&](ERelocationStep Step, std::size_t Index)
	    {
		    if (Step == ERelocationStep::Moved && Index == 0)
		    {
			    Exporter.emplace(std::vector<std::string>{"--exporter", "--project", Project.Folder().string()},
			                     Project.Home());
			    Seen = Exporter->WaitForAnyLine({"waiting for it to finish", "KORVO Exporter "});
		    }
	    });
	ASSERT_TRUE(Renamed) << Renamed.Error;
	ASSERT_TRUE(Exporter);
	EXPECT_EQ(Seen, 0) << "the exporter says it waits, before it reads anything: " << Exporter->GetLog();
	EXPECT_TRUE(Exporter->WaitForLine("KORVO Exporter ")) << Exporter->GetLog();
	EXPECT_FALSE(Contains(Exporter->GetLog(), "An interrupted")) << Exporter->GetLog();
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/Level.kmap"), Scene("Crates/Crate.gltf"));
	EXPECT_TRUE(Contains(FTempFolder::Read(Project.Folder() / "Project.vandproj"), "\"Crates/Start.kmap\""));
	EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
}

// Two programs started at once on a project a kill left mid-rename: one finishes the rename,
// the other waits for it and then finds nothing left to do.
TEST(ReceivedProjectProgram, TwoProgramsStartedOnAKilledProjectFinishItOnce)
{
	if (!HasDisplay())
	{
		GTEST_SKIP() << "No display to open the programs' windows on.";
	}
	const FReceivedProject Project;
	EXPECT_EXIT(
	    {
		    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false,
		                                             [](ERelocationStep Step, std::size_t)
		                                             {
			                                             if (Step == ERelocationStep::Moved)
			                                             {
				                                             EndDeathTestChild(0);
			                                             }
		                                             });
		    EndDeathTestChild(1);
	    },
	    testing::ExitedWithCode(0), "");
	ASSERT_TRUE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));

	// Both are started while the lock is held here, so both meet the other at the record.
	std::optional<ContentPaths::FRelocationLock> Held = ContentPaths::TakeRelocationLock(Project.Content(), {});
	ASSERT_TRUE(Held->IsHeld());
	std::vector<std::unique_ptr<FProgramChild>> Started;
	for (const FProgramCase& Program : {Programs[1], Programs[2]})
	{
		std::vector<std::string> Arguments = Program.Mode;
		Arguments.insert(Arguments.end(), {"--project", Project.Folder().string()});
		Started.push_back(std::make_unique<FProgramChild>(Arguments, Project.Home()));
	}
	for (std::size_t Index = 0; Index < Started.size(); ++Index)
	{
		EXPECT_EQ(Started[Index]->WaitForAnyLine({"waiting for it to finish", Programs[Index + 1].Opened}), 0)
		    << Started[Index]->GetLog();
	}
	Held.reset();
	std::size_t Finished = 0;
	for (std::size_t Index = 0; Index < Started.size(); ++Index)
	{
		EXPECT_TRUE(Started[Index]->WaitForLine(Programs[Index + 1].Opened)) << Started[Index]->GetLog();
		Finished +=
		    Contains(Started[Index]->GetLog(), "An interrupted rename of 'Box' to 'Crates' was finished") ? 1 : 0;
		EXPECT_FALSE(Contains(Started[Index]->GetLog(), "was undone")) << Started[Index]->GetLog();
	}
	EXPECT_EQ(Finished, 1u);
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/Level.kmap"), Scene("Crates/Crate.gltf"));
	EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Crates/Start.kmap"));
	EXPECT_FALSE(std::filesystem::exists(Project.Content() / "Box"));
	EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
}
