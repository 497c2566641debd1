#pragma once

// Every program that opens a project (the editor, the exporter, the project settings) first
// makes whole a move or rename a crash cut short: until then the project file may name a
// default scene where it stands only once the move is finished, and what it reads would mix
// old and new paths. Main thread.

#include <filesystem>

// Finishes or undoes the relocation a record in the Content folder of the project at
// ProjectPath (a folder or its project file, as LoadProject takes it) says was cut short, and
// tells the Log what became of it, as a warning when the record cannot be trusted or the project
// not made whole. A path that names nothing is left alone. True while a record still stands:
// nothing it names may be swept then.
bool RecoverProjectRelocation(const std::filesystem::path& ProjectPath);
