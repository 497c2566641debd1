/*
 * Makes a new project folder on disk, either with a small blank scene or with the files a
 * template's scenes need. CreateProject first checks the options and asks the planner for the
 * template's file list, and only then touches the disk. From the moment the folder exists, an
 * FCleanup guard undoes the work on each early return. The project file is written last, and the
 * guard is released after that.
 */
#include "KorvoEditorUi/Project/ProjectCreation.h"

#include "KorvoCore/FileWrite.h"

#include <fmt/format.h>

#include <system_error>

namespace
{
// Removes what a creation made unless it was committed; removal errors are ignored.
struct FCleanup
{
	// A folder that was there before belongs to the user, so bExisted makes the cleanup empty it
	// but leave the folder itself.
	std::filesystem::path Directory;
	bool bExisted = false;
	bool bCommitted = false;

	// Runs on every way out of CreateProject after the folder was made. Emptying an existing
	// folder loses nothing of the user's, because IsFreeForProject accepted it only when it was
	// empty.
	~FCleanup()
	{
		if (bCommitted)
		{
			return;
		}
		std::error_code Error;
		if (!bExisted)
		{
			std::filesystem::remove_all(Directory, Error);
			return;
		}
		for (std::filesystem::directory_iterator Entry(Directory, Error), End; !Error && Entry != End;
		     Entry.increment(Error))
		{
			// A separate error code, because the loop ends when Error is set: one entry that
			// cannot be removed must not keep the others from being tried.
			std::error_code Ignored;
			std::filesystem::remove_all(Entry->path(), Ignored);
		}
	}
};

// Nothing there, or an empty folder.
bool IsFreeForProject(const std::filesystem::path& Folder)
{
	std::error_code Error;
	const std::filesystem::file_status Status = std::filesystem::status(Folder, Error);
	if (!std::filesystem::exists(Status))
	{
		return true;
	}
	if (!std::filesystem::is_directory(Status))
	{
		return false;
	}
	// A folder whose contents cannot be listed counts as taken, since it may hold files.
	const bool bEmpty = std::filesystem::is_empty(Folder, Error);
	return !Error && bEmpty;
}
} // namespace

TResult<FProject> CreateProject(const FNewProjectOptions& Options, const FTemplateContentPlanner& Planner)
{
	using FResult = TResult<FProject>;
	if (FStatus Name = ValidateGameName(Options.Name); !Name)
	{
		return FResult::Failure(Name.Error);
	}
	if (Options.ParentDirectory.empty())
	{
		return FResult::Failure("Choose a folder for the new project");
	}
	const bool bTemplate = !Options.TemplateScenes.empty();
	if (bTemplate && Options.TemplateContentDirectory.empty())
	{
		return FResult::Failure("The template has scenes but no content folder");
	}
	// The name becomes the last part of the path, which is why it is validated first: Games and
	// MyGame give Games/MyGame.
	const std::filesystem::path Folder = Options.ParentDirectory / Options.Name;
	if (!IsFreeForProject(Folder))
	{
		return FResult::Failure(fmt::format("The folder {} already exists and is not empty", Folder.string()));
	}
	std::vector<std::string> TemplateFiles;
	if (bTemplate)
	{
		if (!Planner)
		{
			return FResult::Failure("The template cannot be used: this editor cannot work out what its scenes need");
		}
		FGameManifest Manifest;
		Manifest.Name = Options.Name;
		Manifest.Scenes = Options.TemplateScenes;
		// Planned before the folder is made, so a template that cannot be used leaves nothing on
		// disk. The manifest carries just the name and scenes, and the result is a list of paths
		// relative to the content folder.
		TResult<std::vector<std::string>> Plan = Planner(Options.TemplateContentDirectory, Manifest);
		if (!Plan)
		{
			return FResult::Failure("The template cannot be used: " + Plan.Error);
		}
		TemplateFiles = std::move(Plan.Value);
	}

	std::error_code Error;
	// Must be asked before create_directories, after which the folder exists in either case and
	// the cleanup could not tell whose it was.
	const bool bExisted = std::filesystem::exists(Folder, Error);
	std::filesystem::create_directories(Folder, Error);
	if (Error)
	{
		return FResult::Failure(fmt::format("Cannot make the folder {}: {}", Folder.string(), Error.message()));
	}
	// Declared only once the folder was made. The returns above leave no guard behind and so
	// remove nothing.
	FCleanup Cleanup{Folder, bExisted, false};

	FProject Project;
	Project.Name = Options.Name;
	Project.EngineVersion = Options.EngineVersion;
	Project.Directory = Folder;
	const std::filesystem::path Content = Project.GetContentDirectory();
	std::filesystem::create_directory(Content, Error);
	if (Error)
	{
		return FResult::Failure(fmt::format("Cannot make the Content folder: {}", Error.message()));
	}

	if (!bTemplate)
	{
		std::filesystem::create_directory(Content / "Scenes", Error);
		std::filesystem::create_directory(Content / "Scripts", Error);
		if (!WriteTextFile(Content / BlankSceneFile, MakeBlankSceneText()))
		{
			return FResult::Failure("Cannot write the first scene");
		}
		Project.DefaultScene = BlankSceneFile;
	}
	else
	{
		for (const std::string& File : TemplateFiles)
		{
			const std::filesystem::path Target = Content / File;
			std::filesystem::create_directories(Target.parent_path(), Error);
			// An error from making the parent folder is dropped here; the result of the copy below
			// decides whether the file arrived.
			Error.clear();
			const FFileWriteResult Copied = CopyFileThroughTemporary(Options.TemplateContentDirectory / File, Target,
			                                                         {.Existing = EExistingFile::Keep});
			if (!Copied)
			{
				return FResult::Failure(fmt::format("Cannot copy {}: {}", File, Copied.Error.message()));
			}
		}
		// The first scene of the template becomes the default. front() is valid because bTemplate
		// means the list is not empty.
		Project.DefaultScene = Options.TemplateScenes.front();
	}

	// Saving validates the project once more, and a refusal here still removes everything copied
	// so far.
	if (FStatus Saved = SaveProject(Project); !Saved)
	{
		return FResult::Failure(Saved.Error);
	}
	// Set only after the last step that can fail. Any new step that can fail belongs above this
	// line, or its leftovers would stay.
	Cleanup.bCommitted = true;
	return FResult::Success(std::move(Project));
}

// Three entities: a light, a floor and an environment. Rotations are unit quaternions with w last,
// so [0, 0, 0, 1] turns nothing. The squares of the light's rotation add up to about 1 (0.177 +
// 0.044 + 0 + 0.779), which an edit by hand has to preserve.
std::string MakeBlankSceneText()
{
	return "{\n"
	       "\t\"format\": \"korvo-scene\",\n"
	       "\t\"version\": 1,\n"
	       "\t\"entities\": [\n"
	       "\t\t{ \"components\": {\n"
	       "\t\t\t\"Name\": {\"Name\": \"Sun\"},\n"
	       "\t\t\t\"Transform\": {\"Position\": [0, 5, 0], \"Rotation\": [-0.42091, 0.210455, 0.0, 0.882351], "
	       "\"Scale\": [1, 1, 1]},\n"
	       "\t\t\t\"DirectionalLight\": {\"Color\": [1.0, 0.96, 0.9], \"Intensity\": 3.5}\n"
	       "\t\t} },\n"
	       "\t\t{ \"components\": {\n"
	       "\t\t\t\"Name\": {\"Name\": \"Floor\"},\n"
	       "\t\t\t\"Transform\": {\"Position\": [0, -0.5, 0], \"Rotation\": [0, 0, 0, 1], \"Scale\": [12, 1, 12]},\n"
	       "\t\t\t\"Model\": {\"Asset\": \"builtin:cube\", \"Tint\": [0.55, 0.57, 0.6]}\n"
	       "\t\t} },\n"
	       "\t\t{ \"components\": {\n"
	       "\t\t\t\"Name\": {\"Name\": \"Environment\"},\n"
	       "\t\t\t\"Transform\": {\"Position\": [0, 0, 0], \"Rotation\": [0, 0, 0, 1], \"Scale\": [1, 1, 1]},\n"
	       "\t\t\t\"Environment\": {\"Asset\": \"builtin:sky\", \"Intensity\": 1.0, \"ShowBackground\": true}\n"
	       "\t\t} }\n"
	       "\t]\n"
	       "}\n";
}
