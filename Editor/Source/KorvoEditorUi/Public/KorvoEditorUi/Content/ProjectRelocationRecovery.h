#pragma once

// Every program that opens a project (the editor, the exporter, the project settings, the
// project browser) first makes whole a move or rename a crash cut short: until then the project
// file may name a default scene where it stands only once the move is finished, and what it
// reads would mix old and new paths. Then it removes what saves a kill cut short left behind, so
// no program leaves another's leftovers for the editor alone to find. Main thread.

#include <filesystem>

// Finishes or undoes the relocation a record in the Content folder of the project at
// ProjectPath (a folder or its project file, as LoadProject takes it) says was cut short, and
// tells the Log what became of it, as a warning when the record cannot be trusted or the project
// not made whole; while another program works on the record it waits, and the Log says so first.
// Then removes the temporary files of cut-short saves from Content, the project's own ".korvo"
// folder and the project file's folder (that folder's own files alone; the user's other folders
// are left alone), and none that a record still standing names, nor one whose writer still holds
// its lock. A Content that is a link leading out of the project is neither mended nor swept: the
// Log says which link was not followed. A path that names nothing, or a folder without a project
// file, is left alone. True while a record still stands.
bool RecoverProjectRelocation(const std::filesystem::path& ProjectPath);
