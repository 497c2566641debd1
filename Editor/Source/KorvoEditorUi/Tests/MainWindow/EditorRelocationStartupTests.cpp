#include "KorvoEditorUi/MainWindow/EditorProgram.h"

#include "Content/ContentRelocationSeam.h"
#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"

#include "KorvoCore/FileWrite.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// The editor's own start-up opens a project that a move or rename cut short, as the program
// does: the relocation is finished or undone before the project file is read, so a project whose
// default scene moved always opens, and a record it does not obey keeps every file it names.
namespace
{
struct FProbeProject
{
	FTempFolder Temp;
	FInstallPaths Paths;

	FProbeProject()
	{
		Paths.ContentDirectory = Temp.Get() / "Install/Content";
		std::filesystem::create_directories(Paths.ContentDirectory / "Scenes");
		Temp.Write("Game/Project.vandproj",
		           "{\n  \"format\": \"korvo-project\",\n  \"version\": 1,\n  \"name\": \"Files "
		           "Probe\",\n  \"defaultScene\": \"Box/Start.kmap\"\n}\n");
		Temp.Write("Game/Content/Box/Start.kmap", Scene("Box/Crate.gltf"));
		Temp.Write("Game/Content/Box/Crate.gltf", "{}");
		Temp.Write("Game/Content/Scenes/Level.kmap", Scene("Box/Crate.gltf"));
		std::filesystem::create_directories(Content() / "Props");
	}

	static std::string Scene(const std::string& Asset)
	{
		return "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": [{\"components\": {\"Model\": "
		       "{\"Asset\": \"" +
		       Asset + "\"}}}]}";
	}
	std::filesystem::path Folder() const { return Temp.Get() / "Game"; }
	std::filesystem::path Content() const { return Folder() / "Content"; }
	FReferenceScope Scope() const { return {Content(), {Folder() / "Project.vandproj"}}; }

	TResult<FEditorStartupPlan> Open() const
	{
		FEditorOptions Options;
		Options.ProjectPath = Folder().string();
		Options.bSmokeTest = true;
		return PlanEditorStartup(Options, Paths, Temp.Get() / "Settings");
	}
	// Opened from the project browser, handed the recovery the program hands it.
	TResult<FProject> Browse() const
	{
		FProjectBrowserModel Browser({}, Temp.Get(), {}, "1.0", Temp.Get().string());
		Browser.RecoverProject = RecoverProjectRelocation;
		return Browser.OpenProject(Folder().string());
	}
};

using FOperation = std::function<bool(const FProbeProject&, const FRelocationSteps&)>;

struct FOperationCase
{
	const char* Name;
	FOperation Run;
};

// Counts the steps of the whole operation, then cuts it short after each of them in a child.
std::size_t CountSteps(const FOperation& Run)
{
	const FProbeProject Project;
	std::size_t Count = 0;
	EXPECT_TRUE(Run(Project, [&](ERelocationStep, std::size_t) { ++Count; }));
	return Count;
}

void CutShort(const FProbeProject& Project, const FOperation& Run, std::size_t Cut)
{
	EXPECT_EXIT(
	    {
		    std::size_t Step = 0;
		    Run(Project,
		        [&](ERelocationStep, std::size_t)
		        {
			        if (Step++ == Cut)
			        {
				        EndDeathTestChild(0);
			        }
		        });
		    EndDeathTestChild(1);
	    },
	    testing::ExitedWithCode(0), "");
}
} // namespace

// The default scene's folder renamed or moved, or the scene moved alone, cut short after any
// step: the next start opens the project, on the default scene where it then stands, and so does
// the project browser, which reads the project before it starts the editor on it.
TEST(EditorRelocationStartup, AMoveOfTheDefaultSceneCutShortAtAnyStepStillOpens)
{
	const FOperationCase Cases[] = {
	    {"its folder renamed",
	     [](const FProbeProject& Project, const FRelocationSteps& Steps)
	     {
		     return bool(ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, Steps));
	     }},
	    {"its folder moved",
	     [](const FProbeProject& Project, const FRelocationSteps& Steps)
	     {
		     return bool(ContentPaths::MoveContentAndReferences(Project.Scope(), "Box", "Props", false, Steps));
	     }},
	    {"the scene moved alone",
	     [](const FProbeProject& Project, const FRelocationSteps& Steps)
	     {
		     return bool(
		         ContentPaths::MoveContentAndReferences(Project.Scope(), "Box/Start.kmap", "Scenes", false, Steps));
	     }},
	};
	for (const FOperationCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const std::size_t Steps = CountSteps(Case.Run);
		ASSERT_GT(Steps, 3u);
		for (std::size_t Cut = 0; Cut < Steps; ++Cut)
		{
			SCOPED_TRACE("cut after step " + std::to_string(Cut));
			const FProbeProject Project;
			CutShort(Project, Case.Run, Cut);
			const TResult<FEditorStartupPlan> Plan = Project.Open();
			ASSERT_TRUE(Plan) << Plan.Error;
			ASSERT_EQ(Plan.Value.Scenes.size(), 1u);
			EXPECT_TRUE(std::filesystem::is_regular_file(Plan.Value.Scenes.front())) << Plan.Value.Scenes.front();
			EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));

			const FProbeProject Browsed;
			CutShort(Browsed, Case.Run, Cut);
			const TResult<FProject> Opened = Browsed.Browse();
			ASSERT_TRUE(Opened) << Opened.Error;
			EXPECT_TRUE(std::filesystem::is_regular_file(Browsed.Content() / Opened.Value.DefaultScene));
			EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Browsed.Content())));
		}
	}
}

// A record the start-up cannot trust stays, and so does every file it names, the project file's
// new and old texts beside it included: the sweep of cut-short saves leaves them all alone while
// it stands. The Log says which record and what to do.
TEST(EditorRelocationStartup, WhileARecordStandsNothingItNamesIsSwept)
{
	const FProbeProject Project;
	const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
	const std::string Beside = ".Project.vandproj.";
	Project.Temp.Write(Record.lexically_relative(Project.Temp.Get()),
	                   "korvo-relocation 2\nverb rename\nitem Box\tCrates\nfile ../Project.vandproj\t../" + Beside +
	                       "0123456789abcdef.tmp\t../" + Beside + "fedcba9876543210.tmp\tdamaged\n");
	const std::filesystem::path Texts[] = {
	    Project.Folder() / (Beside + "0123456789abcdef.tmp"),
	    Project.Folder() / (Beside + "fedcba9876543210.tmp"),
	    Project.Content() / "Scenes/.Level.kmap.0123456789abcdef.tmp",
	    Project.Folder() / ".korvo/Recovery/.Recovery.json.0123456789abcdef.tmp",
	};
	Project.Temp.Write("Game/.korvo/Recovery/Recovery.json", "{}");
	for (const std::filesystem::path& Text : Texts)
	{
		Project.Temp.Write(Text.lexically_relative(Project.Temp.Get()), "a text the record names");
		std::filesystem::last_write_time(Text, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
	}
	FLogCapture Log;
	const TResult<FEditorStartupPlan> Plan = Project.Open();
	ASSERT_TRUE(Plan) << Plan.Error;
	for (const std::filesystem::path& Text : Texts)
	{
		EXPECT_TRUE(std::filesystem::exists(Text)) << Text;
	}
	const std::vector<std::string> Lines = Log.TakeMessages();
	const std::string Warning = "The record of an interrupted move or rename, " + Record.string() +
	                            ", cannot be read at line 4. It was left as it is, and nothing it names was changed";
	EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(),
	                        [&](const std::string& Line) {
		                        return Line.starts_with(Warning) &&
		                               Line.ends_with("then delete " + Record.string() + ".");
	                        }))
	    << testing::PrintToString(Lines);

	// Once the user has looked and deleted it, the next open sweeps as ever.
	std::filesystem::remove(Record);
	ASSERT_TRUE(Project.Open());
	for (const std::filesystem::path& Text : Texts)
	{
		EXPECT_FALSE(std::filesystem::exists(Text)) << Text;
	}
}
