/*
 * Reads, checks and writes the JSON file that describes a project. LoadProject settles the folder,
 * converts a legacy project if allowed, checks what kind of entry the file is, and passes its text
 * to ParseProject. ParseProject and SaveProject both go through ValidateProject, so the same
 * limits hold in both directions. Load failures come back as sentences meant for the user, and no
 * project is returned half filled.
 */
#include "KorvoEditorUi/Project/ProjectFile.h"

#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/PathText.h"
#include "KorvoEditorUi/Project/FileText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace
{
// Follows links, and reports false for a missing or unreadable path instead of throwing.
bool IsRegularFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::is_regular_file(Path, Error);
}

bool IsDirectory(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::is_directory(Path, Error);
}

// What a kind of entry that is no regular file is, and why it is not read as a project file.
std::string DescribeRefusedKind(mode_t Mode)
{
	if (S_ISDIR(Mode))
	{
		return "a folder, not a project file (a project file is a text file)";
	}
	if (S_ISFIFO(Mode))
	{
		return "a pipe (FIFO), not a project file: it is not read, since reading a pipe waits for whatever "
		       "writes into it";
	}
	if (S_ISCHR(Mode) || S_ISBLK(Mode))
	{
		return "a device, not a project file: it is not read, since a device such as /dev/zero never ends";
	}
	if (S_ISSOCK(Mode))
	{
		return "a socket, not a project file: only a regular file is read as one";
	}
	return "not a regular file, so it is not read as a project file";
}

// The kind is judged before anything opens the file (the reader then opens it without waiting
// and checks the open file again), so the sentence can say what stands there instead.
FStatus CheckProjectFileKind(const std::filesystem::path& File)
{
	struct stat Own = {};
	// lstat looks at the entry itself and not at what a link leads to, so a link can be named as
	// such in the message. ENOTDIR arises when a part of the path above the file is no folder, and
	// it counts as a missing file.
	if (::lstat(File.c_str(), &Own) != 0)
	{
		return errno == ENOENT || errno == ENOTDIR
		           ? FStatus::Failure(fmt::format("There is no project file at {}", File.string()))
		           : FStatus::Failure(fmt::format("Cannot read {}: {}", File.string(), std::strerror(errno)));
	}
	if (!S_ISLNK(Own.st_mode))
	{
		return S_ISREG(Own.st_mode)
		           ? FStatus::Success()
		           : FStatus::Failure(fmt::format("{} is {}", File.string(), DescribeRefusedKind(Own.st_mode)));
	}
	std::error_code Error;
	// Used only in the messages. If the link cannot be read the text is empty, and the stat call
	// below still decides the result.
	const std::string Target = std::filesystem::read_symlink(File, Error).string();
	struct stat Led = {};
	// stat follows the whole chain of links. ENOENT therefore means here that the link exists but
	// its target does not.
	if (::stat(File.c_str(), &Led) != 0)
	{
		return errno == ENOENT || errno == ENOTDIR
		           ? FStatus::Failure(fmt::format("There is no project file at {}: it is a link to '{}', which does "
		                                          "not exist",
		                                          File.string(), Target))
		           : FStatus::Failure(fmt::format("Cannot read {}: {}", File.string(), std::strerror(errno)));
	}
	return S_ISREG(Led.st_mode) ? FStatus::Success()
	                            : FStatus::Failure(fmt::format("{} is a link to '{}', which is {}", File.string(),
	                                                           Target, DescribeRefusedKind(Led.st_mode)));
}

// The size is compared first, because the subtraction would wrap around for a text shorter than
// the suffix.
bool EndsWith(std::string_view Text, std::string_view Suffix)
{
	return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}
} // namespace

const FFormatInfo& GetProjectFormatInfo()
{
	// Built on the first call and kept until the program ends, so the returned reference stays
	// valid.
	static const FFormatInfo Info = {"project", ".vandproj", "version", false, 1, {}, 2, ' '};
	return Info;
}

TResult<FProject> ParseProject(std::string_view Text)
{
	using FResult = TResult<FProject>;
	FOrderedJson Document;
	ParseOrderedJsonText(Text, Document);
	KeepFirstRootValues(Text, {GetProjectFormatInfo().VersionKey}, Document);
	if (Document.is_discarded() || !Document.is_object())
	{
		return FResult::Failure("The project file is not a JSON object");
	}
	// An unknown key is an error, so a misspelled one is reported and not silently ignored. A new
	// key has to be added to this list as well as to the reading below and to WriteProject, or
	// saved projects would no longer load.
	if (const std::string* Unknown = FindUnknownJsonKey(Document, {"format", "version", "name", "engineVersion",
	                                                               "defaultScene", "startScreens", "include", "game"}))
	{
		return FResult::Failure(fmt::format("The project file has an unknown key '{}'", *Unknown));
	}
	const auto Format = Document.find("format");
	if (Format == Document.end() || !Format->is_string() || Format->get<std::string>() != "korvo-project")
	{
		return FResult::Failure("The project file must have \"format\": \"korvo-project\"");
	}
	// Runs before the fields are read, so the code below deals with one version only. The key
	// check above has already run by then, so a key that only older files use must be in that list
	// to get this far.
	if (TResult<std::int32_t> Upgraded = UpgradeFormat(Document, GetProjectFormatInfo()); !Upgraded)
	{
		return FResult::Failure(Upgraded.Error);
	}

	FProject Project;
	const auto Name = Document.find("name");
	if (Name == Document.end() || !Name->is_string())
	{
		return FResult::Failure("The project file needs a 'name' (text)");
	}
	Project.Name = Name->get<std::string>();
	const FOrderedJson* Screens = nullptr;
	// All the reads run, in the order written, and the loop then reports the first that failed. A
	// file with several mistakes thus shows the topmost one of this list.
	const FStatus Reads[] = {
	    ReadJsonText(Document, "", "engineVersion", Project.EngineVersion),
	    ReadJsonText(Document, "", "defaultScene", Project.DefaultScene),
	    ReadJsonArray(Document, "", "startScreens", Screens, "a list of screen names"),
	    ReadJsonTextList(Document, "", "startScreens", Project.StartScreens, "a list of screen names (text)"),
	    ReadJsonTextList(Document, "", "include", Project.Include, "a list of paths (text)"),
	};
	for (const FStatus& Read : Reads)
	{
		if (!Read)
		{
			return FResult::Failure(Read.Error);
		}
	}
	TResult<FGameSettings> Game = ReadGameSettings(Document);
	if (!Game)
	{
		return FResult::Failure(Game.Error);
	}
	Project.Game = std::move(Game.Value);
	// The limits are checked after all fields are filled, so a caller never receives a project
	// that SaveProject would refuse for its contents.
	if (FStatus Valid = ValidateProject(Project); !Valid)
	{
		return FResult::Failure(Valid.Error);
	}
	return FResult::Success(std::move(Project));
}

// Empty optional fields are left out, while format, version and name are always written. Directory
// and Migration are not stored, since LoadProject sets them anew each time. The key names must
// match the list in ParseProject.
std::string WriteProject(const FProject& Project)
{
	FOrderedJson Document = FOrderedJson::object();
	Document["format"] = "korvo-project";
	Document["version"] = 1;
	Document["name"] = Project.Name;
	if (!Project.EngineVersion.empty())
	{
		Document["engineVersion"] = Project.EngineVersion;
	}
	if (!Project.DefaultScene.empty())
	{
		Document["defaultScene"] = Project.DefaultScene;
	}
	if (!Project.StartScreens.empty())
	{
		Document["startScreens"] = Project.StartScreens;
	}
	if (!Project.Include.empty())
	{
		Document["include"] = Project.Include;
	}
	WriteGameSettings(Document, Project.Game);
	return DumpFormatJson(Document, GetProjectFormatInfo());
}

// Stops at the first problem and returns its message. It looks only at the values and does not ask
// whether the scene or extra files exist; LoadProject checks the scene on disk.
FStatus ValidateProject(const FProject& Project)
{
	if (FStatus Name = ValidateGameName(Project.Name); !Name)
	{
		return Name;
	}
	const std::string& Scene = Project.DefaultScene;
	if (FStatus Text = CheckPathText(Scene, "The default scene"); !Text)
	{
		return Text;
	}
	// An empty scene is allowed and means there is no default. The ending has 5 characters, so the
	// minimum of 6 asks for at least one before it: "a.kmap" is long enough, ".kmap" is not.
	if (!Scene.empty() && (!IsSafeContentPath(Scene) || Scene.size() < 6 || !EndsWith(Scene, ".kmap")))
	{
		return FStatus::Failure(
		    fmt::format("The default scene '{}' must be a path inside the Content folder that ends with .kmap", Scene));
	}
	if (Project.StartScreens.size() > 8)
	{
		return FStatus::Failure("A project can show at most 8 start screens");
	}
	for (const std::string& Screen : Project.StartScreens)
	{
		if (Screen.empty() || Screen.size() > 64)
		{
			return FStatus::Failure("A start screen needs a name (up to 64 characters)");
		}
	}
	if (Project.Include.size() > 64)
	{
		return FStatus::Failure("A project can list at most 64 extra files or folders");
	}
	for (std::size_t Index = 0; Index < Project.Include.size(); ++Index)
	{
		const std::string& Entry = Project.Include[Index];
		if (FStatus Text = CheckPathText(Entry, "An extra file of 'include'"); !Text)
		{
			return Text;
		}
		if (!IsSafeContentPath(Entry))
		{
			return FStatus::Failure(fmt::format("The extra file '{}' must be a path inside the Content folder", Entry));
		}
		// Searches only the entries before this one, so the repeat is reported and not the first.
		// For A, B, A the search at index 2 finds A at 0. At index 0 the range is empty and
		// nothing is found. With at most 64 entries this is 2016 comparisons at worst.
		if (std::find(Project.Include.begin(), Project.Include.begin() + static_cast<std::ptrdiff_t>(Index), Entry) !=
		    Project.Include.begin() + static_cast<std::ptrdiff_t>(Index))
		{
			return FStatus::Failure(fmt::format("The extra file '{}' is listed twice", Entry));
		}
	}
	return ValidateGameSettings(Project.Game);
}

// Refuses an invalid project before the disk is touched, so a file that ParseProject would reject
// for its values does not replace a good one. The folder must already be set in Directory.
FStatus SaveProject(const FProject& Project)
{
	if (FStatus Valid = ValidateProject(Project); !Valid)
	{
		return Valid;
	}
	if (Project.Directory.empty())
	{
		return FStatus::Failure("The project has no folder to save into");
	}
	const std::filesystem::path Target = Project.Directory / ProjectFileName;
	const FFileWriteResult Written = WriteFileThroughTemporary(Target, WriteProject(Project));
	// Tested before the general failure, so that a failed replacement gets its own message.
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot replace {}", Target.string()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Cannot write {}", Target.string()));
	}
	return FStatus::Success();
}

// Accepts the folder or a file in it. From /work, both "MyGame" and "MyGame/Other.txt" give
// /work/MyGame if MyGame is a folder, because the file name is cut off again by parent_path.
std::filesystem::path FindProjectFolder(const std::filesystem::path& Path)
{
	// Held in one form from here on, whatever the spelling ("MyGame", "./MyGame/", a link to it):
	// every path made from it compares equal to every other made from the same folder.
	const std::filesystem::path File = IsDirectory(Path) ? Path / ProjectFileName : Path;
	std::error_code Unresolved;
	const std::filesystem::path Spelled =
	    std::filesystem::absolute(File, Unresolved).parent_path().lexically_normal();
	// Resolves links in the part of the path that exists and accepts a rest that does not, so a
	// missing project still gets a path to name in messages. If resolving fails, the absolute
	// spelling is used.
	std::filesystem::path Folder = std::filesystem::weakly_canonical(Spelled, Unresolved);
	return Unresolved ? Spelled : Folder;
}

TResult<FProject> LoadProject(const std::filesystem::path& Path, ELegacyProject Legacy)
{
	using FResult = TResult<FProject>;
	const std::filesystem::path Folder = FindProjectFolder(Path);
	// A folder, or the name of the legacy file, leads to the standard file name. Any other file
	// name is kept, so the user can open a project file with a name of its own.
	const std::filesystem::path ProjectFile =
	    Folder / (IsDirectory(Path) || Path.filename() == LegacyProjectFileName ? ProjectFileName : Path.filename());

	FLegacyMigrationReport Migration;
	// Handled before the project file is looked at, so a converted project goes through the same
	// checks as any other. With Refuse the folder is left unconverted.
	if (IsLegacyProjectFolder(Folder))
	{
		if (Legacy == ELegacyProject::Refuse)
		{
			return FResult::Failure(fmt::format("The project in {} was made by an older KORVO: open it in the editor "
			                                    "to convert it",
			                                    Folder.string()));
		}
		TResult<FLegacyMigrationReport> Converted = MigrateLegacyProject(Folder);
		if (!Converted)
		{
			return FResult::Failure(Converted.Error);
		}
		Migration = Converted.Value;
	}
	// Comes before the read so that a folder, pipe or device is named in the message and not
	// opened.
	if (FStatus Kind = CheckProjectFileKind(ProjectFile); !Kind)
	{
		return FResult::Failure(std::move(Kind.Error));
	}
	std::string Text;
	if (const FStatus Read = ReadWholeFile(ProjectFile, MaxProjectFileBytes, Text); !Read)
	{
		return FResult::Failure(Read.Error);
	}
	FResult Parsed = ParseProject(Text);
	if (!Parsed)
	{
		// ParseProject sees only text, so the path is put in front here to tell the user which
		// file is meant.
		return FResult::Failure(fmt::format("{}: {}", ProjectFile.string(), Parsed.Error));
	}
	FProject Project = std::move(Parsed.Value);
	// The folder comes from the path and not from the file, so a project can be moved. It has to
	// be set before the content folder is asked for.
	Project.Directory = Folder;
	Project.Migration = Migration;
	const std::filesystem::path Content = Project.GetContentDirectory();
	if (!IsDirectory(Content))
	{
		return FResult::Failure(
		    fmt::format("The project '{}' has no Content folder (expected {})", Project.Name, Content.string()));
	}
	// A project without a default scene loads, but one that names a scene needs that file, so a
	// deleted or renamed scene is noticed here.
	if (!Project.DefaultScene.empty() && !IsRegularFile(Content / Project.DefaultScene))
	{
		return FResult::Failure(fmt::format("The default scene '{}' of the project '{}' does not exist",
		                                    Project.DefaultScene, Project.Name));
	}
	return FResult::Success(std::move(Project));
}

// Carries over what the game needs and leaves out editor data such as the folder and engine
// version. The scene list gets one entry, or none if no default scene is set, so readers must
// accept an empty list.
FGameManifest MakeGameManifest(const FProject& Project)
{
	FGameManifest Manifest;
	Manifest.Name = Project.Name;
	if (!Project.DefaultScene.empty())
	{
		Manifest.Scenes.push_back(Project.DefaultScene);
	}
	Manifest.StartScreens = Project.StartScreens;
	Manifest.Include = Project.Include;
	Manifest.Settings = Project.Game;
	return Manifest;
}

// Reduces the result to yes or no for callers that, like CreateProject, give their own message and
// do not need the failed step.
bool WriteTextFile(const std::filesystem::path& File, std::string_view Text)
{
	return static_cast<bool>(WriteFileThroughTemporary(File, Text));
}
