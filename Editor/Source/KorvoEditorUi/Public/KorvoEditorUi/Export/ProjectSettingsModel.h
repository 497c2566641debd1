#pragma once

// The edit model behind the project-settings window: the project file record being edited
// (Draft) and the record as last read or written (Saved), the list edits under their limits,
// the problems that block saving, and the scenes, screens and Content entries the window
// offers. Saving writes only the edited fields over what the file holds at that moment. A
// reload that fails keeps the open project and says why. Main thread; nothing is cached.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Project/ProjectFile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct FProjectSettingsProblem
{
	bool bError = false; // an error blocks saving; a warning is only shown
	std::string Message;
};

inline constexpr std::size_t MaxStartScreens = 8;
inline constexpr std::size_t MaxIncludes = 64;

class FProjectSettingsModel
{
public:
	FProject Draft;
	FProject Saved;

	bool HasProject() const { return bHasProject; }
	// Why the last reload failed; empty after a successful load or reload.
	const std::string& GetReloadError() const { return ReloadError; }

	// On failure no project is open and both records stay as they were.
	FStatus Load(const std::filesystem::path& ProjectPath);
	void Revert();
	// Rereads the file when nothing is unsaved; true when it did. A failed reread keeps the
	// open project, sets the reload error and returns false.
	bool ReloadIfClean();
	bool IsDirty() const;

	bool AddStartScreen(const std::string& Name);
	bool RemoveStartScreen(std::size_t Index);
	bool MoveStartScreen(std::size_t Index, int Delta);
	bool AddInclude(const std::string& Path);
	bool RemoveInclude(std::size_t Index);

	FStatus Save();

	std::vector<FProjectSettingsProblem> GetProblems() const;
	bool HasErrors() const;
	std::vector<std::string> ListScenes() const;
	std::vector<std::string> ListScreens() const;
	std::vector<std::string> ListContentEntries() const;

private:
	bool bHasProject = false;
	std::string ReloadError;
};

// The fields the settings window edits are equal in both records.
bool HaveSameEditedFields(const FProject& Left, const FProject& Right);
