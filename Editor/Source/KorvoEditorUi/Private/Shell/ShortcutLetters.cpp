#include "KorvoEditorUi/Shell/ShortcutLetters.h"

#include <GLFW/glfw3.h>

namespace
{
constexpr int LetterCount = 26;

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
} // namespace

FShortcutLetters MakeUsShortcutLetters()
{
	FShortcutLetters Letters;
	for (int Letter = 0; Letter < LetterCount; ++Letter)
	{
		Letters.Keys[Letter] = GLFW_KEY_A + Letter;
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
	for (int Key = 0; Key <= GLFW_KEY_LAST; ++Key)
	{
		if (!IsPrintableKey(Key))
		{
			continue;
		}
		const int Letter = LetterOfName(NameOfKey(Key));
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
