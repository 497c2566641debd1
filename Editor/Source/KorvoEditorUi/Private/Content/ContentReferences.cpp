#include "KorvoEditorUi/Content/ContentReferences.h"

#include "Content/ContentPaths.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"

#include <cstdio>
#include <system_error>

namespace
{
using namespace ContentPaths;

struct FPendingFile
{
	const FScopedFile* File = nullptr;
	std::string OldText;
	std::string NewText;
	std::filesystem::path Temporary;
};

std::filesystem::path GetPendingPath(const std::filesystem::path& File)
{
	std::filesystem::path Pending = File;
	Pending += ".tmp";
	return Pending;
}

void RemoveQuietly(const std::filesystem::path& Path)
{
	std::error_code Ignored;
	std::filesystem::remove(Path, Ignored);
}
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

TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath)
{
	using FResult = TResult<std::vector<std::string>>;
	if (OldPath.empty() || NewPath.empty() || OldPath == NewPath)
	{
		return FResult::Success({});
	}
	const FTextRewrite Rewrite = MakeRewrite(OldPath, NewPath);
	const std::vector<FScopedFile> Files = CollectFiles(Scope);

	// Read and rewrite every file in memory first; nothing on disk changes yet.
	std::vector<FPendingFile> Pending;
	for (const FScopedFile& File : Files)
	{
		bool bOpened = false;
		std::string Text = ReadText(File.FilePath, bOpened);
		if (!bOpened)
		{
			return FResult::Failure("Cannot read " + File.FilePath.string());
		}
		std::string Rewritten = ApplyRewrite(Text, Rewrite, File.bScriptKeys);
		if (Rewritten != Text)
		{
			Pending.push_back({&File, std::move(Text), std::move(Rewritten), GetPendingPath(File.FilePath)});
		}
	}

	// Then write every new text beside its file, flushed; one failure drops them all.
	for (std::size_t Index = 0; Index < Pending.size(); ++Index)
	{
		const FPendingFile& File = Pending[Index];
		if (!WriteTextAtomically(File.Temporary, File.NewText))
		{
			for (std::size_t Written = 0; Written < Index; ++Written)
			{
				RemoveQuietly(Pending[Written].Temporary);
			}
			return FResult::Failure("Cannot write " + File.File->FilePath.string());
		}
	}

	// Last the renames, each one step; should one fail, the files already replaced get their
	// old text back so the project stays as it was.
	std::vector<std::string> Changed;
	for (std::size_t Index = 0; Index < Pending.size(); ++Index)
	{
		const FPendingFile& File = Pending[Index];
		if (std::rename(File.Temporary.c_str(), File.File->FilePath.c_str()) != 0)
		{
			for (std::size_t Left = Index; Left < Pending.size(); ++Left)
			{
				RemoveQuietly(Pending[Left].Temporary);
			}
			for (std::size_t Done = 0; Done < Index; ++Done)
			{
				WriteTextAtomically(Pending[Done].File->FilePath, Pending[Done].OldText);
			}
			return FResult::Failure("Cannot write " + File.File->FilePath.string());
		}
		Changed.push_back(File.File->DisplayName);
	}
	return FResult::Success(std::move(Changed));
}
