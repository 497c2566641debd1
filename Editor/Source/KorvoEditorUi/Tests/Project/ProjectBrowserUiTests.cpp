/*
 * Drives the project browser window with simulated clicks and keys, then checks the window's
 * fields, its model and the disk. Widgets are found by their visible text: ReadDrawnWords turns
 * the vertices of a frame back into words, FindText looks for a phrase among them, and ClickText
 * clicks its centre. The fixture keeps one model and one browser per test, both working in a
 * temporary folder that is also the home folder. After a direct change to the model a frame must
 * be drawn before the new text can be found.
 */
#include "KorvoEditorUi/Project/ProjectBrowserUi.h"

#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace
{
struct FTextRun
{
	std::string Text; // one word: ImGui draws no quad for a space
	// The box starts inside out, so the first glyph's corners replace both values through min and
	// max.
	ImVec2 Min = ImVec2(1e9f, 1e9f);
	ImVec2 Max = ImVec2(-1e9f, -1e9f);
	// Index of the draw list the word came from. Words of different lists never count as one line,
	// even at the same height.
	int List = 0;
	// Where the pen stood before the first glyph and after the last, and the text's scale.
	float PenStart = 0.0f;
	float PenEnd = 0.0f;
	float Scale = 1.0f;
};

// Width of a space at the font's own size; callers multiply it by the scale of the drawn text.
float GetSpaceAdvance()
{
	return ImGui::GetIO().Fonts->Fonts[0]->FindGlyph(' ')->AdvanceX;
}

bool IsSameLine(const FTextRun& A, const FTextRun& B)
{
	// Max.y is the lowest edge of the glyphs in a word, so a word with a "g" ends lower than its
	// neighbour. The tolerance of 8 absorbs that difference.
	return A.List == B.List && std::fabs(A.Max.y - B.Max.y) < 8.0f;
}

// The words of a frame as drawn, rebuilt from the glyph quads of every draw list in drawing
// order, so a test can click a widget by the words a user sees on it.
std::vector<FTextRun> ReadDrawnWords(const ImDrawData* DrawData)
{
	const ImFont* Font = ImGui::GetIO().Fonts->Fonts[0];
	// Glyphs are looked up by the top left corner of their place in the font texture. Comparing
	// floats exactly works because ImGui copies these coordinates into the vertices unchanged.
	std::map<std::pair<float, float>, const ImFontGlyph*> Glyphs;
	for (const ImFontGlyph& Glyph : Font->Glyphs)
	{
		Glyphs[{Glyph.U0, Glyph.V0}] = &Glyph;
	}
	std::vector<FTextRun> Words;
	for (int List = 0; List < DrawData->CmdListsCount; ++List)
	{
		const ImVector<ImDrawVert>& Vertices = DrawData->CmdLists[List]->VtxBuffer;
		FTextRun Word;
		Word.List = List;
		// Stores the word, if it has any text, and starts an empty one. The list index is set
		// again because a new FTextRun has 0 there.
		const auto Finish = [&]
		{
			if (!Word.Text.empty())
			{
				Words.push_back(Word);
			}
			Word = FTextRun();
			Word.List = List;
		};
		// The step is chosen in the body: 4 after a glyph, 1 otherwise. Other shapes have varying
		// vertex counts, so moving on by one finds the next glyph wherever it starts. The
		// condition keeps Quad[3] inside the buffer.
		for (int Index = 0; Index + 3 < Vertices.Size;)
		{
			const ImDrawVert* Quad = &Vertices[Index];
			const auto Found = Glyphs.find({Quad[0].uv.x, Quad[0].uv.y});
			// Corners run top left, top right, bottom right, bottom left. A glyph must match at
			// the opposite texture corner as well and be an upright rectangle; glyphs without
			// width in the texture are left out.
			const bool bGlyph = Found != Glyphs.end() && Found->second->U1 == Quad[2].uv.x &&
			                    Found->second->V1 == Quad[2].uv.y && Quad[0].pos.y == Quad[1].pos.y &&
			                    Quad[1].pos.x == Quad[2].pos.x && Quad[3].pos.x == Quad[0].pos.x &&
			                    Found->second->U0 != Found->second->U1;
			if (!bGlyph)
			{
				++Index;
				continue;
			}
			const ImFontGlyph& Glyph = *Found->second;
			// Drawn width divided by the glyph's own width: a glyph from 1 to 9 drawn 16 wide has
			// scale 2. A glyph without width takes 1, which avoids dividing by zero.
			const float Scale = Glyph.X1 > Glyph.X0 ? (Quad[2].pos.x - Quad[0].pos.x) / (Glyph.X1 - Glyph.X0) : 1.0f;
			// Takes off the glyph's left bearing to get the pen position: with X0 = 1, scale 2 and
			// a quad at 102, the pen was at 100.
			const float Pen = Quad[0].pos.x - Glyph.X0 * Scale;
			const bool bSameLine = !Word.Text.empty() && std::fabs(Quad[2].pos.y - Word.Max.y) < 8.0f * Scale;
			const float Gap = Pen - Word.PenEnd;
			// Inside a word the gap is about 0, while a space leaves a whole space width. With a
			// space of 8 at scale 1 the limit is 4, so a gap of 8 starts a new word. A pen that
			// jumps back does so too. The first glyph of a list also comes here, where Finish
			// stores nothing but PenStart and Scale get set.
			if (!bSameLine || Gap < -1.0f || Gap > 0.5f * GetSpaceAdvance() * Scale)
			{
				Finish();
				Word.PenStart = Pen;
				Word.Scale = Scale;
			}
			Word.PenEnd = Pen + Glyph.AdvanceX * Scale;
			// The code point is narrowed to one char, so matching works for text whose characters
			// each fit in a byte.
			Word.Text += static_cast<char>(Found->second->Codepoint);
			Word.Min = ImVec2(std::min(Word.Min.x, Quad[0].pos.x), std::min(Word.Min.y, Quad[0].pos.y));
			Word.Max = ImVec2(std::max(Word.Max.x, Quad[2].pos.x), std::max(Word.Max.y, Quad[2].pos.y));
			Index += 4;
		}
		// No glyph follows the last word of a list, so it has to be stored here.
		Finish();
	}
	return Words;
}

// The centre of the Occurrence-th place where exactly Text is drawn: its words in a row on one
// line, with no word of the same text (one space away) before or after them.
std::optional<ImVec2> FindText(const ImDrawData* DrawData, std::string_view Text, int Occurrence = 0)
{
	std::vector<std::string> Wanted;
	for (std::size_t Start = 0; Start < Text.size();)
	{
		// Without a further space, find returns npos and min cuts it to the end of the text.
		// Several spaces in a row add no empty words, so "Gone   (missing)" gives two.
		const std::size_t End = std::min(Text.find(' ', Start), Text.size());
		if (End > Start)
		{
			Wanted.emplace_back(Text.substr(Start, End - Start));
		}
		Start = End + 1;
	}
	const std::vector<FTextRun> Words = ReadDrawnWords(DrawData);
	// Half a space more than a single space: neighbours closer than this belong to the same text,
	// wider gaps separate two texts.
	const float Boundary = 1.5f * GetSpaceAdvance();
	// Text that is empty or only spaces is never found. The check also keeps Last from wrapping
	// below zero.
	for (std::size_t First = 0; !Wanted.empty() && First + Wanted.size() <= Words.size(); ++First)
	{
		bool bMatch = true;
		for (std::size_t Index = 0; bMatch && Index < Wanted.size(); ++Index)
		{
			// Only order and line are compared between the wanted words, not the distance, so
			// labels with several spaces inside still match.
			bMatch = Words[First + Index].Text == Wanted[Index] &&
			         (Index == 0 || IsSameLine(Words[First + Index - 1], Words[First + Index]));
		}
		const std::size_t Last = First + Wanted.size() - 1;
		const auto IsOneText = [&](const FTextRun& Before, const FTextRun& After)
		{
			const float Gap = After.PenStart - Before.PenEnd;
			return IsSameLine(Before, After) && Gap >= 0.0f && Gap < Boundary * Before.Scale;
		};
		// Rejects a match that is part of a longer text. "Open" is not found in "Open selected
		// project", nor "MyProject" in "MyProject 2".
		if (bMatch && First > 0 && IsOneText(Words[First - 1], Words[First]))
		{
			bMatch = false;
		}
		if (bMatch && Last + 1 < Words.size() && IsOneText(Words[Last], Words[Last + 1]))
		{
			bMatch = false;
		}
		// The counter goes down only on full matches. With Occurrence 1 the first match lowers it
		// to 0 and the second is returned.
		if (bMatch && Occurrence-- == 0)
		{
			return ImVec2((Words[First].Min.x + Words[Last].Max.x) * 0.5f,
			              (Words[First].Min.y + Words[Last].Max.y) * 0.5f);
		}
	}
	return std::nullopt;
}

// A content plan that names just the scenes, without reading the folder. It suffices because the
// example scenes written by the fixture use no other files.
TResult<std::vector<std::string>> PlanScenesOnly(const std::filesystem::path&, const FGameManifest& Manifest)
{
	return TResult<std::vector<std::string>>::Success(Manifest.Scenes);
}

class ProjectBrowserUiTest : public ::testing::Test
{
protected:
	ProjectBrowserUiTest()
	{
		// Templates with scenes cannot be created without a planner, so this must be set before a
		// test clicks "Create project".
		Model.PlanTemplateContent = PlanScenesOnly;
		Frames(3);
	}

	ImDrawData* Frames(int Count) { return Ui.RunFrames(Count, Draw); }

	// Clicks the widget showing Text, which must be on screen.
	void ClickText(std::string_view Text, int Occurrence = 0, int Button = 0)
	{
		// Draws a new frame first, so the position fits the current state. A failed ASSERT leaves
		// only this helper; the calling test goes on.
		const std::optional<ImVec2> At = FindText(Frames(1), Text, Occurrence);
		ASSERT_TRUE(At) << "'" << Text << "' is not drawn";
		Ui.Click(*At, Draw, Button);
		// Gives the window frames in which to act on the click and draw the result before the test
		// looks.
		Frames(2);
	}

	bool IsDrawn(std::string_view Text) { return FindText(Frames(1), Text).has_value(); }

	std::string TakeChoice()
	{
		std::string Folder;
		// Taking a choice uses it up. The placeholder lets one comparison cover both outcomes.
		return Browser.TakeChoice(Folder) ? Folder : std::string("(none)");
	}

	// Returns a value only so that it can initialise a member, which makes it run before the model
	// is built.
	static bool WriteExamples(const FTempFolder& Folder)
	{
		Folder.Write("Examples/Scenes/Physics.kmap", "{\"format\": \"korvo-scene\", \"version\": 1}");
		Folder.Write("Examples/Scenes/ThirdPerson.kmap", "{\"format\": \"korvo-scene\", \"version\": 1}");
		return true;
	}

	FTempFolder Temp;
	// The order of these members matters: the files must exist before Model, because
	// MakeProjectTemplates offers only scenes it finds on disk, and Browser needs Model.
	bool bExamples = WriteExamples(Temp);
	FImguiFixture Ui{ImVec2(1100.0f, 680.0f)};
	FProjectBrowserModel Model{Temp.Get() / "settings" / "RecentProjects.json", Temp.Get() / "Projects",
	                           MakeProjectTemplates(Temp.Get() / "Examples"), "0.1.0", Temp.Get().string()};
	FProjectBrowserUi Browser{Model, Temp.Get().string(), "0.1.0", false};
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Browser.Draw();
	};
};
} // namespace

TEST_F(ProjectBrowserUiTest, CreatesAProjectFromEachTemplateAndHandsOverItsFolder)
{
	EXPECT_TRUE(IsDrawn("No projects yet. Make one on the right, or open a folder below."));
	const std::vector<std::pair<std::string, std::string>> Templates = {{"Blank", "Scenes/Main.kmap"},
	                                                                    {"Physics Demo", "Scenes/Physics.kmap"},
	                                                                    {"Third Person", "Scenes/ThirdPerson.kmap"}};
	// Each creation occupies a folder, so the form suggests the next number for the following
	// round.
	const std::vector<std::string> Names = {"MyProject", "MyProject 2", "MyProject 3"};
	for (std::size_t Index = 0; Index < Templates.size(); ++Index)
	{
		ClickText(Templates[Index].first);
		EXPECT_EQ(Model.TemplateIndex, Index);
		EXPECT_TRUE(IsDrawn((Temp.Get() / "Projects" / Names[Index]).string()));
		ClickText("Create project");
		EXPECT_EQ(Browser.ActionError, "");
		const std::filesystem::path Folder = Temp.Get() / "Projects" / Names[Index];
		EXPECT_EQ(TakeChoice(), Folder.string());
		EXPECT_EQ(TakeChoice(), "(none)") << "a choice is taken once";
		// Loading from disk shows that the chosen template, and not merely the selection on
		// screen, decided the default scene.
		const TResult<FProject> Made = LoadProject(Folder);
		ASSERT_TRUE(Made) << Made.Error;
		EXPECT_EQ(Made.Value.DefaultScene, Templates[Index].second);
	}
	ASSERT_EQ(Model.RecentViews.size(), 3u);
	EXPECT_TRUE(IsDrawn("MyProject 3"));
	EXPECT_TRUE(IsDrawn("MyProject 4")) << "the name field shows the next free name";
}

TEST_F(ProjectBrowserUiTest, CreateIsRefusedWithTheProblemShown)
{
	Temp.Write("Projects/Taken/notes.txt", "x");
	Model.SetNewName("Taken");
	// The problem is drawn as soon as the name is set, before anything is clicked.
	EXPECT_TRUE(IsDrawn("A folder named 'Taken' already exists there and is not empty."));
	ClickText("Create project");
	EXPECT_EQ(TakeChoice(), "(none)");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "Projects" / "Taken" / "Project.vandproj"));
}

TEST_F(ProjectBrowserUiTest, OpensATypedFolderWithEnterAndShowsWhyAFolderCannotBeOpened)
{
	FNewProjectOptions Options;
	Options.ParentDirectory = Temp.Get() / "Elsewhere";
	Options.Name = "Typed";
	ASSERT_TRUE(CreateProject(Options));

	// This is the hint shown while the field is empty, and clicking it puts the keyboard there.
	ClickText("Folder with a Project.vandproj");
	Ui.TypeText("~/Nothing", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Frames(2);
	EXPECT_EQ(Browser.ActionError, "There is no project file at " + (Temp.Get() / "Nothing").string());
	EXPECT_TRUE(IsDrawn(Browser.ActionError));

	// Typed text hides the hint by which the test finds the field, so the buffer is emptied and a
	// frame drawn before the second try.
	Browser.OpenPathBuffer.fill('\0');
	Frames(1);
	ClickText("Folder with a Project.vandproj");
	Ui.TypeText("~/Elsewhere/Typed/", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Frames(2);
	EXPECT_EQ(Browser.ActionError, "");
	EXPECT_EQ(TakeChoice(), (Temp.Get() / "Elsewhere" / "Typed").string()) << "the folder is absolute and normal";
}

TEST_F(ProjectBrowserUiTest, RecentRowsOpenOnDoubleClickMarkMissingProjectsAndCanBeRemoved)
{
	FNewProjectOptions Options;
	Options.ParentDirectory = Temp.Get() / "Elsewhere";
	Options.Name = "Kept";
	ASSERT_TRUE(Model.OpenProject(CreateProject(Options).Value.Directory.string()));
	// Opened last, so Gone takes row 0 and Kept row 1.
	Options.Name = "Gone";
	ASSERT_TRUE(Model.OpenProject(CreateProject(Options).Value.Directory.string()));
	std::filesystem::remove_all(Temp.Get() / "Elsewhere" / "Gone");
	Model.Reload();
	Frames(2);
	EXPECT_TRUE(IsDrawn("Gone   (missing)"));
	EXPECT_TRUE(IsDrawn("Kept"));

	// A missing project does not open, by double click or by the button.
	ClickText("Gone   (missing)");
	// Two clicks on one spot in quick succession make a double click. The row becomes selected,
	// but no folder is handed over.
	ClickText("Gone   (missing)");
	EXPECT_EQ(Browser.SelectedRecent, 0);
	ClickText("Open selected project");
	EXPECT_EQ(TakeChoice(), "(none)");

	// Button 1 is the right mouse button, which opens the row's menu.
	ClickText("Gone   (missing)", 0, 1);
	ClickText("Remove from list");
	// Kept moves up to row 0 after the removal, so the selection must be cleared or it would pass
	// to Kept.
	EXPECT_EQ(Browser.SelectedRecent, -1);
	ASSERT_EQ(Model.RecentViews.size(), 1u);
	EXPECT_FALSE(IsDrawn("Gone   (missing)"));
	EXPECT_EQ(FProjectBrowserModel(Temp.Get() / "settings" / "RecentProjects.json", {}, {}, "", "").RecentViews.size(),
	          1u);

	ClickText("Kept");
	ClickText("Kept");
	EXPECT_EQ(TakeChoice(), (Temp.Get() / "Elsewhere" / "Kept").string());
}

TEST_F(ProjectBrowserUiTest, FolderPickerWalksFoldersAndFillsTheLocation)
{
	std::filesystem::create_directories(Temp.Get() / "Games" / "Inner");
	Model.SetParentFolder("~/Games/Not/Yet");
	Frames(2);
	// Two buttons have this label. The second one drawn belongs to the location of the new
	// project, the first to the field for opening a folder.
	ClickText("Browse...", 1);
	EXPECT_EQ(Browser.PickerFolder, Temp.Get() / "Games") << "the picker starts at the nearest folder there is";
	EXPECT_TRUE(IsDrawn("Inner"));
	// Two clicks in a row are a double click, which enters the folder.
	ClickText("Inner");
	ClickText("Inner");
	EXPECT_EQ(Browser.PickerFolder, Temp.Get() / "Games" / "Inner");
	EXPECT_TRUE(IsDrawn("No folders inside."));
	ClickText("Up");
	EXPECT_EQ(Browser.PickerFolder, Temp.Get() / "Games");
	ClickText("Use this folder");
	EXPECT_EQ(Model.ParentFolder, (Temp.Get() / "Games").string());
	// The button is no longer drawn, so accepting a folder has closed the picker.
	EXPECT_FALSE(IsDrawn("Use this folder"));
	EXPECT_TRUE(IsDrawn((Temp.Get() / "Games" / Model.NewName).string()));
}

TEST_F(ProjectBrowserUiTest, PickerFillsTheOpenFieldAndTheSelectedRowOpensByItsButton)
{
	ClickText("Browse...", 0);
	EXPECT_EQ(Browser.PickerFolder, Temp.Get()) << "an empty field starts the picker at home";
	ClickText("Cancel");
	// Cancelling leaves the field as it was.
	EXPECT_EQ(std::string(Browser.OpenPathBuffer.data()), "");
	ClickText("Browse...", 0);
	ClickText("Examples");
	ClickText("Examples");
	ClickText("Use this folder");
	EXPECT_EQ(std::string(Browser.OpenPathBuffer.data()), (Temp.Get() / "Examples").string());
	ClickText("Open");
	// For a folder that exists, the message names the project file expected in it; for one that
	// does not, such as ~/Nothing, it names the folder.
	EXPECT_EQ(Browser.ActionError,
	          "There is no project file at " + (Temp.Get() / "Examples" / "Project.vandproj").string());

	FNewProjectOptions Options;
	Options.ParentDirectory = Temp.Get() / "Elsewhere";
	Options.Name = "Listed";
	// Goes past the browser, so the list gains a row while the earlier ActionError stays until the
	// button below succeeds.
	ASSERT_TRUE(Model.OpenProject(CreateProject(Options).Value.Directory.string()));
	Frames(2);
	ClickText("Listed");
	ClickText("Open selected project");
	EXPECT_EQ(Browser.ActionError, "") << "a successful open clears the last failure";
	EXPECT_EQ(TakeChoice(), (Temp.Get() / "Elsewhere" / "Listed").string());
}

TEST(ProjectBrowserUiFocus, StartingForANewProjectPutsTheKeyboardInTheNameField)
{
	FTempFolder Temp;
	FImguiFixture Ui(ImVec2(1100.0f, 680.0f));
	FProjectBrowserModel Model({}, Temp.Get(), MakeProjectTemplates({}), "0.1.0", "");
	// The last argument asks for the focus in the name field; the fixture above passes false.
	FProjectBrowserUi Browser(Model, "", "0.1.0", true);
	const auto Draw = [&]
	{
		Browser.Draw();
	};
	Ui.RunFrames(3, Draw);
	// Nothing is clicked before typing, so the text can arrive only if the field already has the
	// keyboard.
	Ui.TypeText("X", Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Model.NewName, "X") << "the focused field starts with its text selected, so typing replaces it";
}
