#pragma once

// The side files an OBJ model needs: the material libraries its text names, and the textures
// those libraries name. Pure scans over text already read: no file is opened and nothing
// fails. Each name comes back as written (backslashes turned into slashes), at most once, in
// the order of its first mention; resolving and checking it is the caller's work.

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> ListObjMaterialLibraries(std::string_view Text);
std::vector<std::string> ListMtlTextures(std::string_view Text);
