/*
 * Matches Lua patterns by backtracking and builds the results of find, match, gmatch and gsub on
 * top of that. An entry point reads its arguments, sets up an FMatcher over the subject and
 * pattern, and calls Match at successive subject positions. Match guards the nesting depth around
 * MatchFrom, which walks the pattern in a loop and calls back into Match where it may have to
 * backtrack or undo a capture. The matcher carries the captures and the uncharged steps between
 * these functions, so Restart has to run before an attempt and FinishCharging after the last one.
 * A find without special characters skips the matcher and uses FindPlain.
 */
#include "LuaPatterns.h"

#include "LuaSandbox.h"

#include <lua.hpp>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace
{
constexpr int MaxCaptures = 32;
// Nested matching calls allowed before a pattern is refused as too complex.
constexpr int MaxMatchDepth = 200;
// Both markers sit in FCapture::Length and must stay negative, since a finished capture can have
// any length from 0 up.
constexpr std::ptrdiff_t CaptureUnfinished = -1;
constexpr std::ptrdiff_t CapturePosition = -2;
constexpr char Escape = '%';
// A pattern with none of these is searched as plain text by find. A lone ')' or ']' is not listed,
// so find looks for it literally.
constexpr std::string_view Specials = "^$*+?.([%-";
// Matching steps are priced as one instruction each and charged in batches of this many.
constexpr std::int64_t StepsPerCharge = 1024;

// The <cctype> functions are undefined for negative values other than EOF, and set ranges need
// bytes ordered from 0 to 255, so a char goes through here before it is classified or compared as
// a number.
int ToByte(char Character)
{
	return static_cast<unsigned char>(Character);
}

// Start points into the subject string. Length is the byte count once the capture is closed, and
// one of the two negative markers otherwise.
struct FCapture
{
	const char* Start = nullptr;
	std::ptrdiff_t Length = 0;
};

// Holds only plain values and borrowed pointers, because a Lua error can leave these frames
// without running destructors. The subject and pattern must stay reachable from the stack or the
// upvalues while a matcher is in use.
struct FMatcher
{
	lua_State* L = nullptr;
	const char* Source = nullptr;
	const char* SourceEnd = nullptr;
	const char* PatternEnd = nullptr;
	int DepthLeft = MaxMatchDepth;
	// Number of captures opened so far on the current path, finished or not. Entries of Captures
	// at or above it are stale.
	int Level = 0;
	std::int64_t Steps = 0;
	std::array<FCapture, MaxCaptures> Captures{};
};

FMatcher MakeMatcher(lua_State* L, const char* Source, std::size_t SourceLength, const char* Pattern,
                     std::size_t PatternLength)
{
	FMatcher Matcher;
	Matcher.L = L;
	Matcher.Source = Source;
	Matcher.SourceEnd = Source + SourceLength;
	Matcher.PatternEnd = Pattern + PatternLength;
	return Matcher;
}

// A successful match leaves its captures in place for pushing, so without this the next attempt of
// a gsub would append to them. Steps is kept on purpose: work already done still has to be
// charged.
void Restart(FMatcher& Matcher)
{
	Matcher.Level = 0;
	Matcher.DepthLeft = MaxMatchDepth;
}

// Charges what is left below one batch; every entry point ends with it, so that many small
// calls cannot each slip under the batch size.
int FinishCharging(FMatcher& Matcher, int ResultCount)
{
	ChargeBudget(Matcher.L, Matcher.Steps + 1);
	Matcher.Steps = 0;
	return ResultCount;
}

// Must be called before or during the work it counts, as the charge may raise and end the call
// there.
void CountSteps(FMatcher& Matcher, std::int64_t Steps)
{
	Matcher.Steps += Steps;
	if (Matcher.Steps >= StepsPerCharge)
	{
		const std::int64_t Charged = Matcher.Steps;
		Matcher.Steps = 0;
		ChargeBudget(Matcher.L, Charged);
	}
}

// The end of the single-character class that starts at Pattern.
const char* FindClassEnd(FMatcher& Matcher, const char* Pattern)
{
	const char Head = *Pattern++;
	if (Head == Escape)
	{
		if (Pattern >= Matcher.PatternEnd)
		{
			// luaL_error does not return, so the code after such a check can rely on the condition
			// having been ruled out.
			luaL_error(Matcher.L, "malformed pattern (ends with '%%')");
		}
		return Pattern + 1;
	}
	if (Head == '[')
	{
		if (Pattern < Matcher.PatternEnd && *Pattern == '^')
		{
			++Pattern;
		}
		// The first member is taken as it is, so a set can hold ']' by naming it first.
		do
		{
			if (Pattern >= Matcher.PatternEnd)
			{
				luaL_error(Matcher.L, "malformed pattern (missing ']')");
			}
			const char Member = *Pattern++;
			// An escaped member takes two characters, so the ']' in "[%]]" does not close the set.
			// An escape at the very end falls through to the missing ']' error on the next round.
			if (Member == Escape && Pattern < Matcher.PatternEnd)
			{
				++Pattern;
			}
		} while (Pattern >= Matcher.PatternEnd || *Pattern != ']');
		return Pattern + 1;
	}
	return Pattern;
}

bool IsClassMember(int Character, int Class)
{
	bool bMember = false;
	switch (std::tolower(Class))
	{
	case 'a':
		bMember = std::isalpha(Character) != 0;
		break;
	case 'c':
		bMember = std::iscntrl(Character) != 0;
		break;
	case 'd':
		bMember = std::isdigit(Character) != 0;
		break;
	case 'g':
		bMember = std::isgraph(Character) != 0;
		break;
	case 'l':
		bMember = std::islower(Character) != 0;
		break;
	case 'p':
		bMember = std::ispunct(Character) != 0;
		break;
	case 's':
		bMember = std::isspace(Character) != 0;
		break;
	case 'u':
		bMember = std::isupper(Character) != 0;
		break;
	case 'w':
		bMember = std::isalnum(Character) != 0;
		break;
	case 'x':
		bMember = std::isxdigit(Character) != 0;
		break;
	case 'z':
		// The old spelling of "\0", still accepted.
		bMember = Character == 0;
		break;
	default:
		// Anything that is not a class letter stands for itself: "%." matches only a dot.
		// Returning here also keeps the complement below away from letters that name no class.
		return Class == Character;
	}
	// An upper-case letter is the complement of its class: for "%D" and '7', bMember is true and
	// the result is false.
	return std::isupper(Class) ? !bMember : bMember;
}

// Set runs from its '[' to SetEnd, its closing ']'.
bool IsInSet(int Character, const char* Set, const char* SetEnd)
{
	bool bIncluded = true;
	const char* At = Set + 1;
	if (*At == '^')
	{
		bIncluded = false;
		++At;
	}
	for (; At < SetEnd; ++At)
	{
		if (*At == Escape)
		{
			// Escapes are handled before ranges, so a class cannot start one: "[%a-z]" means a
			// letter, '-' or 'z'.
			++At;
			if (IsClassMember(Character, ToByte(*At)))
			{
				return bIncluded;
			}
		}
		else if (At + 2 < SetEnd && At[1] == '-')
		{
			if (ToByte(At[0]) <= Character && Character <= ToByte(At[2]))
			{
				return bIncluded;
			}
			At += 2;
		}
		else if (ToByte(*At) == Character)
		{
			return bIncluded;
		}
	}
	return !bIncluded;
}

// Callers pass a ClassEnd from FindClassEnd, which has already raised for a truncated class;
// reading Class[1] and the closing ']' at ClassEnd - 1 depends on that. At the end of the subject
// nothing matches, not even '.'.
bool MatchesOne(const FMatcher& Matcher, const char* At, const char* Class, const char* ClassEnd)
{
	if (At >= Matcher.SourceEnd)
	{
		return false;
	}
	const int Character = ToByte(*At);
	switch (*Class)
	{
	case '.':
		return true;
	case Escape:
		return IsClassMember(Character, ToByte(Class[1]));
	case '[':
		return IsInSet(Character, Class, ClassEnd - 1);
	default:
		return ToByte(*Class) == Character;
	}
}

const char* Match(FMatcher& Matcher, const char* At, const char* Pattern);

// Pattern points at the two delimiters after "%b". For "%b()" on "(a(b)c)d" the depth goes 1, 2,
// 1, 0 and the match ends at offset 7, just before 'd'.
const char* MatchBalanced(FMatcher& Matcher, const char* At, const char* Pattern)
{
	if (Pattern + 1 >= Matcher.PatternEnd)
	{
		luaL_error(Matcher.L, "malformed pattern (missing arguments to '%%b')");
	}
	if (At >= Matcher.SourceEnd || *At != Pattern[0])
	{
		return nullptr;
	}
	const char Open = Pattern[0];
	const char Close = Pattern[1];
	std::ptrdiff_t Depth = 1;
	while (++At < Matcher.SourceEnd)
	{
		CountSteps(Matcher, 1);
		// Close is tested before Open so that equal delimiters work: "%b||" ends at the next '|'
		// instead of nesting deeper.
		if (*At == Close)
		{
			if (--Depth == 0)
			{
				return At + 1;
			}
		}
		else if (*At == Open)
		{
			++Depth;
		}
	}
	return nullptr;
}

// Takes as many characters as the class allows, then gives them back one at a time until the rest
// of the pattern fits. With "%a*b" on "aab" it counts 3, fails at offset 3, and succeeds from
// offset 2.
const char* ExpandGreedy(FMatcher& Matcher, const char* At, const char* Class, const char* ClassEnd)
{
	std::ptrdiff_t Count = 0;
	while (MatchesOne(Matcher, At + Count, Class, ClassEnd))
	{
		CountSteps(Matcher, 1);
		++Count;
	}
	for (; Count >= 0; --Count)
	{
		if (const char* Rest = Match(Matcher, At + Count, ClassEnd + 1))
		{
			return Rest;
		}
	}
	return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails. No steps
// are counted here because each call of Match counts at least one.
const char* ExpandLazy(FMatcher& Matcher, const char* At, const char* Class, const char* ClassEnd)
{
	while (true)
	{
		if (const char* Rest = Match(Matcher, At, ClassEnd + 1))
		{
			return Rest;
		}
		if (!MatchesOne(Matcher, At, Class, ClassEnd))
		{
			return nullptr;
		}
		++At;
	}
}

// Kind is the marker stored as the length: a position capture keeps it for good, an ordinary one
// until EndCapture replaces it.
const char* StartCapture(FMatcher& Matcher, const char* At, const char* Pattern, std::ptrdiff_t Kind)
{
	if (Matcher.Level >= MaxCaptures)
	{
		luaL_error(Matcher.L, "too many captures");
	}
	Matcher.Captures[static_cast<std::size_t>(Matcher.Level)] = FCapture{At, Kind};
	++Matcher.Level;
	const char* Rest = Match(Matcher, At, Pattern);
	if (Rest == nullptr)
	{
		// Undoing the capture on failure lets the caller backtrack and try another path with the
		// same numbering.
		--Matcher.Level;
	}
	return Rest;
}

const char* EndCapture(FMatcher& Matcher, const char* At, const char* Pattern)
{
	// Closes the innermost capture still open. In "((a)b)" the first ')' ends capture 2 and the
	// second ends capture 1; position captures are passed over, having their own marker.
	int Open = Matcher.Level - 1;
	while (Open >= 0 && Matcher.Captures[static_cast<std::size_t>(Open)].Length != CaptureUnfinished)
	{
		--Open;
	}
	if (Open < 0)
	{
		luaL_error(Matcher.L, "invalid pattern capture");
	}
	FCapture& Capture = Matcher.Captures[static_cast<std::size_t>(Open)];
	Capture.Length = At - Capture.Start;
	const char* Rest = Match(Matcher, At, Pattern);
	if (Rest == nullptr)
	{
		// Reopens the capture, since the caller may backtrack and reach this ')' again at another
		// subject position.
		Capture.Length = CaptureUnfinished;
	}
	return Rest;
}

const char* MatchBackReference(FMatcher& Matcher, const char* At, int Digit)
{
	const int Index = Digit - '1';
	// Index is -1 for "%0", which is refused, as is a reference to a capture that is still open,
	// such as "(a%1)".
	if (Index < 0 || Index >= Matcher.Level ||
	    Matcher.Captures[static_cast<std::size_t>(Index)].Length == CaptureUnfinished)
	{
		luaL_error(Matcher.L, "invalid capture index %%%d", Index + 1);
	}
	const FCapture& Capture = Matcher.Captures[static_cast<std::size_t>(Index)];
	// A position capture has no text and so matches nothing.
	if (Capture.Length < 0 || Matcher.SourceEnd - At < Capture.Length)
	{
		return nullptr;
	}
	CountSteps(Matcher, PriceBytes(static_cast<std::uint64_t>(Capture.Length)));
	if (std::memcmp(Capture.Start, At, static_cast<std::size_t>(Capture.Length)) != 0)
	{
		return nullptr;
	}
	return At + Capture.Length;
}

// Single items without a suffix are handled by looping, so a long literal pattern uses no nesting
// depth. Captures, taken '?' items and repetitions go through Match, and each of them uses one
// level until the rest of the pattern is decided.
const char* MatchFrom(FMatcher& Matcher, const char* At, const char* Pattern)
{
	while (true)
	{
		CountSteps(Matcher, 1);
		if (Pattern == Matcher.PatternEnd)
		{
			return At;
		}
		switch (*Pattern)
		{
		case '(':
			if (Pattern + 1 < Matcher.PatternEnd && Pattern[1] == ')')
			{
				return StartCapture(Matcher, At, Pattern + 2, CapturePosition);
			}
			return StartCapture(Matcher, At, Pattern + 1, CaptureUnfinished);
		case ')':
			return EndCapture(Matcher, At, Pattern + 1);
		case '$':
			// '$' is an anchor only as the last pattern character; elsewhere it drops out of the
			// switch and matches itself.
			if (Pattern + 1 == Matcher.PatternEnd)
			{
				return At == Matcher.SourceEnd ? At : nullptr;
			}
			break;
		case Escape:
			if (Pattern + 1 >= Matcher.PatternEnd)
			{
				// A lone '%' at the end is left to FindClassEnd below, which raises the error for
				// it.
				break;
			}
			if (Pattern[1] == 'b')
			{
				At = MatchBalanced(Matcher, At, Pattern + 2);
				if (At == nullptr)
				{
					return nullptr;
				}
				Pattern += 4;
				continue;
			}
			if (Pattern[1] == 'f')
			{
				Pattern += 2;
				if (Pattern >= Matcher.PatternEnd || *Pattern != '[')
				{
					luaL_error(Matcher.L, "missing '[' after '%%f' in pattern");
				}
				const char* SetEnd = FindClassEnd(Matcher, Pattern);
				// Both edges of the subject read as the character 0, so "%f[%w]" can match before
				// a word at the very start and "%f[%W]" after one at the very end. No characters
				// are consumed.
				const int Previous = At == Matcher.Source ? 0 : ToByte(At[-1]);
				const int Next = At < Matcher.SourceEnd ? ToByte(*At) : 0;
				if (IsInSet(Previous, Pattern, SetEnd - 1) || !IsInSet(Next, Pattern, SetEnd - 1))
				{
					return nullptr;
				}
				Pattern = SetEnd;
				continue;
			}
			if (std::isdigit(ToByte(Pattern[1])))
			{
				At = MatchBackReference(Matcher, At, ToByte(Pattern[1]));
				if (At == nullptr)
				{
					return nullptr;
				}
				Pattern += 2;
				continue;
			}
			break;
		default:
			break;
		}
		const char* ClassEnd = FindClassEnd(Matcher, Pattern);
		const char Suffix = ClassEnd < Matcher.PatternEnd ? *ClassEnd : '\0';
		if (!MatchesOne(Matcher, At, Pattern, ClassEnd))
		{
			// These suffixes accept zero repetitions, so the item is skipped without recursion.
			// '+' needs one and fails here.
			if (Suffix == '*' || Suffix == '?' || Suffix == '-')
			{
				Pattern = ClassEnd + 1;
				continue;
			}
			return nullptr;
		}
		switch (Suffix)
		{
		case '?':
			// Prefers taking the character, and only if the rest then fails goes on without it.
			if (const char* Rest = Match(Matcher, At + 1, ClassEnd + 1))
			{
				return Rest;
			}
			Pattern = ClassEnd + 1;
			continue;
		case '+':
			// The first repetition has just matched, so the expansion starts one character further
			// and may add none.
			return ExpandGreedy(Matcher, At + 1, Pattern, ClassEnd);
		case '*':
			return ExpandGreedy(Matcher, At, Pattern, ClassEnd);
		case '-':
			return ExpandLazy(Matcher, At, Pattern, ClassEnd);
		default:
			++At;
			Pattern = ClassEnd;
			continue;
		}
	}
}

// The end of the match of Pattern at At, or null.
const char* Match(FMatcher& Matcher, const char* At, const char* Pattern)
{
	// With MaxMatchDepth at 200, the 201st nested call raises. This bounds the native stack, which
	// the instruction budget does not.
	if (Matcher.DepthLeft-- == 0)
	{
		luaL_error(Matcher.L, "pattern too complex");
	}
	const char* End = MatchFrom(Matcher, At, Pattern);
	++Matcher.DepthLeft;
	return End;
}

// Pushes capture Index; without captures, index 0 is the whole match from Start to End.
void PushCapture(FMatcher& Matcher, int Index, const char* Start, const char* End)
{
	if (Index >= Matcher.Level)
	{
		if (Index != 0)
		{
			luaL_error(Matcher.L, "invalid capture index %%%d", Index + 1);
		}
		lua_pushlstring(Matcher.L, Start, static_cast<std::size_t>(End - Start));
		return;
	}
	const FCapture& Capture = Matcher.Captures[static_cast<std::size_t>(Index)];
	// Reaching the end of the pattern does not check for open captures, so "(a" matches and is
	// refused only here.
	if (Capture.Length == CaptureUnfinished)
	{
		luaL_error(Matcher.L, "unfinished capture");
	}
	if (Capture.Length == CapturePosition)
	{
		lua_pushinteger(Matcher.L, (Capture.Start - Matcher.Source) + 1);
		return;
	}
	CountSteps(Matcher, PriceBytes(static_cast<std::uint64_t>(Capture.Length)));
	lua_pushlstring(Matcher.L, Capture.Start, static_cast<std::size_t>(Capture.Length));
}

// Pushes every capture, or the whole match when the pattern has none and Start is not null.
int PushCaptures(FMatcher& Matcher, const char* Start, const char* End)
{
	// The count is also the number of results. A find passes null for Start because it has already
	// pushed the positions and wants no whole match after them.
	const int Count = Matcher.Level == 0 && Start != nullptr ? 1 : Matcher.Level;
	// A C function is guaranteed only 20 free stack slots, and there can be 32 captures.
	luaL_checkstack(Matcher.L, Count, "too many captures");
	for (int Index = 0; Index < Count; ++Index)
	{
		PushCapture(Matcher, Index, Start, End);
	}
	return Count;
}

// A start position as the library reads it: negative counts from the end, 0 is 1.
std::size_t ReadStartPosition(lua_Integer Position, std::size_t Length)
{
	if (Position > 0)
	{
		return static_cast<std::size_t>(Position);
	}
	if (Position == 0 || Position < -static_cast<lua_Integer>(Length))
	{
		return 1;
	}
	return Length - static_cast<std::size_t>(-Position) + 1;
}

// Plain search, charging the bytes it scans and compares.
const char* FindPlain(lua_State* L, const char* Text, std::size_t Length, const char* Needle, std::size_t NeedleLength)
{
	if (NeedleLength == 0 || NeedleLength > Length)
	{
		return NeedleLength == 0 ? Text : nullptr;
	}
	// Last start at which the whole needle still fits, which keeps the comparison below inside the
	// text.
	const char* Last = Text + (Length - NeedleLength);
	std::uint64_t Scanned = 0;
	const char* Found = nullptr;
	for (const char* At = Text; At <= Last && Found == nullptr; ++At)
	{
		const char* Candidate =
		    static_cast<const char*>(std::memchr(At, Needle[0], static_cast<std::size_t>(Last - At) + 1));
		if (Candidate == nullptr)
		{
			Scanned += static_cast<std::uint64_t>(Last - At) + 1;
			break;
		}
		// The needle length is added for each candidate because the comparison may read all of it;
		// a text of repeated first bytes costs far more than one pass.
		Scanned += static_cast<std::uint64_t>(Candidate - At) + NeedleLength;
		// Charged every 65536 bytes or so, about 4097 instructions, so a long search stops midway
		// once the budget is spent.
		if (Scanned >= 1u << 16)
		{
			ChargeBudget(L, PriceBytes(Scanned));
			Scanned = 0;
		}
		At = Candidate;
		if (std::memcmp(At + 1, Needle + 1, NeedleLength - 1) == 0)
		{
			Found = At;
		}
	}
	ChargeBudget(L, PriceBytes(Scanned));
	return Found;
}

int FindOrMatch(lua_State* L, bool bFind)
{
	std::size_t SourceLength = 0;
	std::size_t PatternLength = 0;
	const char* Source = luaL_checklstring(L, 1, &SourceLength);
	const char* Pattern = luaL_checklstring(L, 2, &PatternLength);
	const std::size_t Init = ReadStartPosition(luaL_optinteger(L, 3, 1), SourceLength) - 1;
	// A start just past the last character is allowed, as an empty match can still be found there.
	if (Init > SourceLength)
	{
		lua_pushnil(L);
		return 1;
	}
	if (bFind && (lua_toboolean(L, 4) ||
	              std::string_view(Pattern, PatternLength).find_first_of(Specials) == std::string_view::npos))
	{
		if (const char* Found = FindPlain(L, Source + Init, SourceLength - Init, Pattern, PatternLength))
		{
			lua_pushinteger(L, (Found - Source) + 1);
			// The end is inclusive, so an empty pattern gives an end one below its start:
			// searching "abc" for "" from 2 returns 2 and 1.
			lua_pushinteger(L, (Found - Source) + static_cast<lua_Integer>(PatternLength));
			return 2;
		}
		lua_pushnil(L);
		return 1;
	}
	const bool bAnchored = PatternLength > 0 && *Pattern == '^';
	if (bAnchored)
	{
		++Pattern;
		--PatternLength;
	}
	FMatcher Matcher = MakeMatcher(L, Source, SourceLength, Pattern, PatternLength);
	const char* Start = Source + Init;
	do
	{
		Restart(Matcher);
		if (const char* End = Match(Matcher, Start, Pattern))
		{
			if (!bFind)
			{
				return FinishCharging(Matcher, PushCaptures(Matcher, Start, End));
			}
			lua_pushinteger(L, (Start - Source) + 1);
			// An exclusive 0-based end equals the inclusive 1-based one: "l+" in "hello" spans
			// offsets 2 to 4 and returns 3 and 4.
			lua_pushinteger(L, End - Source);
			return FinishCharging(Matcher, PushCaptures(Matcher, nullptr, nullptr) + 2);
		}
	} while (Start++ < Matcher.SourceEnd && !bAnchored);
	lua_pushnil(L);
	return FinishCharging(Matcher, 1);
}

// Lives in a userdata held as the closure's third upvalue, so progress survives between calls of
// the iterator. Offsets are kept instead of pointers.
struct FMatchIterator
{
	std::size_t Next = 0;
	// Offset of the end of the last match, so an empty match right after it is skipped.
	std::ptrdiff_t LastMatchEnd = -1;
};

// A leading '^' is not stripped here and matches a literal '^'. With "%a*" on "abc" the first call
// returns "abc"; the second finds only an empty match ending at 3 again, skips it and finishes.
int NextMatch(lua_State* L)
{
	std::size_t SourceLength = 0;
	std::size_t PatternLength = 0;
	const char* Source = lua_tolstring(L, lua_upvalueindex(1), &SourceLength);
	const char* Pattern = lua_tolstring(L, lua_upvalueindex(2), &PatternLength);
	FMatchIterator& Iterator = *static_cast<FMatchIterator*>(lua_touserdata(L, lua_upvalueindex(3)));
	if (Iterator.Next > SourceLength)
	{
		return 0;
	}
	FMatcher Matcher = MakeMatcher(L, Source, SourceLength, Pattern, PatternLength);
	for (const char* At = Source + Iterator.Next; At <= Matcher.SourceEnd; ++At)
	{
		Restart(Matcher);
		const char* End = Match(Matcher, At, Pattern);
		if (End != nullptr && End - Source != Iterator.LastMatchEnd)
		{
			Iterator.Next = static_cast<std::size_t>(End - Source);
			Iterator.LastMatchEnd = End - Source;
			return FinishCharging(Matcher, PushCaptures(Matcher, At, End));
		}
	}
	// One past the length marks the iterator as exhausted, so later calls return nothing at once.
	Iterator.Next = SourceLength + 1;
	return FinishCharging(Matcher, 0);
}

void AddReplacementText(FMatcher& Matcher, luaL_Buffer& Result, const char* Start, const char* End)
{
	lua_State* L = Matcher.L;
	std::size_t Length = 0;
	const char* Text = lua_tolstring(L, 3, &Length);
	CountSteps(Matcher, PriceBytes(Length));
	const char* TextEnd = Text + Length;
	while (Text < TextEnd)
	{
		const char* Percent =
		    static_cast<const char*>(std::memchr(Text, Escape, static_cast<std::size_t>(TextEnd - Text)));
		if (Percent == nullptr)
		{
			luaL_addlstring(&Result, Text, static_cast<std::size_t>(TextEnd - Text));
			return;
		}
		luaL_addlstring(&Result, Text, static_cast<std::size_t>(Percent - Text));
		const char* Code = Percent + 1;
		if (Code < TextEnd && *Code == Escape)
		{
			luaL_addchar(&Result, Escape);
		}
		else if (Code < TextEnd && *Code == '0')
		{
			luaL_addlstring(&Result, Start, static_cast<std::size_t>(End - Start));
		}
		else if (Code < TextEnd && std::isdigit(ToByte(*Code)))
		{
			// "%1" without any captures means the whole match, through the index 0 rule of
			// PushCapture.
			PushCapture(Matcher, *Code - '1', Start, End);
			luaL_addvalue(&Result);
		}
		else
		{
			luaL_error(L, "invalid use of '%c' in replacement string", Escape);
		}
		Text = Code + 1;
	}
}

// The buffer may keep a value of its own on the stack, so the replacement is addressed by its
// fixed index 3 and whatever is pushed here must be consumed again before returning.
void AddReplacement(FMatcher& Matcher, luaL_Buffer& Result, const char* Start, const char* End, int ReplacementType)
{
	lua_State* L = Matcher.L;
	if (ReplacementType == LUA_TFUNCTION)
	{
		lua_pushvalue(L, 3);
		const int Count = PushCaptures(Matcher, Start, End);
		// Called without a continuation, so the replacement function cannot yield.
		lua_call(L, Count, 1);
	}
	else if (ReplacementType == LUA_TTABLE)
	{
		PushCapture(Matcher, 0, Start, End);
		lua_gettable(L, 3);
	}
	else
	{
		AddReplacementText(Matcher, Result, Start, End);
		return;
	}
	// A nil or false result keeps the matched text unchanged, though the match still counts as a
	// replacement.
	if (!lua_toboolean(L, -1))
	{
		lua_pop(L, 1);
		luaL_addlstring(&Result, Start, static_cast<std::size_t>(End - Start));
	}
	else if (!lua_isstring(L, -1))
	{
		luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
	}
	else
	{
		// A number has raw length 0 and so costs the minimum of one step.
		CountSteps(Matcher, PriceBytes(lua_rawlen(L, -1)));
		luaL_addvalue(&Result);
	}
}
} // namespace

int FindInString(lua_State* L)
{
	return FindOrMatch(L, true);
}

int MatchInString(lua_State* L)
{
	return FindOrMatch(L, false);
}

int IterateMatchesInString(lua_State* L)
{
	std::size_t SourceLength = 0;
	luaL_checklstring(L, 1, &SourceLength);
	// Converts a number argument to a string in place, so the iterator later finds strings in its
	// upvalues.
	luaL_checkstring(L, 2);
	std::size_t Init = ReadStartPosition(luaL_optinteger(L, 3, 1), SourceLength) - 1;
	if (Init > SourceLength)
	{
		Init = SourceLength + 1;
	}
	// Leaves exactly subject and pattern, so with the userdata they become upvalues 1, 2 and 3 in
	// the order NextMatch reads them.
	lua_settop(L, 2);
	auto* Iterator = static_cast<FMatchIterator*>(lua_newuserdatauv(L, sizeof(FMatchIterator), 0));
	*Iterator = FMatchIterator{Init, -1};
	lua_pushcclosure(L, NextMatch, 3);
	return 1;
}

int ReplaceInString(lua_State* L)
{
	std::size_t SourceLength = 0;
	std::size_t PatternLength = 0;
	const char* Source = luaL_checklstring(L, 1, &SourceLength);
	const char* Pattern = luaL_checklstring(L, 2, &PatternLength);
	const int ReplacementType = lua_type(L, 3);
	// The default allows one match per position including the end, so it never cuts a replacement
	// short. Zero or a negative limit returns the subject unchanged with a count of 0.
	const lua_Integer MaxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(SourceLength) + 1);
	luaL_argexpected(L,
	                 ReplacementType == LUA_TNUMBER || ReplacementType == LUA_TSTRING ||
	                     ReplacementType == LUA_TFUNCTION || ReplacementType == LUA_TTABLE,
	                 3, "string/function/table");
	const bool bAnchored = PatternLength > 0 && *Pattern == '^';
	if (bAnchored)
	{
		++Pattern;
		--PatternLength;
	}
	FMatcher Matcher = MakeMatcher(L, Source, SourceLength, Pattern, PatternLength);
	luaL_Buffer Result;
	luaL_buffinit(L, &Result);
	const char* At = Source;
	const char* LastMatchEnd = nullptr;
	lua_Integer Count = 0;
	while (Count < MaxReplacements)
	{
		Restart(Matcher);
		const char* End = Match(Matcher, At, Pattern);
		// An empty match where the last one ended is ignored: replacing "%w*" in "abc" with "x"
		// gives "x" and 1, not "xx" and 2.
		if (End != nullptr && End != LastMatchEnd)
		{
			++Count;
			AddReplacement(Matcher, Result, At, End, ReplacementType);
			At = LastMatchEnd = End;
		}
		else if (At < Matcher.SourceEnd)
		{
			// Copying one character on a failed or ignored match guarantees progress, so the loop
			// ends even for patterns that match nothing.
			luaL_addchar(&Result, *At++);
		}
		else
		{
			break;
		}
		if (bAnchored)
		{
			break;
		}
	}
	// Whatever follows the last match, the limit or the single anchored attempt is copied
	// unchanged.
	const std::size_t Rest = static_cast<std::size_t>(Matcher.SourceEnd - At);
	CountSteps(Matcher, PriceBytes(Rest));
	luaL_addlstring(&Result, At, Rest);
	luaL_pushresult(&Result);
	lua_pushinteger(L, Count);
	return FinishCharging(Matcher, 2);
}
