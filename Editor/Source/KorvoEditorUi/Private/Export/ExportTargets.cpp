/*
 * Answers what the editor needs to know about an export target: its names, whether it is a
 * console, and whether a runtime program for it is at hand. GetExportTargetStatus takes the
 * target's table row, picks one candidate program and looks for it on disk, which leaves either
 * bReady set or a message for the user. The table is constant and the functions keep no state, so
 * the answer follows the files on disk at the time of the call.
 */
#include "KorvoEditorUi/Export/ExportTargets.h"

#include <array>
#include <system_error>

namespace
{
// Rows are looked up by the enumerator's number, so their order must match the values of
// EExportTarget.
const std::array<FExportTargetInfo, ExportTargetCount> Targets{{
    {EExportTarget::Windows, "Windows x64", "Export to Windows x64", "Windows-x64", ".exe", false},
    {EExportTarget::Mac, "macOS", "Export to macOS", "macOS", "", false},
    {EExportTarget::Ubuntu, "Ubuntu", "Export to Ubuntu", "Ubuntu", "", false},
    {EExportTarget::PlayStation, "PlayStation", "PlayStation", "PlayStation", "", true},
    {EExportTarget::Xbox, "Xbox", "Xbox", "Xbox", "", true},
}};

bool IsRegularFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	return !Path.empty() && std::filesystem::is_regular_file(Path, Error);
}
} // namespace

// A number outside the table gets the Windows row, so the reference returned is valid for whatever
// value comes in.
const FExportTargetInfo& GetExportTargetInfo(EExportTarget Target)
{
	const auto Index = static_cast<std::size_t>(Target);
	return Index < Targets.size() ? Targets[Index] : Targets[0];
}

EExportTarget GetHostExportTarget()
{
	return EExportTarget::Ubuntu;
}

EExportTarget GetExportTargetFromNumber(int Number)
{
	if (Number < 0 || Number >= ExportTargetCount)
	{
		return GetHostExportTarget();
	}
	return static_cast<EExportTarget>(Number);
}

FExportTargetStatus GetExportTargetStatus(EExportTarget Target, const std::filesystem::path& BuiltRuntimeProgram,
                                          const std::filesystem::path& RuntimesFolder,
                                          const std::filesystem::path& ChosenRuntimeProgram)
{
	const FExportTargetInfo& Row = GetExportTargetInfo(Target);
	FExportTargetStatus Status;
	if (Row.bConsole)
	{
		Status.Message = std::string(Row.Name) +
		                 " needs the console maker's SDK and a licensed developer kit. Exporting for consoles is "
		                 "not supported yet.";
		return Status;
	}

	const bool bHost = Target == GetHostExportTarget();
	// A chosen program counts only for another platform; the host target uses the program built
	// here.
	const bool bChosen = !ChosenRuntimeProgram.empty() && !bHost;
	if (bChosen)
	{
		Status.RuntimeProgram = ChosenRuntimeProgram;
	}
	else if (bHost)
	{
		Status.RuntimeProgram = BuiltRuntimeProgram;
	}
	else
	{
		// Windows gives RuntimesFolder/Windows-x64/KorvoRuntime.exe; macOS has no suffix and gives
		// RuntimesFolder/macOS/KorvoRuntime.
		Status.RuntimeProgram = RuntimesFolder / Row.FolderName / (std::string("KorvoRuntime") + Row.ProgramSuffix);
	}

	if (IsRegularFile(Status.RuntimeProgram))
	{
		Status.bReady = true;
		return Status;
	}
	if (bChosen)
	{
		Status.Message = "The runtime program you chose does not exist: " + ChosenRuntimeProgram.string();
	}
	else if (bHost)
	{
		Status.Message = "KorvoRuntime has not been built yet. Build the KorvoRuntime target, then try again.";
	}
	else
	{
		Status.Message = std::string("This computer has no ") + Row.Name +
		                 " runtime. A game can only be exported with the runtime built on its own platform. Get "
		                 "KorvoRuntime" +
		                 Row.ProgramSuffix + " (the runtime-" + Row.FolderName +
		                 " download of the CI build, or build Korvo on " + Row.Name + ") and put it in " +
		                 (RuntimesFolder / Row.FolderName).string() + ", or choose it in the Export window.";
	}
	return Status;
}
