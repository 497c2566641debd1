/*
 * Lets Lua scripts show and hide UI screens and read or change their widgets. Arguments are read
 * before the UI system is looked up, so a bad argument is an error even in a game that runs
 * without a UI. With no UI system, calls that change something do nothing, queries answer false or
 * an empty list, and widget getters return nil. Setters go through SetWidget and leave the name
 * check to the UI system's status; getters go through ArgUiWidget, which checks the names itself.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"

#include "KorvoCore/Log.h"
#include "KorvoScripting/ScriptEngine.h"
#include "KorvoUI/UiSystem.h"

#include <fmt/format.h>
#include <glm/vec4.hpp>
#include <lua.hpp>

#include <utility>

namespace
{
// Once per process: a game without screens would otherwise warn at every scene.
bool bWarned = false;

// Null when the engine has no UI system. The warning flag is shared by all callers, so only the
// first call that finds no UI writes to the log.
FUiSystem* FindUi(lua_State* L)
{
	FUiSystem* Ui = GetEngine(L).GetUiSystem();
	if (Ui == nullptr && !bWarned)
	{
		bWarned = true;
		FLog::Write(ELogVerbosity::Warning, "Script", "The user interface is not available: korvo.ui does nothing");
	}
	return Ui;
}

// Null means only that there is no UI system; an unknown screen or widget raises an error instead,
// so a getter can map null straight to nil.
FUiWidget* ArgUiWidget(lua_State* L)
{
	const std::string Screen = ArgString(L, 1);
	const std::string Widget = ArgString(L, 2);
	FUiSystem* Ui = FindUi(L);
	if (Ui == nullptr)
	{
		return nullptr;
	}
	if (Ui->FindScreen(Screen) == nullptr)
	{
		RaiseError(L, fmt::format("There is no UI screen '{}'", Screen));
	}
	FUiWidget* Found = Ui->FindWidget(Screen, Widget);
	if (Found == nullptr)
	{
		RaiseError(L, fmt::format("The UI screen '{}' has no widget '{}'", Screen, Widget));
	}
	return Found;
}

// The shared shape of the setters: names first, then the value, then the system (if any).
template <typename TValue, typename TRead, typename TSet> int SetWidget(lua_State* L, TRead&& Read, TSet&& Set)
{
	const std::string Screen = ArgString(L, 1);
	const std::string Widget = ArgString(L, 2);
	// Read fetches from stack index 3 on, behind the two names; with no UI the value is then
	// simply dropped.
	TValue Value = Read();
	if (FUiSystem* Ui = FindUi(L))
	{
		RaiseIfFailed(L, Set(*Ui, Screen, Widget, std::move(Value)));
	}
	return 0;
}

void PushBool(lua_State* L, bool bValue)
{
	lua_pushboolean(L, bValue ? 1 : 0);
}
} // namespace

int UiShow(lua_State* L)
{
	const std::string Screen = ArgString(L, 1);
	if (FUiSystem* Ui = FindUi(L))
	{
		RaiseIfFailed(L, Ui->Show(Screen));
	}
	return 0;
}

int UiHide(lua_State* L)
{
	const std::string Screen = ArgString(L, 1);
	if (FUiSystem* Ui = FindUi(L))
	{
		// Hide's result is discarded below, so this lookup is what turns an unknown screen into an
		// error.
		if (Ui->FindScreen(Screen) == nullptr)
		{
			RaiseError(L, fmt::format("There is no UI screen '{}'", Screen));
		}
		static_cast<void>(Ui->Hide(Screen));
	}
	return 0;
}

int UiHideAll(lua_State* L)
{
	if (FUiSystem* Ui = FindUi(L))
	{
		Ui->HideAll();
	}
	return 0;
}

int UiIsShown(lua_State* L)
{
	const std::string Screen = ArgString(L, 1);
	const FUiSystem* Ui = FindUi(L);
	PushBool(L, Ui != nullptr && Ui->IsShown(Screen));
	return 1;
}

int UiHasScreen(lua_State* L)
{
	const std::string Screen = ArgString(L, 1);
	const FUiSystem* Ui = FindUi(L);
	PushBool(L, Ui != nullptr && Ui->FindScreen(Screen) != nullptr);
	return 1;
}

int UiHasWidget(lua_State* L)
{
	const std::string Screen = ArgString(L, 1);
	const std::string Widget = ArgString(L, 2);
	FUiSystem* Ui = FindUi(L);
	// Unlike in the getters, an unknown screen or widget raises no error here, so a script can
	// probe before calling them.
	PushBool(L, Ui != nullptr && Ui->FindWidget(Screen, Widget) != nullptr);
	return 1;
}

int UiScreens(lua_State* L)
{
	const FUiSystem* Ui = FindUi(L);
	// The script gets a table even without a UI, so it can loop over the result without a nil
	// test.
	PushStringArray(L, Ui != nullptr ? Ui->GetScreenNames() : std::vector<std::string>());
	return 1;
}

int UiShownScreens(lua_State* L)
{
	const FUiSystem* Ui = FindUi(L);
	PushStringArray(L, Ui != nullptr ? Ui->GetShownScreens() : std::vector<std::string>());
	return 1;
}

int UiPointerOverUi(lua_State* L)
{
	const FUiSystem* Ui = FindUi(L);
	PushBool(L, Ui != nullptr && Ui->IsPointerOverUi());
	return 1;
}

int UiSetText(lua_State* L)
{
	return SetWidget<std::string>(
	    L, [L] { return ArgString(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, std::string Text)
	    { return Ui.SetWidgetText(Screen, Widget, std::move(Text)); });
}

int UiSetValue(lua_State* L)
{
	return SetWidget<float>(
	    L, [L] { return ArgFloat(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, float Value)
	    { return Ui.SetWidgetValue(Screen, Widget, Value); });
}

int UiSetVisible(lua_State* L)
{
	return SetWidget<bool>(
	    L, [L] { return ArgBool(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, bool bValue)
	    { return Ui.SetWidgetVisible(Screen, Widget, bValue); });
}

int UiSetEnabled(lua_State* L)
{
	return SetWidget<bool>(
	    L, [L] { return ArgBool(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, bool bValue)
	    { return Ui.SetWidgetEnabled(Screen, Widget, bValue); });
}

int UiSetChecked(lua_State* L)
{
	return SetWidget<bool>(
	    L, [L] { return ArgBool(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, bool bValue)
	    { return Ui.SetWidgetChecked(Screen, Widget, bValue); });
}

int UiSetColor(lua_State* L)
{
	return SetWidget<glm::vec4>(
	    L,
	    [L]
	    {
		    // Separate statements fix the reading order, which C++ leaves open for constructor
		    // arguments, so the leftmost bad channel is the one reported.
		    const float Red = ArgFloat(L, 3);
		    const float Green = ArgFloat(L, 4);
		    const float Blue = ArgFloat(L, 5);
		    // Alpha may be left out and is then 1: (1, 0, 0) gives (1, 0, 0, 1).
		    const float Alpha = IsArgumentGiven(L, 6) ? ArgFloat(L, 6) : 1.0f;
		    return glm::vec4(Red, Green, Blue, Alpha);
	    },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, const glm::vec4& Color)
	    { return Ui.SetWidgetColor(Screen, Widget, Color); });
}

int UiSetOpacity(lua_State* L)
{
	return SetWidget<float>(
	    L, [L] { return ArgFloat(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, float Value)
	    { return Ui.SetWidgetOpacity(Screen, Widget, Value); });
}

int UiSetImage(lua_State* L)
{
	return SetWidget<std::string>(
	    L, [L] { return ArgString(L, 3); },
	    [](FUiSystem& Ui, const std::string& Screen, const std::string& Widget, std::string Path)
	    { return Ui.SetWidgetImage(Screen, Widget, std::move(Path)); });
}

int UiGetText(lua_State* L)
{
	const FUiWidget* Widget = ArgUiWidget(L);
	if (Widget == nullptr)
	{
		lua_pushnil(L);
		return 1;
	}
	// The explicit size keeps text with embedded zero bytes whole. Lua makes its own copy, so the
	// widget pointer is not needed after this call.
	lua_pushlstring(L, Widget->Text.data(), Widget->Text.size());
	return 1;
}

int UiGetValue(lua_State* L)
{
	const FUiWidget* Widget = ArgUiWidget(L);
	if (Widget == nullptr)
	{
		lua_pushnil(L);
		return 1;
	}
	lua_pushnumber(L, static_cast<lua_Number>(Widget->Value));
	return 1;
}

int UiGetChecked(lua_State* L)
{
	const FUiWidget* Widget = ArgUiWidget(L);
	// Nil rather than false, so a script can tell a missing UI from an unchecked widget.
	if (Widget == nullptr)
	{
		lua_pushnil(L);
		return 1;
	}
	PushBool(L, Widget->Checked);
	return 1;
}
