/*
 * Lets scripts start animations, steer blends and read curve values on an entity's
 * FAnimationComponent. The functions write the component's fields or push values read from them;
 * they do not advance the animation themselves. A component plays either a clip or a blend space,
 * and a non-empty BlendSpace marks the second case. Functions that change state read their
 * arguments first, so a bad argument raises an error and leaves the component as it was.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Systems.h"
#include "KorvoScripting/ScriptEngine.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace
{
FAnimationComponent& RequireAnimation(lua_State* L, FEntity Entity)
{
	FRegistry& Registry = GetEngine(L).GetRegistry();
	// Liveness is tested before the lookup, so a stale handle ends in the same error as a missing
	// component.
	FAnimationComponent* Animation = Registry.IsAlive(Entity) ? Registry.TryGet<FAnimationComponent>(Entity) : nullptr;
	if (Animation == nullptr)
	{
		RaiseError(L, "The entity has no Animation component");
	}
	return *Animation;
}

// Loops unless the argument is false; no type check, so 0 and "" loop too.
bool ReadLoopFlag(lua_State* L, int Position)
{
	return !IsArgumentGiven(L, Position) || lua_toboolean(L, Position) != 0;
}

// Up to the first zero byte, as the component's text is shown elsewhere.
void PushComponentText(lua_State* L, const std::string& Text)
{
	lua_pushlstring(L, Text.data(), ::strnlen(Text.data(), Text.size()));
}
} // namespace

int AnimationPlay(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string Clip = ArgString(L, 2);
	const bool bLoop = ReadLoopFlag(L, 3);
	FAnimationComponent& Animation = RequireAnimation(L, Entity);
	// Repeating the call for a clip that is already playing does not rewind it, so a script may
	// call this every frame. After a blend space the clip restarts even if its name is unchanged,
	// because Clip keeps its old value while a blend plays.
	if (Animation.Clip != Clip || !Animation.BlendSpace.empty() || !Animation.bPlaying)
	{
		Animation.Clip = Clip;
		Animation.BlendSpace.clear();
		Animation.Time = 0.0f;
		Animation.bPlaying = true;
	}
	// Set outside the condition, so a repeated call can change looping without a restart.
	Animation.bLoop = bLoop;
	return 0;
}

int AnimationCurrent(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	PushComponentText(L, RequireAnimation(L, Entity).Clip);
	return 1;
}

int AnimationPlayBlend(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string BlendSpace = ArgString(L, 2);
	const bool bLoop = ReadLoopFlag(L, 3);
	FAnimationComponent& Animation = RequireAnimation(L, Entity);
	// An empty name would make the component look as if it were playing a clip.
	if (BlendSpace.empty())
	{
		RaiseError(L, "The name of the blend space is empty (use korvo.animation.play to play a clip)");
	}
	if (Animation.BlendSpace != BlendSpace || !Animation.bPlaying)
	{
		// Clip, BlendX and BlendY are left alone; the coordinates come from AnimationSetBlend and
		// carry over to the new blend space.
		Animation.BlendSpace = BlendSpace;
		Animation.Time = 0.0f;
		Animation.bPlaying = true;
	}
	Animation.bLoop = bLoop;
	return 0;
}

int AnimationSetBlend(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const float X = ArgFloat(L, 2);
	FAnimationComponent& Animation = RequireAnimation(L, Entity);
	// Read before BlendX is written, so a bad y does not leave a half-made change. Without a y the
	// old BlendY stays.
	const std::optional<float> Y = IsArgumentGiven(L, 3) ? std::optional<float>(ArgFloat(L, 3)) : std::nullopt;
	Animation.BlendX = X;
	if (Y)
	{
		Animation.BlendY = *Y;
	}
	return 0;
}

int AnimationCurrentBlend(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const FAnimationComponent& Animation = RequireAnimation(L, Entity);
	PushComponentText(L, Animation.BlendSpace);
	lua_pushnumber(L, static_cast<lua_Number>(Animation.BlendX));
	lua_pushnumber(L, static_cast<lua_Number>(Animation.BlendY));
	return 3;
}

int AnimationGetCurve(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string Name = ArgString(L, 2);
	const std::optional<float> Value = FindAnimationCurveValue(RequireAnimation(L, Entity), Name);
	// A curve whose value is 0 counts as found. The script's third argument, of whatever type, is
	// returned just when there is no such curve.
	if (Value)
	{
		lua_pushnumber(L, static_cast<lua_Number>(*Value));
	}
	else if (IsArgumentGiven(L, 3))
	{
		lua_pushvalue(L, 3);
	}
	else
	{
		lua_pushnil(L);
	}
	return 1;
}

int AnimationGetCurves(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const FAnimationComponent& Animation = RequireAnimation(L, Entity);
	// The size is a hint for Lua, clamped because lua_createtable takes an int.
	lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(Animation.CurveValues.size(), INT_MAX)));
	for (const FAnimationCurveValue& Curve : Animation.CurveValues)
	{
		lua_pushlstring(L, Curve.Name.data(), Curve.Name.size());
		lua_pushnumber(L, static_cast<lua_Number>(Curve.Value));
		// Takes the key and value off and leaves the table on top. If two curves share a name, the
		// later value wins.
		lua_rawset(L, -3);
	}
	return 1;
}
