#include "ScriptLogLine.h"

#include <utility>

namespace
{
bool IsContinuationByte(char Byte)
{
	return (static_cast<unsigned char>(Byte) & 0xC0u) == 0x80u;
}

// C0 controls but tab, DEL, and the C1 controls in their UTF-8 form (0xC2 0x80..0x9F),
// which some terminals also act on.
std::string ReplaceControlCharacters(const std::string& Text)
{
	std::string Clean;
	Clean.reserve(Text.size());
	for (std::size_t Index = 0; Index < Text.size(); ++Index)
	{
		const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
		if (Byte == 0xC2u && Index + 1 < Text.size())
		{
			const unsigned char Next = static_cast<unsigned char>(Text[Index + 1]);
			if (Next >= 0x80u && Next <= 0x9Fu)
			{
				Clean += '?';
				++Index;
				continue;
			}
		}
		const bool bControl = (Byte < 0x20u && Byte != '\t') || Byte == 0x7Fu;
		Clean += bControl ? '?' : static_cast<char>(Byte);
	}
	return Clean;
}
} // namespace

bool AppendScriptLogText(FScriptLogLine& Line, std::string_view Text)
{
	if (Line.bCut)
	{
		return false;
	}
	const std::size_t Room = MaxScriptLogLineBytes - Line.Text.size();
	if (Text.size() <= Room)
	{
		Line.Text.append(Text);
		return true;
	}
	// Cut before a whole character rather than inside one.
	std::size_t Keep = Room;
	while (Keep > 0 && IsContinuationByte(Text[Keep]))
	{
		--Keep;
	}
	Line.Text.append(Text.substr(0, Keep));
	Line.bCut = true;
	return false;
}

std::string FinishScriptLogLine(FScriptLogLine Line)
{
	std::string Clean = ReplaceControlCharacters(Line.Text);
	if (Line.bCut)
	{
		Clean += ScriptLogCutMarker;
	}
	return Clean;
}

std::string MakeScriptLogLine(std::string_view Text)
{
	FScriptLogLine Line;
	AppendScriptLogText(Line, Text);
	return FinishScriptLogLine(std::move(Line));
}
