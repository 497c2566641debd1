/*
 * Opens a game folder, compares its files with the manifest and finds the path of the running
 * program. OpenInstalledGame loads the manifest and makes sure the Content folder and the scenes
 * exist, without reading their contents. VerifyGameContent takes the opened game and runs
 * DescribeFile on the listed files to compare sizes and hashes. GetExecutablePath is independent
 * of the rest.
 */
#include "KorvoGame/InstalledGame.h"

#include "KorvoCore/FileRead.h"
#include "KorvoGame/GameFileNames.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#else
#include <unistd.h>
#endif

namespace
{
// These are the standard 64-bit FNV-1a constants. Changing either one makes the hashes in existing
// manifests stop matching unchanged files.
constexpr std::uint64_t FnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;
// Further problems are still counted, but not named in the message.
constexpr std::size_t MaxKeptProblems = 5;

bool IsRegularFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	// The overload with an error code returns false for a path that cannot be examined, where the
	// other would throw. Symbolic links are followed.
	return std::filesystem::is_regular_file(Path, Error);
}
} // namespace

// Path may be the game's folder or the manifest file itself.
TResult<FInstalledGame> OpenInstalledGame(const std::filesystem::path& Path)
{
	std::error_code Error;
	const std::filesystem::path ManifestPath =
	    std::filesystem::is_directory(Path, Error) ? Path / GameManifestFileName : Path;
	TResult<FGameManifest> Manifest = LoadGameManifest(ManifestPath);
	if (!Manifest)
	{
		return TResult<FInstalledGame>::Failure(Manifest.Error);
	}
	FInstalledGame Game;
	Game.Manifest = std::move(Manifest.Value);
	// For a bare file name the parent is empty, and Content is then looked up from the working
	// directory.
	Game.Folder = ManifestPath.parent_path();
	Game.ContentFolder = Game.Folder / ProjectContentFolderName;
	if (!std::filesystem::is_directory(Game.ContentFolder, Error))
	{
		return TResult<FInstalledGame>::Failure(
		    fmt::format("The game has no Content folder next to {}", ManifestPath.native()));
	}
	for (const std::string& Scene : Game.Manifest.Scenes)
	{
		// The path operator would drop ContentFolder if Scene were absolute, but parsing the
		// manifest has already refused a leading slash.
		if (!IsRegularFile(Game.ContentFolder / Scene))
		{
			return TResult<FInstalledGame>::Failure(
			    fmt::format("The start scene '{}' is missing from the game's Content folder", Scene));
		}
	}
	return TResult<FInstalledGame>::Success(std::move(Game));
}

// Reads the file in blocks of 64 KiB, so memory use does not grow with its size. RelativePath is
// only recorded in the result; File is what gets opened.
TResult<FGameFile> DescribeFile(const std::filesystem::path& File, const std::string& RelativePath)
{
	EFileReadStep Step = EFileReadStep::None;
	FReadableFile Stream = FReadableFile::Open(File, Step);
	if (!Stream.IsOpen())
	{
		return TResult<FGameFile>::Failure("Cannot read a game file: " + DescribeFileReadFailure(Step, File, 0));
	}
	FGameFile Described;
	Described.Path = RelativePath;
	Described.Hash = FnvOffsetBasis;
	std::vector<char> Buffer(65536);
	for (;;)
	{
		const std::int64_t Count = Stream.Read(Buffer.data(), Buffer.size());
		if (Count < 0)
		{
			return TResult<FGameFile>::Failure("Cannot read a game file: " +
			                                   DescribeFileReadFailure(EFileReadStep::Read, File, 0));
		}
		if (Count == 0)
		{
			break;
		}
		for (std::int64_t Index = 0; Index < Count; ++Index)
		{
			// XOR before multiply is the FNV-1a order; the reverse gives other hashes. The cast
			// keeps a byte such as 0xFF from being sign-extended and flipping the upper 56 bits
			// too. The multiplication wraps at 64 bits by design.
			Described.Hash ^= static_cast<std::uint8_t>(Buffer[static_cast<std::size_t>(Index)]);
			Described.Hash *= FnvPrime;
		}
		Described.Size += static_cast<std::uint64_t>(Count);
	}
	return TResult<FGameFile>::Success(std::move(Described));
}

// Goes on after a problem so that the message can give the full count. With 7 problems in 40 files
// it says "7 of 40", names the first five and ends with ", ...".
FStatus VerifyGameContent(const FInstalledGame& Game)
{
	const std::vector<FGameFile>& Files = Game.Manifest.Files;
	if (Files.empty())
	{
		return FStatus::Failure(
		    "The manifest lists no files, so there is nothing to check (it is not an exported game)");
	}
	std::size_t ProblemCount = 0;
	std::string Problems;
	const auto AddProblem = [&](std::string_view Kind, const std::string& Path)
	{
		if (ProblemCount < MaxKeptProblems)
		{
			Problems += fmt::format("{}{}: {}", ProblemCount == 0 ? "" : ", ", Kind, Path);
		}
		++ProblemCount;
	};
	for (const FGameFile& File : Files)
	{
		const std::filesystem::path FullPath = Game.ContentFolder / File.Path;
		if (!IsRegularFile(FullPath))
		{
			AddProblem("missing", File.Path);
			continue;
		}
		const TResult<FGameFile> Described = DescribeFile(FullPath, File.Path);
		if (!Described)
		{
			AddProblem("unreadable", File.Path);
		}
		else if (Described.Value.Size != File.Size || Described.Value.Hash != File.Hash)
		{
			AddProblem("changed", File.Path);
		}
	}
	if (ProblemCount == 0)
	{
		return FStatus::Success();
	}
	return FStatus::Failure(fmt::format("{} of {} files are damaged or missing ({}{})", ProblemCount, Files.size(),
	                                    Problems, ProblemCount > MaxKeptProblems ? ", ..." : ""));
}

// Returns an empty path when the system does not tell.
std::filesystem::path GetExecutablePath()
{
#if defined(__APPLE__)
	std::uint32_t Size = 0;
	// With a size of 0 the call stores nothing but sets Size to the length needed, and the second
	// call fills a buffer of that length.
	_NSGetExecutablePath(nullptr, &Size);
	std::vector<char> Buffer(Size + 1, '\0');
	if (_NSGetExecutablePath(Buffer.data(), &Size) != 0)
	{
		return {};
	}
	const std::filesystem::path Found(std::string(Buffer.data()));
	std::error_code Error;
	std::filesystem::path Canonical = std::filesystem::canonical(Found, Error);
	// The canonical path has links resolved; if that fails, the path as reported is still of use.
	return Error ? Found : Canonical;
#else
	std::vector<char> Buffer(512);
	for (;;)
	{
		const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
		if (Length <= 0)
		{
			return {};
		}
		// readlink neither ends the text with a zero nor says that it was cut. A completely full
		// buffer may hold a shortened path, so only a shorter result is accepted; otherwise the
		// buffer doubles, from 512 to 1024 and so on.
		if (static_cast<std::size_t>(Length) < Buffer.size())
		{
			std::string Found(Buffer.data(), static_cast<std::size_t>(Length));
			// A program whose file was replaced while it runs (rebuilt, upgraded) reads as
			// "<path> (deleted)": the program at <path> now is its replacement, the one to start.
			constexpr std::string_view Replaced = " (deleted)";
			std::error_code Error;
			// The test on disk spares a program whose real name ends in " (deleted)".
			if (Found.ends_with(Replaced) && !std::filesystem::exists(Found, Error))
			{
				Found.resize(Found.size() - Replaced.size());
			}
			return std::filesystem::path(Found);
		}
		Buffer.resize(Buffer.size() * 2);
	}
#endif
}
