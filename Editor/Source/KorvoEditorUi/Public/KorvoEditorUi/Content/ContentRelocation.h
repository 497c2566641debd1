#pragma once

// Moving or renaming a content item together with every reference to it, as one step that
// happens whole or not at all: every file that names the item (or its side files), by any path
// that reaches it through links inside Content too, is rewritten in memory and its new text
// written beside it, with a copy of its old text, before anything moves, so a file that cannot
// be written stops the move with nothing changed. A record of the relocation is written next
// (RelocationRecord.h), so that a crash at any later step is finished or undone at the next
// open; should a rewrite still fail after the move, the files already replaced get their old
// text back and the items are put back, and a file that cannot be is named with where its old
// text is kept. What a move would leave broken (files other
// models use too, links that would reach nothing, files that name the item but are links and so
// are never written) is named before anything moves, and the move runs only once the user
// agreed. Main thread.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Content/ContentOperations.h"
#include "KorvoEditorUi/Content/ContentReferences.h"

#include <string>
#include <string_view>
#include <vector>

struct FRelocationReport
{
	std::vector<FContentPathChange> Changes; // the item first, then its side files
	std::vector<std::string> UpdatedFiles;   // display names of the files rewritten
	// Every path by which references reached what moved (through links too), with its new path.
	std::vector<FContentPathChange> ReferenceChanges;
	// Why the disk may not keep it yet, when a folder did not flush: its record stays for the
	// next open to make sure of it. Empty when all was flushed.
	std::string Unflushed;
};

// What a move or rename would leave broken; each list holds content paths (or the bare names
// of the project's files).
struct FRelocationRisks
{
	std::vector<std::string> SharedFilesLeft; // a model's files that other models use too stay behind
	std::vector<std::string> BrokenLinks;     // links inside Content that would no longer reach what they do
	std::vector<std::string> KeptReferences;  // files that name the item but are links, never written through

	bool IsEmpty() const { return SharedFilesLeft.empty() && BrokenLinks.empty() && KeptReferences.empty(); }
};

// The risks of a move or rename, changing nothing; fails as the move or rename itself would.
TResult<FRelocationRisks> PreviewMoveContent(const FReferenceScope& Scope, std::string_view Path,
                                             std::string_view TargetFolder);
TResult<FRelocationRisks> PreviewRenameContent(const FReferenceScope& Scope, std::string_view Path,
                                               std::string_view NewName);

// bAcceptRisks: the user agreed to what the preview named; without it a move with any risk is
// refused with the risk named.
TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bAcceptRisks = false);
// The same name changes nothing and gives an empty report.
TResult<FRelocationReport> RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                      std::string_view NewName, bool bAcceptRisks = false);
