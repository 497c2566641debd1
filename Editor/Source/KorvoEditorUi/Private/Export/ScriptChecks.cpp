/*
 * Checks the top-level Lua scripts of a project for an export and adds the findings to Result.
 * CheckScripts adds each script to one script engine; a script that is accepted then goes through
 * two text searches, with its comments blanked. FindApiNames yields the korvo names to look up in
 * the script API, FindScreenCalls the names to look up in Screens, so Screens must be filled
 * beforehand. Both return offsets into the blanked text, which become line numbers in the
 * messages.
 */
#include "ContentFiles.h"
#include "ExportFindings.h"

#include "KorvoEditorUi/Script/ScriptApi.h"
#include "KorvoScripting/ScriptEngine.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace
{
struct FMatch
{
	std::size_t Offset = 0;
	std::string Text;
};

bool IsNameStart(char Character)
{
	return IsWordCharacter(Character) && !(Character >= '0' && Character <= '9');
}

// "korvo" followed by one or more ".name" parts, left to right without overlap. Linear.
std::vector<FMatch> FindApiNames(std::string_view Text)
{
	std::vector<FMatch> Matches;
	std::size_t Index = 0;
	while (Index + 5 < Text.size())
	{
		if (Text.compare(Index, 5, "korvo") != 0)
		{
			++Index;
			continue;
		}
		std::size_t End = Index + 5;
		// Each turn takes a dot and the first character of a name, then the rest: "korvo.ui.show("
		// moves End from 5 to 8 and then to 13. In "korvo..x" the second dot is no name start, so
		// nothing matches.
		while (End + 1 < Text.size() && Text[End] == '.' && IsNameStart(Text[End + 1]))
		{
			End += 2;
			while (End < Text.size() && IsWordCharacter(Text[End]))
			{
				++End;
			}
		}
		if (End == Index + 5)
		{
			++Index;
			continue;
		}
		Matches.push_back({Index, std::string(Text.substr(Index, End - Index))});
		Index = End;
	}
	return Matches;
}

// korvo.ui.show or korvo.ui.hide called with a quoted name first: the name.
std::vector<FMatch> FindScreenCalls(std::string_view Text)
{
	std::vector<FMatch> Matches;
	std::size_t Index = 0;
	while ((Index = Text.find("korvo.ui.", Index)) != std::string_view::npos)
	{
		const std::size_t Start = Index;
		// One step forward is enough to keep the search from finding the same place again after a
		// continue.
		Index += 1;
		std::size_t At = Start + 9;
		if (Text.compare(At, 4, "show") != 0 && Text.compare(At, 4, "hide") != 0)
		{
			continue;
		}
		At += 4;
		while (At < Text.size() && IsLuaSpace(Text[At]))
		{
			++At;
		}
		// Requiring the bracket also rejects longer names: in "korvo.ui.showAll(" an A follows
		// "show".
		if (At >= Text.size() || Text[At] != '(')
		{
			continue;
		}
		++At;
		while (At < Text.size() && IsLuaSpace(Text[At]))
		{
			++At;
		}
		if (At >= Text.size() || (Text[At] != '"' && Text[At] != '\''))
		{
			continue;
		}
		const std::size_t NameStart = At + 1;
		const std::size_t NameEnd = Text.find_first_of("\"'", NameStart);
		if (NameEnd == std::string_view::npos || NameEnd == NameStart)
		{
			continue;
		}
		Matches.push_back({Start, std::string(Text.substr(NameStart, NameEnd - NameStart))});
		Index = NameEnd + 1;
	}
	return Matches;
}

} // namespace

void CheckScripts(const std::filesystem::path& ContentDirectory, const FScreenMap& Screens, FExportCheckResult& Result)
{
	const std::vector<std::filesystem::path> Scripts = ListTopLevelScripts(ContentDirectory);
	if (Scripts.empty())
	{
		return;
	}
	FRegistry Registry;
	const FTypeRegistry Types;
	FLuaLimits Limits;
	Limits.MaxMemoryBytes = 67'108'864;
	Limits.MaxInstructionsPerCall = 5'000'000;
	FScriptEngine Engine(Registry, Types, Limits);

	bool bCallsQuit = false;
	for (const std::filesystem::path& Script : Scripts)
	{
		const std::string DisplayName = "Scripts/" + Script.filename().string();
		const std::string Text = ReadText(Script);
		// A script that the engine refuses is not searched, so a korvo.quit in it doesn't count
		// for the note at the end.
		if (FStatus Added = Engine.AddScript(Script.stem().string(), Text); !Added)
		{
			Add(Result, EExportSeverity::Error, "Scripts",
			    "The script " + DisplayName + " has an error: " + Added.Error, DisplayName,
			    "Open it in the Script Editor and fix the line it names.");
			continue;
		}
		const std::string Blanked = BlankLuaComments(Text);
		std::set<std::string> Reported;
		FLineCounter NameLines(Blanked);
		for (const FMatch& Name : FindApiNames(Blanked))
		{
			if (Name.Offset > 0)
			{
				// Drops matches inside a longer name or under another table, such as
				// "mykorvo.quit" and "game.korvo.quit".
				const char Before = Blanked[Name.Offset - 1];
				if (Before == '.' || IsWordCharacter(Before))
				{
					continue;
				}
			}
			if (Name.Text == "korvo.quit")
			{
				bCallsQuit = true;
			}
			// A name is inserted only when the API doesn't know it, so each unknown name is
			// reported once per script, at its first place.
			if (FindScriptApi(Name.Text) || !Reported.insert(Name.Text).second)
			{
				continue;
			}
			Add(Result, EExportSeverity::Warning, "Scripts",
			    DisplayName + " line " + NameLines.LineOf(Name.Offset) + ": '" + Name.Text +
			        "' is not part of the engine's script functions, so it will fail when it runs.",
			    DisplayName, "Check the spelling; the Script Editor suggests the real names.");
		}
		FLineCounter CallLines(Blanked);
		for (const FMatch& Call : FindScreenCalls(Blanked))
		{
			if (Screens.count(Call.Text) == 0)
			{
				Add(Result, EExportSeverity::Warning, "Scripts",
				    DisplayName + " line " + CallLines.LineOf(Call.Offset) + " shows or hides the screen '" +
				        Call.Text + "', which does not exist.",
				    DisplayName, "The screens are the .kui files in Content/UI; use the name of the screen.");
			}
		}
	}
	if (!bCallsQuit)
	{
		Add(Result, EExportSeverity::Note, "Scripts",
		    "No script calls korvo.quit(), so the player can only leave the game by closing its window.", "",
		    "A Quit button in the main menu can call korvo.quit().");
	}
}
