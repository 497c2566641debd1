#pragma once

// The small saved project the exporter's tests start from.

#include "KorvoTest/TempFolder.h"

inline constexpr const char* EmptyScene =
    "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": []\n}\n";

// Writes EmptyScene to "Content/Scenes/Main.kmap" and saves the project "Racer" (engine
// "0.1.0") in Folder with that scene as its default.
void WriteRacerProject(const FTempFolder& Folder);
