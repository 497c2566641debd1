#pragma once

// What the Lua state builds around the library: the counting allocator, the instruction
// budget hook and the sandboxed library set. Private to the scripting module.

#include <cstddef>
#include <cstdint>

struct lua_State;
struct lua_Debug;

// The allocator's bookkeeping; its address is Lua's allocator user pointer for the life of
// the state, so the hook and the safe pcall reach the budget from any coroutine.
struct FAllocState
{
	std::uint64_t UsedBytes = 0;
	std::uint64_t MaxBytes = 0;
	std::int64_t InstructionBudget = 0;
	std::int64_t InstructionsLeft = 0;
	// The thread running script code, whose hook an allocation that spends the budget brings
	// forward: the main thread, or the coroutine a resumer is running. Null until the state exists.
	lua_State* RunningThread = nullptr;
};

// Lua's allocation function over FAllocState; refuses any growth past MaxBytes.
void* AllocateCounted(void* User, void* Block, std::size_t OldSize, std::size_t NewSize);

// Count hook, run every HookInterval instructions (or at once after an allocation spent the
// budget); raises once the budget is spent.
void BudgetHook(lua_State* L, lua_Debug* Debug);

FAllocState& GetAllocState(lua_State* L);

// Work of library functions that the virtual machine does not count (scanning, copying and
// matching inside one call) is charged to the same budget, so a call that asks for too much
// stops like an endless loop instead of running for minutes.
// Bytes a library function may scan or copy for the price of one instruction.
inline constexpr std::int64_t BytesPerInstruction = 16;
// Bytes the state may allocate for the price of one instruction.
inline constexpr std::uint64_t AllocatedBytesPerInstruction = 64;

// Takes Instructions from the budget of the running call and raises the budget error once it is
// spent. Saturates instead of overflowing, so a cost computed from a script's numbers is safe.
void ChargeBudget(lua_State* L, std::int64_t Instructions);

// The price of scanning or copying Bytes bytes: at least one instruction.
std::int64_t PriceBytes(std::uint64_t Bytes);

// Native function: opens the safe libraries and removes what scripts must not reach.
int OpenSandbox(lua_State* L);
