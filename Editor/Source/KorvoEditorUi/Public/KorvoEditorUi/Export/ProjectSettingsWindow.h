#pragma once

// The project-settings process's one window: the game's name, version, maker and description,
// the exported game's window, the first scene and start screens, and the extra files every
// export carries, in four tabs above the problems and Save and Revert. It writes only through
// the settings model. UI thread only.

#include "KorvoEditorUi/Export/ProjectSettingsModel.h"

#include <array>
#include <filesystem>
#include <string>

class FProjectSettingsWindow
{
public:
	FProjectSettingsModel Model;

	FStatus Open(const std::filesystem::path& Folder);
	void Draw();
	void CopyDraftToText();

	const std::string& GetStatusMessage() const { return StatusMessage; }
	bool IsStatusError() const { return bStatusIsError; }

private:
	void DrawGeneralTab();
	void DrawWindowTab();
	void DrawStartTab();
	void DrawPackagingTab();
	void DrawFooter();

	std::filesystem::path ProjectDirectory;
	std::array<char, 96> NameText{};
	std::array<char, 40> VersionText{};
	std::array<char, 72> CompanyText{};
	std::array<char, 408> DescriptionText{};
	std::array<char, 72> WindowTitleText{};
	std::array<char, 256> IncludePathText{};
	std::string StatusMessage;
	bool bStatusIsError = false;
	bool bWasFocused = false;
	std::string ShowError;
};

// The window tab's "default size" box: ticked only when neither side is set, so a width typed
// as 0 while a height is still set keeps the size fields on screen where the user can mend it.
bool UsesDefaultWindowSize(const FGameSettings& Game);

// A typed size held to what a game window can be: 0..7680 by 0..4320.
void ClampWindowSize(FGameSettings& Game);

// The project-settings process: 0 after the window was closed, 1 when the project cannot be
// opened or the window cannot start.
int RunProjectSettings(const std::filesystem::path& ProjectFolder);
