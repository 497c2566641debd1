/*
 * Checks how command lines become a run mode and how an exiting editor writes the command line of
 * its successor. ParseEditorOptions turns arguments into options or an error, and
 * ChooseEditorRunMode turns options into a mode. MakeHandOverArguments and MakeEditorRunArguments
 * go the other way, and the last test feeds their output back through the parser to show that
 * nothing meant to survive is lost. Paths are plain text here: no project or scene is created for
 * them.
 */
#include "KorvoEditorUi/MainWindow/EditorOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Differs from the default 0 and from the targets 3 and 4 asked for in the table, so a fallback to
// the host cannot be mistaken for a value that was read.
constexpr std::int32_t HostTarget = 2;

struct FRunCase
{
	std::vector<std::string> Arguments;
	EEditorRunMode Mode = EEditorRunMode::Editor;
	std::int32_t ExportTarget = 0;
	std::string Error;
};

// Turns a parse error into a Refused choice, so a row of the table looks the same whether the
// parser or the choice of mode refused it.
FEditorRunChoice Choose(const std::vector<std::string>& Arguments)
{
	const TResult<FEditorOptions> Options = ParseEditorOptions(Arguments);
	if (!Options)
	{
		FEditorRunChoice Refused;
		Refused.Mode = EEditorRunMode::Refused;
		Refused.Error = Options.Error;
		return Refused;
	}
	return ChooseEditorRunMode(Options.Value, HostTarget);
}
} // namespace

TEST(EditorOptionsTest, CommandLinesChooseTheirRunMode)
{
	const std::string PortError = "--api-port needs a port number from 0 to 65535 (0 picks a free port)";
	// The rows fix how strictly each number is read. An export target may carry leading space and
	// trailing text (" 3x" gives 3), and one that is out of range or no number falls back to the
	// host's. A port must be a whole number in range: "+80" passes, while "80x" and "" are
	// refused. A last flag without its value and an unknown flag are passed over, and --exporter
	// and --project-settings win over --project-browser in either order.
	const std::vector<FRunCase> Cases = {
	    {{}, EEditorRunMode::ProjectBrowser, 0, ""},
	    {{"--new-project"}, EEditorRunMode::ProjectBrowser, 0, ""},
	    {{"--project-browser", "--exporter", "--project", "/p"}, EEditorRunMode::Exporter, HostTarget, ""},
	    {{"--project", "/p", "--project-browser", "--exporter"}, EEditorRunMode::Exporter, HostTarget, ""},
	    {{"--exporter"}, EEditorRunMode::Refused, 0, "--exporter needs --project <folder>"},
	    {{"--project-settings"}, EEditorRunMode::Refused, 0, "--project-settings needs --project <folder>"},
	    {{"--project-settings", "--project", "/p", "--project-browser"}, EEditorRunMode::ProjectSettings, 0, ""},
	    {{"--exporter", "--project", "/p", "--export-target", "4"}, EEditorRunMode::Exporter, 4, ""},
	    {{"--exporter", "--project", "/p", "--export-target", "0"}, EEditorRunMode::Exporter, 0, ""},
	    {{"--exporter", "--project", "/p", "--export-target", "7"}, EEditorRunMode::Exporter, HostTarget, ""},
	    {{"--exporter", "--project", "/p", "--export-target", "-1"}, EEditorRunMode::Exporter, HostTarget, ""},
	    {{"--exporter", "--project", "/p", "--export-target", "mac"}, EEditorRunMode::Exporter, HostTarget, ""},
	    {{"--exporter", "--project", "/p", "--export-target", " 3x"}, EEditorRunMode::Exporter, 3, ""},
	    {{"--project", "/p"}, EEditorRunMode::Editor, 0, ""},
	    {{"--scene", "a.kmap"}, EEditorRunMode::Editor, 0, ""},
	    {{"--smoke-test"}, EEditorRunMode::Editor, 0, ""},
	    {{"--api-port", "0"}, EEditorRunMode::Editor, 0, ""},
	    {{"--api-port", "+80"}, EEditorRunMode::Editor, 0, ""},
	    {{"--api-port"}, EEditorRunMode::ProjectBrowser, 0, ""},
	    {{"--api-port", "70000"}, EEditorRunMode::Refused, 0, PortError},
	    {{"--api-port", "-1"}, EEditorRunMode::Refused, 0, PortError},
	    {{"--api-port", "80x"}, EEditorRunMode::Refused, 0, PortError},
	    {{"--api-port", ""}, EEditorRunMode::Refused, 0, PortError},
	    {{"--api-port", "99999999999999999999"}, EEditorRunMode::Refused, 0, PortError},
	    // A refused port ends the reading before a later rule could apply.
	    {{"--api-port", "x", "--exporter"}, EEditorRunMode::Refused, 0, PortError},
	    {{"--unknown", "--environment"}, EEditorRunMode::ProjectBrowser, 0, ""},
	};
	for (const FRunCase& Case : Cases)
	{
		// Brackets make empty and padded arguments visible in a failure, such as "[--api-port] []
		// ".
		std::string Line;
		for (const std::string& Argument : Case.Arguments)
		{
			Line += "[" + Argument + "] ";
		}
		const FEditorRunChoice Choice = Choose(Case.Arguments);
		EXPECT_EQ(Choice.Mode, Case.Mode) << Line;
		EXPECT_EQ(Choice.Error, Case.Error) << Line;
		// The target has a meaning only for the exporter, so the 0 in the other rows is not
		// compared.
		if (Case.Mode == EEditorRunMode::Exporter)
		{
			EXPECT_EQ(Choice.ExportTarget, Case.ExportTarget) << Line;
		}
	}
}

// A flag that needs a value takes the next argument even if it looks like a flag. The second
// --scene therefore takes "--project" as its scene, and the --project after it takes "/second".
// Scenes add up in order, while a later project replaces an earlier one.
TEST(EditorOptionsTest, ValuesAreTakenWhateverTheyLookLike)
{
	const std::vector<std::string> Arguments = {
	    "--scene", "one.kmap",      "--project",     "/first",     "--scene",    "--project", "--project",
	    "/second", "--environment", "builtin:night", "--no-audio", "--api-port", "8080"};
	const TResult<FEditorOptions> Options = ParseEditorOptions(Arguments);
	ASSERT_TRUE(Options) << Options.Error;
	EXPECT_EQ(Options.Value.ScenePaths, (std::vector<std::string>{"one.kmap", "--project"}));
	EXPECT_EQ(Options.Value.ProjectPath, "/second") << "the last --project wins";
	EXPECT_EQ(Options.Value.EnvironmentOverride, "builtin:night");
	EXPECT_TRUE(Options.Value.bNoAudio);
	EXPECT_EQ(Options.Value.ApiPort, 8080);
	EXPECT_FALSE(Options.Value.bSmokeTest);
}

// Here "--project" is used up as the scene's value, so "/p" is left over as a stray argument,
// which the parser passes over without an error.
TEST(EditorOptionsTest, SceneFollowedByProjectOpensNoProject)
{
	const std::vector<std::string> Arguments = {"--scene", "--project", "/p"};
	const TResult<FEditorOptions> Options = ParseEditorOptions(Arguments);
	ASSERT_TRUE(Options);
	EXPECT_TRUE(Options.Value.ProjectPath.empty());
	EXPECT_EQ(Options.Value.ScenePaths, (std::vector<std::string>{"--project"}));
}

TEST(EditorOptionsTest, HandOverArgumentsFollowTheExitKind)
{
	const FEditorOptions Plain;
	// Quitting starts nothing, so the project and the new-project flag given here have no effect.
	EXPECT_TRUE(MakeHandOverArguments(EEditorExit::Quit, true, "/p", Plain).empty());
	EXPECT_EQ(MakeHandOverArguments(EEditorExit::ProjectBrowser, false, "/p", Plain),
	          (std::vector<std::string>{"--project-browser"}));
	EXPECT_EQ(MakeHandOverArguments(EEditorExit::ProjectBrowser, true, "", Plain),
	          (std::vector<std::string>{"--project-browser", "--new-project"}));
	// The path stays one argument although it holds a space; no quoting is added.
	EXPECT_EQ(MakeHandOverArguments(EEditorExit::OpenProject, false, "/home/u/My Game", Plain),
	          (std::vector<std::string>{"--project", "/home/u/My Game"}));
	EXPECT_EQ(MakeHandOverArguments(EEditorExit::OpenProject, false, "/p", Plain, "/p/Content/Levels/A.kmap"),
	          (std::vector<std::string>{"--project", "/p", "--scene", "/p/Content/Levels/A.kmap"}))
	    << "after Recover, on the scene recovered";

	// The editor started again after Recover keeps how this one was run, read back the same way.
	const std::vector<std::string> Started = {"--project", "/p", "--no-audio", "--api-port", "0",
	                                          "--environment", "Sky/Dusk.hdr", "--scene", "A.kmap", "--smoke-test"};
	const TResult<FEditorOptions> Options = ParseEditorOptions(Started);
	ASSERT_TRUE(Options);
	// The --scene and --smoke-test of the old run are dropped. Port 0 is a given value and not an
	// absent one: it is written out here, while the default options above add no --api-port.
	const std::vector<std::string> Next = MakeHandOverArguments(EEditorExit::OpenProject, false, "/p", Options.Value);
	EXPECT_EQ(Next, (std::vector<std::string>{"--project", "/p", "--no-audio", "--api-port", "0", "--environment",
	                                          "Sky/Dusk.hdr"}));
	const TResult<FEditorOptions> Again = ParseEditorOptions(Next);
	ASSERT_TRUE(Again);
	EXPECT_TRUE(Again.Value.bNoAudio);
	EXPECT_EQ(Again.Value.ApiPort, 0);
	EXPECT_EQ(Again.Value.EnvironmentOverride, "Sky/Dusk.hdr");
	EXPECT_TRUE(Again.Value.ScenePaths.empty()) << "the scenes belong to the project being left";
	EXPECT_FALSE(Again.Value.bSmokeTest);

	// Through the project browser too: it runs as the browser and hands the same options on.
	const std::vector<std::string> ToBrowser =
	    MakeHandOverArguments(EEditorExit::ProjectBrowser, true, "/p", Options.Value);
	EXPECT_EQ(ToBrowser, (std::vector<std::string>{"--project-browser", "--new-project", "--no-audio", "--api-port",
	                                               "0", "--environment", "Sky/Dusk.hdr"}));
	const TResult<FEditorOptions> Browser = ParseEditorOptions(ToBrowser);
	ASSERT_TRUE(Browser);
	// The browser's command line names no project, and the run options behind --project-browser do
	// not change the mode.
	EXPECT_EQ(ChooseEditorRunMode(Browser.Value, 2).Mode, EEditorRunMode::ProjectBrowser);
	// The same list as ToBrowser without its first two flags: what the browser passes on holds
	// only how to run, not which mode to start in.
	EXPECT_EQ(MakeEditorRunArguments(Browser.Value),
	          (std::vector<std::string>{"--no-audio", "--api-port", "0", "--environment", "Sky/Dusk.hdr"}));
}
