/*
 * Gives tests a keyboard layout as data and answers questions about it in both directions. A
 * layout stores only its differences from the US keyboard, and a lookup tries those first and then
 * falls back to one US table that all layouts share. The map of shortcut letters and the search
 * for a key by its label both go through that same lookup, so what a test feeds in as letters
 * agrees with the keys it presses. The layouts are constants, and an array of pointers lets a test
 * run over them.
 */
#pragma once

// The keyboard layouts the tests type on, as GLFW names their keys on X11: what each printable
// key types without Shift, read with setxkbmap under Xvfb (US, German, French, Dvorak, Colemak, Swiss German). A test
// gives the input queue a layout's letters, as the platform reads them at a key press, and
// presses the keys a user of that layout presses. Header only, like TimedInput.h.

#include "KorvoEditorUi/Shell/ShortcutLetters.h"

#include <GLFW/glfw3.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An aggregate, so a layout is written as a name and a list of pairs. GetName takes the first
// match, so a key listed twice would keep its first name.
struct FLayoutKeys
{
	const char* Name;
	// Each key GLFW names otherwise than on a US keyboard, with its name.
	std::vector<std::pair<int, const char*>> Changes;

	// GLFW's name of the key; null for a key that is not printable.
	const char* GetName(int GlfwKey) const
	{
		// The differences come first because the US table has an entry for these keys too. German
		// finds "z" for GLFW_KEY_Y here and never reaches the US "y".
		for (const auto& [Key, KeyName] : Changes)
		{
			if (Key == GlfwKey)
			{
				return KeyName;
			}
		}
		// Built once, on first use, and kept until the program ends, so the pointers returned from
		// it stay valid. It holds nothing of the layout at hand, which is why every layout can
		// share it.
		static const std::array<std::string, GLFW_KEY_LAST + 1> UsNames = []
		{
			std::array<std::string, GLFW_KEY_LAST + 1> Names;
			// GLFW numbers these keys by their US ASCII characters, with letters in upper case.
			// The name is what the key types without Shift, so GLFW_KEY_A, 65, becomes 97, "a".
			for (int Key = GLFW_KEY_SPACE; Key <= GLFW_KEY_GRAVE_ACCENT; ++Key)
			{
				Names[static_cast<std::size_t>(Key)] =
				    std::string(1, static_cast<char>(Key >= GLFW_KEY_A && Key <= GLFW_KEY_Z ? Key - 'A' + 'a' : Key));
			}
			// The extra key beside the left Shift on many European keyboards lies outside the
			// ASCII range, so the loop does not reach it.
			Names[GLFW_KEY_WORLD_1] = "<";
			return Names;
		}();
		// The range is tested before the table is read, because GLFW_KEY_UNKNOWN is -1. An empty
		// entry means the key has no name, which is reported as null and not as an empty string.
		return GlfwKey >= 0 && GlfwKey <= GLFW_KEY_LAST && !UsNames[static_cast<std::size_t>(GlfwKey)].empty()
		           ? UsNames[static_cast<std::size_t>(GlfwKey)].c_str()
		           : nullptr;
	}

	// The lambda refers to this object, so the names come from GetName with the layout's
	// differences applied.
	FShortcutLetters GetLetters() const
	{
		return MapShortcutLetters([this](int GlfwKey) { return GetName(GlfwKey); });
	}

	// The key the layout names Label ("z", "/"); GLFW_KEY_UNKNOWN when it names none so.
	int FindKey(std::string_view Label) const
	{
		// Goes upwards, so the lowest key code wins when two keys share a name: Colemak has "-" on
		// both GLFW_KEY_MINUS and GLFW_KEY_WORLD_1, and the first is returned.
		for (int Key = GLFW_KEY_SPACE; Key <= GLFW_KEY_WORLD_2; ++Key)
		{
			// Null has to be ruled out first, since a string_view cannot be compared with a null
			// pointer. The comparison is by whole text, so names of several bytes such as "ä" work
			// as well.
			if (const char* KeyName = GetName(Key); KeyName != nullptr && Label == KeyName)
			{
				return Key;
			}
		}
		return GLFW_KEY_UNKNOWN;
	}
};

// No differences, so each name comes from the shared table.
inline const FLayoutKeys UsLayoutKeys{"US", {}};
// Y and Z change places, and "-" moves to the US slash key: FindKey("-") passes GLFW_KEY_MINUS,
// which is named "ß" here, and returns GLFW_KEY_SLASH.
inline const FLayoutKeys GermanLayoutKeys{"German",
                                          {{GLFW_KEY_APOSTROPHE, "ä"},
                                           {GLFW_KEY_MINUS, "ß"},
                                           {GLFW_KEY_SLASH, "-"},
                                           {GLFW_KEY_SEMICOLON, "ö"},
                                           {GLFW_KEY_EQUAL, "´"},
                                           {GLFW_KEY_Y, "z"},
                                           {GLFW_KEY_Z, "y"},
                                           {GLFW_KEY_LEFT_BRACKET, "ü"},
                                           {GLFW_KEY_BACKSLASH, "#"},
                                           {GLFW_KEY_RIGHT_BRACKET, "+"},
                                           {GLFW_KEY_GRAVE_ACCENT, "^"}}};
// The digit row types signs without Shift, so no key is named "1" and FindKey("1") gives
// GLFW_KEY_UNKNOWN. A and Q change places, as do W and Z, and "m" sits on the US semicolon key.
inline const FLayoutKeys FrenchLayoutKeys{"French", {{GLFW_KEY_APOSTROPHE, "ù"},  {GLFW_KEY_COMMA, ";"},
                                                     {GLFW_KEY_MINUS, ")"},       {GLFW_KEY_PERIOD, ":"},
                                                     {GLFW_KEY_SLASH, "!"},       {GLFW_KEY_0, "à"},
                                                     {GLFW_KEY_1, "&"},           {GLFW_KEY_2, "é"},
                                                     {GLFW_KEY_3, "\""},          {GLFW_KEY_4, "'"},
                                                     {GLFW_KEY_5, "("},           {GLFW_KEY_6, "-"},
                                                     {GLFW_KEY_7, "è"},           {GLFW_KEY_8, "_"},
                                                     {GLFW_KEY_9, "ç"},           {GLFW_KEY_SEMICOLON, "m"},
                                                     {GLFW_KEY_A, "q"},           {GLFW_KEY_M, ","},
                                                     {GLFW_KEY_Q, "a"},           {GLFW_KEY_W, "z"},
                                                     {GLFW_KEY_Z, "w"},           {GLFW_KEY_LEFT_BRACKET, "^"},
                                                     {GLFW_KEY_BACKSLASH, "*"},   {GLFW_KEY_RIGHT_BRACKET, "$"},
                                                     {GLFW_KEY_GRAVE_ACCENT, "²"}}};
// Letters and punctuation trade keys here: "z" is on GLFW_KEY_SLASH and "/" on
// GLFW_KEY_LEFT_BRACKET. Code that expects letters only on GLFW_KEY_A to GLFW_KEY_Z fails on this
// layout.
inline const FLayoutKeys DvorakLayoutKeys{"Dvorak",
                                          {{GLFW_KEY_APOSTROPHE, "-"},
                                           {GLFW_KEY_COMMA, "w"},
                                           {GLFW_KEY_MINUS, "["},
                                           {GLFW_KEY_PERIOD, "v"},
                                           {GLFW_KEY_SLASH, "z"},
                                           {GLFW_KEY_SEMICOLON, "s"},
                                           {GLFW_KEY_EQUAL, "]"},
                                           {GLFW_KEY_B, "x"},
                                           {GLFW_KEY_C, "j"},
                                           {GLFW_KEY_D, "e"},
                                           {GLFW_KEY_E, "."},
                                           {GLFW_KEY_F, "u"},
                                           {GLFW_KEY_G, "i"},
                                           {GLFW_KEY_H, "d"},
                                           {GLFW_KEY_I, "c"},
                                           {GLFW_KEY_J, "h"},
                                           {GLFW_KEY_K, "t"},
                                           {GLFW_KEY_L, "n"},
                                           {GLFW_KEY_N, "b"},
                                           {GLFW_KEY_O, "r"},
                                           {GLFW_KEY_P, "l"},
                                           {GLFW_KEY_Q, "'"},
                                           {GLFW_KEY_R, "p"},
                                           {GLFW_KEY_S, "o"},
                                           {GLFW_KEY_T, "y"},
                                           {GLFW_KEY_U, "g"},
                                           {GLFW_KEY_V, "k"},
                                           {GLFW_KEY_W, ","},
                                           {GLFW_KEY_X, "q"},
                                           {GLFW_KEY_Y, "f"},
                                           {GLFW_KEY_Z, ";"},
                                           {GLFW_KEY_LEFT_BRACKET, "/"},
                                           {GLFW_KEY_RIGHT_BRACKET, "="}}};
// Z, X, C and V keep their US places, so shortcuts on them cannot tell this layout from the US
// one. "o" is on the semicolon key, and GLFW_KEY_P types ";".
inline const FLayoutKeys ColemakLayoutKeys{"Colemak",
                                           {{GLFW_KEY_SEMICOLON, "o"},
                                            {GLFW_KEY_D, "s"},
                                            {GLFW_KEY_E, "f"},
                                            {GLFW_KEY_F, "t"},
                                            {GLFW_KEY_G, "d"},
                                            {GLFW_KEY_I, "u"},
                                            {GLFW_KEY_J, "n"},
                                            {GLFW_KEY_K, "e"},
                                            {GLFW_KEY_L, "i"},
                                            {GLFW_KEY_N, "k"},
                                            {GLFW_KEY_O, "y"},
                                            {GLFW_KEY_P, ";"},
                                            {GLFW_KEY_R, "p"},
                                            {GLFW_KEY_S, "r"},
                                            {GLFW_KEY_T, "g"},
                                            {GLFW_KEY_U, "l"},
                                            {GLFW_KEY_Y, "j"},
                                            {GLFW_KEY_WORLD_1, "-"}}};
// Shares the Y and Z exchange and the umlauts with German, but differs in its signs: "'" is on
// GLFW_KEY_MINUS and "$" on GLFW_KEY_BACKSLASH.
inline const FLayoutKeys SwissGermanLayoutKeys{"Swiss German",
                                               {{GLFW_KEY_APOSTROPHE, "ä"},
                                                {GLFW_KEY_MINUS, "'"},
                                                {GLFW_KEY_SLASH, "-"},
                                                {GLFW_KEY_SEMICOLON, "ö"},
                                                {GLFW_KEY_EQUAL, "^"},
                                                {GLFW_KEY_Y, "z"},
                                                {GLFW_KEY_Z, "y"},
                                                {GLFW_KEY_LEFT_BRACKET, "ü"},
                                                {GLFW_KEY_BACKSLASH, "$"},
                                                {GLFW_KEY_RIGHT_BRACKET, "¨"},
                                                {GLFW_KEY_GRAVE_ACCENT, "§"}}};
// Holds pointers, so running over it copies no tables. A layout added above is left out of such
// loops until it is listed here.
inline const FLayoutKeys* const EveryLayoutKeys[] = {&UsLayoutKeys,     &GermanLayoutKeys,  &FrenchLayoutKeys,
                                                     &DvorakLayoutKeys, &ColemakLayoutKeys, &SwissGermanLayoutKeys};
