/*
 * Checks the font field of the UI editor: searching the system fonts, scanning for them in the
 * background, and the list that a click opens. The tests replace the scanner with their own
 * function, so the results do not depend on the fonts of the machine. A finished scan reaches the
 * panel only through PollFonts, which WaitForScan calls until the list is ready.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Fills LowerName as the search expects it. Only ASCII letters are lowered, and Name keeps its
// capitals because it is copied before the loop.
FSystemFont Font(std::string Name, std::string Path)
{
	FSystemFont Made;
	Made.Name = Name;
	for (char& Byte : Name)
	{
		Byte = static_cast<char>(Byte >= 'A' && Byte <= 'Z' ? Byte - 'A' + 'a' : Byte);
	}
	Made.LowerName = Name;
	Made.Path = Path;
	return Made;
}

void WaitForScan(FUiEditorPanel& Panel)
{
	WaitForEvent(
	    [&Panel]
	    {
		    Panel.PollFonts();
		    return Panel.bSystemFontsReady;
	    });
}

TEST(UiFontFieldTests, SearchesCompareInLowerCaseAgainstTheDisplayName)
{
	const std::vector<FSystemFont> Fonts = {Font("DejaVu Sans Bold", "/f/DejaVuSans-Bold.ttf"),
	                                        Font("Liberation Mono", "/f/LiberationMono-Regular.ttf"),
	                                        Font("Noto Sans", "/f/Hidden-Sans.ttf")};
	EXPECT_EQ(FilterSystemFonts(Fonts, "SANS"), (std::vector<std::size_t>{0, 2}));
	EXPECT_EQ(FilterSystemFonts(Fonts, "sans"), (std::vector<std::size_t>{0, 2}));
	// "hidden" appears only in the path of "Noto Sans", so it finds nothing.
	EXPECT_EQ(FilterSystemFonts(Fonts, "hidden"), std::vector<std::size_t>{}) << "file names are not searched";
	EXPECT_EQ(FilterSystemFonts(Fonts, "").size(), 3u);
}

TEST(UiFontFieldTests, AFailedScanLeavesAnEmptyListInsteadOfEndingTheEditor)
{
	FTempFolder Content;
	FUiEditorPanel Panel(Content.Get());
	Panel.FontScanner = []() -> std::vector<FSystemFont>
	{
		throw std::runtime_error("disk gone");
	};
	Panel.StartFontScan();
	// The second call may come while the first scan is still running and must not disturb it.
	Panel.StartFontScan();
	WaitForScan(Panel);
	EXPECT_TRUE(Panel.bSystemFontsReady);
	EXPECT_TRUE(Panel.SystemFonts.empty());
	// The future has been used up, so no result is left waiting.
	EXPECT_FALSE(Panel.FontScan.valid());
}

TEST(UiFontFieldTests, OpeningTheListListsContentFontsAndStartsTheScanOnce)
{
	FTempFolder Project;
	Project.Write("Content/Fonts/Title.ttf", "x");
	FUiDocument Document = MakeUiDocument("Menu");
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Label"));
	Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
	FEditorSession Session;
	FUiEditorPanel Panel(Project.Get() / "Content");
	int Scans = 0;
	Panel.FontScanner = [&Scans]
	{
		++Scans;
		return std::vector<FSystemFont>{Font("Liberation Mono", "/f/LiberationMono-Regular.ttf")};
	};
	Panel.Open("UI/Menu.kui", Session);
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.PollFonts();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(600, 500));
		ImGui::Begin("Fonts");
		// A copy, so the field does not hold a reference into the document while it may change it.
		const FUiWidget Widget = *Panel.Model.Find("Label");
		Panel.FieldFont(Widget);
		ImGui::End();
	};
	Ui.RunFrames(2, Draw);
	// This point lies on the font field, and the click opens its list, which starts the scan.
	Ui.Click(ImVec2(30, 38), Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Panel.bFontScanStarted);
	EXPECT_EQ(Panel.ContentFonts, std::vector<std::string>{"Fonts/Title.ttf"});
	WaitForScan(Panel);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.SystemFonts.size(), 1u);
	// The list stayed open over several frames, yet the scanner ran only once.
	EXPECT_EQ(Scans, 1);
}
} // namespace
