#pragma once

// Crash recovery: while a scene has unsaved changes the editor copies it aside about once a
// minute into the project's ".korvo/Recovery" folder, and removes the copy once the scene is
// saved or the editor exits normally. A copy still there at the next open is offered back. The
// copy's description names its scene; it is removed before the copy is replaced, so at any
// moment the description on disk describes the copy on disk or there is none. A description
// read from disk is outside input: its scene must be a safe path inside the project.
// Main thread; blocks.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

inline constexpr const char* AutosaveFileName = "Autosave.kmap";
inline constexpr const char* InfoFileName = "Recovery.json";

// When the next copy is due; the clock is whatever seconds count the caller passes.
struct FAutosavePolicy
{
	double Interval = 60.0;
	double LastSaveTime = 0.0;
	bool bHasSaved = false;
	std::uint64_t SavedChangeCount = 0;

	bool ShouldSave(double Now, bool bUnsavedChanges, bool bBlocked, std::uint64_t ChangeCount) const;
	void MarkSaved(double Now, std::uint64_t ChangeCount);
	void Reset(double Now);
};

struct FRecoveryInfo
{
	std::string Scene; // relative to the project folder, '/'-separated
	std::string Time;  // a stamp of MakeUpgradeStamp
	std::filesystem::path AutosaveFile;
};

std::filesystem::path GetRecoveryFolder(const std::filesystem::path& ProjectFolder);

// Not empty, relative, no backslash or colon, no empty, "." or ".." element, ends in ".kmap".
bool IsSafeScenePath(const std::string& Scene);

FStatus WriteRecovery(const std::filesystem::path& ProjectFolder, const std::string& Scene,
                      const std::string& SceneText, const std::string& Stamp);

// The copy, when both files are there, valid, and name a safe scene inside the project.
std::optional<FRecoveryInfo> FindRecovery(const std::filesystem::path& ProjectFolder);

// Keeps the scene as it is in Backups/Recovery-{Stamp}, puts the copy in its place and clears
// the recovery files.
FStatus ApplyRecovery(const std::filesystem::path& ProjectFolder, const FRecoveryInfo& Info, const std::string& Stamp);

// Removes the recovery files; always succeeds.
FStatus ClearRecovery(const std::filesystem::path& ProjectFolder);

// "YYYY-MM-DD HH:MM:SS" for a stamp; any other text unchanged.
std::string FormatRecoveryTime(const std::string& Stamp);
