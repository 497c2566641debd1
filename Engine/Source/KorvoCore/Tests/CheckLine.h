#pragma once

// The whole standard-error line of a failed check in a given header, as a death-test
// pattern. The line number is matched as any number so headers can be laid out freely.

#include <string>
#include <string_view>

inline std::string EscapeForDeathTest(std::string_view Text)
{
	std::string Escaped;
	for (const char Character : Text)
	{
		if (std::string_view("\\^$.|?*+()[]{}").find(Character) != std::string_view::npos)
		{
			Escaped += '\\';
		}
		Escaped += Character;
	}
	return Escaped;
}

inline std::string MakeCheckLinePattern(std::string_view Condition, std::string_view HeaderName,
                                        std::string_view Message)
{
	return "^\\[Error\\] Assert: Check failed: " + EscapeForDeathTest(Condition) + " \\(.*/" +
	       EscapeForDeathTest(HeaderName) + ":[0-9]+\\) " + EscapeForDeathTest(Message) + "\n$";
}
