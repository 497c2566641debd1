/*
 * Checks a game before export and gathers the problems as issues with a severity.
 * CheckGameForExport tests the target, the manifest and the Content folder, then takes the file
 * list from the content plan. The name, screen, script and camera checks append to the same
 * result. The name checks loop over Result.Files, so the plan has to fill it first. A missing
 * Content folder ends the run, while a failed plan skips only the file and camera checks.
 */
#include "KorvoEditorUi/Export/ExportChecks.h"

#include "ExportFindings.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Export/ContentPlan.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace
{
// Changes only A to Z. Bytes of other letters pass through, so two names that differ in the case
// of an accented letter count as different.
std::string ToLowerAscii(std::string_view Text)
{
	std::string Lower(Text);
	for (char& Character : Lower)
	{
		if (Character >= 'A' && Character <= 'Z')
		{
			Character = static_cast<char>(Character - 'A' + 'a');
		}
	}
	return Lower;
}

// Folder listings, read once per folder during one check: a plan of many files in few
// folders would otherwise list each folder once per file.
using FFolderNames = std::map<std::filesystem::path, std::vector<std::string>>;

const std::vector<std::string>& ListFolderNames(const std::filesystem::path& Folder, FFolderNames& Cache)
{
	// A folder that is empty or cannot be listed is cached too, as an empty list, so it is not
	// read again. The returned reference stays valid while other folders are added, because a
	// std::map does not move its entries.
	const auto [Found, bNew] = Cache.try_emplace(Folder);
	if (bNew)
	{
		std::error_code Error;
		// The error_code forms of the constructor and of increment keep a missing or unreadable
		// folder from throwing; the names read so far are kept.
		std::filesystem::directory_iterator Listing(Folder, Error);
		const std::filesystem::directory_iterator End;
		while (!Error && Listing != End)
		{
			Found->second.push_back(Listing->path().filename().string());
			Listing.increment(Error);
		}
	}
	return Found->second;
}

std::string FindCaseMismatchIn(const std::filesystem::path& ContentDirectory, std::string_view RelativePath,
                               FFolderNames& Cache);

void CheckFileNames(const FExportCheckInput& Input, FExportCheckResult& Result)
{
	FFolderNames Listings;
	const bool bCaseSensitive = Input.Target == EExportTarget::Ubuntu;
	// The two severities are opposites. Where case matters, a wrongly written name is not found
	// (Error) but two names differing only by case can coexist (Warning). For every other target,
	// consoles included, it is the reverse.
	const EExportSeverity Mismatch = bCaseSensitive ? EExportSeverity::Error : EExportSeverity::Warning;
	const EExportSeverity Duplicate = bCaseSensitive ? EExportSeverity::Warning : EExportSeverity::Error;
	std::map<std::string, std::string> FirstForms;
	for (const std::string& File : Result.Files)
	{
		if (std::string Problem = DescribeFileNameProblem(File, Input.Target); !Problem.empty())
		{
			Add(Result, EExportSeverity::Error, "Platform", std::move(Problem), File,
			    "Rename the file in the Content Browser; the scenes and scripts that name it are updated.");
		}
		if (const std::string OnDisk = FindCaseMismatchIn(Input.ContentDirectory, File, Listings); !OnDisk.empty())
		{
			Add(Result, Mismatch, "Platform",
			    "'" + File + "' is written with other capital letters than the file on disk ('" + OnDisk +
			        "'). It works on macOS and Windows but the file is not found on Ubuntu.",
			    File, "Write the name exactly as the file is named.");
		}
		// The key is the lower-case path and the value the first spelling met. With Art/Hero.png
		// and then art/hero.png, both have the key art/hero.png, so the second is reported and
		// names the first. An exact repeat is not reported.
		const auto [Found, bNew] = FirstForms.emplace(ToLowerAscii(File), File);
		if (!bNew && Found->second != File)
		{
			Add(Result, Duplicate, "Platform",
			    "'" + File + "' and '" + Found->second +
			        "' differ only by capital letters: they are the same file on macOS and Windows.",
			    File, "Give one of them another name.");
		}
	}
}

void CheckSceneCameras(const FExportCheckInput& Input, FExportCheckResult& Result)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	RegisterPhysicsComponents(Types);
	RegisterAudioComponents(Types);
	for (const std::string& Scene : Input.Manifest.Scenes)
	{
		// Each scene gets a fresh registry, so the camera of one scene cannot satisfy the check of
		// the next. A scene that fails to load is passed over without an issue from this check.
		FRegistry Registry;
		if (!LoadSceneFromFile(Registry, Types, Input.ContentDirectory / Scene))
		{
			continue;
		}
		if (!FindSceneCamera(Registry))
		{
			Add(Result, EExportSeverity::Warning, "Scenes",
			    "The scene " + Scene + " has no Camera, so the game shows a fixed default view.", Scene,
			    "Add a Camera entity (Place Actors > Camera) and put it where the player looks from.");
		}
	}
}
} // namespace

// Returns the first problem found, or an empty string when there is none. Targets other than
// Windows have no rules here.
std::string DescribeFileNameProblem(std::string_view RelativePath, EExportTarget Target)
{
	if (Target != EExportTarget::Windows)
	{
		return {};
	}
	const std::string Path(RelativePath);
	// The size is in bytes and covers only the path relative to Content: 200 passes, 201 is
	// reported.
	if (Path.size() > 200)
	{
		return "The path '" + Path + "' is too long for Windows (over 200 characters).";
	}
	std::size_t Start = 0;
	// Visits the parts between slashes. For a/b, End is 1 and then 3, and Start moves from 0 to 2
	// to 4, which ends the loop. Without the clamp to Path.size(), the npos from the last find
	// would wrap Start back to 0.
	while (Start <= Path.size())
	{
		const std::size_t End = std::min(Path.find('/', Start), Path.size());
		const std::string_view Component = std::string_view(Path).substr(Start, End - Start);
		Start = End + 1;
		// Doubled or trailing slashes give empty parts; they must be skipped before back() is
		// called, which is undefined on an empty view.
		if (Component.empty())
		{
			continue;
		}
		if (Component.find_first_of("<>:\"|?*\\") != std::string_view::npos)
		{
			return "'" + Path + "' has a character that Windows does not allow in file names (< > : \" | ? * \\).";
		}
		if (Component.back() == ' ' || Component.back() == '.')
		{
			return "'" + Path + "' has a name that ends in a dot or a space, which Windows does not allow.";
		}
		if (IsReservedFileName(Component))
		{
			return "'" + Path + "' uses a name that Windows keeps for devices (CON, NUL, COM1 ...).";
		}
	}
	return {};
}

namespace
{
// Walks the path one part at a time and returns the spelling on disk at the first part that
// differs only by case. An empty result means either an exact match or no such file. For
// Art/hero.png with Art/Hero.png on disk, Art matches exactly, hero.png finds the candidate
// Hero.png, and Art/Hero.png is returned.
std::string FindCaseMismatchIn(const std::filesystem::path& ContentDirectory, std::string_view RelativePath,
                               FFolderNames& Cache)
{
	std::filesystem::path Folder = ContentDirectory;
	std::string Matched;
	std::size_t Start = 0;
	while (Start <= RelativePath.size())
	{
		const std::size_t End = std::min(RelativePath.find('/', Start), RelativePath.size());
		const std::string Component(RelativePath.substr(Start, End - Start));
		const std::string LowerComponent = ToLowerAscii(Component);
		bool bExact = false;
		std::string Candidate;
		// Compares with listed names instead of asking whether the path exists, since a file
		// system that ignores case would say yes to a wrong spelling.
		for (const std::string& Name : ListFolderNames(Folder, Cache))
		{
			if (Name == Component)
			{
				bExact = true;
				break;
			}
			// The scan goes on after a candidate is found, because an exact name later in the
			// listing must win over it.
			if (Candidate.empty() && ToLowerAscii(Name) == LowerComponent)
			{
				Candidate = Name;
			}
		}
		if (!bExact)
		{
			if (Candidate.empty())
			{
				return {};
			}
			std::string OnDisk = Matched.empty() ? Candidate : Matched + "/" + Candidate;
			if (End < RelativePath.size())
			{
				// The rest of the path is appended as written, without a look at the disk: for
				// art/hero.png with a folder Art, the result is Art/hero.png whatever the case of
				// the file itself.
				OnDisk += RelativePath.substr(End);
			}
			return OnDisk;
		}
		Matched = Matched.empty() ? Component : Matched + "/" + Component;
		Folder /= Component;
		if (End >= RelativePath.size())
		{
			break;
		}
		Start = End + 1;
	}
	return {};
}
} // namespace

std::string FindCaseMismatch(const std::filesystem::path& ContentDirectory, std::string_view RelativePath)
{
	// The cache lives for this one call, so every call sees the folders as they are now.
	FFolderNames Cache;
	return FindCaseMismatchIn(ContentDirectory, RelativePath, Cache);
}

FExportCheckResult CheckGameForExport(const FExportCheckInput& Input)
{
	FExportCheckResult Result;
	const FExportTargetInfo& Row = GetExportTargetInfo(Input.Target);
	// A target that is not ready, or a bad manifest below, does not stop the checks, so one run
	// can report several problems together.
	if (!Input.TargetStatus.bReady)
	{
		Add(Result, EExportSeverity::Error, "Platform", Input.TargetStatus.Message, "", "");
	}
	if (FStatus Valid = ValidateGameManifest(Input.Manifest); !Valid)
	{
		Add(Result, EExportSeverity::Error, "Project", Valid.Error, "",
		    "Set the default scene and a valid name in Project.vandproj.");
	}
	std::error_code Error;
	if (!std::filesystem::is_directory(Input.ContentDirectory, Error))
	{
		Add(Result, EExportSeverity::Error, "Project",
		    "The Content folder '" + Input.ContentDirectory.string() + "' does not exist.", "", "");
		// Nothing below can work without the folder. Issues added up to here are all errors, so
		// leaving before the sort does not change their order.
		return Result;
	}

	const TResult<FContentPlan> Plan = PlanGameContent(Input.ContentDirectory, Input.Manifest);
	if (!Plan)
	{
		Add(Result, EExportSeverity::Error, "Content", Plan.Error, "",
		    "Add the file to Content, or remove what names it (the scene, script or screen it says).");
	}
	else
	{
		Result.Files = Plan.Value.Files;
		for (const std::string& File : Result.Files)
		{
			std::error_code SizeError;
			const std::uintmax_t Size = std::filesystem::file_size(Input.ContentDirectory / File, SizeError);
			// On failure file_size returns the largest uintmax_t, which would wrap the total, so
			// such a file is left out of it.
			if (!SizeError)
			{
				Result.TotalBytes += Size;
			}
		}
		for (const std::string& Warning : Plan.Value.Warnings)
		{
			Add(Result, EExportSeverity::Warning, "Content", Warning, "", "");
		}
		CheckFileNames(Input, Result);
	}

	// The same map goes through CheckScreens and then CheckScripts, so keep these calls in this
	// order. Both run even when the plan failed.
	FScreenMap Screens;
	CheckScreens(Input.ContentDirectory, Input.Manifest, Screens, Result);
	CheckScripts(Input.ContentDirectory, Screens, Result);
	if (Plan)
	{
		CheckSceneCameras(Input, Result);
	}
	if (Row.bConsole)
	{
		Add(Result, EExportSeverity::Note, "Platform",
		    std::string("The game runs the same scripts on ") + Row.Name +
		        ", but its runtime has to be built with the console SDK.",
		    "", "");
	}
	// Puts higher enum values first, so the order of EExportSeverity decides what the user sees at
	// the top. The stable sort keeps issues of equal severity in the order the checks added them.
	std::stable_sort(Result.Issues.begin(), Result.Issues.end(),
	                 [](const FExportIssue& Left, const FExportIssue& Right)
	                 { return Left.Severity > Right.Severity; });
	return Result;
}
