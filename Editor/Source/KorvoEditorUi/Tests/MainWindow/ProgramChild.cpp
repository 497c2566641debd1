/*
 * Starts the editor as a child process and follows it through a pipe on its standard error.
 * ReadSome is the one place that fills Log; both waiting functions call it in short steps until
 * their condition or the deadline is met. Child, bReaped and Errors record what is still to be
 * killed, reaped or closed.
 */
#include "MainWindow/ProgramChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

FProgramChild::FProgramChild(const std::vector<std::string>& Arguments, const std::filesystem::path& Home)
{
	// Everything the child needs is made before the fork: after it only descriptors change.
	std::vector<std::string> Environment = MakeChildEnvironment(Home);
	std::vector<char*> EnvironmentPointers;
	for (std::string& Entry : Environment)
	{
		EnvironmentPointers.push_back(Entry.data());
	}
	EnvironmentPointers.push_back(nullptr);
	std::vector<std::string> Words = {KORVO_EDITOR_PROGRAM, "--no-audio"};
	Words.insert(Words.end(), Arguments.begin(), Arguments.end());
	std::vector<char*> WordPointers;
	for (std::string& Word : Words)
	{
		WordPointers.push_back(Word.data());
	}
	WordPointers.push_back(nullptr);
	int Pipe[2] = {-1, -1};
	// Close-on-exec drops both pipe ends in the started program; the copy on standard error does
	// not inherit the flag and stays open.
	if (::pipe2(Pipe, O_CLOEXEC) != 0)
	{
		return;
	}
	Child = ::fork();
	if (Child == 0)
	{
		::dup2(Pipe[1], STDERR_FILENO);
		const int Nothing = ::open("/dev/null", O_WRONLY);
		::dup2(Nothing, STDOUT_FILENO);
		::execve(WordPointers[0], WordPointers.data(), EnvironmentPointers.data());
		::_exit(127);
	}
	::close(Pipe[1]);
	Errors = Pipe[0];
}

FProgramChild::~FProgramChild()
{
	Kill();
	if (Errors >= 0)
	{
		::close(Errors);
	}
}

// Returns whether the pipe is still open, not whether text arrived: a timeout gives true, end of
// file gives false.
bool FProgramChild::ReadSome(int TimeoutMilliseconds)
{
	pollfd Poll{Errors, POLLIN, 0};
	if (Errors < 0 || ::poll(&Poll, 1, TimeoutMilliseconds) <= 0)
	{
		return Errors >= 0;
	}
	char Chunk[4096];
	const ssize_t Count = ::read(Errors, Chunk, sizeof(Chunk));
	if (Count <= 0)
	{
		::close(Errors);
		Errors = -1;
		return false;
	}
	Log.append(Chunk, static_cast<std::size_t>(Count));
	return true;
}

int FProgramChild::WaitForAnyLine(const std::vector<std::string_view>& Texts)
{
	const auto Deadline = std::chrono::steady_clock::now() + ProgramChildDeadline;
	for (bool bOpen = true; std::chrono::steady_clock::now() < Deadline;)
	{
		// Searched before bOpen is tested, so text from the last read still counts. If several
		// texts are present, the lowest index wins.
		for (std::size_t Index = 0; Index < Texts.size(); ++Index)
		{
			const std::size_t Found = Log.find(Texts[Index]);
			if (Found != std::string::npos && Log.find('\n', Found) != std::string::npos)
			{
				return static_cast<int>(Index);
			}
		}
		if (!bOpen)
		{
			return -1;
		}
		bOpen = ReadSome(100);
	}
	return -1;
}

int FProgramChild::WaitForExit()
{
	const auto Deadline = std::chrono::steady_clock::now() + ProgramChildDeadline;
	while (Child > 0 && !bReaped && std::chrono::steady_clock::now() < Deadline)
	{
		// Keeps emptying the pipe, since a child blocked on a full one would not exit.
		ReadSome(20);
		int Status = 0;
		if (::waitpid(Child, &Status, WNOHANG) == Child)
		{
			bReaped = true;
			while (ReadSome(0))
			{
			}
			// A child ended by SIGKILL, signal 9, gives 137.
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
		}
	}
	return -1;
}

void FProgramChild::Kill()
{
	if (Child > 0 && !bReaped)
	{
		::kill(Child, SIGKILL);
		::waitpid(Child, nullptr, 0);
		// Once reaped, the process id may belong to another process, so it must not be signalled
		// again.
		bReaped = true;
	}
}

bool HasDisplay()
{
	return std::getenv("DISPLAY") != nullptr;
}

std::vector<std::string> MakeChildEnvironment(const std::filesystem::path& Home)
{
	std::vector<std::string> Environment = {"HOME=" + Home.string(), "XDG_CONFIG_HOME=" + (Home / "Settings").string()};
	for (char** Each = environ; *Each != nullptr; ++Each)
	{
		const std::string_view Entry = *Each;
		// Inherited values are dropped so that each of the two names occurs once.
		if (!Entry.starts_with("HOME=") && !Entry.starts_with("XDG_CONFIG_HOME="))
		{
			Environment.emplace_back(Entry);
		}
	}
	return Environment;
}
