#pragma once

// This build's editor program started as a real second process on a project: its settings
// below a home folder of the test's own, its Log (standard error) read through a pipe, so no
// earlier run's lines are ever read. Killed when it goes, if it has not ended.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A loaded sanitizer run can take this long to start a program of the editor.
inline constexpr std::chrono::seconds ProgramChildDeadline{180};

class FProgramChild
{
public:
	// Arguments follow the program's own name, as "--exporter", "--project", <folder>.
	FProgramChild(const std::vector<std::string>& Arguments, const std::filesystem::path& Home);
	~FProgramChild();
	FProgramChild(const FProgramChild&) = delete;
	FProgramChild& operator=(const FProgramChild&) = delete;

	// The index of the first of Texts that a whole line of the Log holds, once one does; -1
	// when the program ended or the deadline passed first.
	int WaitForAnyLine(const std::vector<std::string_view>& Texts);
	bool WaitForLine(std::string_view Text) { return WaitForAnyLine({Text}) == 0; }
	// The exit status, 128 + the signal when one ended it, or -1 when it did not end in time.
	int WaitForExit();
	void Kill();
	// Every line read so far.
	const std::string& GetLog() const { return Log; }

private:
	bool ReadSome(int TimeoutMilliseconds);

	pid_t Child = -1;
	bool bReaped = false;
	int Errors = -1;
	std::string Log;
};

// Whether a display is there to open the program's windows on.
bool HasDisplay();

// This process's environment with the home and settings folders moved below Home, so a program
// started in it keeps its settings there.
std::vector<std::string> MakeChildEnvironment(const std::filesystem::path& Home);
