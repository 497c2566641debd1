/*
 * Gives scripts control of sounds through the engine's FAudioEngine, which may be absent.
 * Arguments are checked before the audio engine is looked up, so a script with a wrong call fails
 * the same way with or without sound. Without an audio engine the functions log one warning and
 * return a harmless result: false, 0, nothing, or nil with a message. AudioPlay returns the sound
 * id that the functions for a single sound take back as their first argument.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/Log.h"
#include "KorvoScripting/ScriptEngine.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <array>
#include <string_view>

namespace
{
// Once per process, not per engine: a game without sound would otherwise warn at every scene.
bool bWarned = false;

// Every option that ReadPlayOptions reads must be listed here, or RejectUnknownOptions refuses it;
// the error text there repeats the names by hand.
constexpr std::array<std::string_view, 8> OptionNames = {"volume", "pitch",    "pan",          "loop",
                                                         "stream", "position", "min_distance", "max_distance"};

FAudioEngine* FindAudio(lua_State* L)
{
	FAudioEngine* Audio = GetEngine(L).GetAudioEngine();
	if (Audio == nullptr && !bWarned)
	{
		bWarned = true;
		FLog::Write(ELogVerbosity::Warning, "Script", "Audio is not available: korvo.audio does nothing");
	}
	return Audio;
}

std::uint32_t ArgSound(lua_State* L, int Position)
{
	int bExact = 0;
	const lua_Integer Id = lua_type(L, Position) == LUA_TNUMBER ? lua_tointegerx(L, Position, &bExact) : 0;
	// The upper bound keeps the cast below from wrapping: 4294967296 would otherwise turn into id
	// 0.
	if (!bExact || Id < 0 || Id > static_cast<lua_Integer>(UINT32_MAX))
	{
		RaiseError(L, fmt::format("bad argument #{}: expected a sound id (from korvo.audio.play)", Position));
	}
	return static_cast<std::uint32_t>(Id);
}

// Table must be an absolute index, because the loop pushes keys and values above it. The walk
// covers the table's own entries, not inherited ones.
void RejectUnknownOptions(lua_State* L, int Table)
{
	lua_pushnil(L);
	while (lua_next(L, Table) != 0)
	{
		bool bKnown = false;
		std::string Name = "(not a name)";
		// Text is taken from string keys alone: lua_tolstring would convert a number key in place
		// and confuse lua_next.
		if (lua_type(L, -2) == LUA_TSTRING)
		{
			std::size_t Length = 0;
			const char* Bytes = lua_tolstring(L, -2, &Length);
			Name.assign(Bytes, Length);
			for (const std::string_view Known : OptionNames)
			{
				bKnown = bKnown || Known == Name;
			}
		}
		if (!bKnown)
		{
			RaiseError(L, fmt::format("bad option '{}': the options are volume, pitch, pan, loop, stream, position, "
			                          "min_distance, max_distance",
			                          Name));
		}
		// Drops the value and keeps the key, from which lua_next finds the next entry.
		lua_pop(L, 1);
	}
}

// Reads through metatables, as an options table may inherit its values.
bool ReadOption(lua_State* L, int Table, const char* Name, EFieldType Type, FFieldValue& Out)
{
	lua_getfield(L, Table, Name);
	if (lua_isnil(L, -1))
	{
		// A missing option leaves Out untouched and returns false, so the caller keeps its
		// default.
		lua_pop(L, 1);
		return false;
	}
	const FStatus Read = ReadFieldValue(L, -1, Type, Out);
	if (!Read)
	{
		RaiseError(L, fmt::format("bad option '{}': {}", Name, Read.Error));
	}
	lua_pop(L, 1);
	return true;
}

void ReadFloatOption(lua_State* L, int Table, const char* Name, float& Out)
{
	// ReadOption works on a variant, so Out is written just after a successful read and otherwise
	// keeps its default.
	FFieldValue Value = Out;
	if (ReadOption(L, Table, Name, EFieldType::Float, Value))
	{
		Out = std::get<float>(Value);
	}
}

void ReadBoolOption(lua_State* L, int Table, const char* Name, bool& Out)
{
	FFieldValue Value = Out;
	if (ReadOption(L, Table, Name, EFieldType::Bool, Value))
	{
		Out = std::get<bool>(Value);
	}
}

FPlayParams ReadPlayOptions(lua_State* L, int Table)
{
	FPlayParams Params;
	if (!lua_istable(L, Table))
	{
		RaiseError(L, fmt::format("bad argument #2: expected an options table, got {}", luaL_typename(L, Table)));
	}
	// Runs before any option is read, so a misspelt name such as "volum" raises an error instead
	// of silently leaving the default.
	RejectUnknownOptions(L, Table);
	ReadFloatOption(L, Table, "volume", Params.Volume);
	ReadFloatOption(L, Table, "pitch", Params.Pitch);
	ReadFloatOption(L, Table, "pan", Params.Pan);
	ReadBoolOption(L, Table, "loop", Params.bLoop);
	ReadBoolOption(L, Table, "stream", Params.bStream);
	ReadFloatOption(L, Table, "min_distance", Params.MinDistance);
	ReadFloatOption(L, Table, "max_distance", Params.MaxDistance);
	FFieldValue Position = Params.Position;
	if (ReadOption(L, Table, "position", EFieldType::Vec3, Position))
	{
		Params.Position = std::get<glm::vec3>(Position);
		// Giving a position is what makes the sound spatial here; min_distance and max_distance
		// alone do not.
		Params.bSpatial = true;
	}
	return Params;
}
} // namespace

int AudioPlay(lua_State* L)
{
	const std::string Path = ArgString(L, 1);
	// An explicit nil counts as no options, so the defaults of FPlayParams apply.
	const FPlayParams Params = IsArgumentGiven(L, 2) ? ReadPlayOptions(L, 2) : FPlayParams{};
	FAudioEngine* Audio = FindAudio(L);
	if (Audio == nullptr)
	{
		lua_pushnil(L);
		lua_pushliteral(L, "Audio is not available");
		return 2;
	}
	const TResult<std::uint32_t> Played = Audio->Play(Path, Params);
	if (!Played)
	{
		// A sound that cannot be played is returned as nil and a message, which the script can
		// handle; wrong arguments raise an error instead.
		lua_pushnil(L);
		lua_pushlstring(L, Played.Error.data(), Played.Error.size());
		return 2;
	}
	lua_pushinteger(L, static_cast<lua_Integer>(Played.Value));
	return 1;
}

int AudioStop(lua_State* L)
{
	const std::uint32_t Id = ArgSound(L, 1);
	FAudioEngine* Audio = FindAudio(L);
	// The null test comes first, so Stop is not reached without an audio engine and the script
	// gets false.
	lua_pushboolean(L, Audio != nullptr && Audio->Stop(Id) ? 1 : 0);
	return 1;
}

int AudioStopAll(lua_State* L)
{
	if (FAudioEngine* Audio = FindAudio(L))
	{
		Audio->StopAll();
	}
	return 0;
}

int AudioIsPlaying(lua_State* L)
{
	const std::uint32_t Id = ArgSound(L, 1);
	const FAudioEngine* Audio = FindAudio(L);
	lua_pushboolean(L, Audio != nullptr && Audio->IsPlaying(Id) ? 1 : 0);
	return 1;
}

int AudioSetVolume(lua_State* L)
{
	const std::uint32_t Id = ArgSound(L, 1);
	// ArgFloat guarantees a finite number but sets no range, so a negative volume reaches the
	// audio engine.
	const float Volume = ArgFloat(L, 2);
	FAudioEngine* Audio = FindAudio(L);
	lua_pushboolean(L, Audio != nullptr && Audio->SetVolume(Id, Volume) ? 1 : 0);
	return 1;
}

int AudioSetPitch(lua_State* L)
{
	const std::uint32_t Id = ArgSound(L, 1);
	const float Pitch = ArgFloat(L, 2);
	FAudioEngine* Audio = FindAudio(L);
	lua_pushboolean(L, Audio != nullptr && Audio->SetPitch(Id, Pitch) ? 1 : 0);
	return 1;
}

int AudioSetPosition(lua_State* L)
{
	const std::uint32_t Id = ArgSound(L, 1);
	const glm::vec3 Position = ArgVec3(L, 2);
	FAudioEngine* Audio = FindAudio(L);
	lua_pushboolean(L, Audio != nullptr && Audio->SetPosition(Id, Position) ? 1 : 0);
	return 1;
}

int AudioSetMasterVolume(lua_State* L)
{
	const float Volume = ArgFloat(L, 1);
	// Both ends are allowed, so 0 and 10 pass and 10.5 raises an error, even when there is no
	// audio engine.
	if (!(Volume >= 0.0f && Volume <= 10.0f))
	{
		RaiseError(L, "bad argument #1: the master volume must be from 0 to 10");
	}
	if (FAudioEngine* Audio = FindAudio(L))
	{
		Audio->SetMasterVolume(Volume);
	}
	return 0;
}

int AudioGetMasterVolume(lua_State* L)
{
	const FAudioEngine* Audio = FindAudio(L);
	lua_pushnumber(L, static_cast<lua_Number>(Audio != nullptr ? Audio->GetMasterVolume() : 0.0f));
	return 1;
}
