/*
 * Hands each failed check to one process-wide handler, or to the log when none is set, and then
 * aborts.
 */
#include "KorvoCore/Assert.h"

#include "KorvoCore/Log.h"

#include <cstdlib>
#include <mutex>

namespace
{
FAssertHandler GAssertHandler;
std::mutex GAssertMutex;
} // namespace

void FAssert::SetHandler(FAssertHandler Handler)
{
	std::lock_guard Lock(GAssertMutex);
	GAssertHandler = std::move(Handler);
}

void FAssert::Fail(const FAssertFailure& Failure)
{
	FAssertHandler Handler;
	{
		// Copied under the lock but called after its release, because a handler that calls
		// SetHandler would otherwise deadlock.
		std::lock_guard Lock(GAssertMutex);
		Handler = GAssertHandler;
	}
	if (Handler)
	{
		Handler(Failure);
	}
	else
	{
		const std::string Text =
		    fmt::format("Check failed: {} ({}:{}) {}", Failure.Condition, Failure.File, Failure.Line, Failure.Message);
		FLog::Write(ELogVerbosity::Error, "Assert", Text);
	}
	std::abort();
}
