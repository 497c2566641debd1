/*
 * Collects the file names that OBJ and MTL texts refer to, working on the text alone without
 * opening a file. Both listing functions run the same line walker, which skips blank lines and
 * comments and hands over a lowered keyword with the trimmed rest of the line. Names come back
 * with forward slashes, once each, in order of first appearance.
 */
#include "KorvoEditorUi/Content/ObjMtlDependencies.h"

#include "Content/ContentPaths.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace
{
constexpr std::string_view Whitespace = " \t\n\v\f\r";

constexpr std::array<std::string_view, 15> TextureKeywords = {
    "map_ka", "map_kd", "map_ks", "map_ke", "map_ns", "map_d",  "map_bump", "bump",
    "disp",   "decal",  "refl",   "norm",   "map_pr", "map_pm", "map_ps",
};

struct FOption
{
	std::string_view Name;
	int Arguments = 0; // -1: up to three numbers
};

// Names must stay lowercase, because FindOption lowers the token before comparing. A flag not
// listed here is taken as the start of the file name.
constexpr std::array<FOption, 13> TextureOptions = {{
    {"-blendu", 1},
    {"-blendv", 1},
    {"-boost", 1},
    {"-cc", 1},
    {"-clamp", 1},
    {"-bm", 1},
    {"-imfchan", 1},
    {"-texres", 1},
    {"-type", 1},
    {"-mm", 2},
    {"-o", -1},
    {"-s", -1},
    {"-t", -1},
}};

std::string_view Trim(std::string_view Text)
{
	const std::size_t First = Text.find_first_not_of(Whitespace);
	if (First == std::string_view::npos)
	{
		return {};
	}
	const std::size_t Last = Text.find_last_not_of(Whitespace);
	return Text.substr(First, Last - First + 1);
}

// Drops empty names, so callers may pass the result of a statement with no argument. The
// comparison is case-sensitive.
void AddOnce(std::vector<std::string>& List, std::string Name)
{
	if (!Name.empty() && std::find(List.begin(), List.end(), Name) == List.end())
	{
		List.push_back(std::move(Name));
	}
}

std::string WithForwardSlashes(std::string Name)
{
	std::replace(Name.begin(), Name.end(), '\\', '/');
	return Name;
}

// Calls Visit(keyword lowered, rest) for every statement line.
template <typename TVisit> void ForEachStatement(std::string_view Text, TVisit&& Visit)
{
	std::size_t Start = 0;
	// At Start == size the pass sees an empty line; End + 1 then moves past the size and ends the
	// loop, with or without a final line break.
	while (Start <= Text.size())
	{
		const std::size_t End = std::min(Text.find('\n', Start), Text.size());
		// Trimming also removes the '\r' of a CRLF line ending.
		const std::string_view Line = Trim(Text.substr(Start, End - Start));
		Start = End + 1;
		if (Line.empty() || Line.front() == '#')
		{
			continue;
		}
		const std::size_t KeywordEnd = std::min(Line.find_first_of(Whitespace), Line.size());
		Visit(ContentPaths::ToLower(Line.substr(0, KeywordEnd)), Trim(Line.substr(KeywordEnd)));
	}
}

// The whole token must parse: "-0.5" is a number, while "2k.png" is not because parsing stops at
// 'k'.
bool IsNumber(std::string_view Token)
{
	double Value = 0.0;
	const auto [End, Error] = std::from_chars(Token.data(), Token.data() + Token.size(), Value);
	return Error == std::errc() && End == Token.data() + Token.size();
}

// The tokens are views into Text, which must outlive them.
std::vector<std::string_view> SplitTokens(std::string_view Text)
{
	std::vector<std::string_view> Tokens;
	std::size_t At = Text.find_first_not_of(Whitespace);
	while (At != std::string_view::npos)
	{
		const std::size_t End = std::min(Text.find_first_of(Whitespace, At), Text.size());
		Tokens.push_back(Text.substr(At, End - At));
		At = Text.find_first_not_of(Whitespace, End);
	}
	return Tokens;
}

const FOption* FindOption(std::string_view Token)
{
	if (Token.size() < 2 || Token.front() != '-')
	{
		return nullptr;
	}
	const std::string Lowered = ContentPaths::ToLower(Token);
	for (const FOption& Option : TextureOptions)
	{
		if (Option.Name == Lowered)
		{
			return &Option;
		}
	}
	return nullptr;
}
} // namespace

std::vector<std::string> ListObjMaterialLibraries(std::string_view Text)
{
	std::vector<std::string> Libraries;
	ForEachStatement(Text,
	                 [&](const std::string& Keyword, std::string_view Rest)
	                 {
		                 if (Keyword == "mtllib")
		                 {
			                 // The rest of the line is one name, so "my lib.mtl" keeps its space.
			                 AddOnce(Libraries, WithForwardSlashes(std::string(Rest)));
		                 }
	                 });
	return Libraries;
}

std::vector<std::string> ListMtlTextures(std::string_view Text)
{
	std::vector<std::string> Textures;
	ForEachStatement(Text,
	                 [&](const std::string& Keyword, std::string_view Rest)
	                 {
		                 if (std::find(TextureKeywords.begin(), TextureKeywords.end(), Keyword) ==
		                     TextureKeywords.end())
		                 {
			                 return;
		                 }
		                 const std::vector<std::string_view> Tokens = SplitTokens(Rest);
		                 std::size_t Next = 0;
		                 while (Next < Tokens.size())
		                 {
			                 const FOption* Option = FindOption(Tokens[Next]);
			                 if (Option == nullptr)
			                 {
				                 break;
			                 }
			                 ++Next;
			                 if (Option->Arguments >= 0)
			                 {
				                 // "-mm 0 1 wood.png" moves Next from 1 to 3, the name. The clamp
				                 // keeps Next in range when the line ends before the arguments do.
				                 Next = std::min(Next + static_cast<std::size_t>(Option->Arguments), Tokens.size());
				                 continue;
			                 }
			                 // "-s 2 2 wood.png" takes two numbers and stops at the name. After
			                 // three numbers a further numeric token belongs to the name.
			                 for (int Taken = 0; Taken < 3 && Next < Tokens.size() && IsNumber(Tokens[Next]); ++Taken)
			                 {
				                 ++Next;
			                 }
		                 }
		                 std::string Name;
		                 for (; Next < Tokens.size(); ++Next)
		                 {
			                 // Rejoins a name containing spaces; a run of blanks between its words
			                 // becomes one space.
			                 Name += Name.empty() ? "" : " ";
			                 Name += Tokens[Next];
		                 }
		                 AddOnce(Textures, WithForwardSlashes(std::move(Name)));
	                 });
	return Textures;
}
