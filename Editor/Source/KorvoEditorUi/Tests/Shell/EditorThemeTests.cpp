/*
 * Checks the editor's font loading and theme against a fresh ImGui context. Loading takes a
 * display density and has to leave a usable atlas in either case: it returns true with the wanted
 * font, or false with the built-in one. Glyphs are rasterised at 15 pixels times the density, and
 * the global scale undoes that factor, so text keeps its size on screen. The theme test compares
 * style values before and after the theme is applied.
 */
#include "KorvoEditorUi/Shell/EditorTheme.h"

#include "Support/ImguiFixture.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
const std::filesystem::path SystemRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";

// Returns at most Bytes bytes from the start of the file. The minimum matters, because resize
// would pad a shorter file with zero bytes.
std::string ReadPrefix(const std::filesystem::path& File, std::size_t Bytes)
{
	std::string Text = FTempFolder::Read(File);
	Text.resize(std::min(Text.size(), Bytes));
	return Text;
}
} // namespace

TEST(EditorFonts, FilesThatAreNotUsableFontsFallBackToTheBuiltInFont)
{
	const FTempFolder Temp;
	std::string Garbage(4096, '\0');
	for (std::size_t Index = 0; Index < Garbage.size(); ++Index)
	{
		// The product wraps within a byte, so index 37 gives 259 - 256 = 3; the result is
		// repeatable filler.
		Garbage[Index] = static_cast<char>(Index * 7);
	}
	// An sfnt header claiming more tables than the file holds.
	std::string Truncated("\x00\x01\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00", 12);
	Truncated += std::string(40, '\0');

	const struct
	{
		const char* Name;
		std::filesystem::path File;
	} Cases[] = {
	    {"empty path", ""},
	    {"missing file", Temp.Get() / "missing.ttf"},
	    {"a folder", Temp.Get()},
	    {"empty file", Temp.Write("empty.ttf", "")},
	    {"not a font", Temp.Write("garbage.ttf", Garbage)},
	    {"table directory past the end", Temp.Write("truncated.ttf", Truncated)},
	};
	for (const auto& Case : Cases)
	{
		FImguiFixture Fixture;
		ImGuiIO& Io = Fixture.GetIo();
		// Starts with an empty atlas, so that the one font found below must come from the call
		// under test.
		Io.Fonts->Clear();
		EXPECT_FALSE(LoadEditorFontsFrom(Io, 2.0f, Case.File)) << Case.Name;
		ASSERT_EQ(Io.Fonts->Fonts.Size, 1) << Case.Name;
		EXPECT_TRUE(Io.Fonts->Build()) << Case.Name;
		// 15 times the density of 2, and the scale of 0.5 below brings it back to 15 on screen.
		EXPECT_EQ(Io.Fonts->Fonts[0]->FontSize, 30.0f) << Case.Name;
		EXPECT_EQ(Io.FontGlobalScale, 0.5f) << Case.Name;
	}
}

TEST(EditorFonts, ARealFontIsRasterisedAtTheDisplayDensity)
{
	if (!std::filesystem::exists(SystemRoboto))
	{
		GTEST_SKIP() << "The system Roboto font is not installed.";
	}
	FImguiFixture Fixture;
	ImGuiIO& Io = Fixture.GetIo();
	Io.Fonts->Clear();
	ASSERT_TRUE(LoadEditorFontsFrom(Io, 1.5f, SystemRoboto));
	ASSERT_TRUE(Io.Fonts->Build());
	// 15 times 1.5; the fallback follows the same rule as a real font.
	EXPECT_EQ(Io.Fonts->Fonts[0]->FontSize, 22.5f);
	EXPECT_FLOAT_EQ(Io.FontGlobalScale, 1.0f / 1.5f);
	EXPECT_EQ(Io.Fonts->ConfigData[0].OversampleH, 2);
	EXPECT_EQ(Io.Fonts->ConfigData[0].OversampleV, 1);

	// Half of a real font: its table directory points past the end.
	const FTempFolder Temp;
	const std::filesystem::path Half = Temp.Write("half.ttf", ReadPrefix(SystemRoboto, 2000));
	FImguiFixture Other;
	Other.GetIo().Fonts->Clear();
	EXPECT_FALSE(LoadEditorFontsFrom(Other.GetIo(), 1.0f, Half));
}

TEST(EditorTheme, AccentHighlightsAndPlotColoursStayAsTheyWere)
{
	FImguiFixture Fixture;
	// Copied before the theme is applied, since the style is changed in place.
	const ImVec4 PlotLines = ImGui::GetStyle().Colors[ImGuiCol_PlotLines];
	ApplyEditorTheme();
	const ImGuiStyle& Style = ImGui::GetStyle();
	const ImVec4 Accent = EditorAccentColor();
	EXPECT_EQ(Style.Colors[ImGuiCol_CheckMark].x, Accent.x);
	EXPECT_EQ(Style.Colors[ImGuiCol_HeaderHovered].w, 0.30f);
	EXPECT_EQ(Style.Colors[ImGuiCol_PlotLines].x, PlotLines.x);
	EXPECT_EQ(Style.Colors[ImGuiCol_PlotLines].w, PlotLines.w);
	EXPECT_EQ(Style.WindowRounding, 0.0f);
	EXPECT_EQ(Style.FramePadding.x, 8.0f);
}
