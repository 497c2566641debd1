/*
 * Walks the arguments once from left to right, testing the plain flags first and then the options
 * that take a value. IsValueOption is the shared list of value options: the parser asks it whether
 * to consume the next argument, and DescribeIgnoredArgument asks it which warning fits.
 */
#include "PlayerOptions.h"

#include <fmt/format.h>

namespace
{
bool IsValueOption(const std::string& Argument)
{
	return Argument == "--scene" || Argument == "--game" || Argument == "--ui" || Argument == "--environment" ||
	       Argument == "--nimbra";
}
} // namespace

std::string DescribeIgnoredArgument(const std::string& Argument)
{
	if (IsValueOption(Argument))
	{
		return fmt::format("Ignored '{}' at the end of the command line: it needs a value", Argument);
	}
	return fmt::format("Ignored '{}': the player has no such option (see the README for its options)", Argument);
}

TResult<FPlayerOptions> ParsePlayerOptions(std::span<const std::string> Arguments)
{
	FPlayerOptions Options;
	for (std::size_t Index = 0; Index < Arguments.size(); ++Index)
	{
		const std::string& Argument = Arguments[Index];
		if (Argument == "--smoke-test")
		{
			Options.bSmokeTest = true;
			continue;
		}
		if (Argument == "--no-audio")
		{
			Options.bNoAudio = true;
			continue;
		}
		if (Argument == "--verify")
		{
			Options.bVerify = true;
			continue;
		}
		if (Argument == "--timings")
		{
			Options.bTimings = true;
			continue;
		}
		const bool bTakesValue = IsValueOption(Argument);
		// An unknown option loses only itself: in "--sceen my.kmap" the second word is examined as
		// an argument of its own and ignored too.
		if (!bTakesValue || Index + 1 >= Arguments.size())
		{
			Options.Ignored.push_back(Argument);
			continue;
		}
		// Moving the index on keeps the value from being read as an option. A name added to
		// IsValueOption also needs its own branch below, or it falls through to the last one and
		// is parsed as a "--nimbra" choice.
		const std::string& Value = Arguments[++Index];
		if (Argument == "--scene")
		{
			Options.Scenes.push_back(Value);
		}
		else if (Argument == "--game")
		{
			Options.Game = Value;
		}
		else if (Argument == "--ui")
		{
			Options.Screens.push_back(Value);
		}
		else if (Argument == "--environment")
		{
			Options.Environment = Value;
		}
		else if (!ParseNimbraChoice(Value, Options.Nimbra))
		{
			return TResult<FPlayerOptions>::Failure(
			    fmt::format("--nimbra must be off, low, medium, high or ultra (not '{}')\n", Value));
		}
	}
	return TResult<FPlayerOptions>::Success(std::move(Options));
}
