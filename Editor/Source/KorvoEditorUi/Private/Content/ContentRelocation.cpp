#include "KorvoEditorUi/Content/ContentRelocation.h"

#include "Content/ContentPaths.h"
#include "Content/ContentRelocationSeam.h"
#include "Content/RelocationLock.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/PathText.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"

#include <algorithm>
#include <atomic>
#include <optional>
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
	FPreparedFile Prepared;        // the new text beside the file
	std::filesystem::path OldCopy; // a copy of the old text beside it, for an undo
	FPreparedFile OldCopyLock;     // holds the copy's writer's lock while the relocation runs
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
	const FRelocationSteps* Steps = nullptr;

	const std::string& Item() const { return Plan.Changes.front().OldPath; }
	std::string NothingChanged() const { return "'" + Item() + "' was not " + std::string(Verb) + "d: "; }
	std::string Doing() const { return Verb == "move" ? "Moving" : "Renaming"; }
	// The start of a refusal that a file's text gives, before anything has moved or been written.
	std::string Refused() const { return bMove ? NothingChanged() : "No reference was rewritten: "; }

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

std::string QuotePaths(const std::vector<std::string>& Items)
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
			if (const std::string Held = File.Kind == EReferenceFileKind::Script
			                                 ? FindLongStringThatCannotHold(Rewritten, Rewrite)
			                                 : std::string();
			    !Held.empty())
			{
				return FTexts::Failure(Relocation.Refused() + File.DisplayName + " holds '" + Held +
				                       "' in a long string ([[ ]]), which the new name would end early. Write the "
				                       "path there in quotes, or choose another name.");
			}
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
		if (File.Kind == EReferenceFileKind::Script)
		{
			if (const FStatus Compiles = CheckScriptStillCompiles(Text, Rewritten, File.DisplayName); !Compiles)
			{
				return FTexts::Failure(Relocation.Refused() + "the new path cannot stand where " + File.DisplayName +
				                       " holds the old one: rewritten, the script would not load (" + Compiles.Error +
				                       "). Write the path there in quotes, or choose another name.");
			}
		}
		FRewrittenFile& Entry = Texts.Files.emplace_back();
		Entry.File = &File;
		Entry.OldText = std::move(Text);
		Entry.NewText = std::move(Rewritten);
	}
	return FTexts::Success(std::move(Texts));
}

// The copy's name is the writer's own temporary name with its digits turned over: a name of
// that form that no record names is swept at open like any cut-short write.
std::filesystem::path MakeOldCopyName(const std::filesystem::path& Temporary)
{
	std::string Name = Temporary.filename().string();
	const std::size_t Digits = Name.size() - std::string_view(".tmp").size() - 16;
	for (std::size_t Index = Digits; Index < Digits + 16; ++Index)
	{
		const char Digit = Name[Index];
		const int Value = Digit <= '9' ? Digit - '0' : Digit - 'a' + 10;
		Name[Index] = "fedcba9876543210"[Value];
	}
	return Temporary.parent_path() / Name;
}

// The old text's copy, written by the same writer so it keeps the file's permission bits, then
// given a name of its own: the prepared file's end would remove it under the writer's name. It
// stays locked as the new text does, or another program's sweep at opening, which does not wait
// for the relocation lock, would take it before the record names it.
FFileWriteResult KeepOldCopy(FRewrittenFile& File)
{
	FPreparedFile Copy;
	if (const FFileWriteResult Written = PrepareFileWrite(File.File->FilePath, File.OldText, {}, Copy); !Written)
	{
		return Written;
	}
	const std::filesystem::path Kept = MakeOldCopyName(Copy.GetTemporary());
	if (const FFileWriteResult Renamed = Copy.KeepAs(Kept); !Renamed)
	{
		return Renamed;
	}
	File.OldCopy = Kept;
	File.OldCopyLock = std::move(Copy);
	return {};
}

// Writes each new text and a copy of each old text beside its file, flushed. The flushes wait on
// the disk, so a few threads run them side by side. A text beside a file that moves moves with
// it, or stays behind when the file is itself an item that moves; the record says where.
void PrepareAll(std::vector<FRewrittenFile>& Files)
{
	std::atomic<std::size_t> Next = 0;
	const auto PrepareSome = [&]
	{
		for (std::size_t Index = Next++; Index < Files.size(); Index = Next++)
		{
			FRewrittenFile& File = Files[Index];
			File.Checked = PrepareFileWrite(File.File->FilePath, File.NewText, {}, File.Prepared);
			if (File.Checked)
			{
				File.Checked = KeepOldCopy(File);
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

void RemoveOldCopies(const std::vector<FRewrittenFile>& Files)
{
	for (const FRewrittenFile& File : Files)
	{
		if (!File.OldCopy.empty())
		{
			std::error_code Ignored;
			std::filesystem::remove(File.OldCopy, Ignored);
		}
	}
}

// The digests are taken of the texts as they stand written, so the record holds what the disk does.
TResult<FRelocationRecord> MakeRecord(const FRelocation& Relocation, const std::vector<FRewrittenFile>& Files)
{
	FRelocationRecord Record;
	Record.Verb = Relocation.Verb;
	Record.Item = Relocation.Plan.Changes.front();
	if (Relocation.bMove)
	{
		Record.Changes = Relocation.Plan.Changes;
	}
	for (const FRewrittenFile& File : Files)
	{
		const std::optional<FTextDigest> New = DigestFile(File.Prepared.GetTemporary());
		const std::optional<FTextDigest> Old = DigestFile(File.OldCopy);
		if (!New || !Old)
		{
			return TResult<FRelocationRecord>::Failure("cannot read back " +
			                                           (New ? File.OldCopy : File.Prepared.GetTemporary()).string());
		}
		Record.Files.push_back({File.File->FilePath, File.Prepared.GetTemporary(), File.OldCopy, *New, *Old});
	}
	return TResult<FRelocationRecord>::Success(std::move(Record));
}

// What an undo after a failed relocation could not mend, as the end of its message.
std::string DescribeUndo(const FRelocation& Relocation, const FRelocationUndo& Undo)
{
	std::string Text;
	if (!Undo.Unrestored.empty())
	{
		Text = "; these files could not be given their old text back and keep the new one: ";
		for (std::size_t Index = 0; Index < Undo.Unrestored.size(); ++Index)
		{
			Text += (Index == 0 ? "" : ", ") + Undo.Unrestored[Index].File.string() + " (its old text is kept in " +
			        Undo.Unrestored[Index].OldText.string() + ")";
		}
		Text += "; the editor tries again to put them back when the project opens next";
	}
	if (!Undo.ItemsBack)
	{
		Text += "; " + Undo.ItemsBack.Error;
	}
	else if (Relocation.bMove)
	{
		Text += Undo.Unrestored.empty() ? "; it was put back" : "; the items were put back";
	}
	if (!Undo.Unflushed.IsFlushed())
	{
		Text += "; " + DescribeUnflushed(Undo.Unflushed) + ", so the record of the undo stays for the next open";
	}
	return Text + ".";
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
	const std::filesystem::path& Content = Relocation.Scope.ContentDirectory;
	// Taken before the texts are read and held until the record is gone: another program's move
	// can then neither change a file between its reading and its new text taking its place, nor
	// have its record finished or undone meanwhile.
	const FRelocationLock Lock = TryTakeRelocationLock(Content);
	if (Lock.IsTakenByAnother())
	{
		return FResult::Failure(Relocation.NothingChanged() + DescribeLockHeld(Content) +
		                        ". Try again once it is done.");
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
		                        QuotePaths(Texts.Value.KeptReferences) + ".");
	}
	if (Files.empty() && !Relocation.bMove)
	{
		return FResult::Success(std::move(Report));
	}
	std::error_code Unknown;
	if (std::filesystem::exists(std::filesystem::symlink_status(GetRelocationRecordPath(Content), Unknown)))
	{
		return FResult::Failure(Relocation.NothingChanged() +
		                        "the record of an earlier move or rename that was cut short, " +
		                        GetRelocationRecordPath(Content).string() +
		                        ", still stands. Reopen the project: the editor then finishes or undoes it, or says "
		                        "in the Log why it cannot and what to do.");
	}
	PrepareAll(Files);
	for (const FRewrittenFile& File : Files)
	{
		if (!File.Checked)
		{
			RemoveOldCopies(Files);
			return FResult::Failure(Relocation.Describe("cannot write", File.File->FilePath, File.Checked.Error));
		}
	}
	const auto Tell = [&](ERelocationStep Step, std::size_t Index)
	{
		if (Relocation.Steps != nullptr && *Relocation.Steps)
		{
			(*Relocation.Steps)(Step, Index);
		}
	};
	Tell(ERelocationStep::Prepared, 0);

	// From here on a crash leaves the record, and the next open finishes or undoes what it says.
	const TResult<FRelocationRecord> Made = MakeRecord(Relocation, Files);
	const FRelocationRecord& Record = Made.Value;
	if (const FStatus Recorded = Made ? WriteRelocationRecord(Content, Record) : FStatus::Failure(Made.Error);
	    !Recorded)
	{
		RemoveOldCopies(Files);
		return FResult::Failure(Relocation.bMove ? Relocation.NothingChanged() + Recorded.Error + "."
		                                         : "Cannot write " + GetRelocationRecordPath(Content).string());
	}
	Tell(ERelocationStep::Recorded, 0);
	const FRelocationFailure Failure = FinishRelocation(Content, Record, Tell);
	if (!Failure.Unflushed.IsFlushed())
	{
		Report.Unflushed = DescribeUnflushed(Failure.Unflushed) + ", so its record " +
		                   GetRelocationRecordPath(Content).string() +
		                   " stays, and the editor makes sure of it when the project opens next";
	}
	if (!Failure.IsFailed())
	{
		// Named where they stand now: a file inside what moved moved along.
		for (const FRewrittenFile& File : Files)
		{
			if (IsRecoveryFile(File.File->Kind))
			{
				continue;
			}
			std::string Name = File.File->DisplayName;
			for (const FContentPathChange& Change : Record.Changes)
			{
				const std::string Mapped = MapContentPath(Name, Change.OldPath, Change.NewPath);
				if (Mapped != Name)
				{
					Name = Mapped;
					break;
				}
			}
			Report.UpdatedFiles.push_back(std::move(Name));
		}
		return FResult::Success(std::move(Report));
	}
	const FRelocationUndo Undo = UndoRelocation(Content, Record);
	if (!Failure.Moved)
	{
		return FResult::Failure(Undo.IsWhole() && Undo.Unflushed.IsFlushed()
		                            ? Failure.Moved.Error
		                            : Failure.Moved.Error + DescribeUndo(Relocation, Undo));
	}
	if (!Relocation.bMove)
	{
		const std::string Reason = Relocation.Describe("cannot write", Failure.File, Failure.Error);
		return FResult::Failure(Undo.IsWhole() && Undo.Unflushed.IsFlushed() ? Reason
		                                                                     : Reason + DescribeUndo(Relocation, Undo));
	}
	const std::string Reason = "cannot write " + Failure.File.string() + ": " + Failure.Error.message();
	const std::string Start = Undo.ItemsBack
	                              ? Relocation.NothingChanged()
	                              : "'" + Relocation.Item() + "' was " + std::string(Relocation.Verb) + "d but ";
	return FResult::Failure(Start + Reason + DescribeUndo(Relocation, Undo));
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
// The tests' hook just before the first new text takes its file's place.
FRelocationSteps BeforeCommitting(const FBeforeCommit& BeforeCommit)
{
	return [&BeforeCommit](ERelocationStep Step, std::size_t)
	{
		if (Step == ERelocationStep::Committing && BeforeCommit)
		{
			BeforeCommit();
		}
	};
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
                                                                  const FRelocationSteps& Steps)
{
	const TResult<FContentMovePlan> Plan = PlanMoveContent(Scope.ContentDirectory, Path, TargetFolder, bAcceptRisks);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	return Relocate({Scope, Plan.Value, "move", true, bAcceptRisks, &Steps});
}

TResult<FRelocationReport> ContentPaths::MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                                  std::string_view TargetFolder, bool bAcceptRisks,
                                                                  const FBeforeCommit& BeforeCommit)
{
	return MoveContentAndReferences(Scope, Path, TargetFolder, bAcceptRisks, BeforeCommitting(BeforeCommit));
}

TResult<FRelocationReport> ContentPaths::RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                                    std::string_view NewName, bool bAcceptRisks,
                                                                    const FRelocationSteps& Steps)
{
	const TResult<FContentMovePlan> Plan = PlanRenameContent(Scope.ContentDirectory, Path, NewName, bAcceptRisks);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	return Relocate({Scope, Plan.Value, "rename", true, bAcceptRisks, &Steps});
}

TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bAcceptRisks)
{
	return ContentPaths::MoveContentAndReferences(Scope, Path, TargetFolder, bAcceptRisks, FRelocationSteps());
}

TResult<FRelocationReport> RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                      std::string_view NewName, bool bAcceptRisks)
{
	return ContentPaths::RenameContentAndReferences(Scope, Path, NewName, bAcceptRisks, FRelocationSteps());
}

TResult<std::vector<std::string>> ContentPaths::RewriteContentReferences(const FReferenceScope& Scope,
                                                                         std::string_view OldPath,
                                                                         std::string_view NewPath,
                                                                         const FRelocationSteps& Steps)
{
	using FNames = TResult<std::vector<std::string>>;
	if (OldPath.empty() || NewPath.empty() || OldPath == NewPath)
	{
		return FNames::Success({});
	}
	FContentMovePlan Plan;
	Plan.Changes.push_back({std::string(OldPath), std::string(NewPath)});
	TResult<FRelocationReport> Rewritten = Relocate({Scope, Plan, "", false, false, &Steps});
	if (!Rewritten)
	{
		return FNames::Failure(Rewritten.Error);
	}
	return FNames::Success(std::move(Rewritten.Value.UpdatedFiles));
}

TResult<std::vector<std::string>> ContentPaths::RewriteContentReferences(const FReferenceScope& Scope,
                                                                         std::string_view OldPath,
                                                                         std::string_view NewPath,
                                                                         const FBeforeCommit& BeforeCommit)
{
	return RewriteContentReferences(Scope, OldPath, NewPath, BeforeCommitting(BeforeCommit));
}

TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath)
{
	return ContentPaths::RewriteContentReferences(Scope, OldPath, NewPath, FRelocationSteps());
}
