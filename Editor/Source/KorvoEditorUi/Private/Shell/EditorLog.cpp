/*
 * Keeps the newest log lines up to a limit of at least one; TotalCount goes on counting through
 * dropping and clearing.
 */
#include "KorvoEditorUi/Shell/EditorLog.h"

#include <utility>

FEditorLog::FEditorLog(std::size_t InMaxLines) : MaxLines(InMaxLines == 0 ? 1 : InMaxLines) {}

void FEditorLog::Add(EEditorLogLevel Level, std::string Text)
{
	Lines.push_back(FEditorLogLine{Level, std::move(Text)});
	++TotalCount;
	while (Lines.size() > MaxLines)
	{
		Lines.pop_front();
	}
}

void FEditorLog::Clear()
{
	Lines.clear();
}
