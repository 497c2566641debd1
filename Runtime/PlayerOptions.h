#pragma once

// The player's command line. Each argument is compared whole with the option names; a value
// option takes the next argument whatever it holds; anything unrecognised is skipped, and kept
// so that the player can warn about a mistyped option instead of silently playing the demo.

#include "KorvoCore/NimbraSettings.h"
#include "KorvoCore/Result.h"

#include <span>
#include <string>
#include <vector>

struct FPlayerOptions
{
	std::string Game; // last "--game" wins
	std::vector<std::string> Scenes;
	std::vector<std::string> Screens; // "--ui"
	std::string Environment;          // last "--environment" wins
	FNimbraSettings Nimbra;
	bool bVerify = false;
	bool bTimings = false;
	bool bNoAudio = false;
	bool bSmokeTest = false;
	std::vector<std::string> Ignored; // unrecognised arguments and value options with no value, in order
};

// The warning the player logs for one ignored argument.
std::string DescribeIgnoredArgument(const std::string& Argument);

// Arguments after the program name. Fails only on a "--nimbra" value that is not a choice,
// with the line the player prints to standard error.
TResult<FPlayerOptions> ParsePlayerOptions(std::span<const std::string> Arguments);
