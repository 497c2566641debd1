#pragma once

// One hexadecimal digit as text formats write it (JSON's \u escapes, a URI's %XX), in either
// letter case. Pure; any thread.

// The digit's value (0 to 15), or -1 for a character that is not a hex digit.
inline int ParseHexDigit(char Character)
{
	if (Character >= '0' && Character <= '9')
	{
		return Character - '0';
	}
	if (Character >= 'a' && Character <= 'f')
	{
		return Character - 'a' + 10;
	}
	if (Character >= 'A' && Character <= 'F')
	{
		return Character - 'A' + 10;
	}
	return -1;
}
