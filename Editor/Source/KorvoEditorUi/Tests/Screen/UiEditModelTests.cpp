/*
 * Checks the model behind the screen editor: edits made through callbacks, undo and redo, the
 * selection, path changes and picking. An edit runs its callback on a widget or on the document,
 * and the result is either kept as an undo step or rolled back with an error. Edits under the same
 * key join one step until the key is cleared or an undo comes between. The change count is
 * separate from the history, so undoing back to the opened state still leaves the screen unsaved.
 * Most tests start from one small menu.
 */
#include "KorvoEditorUi/Screen/UiEditModel.h"

#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiValidation.h"

#include <gtest/gtest.h>

namespace
{
FUiEditModel OpenMenu()
{
	// The tree is Root with Card and Play, and Title inside Card; the name clashes, parents and
	// indices checked below rest on these names and this order.
	FUiEditModel Model;
	FUiDocument Document = MakeUiDocument("Menu");
	FUiWidget Card = MakeUiWidget(EUiWidgetType::Panel, "Card");
	Card.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Title"));
	Document.Root.Children.push_back(std::move(Card));
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Button, "Play"));
	Model.Open("UI/Menu.kui", std::move(Document));
	return Model;
}

FStatus SetOpacity(FUiEditModel& Model, const std::string& Name, float Opacity, const std::string& Key)
{
	// An empty key gives the edit a step of its own; repeating a key lets it join the step before.
	return Model.EditWidget(
	    Name,
	    [Opacity](FUiWidget& Widget)
	    {
		    Widget.Opacity = Opacity;
		    return FStatus::Success();
	    },
	    Key);
}

TEST(UiEditModelTests, OpeningAndClosingSetTheCountersAndHistories)
{
	FUiEditModel Model;
	EXPECT_FALSE(Model.HasUnsavedChanges());
	EXPECT_EQ(SetOpacity(Model, "Root", 0.5f, {}).Error, "No screen is open");
	EXPECT_EQ(Model.EditSettings([](FUiDocument&) {}, {}).Error, "No screen is open");

	Model.OpenNew("UI/New.kui", "New");
	EXPECT_TRUE(Model.HasUnsavedChanges()) << "a new screen is not on disk yet";
	EXPECT_TRUE(Model.UndoSteps.empty());
	EXPECT_EQ(Model.Document.Name, "New");

	Model = OpenMenu();
	EXPECT_FALSE(Model.HasUnsavedChanges());
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.5f, {}));
	ASSERT_TRUE(Model.Undo());
	EXPECT_TRUE(Model.HasUnsavedChanges()) << "undoing back to the file still counts as a change";

	Model.Select("Play");
	Model.Close();
	EXPECT_FALSE(Model.HasUnsavedChanges());
	EXPECT_EQ(SerializeUiDocument(Model.Document), SerializeUiDocument(FUiDocument()));
	EXPECT_TRUE(Model.Path.empty() && Model.Selection.empty() && Model.UndoSteps.empty() && Model.RedoSteps.empty());
}

// Pictures and a font are set in two steps, a third change is made and undone, so the screen,
// its undo steps and its redo step each name files in Art. Art is renamed: every one of them
// follows, without counting as a change; a deletion leaves every path as it is.
TEST(UiEditModelTests, ARenamedFolderCarriesEveryPathOfTheScreenAndItsHistory)
{
	FUiEditModel Model = OpenMenu();
	const auto SetPictures = [&Model](const std::string& Name, const std::string& Image, const std::string& Font)
	{
		return Model.EditWidget(Name,
		                        [&](FUiWidget& Widget)
		                        {
			                        Widget.Image = Image;
			                        Widget.Font = Font;
			                        return FStatus::Success();
		                        },
		                        {});
	};
	// After these four calls the undo list holds the states before Title's and before Play's
	// pictures, and the redo list the state with the opacity at 0.5. The opacity is changed last,
	// so that its redo state names the pictures too.
	ASSERT_TRUE(SetPictures("Title", "Art/Sky.png", "Art/Title.ttf"));
	ASSERT_TRUE(SetPictures("Play", "Art/Play.png", ""));
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.5f, {}));
	ASSERT_TRUE(Model.Undo());
	const std::uint64_t Changes = Model.ChangeCount;

	Model.FollowPathChange("Art", "Art 2");
	EXPECT_EQ(Model.ChangeCount, Changes) << "following a rename is no edit";
	EXPECT_EQ(Model.Path, "UI/Menu.kui");
	EXPECT_EQ(Model.Find("Title")->Image, "Art 2/Sky.png");
	EXPECT_EQ(Model.Find("Title")->Font, "Art 2/Title.ttf");
	EXPECT_EQ(Model.Find("Play")->Image, "Art 2/Play.png");
	ASSERT_TRUE(Model.Redo());
	EXPECT_EQ(Model.Find("Play")->Image, "Art 2/Play.png") << "the redo step followed";
	ASSERT_TRUE(Model.Undo());
	// This second undo loads the state saved before Play's image was set. It already named Title's
	// font, so it shows whether a stored step was rewritten.
	ASSERT_TRUE(Model.Undo());
	EXPECT_EQ(Model.Find("Title")->Font, "Art 2/Title.ttf") << "the undo step followed";

	// An empty new path stands for a deletion. The call after it deletes the folder of the open
	// screen itself, and Path still stays.
	Model.FollowPathChange("Art 2/Title.ttf", "");
	Model.FollowPathChange("UI", "");
	EXPECT_EQ(Model.Find("Title")->Font, "Art 2/Title.ttf") << "a deleted font stays named";
	EXPECT_EQ(Model.Path, "UI/Menu.kui");
}

TEST(UiEditModelTests, LookUpsFollowTheTree)
{
	FUiEditModel Model = OpenMenu();
	EXPECT_TRUE(Model.Select("Title"));
	// A failed Select returns false and leaves the selection on Title.
	EXPECT_FALSE(Model.Select("Nothing"));
	EXPECT_EQ(Model.Selection, "Title");
	EXPECT_EQ(Model.FindParent("Title")->Name, "Card");
	EXPECT_EQ(Model.FindParent("Root"), nullptr);
	EXPECT_EQ(Model.FindParent("Nothing"), nullptr);
	EXPECT_EQ(Model.IndexInParent("Play"), 1);
	// -1 stands both for the root, which has no parent, and for an unknown name. Play is at 1
	// because Card comes before it.
	EXPECT_EQ(Model.IndexInParent("Root"), -1);
	EXPECT_EQ(Model.IndexInParent("Nothing"), -1);
}

TEST(UiEditModelTests, TransactionsMergeRollBackAndCapTheHistory)
{
	FUiEditModel Model = OpenMenu();
	for (int Step = 0; Step < 3; ++Step)
	{
		ASSERT_TRUE(SetOpacity(Model, "Play", 0.1f * static_cast<float>(Step + 1), "field:Opacity:Play"));
	}
	EXPECT_EQ(Model.UndoSteps.size(), 1u) << "one key repeated is one step";
	ASSERT_TRUE(Model.Undo());
	EXPECT_EQ(Model.Find("Play")->Opacity, 1.0f);
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.2f, "field:Opacity:Play"));
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.3f, "field:Opacity:Play"));
	// Does what releasing the control does: 0.2 and 0.3 shared a step, and 0.4 now gets its own
	// although its key is the same.
	Model.LastMergeKey.clear();
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.4f, "field:Opacity:Play"));
	EXPECT_EQ(Model.UndoSteps.size(), 2u) << "a released control starts a new step";

	const std::uint64_t Changes = Model.ChangeCount;
	const FStatus Failed = Model.EditWidget("Play", [](FUiWidget&) { return FStatus::Failure("Not allowed"); }, {});
	EXPECT_EQ(Failed.Error, "Play: Not allowed");
	// The callback itself succeeds, but Card already has the name, so the changed document is
	// refused. Only the prefix of the message is compared, which leaves the rest of its wording
	// free.
	const FStatus Clash = Model.EditWidget("Play",
	                                       [](FUiWidget& Widget)
	                                       {
		                                       Widget.Name = "Card";
		                                       return FStatus::Success();
	                                       },
	                                       {});
	EXPECT_EQ(Clash.Error.rfind("Play: ", 0), 0u) << Clash.Error;
	// Two refused edits have left the opacity, the change count and the history as they were.
	EXPECT_EQ(Model.Find("Play")->Opacity, 0.4f);
	EXPECT_EQ(Model.ChangeCount, Changes);
	EXPECT_EQ(Model.UndoSteps.size(), 2u);
	EXPECT_EQ(SetOpacity(Model, "Ghost", 1.0f, {}).Error, "The screen has no widget 'Ghost'");

	FUiEditModel Long = OpenMenu();
	// The history holds one step fewer than these 101 edits, so the state from before the first
	// edit, with an opacity of 1, drops out. The oldest one left is the state before the second
	// edit, 0 / 200 = 0.
	for (int Step = 0; Step < 101; ++Step)
	{
		ASSERT_TRUE(SetOpacity(Long, "Play", static_cast<float>(Step) / 200.0f, {}));
	}
	EXPECT_EQ(Long.UndoSteps.size(), MaxUiUndoSteps);
	while (Long.Undo())
	{
	}
	EXPECT_EQ(Long.Find("Play")->Opacity, 0.0f) << "the oldest step is the state after the first edit";
}

// A set, then a drag under a key; after an undo, or an undo and a redo, the drag goes on under
// the same key and never lands in the older step.
TEST(UiEditModelTests, AfterAnUndoTheSameKeyStartsAStepOfItsOwn)
{
	const std::string Key = "field:Opacity:Play";
	FUiEditModel Model = OpenMenu();
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.9f, {}));
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.5f, Key));
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.4f, Key));
	ASSERT_TRUE(Model.Undo());
	// The opacity is 0.9 again and only the step of the set is left. Joining that step would make
	// the next undo go back to 1.
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.3f, Key));
	EXPECT_EQ(Model.UndoSteps.size(), 2u) << "the set and the drag after the undo";
	ASSERT_TRUE(Model.Undo());
	EXPECT_EQ(Model.Find("Play")->Opacity, 0.9f) << "one undo takes back only the drag";

	ASSERT_TRUE(Model.Redo());
	// The redo brings back 0.3 and a step made under this same key, yet the edit does not join it,
	// so one undo returns to 0.3 and not to 0.9.
	ASSERT_TRUE(SetOpacity(Model, "Play", 0.2f, Key));
	EXPECT_EQ(Model.UndoSteps.size(), 3u);
	ASSERT_TRUE(Model.Undo());
	EXPECT_EQ(Model.Find("Play")->Opacity, 0.3f);
}

TEST(UiEditModelTests, TheSelectionFollowsRenamesAndComesBackWithUndo)
{
	FUiEditModel Model = OpenMenu();
	Model.Select("Play");
	const auto Rename = [](std::string NewName)
	{
		// NewName is captured by value, since the returned function outlives the call to Rename.
		return [NewName](FUiWidget& Widget)
		{
			Widget.Name = NewName;
			return FStatus::Success();
		};
	};
	ASSERT_TRUE(Model.EditWidget("Play", Rename("Start"), {}));
	EXPECT_EQ(Model.Selection, "Start");
	// The name Card is taken, so the edit is rolled back after the callback has already changed
	// the widget.
	EXPECT_FALSE(Model.EditWidget("Start", Rename("Card"), {}));
	EXPECT_EQ(Model.Selection, "Start") << "a refused rename restores the selection";

	ASSERT_TRUE(Model.DeleteWidget("Start"));
	EXPECT_EQ(Model.Selection, "Root");
	ASSERT_TRUE(Model.Undo());
	EXPECT_EQ(Model.Selection, "Start") << "the step's own selection exists again";
	ASSERT_TRUE(Model.Redo());
	EXPECT_EQ(Model.Selection, "Root");
	EXPECT_FALSE(Model.Redo());
}

TEST(UiEditModelTests, PickFindsTheTopmostVisibleUnclippedWidget)
{
	FUiEditModel Model;
	FUiDocument Document = MakeUiDocument("Pick");
	Document.ReferenceSize = {100.0f, 100.0f};
	// Offsets count from the parent's corner, so UnderHidden covers (60, 0) to (100, 40) on the
	// screen.
	const auto Place = [](FUiWidget Widget, glm::vec2 Min, glm::vec2 Max)
	{
		Widget.AnchorMin = Widget.AnchorMax = {0.0f, 0.0f};
		Widget.OffsetMin = Min;
		Widget.OffsetMax = Max;
		return Widget;
	};
	FUiWidget Clip = Place(MakeUiWidget(EUiWidgetType::Panel, "Clip"), {0, 0}, {50, 50});
	Clip.ClipChildren = true;
	Clip.Children.push_back(Place(MakeUiWidget(EUiWidgetType::Panel, "Inner"), {10, 10}, {80, 80}));
	FUiWidget Hidden = Place(MakeUiWidget(EUiWidgetType::Panel, "Hidden"), {60, 0}, {100, 40});
	Hidden.Visible = false;
	Hidden.Children.push_back(Place(MakeUiWidget(EUiWidgetType::Panel, "UnderHidden"), {0, 0}, {40, 40}));
	Document.Root.Children.push_back(std::move(Clip));
	Document.Root.Children.push_back(std::move(Hidden));
	Document.Root.Children.push_back(Place(MakeUiWidget(EUiWidgetType::Panel, "Dot"), {90, 90}, {91, 91}));
	Model.Open("UI/Pick.kui", std::move(Document));
	const FUiLayout Layout = ComputeUiLayout(Model.Document, {100.0f, 100.0f});

	struct FCase
	{
		glm::vec2 Point;
		float MinimumSize;
		const char* Expected;
	};
	// (70, 70) is inside Inner's rectangle, but Clip cuts its children off at 50. (70, 10) is on
	// Hidden and its child, and the invisible parent hides both. With a minimum size of 8 the 1 x
	// 1 Dot reaches as far as 93. (50, 5) shows that the right edge is not part of a widget. A
	// miss gives an empty name, not Root.
	const FCase Cases[] = {
	    {{20, 20}, 0, "Inner"},     {{5, 5}, 0, "Clip"},  {{70, 70}, 0, ""}, {{70, 10}, 0, ""},
	    {{90.5f, 90.5f}, 0, "Dot"}, {{93, 93}, 8, "Dot"}, {{93, 93}, 0, ""}, {{50, 5}, 0, ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Model.Pick(Layout, Case.Point, Case.MinimumSize), Case.Expected)
		    << Case.Point.x << "," << Case.Point.y;
	}
	// This layout belongs to another document, so the pick finds nothing, although (20, 20) is on
	// Inner in the layout of the open screen.
	const FUiLayout Stale = ComputeUiLayout(MakeUiDocument("Other"), {100.0f, 100.0f});
	EXPECT_EQ(Model.Pick(Stale, {20, 20}, 0), "");
}

TEST(UiEditModelTests, SettingsEditsValidateAndRollBack)
{
	FUiEditModel Model = OpenMenu();
	ASSERT_TRUE(Model.EditSettings([](FUiDocument& Document) { Document.Match = 0.2f; }, "screen:match"));
	ASSERT_TRUE(Model.EditSettings([](FUiDocument& Document) { Document.Match = 0.3f; }, "screen:match"));
	EXPECT_EQ(Model.UndoSteps.size(), 1u);
	const FStatus Bad = Model.EditSettings([](FUiDocument& Document) { Document.Name = ""; }, {});
	// The same invalid document is built by hand, so the expected text comes from the validator
	// itself. Unlike EditWidget, EditSettings puts no name in front of it.
	FUiDocument Nameless = Model.Document;
	Nameless.Name.clear();
	EXPECT_EQ(Bad.Error, ValidateUiDocument(Nameless).Error) << "the validation message comes back unchanged";
	EXPECT_EQ(Model.Document.Name, "Menu");
}
} // namespace
