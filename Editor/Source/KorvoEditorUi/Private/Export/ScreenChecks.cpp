/*
 * Checks a project's screens for an export and puts what it finds into Result. CheckScreens makes
 * three passes. The first parses the screen files and fills Screens by name; the second looks up
 * the manifest's start screens in that map; the third compares the handlers each screen's widgets
 * send with the functions its Lua script defines. The passes can't be reordered, since the last
 * two need the full map.
 */
#include "ContentFiles.h"
#include "ExportFindings.h"

#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace
{
// FindHandlerDefinitions drops names with other endings, so an event type added to GetWidgetEvent
// needs its suffix here, or its handlers go unchecked.
constexpr std::string_view HandlerSuffixes[] = {"_OnClick", "_OnValue", "_OnToggle"};

std::size_t SkipSpaces(std::string_view Text, std::size_t At)
{
	while (At < Text.size() && IsLuaSpace(Text[At]))
	{
		++At;
	}
	return At;
}

std::size_t SkipWord(std::string_view Text, std::size_t At)
{
	while (At < Text.size() && IsWordCharacter(Text[At]))
	{
		++At;
	}
	return At;
}

// The handler names that "function Table.Name" or "function Table:Name" defines, where Name
// ends in _OnClick, _OnValue or _OnToggle. Linear.
std::set<std::string> FindHandlerDefinitions(std::string_view Text)
{
	std::set<std::string> Handlers;
	std::size_t Index = 0;
	while ((Index = Text.find("function", Index)) != std::string_view::npos)
	{
		Index += 8;
		std::size_t At = SkipSpaces(Text, Index);
		// At least one space must follow, which rules out "function(" and longer words such as
		// "functions".
		if (At == Index)
		{
			continue;
		}
		const std::size_t TableEnd = SkipWord(Text, At);
		if (TableEnd == At)
		{
			continue;
		}
		At = SkipSpaces(Text, TableEnd);
		if (At >= Text.size() || (Text[At] != '.' && Text[At] != ':'))
		{
			continue;
		}
		At = SkipSpaces(Text, At + 1);
		const std::size_t NameEnd = SkipWord(Text, At);
		// In "function Menu.Play_OnClick" the table ends at 13 and Name runs from 14 to 26. The
		// table's name is skipped without a comparison. A bare "_OnClick" doesn't count, as the
		// name must be longer than the suffix.
		const std::string_view Name = Text.substr(At, NameEnd - At);
		const bool bHandler =
		    std::any_of(std::begin(HandlerSuffixes), std::end(HandlerSuffixes),
		                [Name](std::string_view Suffix)
		                { return Name.size() > Suffix.size() && Name.substr(Name.size() - Suffix.size()) == Suffix; });
		if (bHandler)
		{
			Handlers.emplace(Name);
			Index = NameEnd;
		}
	}
	return Handlers;
}

// The default covers every other type, so the answer means something only for widgets that passed
// IsUiWidgetInteractive.
EUiEventType GetWidgetEvent(EUiWidgetType Type)
{
	switch (Type)
	{
	case EUiWidgetType::Button:
		return EUiEventType::Click;
	case EUiWidgetType::Slider:
		return EUiEventType::Value;
	default:
		return EUiEventType::Toggle;
	}
}
} // namespace

void CheckScreens(const std::filesystem::path& ContentDirectory, const FGameManifest& Manifest, FScreenMap& Screens,
                  FExportCheckResult& Result)
{
	for (const std::filesystem::path& File : ListScreenFiles(ContentDirectory))
	{
		const std::string Relative = File.lexically_relative(ContentDirectory).generic_string();
		TResult<FUiDocument> Document = ParseUiDocument(ReadText(File));
		if (!Document)
		{
			Add(Result, EExportSeverity::Error, "Screens",
			    "The screen " + Relative + " cannot be read: " + Document.Error, Relative, "");
			continue;
		}
		// Copied, because the document is moved into the map further down.
		const std::string Name = Document.Value.Name;
		// The first file with a name keeps it; a later one is reported and left out of the map, so
		// it gets no script check.
		if (const auto Found = Screens.find(Name); Found != Screens.end())
		{
			Add(Result, EExportSeverity::Error, "Screens",
			    "Two screens are named '" + Name + "' (" + Found->second.Path + " and " + Relative + ").", Relative,
			    "Rename one of them in the UI Editor.");
			continue;
		}
		Screens.emplace(Name, FScreenInfo{std::move(Document.Value), Relative});
	}

	for (const std::string& Start : Manifest.StartScreens)
	{
		// A screen whose file failed to parse isn't in the map either, so it counts as missing
		// here.
		if (Screens.count(Start) != 0)
		{
			continue;
		}
		std::string Message = "The start screen '" + Start + "' does not exist";
		if (Screens.empty())
		{
			Message += " (the project has no screens).";
		}
		else
		{
			Message += " (the screens are: ";
			for (auto It = Screens.begin(); It != Screens.end(); ++It)
			{
				Message += (It == Screens.begin() ? "" : ", ") + It->first;
			}
			Message += ").";
		}
		Add(Result, EExportSeverity::Error, "Screens", std::move(Message), "",
		    "Fix \"startScreens\" in Project.vandproj, or rename the screen in the UI Editor.");
	}

	for (const auto& [Name, Screen] : Screens)
	{
		const std::string ScriptPath = "Scripts/" + GetUiScreenScriptName(Name) + ".lua";
		std::vector<const FUiWidget*> Widgets;
		CollectUiWidgets(Screen.Document, Widgets);
		std::set<std::string> Expected;
		for (const FUiWidget* Widget : Widgets)
		{
			if (IsUiWidgetInteractive(Widget->Type))
			{
				Expected.insert(MakeUiHandlerName(Widget->Name, GetWidgetEvent(Widget->Type)));
			}
		}
		// A screen name is outside input: its script is looked for only inside Content.
		std::error_code Error;
		// With the error_code argument, a failing file query gives false instead of an exception,
		// and the screen is treated as having no script.
		const bool bHasScript =
		    IsSafeContentPath(ScriptPath) && std::filesystem::is_regular_file(ContentDirectory / ScriptPath, Error);
		if (!bHasScript)
		{
			if (!Expected.empty())
			{
				Add(Result, EExportSeverity::Note, "Screens",
				    "The screen '" + Name + "' has buttons or other controls but no script (" + ScriptPath +
				        "), so nothing happens when the player uses them.",
				    Screen.Path, "Double-click a widget in the UI Editor to write its function.");
			}
			continue;
		}
		for (const std::string& Handler :
		     FindHandlerDefinitions(BlankLuaComments(ReadText(ContentDirectory / ScriptPath))))
		{
			if (Expected.count(Handler) == 0)
			{
				Add(Result, EExportSeverity::Warning, "Screens",
				    ScriptPath + " defines '" + Handler + "', but no control of the screen '" + Name +
				        "' sends it, so it is never called.",
				    ScriptPath, "Rename the function to match the widget (a name with spaces uses _ instead).");
			}
		}
	}
}
