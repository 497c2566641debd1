#pragma once

// The platforms a game can be exported for, and whether this computer can export for one: a
// game needs the player program built for its platform, and consoles cannot be exported at
// all. The table is constant; the functions keep no state, never throw and never log.

#include <cstdint>
#include <filesystem>
#include <string>

// The numbers are used on the command line ("--export-target <number>").
enum class EExportTarget : std::uint8_t
{
	Windows = 0,
	Mac = 1,
	Ubuntu = 2,
	PlayStation = 3,
	Xbox = 4,
};

inline constexpr int ExportTargetCount = 5;

struct FExportTargetInfo
{
	EExportTarget Target = EExportTarget::Windows;
	const char* Name = "";
	const char* MenuLabel = "";
	const char* FolderName = ""; // below the runtimes folder, and the default export folder's name
	const char* ProgramSuffix = "";
	bool bConsole = false;
};

struct FExportTargetStatus
{
	bool bReady = false;
	std::string Message;                  // empty when ready: why not, and what to do
	std::filesystem::path RuntimeProgram; // the program looked for; empty for consoles
};

// A value above the last target gives the Windows row.
const FExportTargetInfo& GetExportTargetInfo(EExportTarget Target);

// The platform this editor was built for.
EExportTarget GetHostExportTarget();

// The target whose number is given, or the host's when the number names none.
EExportTarget GetExportTargetFromNumber(int Number);

// ChosenRuntimeProgram (empty = none) wins over the built program and the runtimes folder for
// every target but the host: the host always exports the player built with this editor, so a
// program typed for another platform never ships by mistake.
FExportTargetStatus GetExportTargetStatus(EExportTarget Target, const std::filesystem::path& BuiltRuntimeProgram,
                                          const std::filesystem::path& RuntimesFolder,
                                          const std::filesystem::path& ChosenRuntimeProgram);
