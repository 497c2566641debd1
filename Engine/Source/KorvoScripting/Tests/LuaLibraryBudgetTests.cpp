/*
 * Checks that the sandbox's library functions behave like those of plain Lua, in results and in
 * error messages. Each case is a piece of Lua source that runs once in a fresh sandbox and once in
 * a fresh standard state. DescribeResults turns either outcome into one line of text, and the test
 * compares the two lines. No expected values are stored, so a new case needs only its source.
 */
#include "KorvoScripting/LuaState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>

using ::testing::HasSubstr;

namespace
{
// Every result as "type:text", or "error: " and the message without its traceback.
std::string DescribeResults(lua_State* L, int Base, int Status)
{
	// On failure Lua leaves the error value on top of the stack, for compile errors as well as
	// runtime errors, so one branch serves both.
	if (Status != LUA_OK)
	{
		// The type is checked first because lua_tostring gives null for a table or nil, which must
		// not reach std::string. An error value that is not a string is described by its type name
		// alone.
		std::string Message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : luaL_typename(L, -1);
		// Without a traceback, find returns npos and substr keeps the whole message, so both sides
		// compare on the message itself.
		Message = Message.substr(0, Message.find("\nstack traceback:"));
		lua_settop(L, Base);
		return "error: " + Message;
	}
	std::string Text;
	// Results start just above Base. A call that returns nothing leaves the text empty, which
	// differs from the "nil:nil" of a returned nil.
	for (int Index = Base + 1; Index <= lua_gettop(L); ++Index)
	{
		// The type is part of the text so that the number 1 and the string '1' do not compare
		// equal. For example, string.find('hello world', 'o w') becomes "number:5, number:7".
		Text += std::string(Index > Base + 1 ? ", " : "") + luaL_typename(L, Index) + ":";
		// Converts any value, honouring __tostring, and pushes the string as an extra stack slot.
		// Tables and functions print with their address, which differs between two states, so a
		// case should return something drawn from them, such as a joined string or a comparison.
		Text += luaL_tolstring(L, Index, nullptr);
		// Removes the converted string before the loop reads lua_gettop again; left there, it
		// would count as another result and the loop would keep growing its own range.
		lua_pop(L, 1);
	}
	// Drops the results so the caller's stack is as high as it was before the evaluation. The text
	// is already copied out of Lua's memory.
	lua_settop(L, Base);
	return Text;
}

// The library as Lua ships it, with nothing replaced.
std::string EvaluateInPlainLua(std::string_view Source)
{
	// The deleter closes the state on return, after DescribeResults has built its own std::string.
	const std::unique_ptr<lua_State, decltype(&lua_close)> State(luaL_newstate(), lua_close);
	lua_State* L = State.get();
	luaL_openlibs(L);
	// The chunk name must match the one in EvaluateInSandbox, since it appears as "case:" and a
	// line number in messages that carry a position. The leading '=' makes Lua use the name as it
	// stands.
	int Status = luaL_loadbufferx(L, Source.data(), Source.size(), "=case", "t");
	if (Status == LUA_OK)
	{
		// LUA_MULTRET keeps every result, so a difference in their number shows too:
		// string.gsub('abc', '', '-') must give both "-a-b-c-" and 4. The last 0 means no message
		// handler, so no traceback is added here.
		Status = lua_pcall(L, 0, LUA_MULTRET, 0);
	}
	return DescribeResults(L, 0, Status);
}

std::string EvaluateInSandbox(FLuaState& Lua, std::string_view Source)
{
	lua_State* L = Lua.Get();
	// The sandbox's stack is not assumed to be empty, so results are counted from its present
	// height.
	const int Base = lua_gettop(L);
	FStatus Status = Lua.Load(Source, "=case");
	if (Status)
	{
		Status = Lua.PCall(0, LUA_MULTRET);
	}
	// Reached by a failed Load as well as a failed PCall, because Status still holds the first
	// failure when the call was skipped.
	if (!Status)
	{
		// The error arrives as text in the status, so it is pushed back to where DescribeResults
		// expects it.
		lua_pushlstring(L, Status.Error.data(), Status.Error.size());
		// Stands for either kind of failure; DescribeResults only tells LUA_OK from the rest.
		return DescribeResults(L, Base, LUA_ERRRUN);
	}
	return DescribeResults(L, Base, LUA_OK);
}

// Ordinary calls, odd arguments and bad arguments of every function the sandbox replaces or
// wraps; each must come out exactly as it does from Lua's own library.
constexpr const char* LibraryCases[] = {
    // Patterns.
    "return string.find('hello world', 'o w')",
    "return string.find('hello', 'l+')",
    "return string.find('a.b', '.', 1, true)",
    "return string.find('a+b', '+', 1)",
    "return string.find('abc', 'b', -1)",
    "return string.find('abc', 'b', -10)",
    "return string.find('abc', '', 10)",
    "return string.find('abc', '', 4)",
    "return string.find('THE (quick) fox', '%((%a+)%)')",
    "return string.find(' a', '%f[%w]%w+')",
    "return string.find('a]', '[]]')",
    "return string.find('a^', '[^^]')",
    "return string.find('x-', '[a-]')",
    "return string.find('abc', '(b)(c)')",
    "return string.find(12345, 34)",
    "return string.match('  trim me  ', '^%s*(.-)%s*$')",
    "return string.match('key = value', '(%w+)%s*=%s*(%w+)')",
    "return string.match('hello', '()ll()')",
    "return string.match('f(a(b)c)d', '%b()')",
    "return string.match('aaab', 'a-b')",
    "return string.match('aaa', 'a-b')",
    "return string.match('2024-12-27', '(%d+)-(%d+)-(%d+)$')",
    "return string.match('abcabc', '(abc)%1')",
    "return string.match('x', '[%a-z]'), string.match('-', '[%a-z]')",
    "return string.match('a\\0b', '%z')",
    "return string.match('HELLO', '%U+'), string.match('hello', '%u')",
    "return string.match('CamelCaseName', '%u%l+', 2)",
    "return string.match('abc', '()', 4), string.match('abc', '()', 5)",
    "return string.match(' \\t\\n', '^%s+$'), string.match('0x1F', '^0x(%x+)$')",
    "return string.match('p.q', '%.'), string.match('a,b;c', '[%p]+')",
    "return string.gsub('hello world', '(%w+)', '<%1>')",
    "return string.gsub('abc', '', '-')",
    "return string.gsub('abc', '.-', '-')",
    "return string.gsub('abc', 'x*', '-')",
    "return string.gsub('abc', '%w', '%0%0', 2)",
    "return string.gsub('abc', 'b', '%%')",
    "return string.gsub('abc', '()b', '%1')",
    "return string.gsub('abc', 'b', '%1')",
    "return string.gsub('abc', 'b', 3)",
    "return string.gsub('$x $y', '%$(%w+)', {x = '1'})",
    "return string.gsub('abc', '%w', function(c) return c:upper() .. '.' end)",
    "return string.gsub('abc', '%w', function(c) if c == 'b' then return false end return 7 end)",
    "return string.gsub('aaa', '^a', 'X')",
    "return string.gsub('abc', '%f[%a]', '|')",
    "return string.gsub('one two  three', '%s+', ' ', 1)",
    "return ('x = 1, y = 2'):gsub('(%w+) = (%w+)', '%2 = %1')",
    "local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
    "return table.concat(t, ';')",
    "local t = {} for w in ('one two three'):gmatch('%a+', 5) do t[#t + 1] = w end return table.concat(t, ',')",
    "local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end return table.concat(t, ',')",
    "return ('abc'):gmatch('.', 5)()",
    "local n = 0 for w in ('^a^a'):gmatch('^a') do n = n + 1 end return n",
    "local t = {} for a, p in ('key=val'):gmatch('(%w)()') do t[#t + 1] = a .. p end return table.concat(t)",
    "return string.gsub('hello', '', 'x', 2), string.gsub('abc', '$', '!'), string.gsub('a b', '%s*', '_')",
    "return string.find('a\nb', '\n'), string.find('aXb', '%u'), string.find('', ''), string.find('', 'a')",
    "return string.match('[[x]]', '%[(%b[])%]'), string.match('if x then', '%f[%a]then%f[%A]')",
    "return string.find('a', '%1')",
    "return string.find('aa', '(a)%2')",
    "return string.find('a', '%b')",
    "return string.find('a', '%f')",
    "return string.find('a', ('()'):rep(33))",
    "return string.find(('a'):rep(300), ('a?'):rep(250))",
    "return string.find('a', '%')",
    "return string.find('a', '[a-')",
    "return string.find('a', '(a')",
    "return string.match('a', '(()')",
    "return string.match('a', 'a)')",
    "return string.gsub('abc', '(b)', '%2')",
    "return string.gsub('abc', 'b', '%x')",
    "return string.gsub('abc', 'b', '%')",
    "return string.gsub('abc', 'b', true)",
    "return string.gsub('abc', 'b')",
    "return string.gsub('abc', 'b', {b = {}})",
    "return string.gsub('abc', '%w', '%0', 2.5)",
    "return string.find('abc', {})",
    "return ('abc'):find({})",
    "return string.find()",
    // Copies and conversions.
    "return ('ab'):rep(3), ('ab'):rep(3, ', '), ('ab'):rep(0), ('ab'):rep(-1, 'x'), (''):rep(5, '')",
    "return ('x'):rep(1e10)",
    "return ('x'):rep()",
    "return string.rep()",
    "return ('x'):rep(2.5)",
    "return ('MiXeD 123'):upper(), ('MiXeD 123'):lower(), ('abc'):reverse(), (''):reverse()",
    "return string.upper(42), string.lower()",
    "return ('hello'):sub(2, -2), ('hello'):sub(-3), ('hello'):sub(0), ('hello'):sub(10), ('hello'):sub(3, 2)",
    "return ('hello'):sub(math.mininteger, math.maxinteger), ('hello'):sub(-100, 2)",
    "return ('hello'):sub()",
    "return ('hello'):byte(), ('hello'):byte(2, 4), ('hello'):byte(-1), ('hello'):byte(10), ('hello'):byte(1, 1e9)",
    "return ('a'):byte(-5), ('a'):byte(0), ('\0x'):byte(math.mininteger), ('hello'):byte(-2)",
    "return string.char(72, 105), string.char()",
    "return string.char(256)",
    "return string.char(72, 'x')",
    "return string.format('%d-%5.2f-%s-%q-%x', 42, 3.14159, 'txt', 'a\\nb', 255)",
    "return string.format('%s %s', 1, true), string.format('%10s|%-5d|', 'r', 7)",
    "return string.format('%d', 'x')",
    "return ('%d'):format('x')",
    "return string.format()",
    "return string.pack('i4', 7):len(), string.unpack('i4', string.pack('i4', 7)), string.packsize('i4i8')",
    "return string.pack('i4', 'x')",
    // Tables.
    "return table.concat({1, 2, 3}, ', '), table.concat({}, 'x'), table.concat({'a', 'b', 'c'}, '', 2, 3)",
    "return table.concat({1, {}, 3})",
    "return table.concat({}, 1, 2)",
    "return table.concat({'a'}, ',', 1, 3)",
    "return table.concat()",
    "local t = {5, 2, 8, 1} table.sort(t) return table.concat(t, ' ')",
    "local t = {5, 2, 8, 1} table.sort(t, function(a, b) return a > b end) return table.concat(t, ' ')",
    "local t = {'b', 'a'} table.sort(t) return t[1], t[2]",
    "return table.sort({3, 1, 'x'})",
    "return table.sort({1, 2}, 3)",
    "return table.sort()",
    "return table.unpack({1, 2, 3}), table.unpack({1, 2, 3}, 2), table.unpack({1, 2, 3}, 2, 3)",
    "return select('#', table.unpack({}, 1, 3))",
    "return table.unpack({}, 1, 1e7)",
    "local t = table.move({1, 2, 3}, 1, 3, 2) return table.concat(t, ',')",
    "return table.move({1, 2, 3}, 1, 3, 1, 'x')",
    "local t = {1, 2} table.insert(t, 3) table.insert(t, 1, 0) return table.concat(t, ',')",
    "return table.insert({1}, 5, 2)",
    "return table.insert({1}, 1, 2, 3)",
    "local t = {1, 2, 3} return table.remove(t), table.remove(t, 1), table.concat(t, ',')",
    "return table.remove({}), table.remove({}, 0)",
    "return table.remove({1}, 5)",
    // utf8.
    "return utf8.char(72, 228, 8364, 128512), utf8.char()",
    "return utf8.char(-1)",
    "return utf8.len('h\\xC3\\xA4llo'), utf8.len('h\\xC3\\xA4llo', 3), utf8.len('\\xFF'), utf8.len('abc', 5)",
    "return utf8.codepoint('h\\xC3\\xA4llo', 1, -1)",
    "return utf8.codepoint('abc', 4)",
    "return utf8.offset('h\\xC3\\xA4llo', 3), utf8.offset('h\\xC3\\xA4llo', -1), utf8.offset('abc', 0, 2)",
    "return utf8.offset('abc', 1, 10)",
    "local t = {} for p, c in utf8.codes('a\\xC3\\xA4') do t[#t + 1] = p .. ':' .. c end return table.concat(t, ' ')",
    // Base functions.
    "return tonumber('0x10'), tonumber('10', 2), tonumber('  12  '), tonumber('z', 36), tonumber('x')",
    "return tonumber()",
    "return tonumber('10', 99)",
    "return select('#', 1, 2, 3), select(2, 'a', 'b', 'c'), select(-1, 'a', 'b')",
    "return select(0)",
    "local t = setmetatable({}, {__index = function() return 1 end}) return t.x, getmetatable(t) ~= nil",
    "return setmetatable({}, nil) ~= nil",
    "return setmetatable(1, {})",
    "return setmetatable({}, 1)",
    "return setmetatable(setmetatable({}, {__metatable = 'locked'}), {})",
    "local f = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) return f(1), f(5)",
    "return coroutine.wrap(1)",
    "local f = coroutine.wrap(function() error('inside') end) return f()",
    "local f = coroutine.wrap(function() end) f() return f()",
};

class FLibraryCaseTest : public ::testing::TestWithParam<const char*>
{
};
} // namespace

// Error text is compared as strictly as results, so a replaced function has to keep the name and
// argument number Lua reports. That is why both string.find('abc', {}) and ('abc'):find({}) are
// listed: Lua does not count self in a method call, so the same bad pattern is argument 2 in the
// first and argument 1 in the second.
TEST_P(FLibraryCaseTest, GivesWhatLuaItselfGives)
{
	// A new sandbox for each case keeps globals or library changes of one case from reaching
	// another.
	const std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits{});
	ASSERT_NE(Lua, nullptr);
	EXPECT_EQ(EvaluateInSandbox(*Lua, GetParam()), EvaluateInPlainLua(GetParam()));
}

// Without a name generator the tests are numbered by position, so inserting a case renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Library, FLibraryCaseTest, ::testing::ValuesIn(LibraryCases));
