/*
 * Holds log messages back so that equal texts are written once with a count. Write adds to Held
 * and writes the batch out when IntervalMs has passed, while Flush and FlushNow empty what is
 * left. These three take Mutex before they call WriteHeld, which does not lock.
 */
#include "KorvoEditorUi/Control/LogRateLimit.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

FLogRateLimit::FLogRateLimit(ELogVerbosity InVerbosity, std::string InCategory)
    : Verbosity(InVerbosity), Category(std::move(InCategory))
{
}

void FLogRateLimit::Write(std::string Message, std::int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	const auto Same =
	    std::find_if(Held.begin(), Held.end(), [&Message](const auto& Entry) { return Entry.first == Message; });
	if (Same != Held.end())
	{
		++Same->second;
	}
	else
	{
		Held.emplace_back(std::move(Message), 1);
	}
	if (!bWritten || NowMs - LastWrittenMs >= IntervalMs)
	{
		WriteHeld(NowMs);
	}
}

void FLogRateLimit::Flush(std::int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	if (!Held.empty() && NowMs - LastWrittenMs >= IntervalMs)
	{
		WriteHeld(NowMs);
	}
}

void FLogRateLimit::FlushNow()
{
	std::lock_guard Lock(Mutex);
	if (!Held.empty())
	{
		// No clock is read: the last write time moves on by one interval. Held can be non-empty
		// only after a first write, so LastWrittenMs is set.
		WriteHeld(LastWrittenMs + IntervalMs);
	}
}

void FLogRateLimit::WriteHeld(std::int64_t NowMs)
{
	for (const auto& [Message, Count] : Held)
	{
		FLog::Write(Verbosity, Category,
		            Count == 1 ? Message : fmt::format("{} ({} times in the last second)", Message, Count));
	}
	bWritten = true;
	LastWrittenMs = NowMs;
	Held.clear();
}
