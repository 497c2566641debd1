/*
 * Reads the editor's command line, decides from it which program to run, and writes the arguments
 * with which one run starts the next. Parsing records what was asked and refuses just a bad port;
 * conflicts between options are settled later, in ChooseEditorRunMode. Arguments for a following
 * process are spelled as ParseEditorOptions reads them, so a renamed option has to change in both
 * places.
 */
#include "KorvoEditorUi/MainWindow/EditorOptions.h"

#include <cerrno>
#include <cstdlib>

namespace
{
constexpr const char* ApiPortError = "--api-port needs a port number from 0 to 65535 (0 picks a free port)";

// strtol's reading: blanks and a sign first, digits until the first other character. Digits
// tells whether any digit was read; End, whether the whole text was the number.
struct FNumberRead
{
	long long Value = 0;
	bool bDigits = false;
	bool bWholeText = false;
};

FNumberRead ReadNumber(const std::string& Text)
{
	FNumberRead Read;
	const char* Begin = Text.c_str();
	char* End = nullptr;
	errno = 0;
	// strtoll leaves errno alone on success, hence the reset above. "12abc" gives Value 12 with
	// bDigits set and bWholeText clear; a number too large for long long sets errno, so it is not
	// whole either.
	Read.Value = std::strtoll(Begin, &End, 10);
	Read.bDigits = End != Begin;
	Read.bWholeText = Read.bDigits && *End == '\0' && errno == 0;
	return Read;
}

bool TakesValue(const std::string& Argument)
{
	// Each name here needs its own branch in ParseEditorOptions: one without it would land in the
	// last else and be read as a port.
	return Argument == "--scene" || Argument == "--export-target" || Argument == "--project" ||
	       Argument == "--environment" || Argument == "--api-port";
}
} // namespace

TResult<FEditorOptions> ParseEditorOptions(std::span<const std::string> Arguments)
{
	FEditorOptions Options;
	for (std::size_t Index = 0; Index < Arguments.size(); ++Index)
	{
		const std::string& Argument = Arguments[Index];
		if (Argument == "--smoke-test")
		{
			Options.bSmokeTest = true;
		}
		else if (Argument == "--project-browser")
		{
			Options.bProjectBrowser = true;
		}
		else if (Argument == "--exporter")
		{
			Options.bExporter = true;
		}
		else if (Argument == "--project-settings")
		{
			Options.bProjectSettings = true;
		}
		else if (Argument == "--new-project")
		{
			Options.bNewProject = true;
		}
		else if (Argument == "--no-audio")
		{
			Options.bNoAudio = true;
		}
		else if (TakesValue(Argument) && Index + 1 < Arguments.size())
		{
			// The next argument is taken as it stands, even when it looks like an option: "--scene
			// --no-audio" opens a scene called "--no-audio" and leaves audio on.
			const std::string& Value = Arguments[++Index];
			if (Argument == "--scene")
			{
				Options.ScenePaths.push_back(Value);
			}
			else if (Argument == "--project")
			{
				Options.ProjectPath = Value;
			}
			else if (Argument == "--environment")
			{
				Options.EnvironmentOverride = Value;
			}
			else if (Argument == "--export-target")
			{
				// Text without a number asks for no target in particular, not for the first one.
				const FNumberRead Read = ReadNumber(Value);
				// "3x" gives 3 and "abc" gives -1. The range is checked in ChooseEditorRunMode,
				// not here.
				Options.ExportTarget = Read.bDigits ? static_cast<std::int32_t>(Read.Value) : -1;
			}
			else
			{
				const FNumberRead Read = ReadNumber(Value);
				// "8080x" and "-1" are refused, while " 8080" passes because strtoll skips leading
				// blanks.
				if (!Read.bWholeText || Read.Value < 0 || Read.Value > 65535)
				{
					return TResult<FEditorOptions>::Failure(ApiPortError);
				}
				Options.ApiPort = static_cast<std::int32_t>(Read.Value);
			}
		}
	}
	return TResult<FEditorOptions>::Success(std::move(Options));
}

FEditorRunChoice ChooseEditorRunMode(const FEditorOptions& Options, std::int32_t HostTarget)
{
	FEditorRunChoice Choice;
	// The order of these tests is the precedence: exporter, project settings, project browser,
	// then the editor.
	if (Options.bExporter)
	{
		if (Options.ProjectPath.empty())
		{
			Choice.Mode = EEditorRunMode::Refused;
			Choice.Error = "--exporter needs --project <folder>";
			return Choice;
		}
		Choice.Mode = EEditorRunMode::Exporter;
		// Targets run from 0 to 4; -1 or 7 falls back to the host's own.
		Choice.ExportTarget =
		    Options.ExportTarget >= 0 && Options.ExportTarget <= 4 ? Options.ExportTarget : HostTarget;
		return Choice;
	}
	if (Options.bProjectSettings)
	{
		if (Options.ProjectPath.empty())
		{
			Choice.Mode = EEditorRunMode::Refused;
			Choice.Error = "--project-settings needs --project <folder>";
			return Choice;
		}
		Choice.Mode = EEditorRunMode::ProjectSettings;
		return Choice;
	}
	if (Options.bProjectBrowser)
	{
		Choice.Mode = EEditorRunMode::ProjectBrowser;
		return Choice;
	}
	// Port 0 counts as asked for. With --no-audio alone nothing names work for the editor, so the
	// project browser opens.
	const bool bEditor =
	    !Options.ProjectPath.empty() || !Options.ScenePaths.empty() || Options.bSmokeTest || Options.ApiPort >= 0;
	Choice.Mode = bEditor ? EEditorRunMode::Editor : EEditorRunMode::ProjectBrowser;
	return Choice;
}

std::vector<std::string> MakeEditorRunArguments(const FEditorOptions& Started)
{
	std::vector<std::string> Arguments;
	if (Started.bNoAudio)
	{
		Arguments.push_back("--no-audio");
	}
	if (Started.ApiPort >= 0)
	{
		// This is the port that was asked for, not the one in use: 0 lets the next process pick a
		// free port again.
		Arguments.insert(Arguments.end(), {"--api-port", std::to_string(Started.ApiPort)});
	}
	if (!Started.EnvironmentOverride.empty())
	{
		Arguments.insert(Arguments.end(), {"--environment", Started.EnvironmentOverride});
	}
	return Arguments;
}

std::vector<std::string> MakeHandOverArguments(EEditorExit Kind, bool bNewProject, const std::string& ProjectFolder,
                                               const FEditorOptions& Started, const std::string& Scene)
{
	std::vector<std::string> Arguments;
	switch (Kind)
	{
	case EEditorExit::ProjectBrowser:
		Arguments = {"--project-browser"};
		if (bNewProject)
		{
			Arguments.push_back("--new-project");
		}
		break;
	case EEditorExit::OpenProject:
		Arguments = {"--project", ProjectFolder};
		if (!Scene.empty())
		{
			Arguments.insert(Arguments.end(), {"--scene", Scene});
		}
		break;
	case EEditorExit::Quit:
		// An empty list tells RunEditor to start nothing.
		return {};
	}
	const std::vector<std::string> Run = MakeEditorRunArguments(Started);
	Arguments.insert(Arguments.end(), Run.begin(), Run.end());
	return Arguments;
}
