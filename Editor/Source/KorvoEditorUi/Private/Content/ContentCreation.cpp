/*
 * Creates new content items in a chosen folder: an empty folder, or a scene, material, UI screen
 * or script with starting text. The file creators build the name and text, then go through
 * CreateTextFile, which checks the target with PrepareTarget and writes through a temporary file.
 * Folder creation shares that check but makes the directory itself. A taken name is refused by the
 * early check and again by the write or directory call, because it may be taken in between.
 * Success carries the item's path below the content folder, not its disk path.
 */
#include "KorvoEditorUi/Content/ContentCreation.h"

#include "Content/ContentPaths.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiValidation.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace
{
using FPathResult = TResult<std::string>;

// Matched with exact case, as Lua keywords are: 'end' is reserved but 'End' is a usable name.
constexpr std::array<std::string_view, 22> LuaReservedWords = {
    "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
    "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while",
};

// Steps shared by every creator: a valid name, an existing folder, a free name.
TResult<std::filesystem::path> PrepareTarget(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                             std::string_view FileName)
{
	using FResult = TResult<std::filesystem::path>;
	// FileName arrives with its extension already added, so the rule judges the full name that
	// will stand on disk.
	if (const FStatus Valid = ValidateContentName(FileName); !Valid)
	{
		return FResult::Failure(Valid.Error);
	}
	const TResult<std::filesystem::path> Parent = ContentPaths::ResolveFolder(ContentFolder, Folder);
	if (!Parent)
	{
		return FResult::Failure(Parent.Error);
	}
	std::error_code Error;
	std::filesystem::path Target = Parent.Value / std::string(FileName);
	// symlink_status looks at the entry itself, so a link whose target is gone still counts as
	// taken. A failed lookup gives a type other than not_found and is refused the same way.
	if (std::filesystem::symlink_status(Target, Error).type() != std::filesystem::file_type::not_found)
	{
		return FResult::Failure("'" + std::string(FileName) + "' already exists in this folder.");
	}
	return FResult::Success(std::move(Target));
}

FPathResult CreateTextFile(const std::filesystem::path& ContentFolder, std::string_view Folder,
                           const std::string& FileName, std::string_view Text)
{
	const TResult<std::filesystem::path> Target = PrepareTarget(ContentFolder, Folder, FileName);
	if (!Target)
	{
		return FPathResult::Failure(Target.Error);
	}
	// Keep: a name taken since the check above is refused in the rename itself.
	const FFileWriteResult Written = WriteFileThroughTemporary(Target.Value, Text, {.Existing = EExistingFile::Keep});
	if (!Written)
	{
		// Only a name clash at the replace step gets the clearer message; other failures name the
		// path that could not be written.
		if (Written.FailedStep == EFileWriteStep::Replace && Written.Error == std::errc::file_exists)
		{
			return FPathResult::Failure("'" + FileName + "' already exists in this folder.");
		}
		return FPathResult::Failure("Cannot write " + Target.Value.string());
	}
	return FPathResult::Success(ContentPaths::Join(Folder, FileName));
}

// Keeps only ASCII letters, digits and underscores, then puts 'Script' in front when the rest
// cannot be a Lua name. '2nd door!' becomes '2nddoor' and then 'Script2nddoor', 'end' becomes
// 'Scriptend', and a name with no usable character becomes plain 'Script'.
std::string MakeLuaIdentifier(std::string_view Name)
{
	std::string Identifier;
	for (const char Character : Name)
	{
		const bool bLetter = (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z');
		const bool bDigit = Character >= '0' && Character <= '9';
		if (bLetter || bDigit || Character == '_')
		{
			Identifier += Character;
		}
	}
	const bool bReserved =
	    std::find(LuaReservedWords.begin(), LuaReservedWords.end(), Identifier) != LuaReservedWords.end();
	if (Identifier.empty() || (Identifier.front() >= '0' && Identifier.front() <= '9') || bReserved)
	{
		Identifier.insert(0, "Script");
	}
	return Identifier;
}
} // namespace

// The name is used in two forms: unchanged in the comment and its quoted field value, cleaned as
// the table's identifier. For 'my-door' the comment says "my-door" while the code declares and
// returns mydoor.
std::string MakeScriptTemplate(std::string_view Name)
{
	const std::string Identifier = MakeLuaIdentifier(Name);
	const std::string Quoted = "\"" + std::string(Name) + "\"";
	std::string Text;
	Text += "-- " + std::string(Name) + ": a script for the Script component. Set the component's Script field to " +
	        Quoted + " to use it.\n";
	Text += "local " + Identifier + " = {}\n";
	Text += "\n";
	Text += "function " + Identifier + ":OnStart()\n";
	Text += "end\n";
	Text += "\n";
	Text += "function " + Identifier + ":OnUpdate(DeltaSeconds)\n";
	Text += "end\n";
	Text += "\n";
	Text += "return " + Identifier + "\n";
	return Text;
}

TResult<std::string> CreateContentFolder(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                         std::string_view Name)
{
	const TResult<std::filesystem::path> Target = PrepareTarget(ContentFolder, Folder, Name);
	if (!Target)
	{
		return FPathResult::Failure(Target.Error);
	}
	std::error_code Error;
	// create_directory reports an existing entry as "not created" rather than an error.
	if (!std::filesystem::create_directory(Target.Value, Error))
	{
		// Reached when a folder took the name after PrepareTarget found it free.
		if (!Error)
		{
			return FPathResult::Failure("'" + std::string(Name) + "' already exists in this folder.");
		}
		return FPathResult::Failure("Cannot make the folder: " + Error.message());
	}
	return FPathResult::Success(ContentPaths::Join(Folder, Name));
}

TResult<std::string> CreateContentScene(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                        std::string_view Name)
{
	return CreateTextFile(ContentFolder, Folder, std::string(Name) + ".kmap", MakeBlankSceneText());
}

TResult<std::string> CreateContentMaterial(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                           std::string_view Name)
{
	return CreateTextFile(ContentFolder, Folder, std::string(Name) + ".kmat", SerializeMaterialAsset(FMaterialAsset()));
}

TResult<std::string> CreateContentUiScreen(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                           std::string_view Name)
{
	// The name goes into the document as well as the file name; one that makes the document
	// invalid is replaced there by 'Screen', while the file keeps the name asked for.
	FUiDocument Document = MakeUiDocument(std::string(Name));
	if (!ValidateUiDocument(Document))
	{
		Document = MakeUiDocument("Screen");
	}
	return CreateTextFile(ContentFolder, Folder, std::string(Name) + ".kui", SerializeUiDocument(Document));
}

TResult<std::string> CreateContentScript(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                         std::string_view Name)
{
	return CreateTextFile(ContentFolder, Folder, std::string(Name) + ".lua", MakeScriptTemplate(Name));
}
