#pragma once

// Crash recovery: while a scene has unsaved changes the editor copies it aside about once a
// minute into the project's ".korvo/Recovery" folder, and removes the copy once the scene is
// saved or the editor exits normally. A copy still there at the next open is offered back. The
// copy's description names its scene; it is removed before the copy is replaced, so at any
// moment the description on disk describes the copy on disk or there is none. A description
// read from disk is outside input: its scene must be a safe path inside the project. The
// recovery folder and ".korvo" above it must be real folders of this user's: nothing is read,
// written or removed through a link there. Main thread (CheckRecoveryCopy any thread); blocks.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <atomic>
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

// The scenes recovery records: IsRecordableScenePath (any letter case of ".kmap", no backslash,
// no drive, no empty, "." or ".." element).
bool IsSafeScenePath(const std::string& Scene);

FStatus WriteRecovery(const std::filesystem::path& ProjectFolder, const std::string& Scene,
                      const std::string& SceneText, const std::string& Stamp);
// The copy written from the scene itself, which may be as large as any scene.
FStatus WriteRecovery(const std::filesystem::path& ProjectFolder, const std::string& Scene, const FRegistry& Snapshot,
                      const FTypeRegistry& Types, const std::string& Stamp);

// The copy, when both files are there, valid, and name a safe scene inside the project. When a
// record is there but no copy can be offered (the recovery folder is a link, a file is too
// large, no regular file, unreadable or damaged), OutProblem, when given, receives the sentence
// that names the file and why; without a record there is nothing to say.
std::optional<FRecoveryInfo> FindRecovery(const std::filesystem::path& ProjectFolder,
                                          std::string* OutProblem = nullptr);
// FindRecovery in two steps, so the start need not wait for a large copy: the record and the
// copy's size and kind at once, then what the copy holds (it must be a JSON object to its end),
// which reads it whole and may run on another thread; Stop, set from another, ends it early
// as a failure.
std::optional<FRecoveryInfo> FindRecoveryRecord(const std::filesystem::path& ProjectFolder,
                                                std::string* OutProblem = nullptr);
FStatus CheckRecoveryCopy(const FRecoveryInfo& Info, const std::atomic<bool>* Stop = nullptr);

// Keeps the scene as it is in Backups/Recovery-{Stamp}, puts the copy in its place and clears
// the recovery files.
FStatus ApplyRecovery(const std::filesystem::path& ProjectFolder, const FRecoveryInfo& Info, const std::string& Stamp);

// Removes the recovery files; fails, removing nothing, only when the recovery folder is refused
// (a link, or not this user's).
FStatus ClearRecovery(const std::filesystem::path& ProjectFolder);

// "YYYY-MM-DD HH:MM:SS" for a stamp; any other text unchanged.
std::string FormatRecoveryTime(const std::string& Stamp);
