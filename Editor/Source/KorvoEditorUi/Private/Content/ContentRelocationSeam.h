#pragma once

// The relocation with one step more, for tests: BeforeCommit runs once every new text stands
// written beside its file (and, for a move, the items moved), just before the texts take their
// files' places, so a test can make the disk refuse one of them there.

#include "KorvoEditorUi/Content/ContentRelocation.h"

#include <functional>

namespace ContentPaths
{
using FBeforeCommit = std::function<void()>;

TResult<FRelocationReport> MoveContentAndReferences(const FReferenceScope& Scope, std::string_view Path,
                                                    std::string_view TargetFolder, bool bAcceptRisks,
                                                    const FBeforeCommit& BeforeCommit);
TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath, const FBeforeCommit& BeforeCommit);
} // namespace ContentPaths
