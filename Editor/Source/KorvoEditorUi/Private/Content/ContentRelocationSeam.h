#pragma once

// The relocation with its steps in view, for tests: Steps is told of each step as it is done
// (see ERelocationStep), so a test can end the process there as a crash would, or make the disk
// refuse what comes next. BeforeCommit runs once every new text stands written beside its file
// (and, for a move, the items moved), just before the texts take their files' places.

#include "KorvoEditorUi/Content/ContentRelocation.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"

#include <functional>

namespace ContentPaths
{
using FBeforeCommit = std::function<void()>;

TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bAcceptRisks,
                                                    const FRelocationSteps& Steps);
TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bAcceptRisks,
                                                    const FBeforeCommit& BeforeCommit);
TResult<FRelocationReport> RenameContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                      std::string_view NewName, bool bAcceptRisks,
                                                      const FRelocationSteps& Steps);
TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath, const FRelocationSteps& Steps);
TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath, const FBeforeCommit& BeforeCommit);
} // namespace ContentPaths
