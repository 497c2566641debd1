#pragma once

// Scripts that try to hold the engine: endless work inside the virtual machine and inside library
// functions, memory grabs, finalizers and escapes from the sandbox. With the default limits each
// must stop with the error named here, and the state must serve the next call. The sandbox
// tests, the hostile-script benchmark and the Lua fuzz target's seeds share this table.

struct FHostileScript
{
	const char* Name;
	const char* Source;
	// Part of the message the failed call reports.
	const char* Error;
};

inline constexpr const char* BudgetError = "script exceeded the instruction budget";

inline constexpr FHostileScript HostileScripts[] = {
    {"EndlessLoop", "while true do end", BudgetError},
    {"EndlessLoopInsidePCall", "while true do pcall(function() while true do end end) end", BudgetError},
    // Lua frames outgrow the memory cap before Lua's own stack limit.
    {"DeepRecursion", "local function Deeper() return 1 + Deeper() end return Deeper()", "not enough memory"},
    {"DeepMetamethodRecursion", "return setmetatable({}, {__index = function(Self, Key) return Self[Key] end}).Key",
     "stack overflow"},
    {"MemoryGrowth", "local Kept, Block = {}, ('x'):rep(1 << 20) while true do Kept[#Kept + 1] = Block .. #Kept end",
     "not enough memory"},
    {"ErroringToString", "error(setmetatable({}, {__tostring = function() error('again') end}))", "again"},
    {"LoopingToString", "error(setmetatable({}, {__tostring = function() while true do end end}))", BudgetError},
    {"BinaryChunk", "\x1bLua\x54", "attempt to load a binary chunk"},
    {"RemovedLibrary", "return io.open('save.txt', 'w')", "attempt to index a nil value (global 'io')"},
    {"RemovedLoad", "return load('return 1')()", "attempt to call a nil value (global 'load')"},
    {"EmptyRepeatedForever", "for Round = 1, math.maxinteger do local Nothing = (''):rep(math.maxinteger) end",
     BudgetError},
    {"RepeatTooLarge", "return ('x'):rep(math.maxinteger)", "resulting string too large"},
    {"LargeRepeats", "while true do local Big = ('x'):rep(1 << 24) end", BudgetError},
    {"ExponentialFind", "return ('a'):rep(40):find(('a?'):rep(40) .. ('a'):rep(40))", BudgetError},
    {"QuadraticFind", "return ('a'):rep(1e5):find('.-b')", BudgetError},
    {"QuadraticPlainFind", "return ('a'):rep(1 << 20):find(('a'):rep(1 << 19) .. 'b', 1, true)", BudgetError},
    {"QuadraticMatches", "for Word in ('a'):rep(1e5):gmatch('a-b') do end", BudgetError},
    {"ReplaceLoop", "local Text = ('x'):rep(1 << 20) while true do Text:gsub('x', 'yy') end", BudgetError},
    {"UpperLoop", "local Text = ('x'):rep(1 << 20) while true do Text:upper() end", BudgetError},
    {"ReverseLoop", "local Text = ('x'):rep(1 << 20) while true do Text:reverse() end", BudgetError},
    {"FormatLoop", "local Text = ('x'):rep(1 << 20) while true do string.format('%s', Text) end", BudgetError},
    {"BytesLoop", "local Text = ('x'):rep(1 << 16) while true do Text:byte(1, -1) end", BudgetError},
    {"ConcatLoop",
     "local Parts = {} for Index = 1, 1e5 do Parts[Index] = 'abcdefgh' end "
     "while true do table.concat(Parts) end",
     BudgetError},
    {"SortLoop",
     "local Values = {} for Index = 1, 1e5 do Values[Index] = -Index end "
     "while true do table.sort(Values) end",
     BudgetError},
    {"MoveHugeRange", "table.move({}, 1, 1e15, 1)", BudgetError},
    {"Utf8LengthLoop", "local Text = ('x'):rep(1 << 20) while true do utf8.len(Text) end", BudgetError},
    {"CoroutineChurn", "while true do coroutine.wrap(function() end)() end", BudgetError},
    {"CoroutineLoop", "coroutine.wrap(function() while true do end end)()", BudgetError},
    {"CoroutinePingPong",
     "local Next = coroutine.wrap(function() while true do coroutine.yield() end end) "
     "while true do Next() end",
     BudgetError},
    {"LoopingFinalizer", "setmetatable({}, {__gc = function() while true do end end})",
     "a metatable with a __gc field is not allowed"},
    {"ConcatenationLoop", "local Big = ('x'):rep(1 << 23) while true do local Twice = Big .. Big end", BudgetError},
    {"ConcatenationLoopInCoroutine",
     "coroutine.wrap(function() local Big = ('x'):rep(1 << 23) while true do local Twice = Big .. Big end end)()",
     BudgetError},
};
