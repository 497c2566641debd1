/*
 * Pins down what a failed CORE_CHECK does: it logs one line and aborts, a handler that returns
 * does not stop the abort, and a handler that throws unwinds to the caller. The aborting checks
 * run as death tests in a child process, while the throwing handler is installed in the test
 * process itself.
 */
#include "KorvoCore/Assert.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
struct FThrownFailure
{
	std::string Condition;
	std::string Message;
	int Line = 0;
};

class FThrowingHandler
{
public:
	FThrowingHandler()
	{
		FAssert::SetHandler(
		    [](const FAssertFailure& Failure) {
			    throw FThrownFailure{Failure.Condition, Failure.Message, Failure.Line};
		    });
	}
	// Removes the handler even when the test leaves early, so later tests get the default again.
	~FThrowingHandler() { FAssert::SetHandler(nullptr); }
};

void CheckPositive(int Value)
{
	CORE_CHECK(Value > 0, "Value {} is not positive", Value);
}
} // namespace

TEST(AssertDeathTest, FailedCheckLogsOneLineAndAborts)
{
	const std::string Expected =
	    "^\\[Error\\] Assert: Check failed: Value > 0 \\(.*AssertTests\\.cpp:[0-9]+\\) Value -3 is "
	    "not positive\n$";
	EXPECT_DEATH(CheckPositive(-3), Expected);
}

TEST(AssertDeathTest, CheckWithoutMessageEndsWithASpace)
{
	EXPECT_DEATH(CORE_CHECK(1 + 1 == 3), "^\\[Error\\] Assert: Check failed: 1 \\+ 1 == 3 \\(.*:[0-9]+\\) \n$");
}

TEST(AssertDeathTest, HandlerThatReturnsStillAborts)
{
	// The handler is set inside the statement, so only the child process has it.
	EXPECT_DEATH(
	    {
		    FAssert::SetHandler([](const FAssertFailure&) {});
		    CORE_CHECK(false, "ignored");
	    },
	    "");
}

TEST(AssertTests, PassingCheckNeverFormatsItsMessage)
{
	int Formatted = 0;
	auto Count = [&Formatted]
	{
		++Formatted;
		return 1;
	};
	CORE_CHECK(true, "{}", Count());
	EXPECT_EQ(Formatted, 0);
}

TEST(AssertTests, ThrowingHandlerUnwindsTheCheckSite)
{
	FThrowingHandler Handler;
	try
	{
		CheckPositive(0);
		FAIL() << "the check should have thrown";
	}
	catch (const FThrownFailure& Failure)
	{
		EXPECT_EQ(Failure.Condition, "Value > 0");
		EXPECT_EQ(Failure.Message, "Value 0 is not positive");
		EXPECT_GT(Failure.Line, 0);
	}
}
