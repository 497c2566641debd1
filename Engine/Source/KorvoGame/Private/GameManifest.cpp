/*
 * Turns a game's JSON manifest into an FGameManifest and back, and holds the rules for names and
 * content paths that manifests follow. LoadGameManifest reads the file within a size limit and
 * hands the bytes to ParseGameManifest, which fills the structure and ends with
 * ValidateGameManifest, so a parsed manifest has met the same rules as one checked in memory.
 * WriteGameManifest does not validate, so a caller that needs a file that loads again must
 * validate first. Scenes, 'include' entries and listed files go through IsSafeContentPath, which
 * splits a path at its slashes and passes the parts to CheckContentPathName.
 */
#include "KorvoGame/GameManifest.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/PathText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <iterator>
#include <set>

namespace
{
constexpr std::string_view SceneSuffix = ".kmap";

bool EndsWith(std::string_view Text, std::string_view Suffix)
{
	// The length test comes first because the subtraction is unsigned and would wrap for a text
	// shorter than the suffix.
	return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

// Reads exactly 16 hex digits in lower case, the form ToHex writes; capital letters are refused.
// OutValue is set only on success.
bool FromHex(std::string_view Text, std::uint64_t& OutValue)
{
	if (Text.size() != 16)
	{
		return false;
	}
	std::uint64_t Value = 0;
	for (const char Character : Text)
	{
		std::uint64_t Digit = 0;
		if (Character >= '0' && Character <= '9')
		{
			Digit = static_cast<std::uint64_t>(Character - '0');
		}
		else if (Character >= 'a' && Character <= 'f')
		{
			Digit = static_cast<std::uint64_t>(Character - 'a' + 10);
		}
		else
		{
			return false;
		}
		// Each digit shifts the earlier ones up by four bits: after "1" the value is 1, and after
		// "1f" it is 1 * 16 + 15 = 31. Sixteen digits fill the 64 bits exactly, so nothing is
		// shifted out.
		Value = (Value << 4) | Digit;
	}
	OutValue = Value;
	return true;
}

std::string ToHex(std::uint64_t Value)
{
	// The zero padding matters: 255 becomes "00000000000000ff", while a bare "ff" would fail the
	// length test of FromHex.
	return fmt::format("{:016x}", Value);
}

// Compares only the part before the first dot, ignoring ASCII letter case, because Windows
// reserves these names with an extension too: "con.kmap" is cut to "CON" and matches, "console"
// does not.
bool IsReservedDeviceName(std::string_view Name)
{
	// Built on the first call and kept for later ones: the four names here plus COM1 to COM9 and
	// LPT1 to LPT9, 22 in total.
	static const std::set<std::string, std::less<>> Reserved = []
	{
		std::set<std::string, std::less<>> Names = {"CON", "PRN", "AUX", "NUL"};
		for (char Digit = '1'; Digit <= '9'; ++Digit)
		{
			Names.insert(std::string("COM") + Digit);
			Names.insert(std::string("LPT") + Digit);
		}
		return Names;
	}();
	// Without a dot, find returns npos and substr takes the whole name.
	std::string Upper(Name.substr(0, Name.find('.')));
	for (char& Character : Upper)
	{
		if (Character >= 'a' && Character <= 'z')
		{
			Character = static_cast<char>(Character - 'a' + 'A');
		}
	}
	return Reserved.contains(Upper);
}

// Returns the first rule that is broken. Only ASCII characters are allowed, so in an accepted name
// the byte count tested first equals the number of characters.
FStatus ValidateName(std::string_view Name)
{
	if (Name.empty() || Name.size() > 64)
	{
		return FStatus::Failure("The game name must be 1 to 64 characters");
	}
	for (const char Character : Name)
	{
		const bool bAllowed = (Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'z') ||
		                      (Character >= 'A' && Character <= 'Z') || Character == ' ' || Character == '.' ||
		                      Character == '_' || Character == '-';
		if (!bAllowed)
		{
			return FStatus::Failure(
			    fmt::format("The game name '{}' may only have letters, digits, spaces and . _ -", Name));
		}
	}
	const auto IsSpaceOrDot = [](char Character)
	{
		return Character == ' ' || Character == '.';
	};
	// front and back need a non-empty name, which the length test above has made sure of.
	if (IsSpaceOrDot(Name.front()) || IsSpaceOrDot(Name.back()))
	{
		return FStatus::Failure(fmt::format("The game name '{}' cannot start or end with a space or a dot", Name));
	}
	if (IsReservedDeviceName(Name))
	{
		return FStatus::Failure(fmt::format("The game name '{}' is reserved by Windows", Name));
	}
	return FStatus::Success();
}

// Collects the entries of 'files' with their types checked. The paths are taken as they stand;
// ValidateGameManifest judges them and looks for duplicates later.
TResult<std::vector<FGameFile>> ReadFiles(const FOrderedJson& Object)
{
	std::vector<FGameFile> Files;
	const FOrderedJson* List = nullptr;
	if (FStatus Status = ReadJsonArray(Object, "", "files", List); !Status)
	{
		return TResult<std::vector<FGameFile>>::Failure(Status.Error);
	}
	// A manifest without the list is still valid and gives an empty vector.
	if (List == nullptr)
	{
		return TResult<std::vector<FGameFile>>::Success(Files);
	}
	for (const FOrderedJson& Entry : *List)
	{
		FGameFile File;
		// The order of the tests counts: operator[] on a const object needs the key to exist, so
		// contains comes before each access, and the type is known before FromHex takes a
		// reference to the string. is_number_unsigned refuses negative and fractional sizes.
		// FromHex stores the hash as it checks it.
		const bool bValid = Entry.is_object() && Entry.contains("path") && Entry["path"].is_string() &&
		                    Entry.contains("size") && Entry["size"].is_number_unsigned() && Entry.contains("hash") &&
		                    Entry["hash"].is_string() &&
		                    FromHex(Entry["hash"].get_ref<const std::string&>(), File.Hash);
		if (!bValid)
		{
			return TResult<std::vector<FGameFile>>::Failure(
			    "Each entry of 'files' needs a 'path' (text), a 'size' (number) and a 'hash' (16 hex digits)");
		}
		File.Path = Entry["path"].get<std::string>();
		File.Size = Entry["size"].get<std::uint64_t>();
		Files.push_back(std::move(File));
	}
	return TResult<std::vector<FGameFile>>::Success(std::move(Files));
}
} // namespace

// Goes from the outside in: JSON syntax, known keys, format and version, then the values, and at
// the end the rules that span the whole manifest. The first failure ends the parse, and no partly
// filled manifest is returned.
TResult<FGameManifest> ParseGameManifest(std::string_view Text)
{
	using FResult = TResult<FGameManifest>;
	FOrderedJson Document;
	ParseOrderedJsonText(Text, Document);
	if (Document.is_discarded() || !Document.is_object())
	{
		return FResult::Failure("The game manifest is not a JSON object");
	}
	// A misspelt key such as "startScreen" is reported here; otherwise it would pass as a manifest
	// without start screens. A new top-level key has to be added to this list before it can be
	// read.
	if (const std::string* Unknown = FindUnknownJsonKey(
	        Document, {"format", "version", "name", "scenes", "startScreens", "include", "game", "files"}))
	{
		return FResult::Failure(fmt::format("The game manifest has an unknown key '{}'", *Unknown));
	}
	const auto Format = Document.find("format");
	if (Format == Document.end() || !Format->is_string() || *Format != "korvo-game")
	{
		return FResult::Failure("The game manifest must have \"format\": \"korvo-game\"");
	}
	const auto Version = Document.find("version");
	// The type test is needed besides the comparison, because nlohmann::json compares 1.0 equal to
	// 1.
	if (Version == Document.end() || !Version->is_number_integer() || *Version != 1)
	{
		return FResult::Failure("The game manifest must have \"version\": 1");
	}
	const auto Name = Document.find("name");
	if (Name == Document.end() || !Name->is_string())
	{
		return FResult::Failure("The game manifest needs a 'name' (text)");
	}
	FGameManifest Manifest;
	Manifest.Name = Name->get<std::string>();
	// The table points into Manifest, so that must stay in place until the loop is done.
	const std::array<std::pair<const char*, std::vector<std::string>*>, 3> Lists = {
	    {{"scenes", &Manifest.Scenes}, {"startScreens", &Manifest.StartScreens}, {"include", &Manifest.Include}}};
	for (const auto& [Key, Target] : Lists)
	{
		if (FStatus Status = ReadJsonTextList(Document, "", Key, *Target); !Status)
		{
			return FResult::Failure(Status.Error);
		}
	}
	TResult<FGameSettings> Settings = ReadGameSettings(Document);
	if (!Settings)
	{
		return FResult::Failure(Settings.Error);
	}
	Manifest.Settings = Settings.Value;
	TResult<std::vector<FGameFile>> Files = ReadFiles(Document);
	if (!Files)
	{
		return FResult::Failure(Files.Error);
	}
	Manifest.Files = std::move(Files.Value);
	// Rules such as having at least one scene, path form and duplicates are checked only here,
	// after the fields are filled.
	if (FStatus Status = ValidateGameManifest(Manifest); !Status)
	{
		return FResult::Failure(Status.Error);
	}
	return FResult::Success(std::move(Manifest));
}

TResult<FGameManifest> LoadGameManifest(const std::filesystem::path& File)
{
	const FFileReadResult Read = ReadFileWithinLimit(File, MaxGameManifestBytes);
	// The two specific failures are told apart before the general test below, which would
	// otherwise report them as a plain read error.
	if (Read.FailedStep == EFileReadStep::NotRegular)
	{
		return TResult<FGameManifest>::Failure(
		    fmt::format("The game manifest '{}' is not a regular file", File.native()));
	}
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return TResult<FGameManifest>::Failure(fmt::format(
		    "The game manifest '{}' is larger than the limit of {} bytes", File.native(), MaxGameManifestBytes));
	}
	if (!Read)
	{
		return TResult<FGameManifest>::Failure(fmt::format("Cannot read the game manifest '{}'", File.native()));
	}
	TResult<FGameManifest> Manifest = ParseGameManifest(Read.Bytes);
	if (!Manifest)
	{
		// ParseGameManifest knows only the text, so the file name is put in front of its message
		// here.
		return TResult<FGameManifest>::Failure(fmt::format("{}: {}", File.native(), Manifest.Error));
	}
	return Manifest;
}

// Optional parts are left out when empty, and ParseGameManifest reads a missing one back as empty.
// 'scenes' is written even when empty. The JSON type keeps insertion order, so the order of the
// assignments is the order in the file.
std::string WriteGameManifest(const FGameManifest& Manifest)
{
	FOrderedJson Document = FOrderedJson::object();
	Document["format"] = "korvo-game";
	Document["version"] = 1;
	Document["name"] = Manifest.Name;
	Document["scenes"] = Manifest.Scenes;
	if (!Manifest.StartScreens.empty())
	{
		Document["startScreens"] = Manifest.StartScreens;
	}
	if (!Manifest.Include.empty())
	{
		Document["include"] = Manifest.Include;
	}
	WriteGameSettings(Document, Manifest.Settings);
	if (!Manifest.Files.empty())
	{
		FOrderedJson Files = FOrderedJson::array();
		for (const FGameFile& File : Manifest.Files)
		{
			FOrderedJson Entry = FOrderedJson::object();
			Entry["path"] = File.Path;
			Entry["size"] = File.Size;
			Entry["hash"] = ToHex(File.Hash);
			Files.push_back(std::move(Entry));
		}
		Document["files"] = std::move(Files);
	}
	// Replacing bad UTF-8 keeps the writer from throwing on texts that were never validated.
	return Document.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

// Returns the first broken rule. Both the parser and code that builds a manifest itself can call
// it, as it looks only at the structure and not at the disk.
FStatus ValidateGameManifest(const FGameManifest& Manifest)
{
	if (FStatus Status = ValidateGameName(Manifest.Name); !Status)
	{
		return Status;
	}
	if (FStatus Status = ValidateGameSettings(Manifest.Settings); !Status)
	{
		return Status;
	}
	if (Manifest.Scenes.empty())
	{
		return FStatus::Failure("The game has no scenes: list at least one in 'scenes'");
	}
	if (Manifest.StartScreens.size() > 8)
	{
		return FStatus::Failure("A game can show at most 8 start screens");
	}
	for (const std::string& Screen : Manifest.StartScreens)
	{
		if (Screen.empty() || Screen.size() > 64)
		{
			return FStatus::Failure("A start screen needs a name (up to 64 characters)");
		}
	}
	// The views point into Manifest.Scenes, which stays unchanged during the call. The comparison
	// is exact, so paths that differ in letter case count as two scenes.
	std::set<std::string_view> Scenes;
	for (const std::string& Scene : Manifest.Scenes)
	{
		if (FStatus Text = CheckPathText(Scene, "A scene of 'scenes'"); !Text)
		{
			return Text;
		}
		// The last test refuses a scene that is nothing but ".kmap", which passes the suffix test
		// yet has no name.
		if (!IsSafeContentPath(Scene) || !EndsWith(Scene, SceneSuffix) || Scene.size() <= SceneSuffix.size())
		{
			return FStatus::Failure(
			    fmt::format("Scene '{}' must be a path inside the Content folder that ends with .kmap", Scene));
		}
		if (!Scenes.insert(Scene).second)
		{
			return FStatus::Failure(fmt::format("Scene '{}' is listed twice", Scene));
		}
	}
	// No suffix is demanded here, and unlike scenes and files an entry may be repeated.
	for (const std::string& Path : Manifest.Include)
	{
		if (FStatus Text = CheckPathText(Path, "An entry of 'include'"); !Text)
		{
			return Text;
		}
		if (!IsSafeContentPath(Path))
		{
			return FStatus::Failure(
			    fmt::format("'include' has '{}', which is not a path inside the Content folder", Path));
		}
	}
	std::set<std::string_view> Files;
	for (const FGameFile& File : Manifest.Files)
	{
		if (FStatus Text = CheckPathText(File.Path, "An entry of 'files'"); !Text)
		{
			return Text;
		}
		if (!IsSafeContentPath(File.Path))
		{
			return FStatus::Failure(
			    fmt::format("'files' has '{}', which is not a path inside the Content folder", File.Path));
		}
		if (!Files.insert(File.Path).second)
		{
			return FStatus::Failure(fmt::format("File '{}' is listed twice", File.Path));
		}
	}
	return FStatus::Success();
}

FStatus ValidateGameName(std::string_view Name)
{
	return ValidateName(Name);
}

bool IsReservedFileName(std::string_view Name)
{
	return IsReservedDeviceName(Name);
}

// Checks one file or folder name, not a path, and words the failure for the person who chose the
// name. Only the first forbidden character is reported: "a/b:c" complains about the slash.
FStatus CheckContentPathName(std::string_view Name)
{
	if (FStatus Text = CheckPathText(Name, "The name"); !Text)
	{
		return FStatus::Failure(Text.Error + ", so a file named so would never load.");
	}
	const std::size_t At = Name.find_first_of("/\\:*?\"<>|");
	if (At == std::string_view::npos)
	{
		return FStatus::Success();
	}
	const char Character = Name[At];
	// This reason serves * ? " < > and |; the branches below replace it for the three characters
	// that have a meaning in paths.
	const char* Why = "Windows refuses it in file names, so no content path may hold it and a file named so would "
	                  "never load";
	if (Character == '/')
	{
		Why = "it separates the folders of a content path";
	}
	else if (Character == '\\')
	{
		Why = "it separates folders on Windows, so no content path may hold it";
	}
	else if (Character == ':')
	{
		Why = "the engine reads it as a drive or as a scheme such as builtin:, so a file named so would never load";
	}
	return FStatus::Failure(fmt::format("The name cannot have a '{}': {}.", Character, Why));
}

// Accepts relative paths with forward slashes whose parts are real names. "Maps/../a.kmap" fails
// at its second part, so an accepted path has no step up to a parent folder.
bool IsSafeContentPath(std::string_view Path)
{
	if (Path.empty() || Path.front() == '/' || Path.back() == '/')
	{
		return false;
	}
	std::size_t Start = 0;
	// Start may equal the size once, which is how an empty last part would be seen. For "a/b" the
	// parts begin at 0 and 2; then End is 3, Start becomes 4 and the loop ends.
	while (Start <= Path.size())
	{
		const std::size_t End = std::min(Path.find('/', Start), Path.size());
		const std::string_view Part = Path.substr(Start, End - Start);
		if (Part.empty() || Part == "." || Part == ".." || !CheckContentPathName(Part))
		{
			return false;
		}
		Start = End + 1;
	}
	return true;
}
