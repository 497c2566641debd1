/*
 * Checks which physical key a shortcut goes with on different keyboard layouts. The first test
 * feeds MapShortcutLetters a function that names keys from a map, as GLFW would, and asks for
 * letters; the second takes ready mappings, mostly from shared layout tables, and asks for signs
 * as well. In both, a character goes with the key that types it, else with its US place if that is
 * free, else with GLFW_KEY_UNKNOWN. No window or real keyboard is involved.
 */
#include "KorvoEditorUi/Shell/ShortcutLetters.h"

#include "Shell/LayoutKeys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A layout as GLFW names its keys: the US names, with Changes put over them.
std::map<int, std::string> MakeLayout(const std::vector<std::pair<int, std::string>>& Changes)
{
	std::map<int, std::string> Names;
	for (int Key = GLFW_KEY_A; Key <= GLFW_KEY_Z; ++Key)
	{
		// Works because GLFW numbers its letter keys in sequence, as it does the digits:
		// GLFW_KEY_A + 2 gives "c".
		Names[Key] = std::string(1, static_cast<char>('a' + (Key - GLFW_KEY_A)));
	}
	for (int Key = GLFW_KEY_0; Key <= GLFW_KEY_9; ++Key)
	{
		Names[Key] = std::string(1, static_cast<char>('0' + (Key - GLFW_KEY_0)));
	}
	// Only these four signs get a name. Other sign keys, such as the period, stay out of the map
	// and are reported as having no name.
	for (const auto& [Key, Name] : std::vector<std::pair<int, std::string>>{
	         {GLFW_KEY_SEMICOLON, ";"}, {GLFW_KEY_COMMA, ","}, {GLFW_KEY_MINUS, "-"}, {GLFW_KEY_LEFT_BRACKET, "["}})
	{
		Names[Key] = Name;
	}
	// Goes last so that a change replaces the US name. A change cannot take a name away, which is
	// why the case without names uses an empty map instead.
	for (const auto& [Key, Name] : Changes)
	{
		Names[Key] = Name;
	}
	return Names;
}
} // namespace

TEST(ShortcutLetters, EachLetterGoesWithTheKeyTheLayoutGivesIt)
{
	struct FCase
	{
		const char* Name;
		std::map<int, std::string> Layout;
		// Letters and the keys expected for them.
		std::vector<std::pair<char, int>> Expected;
	};
	// In the German case the key at the US Y place is named "z", so Z expects GLFW_KEY_Y. Where
	// the Q key is named "a", two keys type that letter: A keeps its own US place, and Q gets no
	// key because its place now belongs to another letter. A Cyrillic name claims no Latin letter,
	// so there the US place holds.
	const FCase Cases[] = {
	    {"US QWERTY",
	     MakeLayout({}),
	     {{'Z', GLFW_KEY_Z}, {'Y', GLFW_KEY_Y}, {'A', GLFW_KEY_A}, {'S', GLFW_KEY_S}, {'m', GLFW_KEY_M}}},
	    {"German QWERTZ: Z and Y change places",
	     MakeLayout({{GLFW_KEY_Y, "z"}, {GLFW_KEY_Z, "y"}, {GLFW_KEY_SEMICOLON, "ö"}, {GLFW_KEY_LEFT_BRACKET, "ü"}}),
	     {{'Z', GLFW_KEY_Y}, {'Y', GLFW_KEY_Z}, {'S', GLFW_KEY_S}, {'Q', GLFW_KEY_Q}}},
	    {"French AZERTY: A and Q, Z and W change places, M moves right of L",
	     MakeLayout({{GLFW_KEY_A, "q"},
	                 {GLFW_KEY_Q, "a"},
	                 {GLFW_KEY_Z, "w"},
	                 {GLFW_KEY_W, "z"},
	                 {GLFW_KEY_SEMICOLON, "m"},
	                 {GLFW_KEY_M, ","},
	                 {GLFW_KEY_1, "&"}}),
	     {{'Z', GLFW_KEY_W},
	      {'W', GLFW_KEY_Z},
	      {'A', GLFW_KEY_Q},
	      {'Q', GLFW_KEY_A},
	      {'M', GLFW_KEY_SEMICOLON},
	      {'S', GLFW_KEY_S}}},
	    {"a Cyrillic layout names no Latin letter: every letter stays at its US place",
	     MakeLayout({{GLFW_KEY_Z, "я"}, {GLFW_KEY_Y, "н"}, {GLFW_KEY_S, "ы"}, {GLFW_KEY_Q, "й"}, {GLFW_KEY_A, "ф"}}),
	     {{'Z', GLFW_KEY_Z}, {'Y', GLFW_KEY_Y}, {'S', GLFW_KEY_S}, {'Q', GLFW_KEY_Q}}},
	    {"a letter the layout puts on no key, its US place given another letter",
	     MakeLayout({{GLFW_KEY_Q, "a"}}),
	     {{'Q', GLFW_KEY_UNKNOWN}, {'A', GLFW_KEY_A}}},
	    {"a layout without names (a dead key, a key GLFW cannot name)",
	     {},
	     {{'Z', GLFW_KEY_Z}, {'A', GLFW_KEY_A}, {'?', GLFW_KEY_UNKNOWN}}},
	};
	for (const FCase& Case : Cases)
	{
		const FShortcutLetters Letters = MapShortcutLetters(
		    [&](int GlfwKey) -> const char*
		    {
			    // The pointer leads into the string held by Case.Layout, which outlives the
			    // mapping call. Null stands for a key without a name, as glfwGetKeyName reports
			    // it.
			    const auto Found = Case.Layout.find(GlfwKey);
			    return Found == Case.Layout.end() ? nullptr : Found->second.c_str();
		    });
		for (const auto& [Letter, Key] : Case.Expected)
		{
			EXPECT_EQ(FindShortcutLetterKey(Letters, Letter), Key) << Case.Name << ": the letter " << Letter;
		}
	}
	const FShortcutLetters Us = MakeUsShortcutLetters();
	// Lower case finds the same key as upper case.
	EXPECT_EQ(FindShortcutLetterKey(Us, 'q'), GLFW_KEY_Q);
}

// Sign shortcuts go with the key that types the sign without Shift, on the layouts as GLFW names
// their keys; a sign typed only with Shift or AltGr stays at its US place unless a letter is
// there, and a letter that comes back to its US place takes it from a sign.
TEST(ShortcutLetters, EachSignGoesWithTheKeyTheLayoutTypesItOnAndALetterWinsItsKey)
{
	struct FCase
	{
		const char* Name;
		// Holds the finished mapping and not the layout, because the cases get theirs in different
		// ways.
		FShortcutLetters Letters;
		// Signs or letters and the keys expected for them.
		std::vector<std::pair<char, int>> Expected;
	};
	const auto Layout = [](std::vector<std::pair<int, const char*>> Changes)
	{
		return FLayoutKeys{"", std::move(Changes)}.GetLetters();
	};
	// Two characters may share a key: in German '-' is typed on the US slash key, while '/' needs
	// Shift and stays there too. With "q" on the period key and "é" on the Q key, '.' has neither
	// a key nor a free US place and becomes unknown. When no key types Q and its US key types ".",
	// Q takes that key back and '.' falls to its own US place.
	const FCase Cases[] = {
	    {"US",
	     UsLayoutKeys.GetLetters(),
	     {{'/', GLFW_KEY_SLASH},
	      {'.', GLFW_KEY_PERIOD},
	      {'=', GLFW_KEY_EQUAL},
	      {'-', GLFW_KEY_MINUS},
	      {'\'', GLFW_KEY_APOSTROPHE},
	      {'`', GLFW_KEY_GRAVE_ACCENT}}},
	    {"German: '-' right of '.', and '/', '=', '\'' and '`' only with Shift",
	     GermanLayoutKeys.GetLetters(),
	     {{'/', GLFW_KEY_SLASH},
	      {'.', GLFW_KEY_PERIOD},
	      {'=', GLFW_KEY_EQUAL},
	      {'-', GLFW_KEY_SLASH},
	      {'\'', GLFW_KEY_APOSTROPHE},
	      {'`', GLFW_KEY_GRAVE_ACCENT}}},
	    {"French: '-' and '\'' on the number row, '/' and '.' only with Shift",
	     FrenchLayoutKeys.GetLetters(),
	     {{'/', GLFW_KEY_SLASH},
	      {'.', GLFW_KEY_PERIOD},
	      {'=', GLFW_KEY_EQUAL},
	      {'-', GLFW_KEY_6},
	      {'\'', GLFW_KEY_4},
	      {'`', GLFW_KEY_GRAVE_ACCENT}}},
	    {"Dvorak: every sign elsewhere, V and Z at the US '.' and '/' places",
	     DvorakLayoutKeys.GetLetters(),
	     {{'/', GLFW_KEY_LEFT_BRACKET},
	      {'.', GLFW_KEY_E},
	      {'=', GLFW_KEY_RIGHT_BRACKET},
	      {'-', GLFW_KEY_APOSTROPHE},
	      {'\'', GLFW_KEY_Q},
	      {'`', GLFW_KEY_GRAVE_ACCENT},
	      {'V', GLFW_KEY_PERIOD},
	      {'Z', GLFW_KEY_SLASH}}},
	    {"Colemak: letters moved, every sign at its US place",
	     ColemakLayoutKeys.GetLetters(),
	     {{'/', GLFW_KEY_SLASH},
	      {'-', GLFW_KEY_MINUS},
	      {'R', GLFW_KEY_S},
	      {'F', GLFW_KEY_E},
	      {'E', GLFW_KEY_K},
	      {'P', GLFW_KEY_R}}},
	    {"Swiss German: '\'' right of 0, '-' right of '.', '=' and '/' only with Shift",
	     SwissGermanLayoutKeys.GetLetters(),
	     {{'/', GLFW_KEY_SLASH},
	      {'-', GLFW_KEY_SLASH},
	      {'\'', GLFW_KEY_MINUS},
	      {'=', GLFW_KEY_EQUAL},
	      {'`', GLFW_KEY_GRAVE_ACCENT},
	      {'Z', GLFW_KEY_Y}}},
	    {"a sign on no key, a letter at its US place",
	     Layout({{GLFW_KEY_PERIOD, "q"}, {GLFW_KEY_Q, "é"}}),
	     {{'.', GLFW_KEY_UNKNOWN}, {'Q', GLFW_KEY_PERIOD}}},
	    {"a letter on no key takes back its US place from the sign there",
	     Layout({{GLFW_KEY_Q, "."}, {GLFW_KEY_PERIOD, ","}, {GLFW_KEY_COMMA, "é"}}),
	     {{'Q', GLFW_KEY_Q}, {'.', GLFW_KEY_PERIOD}}},
	    {"a layout without names",
	     MapShortcutLetters([](int) { return nullptr; }),
	     {{'/', GLFW_KEY_SLASH}, {'`', GLFW_KEY_GRAVE_ACCENT}, {'+', GLFW_KEY_UNKNOWN}}},
	};
	for (const FCase& Case : Cases)
	{
		for (const auto& [Character, Key] : Case.Expected)
		{
			// Capitals are looked up as letters and everything else as a sign, so letters in the
			// tables above have to be upper case.
			const int Found = Character >= 'A' && Character <= 'Z' ? FindShortcutLetterKey(Case.Letters, Character)
			                                                       : FindShortcutSignKey(Case.Letters, Character);
			EXPECT_EQ(Found, Key) << Case.Name << ": " << Character;
		}
	}
	// The ready-made US mapping has to hold the signs as well as the letters.
	const FShortcutLetters Us = MakeUsShortcutLetters();
	EXPECT_EQ(FindShortcutSignKey(Us, '/'), GLFW_KEY_SLASH);
	EXPECT_EQ(FindShortcutSignKey(Us, '`'), GLFW_KEY_GRAVE_ACCENT);
}
