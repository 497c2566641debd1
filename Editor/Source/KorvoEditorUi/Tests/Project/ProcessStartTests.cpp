/*
 * Checks how child processes are started, watched and described, using real children where
 * possible. For the strictest test the program starts itself with an environment variable set: a
 * static initialiser sees the variable, writes down what the child received and exits before main.
 * The parent waits for that record and compares it with what it sent. The reveal commands and the
 * Windows quoting are only built and compared as text, so they are covered on any platform that
 * runs these tests.
 */
#include "KorvoEditorUi/Project/ProcessStart.h"

#include "KorvoGame/InstalledGame.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char* ProbeVariable = "KORVO_SPAWN_PROBE_OUTPUT";

// When this test program is started as a probe it records its pid, its argv and its open
// descriptors into the file the variable names, and ends before any test runs.
const bool bProbeChecked = []
{
	// In an ordinary run the variable is unset, the initialiser returns false and the tests go on
	// as usual.
	const char* Output = std::getenv(ProbeVariable);
	if (!Output)
	{
		return false;
	}
	// The inner scope closes this stream before the descriptors are listed; otherwise its own
	// descriptor would be recorded as one inherited from the parent.
	std::string Arguments;
	{
		std::ifstream Cmdline("/proc/self/cmdline", std::ios::binary);
		Arguments.assign(std::istreambuf_iterator<char>(Cmdline), std::istreambuf_iterator<char>());
	}
	std::string Descriptors;
	if (DIR* Listing = ::opendir("/proc/self/fd"))
	{
		while (const dirent* Entry = ::readdir(Listing))
		{
			const std::string Name = Entry->d_name;
			// Reading the folder needs a descriptor too, which shows up in its own listing and is
			// left out here.
			if (Name != "." && Name != ".." && Name != std::to_string(::dirfd(Listing)))
			{
				Descriptors += Name + " ";
			}
		}
		::closedir(Listing);
	}
	// The parent waits only for the final name to exist, so the record is completed under another
	// name and then renamed. The scope around the stream flushes it before the rename.
	const std::string Partial = std::string(Output) + ".part";
	{
		std::ofstream Record(Partial, std::ios::binary);
		Record << ::getpid() << "\n" << Descriptors << "\n" << Arguments;
	}
	::rename(Partial.c_str(), Output);
	std::_Exit(0);
}();

struct FProbeRecord
{
	pid_t Id = -1;
	std::vector<int> Descriptors;
	std::vector<std::string> Argv;
};

// If the record never appears, the first line stays empty and Id becomes 0, which the caller's
// check for a positive pid catches.
FProbeRecord WaitForProbe(const std::filesystem::path& Output)
{
	WaitForEvent([&Output] { return std::filesystem::exists(Output); });
	FProbeRecord Record;
	std::ifstream Stream(Output, std::ios::binary);
	std::string Line;
	std::getline(Stream, Line);
	Record.Id = static_cast<pid_t>(std::atoi(Line.c_str()));
	std::getline(Stream, Line);
	std::istringstream Numbers(Line);
	for (int Descriptor = 0; Numbers >> Descriptor;)
	{
		Record.Descriptors.push_back(Descriptor);
	}
	// Folder entries come in no set order, so they are sorted for the comparison.
	std::sort(Record.Descriptors.begin(), Record.Descriptors.end());
	const std::string Rest((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
	std::size_t Start = 0;
	// Each argument in the kernel's record ends with a null byte, so empty ones and those with
	// line breaks survive: "a", "", "b" arrive as a\0\0b\0 and split into the same three.
	for (std::size_t End; (End = Rest.find('\0', Start)) != std::string::npos; Start = End + 1)
	{
		Record.Argv.push_back(Rest.substr(Start, End - Start));
	}
	return Record;
}

// A zombie still has its /proc entry in state Z; a reaped child has none.
bool IsReaped(pid_t Id)
{
	// A stream that could not open its file tests as false, so the wait ends once the entry is
	// gone.
	return WaitForEvent([Id] { return !std::ifstream("/proc/" + std::to_string(Id) + "/stat"); });
}
} // namespace

TEST(ProcessStartTests, ArgumentsArriveUnchangedOnlyStandardDescriptorsStayOpenAndTheChildIsReaped)
{
	ASSERT_FALSE(bProbeChecked);
	FTempFolder Temp;
	const std::filesystem::path Output = Temp.Get() / "probe.txt";
	// Descriptors without close-on-exec, as a listening socket of the control endpoint would be.
	const int File = ::open("/dev/null", O_RDONLY);
	int Sockets[2] = {-1, -1};
	ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, Sockets), 0);
	::setenv(ProbeVariable, Output.c_str(), 1);
	// A shell or a split at blanks on the way would change these: the quotes would go, the empty
	// argument would vanish, and the touch command would leave a file that the end of the test
	// looks for.
	const std::vector<std::string> Arguments = {
	    "--project",  "-rf", "it's \"quoted\"", "$(touch /tmp/korvo-pwned)", "`id`", "a; rm -rf /",
	    "two\nlines", "",    "tab\there"};
	// The child inherits the environment as it is at this call. The variable is removed right
	// after, or later children started from this same program would act as probes too.
	const FStatus Started = SpawnProcess(GetExecutablePath(), Arguments);
	::unsetenv(ProbeVariable);
	::close(File);
	::close(Sockets[0]);
	::close(Sockets[1]);
	ASSERT_TRUE(Started) << Started.Error;

	const FProbeRecord Record = WaitForProbe(Output);
	ASSERT_GT(Record.Id, 0);
	// The first entry of argv is the program's own path, ahead of the arguments passed.
	std::vector<std::string> Expected = {GetExecutablePath().string()};
	Expected.insert(Expected.end(), Arguments.begin(), Arguments.end());
	EXPECT_EQ(Record.Argv, Expected);
	EXPECT_EQ(Record.Descriptors, (std::vector<int>{0, 1, 2}));
	EXPECT_TRUE(IsReaped(Record.Id)) << "the finished child was left as a zombie";
	EXPECT_FALSE(std::filesystem::exists("/tmp/korvo-pwned"));
}

TEST(ProcessStartTests, WatchedChildReportsItsExitCodeOrSignal)
{
	const TResult<FChildProcess> Exits = StartChildProcess("/bin/sh", {"-c", "exit 7"});
	ASSERT_TRUE(Exits) << Exits.Error;
	std::optional<FChildExit> End;
	// The wait stores each poll's answer in End, so the value checked below is the very one that
	// ended the wait.
	WaitForEvent([&] { return (End = PollChildExit(Exits.Value)).has_value(); });
	ASSERT_TRUE(End);
	EXPECT_FALSE(End->bSignalled);
	EXPECT_EQ(End->Code, 7);

	// Ten minutes of sleep keep the child running for the first poll; the kill then ends it early.
	const TResult<FChildProcess> Runs = StartChildProcess("/bin/sleep", {"600"});
	ASSERT_TRUE(Runs) << Runs.Error;
	EXPECT_FALSE(PollChildExit(Runs.Value)) << "a running child has not ended";
	::kill(Runs.Value.Id, SIGKILL);
	End.reset();
	WaitForEvent([&] { return (End = PollChildExit(Runs.Value)).has_value(); });
	ASSERT_TRUE(End);
	EXPECT_TRUE(End->bSignalled);
	// For a child ended by a signal, Code holds the signal's number, not an exit code.
	EXPECT_EQ(End->Code, SIGKILL);
}

TEST(ProcessStartTests, StartFailuresNameTheProgramAndTheReason)
{
	EXPECT_EQ(SpawnProcess("/no/such/program", {}).Error, "Cannot start /no/such/program: No such file or directory");
	// A bare name is not looked up in the search path.
	EXPECT_EQ(SpawnProcess("sh", {}).Error, "Cannot start sh: No such file or directory");
	EXPECT_EQ(RevealInFileManager("/no/such/place").Error, "'/no/such/place' does not exist.");
}

TEST(ProcessStartTests, RevealCommandsFollowEachPlatformsFileManager)
{
	struct FCase
	{
		EUserPlatform Platform;
		bool bFolder;
		std::filesystem::path WindowsFolder;
		std::string Program;
		std::vector<std::string> Arguments;
	};
	// A file is shown selected in its folder on Windows and macOS, while on Linux its parent
	// folder is opened instead. A folder is opened itself on all three. Without a Windows folder
	// the bare program name is used, and an unknown platform gives an empty command.
	const std::vector<FCase> Cases = {
	    {EUserPlatform::Windows, false, {}, "explorer.exe", {"/select,/p/My Game/a.png"}},
	    {EUserPlatform::Windows, true, "C:/Windows", "C:/Windows/explorer.exe", {"/p/My Game/a.png"}},
	    {EUserPlatform::MacOS, false, {}, "/usr/bin/open", {"-R", "/p/My Game/a.png"}},
	    {EUserPlatform::MacOS, true, {}, "/usr/bin/open", {"/p/My Game/a.png"}},
	    {EUserPlatform::Linux, false, {}, "/usr/bin/xdg-open", {"/p/My Game"}},
	    {EUserPlatform::Linux, true, {}, "/usr/bin/xdg-open", {"/p/My Game/a.png"}},
	    {static_cast<EUserPlatform>(7), false, {}, "", {}},
	};
	for (const FCase& Case : Cases)
	{
		const FRevealCommand Command =
		    MakeRevealCommand(Case.Platform, "/p/My Game/a.png", Case.bFolder, Case.WindowsFolder);
		EXPECT_EQ(Command.Program.string(), Case.Program);
		EXPECT_EQ(Command.Arguments, Case.Arguments) << Case.Program;
	}
}

TEST(ProcessStartTests, WindowsQuotingComesBackUnchangedThroughTheWindowsSplitRules)
{
	const std::vector<std::pair<std::string, std::string>> Cases = {
	    {"plain", "plain"},
	    {"C:\\Games\\a.exe", "C:\\Games\\a.exe"},
	    {"", "\"\""},
	    {"My Game", "\"My Game\""},
	    {"C:\\My Game\\", "\"C:\\My Game\\\\\""},
	    {"say \"hi\"", "\"say \\\"hi\\\"\""},
	    {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
	    {"tab\there", "\"tab\there\""},
	};
	for (const auto& [Argument, Quoted] : Cases)
	{
		EXPECT_EQ(QuoteWindowsArgument(Argument), Quoted) << Argument;
	}
}
