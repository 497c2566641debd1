#pragma once

// Log lines that a peer can cause at will (a refused connection), written at most once per
// interval: the first after a quiet spell goes out at once, later ones are counted and go out
// when the interval has passed, one line per distinct message with its own count, so a line
// never counts what another user or reason caused. Any thread.

#include "KorvoCore/Log.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
	// Each distinct message held back with its count, in the order they first came; messages name
	// a user or a reason, so there are few.
	std::vector<std::pair<std::string, std::uint64_t>> Held;
};
