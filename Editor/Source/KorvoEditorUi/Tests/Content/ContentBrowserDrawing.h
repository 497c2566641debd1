#pragma once

// The content browser panel drawn in a headless ImGui window over a temporary Content folder,
// with the session whose Log it writes: the base of the tests that drive its real popups.

#include "KorvoEditorUi/Content/ContentBrowserPanel.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ContentBrowserDrawing : public testing::Test
{
protected:
	std::vector<std::string> LogLines() const
	{
		std::vector<std::string> Lines;
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			Lines.push_back(Line.Text);
		}
		return Lines;
	}

	FTempFolder Content;
	FEditorSession Session;
	FContentBrowserPanel Panel{Content.Get()};
	FImguiFixture Ui{ImVec2(1000.0f, 700.0f)};
	FImguiFixture::FDrawFunction Draw = [this]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(1000.0f, 700.0f));
		Panel.Draw(Session);
	};
};
