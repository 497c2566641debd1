/*
 * Gives the export checks their shared tools for recording and counting findings, reading files
 * and scanning Lua text. BlankLuaComments keeps the length and the line breaks of its input, so an
 * offset found in the blanked text is also right in the source. FLineCounter can turn such offsets
 * into line numbers from either text.
 */
#include "ExportFindings.h"

#include "KorvoCore/FileRead.h"
#include "KorvoEditorUi/Script/ScriptTokenizer.h"

#include <algorithm>
#include <iterator>

void Add(FExportCheckResult& Result, EExportSeverity Severity, const char* Category, std::string Message,
         std::string Detail, std::string Hint)
{
	Result.Issues.push_back({Severity, Category, std::move(Message), std::move(Detail), std::move(Hint)});
}

std::string ReadText(const std::filesystem::path& File)
{
	return ReadFileWithinLimit(File, UnlimitedFileBytes).Bytes;
}

std::string FLineCounter::LineOf(std::size_t Offset)
{
	Offset = std::min(Offset, Text.size());
	if (Offset > CountedUpTo)
	{
		Breaks += static_cast<std::size_t>(std::count(Text.begin() + static_cast<std::ptrdiff_t>(CountedUpTo),
		                                              Text.begin() + static_cast<std::ptrdiff_t>(Offset), '\n'));
		CountedUpTo = Offset;
	}
	return std::to_string(Breaks + 1);
}

// The ranges are spelled out so that the locale plays no part and negative char values are
// harmless, unlike with isalnum.
bool IsWordCharacter(char Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z') ||
	       (Character >= '0' && Character <= '9') || Character == '_';
}

bool IsLuaSpace(char Character)
{
	return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r' || Character == '\v' ||
	       Character == '\f';
}

const char* GetExportSeverityName(EExportSeverity Severity)
{
	switch (Severity)
	{
	case EExportSeverity::Error:
		return "Error";
	case EExportSeverity::Warning:
		return "Warning";
	case EExportSeverity::Note:
		break;
	}
	return "Note";
}

std::size_t FExportCheckResult::CountOf(EExportSeverity Severity) const
{
	return static_cast<std::size_t>(std::count_if(
	    Issues.begin(), Issues.end(), [Severity](const FExportIssue& Issue) { return Issue.Severity == Severity; }));
}

std::string BlankLuaComments(std::string_view Source)
{
	// The script editor's tokenizer knows long strings and long comments of every level.
	std::string Blanked(Source);
	for (const FScriptToken& Token : TokenizeLua(Source))
	{
		if (Token.Kind != EScriptTokenKind::Comment)
		{
			continue;
		}
		for (std::uint64_t Index = Token.Offset; Index < Token.Offset + Token.Length && Index < Blanked.size(); ++Index)
		{
			// Line breaks inside long comments must survive, or later line numbers would shift.
			if (Blanked[Index] != '\n')
			{
				Blanked[Index] = ' ';
			}
		}
	}
	return Blanked;
}
