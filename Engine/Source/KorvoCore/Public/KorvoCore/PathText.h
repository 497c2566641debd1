#pragma once

// Where text from outside (a control request, a scene, project or manifest field, a dropped
// file name) becomes a path. A NUL ends the name where the system reads it, so a name checked
// for its ending (".kmap", ".png") would name another file; other control characters have no
// place in a name a user meant either. Both are refused before anything else is checked.
// Pure; any thread.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string_view>

// Fails with "{What} holds a control character (byte {n} is 0x{hh}); a path cannot hold one"
// for a C0 or C1 control character or DEL. What names the text ("'path'", "The URI").
FStatus CheckPathText(std::string_view Text, std::string_view What);

// The path of Text, read as UTF-8, once CheckPathText has passed.
TResult<std::filesystem::path> MakePathFromText(std::string_view Text, std::string_view What);

// Whether a path taken relative to a folder leads out of it: its first element, once "." and
// "name/.." are resolved, is "..", or it has a root. A name that merely begins with two dots
// ("..Level.kmap", "...") is a file of the folder like any other.
bool LeavesItsFolder(const std::filesystem::path& Relative);
