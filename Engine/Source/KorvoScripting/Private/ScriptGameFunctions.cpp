/*
 * Lets scripts choose the main camera, read input, pause the game and ask for scene changes.
 * Arguments are checked first and a bad one raises a Lua error; the work then goes to the engine
 * or registry found through GetEngine. GetInput may return null, and then reads answer as if
 * nothing were touched and a cursor request is dropped. Scene loads are handed to the engine as
 * requests.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"

#include "KorvoCore/SceneCamera.h"
#include "KorvoScripting/InputState.h"
#include "KorvoScripting/ScriptEngine.h"
#include "KorvoScripting/ScriptScenePath.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <optional>
#include <utility>

namespace
{
EInputKey ArgKey(lua_State* L, int Position)
{
	// Compares the exact type, because Lua would otherwise accept a number as a string and report
	// the odd name "1" as an unknown key.
	if (lua_type(L, Position) != LUA_TSTRING)
	{
		RaiseError(L,
		           fmt::format("bad argument #{}: a key name is expected (one of {})", Position, ListInputKeyNames()));
	}
	const std::string Name = ArgString(L, Position);
	const std::optional<EInputKey> Key = ParseInputKey(Name);
	if (!Key)
	{
		RaiseError(L, fmt::format("Unknown key '{}'. Keys: {}", Name, ListInputKeyNames()));
	}
	// Relies on RaiseError not returning, since Key is empty on that path.
	return *Key;
}

// Exactly a Lua boolean, with this Part's own message.
bool ArgSwitch(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TBOOLEAN)
	{
		RaiseError(L, "bad argument #1: true or false is expected");
	}
	return lua_toboolean(L, 1) != 0;
}

// Without an input state each key counts as up.
bool IsKeyDown(lua_State* L, EInputKey Key)
{
	const FInputState* Input = GetEngine(L).GetInput();
	return Input != nullptr && Input->IsDown(Key);
}
} // namespace

int CameraSetMain(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	// SetMainCamera refuses an entity it cannot use, which reaches the script as an error rather
	// than as a false result.
	if (!SetMainCamera(GetEngine(L).GetRegistry(), Entity))
	{
		RaiseError(L, "The entity has no Camera component");
	}
	return 0;
}

int CameraMain(lua_State* L)
{
	const FEntity Camera = FindMainCameraEntity(GetEngine(L).GetRegistry());
	if (Camera.IsNull())
	{
		lua_pushnil(L);
	}
	else
	{
		PushEntity(L, Camera);
	}
	return 1;
}

int InputDown(lua_State* L)
{
	const EInputKey Key = ArgKey(L, 1);
	lua_pushboolean(L, IsKeyDown(L, Key) ? 1 : 0);
	return 1;
}

int InputPressed(lua_State* L)
{
	const EInputKey Key = ArgKey(L, 1);
	const FInputState* Input = GetEngine(L).GetInput();
	// Uses WasPressed where InputDown uses IsDown; a missing input state gives false here too.
	lua_pushboolean(L, Input != nullptr && Input->WasPressed(Key) ? 1 : 0);
	return 1;
}

int InputAxis(lua_State* L)
{
	const EInputKey Negative = ArgKey(L, 1);
	const EInputKey Positive = ArgKey(L, 2);
	// Gives 1 for the positive key alone, -1 for the negative one alone, and 0 for neither or
	// both, since 1 - 1 cancels out.
	const int Value = (IsKeyDown(L, Positive) ? 1 : 0) - (IsKeyDown(L, Negative) ? 1 : 0);
	lua_pushinteger(L, static_cast<lua_Integer>(Value));
	return 1;
}

int InputMouseDelta(lua_State* L)
{
	const FInputState* Input = GetEngine(L).GetInput();
	// A default FMouseMotion stands in when there is no input state, so scripts still get two
	// numbers.
	const FMouseMotion Motion = Input != nullptr ? Input->GetMouseMotion() : FMouseMotion{};
	lua_pushnumber(L, static_cast<lua_Number>(Motion.DeltaX));
	lua_pushnumber(L, static_cast<lua_Number>(Motion.DeltaY));
	return 2;
}

int InputAnalog(lua_State* L)
{
	// The same exact type test as in ArgKey, with the axis names in the message.
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		RaiseError(L, fmt::format("bad argument #1: an axis name is expected (one of {})", ListInputAxisNames()));
	}
	const std::string Name = ArgString(L, 1);
	const std::optional<EInputAxis> Axis = ParseInputAxis(Name);
	if (!Axis)
	{
		RaiseError(L, fmt::format("Unknown axis '{}'. Axes: {}", Name, ListInputAxisNames()));
	}
	const FInputState* Input = GetEngine(L).GetInput();
	lua_pushnumber(L, static_cast<lua_Number>(Input != nullptr ? Input->GetAxis(*Axis) : 0.0f));
	return 1;
}

int InputSetCursorLocked(lua_State* L)
{
	// Read before the input state is looked up, so a wrong argument raises an error even when
	// there is no input to lock.
	const bool bLocked = ArgSwitch(L);
	if (FInputState* Input = GetEngine(L).GetInput())
	{
		Input->RequestCursorLock(bLocked);
	}
	return 0;
}

int InputCursorLocked(lua_State* L)
{
	const FInputState* Input = GetEngine(L).GetInput();
	lua_pushboolean(L, Input != nullptr && Input->IsCursorLockRequested() ? 1 : 0);
	return 1;
}

int GameSetPaused(lua_State* L)
{
	// ArgSwitch takes only true or false. A nil or 0 raises an error instead of being read by
	// Lua's rules, under which 0 counts as true.
	GetEngine(L).SetPaused(ArgSwitch(L));
	return 0;
}

int GameIsPaused(lua_State* L)
{
	lua_pushboolean(L, GetEngine(L).IsPaused() ? 1 : 0);
	return 1;
}

int SceneLoad(lua_State* L)
{
	std::string Path = ArgString(L, 1);
	FScriptEngine& Engine = GetEngine(L);
	// The scene that plays now was accepted when it started; only a new one is checked.
	if (Path.empty() || Path != Engine.GetCurrentScene())
	{
		RaiseIfFailed(L, ValidateScriptScenePath(Path, Engine.GetContentFolder()));
	}
	// Comes after the check, so a refused path never becomes a request. Path is moved from and
	// must not be used below.
	Engine.RequestSceneLoad(std::move(Path));
	return 0;
}

int SceneReload(lua_State* L)
{
	GetEngine(L).RequestSceneLoad(std::string());
	return 0;
}

int SceneCurrent(lua_State* L)
{
	const std::string& Scene = GetEngine(L).GetCurrentScene();
	lua_pushlstring(L, Scene.data(), Scene.size());
	return 1;
}
