#pragma once

// Setting up the editor window's tests: a new project on disk and a session over its scene.

#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <filesystem>

// A new project named "Demo" in Parent.
TResult<FProject> CreateDemoProject(const std::filesystem::path& Parent);

// Points Session at Content and its scripts, and opens the blank scene to be saved back in place.
FStatus OpenBlankScene(FEditorSession& Session, const std::filesystem::path& Content);
