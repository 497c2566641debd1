/*
 * Filters log messages by a minimum verbosity and hands the rest to one replaceable sink, or to
 * stderr while no sink is set.
 */
#include "KorvoCore/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace
{
std::atomic<ELogVerbosity> GMinVerbosity{ELogVerbosity::Trace};
FLogSink GLogSink;
std::mutex GLogMutex;
} // namespace

void FLog::Write(ELogVerbosity Verbosity, std::string_view Category, std::string_view Message)
{
	if (static_cast<std::uint8_t>(Verbosity) < static_cast<std::uint8_t>(GMinVerbosity.load()))
	{
		return;
	}
	// The sink is copied under the lock and called after it is released, so a sink that itself
	// logs or calls SetSink does not deadlock on GLogMutex.
	FLogSink Sink;
	{
		std::lock_guard Lock(GLogMutex);
		Sink = GLogSink;
	}
	if (Sink)
	{
		Sink(Verbosity, Category, Message);
		return;
	}
	std::fprintf(stderr, "[%s] %.*s: %.*s\n", ToString(Verbosity), static_cast<int>(Category.size()), Category.data(),
	             static_cast<int>(Message.size()), Message.data());
}

void FLog::SetSink(FLogSink Sink)
{
	// An empty sink brings the stderr output back.
	std::lock_guard Lock(GLogMutex);
	GLogSink = std::move(Sink);
}

void FLog::SetMinVerbosity(ELogVerbosity Verbosity)
{
	GMinVerbosity.store(Verbosity);
}

ELogVerbosity FLog::GetMinVerbosity()
{
	return GMinVerbosity.load();
}

const char* FLog::ToString(ELogVerbosity Verbosity)
{
	switch (Verbosity)
	{
	case ELogVerbosity::Trace:
		return "Trace";
	case ELogVerbosity::Info:
		return "Info";
	case ELogVerbosity::Warning:
		return "Warning";
	case ELogVerbosity::Error:
		return "Error";
	}
	return "Unknown";
}
