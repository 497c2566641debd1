/*
 * Checks how projects are created on disk, from the blank start and from templates, and which
 * templates are offered. Tests build options with Blank, add template fields where needed, call
 * CreateProject and compare the result or error and the folder tree. PlanSceneAndTexture tells
 * CreateProject which content to copy, and its fixed answer lets a test provoke a failure either
 * before or after the project folder is made. A refused or failed creation must leave no trace of
 * itself.
 */
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoEditorUi/Project/ProjectTemplates.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> ListTree(const std::filesystem::path& Folder)
{
	std::vector<std::string> Entries;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
	{
		// Relative paths with forward slashes make the expected lists the same on every platform.
		// Folders are listed too, so an empty one left behind is noticed.
		Entries.push_back(std::filesystem::relative(Entry.path(), Folder).generic_string());
	}
	// Directory iteration has no guaranteed order, so the entries are sorted before they are
	// compared.
	std::sort(Entries.begin(), Entries.end());
	return Entries;
}

// Options without any template fields, which lead to a blank project; tests that need a template
// fill those fields in afterwards.
FNewProjectOptions Blank(const std::filesystem::path& Parent, std::string Name = "Racer")
{
	FNewProjectOptions Options;
	Options.ParentDirectory = Parent;
	Options.Name = std::move(Name);
	Options.EngineVersion = "0.1.0";
	return Options;
}

// Stands in for the export's content plan: the scenes and a texture they use.
TResult<std::vector<std::string>> PlanSceneAndTexture(const std::filesystem::path& ContentDirectory,
                                                      const FGameManifest& Manifest)
{
	std::vector<std::string> Files = Manifest.Scenes;
	// Needs at least one scene in the manifest, because front() on an empty list is undefined.
	if (!std::filesystem::exists(ContentDirectory / Manifest.Scenes.front()))
	{
		return TResult<std::vector<std::string>>::Failure("The game needs '" + Manifest.Scenes.front() +
		                                                  "', which is not in the Content folder");
	}
	// Added without checking that the file exists. A missing texture therefore passes the plan and
	// fails only when it is copied.
	Files.push_back("Textures/Box.png");
	return TResult<std::vector<std::string>>::Success(Files);
}
} // namespace

TEST(ProjectCreationTests, BlankProjectHoldsTheProjectFileTheFirstSceneAndAnEmptyScriptsFolder)
{
	FTempFolder Temp;
	// Neither "new" nor "parent" exists yet, so creation has to make the whole chain of folders.
	const TResult<FProject> Made = CreateProject(Blank(Temp.Get() / "new" / "parent"));
	ASSERT_TRUE(Made) << Made.Error;
	const std::filesystem::path Folder = Temp.Get() / "new" / "parent" / "Racer";
	EXPECT_EQ(Made.Value.Directory, Folder);
	EXPECT_EQ(ListTree(Folder), (std::vector<std::string>{"Content", "Content/Scenes", "Content/Scenes/Main.kmap",
	                                                      "Content/Scripts", "Project.vandproj"}));
	// Comparing the whole text fixes the order of the keys, the indentation and the final line
	// break.
	EXPECT_EQ(FTempFolder::Read(Folder / "Project.vandproj"), "{\n"
	                                                          "  \"format\": \"korvo-project\",\n"
	                                                          "  \"version\": 1,\n"
	                                                          "  \"name\": \"Racer\",\n"
	                                                          "  \"engineVersion\": \"0.1.0\",\n"
	                                                          "  \"defaultScene\": \"Scenes/Main.kmap\"\n"
	                                                          "}\n");
	const std::string Scene = FTempFolder::Read(Folder / "Content" / "Scenes" / "Main.kmap");
	EXPECT_EQ(Scene, MakeBlankSceneText());
	// The comparison above has the same function behind both sides and would pass after any change
	// to the scene text. The size catches a change in length.
	EXPECT_EQ(Scene.size(), 745u);
	// With exceptions turned off, bad JSON gives a discarded value, which is not an object, so the
	// next check fails cleanly instead of throwing.
	const FOrderedJson Parsed = FOrderedJson::parse(Scene, nullptr, false, false);
	ASSERT_TRUE(Parsed.is_object());
	EXPECT_EQ(Parsed["format"], "korvo-scene");
	ASSERT_EQ(Parsed["entities"].size(), 3u);
	EXPECT_EQ(Parsed["entities"][2]["components"]["Name"]["Name"], "Environment");
	// The loader must accept what creation writes.
	EXPECT_TRUE(LoadProject(Folder));
}

TEST(ProjectCreationTests, RefusalsBeforeAnythingIsMadeLeaveTheDiskAsItWas)
{
	FTempFolder Temp;
	Temp.Write("File", "x");
	Temp.Write("Full/notes.txt", "x");
	// Names scenes but leaves the content folder empty, a combination that is refused before
	// anything is planned.
	FNewProjectOptions TemplateWithoutFolder = Blank(Temp.Get(), "T");
	TemplateWithoutFolder.TemplateScenes = {"Scenes/Physics.kmap"};
	FNewProjectOptions MissingScene = Blank(Temp.Get(), "T");
	// This folder does not exist, so the planner cannot find the scene. Its message comes back
	// behind "The template cannot be used: ".
	MissingScene.TemplateContentDirectory = Temp.Get() / "Template";
	MissingScene.TemplateScenes = {"Scenes/Physics.kmap"};
	struct FCase
	{
		FNewProjectOptions Options;
		std::string Message;
	};
	// A file in the target's place gets the same message as a folder with something in it.
	const std::vector<FCase> Cases = {
	    {Blank(Temp.Get(), " Racer"), "The game name ' Racer' cannot start or end with a space or a dot"},
	    {Blank({}), "Choose a folder for the new project"},
	    {TemplateWithoutFolder, "The template has scenes but no content folder"},
	    {Blank(Temp.Get(), "File"),
	     "The folder " + (Temp.Get() / "File").string() + " already exists and is not empty"},
	    {Blank(Temp.Get(), "Full"),
	     "The folder " + (Temp.Get() / "Full").string() + " already exists and is not empty"},
	    {MissingScene, "The template cannot be used: The game needs 'Scenes/Physics.kmap', which is not in the "
	                   "Content folder"},
	};
	// Taken once, before the first case. Since every case must leave this same list, none can
	// disturb the next.
	const std::vector<std::string> Before = ListTree(Temp.Get());
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CreateProject(Case.Options, PlanSceneAndTexture).Error, Case.Message);
		EXPECT_EQ(ListTree(Temp.Get()), Before) << Case.Message;
	}
}

TEST(ProjectCreationTests, TemplateProjectCopiesThePlannedFilesAndStartsWithTheFirstScene)
{
	FTempFolder Temp;
	Temp.Write("Template/Scenes/Physics.kmap", "{\"format\": \"korvo-scene\"}");
	Temp.Write("Template/Textures/Box.png", "png");
	// Not part of the plan, so it must not turn up in the new project: only planned files are
	// copied, not the whole template folder.
	Temp.Write("Template/Unused.wav", "wav");
	FNewProjectOptions Options = Blank(Temp.Get() / "Projects", "Boxes");
	Options.TemplateContentDirectory = Temp.Get() / "Template";
	Options.TemplateScenes = {"Scenes/Physics.kmap"};
	const TResult<FProject> Made = CreateProject(Options, PlanSceneAndTexture);
	ASSERT_TRUE(Made) << Made.Error;
	// The first entry of TemplateScenes becomes the default scene.
	EXPECT_EQ(Made.Value.DefaultScene, "Scenes/Physics.kmap");
	// The exact list also shows that a project from a template gets no Scripts folder of its own,
	// unlike a blank one.
	EXPECT_EQ(ListTree(Made.Value.GetContentDirectory()),
	          (std::vector<std::string>{"Scenes", "Scenes/Physics.kmap", "Textures", "Textures/Box.png"}));
	EXPECT_EQ(FTempFolder::Read(Made.Value.GetContentDirectory() / "Textures" / "Box.png"), "png");

	// A blank project has nothing to plan and so works with an empty planner. The same lack is an
	// error once the options name template scenes, as the next check shows.
	EXPECT_EQ(CreateProject(Blank(Temp.Get(), "Other"), {}).Error.empty(), true);
	Options.Name = "NoPlanner";
	EXPECT_EQ(CreateProject(Options).Error,
	          "The template cannot be used: this editor cannot work out what its scenes need");
}

TEST(ProjectCreationTests, FailuresAfterMakingTheFolderRemoveWhatWasMadeButKeepAnEmptyFolderThatWasThere)
{
	FTempFolder Temp;
	// There is no Textures/Box.png beside it, although the plan will ask for one.
	Temp.Write("Template/Scenes/Physics.kmap", "{}");
	FNewProjectOptions Options = Blank(Temp.Get(), "Boxes");
	Options.TemplateContentDirectory = Temp.Get() / "Template";
	Options.TemplateScenes = {"Scenes/Physics.kmap"};
	// The planned texture is missing, so its copy fails after the scene was copied.
	const TResult<FProject> Failed = CreateProject(Options, PlanSceneAndTexture);
	// rfind with position 0 tests whether the text starts with the prefix. The rest is the reason
	// given by the system, which differs between platforms.
	EXPECT_EQ(Failed.Error.rfind("Cannot copy Textures/Box.png: ", 0), 0u) << Failed.Error;
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "Boxes"));

	// The same failure with the target folder already present. Cleaning up must take away the
	// copied files but not the folder, which the creation did not make.
	std::filesystem::create_directories(Temp.Get() / "Boxes");
	EXPECT_FALSE(CreateProject(Options, PlanSceneAndTexture));
	EXPECT_TRUE(std::filesystem::is_directory(Temp.Get() / "Boxes"));
	EXPECT_TRUE(std::filesystem::is_empty(Temp.Get() / "Boxes"));

	// An empty folder that was there is used for a creation that succeeds.
	const TResult<FProject> Made = CreateProject(Blank(Temp.Get(), "Boxes"));
	ASSERT_TRUE(Made) << Made.Error;
	EXPECT_TRUE(std::filesystem::exists(Temp.Get() / "Boxes" / "Project.vandproj"));
}

TEST(ProjectCreationTests, TemplatesAreOfferedOnlyForSceneFilesThatArePresent)
{
	FTempFolder Temp;
	// Reduces templates to their names, so one comparison checks number and order together.
	const auto Names = [](const std::vector<FProjectTemplate>& Templates)
	{
		std::vector<std::string> Result;
		for (const FProjectTemplate& Template : Templates)
		{
			Result.push_back(Template.Name);
		}
		return Result;
	};
	EXPECT_EQ(Names(MakeProjectTemplates({})), std::vector<std::string>{"Blank"});
	// A directory with the name of a scene is not a scene file, so Physics Demo must not be
	// offered.
	std::filesystem::create_directories(Temp.Get() / "Scenes" / "Physics.kmap");
	Temp.Write("Scenes/ThirdPerson.kmap", "{}");
	EXPECT_EQ(Names(MakeProjectTemplates(Temp.Get())), (std::vector<std::string>{"Blank", "Third Person"}));
	// The directory has to go first, because a file cannot be written under a name that a
	// directory holds.
	std::filesystem::remove(Temp.Get() / "Scenes" / "Physics.kmap");
	Temp.Write("Scenes/Physics.kmap", "{}");
	const std::vector<FProjectTemplate> All = MakeProjectTemplates(Temp.Get());
	EXPECT_EQ(Names(All), (std::vector<std::string>{"Blank", "Physics Demo", "Third Person"}));
	EXPECT_EQ(All[0].Description, "A sun, a floor and a sky. Start from here.");
	EXPECT_EQ(All[1].Description, "Falling boxes with a script, a sound and a sky.");
	EXPECT_EQ(All[2].Description, "Walk a character with the arrow keys or WASD, jump with Space. The camera follows.");
	// Scene paths are relative to the template's ContentDirectory, not to the working directory.
	EXPECT_EQ(All[1].Scenes, std::vector<std::string>{"Scenes/Physics.kmap"});
	EXPECT_EQ(All[2].Scenes, std::vector<std::string>{"Scenes/ThirdPerson.kmap"});
	EXPECT_EQ(All[2].ContentDirectory, Temp.Get());
	// The blank template has no content folder to copy from.
	EXPECT_TRUE(All[0].ContentDirectory.empty());
}
