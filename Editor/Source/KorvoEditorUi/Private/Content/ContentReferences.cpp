#include "KorvoEditorUi/Content/ContentReferences.h"

#include "Content/ContentPaths.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using namespace ContentPaths;

constexpr std::size_t MaxWriterThreads = 8;

struct FPendingFile
{
	const FScopedFile* File = nullptr;
	std::string OldText;
	std::string NewText;
	FPreparedFile Prepared;
};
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
			Pending.push_back({&File, std::move(Text), std::move(Rewritten), FPreparedFile()});
		}
	}

	// Then write every new text beside its file, flushed. The flushes wait on the disk, so a few
	// threads run them side by side; one failure drops them all.
	std::vector<char> Written(Pending.size(), 0);
	std::atomic<std::size_t> Next = 0;
	const auto WriteSome = [&]
	{
		for (std::size_t Index = Next++; Index < Pending.size(); Index = Next++)
		{
			FPendingFile& File = Pending[Index];
			Written[Index] = PrepareFileWrite(File.File->FilePath, File.NewText, {}, File.Prepared) ? 1 : 0;
		}
	};
	{
		std::vector<std::jthread> Writers;
		const std::size_t Count = std::min<std::size_t>(MaxWriterThreads, Pending.size());
		for (std::size_t Thread = 1; Thread < Count; ++Thread)
		{
			Writers.emplace_back(WriteSome);
		}
		WriteSome();
	}
	const auto Failed = std::find(Written.begin(), Written.end(), 0);
	if (Failed != Written.end())
	{
		// Dropping the pending files removes their temporary files.
		return FResult::Failure("Cannot write " +
		                        Pending[static_cast<std::size_t>(Failed - Written.begin())].File->FilePath.string());
	}

	// Last the renames, each one step; should one fail, the files already replaced get their
	// old text back so the project stays as it was.
	std::vector<std::string> Changed;
	for (std::size_t Index = 0; Index < Pending.size(); ++Index)
	{
		FPendingFile& File = Pending[Index];
		if (!File.Prepared.Commit())
		{
			for (std::size_t Done = 0; Done < Index; ++Done)
			{
				WriteFileThroughTemporary(Pending[Done].File->FilePath, Pending[Done].OldText);
			}
			return FResult::Failure("Cannot write " + File.File->FilePath.string());
		}
		Changed.push_back(File.File->DisplayName);
	}
	return FResult::Success(std::move(Changed));
}
