/*
 * Runs each script of the shared hostile table in its own sandbox with default limits, expecting
 * the listed error, memory within the cap and a state that still works afterwards.
 */
#include "HostileScripts.h"

#include "KorvoScripting/LuaState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;

namespace
{
class FHostileScriptTest : public ::testing::TestWithParam<FHostileScript>
{
};
} // namespace

TEST_P(FHostileScriptTest, StopsWithItsErrorAndTheStateServesTheNextCall)
{
	const FLuaLimits Limits;
	const std::unique_ptr<FLuaState> Lua = FLuaState::Create(Limits);
	ASSERT_NE(Lua, nullptr);
	const FStatus Hostile = Lua->DoString(GetParam().Source, "=hostile");
	EXPECT_FALSE(Hostile.bOk) << "the script ran to its end";
	EXPECT_THAT(Hostile.Error, HasSubstr(GetParam().Error));
	EXPECT_LE(Lua->GetMemoryUsed(), Limits.MaxMemoryBytes);
	// Uses the same state on purpose: a spent budget or damaged library would show here. The sum
	// is 1000 * 1001 / 2 = 500500.
	const FStatus Next =
	    Lua->DoString("local Sum = 0 for Index = 1, 1000 do Sum = Sum + Index end assert(Sum == 500500) "
	                  "assert(('a,b'):gsub(',', ';') == 'a;b')",
	                  "=next");
	EXPECT_TRUE(Next.bOk) << Next.Error;
}

INSTANTIATE_TEST_SUITE_P(Sandbox, FHostileScriptTest, ::testing::ValuesIn(HostileScripts),
                         [](const ::testing::TestParamInfo<FHostileScript>& Info)
                         { return std::string(Info.param.Name); });
