#pragma once

// The system-independent half of applying an icon table, so it can be given any table.

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoPlatform/ApplicationIcon.h"

#include <vector>

// Every entry that decodes, in table order; each one that does not is logged as a warning
// naming its size, and skipped.
std::vector<FDecodedImage> DecodeApplicationIconImages(std::span<const FApplicationIconImage> Images);

// Sets the decoded images as the window's icon; with none decoded the window keeps the
// system's default icon. A null window or an empty table does nothing.
void ApplyApplicationIconImages(GLFWwindow* Window, std::span<const FApplicationIconImage> Images);
