#include "KorvoEditorUi/Content/ContentRelocation.h"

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
using FResult = TResult<FRelocationReport>;

constexpr std::size_t MaxWriterThreads = 8;

struct FRewrittenFile
{
	const FScopedFile* File = nullptr;
	std::string OldText;
	std::string NewText;
	std::filesystem::path After; // where the file stands once the items moved
	bool bMoves = false;         // it is one of the moved items or lies inside one
	FPreparedFile Prepared;
	FFileWriteResult Checked;
};

// Where a file of the scope stands after the changes; the path itself when nothing moves it.
std::filesystem::path MapFilePath(const FReferenceScope& Scope, const FScopedFile& File,
                                  const std::vector<FContentPathChange>& Changes)
{
	const std::string Relative = File.FilePath.lexically_relative(Scope.ContentDirectory).generic_string();
	if (Relative.empty() || StartsWith(Relative, ".."))
	{
		return File.FilePath;
	}
	for (const FContentPathChange& Change : Changes)
	{
		const std::string Mapped = MapContentPath(Relative, Change.OldPath, Change.NewPath);
		if (Mapped != Relative)
		{
			return Scope.ContentDirectory / Mapped;
		}
	}
	return File.FilePath;
}

// Writes each new text beside its file, flushed. The flushes wait on the disk, so a few threads
// run them side by side. A file that moves is only checked: its text is written once it stands
// at its new place.
void PrepareAll(std::vector<FRewrittenFile>& Files)
{
	std::atomic<std::size_t> Next = 0;
	const auto PrepareSome = [&]
	{
		for (std::size_t Index = Next++; Index < Files.size(); Index = Next++)
		{
			FRewrittenFile& File = Files[Index];
			File.Checked = PrepareFileWrite(File.File->FilePath, File.NewText, {}, File.Prepared);
			if (File.bMoves)
			{
				File.Prepared.Discard();
			}
		}
	};
	std::vector<std::jthread> Writers;
	const std::size_t Count = std::min<std::size_t>(MaxWriterThreads, Files.size());
	for (std::size_t Thread = 1; Thread < Count; ++Thread)
	{
		Writers.emplace_back(PrepareSome);
	}
	PrepareSome();
}

// The references follow the plan's changes; with bMove the items move too, between writing the
// new texts beside their files and putting them in place. Without it nothing moves and the
// failures are worded "Cannot read <file>" and "Cannot write <file>".
TResult<FRelocationReport> Relocate(const FReferenceScope& Scope, const FContentMovePlan& Plan, std::string_view Verb,
                                    bool bMove)
{
	FRelocationReport Report;
	Report.Changes = Plan.Changes;
	if (Plan.Changes.empty())
	{
		return FResult::Success(std::move(Report));
	}
	const std::string& Item = Plan.Changes.front().OldPath;
	const std::string NothingChanged = bMove ? "'" + Item + "' was not " + std::string(Verb) + "d: " : "";
	const auto Describe = [&](const char* What, const std::filesystem::path& File, const std::error_code& Reason)
	{
		if (!bMove)
		{
			return std::string(What[0] == 'r' ? "Cannot read " : "Cannot write ") + File.string();
		}
		return NothingChanged + What + " " + File.string() + (Reason ? ": " + Reason.message() : std::string());
	};
	std::vector<FTextRewrite> Rewrites;
	for (const FContentPathChange& Change : Plan.Changes)
	{
		Rewrites.push_back(MakeRewrite(Change.OldPath, Change.NewPath));
	}

	// Every new text first, in memory; nothing on disk changes yet.
	const std::vector<FScopedFile> Scoped = CollectFiles(Scope);
	std::vector<FRewrittenFile> Files;
	for (const FScopedFile& File : Scoped)
	{
		bool bOpened = false;
		std::string Text = ReadText(File.FilePath, bOpened);
		if (!bOpened)
		{
			return FResult::Failure(Describe("cannot read", File.FilePath, {}));
		}
		std::string Rewritten = Text;
		for (const FTextRewrite& Rewrite : Rewrites)
		{
			Rewritten = ApplyRewrite(Rewritten, Rewrite, File.bScriptKeys);
		}
		if (Rewritten != Text)
		{
			FRewrittenFile& Entry = Files.emplace_back();
			Entry.File = &File;
			Entry.OldText = std::move(Text);
			Entry.NewText = std::move(Rewritten);
			Entry.After = bMove ? MapFilePath(Scope, File, Plan.Changes) : File.FilePath;
			Entry.bMoves = Entry.After != File.FilePath;
		}
	}
	PrepareAll(Files);
	for (const FRewrittenFile& File : Files)
	{
		if (!File.Checked)
		{
			return FResult::Failure(Describe("cannot write", File.File->FilePath, File.Checked.Error));
		}
	}

	if (const FStatus Moved = bMove ? ApplyContentMovePlan(Scope.ContentDirectory, Plan, Verb) : FStatus::Success();
	    !Moved)
	{
		return FResult::Failure(Moved.Error);
	}

	// Then each new text takes its file's place; should one fail, the project goes back to how it was.
	for (std::size_t Index = 0; Index < Files.size(); ++Index)
	{
		FRewrittenFile& File = Files[Index];
		const FFileWriteResult Written =
		    File.bMoves ? WriteFileThroughTemporary(File.After, File.NewText) : File.Prepared.Commit();
		if (Written)
		{
			Report.UpdatedFiles.push_back(File.File->DisplayName);
			continue;
		}
		for (std::size_t Done = 0; Done < Index; ++Done)
		{
			WriteFileThroughTemporary(Files[Done].After, Files[Done].OldText);
		}
		if (!bMove)
		{
			return FResult::Failure(Describe("cannot write", File.After, Written.Error));
		}
		const FStatus Back = RevertContentMovePlan(Scope.ContentDirectory, Plan);
		const std::string Reason = "cannot write " + File.After.string() + ": " + Written.Error.message();
		if (!Back)
		{
			return FResult::Failure("'" + Item + "' was " + std::string(Verb) + "d but " + Reason + "; " + Back.Error);
		}
		return FResult::Failure(NothingChanged + Reason + "; it was put back.");
	}
	return FResult::Success(std::move(Report));
}
} // namespace

TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bLeaveSharedFiles)
{
	const TResult<FContentMovePlan> Plan =
	    PlanMoveContent(Scope.ContentDirectory, Path, TargetFolder, bLeaveSharedFiles);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	return Relocate(Scope, Plan.Value, "move", true);
}

TResult<FRelocationReport> RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                      std::string_view NewName)
{
	const TResult<FContentMovePlan> Plan = PlanRenameContent(Scope.ContentDirectory, Path, NewName);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	return Relocate(Scope, Plan.Value, "rename", true);
}

TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath)
{
	using FNames = TResult<std::vector<std::string>>;
	if (OldPath.empty() || NewPath.empty() || OldPath == NewPath)
	{
		return FNames::Success({});
	}
	FContentMovePlan Plan;
	Plan.Changes.push_back({std::string(OldPath), std::string(NewPath)});
	TResult<FRelocationReport> Rewritten = Relocate(Scope, Plan, "", false);
	if (!Rewritten)
	{
		return FNames::Failure(Rewritten.Error);
	}
	return FNames::Success(std::move(Rewritten.Value.UpdatedFiles));
}
