/*
 * Maps a log level to its text colour: amber for warnings, red for errors, otherwise the colour
 * the caller passed in.
 */
#include "KorvoEditorUi/MainWindow/EditorLogColor.h"

ImVec4 GetLogLevelColor(EEditorLogLevel Level, ImVec4 InfoColor)
{
	switch (Level)
	{
	case EEditorLogLevel::Warning:
		return ImVec4(1.0f, 0.8f, 0.3f, 1.0f);
	case EEditorLogLevel::Error:
		return ImVec4(1.0f, 0.4f, 0.4f, 1.0f);
	case EEditorLogLevel::Info:
		break;
	}
	return InfoColor;
}
