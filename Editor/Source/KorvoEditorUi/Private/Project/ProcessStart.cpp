/*
 * Starts other programs through posix_spawn and follows how they end. A child from
 * StartChildProcess has to be collected, either by PollChildExit until it reports an exit or by
 * ReleaseChildProcess, or it stays behind as a zombie once it ends. SpawnProcess joins start and
 * release for callers that don't care about the outcome. The reveal functions build a file manager
 * command for a platform and run the Linux one that way.
 */
#include "KorvoEditorUi/Project/ProcessStart.h"

#include <fmt/format.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace
{
// Closes every descriptor above standard error in the child before the program runs.
class FSpawnActions
{
public:
	FSpawnActions()
	{
		bReady = ::posix_spawn_file_actions_init(&Actions) == 0;
		bReady = bReady && ::posix_spawn_file_actions_addclosefrom_np(&Actions, 3) == 0;
	}
	~FSpawnActions() { ::posix_spawn_file_actions_destroy(&Actions); }
	FSpawnActions(const FSpawnActions&) = delete;
	FSpawnActions& operator=(const FSpawnActions&) = delete;

	bool IsReady() const { return bReady; }
	const posix_spawn_file_actions_t* Get() const { return &Actions; }

private:
	posix_spawn_file_actions_t Actions{};
	bool bReady = false;
};

FChildExit DescribeExit(int Status)
{
	if (WIFSIGNALED(Status))
	{
		// Code holds a signal number when the flag is true and an exit code otherwise.
		return FChildExit{true, WTERMSIG(Status)};
	}
	return FChildExit{false, WIFEXITED(Status) ? WEXITSTATUS(Status) : 0};
}
} // namespace

TResult<FChildProcess> StartChildProcess(const std::filesystem::path& Program,
                                         const std::vector<std::string>& Arguments)
{
	using FResult = TResult<FChildProcess>;
	const std::string ProgramText = Program.string();
	// The pointers borrow from ProgramText and Arguments, which must outlive the spawn call. The
	// two extra slots are for the program's own name and the closing null.
	std::vector<char*> Argv;
	Argv.reserve(Arguments.size() + 2);
	Argv.push_back(const_cast<char*>(ProgramText.c_str()));
	for (const std::string& Argument : Arguments)
	{
		Argv.push_back(const_cast<char*>(Argument.c_str()));
	}
	Argv.push_back(nullptr);

	FSpawnActions Actions;
	if (!Actions.IsReady())
	{
		return FResult::Failure(
		    fmt::format("Cannot start {}: {}", ProgramText, std::generic_category().message(ENOMEM)));
	}
	pid_t Id = -1;
	// The path is used as given, with no PATH search, and the child inherits this process's
	// environment. The error number is the return value, not errno.
	const int Error = ::posix_spawn(&Id, ProgramText.c_str(), Actions.Get(), nullptr, Argv.data(), environ);
	if (Error != 0)
	{
		return FResult::Failure(
		    fmt::format("Cannot start {}: {}", ProgramText, std::generic_category().message(Error)));
	}
	return FResult::Success(FChildProcess{Id});
}

std::optional<FChildExit> PollChildExit(const FChildProcess& Child)
{
	int Status = 0;
	pid_t Result = 0;
	do
	{
		// WNOHANG makes the call return 0 at once while the child still runs. A reported exit also
		// collects the child, so its result can be had only once.
		Result = ::waitpid(Child.Id, &Status, WNOHANG);
	} while (Result < 0 && errno == EINTR);
	if (Result == Child.Id)
	{
		return DescribeExit(Status);
	}
	return std::nullopt;
}

void ReleaseChildProcess(const FChildProcess& Child)
{
	// The thread takes a copy of the id because Child may be gone before the program ends. After
	// this call the child must not be polled, since the thread may collect it first.
	const pid_t Id = Child.Id;
	std::thread(
	    [Id]
	    {
		    int Status = 0;
		    while (::waitpid(Id, &Status, 0) < 0 && errno == EINTR)
		    {
		    }
	    })
	    .detach();
}

FStatus SpawnProcess(const std::filesystem::path& Program, const std::vector<std::string>& Arguments)
{
	TResult<FChildProcess> Started = StartChildProcess(Program, Arguments);
	if (!Started)
	{
		return FStatus::Failure(Started.Error);
	}
	ReleaseChildProcess(Started.Value);
	return FStatus::Success();
}

FRevealCommand MakeRevealCommand(EUserPlatform Platform, const std::filesystem::path& Target, bool bFolder,
                                 const std::filesystem::path& WindowsFolder)
{
	FRevealCommand Command;
	switch (Platform)
	{
	case EUserPlatform::Windows:
		Command.Program =
		    WindowsFolder.empty() ? std::filesystem::path("explorer.exe") : WindowsFolder / "explorer.exe";
		Command.Arguments = {bFolder ? Target.string() : "/select," + Target.string()};
		break;
	case EUserPlatform::MacOS:
		Command.Program = "/usr/bin/open";
		Command.Arguments =
		    bFolder ? std::vector<std::string>{Target.string()} : std::vector<std::string>{"-R", Target.string()};
		break;
	case EUserPlatform::Linux:
		Command.Program = "/usr/bin/xdg-open";
		// xdg-open cannot select a file, so for "/a/b.txt" the folder "/a" is opened.
		Command.Arguments = {bFolder ? Target.string() : Target.parent_path().string()};
		break;
	}
	return Command;
}

FStatus RevealInFileManager(const std::filesystem::path& Target)
{
	std::error_code Error;
	const std::filesystem::file_status Status = std::filesystem::status(Target, Error);
	if (!std::filesystem::exists(Status))
	{
		return FStatus::Failure(fmt::format("'{}' does not exist.", Target.string()));
	}
	std::filesystem::path Absolute = std::filesystem::absolute(Target, Error);
	if (Error)
	{
		return FStatus::Failure(fmt::format("'{}' does not exist.", Target.string()));
	}
	Absolute = Absolute.lexically_normal();
	// A normalised path such as "/games/demo/" still ends in a separator and has no file name; its
	// parent_path is "/games/demo". The root stays as it is.
	if (Absolute.has_parent_path() && !Absolute.has_filename())
	{
		Absolute = Absolute.parent_path();
	}
	const FRevealCommand Command =
	    MakeRevealCommand(EUserPlatform::Linux, Absolute, std::filesystem::is_directory(Status), {});
	return SpawnProcess(Command.Program, Command.Arguments);
}

// Quotes an argument by the rules Windows programs commonly use to split their command line, where
// backslashes are special only in front of a quote. An empty argument becomes a pair of quotes so
// that it isn't lost.
std::string QuoteWindowsArgument(const std::string& Argument)
{
	if (!Argument.empty() && Argument.find_first_of(" \t\n\v\"") == std::string::npos)
	{
		return Argument;
	}
	std::string Quoted = "\"";
	std::size_t Backslashes = 0;
	for (const char Character : Argument)
	{
		if (Character == '\\')
		{
			++Backslashes;
			continue;
		}
		if (Character == '"')
		{
			// Doubles the waiting backslashes and adds one to escape the quote: one backslash
			// before a quote becomes three.
			Quoted.append(2 * Backslashes + 1, '\\');
		}
		else
		{
			Quoted.append(Backslashes, '\\');
		}
		Quoted += Character;
		Backslashes = 0;
	}
	// Backslashes at the end would escape the closing quote, so they are doubled as well.
	Quoted.append(2 * Backslashes, '\\');
	Quoted += '"';
	return Quoted;
}
