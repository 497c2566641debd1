#pragma once

// The process-wide log. One line per Write, tagged with a level and a category
// ("Scene", "Renderer", ...). Lines go to the installed sink, or to standard error as
// "[Level] Category: Message". Callable from any thread; the sink runs outside the lock.

#include <cstdint>
#include <functional>
#include <string_view>

enum class ELogVerbosity : std::uint8_t
{
	Trace = 0,
	Info = 1,
	Warning = 2,
	Error = 3,
};

using FLogSink = std::function<void(ELogVerbosity, std::string_view Category, std::string_view Message)>;

class FLog
{
public:
	static void Write(ELogVerbosity Verbosity, std::string_view Category, std::string_view Message);

	// An empty sink sends later lines to standard error again.
	static void SetSink(FLogSink Sink);
	static void SetMinVerbosity(ELogVerbosity Verbosity);
	static ELogVerbosity GetMinVerbosity();

	// Static text; "Unknown" for values outside the enumeration.
	static const char* ToString(ELogVerbosity Verbosity);
};
