#pragma once

// The session's scene as its file would hold it: what tests compare before and after an edit.

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <string>

inline std::string SceneText(const FEditorSession& Session)
{
	return SaveSceneToString(Session.Registry, Session.TypeRegistry).Value;
}
