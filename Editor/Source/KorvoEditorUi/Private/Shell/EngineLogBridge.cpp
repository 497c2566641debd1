/*
 * Carries renderer warnings and errors from the engine's log into the editor's log. The sink set
 * by the constructor queues lines under a mutex, and MoveInto empties that queue.
 */
#include "KorvoEditorUi/Shell/EngineLogBridge.h"

#include <cstdio>
#include <string>

namespace
{
// A burst of failing loads must not grow the queue without end between two frames.
constexpr std::size_t MaxPendingLines = 1000;
} // namespace

bool IsLineForEditorLog(ELogVerbosity Verbosity, std::string_view Category)
{
	return Category == "Renderer" && (Verbosity == ELogVerbosity::Warning || Verbosity == ELogVerbosity::Error);
}

FEngineLogBridge::FEngineLogBridge()
{
	// The sink holds its own copy of Pending and does not capture this.
	FLog::SetSink(
	    [Pending = Pending](ELogVerbosity Verbosity, std::string_view Category, std::string_view Message)
	    {
		    // The views need not end in a null, so their lengths are passed along.
		    std::fprintf(stderr, "[%s] %.*s: %.*s\n", FLog::ToString(Verbosity), static_cast<int>(Category.size()),
		                 Category.data(), static_cast<int>(Message.size()), Message.data());
		    if (!IsLineForEditorLog(Verbosity, Category))
		    {
			    return;
		    }
		    const EEditorLogLevel Level =
		        Verbosity == ELogVerbosity::Error ? EEditorLogLevel::Error : EEditorLogLevel::Warning;
		    std::lock_guard Lock(Pending->Mutex);
		    // When the queue is full the newest lines are dropped from it, though stderr has
		    // already shown them.
		    if (Pending->Lines.size() < MaxPendingLines)
		    {
			    Pending->Lines.push_back({Level, std::string(Message)});
		    }
	    });
}

FEngineLogBridge::~FEngineLogBridge()
{
	FLog::SetSink(nullptr);
}

void FEngineLogBridge::MoveInto(FEditorLog& Log)
{
	std::vector<FEditorLogLine> Lines;
	{
		std::lock_guard Lock(Pending->Mutex);
		// Swapping keeps the lock short: Log.Add runs without it.
		Lines.swap(Pending->Lines);
	}
	for (FEditorLogLine& Line : Lines)
	{
		Log.Add(Line.Level, std::move(Line.Text));
	}
}
