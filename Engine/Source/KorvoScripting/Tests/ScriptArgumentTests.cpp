/*
 * Tests the conversions between Lua values and engine types in both directions. ReadFieldValue
 * gets each value straight from an evaluated expression, the Arg functions are reached through
 * CallReader as a script would reach them, and the Push functions are checked by a script that
 * inspects the globals they filled. All of it runs inside RunHostStep, where CallFromHostStep
 * leaves the value on top of the stack. The tables of cases pair a Lua expression with the exact
 * value or message expected.
 */
#include "ScriptArguments.h"

#include "KorvoScripting/LuaState.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cfloat>
#include <memory>
#include <string>
#include <string_view>

namespace
{
class FArgumentTest : public ::testing::Test
{
protected:
	// A constructor cannot use ASSERT_NE, so the null check is made later, in WithValue or in the
	// test itself.
	FArgumentTest() : Lua(FLuaState::Create(FLuaLimits{})) {}

	// Evaluates the expression and hands its value (at the top) to Check inside a host step.
	template <typename TCheck> void WithValue(const std::string& Expression, TCheck&& Check)
	{
		ASSERT_NE(Lua, nullptr);
		const FStatus Step = Lua->RunHostStep(
		    [&](lua_State* L)
		    {
			    // An ASSERT inside the lambda leaves only the lambda. The test is marked as
			    // failed, but Step can still be ok and the caller goes on with its next case.
			    ASSERT_TRUE(Lua->Load("return " + Expression, "=value").bOk) << Expression;
			    ASSERT_TRUE(Lua->CallFromHostStep(0, 1).bOk) << Expression;
			    Check(L);
		    });
		ASSERT_TRUE(Step.bOk) << Step.Error;
	}

	std::unique_ptr<FLuaState> Lua;
};

// One expression read as one field type. For a refused value Expected is only a filler and is not
// compared.
struct FFieldCase
{
	const char* Expression;
	EFieldType Type;
	const char* Error; // empty when the value is accepted
	FFieldValue Expected;
};

// Sets the components by name, because glm's quaternion constructor takes w first by default and
// the order is easily mixed up.
glm::quat MakeQuat(float X, float Y, float Z, float W)
{
	glm::quat Rotation;
	Rotation.x = X;
	Rotation.y = Y;
	Rotation.z = Z;
	Rotation.w = W;
	return Rotation;
}

constexpr const char* NoError = "";
constexpr const char* Int32Error = "expected an integer that fits in 32 bits";
constexpr const char* FloatError = "expected a finite number that fits in a float";
constexpr const char* Vec3Error = "expected a vec3 table {x=, y=, z=} of finite numbers";
constexpr const char* QuatError = "expected a quat table {x=, y=, z=, w=} of finite numbers";
} // namespace

TEST_F(FArgumentTest, ReadFieldValueAcceptsOnlyTheLuaTypeOfEachFieldTypeWithoutConversion)
{
	// Int32 is tried at both ends of its range and one step beyond: 2147483647 passes, 2147483648
	// does not. 3.0 passes because it has no fraction. 1e39 is finite as a Lua number but above
	// the largest float, about 3.4e38. Numeric strings are refused although Lua's own conversion
	// would take them. Components supplied by __index do not count, so a table must hold them
	// itself. A quaternion of four zeros is accepted as it is, without any demand for unit length.
	const FFieldCase Cases[] = {
	    {"true", EFieldType::Bool, NoError, true},
	    {"false", EFieldType::Bool, NoError, false},
	    {"nil", EFieldType::Bool, "expected a boolean, got nil", false},
	    {"1", EFieldType::Bool, "expected a boolean, got number", false},
	    {"-2147483648", EFieldType::Int32, NoError, std::int32_t(-2147483647 - 1)},
	    {"2147483647", EFieldType::Int32, NoError, std::int32_t(2147483647)},
	    {"3.0", EFieldType::Int32, NoError, std::int32_t(3)},
	    {"2147483648", EFieldType::Int32, Int32Error, false},
	    {"-2147483649", EFieldType::Int32, Int32Error, false},
	    {"1.5", EFieldType::Int32, Int32Error, false},
	    {"'1'", EFieldType::Int32, Int32Error, false},
	    {"0.5", EFieldType::Float, NoError, 0.5f},
	    {"7", EFieldType::Float, NoError, 7.0f},
	    {"3.4e38", EFieldType::Float, NoError, 3.4e38f},
	    {"-3.4e38", EFieldType::Float, NoError, -3.4e38f},
	    {"1e39", EFieldType::Float, FloatError, false},
	    {"math.huge", EFieldType::Float, FloatError, false},
	    {"-math.huge", EFieldType::Float, FloatError, false},
	    {"0/0", EFieldType::Float, FloatError, false},
	    {"'1'", EFieldType::Float, FloatError, false},
	    {"'a\\0b'", EFieldType::String, NoError, std::string("a\0b", 3)},
	    {"''", EFieldType::String, NoError, std::string()},
	    {"1", EFieldType::String, "expected a string, got number", false},
	    {"{}", EFieldType::String, "expected a string, got table", false},
	    {"{x = 1, y = 2, z = 3}", EFieldType::Vec3, NoError, glm::vec3(1, 2, 3)},
	    {"{x = 1, y = 2}", EFieldType::Vec3, Vec3Error, false},
	    {"{x = 1, y = 2, z = '3'}", EFieldType::Vec3, Vec3Error, false},
	    {"{x = 1, y = 2, z = 0/0}", EFieldType::Vec3, Vec3Error, false},
	    {"{x = 1, y = 2, z = 1e39}", EFieldType::Vec3, Vec3Error, false},
	    {"setmetatable({}, {__index = {x = 1, y = 2, z = 3}})", EFieldType::Vec3, Vec3Error, false},
	    {"'1, 2, 3'", EFieldType::Vec3, Vec3Error, false},
	    {"{x = 1, y = 2, z = 3, w = 4}", EFieldType::Quat, NoError, MakeQuat(1, 2, 3, 4)},
	    {"{x = 0, y = 0, z = 0, w = 0}", EFieldType::Quat, NoError, MakeQuat(0, 0, 0, 0)},
	    {"{x = 0, y = 0, z = 0}", EFieldType::Quat, QuatError, false},
	    {"setmetatable({x = 0, y = 0, z = 0}, {__index = {w = 1}})", EFieldType::Quat, QuatError, false},
	    {"1", static_cast<EFieldType>(6), "unsupported field type", false},
	};
	for (const FFieldCase& Case : Cases)
	{
		WithValue(Case.Expression,
		          [&](lua_State* L)
		          {
			          const int Top = lua_gettop(L);
			          // A marker value: a refused read must leave the output as it was, which is
			          // checked below.
			          FFieldValue Value = std::string("untouched");
			          const FStatus Read = ReadFieldValue(L, -1, Case.Type, Value);
			          // The read must leave the stack as deep as it found it, whether it succeeds
			          // or fails.
			          EXPECT_EQ(lua_gettop(L), Top) << Case.Expression;
			          if (Case.Error[0] == '\0')
			          {
				          EXPECT_TRUE(Read.bOk) << Case.Expression << ": " << Read.Error;
				          EXPECT_EQ(Value, Case.Expected) << Case.Expression;
			          }
			          else
			          {
				          EXPECT_EQ(Read.Error, Case.Error) << Case.Expression;
				          EXPECT_EQ(Value, FFieldValue(std::string("untouched"))) << Case.Expression;
			          }
		          });
	}
}

namespace
{
// One call of a reader from a script. Expected is a string_view so that "a\0b"sv keeps all three
// bytes; a plain C string would end at the zero.
struct FReaderCase
{
	const char* Reader;
	const char* Arguments;
	std::string_view Expected; // the value as text, or the raised message
};

using namespace std::string_view_literals;

// Runs the reader named by its first upvalue on argument 2 and returns the value as text. The
// first argument is padding, so a message that names the wrong position shows up. Any name not
// listed falls through to ArgBool. Reader and Text are alive when a reader raises, so their
// cleanup depends on Lua errors unwinding native frames.
int CallReader(lua_State* L)
{
	const std::string Reader = lua_tostring(L, lua_upvalueindex(1));
	std::string Text;
	if (Reader == "ArgString")
	{
		Text = ArgString(L, 2);
	}
	else if (Reader == "ArgEntity")
	{
		const FEntity Entity = ArgEntity(L, 2);
		Text = fmt::format("id {} gen {}", Entity.Id, Entity.Generation);
	}
	else if (Reader == "ArgFloat")
	{
		Text = fmt::format("{}", ArgFloat(L, 2));
	}
	else if (Reader == "ArgVec3")
	{
		const glm::vec3 Vector = ArgVec3(L, 2);
		Text = fmt::format("{} {} {}", Vector.x, Vector.y, Vector.z);
	}
	else
	{
		Text = ArgBool(L, 2) ? "true" : "false";
	}
	// Pushed with its length, so a zero byte inside the text survives.
	lua_pushlstring(L, Text.data(), Text.size());
	return 1;
}
} // namespace

TEST_F(FArgumentTest, ArgumentReadersReturnTheValueOrRaiseTheUniformMessageWithThePosition)
{
	// An entity handle holds the generation in the upper 32 bits and the id in the lower: (7 <<
	// 32) | 5 reads as id 5, generation 7. 3.0 is accepted as 3, but 3.5, -1 and '3' are not. A
	// missing argument is reported as "no value", an explicit nil as "nil".
	const FReaderCase Cases[] = {
	    {"ArgString", "'x', 'a\\0b'", "a\0b"sv},
	    {"ArgString", "'x', 3", "bad argument #2: expected a string, got number"},
	    {"ArgString", "'x'", "bad argument #2: expected a string, got no value"},
	    {"ArgEntity", "'x', 3.0", "id 3 gen 0"},
	    {"ArgEntity", "'x', (7 << 32) | 5", "id 5 gen 7"},
	    {"ArgEntity", "'x', 3.5", "bad argument #2: expected an entity handle (a non-negative integer)"},
	    {"ArgEntity", "'x', -1", "bad argument #2: expected an entity handle (a non-negative integer)"},
	    {"ArgEntity", "'x', '3'", "bad argument #2: expected an entity handle (a non-negative integer)"},
	    {"ArgEntity", "'x', nil", "bad argument #2: expected an entity handle (a non-negative integer)"},
	    {"ArgFloat", "'x', 2.5", "2.5"},
	    {"ArgFloat", "'x', '2.5'", "bad argument #2: expected a finite number that fits in a float"},
	    {"ArgVec3", "'x', {x = 1, y = 2, z = 3}", "1 2 3"},
	    {"ArgVec3", "'x', {x = 1, y = 2}", "bad argument #2: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"ArgBool", "'x', false", "false"},
	    {"ArgBool", "'x', nil", "bad argument #2: expected a boolean, got nil"},
	    {"ArgBool", "'x', 0", "bad argument #2: expected a boolean, got number"},
	};
	ASSERT_NE(Lua, nullptr);
	for (const FReaderCase& Case : Cases)
	{
		std::string Outcome;
		const FStatus Step = Lua->RunHostStep(
		    [&](lua_State* L)
		    {
			    lua_pushstring(L, Case.Reader);
			    // Takes the reader's name off the stack and binds it as the closure's upvalue,
			    // where CallReader looks for it.
			    lua_pushcclosure(L, CallReader, 1);
			    lua_setglobal(L, "read");
			    // pcall puts either the returned text or the raised message into v, so both kinds
			    // of case come back the same way.
			    const std::string Source = fmt::format("local ok, v = pcall(read, {}) return v", Case.Arguments);
			    ASSERT_TRUE(Lua->Load(Source, "=reader").bOk);
			    ASSERT_TRUE(Lua->CallFromHostStep(0, 1).bOk);
			    // The length is asked for because the text of the first case contains a zero byte.
			    std::size_t Length = 0;
			    const char* Text = lua_tolstring(L, -1, &Length);
			    Outcome.assign(Text, Length);
		    });
		ASSERT_TRUE(Step.bOk) << Step.Error;
		EXPECT_EQ(Outcome, Case.Expected) << Case.Reader << "(" << Case.Arguments << ")";
	}
}

TEST_F(FArgumentTest, PushedVectorsAndQuaternionsAreFreshPlainTablesWithOnlyTheirComponents)
{
	ASSERT_NE(Lua, nullptr);
	const FStatus Step = Lua->RunHostStep(
	    [&](lua_State* L)
	    {
		    PushVec3(L, glm::vec3(1.5f, -2.0f, 3.0f));
		    // lua_getmetatable pushes nothing when there is no metatable, so the vector is still
		    // on top for lua_setglobal.
		    EXPECT_FALSE(lua_getmetatable(L, -1));
		    lua_setglobal(L, "v");
		    PushFieldValue(L, FFieldValue(MakeQuat(0.0f, 0.0f, 0.5f, 1.0f)));
		    lua_setglobal(L, "q");
		    PushStringArray(L, {"a", std::string("b\0c", 3)});
		    lua_setglobal(L, "list");
		    // An empty list must still give a table, as the script takes its length.
		    PushStringArray(L, {});
		    lua_setglobal(L, "empty");
		    // Id 5 and generation 7 become 7 * 4294967296 + 5 = 30064771077, the number expected
		    // below.
		    PushEntity(L, FEntity{5, 7});
		    lua_setglobal(L, "e");
		    // The raw string hands \0 to Lua unchanged, and Lua turns it into the zero byte.
		    // Counting with pairs shows that the tables hold no extra keys.
		    ASSERT_TRUE(Lua->Load(R"lua(
			    local n = 0 for k in pairs(v) do n = n + 1 end
			    local m = 0 for k in pairs(q) do m = m + 1 end
			    return string.format('%d %g %g %g | %d %g %g %g %g | %d %s %d | %d %s', n, v.x, v.y, v.z,
			        m, q.x, q.y, q.z, q.w, #list, list[2] == 'b\0c', #empty, math.type(e) == 'integer' and e or -1,
			        tostring(math.type(e)))
		    )lua",
		                          "=push")
		                    .bOk);
		    ASSERT_TRUE(Lua->CallFromHostStep(0, 1).bOk);
		    // In order: three keys and the vector, four keys and the quaternion, the list length
		    // with its comparison and the empty length, then the handle and its number type.
		    EXPECT_STREQ(lua_tostring(L, -1), "3 1.5 -2 3 | 4 0 0 0.5 1 | 2 true 0 | 30064771077 integer");
	    });
	ASSERT_TRUE(Step.bOk) << Step.Error;
}
