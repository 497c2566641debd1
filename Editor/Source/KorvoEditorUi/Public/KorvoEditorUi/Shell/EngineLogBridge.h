#pragma once

// What the engine reports about content it cannot use (a model, texture or material that does
// not load: the warnings and errors of the "Renderer" category) reaches the editor's Log panel,
// not only standard error. While a bridge lives it is the process log's sink: every line still
// goes to standard error as before, and the chosen ones wait, from any thread, until the main
// thread moves them into the editor log. One bridge at a time.

#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Shell/EditorLog.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// True for the process-log lines the editor's Log panel shows as well.
bool IsLineForEditorLog(ELogVerbosity Verbosity, std::string_view Category);

class FEngineLogBridge
{
public:
	FEngineLogBridge();
	~FEngineLogBridge();
	FEngineLogBridge(const FEngineLogBridge&) = delete;
	FEngineLogBridge& operator=(const FEngineLogBridge&) = delete;

	// Main thread: moves the waiting lines into Log, oldest first.
	void MoveInto(FEditorLog& Log);

private:
	struct FPending
	{
		std::mutex Mutex;
		std::vector<FEditorLogLine> Lines;
	};
	std::shared_ptr<FPending> Pending = std::make_shared<FPending>();
};
