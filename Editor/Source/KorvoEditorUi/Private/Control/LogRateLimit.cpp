#include "KorvoEditorUi/Control/LogRateLimit.h"

#include <fmt/format.h>

#include <utility>

FLogRateLimit::FLogRateLimit(ELogVerbosity InVerbosity, std::string InCategory)
    : Verbosity(InVerbosity), Category(std::move(InCategory))
{
}

void FLogRateLimit::Write(std::string Message, std::int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	++HeldCount;
	HeldMessage = std::move(Message);
	if (!bWritten || NowMs - LastWrittenMs >= IntervalMs)
	{
		WriteHeld(NowMs);
	}
}

void FLogRateLimit::Flush(std::int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	if (HeldCount > 0 && NowMs - LastWrittenMs >= IntervalMs)
	{
		WriteHeld(NowMs);
	}
}

void FLogRateLimit::FlushNow()
{
	std::lock_guard Lock(Mutex);
	if (HeldCount > 0)
	{
		WriteHeld(LastWrittenMs + IntervalMs);
	}
}

void FLogRateLimit::WriteHeld(std::int64_t NowMs)
{
	const std::string Line =
	    HeldCount == 1 ? HeldMessage : fmt::format("{} ({} times in the last second)", HeldMessage, HeldCount);
	FLog::Write(Verbosity, Category, Line);
	bWritten = true;
	LastWrittenMs = NowMs;
	HeldCount = 0;
	HeldMessage.clear();
}
