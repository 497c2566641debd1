#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiScreenFolder.h"
#include "KorvoUI/UiSystem.h"
#include "KorvoUI/UiValidation.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

// Long texts on many widgets: a screen that passes validation is one the player reads, both
// exactly at the file limit and one byte past it.
TEST(UiFileLimitTests, ValidationAndThePlayersReaderAgreeAtTheFileLimit)
{
	FUiDocument Document = MakeUiDocument("Big");
	for (int Index = 0; Index < MaxUiWidgets - 1; ++Index)
	{
		FUiWidget Label = MakeUiWidget(EUiWidgetType::Text, fmt::format("Label {}", Index));
		Label.Text.assign(4096, 'x');
		Document.Root.Children.push_back(std::move(Label));
	}
	const std::size_t Full = SerializeUiDocument(Document).size();
	ASSERT_GT(Full, MaxUiScreenFileBytes) << "texts every widget may hold together pass the limit";
	// Shorten the texts from the end until the file is exactly at the limit.
	std::size_t Excess = Full - MaxUiScreenFileBytes;
	for (auto Widget = Document.Root.Children.rbegin(); Excess > 0; ++Widget)
	{
		const std::size_t Cut = std::min(Excess, Widget->Text.size());
		Widget->Text.resize(Widget->Text.size() - Cut);
		Excess -= Cut;
	}
	ASSERT_EQ(SerializeUiDocument(Document).size(), MaxUiScreenFileBytes);
	EXPECT_TRUE(ValidateUiDocument(Document)) << ValidateUiDocument(Document).Error;

	FTempFolder Folder;
	Folder.Write("UI/Big.kui", SerializeUiDocument(Document));
	FUiSystem Ui;
	std::vector<FUiScreenFileError> Errors;
	EXPECT_EQ(LoadUiScreensFromFolder(Ui, Folder.Get() / "UI", Errors), 1);
	EXPECT_TRUE(Errors.empty());

	FUiWidget& Last = Document.Root.Children.back();
	Last.Text.push_back('x');
	EXPECT_EQ(ValidateUiDocument(Document).Error,
	          fmt::format("The screen would take {} bytes in its file, more than the limit of {} bytes a screen file "
	                      "may have",
	                      MaxUiScreenFileBytes + 1, MaxUiScreenFileBytes));
}
