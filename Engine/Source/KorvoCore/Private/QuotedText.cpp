/*
 * Shortens quoted file content inside messages while keeping the words around it.
 */
#include "QuotedText.h"

#include <algorithm>
#include <array>

std::string CutForQuote(std::string_view Text)
{
	if (Text.size() <= MostQuotedBytes)
	{
		return std::string(Text);
	}
	std::size_t End = MostQuotedBytes;
	// Steps back over UTF-8 continuation bytes. If a three-byte character starts at byte 63, End
	// moves from 64 to 63 and the character is dropped whole.
	while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
	{
		--End;
	}
	return std::string(Text.substr(0, End)) + "…";
}

std::string CutJsonLibraryQuote(std::string_view Sentence)
{
	static constexpr std::array<std::string_view, 2> Openings = {"last read: '", "parsing '"};
	// npos is the largest value, so std::min keeps the earliest opening found.
	std::size_t Start = std::string_view::npos;
	for (const std::string_view Opening : Openings)
	{
		const std::size_t At = Sentence.find(Opening);
		if (At != std::string_view::npos)
		{
			Start = std::min(Start, At + Opening.size());
		}
	}
	// The token runs to the sentence's last quote, since it may hold quotes of its own.
	const std::size_t End = Sentence.rfind('\'');
	// End falls before Start when the opening quote is the only one.
	if (Start == std::string_view::npos || End == std::string_view::npos || End < Start)
	{
		return std::string(Sentence);
	}
	return std::string(Sentence.substr(0, Start)) + CutForQuote(Sentence.substr(Start, End - Start)) +
	       std::string(Sentence.substr(End));
}
