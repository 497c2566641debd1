#include "Content/ReferenceRewrite.h"

#include "Content/ContentLinks.h"
#include "Content/ContentPaths.h"
#include "Content/ContentWalk.h"
#include "Content/JsonTextValues.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Reflection.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/ContentReferences.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoGame/GameFileNames.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/LuaState.h"
#include "KorvoScripting/ScriptComponent.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

namespace ContentPaths
{
namespace
{
struct FSearchedKind
{
	std::string_view Extension;
	EReferenceFileKind Kind = EReferenceFileKind::Script;
};

constexpr std::array<FSearchedKind, 4> SearchedKinds = {{
    {".kmap", EReferenceFileKind::Scene},
    {".lua", EReferenceFileKind::Script},
    {".kmat", EReferenceFileKind::Material},
    {".kui", EReferenceFileKind::UiScreen},
}};

const FSearchedKind* FindSearchedKind(const std::filesystem::path& File)
{
	const std::string Lowered = ToLower(File.filename().string());
	for (const FSearchedKind& Kind : SearchedKinds)
	{
		if (EndsWith(Lowered, Kind.Extension))
		{
			return &Kind;
		}
	}
	return nullptr;
}

std::string ReplaceAll(std::string_view Text, std::string_view Find, std::string_view Replace)
{
	std::string Result;
	std::size_t Start = 0;
	for (std::size_t Found = Text.find(Find); Found != std::string_view::npos; Found = Text.find(Find, Start))
	{
		Result.append(Text.substr(Start, Found - Start));
		Result.append(Replace);
		Start = Found + Find.size();
	}
	if (Start == 0)
	{
		return std::string(Text);
	}
	Result.append(Text.substr(Start));
	return Result;
}

bool IsJsonSpace(char Character)
{
	return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r' || Character == '\v' ||
	       Character == '\f';
}

// Rewrites "Script" <space> : <space> "Old" to the new module name, keeping the key and its
// spacing. A hand-written scan: linear in the text, whatever its length.
std::string RewriteScriptValues(std::string_view Text, std::string_view OldScript, std::string_view NewScript)
{
	constexpr std::string_view Key = "\"Script\"";
	std::string Result;
	std::size_t Copied = 0;
	for (std::size_t Found = Text.find(Key); Found != std::string_view::npos; Found = Text.find(Key, Found + 1))
	{
		std::size_t At = Found + Key.size();
		while (At < Text.size() && IsJsonSpace(Text[At]))
		{
			++At;
		}
		if (At >= Text.size() || Text[At] != ':')
		{
			continue;
		}
		++At;
		while (At < Text.size() && IsJsonSpace(Text[At]))
		{
			++At;
		}
		if (At >= Text.size() || Text[At] != '"')
		{
			continue;
		}
		const std::size_t ValueStart = At + 1;
		const std::size_t ValueEnd = ValueStart + OldScript.size();
		if (ValueEnd >= Text.size() || Text.substr(ValueStart, OldScript.size()) != OldScript || Text[ValueEnd] != '"')
		{
			continue;
		}
		Result.append(Text.substr(Copied, ValueStart - Copied));
		Result.append(NewScript);
		Copied = ValueEnd;
		Found = ValueEnd;
	}
	if (Copied == 0)
	{
		return std::string(Text);
	}
	Result.append(Text.substr(Copied));
	return Result;
}

// The text between two Quote characters of a Lua string (or a JSON one, for '"') that reads as Text.
std::string EscapeForQuotes(std::string_view Text, char Quote)
{
	std::string Escaped;
	Escaped.reserve(Text.size());
	for (const char Character : Text)
	{
		if (Character == Quote || Character == '\\')
		{
			Escaped += '\\';
		}
		Escaped += Character;
	}
	return Escaped;
}

// A top-level folder's name, or a top-level file's without an extension: outside scenes such a
// text is no reference, only the paths below it are.
bool IsBareName(std::string_view Path, bool bFolder)
{
	if (Path.find('/') != std::string_view::npos)
	{
		return false;
	}
	std::string Stem;
	std::string Extension;
	SplitContentName(Path, Stem, Extension);
	return bFolder || Extension.empty();
}

// Each long string of Text whose text a path of the rewrite reaches: where its text begins and
// ends, its closing bracket, and its new text. A scan, not a parse: a bracket inside a quoted
// string or a comment counts too, as quotes inside comments do.
struct FLongString
{
	std::size_t Begin = 0;
	std::size_t End = 0;
	std::string Close;
	std::string NewText;
};
void VisitReachedLongStrings(std::string_view Text, const FTextRewrite& Rewrite,
                             const std::function<void(const FLongString&)>& Visit)
{
	for (std::size_t At = Text.find('['); At != std::string_view::npos; At = Text.find('[', At + 1))
	{
		std::size_t Open = At + 1;
		while (Open < Text.size() && Text[Open] == '=')
		{
			++Open;
		}
		if (Open >= Text.size() || Text[Open] != '[')
		{
			continue;
		}
		FLongString Found;
		Found.Close = "]" + std::string(Open - At - 1, '=') + "]";
		// Lua drops a line break right after the opening bracket.
		Found.Begin = Open + 1;
		if (Text.substr(Found.Begin, 2) == "\r\n")
		{
			Found.Begin += 2;
		}
		else if (Found.Begin < Text.size() && (Text[Found.Begin] == '\n' || Text[Found.Begin] == '\r'))
		{
			++Found.Begin;
		}
		Found.End = Text.find(Found.Close, Found.Begin);
		if (Found.End == std::string_view::npos)
		{
			return;
		}
		const std::string_view Held = Text.substr(Found.Begin, Found.End - Found.Begin);
		for (const FLongStringPath& Path : Rewrite.LongStringPaths)
		{
			const bool bReached = Held.starts_with(Path.OldPath) &&
			                      (Held.size() == Path.OldPath.size() ? Path.bWhole : Held[Path.OldPath.size()] == '/');
			if (bReached)
			{
				Found.NewText = Path.NewPath + std::string(Held.substr(Path.OldPath.size()));
				Visit(Found);
				break;
			}
		}
		At = Found.End + Found.Close.size() - 1;
	}
}

// Whether the long string still ends where it did with NewText in it.
bool CanHold(const FLongString& String)
{
	return (String.NewText + String.Close).find(String.Close) == String.NewText.size();
}

std::string RewriteLongStrings(std::string_view Text, const FTextRewrite& Rewrite)
{
	std::string Result;
	std::size_t Copied = 0;
	VisitReachedLongStrings(Text, Rewrite,
	                        [&](const FLongString& String)
	                        {
		                        if (!CanHold(String))
		                        {
			                        return;
		                        }
		                        Result.append(Text.substr(Copied, String.Begin - Copied));
		                        Result.append(String.NewText);
		                        Copied = String.End;
	                        });
	if (Copied == 0)
	{
		return std::string(Text);
	}
	Result.append(Text.substr(Copied));
	return Result;
}

// The value's new text when one of the paths reaches it.
std::optional<std::string> MapValue(std::string_view Text, const FTextRewrite& Rewrite)
{
	const std::string Value = DecodeJsonText(Text);
	for (const FContentPathChange& Path : Rewrite.Paths)
	{
		std::string Mapped = MapContentPath(Value, Path.OldPath, Path.NewPath);
		if (Mapped != Value)
		{
			return Mapped;
		}
	}
	return std::nullopt;
}

// The text with each value that Change gives new text replaced; none when it is no JSON.
std::optional<std::string>
ReplaceJsonValues(std::string_view Text, const std::function<std::optional<std::string>(const FJsonTextValue&)>& Change)
{
	std::string Result;
	std::size_t Copied = 0;
	const bool bParsed = VisitJsonTextValues(Text,
	                                         [&](const FJsonTextValue& Value)
	                                         {
		                                         const std::optional<std::string> New = Change(Value);
		                                         if (!New)
		                                         {
			                                         return;
		                                         }
		                                         Result.append(Text.substr(Copied, Value.Begin - Copied));
		                                         Result.append(EncodeJsonText(*New));
		                                         Copied = Value.End;
	                                         });
	if (!bParsed)
	{
		return std::nullopt;
	}
	if (Copied == 0)
	{
		return std::string(Text);
	}
	Result.append(Text.substr(Copied));
	return Result;
}

bool IsContentPathMember(const FSceneContentFields& Fields, std::string_view Component, std::string_view Field)
{
	const auto Known = Fields.ByComponent.find(Component);
	if (Known != Fields.ByComponent.end())
	{
		return Known->second.contains(Field);
	}
	return Fields.FieldNames.contains(Field);
}

std::string RewriteScene(std::string_view Text, const FTextRewrite& Rewrite, const FSceneContentFields& Fields)
{
	const std::optional<std::string> Rewritten = ReplaceJsonValues(
	    Text,
	    [&](const FJsonTextValue& Value) -> std::optional<std::string>
	    {
		    const std::string_view Raw = Text.substr(Value.Begin, Value.End - Value.Begin);
		    if (IsContentPathMember(Fields, Value.Enclosing, Value.Member))
		    {
			    return MapValue(Raw, Rewrite);
		    }
		    const bool bScriptField = Value.Member == "Script" &&
		                              (Value.Enclosing == "Script" || !Fields.ByComponent.contains(Value.Enclosing));
		    if (bScriptField && !Rewrite.OldScript.empty() && DecodeJsonText(Raw) == Rewrite.OldScript)
		    {
			    return Rewrite.NewScript;
		    }
		    return std::nullopt;
	    });
	// A scene that is no JSON cannot be read for its fields; its quoted paths follow as in text.
	return Rewritten ? *Rewritten : ApplyRewrite(Text, Rewrite, true);
}

// The members IsPath accepts take their new paths; with bScriptKeys "Script" members take the
// new module name. A text that is no JSON is no file the engine reads, so it stays as it is.
std::string RewriteMembers(std::string_view Text, const FTextRewrite& Rewrite,
                           const std::function<bool(const FJsonTextValue&)>& IsPath, bool bScriptKeys)
{
	const std::optional<std::string> Rewritten =
	    ReplaceJsonValues(Text,
	                      [&](const FJsonTextValue& Value) -> std::optional<std::string>
	                      {
		                      const std::string_view Raw = Text.substr(Value.Begin, Value.End - Value.Begin);
		                      if (IsPath(Value))
		                      {
			                      return MapValue(Raw, Rewrite);
		                      }
		                      if (bScriptKeys && Value.Member == "Script" && !Rewrite.OldScript.empty() &&
		                          DecodeJsonText(Raw) == Rewrite.OldScript)
		                      {
			                      return Rewrite.NewScript;
		                      }
		                      return std::nullopt;
	                      });
	return Rewritten ? *Rewritten : std::string(Text);
}

// The recovery copy's description names its scene from the project folder, through Content.
std::string RewriteRecoveryInfo(std::string_view Text, const FTextRewrite& Rewrite)
{
	const std::string Content = std::string(ProjectContentFolderName) + "/";
	const std::optional<std::string> Rewritten = ReplaceJsonValues(
	    Text,
	    [&](const FJsonTextValue& Value) -> std::optional<std::string>
	    {
		    const std::string Scene = DecodeJsonText(Text.substr(Value.Begin, Value.End - Value.Begin));
		    if (Value.Member != "scene" || !Value.Enclosing.empty() || !Scene.starts_with(Content))
		    {
			    return std::nullopt;
		    }
		    const std::optional<std::string> Mapped = MapValue(EncodeJsonText(Scene.substr(Content.size())), Rewrite);
		    return Mapped ? std::optional<std::string>(Content + *Mapped) : std::nullopt;
	    });
	return Rewritten ? *Rewritten : std::string(Text);
}

// The project file's default scene and extra files; the game manifest's scenes, extra files
// and the path of each listed file. Names, titles and descriptions are no paths.
bool IsProjectPathMember(const FJsonTextValue& Value)
{
	const bool bTopLevel = Value.Enclosing.empty();
	return (bTopLevel && (Value.Member == "defaultScene" || Value.Member == "scenes" || Value.Member == "include")) ||
	       (Value.Member == "path" && Value.Enclosing == "files");
}

// A material's five texture slots, as the material format names them.
bool IsMaterialPathMember(const FJsonTextValue& Value)
{
	if (!Value.Enclosing.empty())
	{
		return false;
	}
	for (std::size_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		if (Value.Member == GetMaterialTextureKey(static_cast<EMaterialTexture>(Slot)))
		{
			return true;
		}
	}
	return false;
}

// A widget's picture and font; its text, action and name are shown or sent, never loaded.
bool IsScreenPathMember(const FJsonTextValue& Value)
{
	return Value.Member == "Image" || Value.Member == "Font";
}
} // namespace

FSceneContentFields ListSceneContentFields()
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	RegisterPhysicsComponents(Types);
	RegisterAudioComponents(Types);
	FSceneContentFields Fields;
	for (const std::unique_ptr<FComponentInfo>& Component : Types.GetAll())
	{
		std::set<std::string, std::less<>>& Marked = Fields.ByComponent[Component->Name];
		for (const FFieldInfo& Field : Component->Fields)
		{
			if (Field.bContentPath)
			{
				Marked.insert(Field.Name);
				Fields.FieldNames.insert(Field.Name);
			}
		}
	}
	return Fields;
}

std::vector<FScopedFile> CollectFiles(const FReferenceScope& Scope)
{
	std::vector<FScopedFile> Files;
	std::vector<FScopedFile> Links;
	VisitVisibleEntries(Scope.ContentDirectory,
	                    [&](const std::filesystem::directory_entry& Entry)
	                    {
		                    std::error_code TypeError;
		                    const bool bLink = Entry.is_symlink(TypeError);
		                    const FSearchedKind* Kind = FindSearchedKind(Entry.path());
		                    if (Kind == nullptr || (!bLink && !Entry.is_regular_file(TypeError)))
		                    {
			                    return true;
		                    }
		                    FScopedFile File{Entry.path(),
		                                     Entry.path().lexically_relative(Scope.ContentDirectory).generic_string(),
		                                     Kind->Kind, bLink};
		                    (bLink ? Links : Files).push_back(std::move(File));
		                    return true;
	                    });
	for (const std::filesystem::path& Extra : Scope.ExtraFiles)
	{
		std::error_code TypeError;
		const std::filesystem::file_status Status = std::filesystem::symlink_status(Extra, TypeError);
		FScopedFile File{Extra, Extra.filename().string(), EReferenceFileKind::ProjectFile,
		                 std::filesystem::is_symlink(Status)};
		if (File.bLink)
		{
			Links.push_back(std::move(File));
		}
		else if (std::filesystem::is_regular_file(Status))
		{
			Files.push_back(std::move(File));
		}
	}
	// Links are never rewritten: replacing one would write a file in its place. The file a link
	// leads to is searched on its own when it is one of the files above; any other is read
	// through the link, so what it names is known, and left as it is.
	if (!Links.empty())
	{
		std::set<std::filesystem::path> Searched;
		for (const FScopedFile& File : Files)
		{
			std::error_code Error;
			Searched.insert(std::filesystem::weakly_canonical(File.FilePath, Error));
		}
		for (FScopedFile& Link : Links)
		{
			std::error_code Error;
			const std::filesystem::path Reached = std::filesystem::canonical(Link.FilePath, Error);
			if (!Error && !Searched.contains(Reached) && std::filesystem::is_regular_file(Reached, Error))
			{
				Files.push_back(std::move(Link));
			}
		}
	}
	std::sort(Files.begin(), Files.end(),
	          [](const FScopedFile& A, const FScopedFile& B) { return A.DisplayName < B.DisplayName; });
	// The recovery files last, and only when they and the folders above them are no links, as the
	// recovery itself reads them.
	const auto IsRealFolder = [](const std::filesystem::path& Folder)
	{
		std::error_code Error;
		return std::filesystem::is_directory(std::filesystem::symlink_status(Folder, Error));
	};
	if (!Scope.RecoveryFolder.empty() && IsRealFolder(Scope.RecoveryFolder.parent_path()) &&
	    IsRealFolder(Scope.RecoveryFolder))
	{
		for (const auto& [Name, Kind] : {std::pair{AutosaveFileName, EReferenceFileKind::RecoveryCopy},
		                                 std::pair{InfoFileName, EReferenceFileKind::RecoveryInfo}})
		{
			const std::filesystem::path File = Scope.RecoveryFolder / Name;
			std::error_code TypeError;
			if (std::filesystem::is_regular_file(std::filesystem::symlink_status(File, TypeError)))
			{
				const std::filesystem::path Project = Scope.RecoveryFolder.parent_path().parent_path();
				Files.push_back({File, File.lexically_relative(Project).generic_string(), Kind, false});
			}
		}
	}
	return Files;
}

void AddRewritePath(FTextRewrite& Rewrite, std::string_view OldPath, std::string_view NewPath, bool bFolder)
{
	Rewrite.Paths.push_back({std::string(OldPath), std::string(NewPath)});
	Rewrite.LongStringPaths.push_back({std::string(OldPath), std::string(NewPath), !IsBareName(OldPath, bFolder)});
	for (const char Quote : {'"', '\''})
	{
		// A path stands in a script as the string's own syntax writes it, so "Al's" is 'Al\'s'
		// between single quotes, and is found and written back that way.
		const std::string Q(1, Quote);
		const std::string Old = Q + EscapeForQuotes(OldPath, Quote);
		const std::string New = Q + EscapeForQuotes(NewPath, Quote);
		if (!IsBareName(OldPath, bFolder))
		{
			Rewrite.Replacements.emplace_back(Old + Q, New + Q);
		}
		Rewrite.Replacements.emplace_back(Old + "/", New + "/");
	}
}

EReferenceFileKind FindReferenceFileKind(const std::filesystem::path& ContentFolder, const std::filesystem::path& File)
{
	if (File.parent_path() == GetRecoveryFolder(ContentFolder.parent_path()))
	{
		return File.filename() == AutosaveFileName ? EReferenceFileKind::RecoveryCopy
		                                           : EReferenceFileKind::RecoveryInfo;
	}
	if (File.parent_path() == ContentFolder.parent_path())
	{
		return EReferenceFileKind::ProjectFile;
	}
	const FSearchedKind* Kind = FindSearchedKind(File);
	return Kind == nullptr ? EReferenceFileKind::Script : Kind->Kind;
}

FTextRewrite MakeRewrite(std::string_view OldPath, std::string_view NewPath, bool bFolder)
{
	FTextRewrite Rewrite;
	AddRewritePath(Rewrite, OldPath, NewPath, bFolder);
	std::string OldScript = GetScriptName(OldPath);
	std::string NewScript = GetScriptName(NewPath);
	if (!OldScript.empty() && !NewScript.empty() && OldScript != NewScript)
	{
		Rewrite.OldScript = std::move(OldScript);
		Rewrite.NewScript = std::move(NewScript);
	}
	return Rewrite;
}

std::string ApplyRewrite(std::string_view Text, const FTextRewrite& Rewrite, bool bScriptKeys)
{
	std::string Result(Text);
	for (const auto& [Find, Replace] : Rewrite.Replacements)
	{
		if (Result.find(Find) != std::string::npos)
		{
			Result = ReplaceAll(Result, Find, Replace);
		}
	}
	Result = RewriteLongStrings(Result, Rewrite);
	if (bScriptKeys && !Rewrite.OldScript.empty())
	{
		Result = RewriteScriptValues(Result, Rewrite.OldScript, Rewrite.NewScript);
	}
	return Result;
}

std::string RewriteFileText(std::string_view Text, const FTextRewrite& Rewrite, EReferenceFileKind Kind,
                            const FSceneContentFields& Fields)
{
	switch (Kind)
	{
	case EReferenceFileKind::Scene:
	case EReferenceFileKind::RecoveryCopy:
		return RewriteScene(Text, Rewrite, Fields);
	case EReferenceFileKind::RecoveryInfo:
		return RewriteRecoveryInfo(Text, Rewrite);
	case EReferenceFileKind::ProjectFile:
		return RewriteMembers(Text, Rewrite, IsProjectPathMember, true);
	case EReferenceFileKind::Material:
		return RewriteMembers(Text, Rewrite, IsMaterialPathMember, false);
	case EReferenceFileKind::UiScreen:
		return RewriteMembers(Text, Rewrite, IsScreenPathMember, false);
	case EReferenceFileKind::Script:
		break;
	}
	return ApplyRewrite(Text, Rewrite, false);
}

std::string FindLongStringThatCannotHold(std::string_view Text, const FTextRewrite& Rewrite)
{
	std::string Held;
	VisitReachedLongStrings(Text, Rewrite,
	                        [&](const FLongString& String)
	                        {
		                        if (Held.empty() && !CanHold(String))
		                        {
			                        Held = std::string(Text.substr(String.Begin, String.End - String.Begin));
		                        }
	                        });
	return Held;
}

FStatus CheckScriptStillCompiles(std::string_view OldText, std::string_view NewText, std::string_view Name)
{
	const std::string Chunk = "@" + std::string(Name);
	const auto Compile = [&Chunk](std::string_view Text)
	{
		// A fresh state for each text: what the old one compiled cannot help the new one.
		const std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits{});
		return Lua == nullptr ? FStatus::Success() : Lua->Load(Text, Chunk.c_str());
	};
	if (!Compile(OldText))
	{
		return FStatus::Success();
	}
	return Compile(NewText);
}

TResult<std::vector<FTextRewrite>> MakeChangeRewrites(const std::filesystem::path& ContentFolder,
                                                      const std::vector<FContentPathChange>& Changes,
                                                      std::vector<FContentPathChange>& OutReferenceChanges)
{
	using FResult = TResult<std::vector<FTextRewrite>>;
	const auto IsFolder = [&](const FContentPathChange& Change)
	{
		std::error_code Error;
		return std::filesystem::is_directory(ContentFolder / Change.OldPath, Error) ||
		       std::filesystem::is_directory(ContentFolder / Change.NewPath, Error);
	};
	const std::vector<FContentLink> Links = ListContentLinks(ContentFolder);
	std::vector<FTextRewrite> Rewrites;
	for (const FContentPathChange& Change : Changes)
	{
		std::vector<FContentPathChange> Reaching;
		if (!ListReferenceChanges(Links, Change, Reaching))
		{
			return FResult::Failure("'" + Change.OldPath + "' can be reached through more than " +
			                        std::to_string(MaxReachingPaths) +
			                        " paths of links inside Content, too many to find every reference to it.");
		}
		FTextRewrite& Rewrite = Rewrites.emplace_back(MakeRewrite(Change.OldPath, Change.NewPath, IsFolder(Change)));
		for (std::size_t Index = 1; Index < Reaching.size(); ++Index)
		{
			AddRewritePath(Rewrite, Reaching[Index].OldPath, Reaching[Index].NewPath, IsFolder(Reaching[Index]));
		}
		OutReferenceChanges.insert(OutReferenceChanges.end(), Reaching.begin(), Reaching.end());
	}
	return FResult::Success(std::move(Rewrites));
}
} // namespace ContentPaths
