/*
 * Covers the table of export targets and the decision which runtime program an export uses. The
 * status test writes small files as programs, then compares readiness, path and message for one
 * situation per row. The rows show the order of the choice: a console is refused first, the host
 * takes only the built player, and another platform takes the chosen program before the one in the
 * runtimes folder.
 */
#include "KorvoEditorUi/Export/ExportTargets.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

TEST(ExportTargets, RowsAreFoundByNumberAndUnknownNumbersGiveWindows)
{
	// The two lookups fall back differently: the row for an unknown target is Windows, while the
	// numbers -1 and 5 below give the host and Ubuntu.
	EXPECT_STREQ(GetExportTargetInfo(static_cast<EExportTarget>(7)).Name, "Windows x64");
	EXPECT_STREQ(GetExportTargetInfo(EExportTarget::Xbox).Name, "Xbox");
	EXPECT_STREQ(GetExportTargetInfo(EExportTarget::Mac).FolderName, "macOS");
	EXPECT_TRUE(GetExportTargetInfo(EExportTarget::PlayStation).bConsole);
	EXPECT_EQ(GetExportTargetFromNumber(3), EExportTarget::PlayStation);
	EXPECT_EQ(GetExportTargetFromNumber(-1), GetHostExportTarget());
	EXPECT_EQ(GetExportTargetFromNumber(5), EExportTarget::Ubuntu);
}

TEST(ExportTargets, StatusPicksTheProgramAndExplainsWhatIsMissing)
{
	FTempFolder Folder;
	const auto Built = Folder.Write("build/KorvoRuntime", "elf");
	const auto Chosen = Folder.Write("chosen/Player", "elf");
	// Only macOS gets a runtime here, so the Windows row without a chosen program has to report it
	// missing.
	const auto MacProgram = Folder.Write("Runtimes/macOS/KorvoRuntime", "mach-o");
	const auto Runtimes = Folder.Get() / "Runtimes";

	struct FCase
	{
		EExportTarget Target;
		std::filesystem::path BuiltProgram;
		std::filesystem::path ChosenProgram;
		bool bReady;
		// Filled in some refusals too: a missing Windows runtime still gives the path where it was
		// looked for, while an unbuilt host player and a console give an empty path.
		std::filesystem::path Program;
		std::string Message;
	};
	// The rows take Ubuntu as the host, so they hold on a Linux computer. A chosen path that is a
	// folder counts as missing, and the search does not go on to the runtimes folder: the user's
	// choice is reported, not replaced.
	const FCase Cases[] = {
	    {EExportTarget::Ubuntu, Built, {}, true, Built, ""},
	    // The host never takes a typed program: it exports the player built beside the editor.
	    {EExportTarget::Ubuntu, Built, Chosen, true, Built, ""},
	    {EExportTarget::Ubuntu,
	     {},
	     Chosen,
	     false,
	     {},
	     "KorvoRuntime has not been built yet. Build the KorvoRuntime target, then try again."},
	    {EExportTarget::Mac, Built, {}, true, MacProgram, ""},
	    {EExportTarget::Windows, Built, Chosen, true, Chosen, ""},
	    {EExportTarget::Windows, Built, Folder.Get() / "chosen", false, Folder.Get() / "chosen",
	     "The runtime program you chose does not exist: " + (Folder.Get() / "chosen").string()},
	    {EExportTarget::Windows,
	     Built,
	     {},
	     false,
	     Runtimes / "Windows-x64/KorvoRuntime.exe",
	     "This computer has no Windows x64 runtime. A game can only be exported with the runtime built on its own "
	     "platform. Get KorvoRuntime.exe (the runtime-Windows-x64 download of the CI build, or build Korvo on Windows "
	     "x64) and put it in " +
	         (Runtimes / "Windows-x64").string() + ", or choose it in the Export window."},
	    {EExportTarget::Xbox,
	     Built,
	     Chosen,
	     false,
	     {},
	     "Xbox needs the console maker's SDK and a licensed developer kit. Exporting for consoles is not supported "
	     "yet."},
	};
	for (const FCase& Case : Cases)
	{
		const FExportTargetStatus Status =
		    GetExportTargetStatus(Case.Target, Case.BuiltProgram, Runtimes, Case.ChosenProgram);
		// Names the row in a failure, since the three checks look the same for every case.
		SCOPED_TRACE(GetExportTargetInfo(Case.Target).Name + std::string(" chosen=") + Case.ChosenProgram.string());
		EXPECT_EQ(Status.bReady, Case.bReady);
		EXPECT_EQ(Status.RuntimeProgram, Case.Program);
		EXPECT_EQ(Status.Message, Case.Message);
	}
}

TEST(ExportTargets, AnEmptyRuntimesFolderLooksBelowTheWorkingFolder)
{
	// Joining onto an empty path gives a relative one, which the system resolves from the working
	// folder.
	const FExportTargetStatus Status = GetExportTargetStatus(EExportTarget::Windows, {}, {}, {});
	EXPECT_EQ(Status.RuntimeProgram.generic_string(), "Windows-x64/KorvoRuntime.exe");
}
