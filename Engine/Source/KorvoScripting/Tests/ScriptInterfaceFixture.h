#pragma once

// Runs script text through the real engine's console: Eval gives the first result as text,
// ErrorOf the message a call raised (with the script position in front removed, so a table
// row holds exactly the message the function builds).

#include "ScriptEngineFixture.h"

#include <string>
#include <string_view>

class FScriptInterfaceTest : public FScriptEngineTest
{
protected:
	std::string Eval(std::string_view Source)
	{
		const TResult<std::string> Result = Engine->Execute(Source);
		EXPECT_TRUE(Result.bOk) << Result.Error;
		return Result.Value;
	}

	// The body runs inside a function under pcall; "no error" when it returned normally.
	std::string ErrorOf(std::string_view Body)
	{
		return Eval("local ok, e = pcall(function() " + std::string(Body) +
		            " end) if ok then return 'no error' end return (tostring(e):gsub('^[%w%-_]+:%d+: ', '', 1))");
	}

	// The handle of an entity as a Lua integer literal.
	static std::string H(FEntity Entity) { return std::to_string(EntityToHandle(Entity)); }
};
