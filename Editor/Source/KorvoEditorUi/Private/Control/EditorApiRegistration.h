#pragma once

// The editor command set registers in five groups, each in its own source with its handlers.

#include "KorvoEditorUi/Control/ApiDispatcher.h"

class FEditorSession;
struct FEditorCamera;

void RegisterSceneQueryCommands(FApiDispatcher& Dispatcher, FEditorSession& Session);
void RegisterEntityEditCommands(FApiDispatcher& Dispatcher, FEditorSession& Session);
void RegisterScenePlayCommands(FApiDispatcher& Dispatcher, FEditorSession& Session);
void RegisterAudioLogCameraCommands(FApiDispatcher& Dispatcher, FEditorSession& Session, FEditorCamera& Camera);
void RegisterUiQueryCommands(FApiDispatcher& Dispatcher);
