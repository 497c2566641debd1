#pragma once

// The editor's own font and style in a test's ImGui context, so that text measures and cuts as
// users see it: the default ImGui font is narrower and hides labels that the editor cuts.

#include "KorvoEditorUi/Shell/EditorPaths.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

// Skips the test where the editor's font is not installed; call from SetUp or the test body
// before the first frame and return when the test is skipped.
inline void UseEditorLook(FImguiFixture& Ui)
{
	const std::filesystem::path Font = GetEditorPaths().FontFile;
	if (!std::filesystem::is_regular_file(Font))
	{
		GTEST_SKIP() << "The editor's font " << Font << " is not installed.";
	}
	bool bLoaded = false;
	Ui.ReplaceFonts([&](ImGuiIO& Io) { bLoaded = LoadEditorFontsFrom(Io, 1.0f, Font); });
	ApplyEditorTheme();
	ASSERT_TRUE(bLoaded) << "the editor's font " << Font << " did not load";
}
