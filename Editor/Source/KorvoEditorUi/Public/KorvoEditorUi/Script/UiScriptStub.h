#pragma once

// The convention that ties a screen to its Lua script: where the script lives, the text a
// new one starts with, and the handler function of one widget event, found or inserted
// before the line that returns the screen's table. Pure text functions; nothing touches disk.

#include "KorvoUI/UiSystem.h"

#include <cstdint>
#include <string>
#include <string_view>

struct FUiHandlerEdit
{
	std::string Text;
	// Where the caret goes: the start of the existing handler's line, or inside the new body.
	std::uint64_t Cursor = 0;
	bool bChanged = false;
	// False when the text has no "return <name>" line to insert before.
	bool bHasHandler = false;
};

// "Scripts/" + the screen's module name + ".lua", relative to the Content folder.
std::string GetUiScreenScriptPath(std::string_view ScreenName);

std::string MakeUiScreenScriptText(std::string_view ScreenName);

FUiHandlerEdit EnsureUiHandler(std::string_view Text, std::string_view WidgetName, EUiEventType Event);
