/*
 * Checks how Lua text is cut into coloured pieces line by line and how an offset is traced back to
 * its line. Tokens and line starts are computed once for the whole text, and CollectLinePieces
 * then picks out what falls on one line, so a token spanning several lines shows up on each of
 * them.
 */
#include "KorvoEditorUi/Script/ScriptHighlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Renders one line's pieces as text: tokens in square brackets, plain stretches in round ones. A
// plain "(x)" therefore reads "((x))", and the comment end "b ]]" reads "[b ]]]".
std::string DescribeLine(std::string_view Text, std::uint32_t Line)
{
	const std::vector<FScriptToken> Tokens = TokenizeLua(Text);
	const std::vector<std::uint64_t> Starts = BuildLineStarts(Text);
	std::vector<FHighlightPiece> Pieces;
	CollectLinePieces(Text, Tokens, Starts, Line, Pieces);
	std::string Out;
	for (const FHighlightPiece& Piece : Pieces)
	{
		Out += Piece.bToken ? "[" : "(";
		Out += Text.substr(static_cast<std::size_t>(Piece.Start), static_cast<std::size_t>(Piece.End - Piece.Start));
		Out += Piece.bToken ? "]" : ")";
	}
	return Out;
}

TEST(ScriptHighlightTests, LinesSplitIntoPlainAndTokenPiecesThatCoverThem)
{
	const std::string Text = "local x = 1 -- one\n--[[ a\nb ]] print(x)\n\n";
	EXPECT_EQ(DescribeLine(Text, 0), "[local]( x = )[1]( )[-- one]");
	EXPECT_EQ(DescribeLine(Text, 1), "[--[[ a]");
	EXPECT_EQ(DescribeLine(Text, 2), "[b ]]]( )[print]((x))");
	EXPECT_EQ(DescribeLine(Text, 3), "");
	EXPECT_EQ(DescribeLine(Text, 4), "");
	EXPECT_EQ(DescribeLine(Text, 9), "");
}

TEST(ScriptHighlightTests, LineStartsAndTheirLookUp)
{
	const std::vector<std::uint64_t> Starts = BuildLineStarts("ab\ncd\n");
	EXPECT_EQ(Starts, (std::vector<std::uint64_t>{0, 3, 6}));
	EXPECT_EQ(FindLineOfOffset(Starts, 0), 0u);
	EXPECT_EQ(FindLineOfOffset(Starts, 2), 0u);
	EXPECT_EQ(FindLineOfOffset(Starts, 3), 1u);
	EXPECT_EQ(FindLineOfOffset(Starts, 6), 2u);
	EXPECT_EQ(FindLineOfOffset(Starts, 60), 2u);
	EXPECT_EQ(FindLineOfOffset({}, 5), 0u);
}
} // namespace
