#pragma once

// Moving or renaming a content item together with every reference to it, as one step that
// happens whole or not at all: every file that names the item (or its side files) is rewritten
// in memory and its new text written beside it before anything moves, so a file that cannot be
// written stops the move with nothing changed; should a rewrite still fail after the move, the
// files already replaced get their old text back and the items are put back. Main thread.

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
};

// bLeaveSharedFiles: the user agreed that a model's files other models use too stay behind.
TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bLeaveSharedFiles = false);
// The same name changes nothing and gives an empty report.
TResult<FRelocationReport> RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                      std::string_view NewName);
