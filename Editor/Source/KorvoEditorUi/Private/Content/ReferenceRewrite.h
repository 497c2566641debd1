#pragma once

// The text side of reference rewriting: which files are searched and how one path change
// rewrites one file. Each kind of file is read as what it is, and only its members that hold
// content paths change: in a scene the component fields so marked (and "Script" module
// names), in a material its texture paths, in a screen its widgets' pictures and fonts, in the
// project file and the game manifest their scenes, extra files and listed files. A clip name,
// a label, a title or any other text is never touched. Scripts alone have no members: there a
// path changes where it stands in quotes (written with the escapes the quote needs) or opens a
// long string, and a top-level folder's bare name, or an
// extensionless file's, is no reference, since such a name is more often a shape, a widget or
// a title than a path. Animation sidecars and collision sets name no content at all and are
// not searched. Plain scans only, so no text can make the matcher recurse.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Content/ContentOperations.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FReferenceScope;

namespace ContentPaths
{
enum class EReferenceFileKind : std::uint8_t
{
	Scene,       // ".kmap"
	ProjectFile, // the project file and the game manifest (the scope's extra files)
	Script,      // ".lua"
	Material,    // ".kmat"
	UiScreen,    // ".kui"
	// The crash-recovery copy of the open scene, a scene text, and its description, which names
	// the scene from the project folder. They follow what moves but are no file the user keeps.
	RecoveryCopy,
	RecoveryInfo,
};

inline bool IsRecoveryFile(EReferenceFileKind Kind)
{
	return Kind == EReferenceFileKind::RecoveryCopy || Kind == EReferenceFileKind::RecoveryInfo;
}

struct FScopedFile
{
	std::filesystem::path FilePath;
	std::string DisplayName;
	EReferenceFileKind Kind = EReferenceFileKind::Script;
	// A link whose file is not searched on its own: read through, never written, since a write
	// would put a file in the link's place.
	bool bLink = false;
};

// Which members of a scene file hold content paths, as the component types mark their fields.
struct FSceneContentFields
{
	// Every component type, with those of its fields that hold content paths.
	std::map<std::string, std::set<std::string, std::less<>>, std::less<>> ByComponent;
	std::set<std::string, std::less<>> FieldNames; // of any component, for members outside a known one
};

FSceneContentFields ListSceneContentFields();

// A path as a script's long strings ([[...]], [==[...]==]) hold it: the whole string, unless
// the path is a bare name, or the start of one below it.
struct FLongStringPath
{
	std::string OldPath;
	std::string NewPath;
	bool bWhole = true;
};

struct FTextRewrite
{
	// Every path by which references reach what moves, with where it leads now; a value that
	// one of them reaches takes the first one's new path.
	std::vector<FContentPathChange> Paths;
	std::vector<std::pair<std::string, std::string>> Replacements; // quoted text, applied in order
	std::vector<FLongStringPath> LongStringPaths;
	std::string OldScript;
	std::string NewScript;
};

// Every text file of the project that may hold content paths, sorted by display name, then the
// recovery copy's files.
std::vector<FScopedFile> CollectFiles(const FReferenceScope& Scope);

// How a file the rewrite searches is read, told by where it stands: the recovery copy's files,
// the project's own files beside Content, or a Content file by its name (a script otherwise).
EReferenceFileKind FindReferenceFileKind(const std::filesystem::path& ContentFolder, const std::filesystem::path& File);

// bFolder: the item is a folder, so its bare name is no reference in scripts.
FTextRewrite MakeRewrite(std::string_view OldPath, std::string_view NewPath, bool bFolder = false);

// One more path that reaches the same item (through a link inside Content).
void AddRewritePath(FTextRewrite& Rewrite, std::string_view OldPath, std::string_view NewPath, bool bFolder);

// The quoted-text rule of scripts, for strings in quotes and long strings; a long string that
// could not hold its new text is left as it is (FindLongStringThatCannotHold tells of it).
// bScriptKeys adds "Script" values.
std::string ApplyRewrite(std::string_view Text, const FTextRewrite& Rewrite, bool bScriptKeys);

// A whole file of the given kind.
std::string RewriteFileText(std::string_view Text, const FTextRewrite& Rewrite, EReferenceFileKind Kind,
                            const FSceneContentFields& Fields);

// The old path of the first long string in Text that the rewrite would have to end early, as a
// "]]" in the new name ends a "[[" string; empty when every one can hold its new text.
std::string FindLongStringThatCannotHold(std::string_view Text, const FTextRewrite& Rewrite);

// Success, or the compiler's message when NewText no longer compiles as Lua while OldText did:
// a rename must not leave a script the game cannot load. Name is the script's display name.
FStatus CheckScriptStillCompiles(std::string_view OldText, std::string_view NewText, std::string_view Name);

// One rewrite per change, each with every path through links inside Content that reaches what
// the change moves; OutReferenceChanges gets all those paths. Fails, naming the item, when
// links make more than MaxReachingPaths paths to one.
TResult<std::vector<FTextRewrite>> MakeChangeRewrites(const std::filesystem::path& ContentFolder,
                                                      const std::vector<FContentPathChange>& Changes,
                                                      std::vector<FContentPathChange>& OutReferenceChanges);
} // namespace ContentPaths
