#pragma once

// The one sandboxed Lua 5.4 state in which game scripts run. A counting allocator caps the
// memory of the whole state, a count hook caps the instructions of every host call, and only
// the base, coroutine, table, string, utf8 and math libraries are open, without the functions
// that read files, compile text at run time, drive the collector or dump byte code.
// Every call from the host comes back as an FStatus; a Lua error never escapes to the caller.
// Host code touches the state only inside RunHostStep, so even a memory error or a script's
// own metamethod firing during a lookup ends as a message, never in Lua's panic handler.
// One thread only (the game loop's); no locks.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

struct lua_State;

struct FLuaLimits
{
	std::uint64_t MaxMemoryBytes = 67'108'864;
	std::int64_t MaxInstructionsPerCall = 5'000'000;
};

// The smallest memory cap that still fits the libraries.
inline constexpr std::uint64_t MinMemoryLimit = 262'144;
// Instructions between two budget checks, and so the smallest budget.
inline constexpr std::int32_t HookInterval = 1000;

class FLuaState
{
public:
	using FNativeFunction = int (*)(lua_State*);

	// Null after logging when Lua cannot make a state or the libraries do not fit the cap.
	// Limits below MinMemoryLimit or HookInterval are fatal checks.
	static std::unique_ptr<FLuaState> Create(const FLuaLimits& Limits);

	~FLuaState();
	FLuaState(const FLuaState&) = delete;
	FLuaState& operator=(const FLuaState&) = delete;

	lua_State* Get() const { return State; }

	// Compiles text only (byte code is refused); on success the function is left on the top.
	FStatus Load(std::string_view Source, const char* ChunkName);

	// Protected call of the function below the arguments on the top, with a full instruction
	// budget and a traceback appended to the error. Results stay on the stack on success;
	// nothing of the call stays on failure. Calling it while it runs is a fatal check.
	FStatus PCall(int ArgumentCount, int ResultCount);

	FStatus DoString(std::string_view Source, const char* ChunkName);

	// Runs a native function (no upvalues, no arguments, no results) as a protected call.
	FStatus CallNative(FNativeFunction Function);

	// Runs Step(lua_State*) inside one protected call with a full budget, so every push,
	// lookup or reference it makes may fail with a Lua error and still end as a failed status.
	// The step may leave values on the stack; they are dropped when it returns.
	template <typename TStep> FStatus RunHostStep(TStep&& Step)
	{
		using FStep = std::remove_reference_t<TStep>;
		return RunHostStepErased(&Step, [](void* Context, lua_State* L) { (*static_cast<FStep*>(Context))(L); });
	}

	// Inside a host step only: protected call of a script function like PCall (fresh budget,
	// traceback), reporting its failure as a status instead of ending the step.
	FStatus CallFromHostStep(int ArgumentCount, int ResultCount);

	std::uint64_t GetMemoryUsed() const;

	// The host pointer in the state's extra space; Lua copies it into every coroutine.
	void SetUserData(void* Pointer);
	static void* GetUserData(lua_State* L);

private:
	struct FImpl;
	using FErasedStep = void (*)(void* Context, lua_State* L);

	explicit FLuaState(std::unique_ptr<FImpl> InImpl);
	FStatus RunHostStepErased(void* Context, FErasedStep Step);
	FStatus CallWithHandler(int ArgumentCount, int ResultCount);
	void RefillBudget();

	std::unique_ptr<FImpl> Impl;
	lua_State* State = nullptr;
};
