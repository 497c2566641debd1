#pragma once

// The editor program's command line and the run mode it asks for. One program runs as the
// editor, the project browser, the exporter or the project-settings window; the entry reads
// the arguments once, left to right, and the first rule of ChooseEditorRunMode that applies
// wins. Unknown arguments are ignored; a value option as the last argument is unknown. Pure.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct FEditorOptions
{
	std::string ProjectPath;
	std::vector<std::string> ScenePaths;
	std::string EnvironmentOverride;
	bool bSmokeTest = false;
	bool bProjectBrowser = false;
	bool bExporter = false;
	bool bProjectSettings = false;
	bool bNewProject = false;
	bool bNoAudio = false;
	// -1 when absent or when its value holds no digits.
	std::int32_t ExportTarget = -1;
	// -1 when absent; otherwise 0 (any free port) to 65535.
	std::int32_t ApiPort = -1;
};

enum class EEditorRunMode : std::uint8_t
{
	Editor = 0,
	ProjectBrowser,
	Exporter,
	ProjectSettings,
	// The command line cannot run: Error says why and the program returns 1.
	Refused,
};

struct FEditorRunChoice
{
	EEditorRunMode Mode = EEditorRunMode::Editor;
	// For the exporter: 0 to 4.
	std::int32_t ExportTarget = 0;
	std::string Error;
};

// Arguments without the program name. Fails at once, reading no further, on a refused
// "--api-port" value.
TResult<FEditorOptions> ParseEditorOptions(std::span<const std::string> Arguments);

// HostTarget is the export target of the running platform, used when "--export-target" is
// absent or out of 0..4.
FEditorRunChoice ChooseEditorRunMode(const FEditorOptions& Options, std::int32_t HostTarget);

// The options this program was started with that shape an editor run ("--no-audio",
// "--api-port", "--environment"), in that order: what every editor started after this one keeps,
// through the project browser too. The project, the scenes and the one-off runs (smoke test,
// exporter, project settings) belong to this start alone.
std::vector<std::string> MakeEditorRunArguments(const FEditorOptions& Started);

// The arguments of the process that follows this one: nothing for a plain quit. The project
// browser and an editor that opens a project (another one, or this one again after Recover) are
// started with MakeEditorRunArguments after their own.
enum class EEditorExit : std::uint8_t
{
	Quit = 0,
	ProjectBrowser = 1,
	OpenProject = 2,
};
// Scene, when not empty, is the scene the opened project starts with instead of its default one.
std::vector<std::string> MakeHandOverArguments(EEditorExit Kind, bool bNewProject, const std::string& ProjectFolder,
                                               const FEditorOptions& Started, const std::string& Scene = {});
