/*
 * Finds fonts in the system's font folders and copies a chosen one into the Fonts folder of a
 * project's content. The system scan and the content listing share one bounded folder walk, and
 * both sort their results because the walk yields entries in no set order. Installing reads the
 * font first, turns its file name into a plain one, then tries numbered variants until it meets a
 * free name or a file with the same content. The result is a path relative to the content folder.
 */
#include "KorvoEditorUi/Content/SystemFonts.h"

#include "Content/ContentPaths.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/FontFileInfo.h"
#include "KorvoGame/GameManifest.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace
{
using namespace ContentPaths;

// At most three digits, which the four bytes kept free in SanitiseFontName rely on.
constexpr int LastFontNumber = 999;
constexpr std::size_t MaxInstalledNameBytes = 128;

// An entry whose status cannot be read counts as not regular, so a broken link is passed over
// without an exception.
bool IsRegularFile(const std::filesystem::directory_entry& Entry)
{
	std::error_code Error;
	return Entry.is_regular_file(Error); // follows a link to what it names
}

// Calls Visit for each entry below Folder until it returns false or the budget is spent.
template <typename TVisit> void WalkFonts(const std::filesystem::path& Folder, std::size_t& Visited, TVisit&& Visit)
{
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(
	    Folder, std::filesystem::directory_options::skip_permission_denied, Error);
	// A folder that cannot be opened, or a failed step, ends the walk quietly and keeps what was
	// already visited. Visited belongs to the caller, so several walks can draw on one budget.
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
	{
		if (Visited >= MaxFontScanEntries || !Visit(*Walk))
		{
			return;
		}
		++Visited;
	}
}

// Only bytes any file system and the game's content rules accept, and a name the browser lists.
std::string SanitiseFontName(std::string_view Name)
{
	std::string Safe(Name);
	// Works byte by byte, so a character that takes two bytes in UTF-8 becomes two underscores.
	for (char& Byte : Safe)
	{
		const bool bLetter = (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z');
		const bool bDigit = Byte >= '0' && Byte <= '9';
		if (!bLetter && !bDigit && Byte != ' ' && Byte != '-' && Byte != '.' && Byte != '_')
		{
			Byte = '_';
		}
	}
	if (!Safe.empty() && (Safe.front() == '.' || Safe.front() == ' '))
	{
		Safe.front() = '_';
	}
	if (!Safe.empty() && (Safe.back() == '.' || Safe.back() == ' '))
	{
		Safe.back() = '_';
	}
	// The prefix goes on before the length check below, so its byte is counted there.
	if (IsReservedFileName(Safe))
	{
		Safe.insert(0, "_");
	}
	std::string Stem;
	std::string Extension;
	SplitContentName(Safe, Stem, Extension);
	// Room for " 999" within the name limit.
	const std::size_t Room = MaxInstalledNameBytes - 4;
	// Room is 124 bytes. With a four-byte extension a long stem is cut to 120, so the stem, " 999"
	// and the extension together come to exactly 128.
	if (Stem.size() + Extension.size() > Room)
	{
		Stem.resize(Room > Extension.size() ? Room - Extension.size() : 1);
		while (!Stem.empty() && Stem.back() == ' ')
		{
			Stem.back() = '_';
		}
		Safe = Stem + Extension;
	}
	return Safe;
}
} // namespace

std::vector<std::filesystem::path> GetSystemFontFolders()
{
	std::vector<std::filesystem::path> Candidates = {"/usr/share/fonts", "/usr/local/share/fonts"};
	const char* Home = std::getenv("HOME");
	if (Home != nullptr && Home[0] != '\0')
	{
		Candidates.push_back(std::filesystem::path(Home) / ".fonts");
		Candidates.push_back(std::filesystem::path(Home) / ".local" / "share" / "fonts");
	}
	std::vector<std::filesystem::path> Folders;
	for (std::filesystem::path& Candidate : Candidates)
	{
		std::error_code Error;
		// With an error code the test gives false for a folder that is missing or cannot be read,
		// so it is dropped instead of throwing.
		if (std::filesystem::is_directory(Candidate, Error))
		{
			Folders.push_back(std::move(Candidate));
		}
	}
	return Folders;
}

bool IsFontFileName(std::string_view Name)
{
	const std::string Lowered = ToLower(Name);
	// The length test turns away a name that is nothing but an extension, such as ".ttf".
	return Lowered.size() > 4 && (EndsWith(Lowered, ".ttf") || EndsWith(Lowered, ".otf") || EndsWith(Lowered, ".ttc"));
}

std::vector<FSystemFont> ScanFontFolders(const std::vector<std::filesystem::path>& Folders, std::size_t MaxFonts)
{
	std::vector<FSystemFont> Fonts;
	// One budget for all the folders together: a large first folder leaves fewer entries for those
	// after it.
	std::size_t Visited = 0;
	for (const std::filesystem::path& Folder : Folders)
	{
		if (Visited >= MaxFontScanEntries || Fonts.size() >= MaxFonts)
		{
			break;
		}
		WalkFonts(Folder, Visited,
		          [&](const std::filesystem::directory_entry& Entry)
		          {
			          // The cap keeps the first fonts the walk meets, not the first by name, since
			          // sorting happens only after all the walks.
			          if (Fonts.size() >= MaxFonts)
			          {
				          return false;
			          }
			          // The file's kind and name are tested first, so only likely fonts are opened
			          // and parsed.
			          if (!IsRegularFile(Entry) || !IsFontFileName(Entry.path().filename().string()))
			          {
				          return true;
			          }
			          const TResult<FFontFileInfo> Info = ReadFontFileInfo(Entry.path());
			          if (!Info)
			          {
				          return true;
			          }
			          FSystemFont Font;
			          Font.Name = Info.Value.Family;
			          // Family "Example" with style "Bold" is shown as "Example Bold", while style
			          // "Regular" in any letter case leaves just "Example".
			          if (!Info.Value.Style.empty() && ToLower(Info.Value.Style) != "regular")
			          {
				          Font.Name += " " + Info.Value.Style;
			          }
			          Font.LowerName = ToLower(Font.Name);
			          Font.Path = Entry.path();
			          Fonts.push_back(std::move(Font));
			          return true;
		          });
	}
	std::sort(Fonts.begin(), Fonts.end(),
	          [](const FSystemFont& A, const FSystemFont& B)
	          {
		          // Fonts whose names differ only in letter case compare equal here, and the path
		          // then settles their order.
		          if (A.LowerName != B.LowerName)
		          {
			          return A.LowerName < B.LowerName;
		          }
		          return A.Path < B.Path;
	          });
	return Fonts;
}

std::vector<std::string> ListContentFonts(const std::filesystem::path& ContentFolder)
{
	std::vector<std::string> Fonts;
	std::size_t Visited = 0;
	WalkFonts(ContentFolder, Visited,
	          [&](const std::filesystem::directory_entry& Entry)
	          {
		          if (IsRegularFile(Entry) && IsFontFileName(Entry.path().filename().string()))
		          {
			          // Gives a path such as "Fonts/Example.ttf", with forward slashes and without
			          // the content folder.
			          Fonts.push_back(Entry.path().lexically_relative(ContentFolder).generic_string());
		          }
		          return true;
	          });
	std::sort(Fonts.begin(), Fonts.end());
	return Fonts;
}

TResult<std::string> InstallFontIntoContent(const std::filesystem::path& ContentFolder,
                                            const std::filesystem::path& FontFile)
{
	using FResult = TResult<std::string>;
	// Read before anything is created, so a file that is not a readable font leaves no Fonts
	// folder behind.
	const TResult<FFontFileInfo> Info = ReadFontFileInfo(FontFile);
	if (!Info)
	{
		return FResult::Failure(Info.Error);
	}
	const std::filesystem::path Folder = ContentFolder / "Fonts";
	std::error_code Error;
	std::filesystem::create_directories(Folder, Error);
	if (Error || LeadsOutside(ContentFolder, Folder))
	{
		return FResult::Failure("Cannot make the folder " + Folder.string());
	}
	const std::string Safe = SanitiseFontName(FontFile.filename().string());
	std::string Stem;
	std::string Extension;
	SplitContentName(Safe, Stem, Extension);
	std::string Chosen;
	for (int Number = 1; Number <= LastFontNumber; ++Number)
	{
		// Number 1 stands for the plain name, so "Example.ttf" is followed by "Example 2.ttf", up
		// to 999.
		const std::string Candidate = Number == 1 ? Safe : Stem + " " + std::to_string(Number) + Extension;
		const std::filesystem::path Target = Folder / Candidate;
		// The link itself is examined, so a link to a missing file still counts as a taken name.
		if (std::filesystem::symlink_status(Target, Error).type() == std::filesystem::file_type::not_found)
		{
			Chosen = Candidate;
			break;
		}
		// Installing the same font again gives back the earlier copy, even one under a numbered
		// name, provided no free name comes before it.
		if (SameContent(FontFile, Target))
		{
			return FResult::Success("Fonts/" + Candidate);
		}
	}
	if (Chosen.empty())
	{
		return FResult::Failure("Too many fonts called " + Safe + " in Content/Fonts.");
	}
	const std::filesystem::path Target = Folder / Chosen;
	// Keep: a name taken since the search above is never written over.
	const FFileWriteResult Copied = CopyFileThroughTemporary(FontFile, Target, {.Existing = EExistingFile::Keep});
	// A failed read is told apart so that the message names the source font; other failures name
	// the target.
	if (Copied.FailedStep == EFileWriteStep::Read)
	{
		return FResult::Failure("Cannot copy " + FontFile.string() + ": " + Copied.Error.message());
	}
	if (!Copied)
	{
		return FResult::Failure("Cannot write " + Target.string() + ": " + Copied.Error.message());
	}
	return FResult::Success("Fonts/" + Chosen);
}
