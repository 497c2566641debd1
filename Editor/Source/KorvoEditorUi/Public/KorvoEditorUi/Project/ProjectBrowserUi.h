#pragma once

// The contents of the project browser window, drawn once a frame: recent projects, opening a
// folder, the new-project form and a folder picker of its own. User actions become calls on the
// model; a project opened or created successfully waits as the choice until the program loop
// takes it. The chosen folder is absolute and normal, so the editor started on it can never read
// it as an option. Main thread, inside an ImGui frame.

#include "KorvoEditorUi/Project/ProjectBrowserModel.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class FProjectBrowserUi
{
public:
	enum class EPickTarget : std::uint8_t
	{
		NewProjectLocation = 0,
		OpenFolder = 1,
	};

	static inline const ImVec4 MutedColor = ImVec4(0.62f, 0.64f, 0.70f, 1.00f);
	static inline const ImVec4 ErrorColor = ImVec4(1.00f, 0.45f, 0.45f, 1.00f);

	// Model must outlive the window. bFocusName puts the keyboard into the name field first.
	FProjectBrowserUi(FProjectBrowserModel& Model, std::string HomeDirectory, std::string EngineVersion,
	                  bool bFocusName);

	void Draw();
	// True once per successful open or create, with the project's folder.
	bool TakeChoice(std::string& OutFolder);

	FProjectBrowserModel& Model;
	std::string HomeDirectory;
	std::string EngineVersion;
	std::string ActionError; // also set by the program loop when the editor cannot start
	std::string ChosenFolder;
	bool bHasChoice = false;
	bool bFocusName = false;
	std::int32_t SelectedRecent = -1;
	std::array<char, 512> NameBuffer{};
	std::array<char, 1024> LocationBuffer{};
	std::array<char, 1024> OpenPathBuffer{};
	bool bOpenPickerRequest = false;
	EPickTarget PickTarget = EPickTarget::NewProjectLocation;
	std::filesystem::path PickerFolder;
	std::vector<std::string> PickerFolders;
	std::string PickerError;

private:
	void DrawHeader();
	void DrawRecent();
	void OpenRecent(const std::string& Path);
	void DrawOpenByFolder();
	void DrawNewProject();
	void DrawFolderPicker();
	void OpenFolderPicker(EPickTarget Target, const std::string& Start);
	void RefreshPicker();
	void TakeProject(const TResult<FProject>& Result);
};
