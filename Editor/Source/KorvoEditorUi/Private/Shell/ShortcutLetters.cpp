#include "KorvoEditorUi/Shell/ShortcutLetters.h"

#include <GLFW/glfw3.h>

namespace
{
constexpr int LetterCount = 26;
constexpr int SignCount = static_cast<int>(sizeof(ShortcutSigns) - 1);

// GLFW codes its printable keys by what they type on a US keyboard: a sign's US place is its
// character.
constexpr int UsPlaceOfSign(int Sign)
{
	return static_cast<unsigned char>(ShortcutSigns[Sign]);
}
static_assert(UsPlaceOfSign(0) == GLFW_KEY_SLASH && UsPlaceOfSign(SignCount - 1) == GLFW_KEY_GRAVE_ACCENT);

// The keys that can carry a letter on some layout: the printable ones.
bool IsPrintableKey(int GlfwKey)
{
	return (GlfwKey >= GLFW_KEY_SPACE && GlfwKey <= GLFW_KEY_GRAVE_ACCENT) || GlfwKey == GLFW_KEY_WORLD_1 ||
	       GlfwKey == GLFW_KEY_WORLD_2;
}

// The letter a key's name is, 0 to 25; -1 when the name is not one Latin letter.
int LetterOfName(const char* Name)
{
	if (Name == nullptr || Name[0] == '\0' || Name[1] != '\0')
	{
		return -1;
	}
	const char Letter = Name[0];
	if (Letter >= 'a' && Letter <= 'z')
	{
		return Letter - 'a';
	}
	if (Letter >= 'A' && Letter <= 'Z')
	{
		return Letter - 'A';
	}
	return -1;
}

// The sign of ShortcutSigns a key's name is, 0 on; -1 when the name is no such sign.
int SignOfName(const char* Name)
{
	if (Name == nullptr || Name[0] == '\0' || Name[1] != '\0')
	{
		return -1;
	}
	for (int Sign = 0; Sign < SignCount; ++Sign)
	{
		if (Name[0] == ShortcutSigns[Sign])
		{
			return Sign;
		}
	}
	return -1;
}
} // namespace

FShortcutLetters MakeUsShortcutLetters()
{
	FShortcutLetters Letters;
	for (int Letter = 0; Letter < LetterCount; ++Letter)
	{
		Letters.Keys[Letter] = GLFW_KEY_A + Letter;
	}
	for (int Sign = 0; Sign < SignCount; ++Sign)
	{
		Letters.SignKeys[Sign] = UsPlaceOfSign(Sign);
	}
	return Letters;
}

FShortcutLetters MapShortcutLetters(const std::function<const char*(int GlfwKey)>& NameOfKey)
{
	FShortcutLetters Letters;
	bool bNamesLetter[GLFW_KEY_LAST + 1] = {};
	for (int Letter = 0; Letter < LetterCount; ++Letter)
	{
		Letters.Keys[Letter] = GLFW_KEY_UNKNOWN;
	}
	for (int Sign = 0; Sign < SignCount; ++Sign)
	{
		Letters.SignKeys[Sign] = GLFW_KEY_UNKNOWN;
	}
	for (int Key = 0; Key <= GLFW_KEY_LAST; ++Key)
	{
		if (!IsPrintableKey(Key))
		{
			continue;
		}
		const char* Name = NameOfKey(Key);
		const int Letter = LetterOfName(Name);
		if (const int Sign = SignOfName(Name); Sign >= 0 && Letters.SignKeys[Sign] == GLFW_KEY_UNKNOWN)
		{
			Letters.SignKeys[Sign] = Key;
		}
		if (Letter < 0)
		{
			continue;
		}
		bNamesLetter[Key] = true;
		if (Letters.Keys[Letter] == GLFW_KEY_UNKNOWN)
		{
			Letters.Keys[Letter] = Key;
		}
	}
	for (int Letter = 0; Letter < LetterCount; ++Letter)
	{
		const int UsPlace = GLFW_KEY_A + Letter;
		if (Letters.Keys[Letter] == GLFW_KEY_UNKNOWN && !bNamesLetter[UsPlace])
		{
			Letters.Keys[Letter] = UsPlace;
		}
	}
	// A key that carries a letter shortcut is the letter's, also where the letter came back to
	// its US place.
	bool bLetterKey[GLFW_KEY_LAST + 1] = {};
	for (const int Key : Letters.Keys)
	{
		if (Key != GLFW_KEY_UNKNOWN)
		{
			bLetterKey[Key] = true;
		}
	}
	for (int Sign = 0; Sign < SignCount; ++Sign)
	{
		const int UsPlace = UsPlaceOfSign(Sign);
		if (Letters.SignKeys[Sign] == GLFW_KEY_UNKNOWN || bLetterKey[Letters.SignKeys[Sign]])
		{
			Letters.SignKeys[Sign] = bNamesLetter[UsPlace] || bLetterKey[UsPlace] ? GLFW_KEY_UNKNOWN : UsPlace;
		}
	}
	return Letters;
}

int FindShortcutLetterKey(const FShortcutLetters& Letters, char Letter)
{
	if (Letter >= 'a' && Letter <= 'z')
	{
		return Letters.Keys[Letter - 'a'];
	}
	if (Letter >= 'A' && Letter <= 'Z')
	{
		return Letters.Keys[Letter - 'A'];
	}
	return GLFW_KEY_UNKNOWN;
}

int FindShortcutSignKey(const FShortcutLetters& Letters, char Sign)
{
	for (int Index = 0; Index < SignCount; ++Index)
	{
		if (Sign == ShortcutSigns[Index])
		{
			return Letters.SignKeys[Index];
		}
	}
	return GLFW_KEY_UNKNOWN;
}
