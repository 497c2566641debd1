#pragma once

// Starting the editor's other processes and showing files in the desktop's file manager. A
// started program gets its arguments as separate strings (no shell, no search path), the
// caller's environment, and no descriptor but standard input, output and error, so sockets and
// files of the editor never leak into it. Every child is reaped: either by its caller through
// FChildProcess, or by a waiting thread of its own. Any thread.

#include "KorvoCore/Result.h"
#include "KorvoGame/UserFolders.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A started child that its starter watches. Call WaitForChildExit or ReleaseChildProcess
// exactly once, or the finished child stays a zombie until this process ends.
struct FChildProcess
{
	pid_t Id = -1;
};

// How a watched child ended.
struct FChildExit
{
	bool bSignalled = false;
	int Code = 0; // the exit code, or the signal's number when bSignalled
};

TResult<FChildProcess> StartChildProcess(const std::filesystem::path& Program,
                                         const std::vector<std::string>& Arguments);

// The child's end when it has ended (reaping it), or nothing while it runs.
std::optional<FChildExit> PollChildExit(const FChildProcess& Child);

// Hands the child to a thread that waits for its end, so it never lingers as a zombie.
void ReleaseChildProcess(const FChildProcess& Child);

// Starts Program and forgets it (reaped in the background). Fails with "Cannot start {path}: {reason}".
FStatus SpawnProcess(const std::filesystem::path& Program, const std::vector<std::string>& Arguments);

struct FRevealCommand
{
	std::filesystem::path Program; // empty when the platform has no known command
	std::vector<std::string> Arguments;
};

// The file manager command for Target, exactly as given; touches no file.
FRevealCommand MakeRevealCommand(EUserPlatform Platform, const std::filesystem::path& Target, bool bFolder,
                                 const std::filesystem::path& WindowsFolder);

// Opens the folder of Target (or Target itself when it is a folder), named by its absolute,
// normal path so that no name can read as an option. Fails with "'{path}' does not exist."
FStatus RevealInFileManager(const std::filesystem::path& Target);

// One argument as a Windows command line carries it.
std::string QuoteWindowsArgument(const std::string& Argument);
