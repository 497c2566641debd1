#pragma once

// The first text of a new scene: the sun, a floor of the built-in cube and the built-in sky,
// as the scene format writes it with tabs. New scenes in Content and new projects start from it.

#include <string>

std::string MakeBlankSceneText();
