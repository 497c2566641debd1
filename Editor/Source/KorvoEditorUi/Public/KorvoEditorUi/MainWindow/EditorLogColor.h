#pragma once

// The text colour of an editor message: warnings amber, errors red, information in InfoColor
// (each place that lists messages picks its own quiet tone for them).

#include "KorvoEditorUi/Shell/EditorLog.h"

#include <imgui.h>

ImVec4 GetLogLevelColor(EEditorLogLevel Level, ImVec4 InfoColor);
