#pragma once

// One kind of log line that a peer can cause at will (a refused connection), written at most
// once per interval: the first after a quiet spell goes out at once, later ones are counted
// and go out as one line with their count when the interval has passed. Any thread.

#include "KorvoCore/Log.h"

#include <cstdint>
#include <mutex>
#include <string>

class FLogRateLimit
{
public:
	FLogRateLimit(ELogVerbosity InVerbosity, std::string InCategory);

	// NowMs is a monotonic clock in milliseconds.
	void Write(std::string Message, std::int64_t NowMs);
	// Writes what is held once its interval has passed; FlushNow whatever the time.
	void Flush(std::int64_t NowMs);
	void FlushNow();

private:
	void WriteHeld(std::int64_t NowMs);

	const ELogVerbosity Verbosity;
	const std::string Category;
	static constexpr std::int64_t IntervalMs = 1000;
	std::mutex Mutex;
	bool bWritten = false;
	std::int64_t LastWrittenMs = 0;
	std::uint64_t HeldCount = 0;
	std::string HeldMessage;
};
