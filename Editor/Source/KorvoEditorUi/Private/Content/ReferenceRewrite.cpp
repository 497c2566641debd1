#include "Content/ReferenceRewrite.h"

#include "Content/ContentPaths.h"
#include "Content/ContentWalk.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/ContentReferences.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace ContentPaths
{
namespace
{
struct FSearchedKind
{
	std::string_view Extension;
	bool bScriptKeys = false;
};

constexpr std::array<FSearchedKind, 6> SearchedKinds = {{
    {".kmap", true},
    {".lua", false},
    {".kmat", false},
    {".kui", false},
    {".kanim", false},
    {".collision", false},
}};

std::string ReplaceAll(std::string_view Text, std::string_view Find, std::string_view Replace)
{
	std::string Result;
	std::size_t Start = 0;
	for (std::size_t Found = Text.find(Find); Found != std::string_view::npos; Found = Text.find(Find, Start))
	{
		Result.append(Text.substr(Start, Found - Start));
		Result.append(Replace);
		Start = Found + Find.size();
	}
	if (Start == 0)
	{
		return std::string(Text);
	}
	Result.append(Text.substr(Start));
	return Result;
}

bool IsJsonSpace(char Character)
{
	return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r' || Character == '\v' ||
	       Character == '\f';
}

// Rewrites "Script" <space> : <space> "Old" to the new module name, keeping the key and its
// spacing. A hand-written scan: linear in the text, whatever its length.
std::string RewriteScriptValues(std::string_view Text, std::string_view OldScript, std::string_view NewScript)
{
	constexpr std::string_view Key = "\"Script\"";
	std::string Result;
	std::size_t Copied = 0;
	for (std::size_t Found = Text.find(Key); Found != std::string_view::npos; Found = Text.find(Key, Found + 1))
	{
		std::size_t At = Found + Key.size();
		while (At < Text.size() && IsJsonSpace(Text[At]))
		{
			++At;
		}
		if (At >= Text.size() || Text[At] != ':')
		{
			continue;
		}
		++At;
		while (At < Text.size() && IsJsonSpace(Text[At]))
		{
			++At;
		}
		if (At >= Text.size() || Text[At] != '"')
		{
			continue;
		}
		const std::size_t ValueStart = At + 1;
		const std::size_t ValueEnd = ValueStart + OldScript.size();
		if (ValueEnd >= Text.size() || Text.substr(ValueStart, OldScript.size()) != OldScript || Text[ValueEnd] != '"')
		{
			continue;
		}
		Result.append(Text.substr(Copied, ValueStart - Copied));
		Result.append(NewScript);
		Copied = ValueEnd;
		Found = ValueEnd;
	}
	if (Copied == 0)
	{
		return std::string(Text);
	}
	Result.append(Text.substr(Copied));
	return Result;
}
} // namespace

std::vector<FScopedFile> CollectFiles(const FReferenceScope& Scope)
{
	std::vector<FScopedFile> Files;
	VisitVisibleEntries(Scope.ContentDirectory,
	                    [&](const std::filesystem::directory_entry& Entry)
	                    {
		                    std::error_code TypeError;
		                    // Links are never rewritten: replacing one would write a file in its place, and the
		                    // file it names is visited on its own when it lies inside Content.
		                    if (Entry.is_symlink(TypeError) || !Entry.is_regular_file(TypeError))
		                    {
			                    return true;
		                    }
		                    const std::string Lowered = ToLower(Entry.path().filename().string());
		                    for (const FSearchedKind& Kind : SearchedKinds)
		                    {
			                    if (EndsWith(Lowered, Kind.Extension))
			                    {
				                    Files.push_back(
				                        {Entry.path(),
				                         Entry.path().lexically_relative(Scope.ContentDirectory).generic_string(),
				                         Kind.bScriptKeys});
				                    break;
			                    }
		                    }
		                    return true;
	                    });
	for (const std::filesystem::path& Extra : Scope.ExtraFiles)
	{
		std::error_code TypeError;
		if (std::filesystem::is_regular_file(Extra, TypeError))
		{
			Files.push_back({Extra, Extra.filename().string(), true});
		}
	}
	std::sort(Files.begin(), Files.end(),
	          [](const FScopedFile& A, const FScopedFile& B) { return A.DisplayName < B.DisplayName; });
	return Files;
}

FTextRewrite MakeRewrite(std::string_view OldPath, std::string_view NewPath)
{
	FTextRewrite Rewrite;
	for (const char Quote : {'"', '\''})
	{
		const std::string Q(1, Quote);
		Rewrite.Replacements.emplace_back(Q + std::string(OldPath) + Q, Q + std::string(NewPath) + Q);
		Rewrite.Replacements.emplace_back(Q + std::string(OldPath) + "/", Q + std::string(NewPath) + "/");
	}
	std::string OldScript = GetScriptName(OldPath);
	std::string NewScript = GetScriptName(NewPath);
	if (!OldScript.empty() && !NewScript.empty() && OldScript != NewScript)
	{
		Rewrite.OldScript = std::move(OldScript);
		Rewrite.NewScript = std::move(NewScript);
	}
	return Rewrite;
}

std::string ApplyRewrite(std::string_view Text, const FTextRewrite& Rewrite, bool bScriptKeys)
{
	std::string Result(Text);
	for (const auto& [Find, Replace] : Rewrite.Replacements)
	{
		if (Result.find(Find) != std::string::npos)
		{
			Result = ReplaceAll(Result, Find, Replace);
		}
	}
	if (bScriptKeys && !Rewrite.OldScript.empty())
	{
		Result = RewriteScriptValues(Result, Rewrite.OldScript, Rewrite.NewScript);
	}
	return Result;
}
} // namespace ContentPaths
