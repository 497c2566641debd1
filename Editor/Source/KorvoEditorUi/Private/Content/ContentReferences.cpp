/*
 * Finds which files name a content item by running, in memory, the rewrite a rename would make and
 * listing the files whose text changes. It shares the rewrite helpers with a real move, so both
 * agree on what counts as a reference. Nothing here writes to disk; the script helper hands its
 * new text back to the caller.
 */
#include "KorvoEditorUi/Content/ContentReferences.h"

#include "Content/ContentPaths.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/ContentOperations.h"

#include <system_error>

namespace
{
using namespace ContentPaths;
} // namespace

std::vector<std::string> FindContentReferences(const FReferenceScope& Scope, std::string_view Path)
{
	std::vector<std::string> Names;
	if (Path.empty())
	{
		return Names;
	}
	// The same rewrite a move makes, to a name nothing has, by every path that reaches the item.
	const std::string Real = GetRealContentPath(Scope.ContentDirectory, Path);
	std::vector<FContentPathChange> Reaching;
	TResult<std::vector<FTextRewrite>> Rewrites =
	    MakeChangeRewrites(Scope.ContentDirectory, {{Real, Real + "~"}}, Reaching);
	// Past the limit of paths through links, the paths without links still count.
	std::error_code Error;
	FTextRewrite Rewrite =
	    Rewrites ? std::move(Rewrites.Value.front())
	             : MakeRewrite(Real, Real + "~", std::filesystem::is_directory(Scope.ContentDirectory / Real, Error));
	Rewrite.OldScript = GetScriptName(Real);
	Rewrite.NewScript = Rewrite.OldScript.empty() ? std::string() : Rewrite.OldScript + "~";
	const FSceneContentFields Fields = ListSceneContentFields();
	for (const FScopedFile& File : CollectFiles(Scope))
	{
		// Left out of the list, as a relocation leaves them out of its updated files.
		if (IsRecoveryFile(File.Kind))
		{
			continue;
		}
		bool bOpened = false;
		const std::string Text = ReadText(File.FilePath, bOpened);
		if (bOpened && RewriteFileText(Text, Rewrite, File.Kind, Fields) != Text)
		{
			Names.push_back(File.DisplayName);
		}
	}
	return Names;
}

std::string RewriteScriptReferences(const std::filesystem::path& ContentFolder, std::string_view Text,
                                    std::string_view OldPath, std::string_view NewPath)
{
	std::error_code Error;
	// Either path may be the one standing on disk, depending on whether the item has moved yet. A
	// missing path counts as no folder, and its error is dropped.
	const bool bFolder = std::filesystem::is_directory(ContentFolder / OldPath, Error) ||
	                     std::filesystem::is_directory(ContentFolder / NewPath, Error);
	return ApplyRewrite(Text, MakeRewrite(OldPath, NewPath, bFolder), false);
}
