#include "KorvoEditorUi/Content/ContentReferences.h"

#include "Content/ContentPaths.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"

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
	FTextRewrite Rewrite = MakeRewrite(Path, std::string(Path) + "~");
	Rewrite.OldScript = GetScriptName(Path);
	Rewrite.NewScript = Rewrite.OldScript.empty() ? std::string() : Rewrite.OldScript + "~";
	for (const FScopedFile& File : CollectFiles(Scope))
	{
		bool bOpened = false;
		const std::string Text = ReadText(File.FilePath, bOpened);
		if (bOpened && ApplyRewrite(Text, Rewrite, File.bScriptKeys) != Text)
		{
			Names.push_back(File.DisplayName);
		}
	}
	return Names;
}
