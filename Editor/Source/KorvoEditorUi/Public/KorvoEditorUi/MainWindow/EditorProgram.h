#pragma once

// The editor program as a whole: its run modes, and the editor run itself (start-up with the
// splash, the frame loop and the ordered shutdown, then the start of the next process of
// this program when the window asked for one). Everything runs on the main thread; messages
// go to the engine log under "Editor"; failures of a start-up step return 1.

#include "KorvoCore/DisplayLayout.h"
#include "KorvoCore/Result.h"
#include "KorvoEditorUi/MainWindow/EditorOptions.h"
#include "KorvoEditorUi/Shell/InstallPaths.h"
#include "KorvoRHI/ModelRenderer.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What the editor opens, decided before any window exists.
struct FEditorStartupPlan
{
	std::filesystem::path ContentFolder;
	std::filesystem::path ScriptsFolder;
	std::string ProjectName;
	// NormalizeProjectFolder of the project; empty without one.
	std::string ProjectFolder;
	std::vector<std::string> StartScreens;
	std::vector<std::string> Scenes;
	// The one scene the run saves to; empty (Save then refuses) unless exactly one scene was
	// asked for or the project gave it, so saving never writes into the installation.
	std::filesystem::path SavePath;
};

// Loads (and converts an old-style) project, records it in the recent projects outside the
// smoke test, and picks the scenes and the save path. Fails with the start-up's message.
TResult<FEditorStartupPlan> PlanEditorStartup(const FEditorOptions& Options, const FInstallPaths& Paths,
                                              const std::filesystem::path& UserSettingsDirectory);

// The model renderer of the editor's start-up: every model it loads also carries the edge
// index buffers that the wireframe view mode draws. Null when it cannot be made.
std::unique_ptr<FModelRenderer> CreateEditorModelRenderer(FGpuDevice* Device, const std::filesystem::path& ContentFolder);

// "KORVO Editor" or "KORVO Editor - Name".
std::string MakeEditorBaseTitle(const std::string& ProjectName);
// The base with " (playing)" while playing, else " *" while unsaved (unless a native menu shows it).
std::string MakeEditorWindowTitle(const std::string& Base, bool bPlaying, bool bUnsaved, bool bNativeMenu);

// The editor window's inner rectangle on a monitor's work area (the screen without its task
// bars), with the window's frame (title bar and borders, by side) inside that area too: the
// preferred 1600x900 where it fits, else shrunk to fit, centred.
FIntRect FitEditorWindowToWorkArea(const FIntRect& WorkArea, const FIntRect& FrameInsets);

// The whole program after its name: returns the exit code.
int RunEditorProgram(std::span<const std::string> Arguments);
