#pragma once

// The text a JSON check hands the JSON library's lexer, with its padding cut: a run of blanks
// is cut to its first KeptBlanks, a string to its first KeptStringBytes, each character after
// those checked here by the lexer's own rules, and a run of digits in a number to its first
// KeptDigits (an exponent's leading zeros to one) and the first digit after them that is not 0,
// so the number stays of its kind and rounds to the same double unless an exponent undoes a
// cut; and an element of a list that holds no text, number or literal (`[]`, `{}`, `[[], {}]`)
// given again in the same run of them is given once; and a literal that stands as an element of
// a list is given as the number 0, which every reader here takes as it takes the literal. The
// lexer keeps every character since its last text or number (for its messages) and the whole
// of the token it reads, so padding it never sees costs no memory; the text still means the
// same to every reader of root keys and head values, which are far shorter. A character the
// check refuses goes to the lexer as written, and the rest of the text with it, so the lexer's
// own sentence says why. Where the lexer says where it stopped, SourcePosition gives the place
// in the text itself.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

class FJsonPaddingFilter : public std::streambuf
{
public:
	static constexpr std::size_t KeptBlanks = 64;
	static constexpr std::size_t KeptStringBytes = 4096;
	// More than the 767 significant digits that can tell a double's rounding.
	static constexpr std::size_t KeptDigits = 1024;

	explicit FJsonPaddingFilter(std::streambuf& InSource) : Source(InSource) {}

	// The lexer asked for more after the source had ended.
	bool HasReadPastTheSource() const { return bReadPastSource; }

	// Detail is the library's sentence for a failure after it had read Position characters of
	// this filter's text; its line and column are made the text's own.
	void MoveToSourcePosition(std::string& Detail, std::size_t Position) const;

protected:
	int_type underflow() override;

private:
	// Where the lexer's count stands after one more character, in the text and as the lexer sees it.
	struct FPlace
	{
		std::uint64_t SourceLines = 0;
		std::uint64_t SourceColumn = 0;
		std::uint64_t Lines = 0;
		std::uint64_t Column = 0;
	};

	static constexpr std::size_t ChunkChars = 16 * 1024;
	static constexpr std::size_t LongestUnit = 12; // a surrogate pair written as two escapes
	// A comma and the element after it, held until it is known to repeat the one before.
	static constexpr std::size_t LongestHeld = 64;
	static constexpr std::size_t LongestLiteral = 5; // false
	static constexpr std::size_t Spare = std::max(LongestUnit, LongestHeld + 1) + LongestLiteral;
	// Elements of one run remembered to be given once; and lists and objects told apart, as deep
	// as the parser allows and more.
	static constexpr std::size_t MostRemembered = 8;
	static constexpr std::size_t TrackedDepth = 1024;

	std::streambuf& Source;
	std::array<char, ChunkChars + Spare> Chunk{};
	// Places[Index + 1] after Chunk[Index]; Places[0] after the last character of the chunk before.
	std::array<FPlace, ChunkChars + Spare + 1> Places{};
	std::size_t ChunkStart = 0; // characters handed out before this chunk
	std::size_t Produced = 0;
	FPlace Now;
	bool bInString = false;
	bool bPassThrough = false; // after a character the check refused
	std::size_t Blanks = 0;
	std::size_t StringBytes = 0;
	std::size_t Digits = 0;     // of the run of digits being read
	bool bStickyDigit = false;  // a digit standing for the run's cut ones is handed out
	bool bAfterExponentMark = false;
	bool bExponentLead = false; // an exponent's leading zeros are being read
	bool bExponentZero = false; // and one of them handed out
	std::array<char, LongestHeld> Held{};
	std::size_t HeldCount = 0;
	int HeldDepth = 0;
	std::vector<std::string> GivenInRun; // elements handed after commas, blanks left out
	bool bAfterHeld = false;             // the last of them is the last thing handed but for blanks
	std::bitset<TrackedDepth> InList;    // at each depth, whether the innermost value is a list
	std::size_t Depth = 0;
	char LastSignificant = 0;                // the last character handed outside texts but blanks
	std::array<char, LongestLiteral> Word{}; // a literal's letters, held until it ends
	std::size_t WordLength = 0;
	bool bReadPastSource = false;

	int ReadSource();
	void Count(char Character, bool bHandedOut);
	// One character given to the lexer, counted as the lexer counts.
	void HandOut(char Character);
	// One character of a string, escapes and UTF-8 sequences whole.
	void FilterStringUnit(int First);
	// Whether a digit outside strings is handed out; Character is any other character there.
	bool KeepsDigit(char Character);
	// A character outside strings, after any held ones.
	void FilterOutside(char Character);
	// Whether a literal starting here stands as an element of a list.
	bool IsListElementPlace() const;
	// The held letters, as the number 0 when they are a whole literal ended by Next.
	void EndWord(int Next);
	// A comma or what may follow it in a repeated element.
	void Hold(char Character);
	// The held characters handed out as they came.
	void Release();
};
