/*
 * Checks how form labels and buttons are measured, cut and drawn when their text is wider than the
 * room they have. Each drawing test runs real ImGui frames, reads the words back from the window's
 * draw list, then moves the pointer over them and checks the tooltip. Tests that depend on how
 * wide text is load the editor's own font first and are skipped where it is not installed. The
 * last test skips drawing and tries the cutting function at many widths.
 */
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Passes both ends of the text, because a view into a longer string has no terminator of its own.
// It needs ImGui's current font, so the tests call it inside a frame.
float Measure(std::string_view Text)
{
	return ImGui::CalcTextSize(Text.data(), Text.data() + Text.size()).x;
}
} // namespace

TEST(FieldLabels, TheColumnFitsTheWidestLabelUpToItsShareOfThePanel)
{
	FImguiFixture Ui;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
	// A skip inside UseEditorLook returns from that function alone, so the test has to ask for it
	// and leave by itself.
	if (testing::Test::IsSkipped())
	{
		return;
	}
	Ui.RunFrame(
	    []
	    {
		    const std::vector<std::string_view> Labels = {"Size", "WeightResolution", "Tint"};
		    const float Widest = Measure("WeightResolution");
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, 1000.0f), Widest) << "a wide panel holds the widest whole";
		    // The default share is half: 0.5 of 100 is 50, less than the widest label needs.
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, 100.0f), 50.0f) << "a narrow one gives it half";
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, 100.0f, 0.3f), 30.0f);
		    EXPECT_FLOAT_EQ(MeasureLabelColumn({}, 300.0f), 0.0f);
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, -20.0f), 0.0f) << "a panel with no room";
	    });
}

// A label that fits is drawn whole; one that does not ends in "..." inside its room and shows
// whole in a tooltip while the pointer rests on it, and only then.
TEST(FieldLabels, ALabelTooLongForItsRoomIsCutAndShownWholeInATooltip)
{
	// Drawn is the exact text expected, or null where the place of the cut depends on the font's
	// widths; such a case is checked by its properties instead.
	struct FCase
	{
		const char* Label;
		float Room;
		bool bCut;
		const char* Drawn;
	};
	const std::vector<FCase> Cases = {
	    {"Speed", 200.0f, false, "Speed"},
	    {"ShadowSoftness", 60.0f, true, nullptr},
	    {"Grün und Blau", 40.0f, true, nullptr},
	    {"X", 6.0f, true, "..."},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FImguiFixture Ui;
		ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
		if (testing::Test::IsSkipped())
		{
			return;
		}
		bool bCut = false;
		const auto Draw = [&]
		{
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2(400.0f, 100.0f));
			ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoDecoration);
			bCut = DrawFieldLabel(Case.Label, Case.Room);
			ImGui::End();
		};
		// Parks the pointer in the window's far corner, away from the label.
		Ui.MoveMouse(ImVec2(390.0f, 90.0f));
		Ui.RunFrames(2, Draw);
		EXPECT_EQ(bCut, Case.bCut);
		const ImGuiWindow* Form = Ui.FindWindow("Form");
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Form->DrawList);
		ASSERT_EQ(Lines.size(), 1u);
		std::string Drawn;
		// The draw list is read back as separate words, so they are joined with single spaces to
		// compare with the label.
		for (const FDrawnWord& Word : Lines[0])
		{
			Drawn += (Drawn.empty() ? "" : " ") + Word.Text;
		}
		const float Left = Form->DC.CursorStartPos.x;
		if (Case.bCut)
		{
			ASSERT_TRUE(Drawn.ends_with("...")) << Drawn;
			// Takes off the three dots; what is left has to be the beginning of the label.
			const std::string Kept = Drawn.substr(0, Drawn.size() - 3);
			EXPECT_TRUE(std::string_view(Case.Label).starts_with(Kept)) << Drawn;
			if (Case.Drawn != nullptr)
			{
				EXPECT_EQ(Drawn, Case.Drawn);
			}
			else
			{
				EXPECT_LE(Lines[0].back().Rect.Max.x, Left + Case.Room + 0.5f) << "the cut label keeps to its room";
				// Without this, a cut down to the bare ellipsis would satisfy the checks above.
				EXPECT_GT(Kept.size(), 1u) << "as much of the label as fits is kept";
			}
		}
		else
		{
			EXPECT_EQ(Drawn, Case.Drawn);
		}
		EXPECT_FALSE(IsTooltipShown()) << "no tooltip while the pointer is elsewhere";

		// Two pixels in from the left edge hits even the label whose room is 6 pixels wide.
		Ui.MoveMouse(ImVec2(Left + 2.0f, Form->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f));
		Ui.RunFrames(2, Draw);
		// An uncut label must give no tooltip, which reads back as an empty string.
		EXPECT_EQ(GetTooltipText(), Case.bCut ? std::string(Case.Label) : std::string());
	}
}

TEST(FieldLabels, ALabelBeforeAFieldStandsOnItsLineJustLeftOfIt)
{
	FImguiFixture Ui;
	float LabelRight = 0.0f;
	float FieldLeft = 0.0f;
	float FieldTextTop = 0.0f;
	Ui.RunFrames(2,
	             [&]
	             {
		             ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		             ImGui::SetNextWindowSize(ImVec2(400.0f, 100.0f));
		             ImGui::Begin("Row", nullptr, ImGuiWindowFlags_NoDecoration);
		             ImGui::Button("Play");
		             ImGui::SameLine();
		             DrawLabelBefore("Speed");
		             // ImGui's item rectangle is that of the latest item, so it has to be read
		             // before the field is submitted.
		             LabelRight = ImGui::GetItemRectMax().x;
		             float Speed = 1.0f;
		             ImGui::SetNextItemWidth(80.0f);
		             ImGui::DragFloat("##speed", &Speed);
		             FieldLeft = ImGui::GetItemRectMin().x;
		             // The field's text starts below its top edge by the frame padding, which is
		             // where the label's text should start too.
		             FieldTextTop = ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y;
		             ImGui::End();
	             });
	const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Ui.FindWindow("Row")->DrawList);
	std::size_t First = 0;
	const std::vector<FDrawnWord>* Line = FindDrawnLine(Lines, "Speed", &First);
	ASSERT_NE(Line, nullptr);
	// Makes sure a word follows the label before it is read; ASSERT leaves the test otherwise.
	ASSERT_LT(First + 1, Line->size());
	EXPECT_EQ((*Line)[First + 1].Text, "1.000") << "the field's value follows its label on the line";
	// The gap between the label and its field is the style's inner item spacing.
	EXPECT_NEAR(LabelRight + ImGui::GetStyle().ItemInnerSpacing.x, FieldLeft, 0.5f);
	EXPECT_GE((*Line)[First].Rect.Min.y, FieldTextTop - 1.0f) << "the label's text sits on the field's text line";
}

// A button keeps to the room its row has: a label that fits shows whole, a longer one ends in
// "..." inside the row and shows whole in a tooltip; either way a click on it presses it.
TEST(FieldLabels, AButtonTooWideForItsRowIsCutAndShownWholeInATooltip)
{
	struct FCase
	{
		float WindowWidth;
		bool bCut;
	};
	const std::string Label = "Bake Nimbra (volumes and reflections)";
	for (const FCase& Case : {FCase{400.0f, false}, FCase{150.0f, true}})
	{
		SCOPED_TRACE(Case.WindowWidth);
		FImguiFixture Ui;
		ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
		if (testing::Test::IsSkipped())
		{
			return;
		}
		// Adds up the presses over all frames, so the final 1 also shows that hovering alone
		// presses nothing and that a click counts once.
		int Presses = 0;
		const auto Draw = [&]
		{
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2(Case.WindowWidth, 100.0f));
			ImGui::Begin("Row", nullptr, ImGuiWindowFlags_NoDecoration);
			Presses += DrawFittedButton(Label) ? 1 : 0;
			ImGui::End();
		};
		Ui.MoveMouse(ImVec2(-100.0f, -100.0f));
		Ui.RunFrames(2, Draw);
		const ImGuiWindow* Row = Ui.FindWindow("Row");
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Row->DrawList);
		ASSERT_EQ(Lines.size(), 1u);
		std::string Drawn;
		for (const FDrawnWord& Word : Lines[0])
		{
			Drawn += (Drawn.empty() ? "" : " ") + Word.Text;
			EXPECT_TRUE(Word.bWhole) << Word.Text;
			EXPECT_LE(Word.Rect.Max.x, Row->InnerClipRect.Max.x) << Word.Text << " stays inside the row";
		}
		if (Case.bCut)
		{
			ASSERT_TRUE(Drawn.ends_with("...")) << Drawn;
			EXPECT_TRUE(Label.starts_with(Drawn.substr(0, Drawn.size() - 3))) << Drawn;
		}
		else
		{
			EXPECT_EQ(Drawn, Label);
		}
		// The first word is part of the button whether or not the label was cut, so its centre
		// works for both cases.
		const ImVec2 On = Lines[0].front().Rect.GetCenter();
		Ui.MoveMouse(On);
		Ui.RunFrames(2, Draw);
		EXPECT_EQ(GetTooltipText(), Case.bCut ? Label : std::string());
		Ui.Click(On, Draw);
		EXPECT_EQ(Presses, 1);
	}
}

namespace
{
// Whether Text is whole UTF-8: every lead byte followed by as many continuation bytes as it
// announces.
bool IsWholeUtf8(std::string_view Text)
{
	// Walks from lead byte to lead byte; an empty text passes. It checks the lengths of the
	// sequences, not which characters they encode.
	for (std::size_t At = 0; At < Text.size();)
	{
		const unsigned char Lead = static_cast<unsigned char>(Text[At]);
		// The top bits of the lead byte give the length: 0xC3 masked with 0xE0 is 0xC0, so two
		// bytes. Zero marks a byte that cannot start a character, such as a continuation byte.
		const std::size_t Length = Lead < 0x80             ? 1
		                           : (Lead & 0xE0) == 0xC0 ? 2
		                           : (Lead & 0xF0) == 0xE0 ? 3
		                           : (Lead & 0xF8) == 0xF0 ? 4
		                                                   : 0;
		// The length test also keeps the loop below from reading past the end when the text stops
		// inside a character.
		if (Length == 0 || At + Length > Text.size())
		{
			return false;
		}
		for (std::size_t Next = At + 1; Next < At + Length; ++Next)
		{
			if ((static_cast<unsigned char>(Text[Next]) & 0xC0) != 0x80)
			{
				return false;
			}
		}
		At += Length;
	}
	return true;
}
} // namespace

// At every width, a cut label keeps whole characters of two, three and four bytes, and as many
// of them as fit with the ellipsis after. The editor's font, with the euro sign, draws a part
// of a character narrower than the whole one, so a cut inside one would fit where the whole
// does not.
TEST(FieldLabels, ACutLabelEndsBetweenWholeCharacters)
{
	const std::filesystem::path Font = GetEditorPaths().FontFile;
	if (!std::filesystem::is_regular_file(Font))
	{
		GTEST_SKIP() << "The editor's font " << Font << " is not installed.";
	}
	FImguiFixture Ui;
	// Inclusive first and last pairs, closed by a zero. The array is static because ImGui keeps
	// the pointer and reads the ranges when the atlas is built, after the lambda has returned.
	static const ImWchar Ranges[] = {0x0020, 0x00FF, 0x20AC, 0x20AC, 0};
	bool bLoaded = false;
	Ui.ReplaceFonts(
	    [&](ImGuiIO& Io)
	    { bLoaded = Io.Fonts->AddFontFromFileTTF(Font.string().c_str(), 16.0f, nullptr, Ranges) != nullptr; });
	ASSERT_TRUE(bLoaded);
	// Mixes characters of different byte lengths, one label with no plain letters between them.
	// The emoji are outside Ranges, so they are measured with the font's fallback glyph.
	const std::vector<std::string> Labels = {
	    "Grün und Blau, Größe",
	    "Preis \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC in Euro",
	    "Emoji \xF0\x9F\x98\x80\xF0\x9F\x98\x80 row",
	    "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
	};
	Ui.RunFrame(
	    [&]
	    {
		    for (const std::string& Label : Labels)
		    {
			    // The widest step has room for the whole label and the ellipsis, so the sweep runs
			    // from nothing kept to nearly or fully everything.
			    const float Whole = Measure(Label) + Measure("...");
			    for (float Width = 0.0f; Width <= Whole; Width += 0.25f)
			    {
				    // The returned piece comes without the ellipsis but leaves room for it, even
				    // at a width where the whole label alone would fit.
				    const std::string_view Cut = CutLabelToFit(Label, Width);
				    ASSERT_TRUE(std::string_view(Label).starts_with(Cut)) << Label;
				    ASSERT_TRUE(IsWholeUtf8(Cut)) << Label << " cut to " << Cut.size() << " bytes at " << Width;
				    // Below the width of the ellipsis nothing can fit, so there the bound becomes
				    // the ellipsis itself, which makes the kept piece empty.
				    EXPECT_LE(Measure(Cut) + Measure("..."), std::max(Width, Measure("...")))
				        << Label << " at " << Width;
				    // The next whole character would not fit.
				    std::size_t Next = Cut.size() + 1;
				    // Steps over continuation bytes to the end of the next character: before a
				    // three-byte one at offset 6, Next goes from 7 to 9.
				    while (Next < Label.size() && (static_cast<unsigned char>(Label[Next]) & 0xC0) == 0x80)
				    {
					    ++Next;
				    }
				    // With the whole label kept there is no next character to try.
				    if (Cut.size() < Label.size())
				    {
					    EXPECT_GT(Measure(std::string_view(Label).substr(0, Next)) + Measure("..."), Width)
					        << Label << " at " << Width << " keeps less than fits";
				    }
			    }
		    }
	    });
}
