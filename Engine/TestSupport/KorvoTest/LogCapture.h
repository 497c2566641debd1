#pragma once

// Installs a log sink for the life of the object and keeps every line it receives, so a
// test that provokes an error can assert on the exact text instead of letting it scroll by.

#include "KorvoCore/Log.h"

#include <mutex>
#include <string>
#include <vector>

struct FCapturedLine
{
	ELogVerbosity Verbosity = ELogVerbosity::Trace;
	std::string Category;
	std::string Message;
};

class FLogCapture
{
public:
	FLogCapture()
	{
		FLog::SetSink(
		    [this](ELogVerbosity Verbosity, std::string_view Category, std::string_view Message)
		    {
			    std::lock_guard Lock(Mutex);
			    Lines.push_back(FCapturedLine{Verbosity, std::string(Category), std::string(Message)});
		    });
	}
	~FLogCapture() { FLog::SetSink(nullptr); }
	FLogCapture(const FLogCapture&) = delete;
	FLogCapture& operator=(const FLogCapture&) = delete;

	std::vector<FCapturedLine> Take()
	{
		std::lock_guard Lock(Mutex);
		return std::move(Lines);
	}

	// Messages only, in order; handy for EXPECT_THAT(..., ElementsAre(...)).
	std::vector<std::string> TakeMessages()
	{
		std::vector<std::string> Messages;
		for (FCapturedLine& Line : Take())
		{
			Messages.push_back(std::move(Line.Message));
		}
		return Messages;
	}

private:
	std::mutex Mutex;
	std::vector<FCapturedLine> Lines;
};
