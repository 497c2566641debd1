/*
 * Checks how LoadUiScreens fills an FUiSystem from a folder on disk, judged by its return value,
 * the registered names and the captured log.
 */
#include "PlayerInput.h"

#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::ElementsAre;

std::string MakeScreen(const std::string& Name)
{
	return R"({"Type": "UI", "Version": 1, "Name": ")" + Name +
	       R"(", "Root": {"Name": "Root", "Type": "Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0]}})";
}

TEST(PlayerScreens, LoadsEveryScreenFileInPathOrder)
{
	const FTempFolder Folder;
	Folder.Write("UI/b.kui", MakeScreen("B"));
	Folder.Write("UI/a/Sub.kui", MakeScreen("Sub"));
	// The upper-case extension is not accepted, so this file is neither loaded nor logged.
	Folder.Write("UI/Menu.KUI", MakeScreen("Upper"));
	// Repeats the name B; b.kui sorts first, so this later file is the one refused.
	Folder.Write("UI/c.kui", MakeScreen("B"));
	Folder.Write("UI/d.kui", "not json");
	Folder.Write("UI/e.txt", MakeScreen("Text"));
	FUiSystem Ui;
	FLogCapture Log;
	EXPECT_EQ(LoadUiScreens(Ui, Folder.Get()), 2);
	EXPECT_EQ(Ui.GetScreenNames(), (std::vector<std::string>{"Sub", "B"}));
	const std::vector<std::string> Messages = Log.TakeMessages();
	ASSERT_EQ(Messages.size(), 2u);
	// rfind from position 0 can match only at the start, so the reason after the prefix stays
	// unchecked.
	EXPECT_EQ(Messages[0].rfind("The screen '" + (Folder.Get() / "UI/c.kui").native() + "' cannot be added: ", 0), 0u);
	EXPECT_EQ(Messages[1].rfind("The screen '" + (Folder.Get() / "UI/d.kui").native() + "' is not valid: ", 0), 0u);
}

TEST(PlayerScreens, MissingFolderLoadsNothingQuietly)
{
	const FTempFolder Folder;
	FUiSystem Ui;
	FLogCapture Log;
	EXPECT_EQ(LoadUiScreens(Ui, Folder.Get()), 0);
	EXPECT_TRUE(Log.TakeMessages().empty());
}
} // namespace
