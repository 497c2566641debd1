#include "KorvoEditorUi/Content/ContentRelocation.h"

#include "Content/ContentPaths.h"
#include "Content/ContentRelocationSeam.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/PathText.h"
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

// The new text of every file that names what the plan moves, in memory; nothing on disk changes.
struct FRelocationTexts
{
	std::vector<FScopedFile> Scoped;
	std::vector<FRewrittenFile> Files;
	std::vector<std::string> KeptReferences; // links that name it, which are never written
	std::vector<FContentPathChange> ReferenceChanges;
};

// One relocation: the plan, how its messages read, and whether the items move at all.
struct FRelocation
{
	const FReferenceScope& Scope;
	const FContentMovePlan& Plan;
	std::string_view Verb; // "move" or "rename"
	bool bMove = true;
	bool bAcceptRisks = false;
	const FBeforeCommit* BeforeCommit = nullptr;

	const std::string& Item() const { return Plan.Changes.front().OldPath; }
	std::string NothingChanged() const { return "'" + Item() + "' was not " + std::string(Verb) + "d: "; }
	std::string Doing() const { return Verb == "move" ? "Moving" : "Renaming"; }

	// Without a move the failures are worded "Cannot read <file>" and "Cannot write <file>".
	std::string Describe(const char* What, const std::filesystem::path& File, const std::error_code& Reason) const
	{
		if (!bMove)
		{
			return std::string(What[0] == 'r' ? "Cannot read " : "Cannot write ") + File.string();
		}
		return NothingChanged() + What + " " + File.string() + (Reason ? ": " + Reason.message() : std::string());
	}
};

// Where a file of the scope stands after the changes; the path itself when nothing moves it.
std::filesystem::path MapFilePath(const FReferenceScope& Scope, const FScopedFile& File,
                                  const std::vector<FContentPathChange>& Changes)
{
	const std::string Relative = File.FilePath.lexically_relative(Scope.ContentDirectory).generic_string();
	if (Relative.empty() || LeavesItsFolder(Relative))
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

std::string QuoteList(const std::vector<std::string>& Items)
{
	std::string Text;
	for (const std::string& Item : Items)
	{
		Text += (Text.empty() ? "'" : ", '") + Item + "'";
	}
	return Text;
}

TResult<FRelocationTexts> RewriteTexts(const FRelocation& Relocation)
{
	using FTexts = TResult<FRelocationTexts>;
	FRelocationTexts Texts;
	const TResult<std::vector<FTextRewrite>> Rewrites =
	    MakeChangeRewrites(Relocation.Scope.ContentDirectory, Relocation.Plan.Changes, Texts.ReferenceChanges);
	if (!Rewrites)
	{
		return FTexts::Failure(Rewrites.Error);
	}
	const FSceneContentFields Fields = ListSceneContentFields();
	Texts.Scoped = CollectFiles(Relocation.Scope);
	for (const FScopedFile& File : Texts.Scoped)
	{
		bool bOpened = false;
		std::string Text = ReadText(File.FilePath, bOpened);
		if (!bOpened)
		{
			return FTexts::Failure(Relocation.Describe("cannot read", File.FilePath, {}));
		}
		std::string Rewritten = Text;
		for (const FTextRewrite& Rewrite : Rewrites.Value)
		{
			Rewritten = RewriteFileText(Rewritten, Rewrite, File.Kind, Fields);
		}
		if (Rewritten == Text)
		{
			continue;
		}
		if (File.bLink)
		{
			Texts.KeptReferences.push_back(File.DisplayName);
			continue;
		}
		FRewrittenFile& Entry = Texts.Files.emplace_back();
		Entry.File = &File;
		Entry.OldText = std::move(Text);
		Entry.NewText = std::move(Rewritten);
		Entry.After = Relocation.bMove ? MapFilePath(Relocation.Scope, File, Relocation.Plan.Changes) : File.FilePath;
		Entry.bMoves = Entry.After != File.FilePath;
	}
	return FTexts::Success(std::move(Texts));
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
// new texts beside their files and putting them in place.
TResult<FRelocationReport> Relocate(const FRelocation& Relocation)
{
	FRelocationReport Report;
	Report.Changes = Relocation.Plan.Changes;
	if (Relocation.Plan.Changes.empty())
	{
		return FResult::Success(std::move(Report));
	}
	TResult<FRelocationTexts> Texts = RewriteTexts(Relocation);
	if (!Texts)
	{
		return FResult::Failure(Texts.Error);
	}
	std::vector<FRewrittenFile>& Files = Texts.Value.Files;
	Report.ReferenceChanges = std::move(Texts.Value.ReferenceChanges);
	if (!Texts.Value.KeptReferences.empty() && !Relocation.bAcceptRisks)
	{
		const std::string Doing =
		    Relocation.bMove ? Relocation.Doing() + " '" + Relocation.Item() + "'" : "The rewrite";
		return FResult::Failure(Doing +
		                        " would leave the old path in these files, which are links the editor never "
		                        "writes through: " +
		                        QuoteList(Texts.Value.KeptReferences) + ".");
	}
	PrepareAll(Files);
	for (const FRewrittenFile& File : Files)
	{
		if (!File.Checked)
		{
			return FResult::Failure(Relocation.Describe("cannot write", File.File->FilePath, File.Checked.Error));
		}
	}

	const std::filesystem::path& Content = Relocation.Scope.ContentDirectory;
	if (const FStatus Moved =
	        Relocation.bMove ? ApplyContentMovePlan(Content, Relocation.Plan, Relocation.Verb) : FStatus::Success();
	    !Moved)
	{
		return FResult::Failure(Moved.Error);
	}
	if (Relocation.BeforeCommit != nullptr && *Relocation.BeforeCommit)
	{
		(*Relocation.BeforeCommit)();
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
		if (!Relocation.bMove)
		{
			return FResult::Failure(Relocation.Describe("cannot write", File.After, Written.Error));
		}
		const FStatus Back = RevertContentMovePlan(Content, Relocation.Plan);
		const std::string Reason = "cannot write " + File.After.string() + ": " + Written.Error.message();
		if (!Back)
		{
			return FResult::Failure("'" + Relocation.Item() + "' was " + std::string(Relocation.Verb) + "d but " +
			                        Reason + "; " + Back.Error);
		}
		return FResult::Failure(Relocation.NothingChanged() + Reason + "; it was put back.");
	}
	return FResult::Success(std::move(Report));
}

TResult<FRelocationRisks> Preview(const FReferenceScope& Scope, const TResult<FContentMovePlan>& Plan,
                                  std::string_view Verb)
{
	using FRisks = TResult<FRelocationRisks>;
	if (!Plan)
	{
		return FRisks::Failure(Plan.Error);
	}
	FRelocationRisks Risks;
	if (Plan.Value.Changes.empty())
	{
		return FRisks::Success(std::move(Risks));
	}
	TResult<FRelocationTexts> Texts = RewriteTexts({Scope, Plan.Value, Verb, true, true, nullptr});
	if (!Texts)
	{
		return FRisks::Failure(Texts.Error);
	}
	Risks.SharedFilesLeft = Plan.Value.SharedFilesLeft;
	Risks.BrokenLinks = Plan.Value.BrokenLinks;
	Risks.KeptReferences = std::move(Texts.Value.KeptReferences);
	return FRisks::Success(std::move(Risks));
}
} // namespace

TResult<FRelocationRisks> PreviewMoveContent(const FReferenceScope& Scope, std::string_view Path,
                                             std::string_view TargetFolder)
{
	return Preview(Scope, PlanMoveContent(Scope.ContentDirectory, Path, TargetFolder, true), "move");
}

TResult<FRelocationRisks> PreviewRenameContent(const FReferenceScope& Scope, std::string_view Path,
                                               std::string_view NewName)
{
	return Preview(Scope, PlanRenameContent(Scope.ContentDirectory, Path, NewName, true), "rename");
}

TResult<FRelocationReport> ContentPaths::MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                                  std::string_view TargetFolder, bool bAcceptRisks,
                                                                  const FBeforeCommit& BeforeCommit)
{
	const TResult<FContentMovePlan> Plan = PlanMoveContent(Scope.ContentDirectory, Path, TargetFolder, bAcceptRisks);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	return Relocate({Scope, Plan.Value, "move", true, bAcceptRisks, &BeforeCommit});
}

TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bAcceptRisks)
{
	return ContentPaths::MoveContentAndReferences(Scope, Path, TargetFolder, bAcceptRisks, {});
}

TResult<FRelocationReport> RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                      std::string_view NewName, bool bAcceptRisks)
{
	const TResult<FContentMovePlan> Plan = PlanRenameContent(Scope.ContentDirectory, Path, NewName, bAcceptRisks);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	return Relocate({Scope, Plan.Value, "rename", true, bAcceptRisks, nullptr});
}

TResult<std::vector<std::string>> ContentPaths::RewriteContentReferences(const FReferenceScope& Scope,
                                                                         std::string_view OldPath,
                                                                         std::string_view NewPath,
                                                                         const FBeforeCommit& BeforeCommit)
{
	using FNames = TResult<std::vector<std::string>>;
	if (OldPath.empty() || NewPath.empty() || OldPath == NewPath)
	{
		return FNames::Success({});
	}
	FContentMovePlan Plan;
	Plan.Changes.push_back({std::string(OldPath), std::string(NewPath)});
	TResult<FRelocationReport> Rewritten = Relocate({Scope, Plan, "", false, false, &BeforeCommit});
	if (!Rewritten)
	{
		return FNames::Failure(Rewritten.Error);
	}
	return FNames::Success(std::move(Rewritten.Value.UpdatedFiles));
}

TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath)
{
	return ContentPaths::RewriteContentReferences(Scope, OldPath, NewPath, {});
}
