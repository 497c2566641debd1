/*
 * Checks the tree operations of FUiEditModel directly on in-memory documents, with no panel or
 * window. The tests call an operation, then look at the returned status, the Document tree, the
 * Selection and UndoSteps, since one edit can touch all four. The serialised text of the document
 * serves as the yardstick for "nothing changed": it is taken before an operation and compared
 * afterwards. Later tests add layout arithmetic for aligning and anchoring, and a seeded run of
 * mixed edits that is undone and redone as a whole.
 */
#include "KorvoEditorUi/Screen/UiEditModel.h"

#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiValidation.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// The model is returned by value, so each test owns its tree, selection and undo history. The
// document starts with a Root that has no children.
FUiEditModel OpenEmpty(const std::string& Name = "Menu")
{
	FUiEditModel Model;
	Model.Open("UI/" + Name + ".kui", MakeUiDocument(Name));
	return Model;
}

// Lists direct children only, in tree order, so a single comparison checks both which widgets are
// there and where they stand.
std::vector<std::string> ChildNames(const FUiWidget& Widget)
{
	std::vector<std::string> Names;
	for (const FUiWidget& Child : Widget.Children)
	{
		Names.push_back(Child.Name);
	}
	return Names;
}

// The first widget takes the bare type name and later ones a number from 2 upwards. Deleting
// "Button 2" leaves "Button" and "Button 3", so the next add fills the gap instead of becoming
// "Button 4".
TEST(UiEditModelTreeTests, NewWidgetsTakeTheLowestFreeNumber)
{
	FUiEditModel Model = OpenEmpty();
	std::string Name;
	for (const char* Expected : {"Button", "Button 2", "Button 3"})
	{
		// Index -1 appends, &Name receives the name that was chosen, and the empty function means
		// no initialiser. A new widget also becomes the selection.
		ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Button, "Root", -1, &Name, {}));
		EXPECT_EQ(Name, Expected);
		EXPECT_EQ(Model.Selection, Expected);
	}
	ASSERT_TRUE(Model.DeleteWidget("Button 2"));
	// Index 0 inserts before the existing buttons, which is why the initialiser's effect is looked
	// for in front() below.
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Button, "Root", 0, &Name,
	                            [](FUiWidget& Widget) {
		                            Widget.OffsetMax = {300.0f, 40.0f};
	                            }));
	EXPECT_EQ(Name, "Button 2");
	EXPECT_EQ(Model.Document.Root.Children.front().OffsetMax, glm::vec2(300.0f, 40.0f)) << "the initialiser ran";

	// Long names are cut before the number is added. Sixty letters become 56 even when nothing
	// collides; if that name is taken, " 2" follows the cut name and the result has 58 characters.
	const std::set<std::string> Names = {std::string(56, 'a')};
	EXPECT_EQ(UniqueName(std::string(60, 'a') + "", {}), std::string(56, 'a'));
	EXPECT_EQ(UniqueName(std::string(60, 'a'), Names), std::string(56, 'a') + " 2");
}

// Each refusal is checked three ways: the exact message, an unchanged document and an unchanged
// number of undo steps.
TEST(UiEditModelTreeTests, RefusedOperationsGiveTheirMessageAndRecordNothing)
{
	FUiEditModel Model = OpenEmpty();
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Text, "Root", -1, nullptr, {}));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, {}));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Panel", -1, nullptr, {}));
	// Turning "Panel" into a row makes its child "Panel 2" a widget placed by its parent, the
	// condition the "align in a row" case needs.
	FUiWidget* Row = Model.FindMutable("Panel");
	Row->Layout = EUiLayout::Horizontal;
	// Computed once the tree is finished, so it matches the model. The align cases that use it are
	// therefore refused for their own reason and not for a stale layout.
	const FUiLayout Layout = ComputeUiLayout(Model.Document, {1920.0f, 1080.0f});
	// This is the text of a real copied widget, so "paste under a Text" gets past the check of the
	// text and fails on the parent.
	const std::string Copy = Model.CopyWidget("Text").Value;

	struct FCase
	{
		const char* Label;
		// The operation is stored rather than run, so it takes place inside the loop, after the
		// baselines have been recorded.
		std::function<FStatus()> Run;
		std::string Expected;
	};
	// Some cases also fix the order of the checks. "move a missing widget" passes a missing parent
	// as well, and the expected message names the widget, so the widget has to be looked up first.
	const FCase Cases[] = {
	    {"add under a Text", [&] { return Model.AddWidget(EUiWidgetType::Image, "Text", -1, nullptr, {}); },
	     "'Text' is a Text: only a Panel or a Button can hold widgets"},
	    {"add under nothing", [&] { return Model.AddWidget(EUiWidgetType::Image, "Ghost", -1, nullptr, {}); },
	     "The screen has no widget 'Ghost'"},
	    {"delete the root", [&] { return Model.DeleteWidget("Root"); }, "The Root cannot be deleted"},
	    {"delete nothing", [&] { return Model.DeleteWidget("Ghost"); }, "The screen has no widget 'Ghost'"},
	    {"duplicate the root", [&] { return Model.DuplicateWidget("Root", nullptr); }, "The Root cannot be duplicated"},
	    {"rename the root", [&] { return Model.RenameWidget("Root", "Top"); }, "The Root cannot be renamed"},
	    {"move the root", [&] { return Model.MoveWidget("Root", "Panel", 0); }, "The Root cannot be moved"},
	    {"move a missing widget", [&] { return Model.MoveWidget("Ghost", "Nowhere", 0); },
	     "The screen has no widget 'Ghost'"},
	    {"move to a missing parent", [&] { return Model.MoveWidget("Text", "Nowhere", 0); },
	     "The screen has no widget 'Nowhere'"},
	    {"move into itself", [&] { return Model.MoveWidget("Panel", "Panel 2", 0); }, "'Panel' cannot go into itself"},
	    {"move under a Text", [&] { return Model.MoveWidget("Panel", "Text", 0); },
	     "'Text' is a Text: only a Panel or a Button can hold widgets"},
	    {"paste plain text", [&] { return Model.PasteWidget("hello", "Root", -1, nullptr); },
	     "The text is not a copied widget"},
	    {"paste a whole screen",
	     [&] { return Model.PasteWidget(SerializeUiDocument(Model.Document), "Root", -1, nullptr); },
	     "The text is not a copied widget"},
	    {"paste under a Text", [&] { return Model.PasteWidget(Copy, "Text", -1, nullptr); },
	     "'Text' is a Text: only a Panel or a Button can hold widgets"},
	    {"align the root", [&] { return Model.AlignWidget("Root", EUiAlignTo::Left, Layout); },
	     "The Root fills the screen: there is nothing to line it up with"},
	    {"align in a row", [&] { return Model.AlignWidget("Panel 2", EUiAlignTo::Left, Layout); },
	     "'Panel 2' stands in a row or column: use its Align field instead"},
	    {"align nothing", [&] { return Model.AlignWidget("Ghost", EUiAlignTo::Left, Layout); },
	     "The screen has no widget 'Ghost'"},
	    {"align with a stale layout",
	     [&] {
		     // A layout made from a different document, one without a "Text" widget, stands for a
		     // layout kept from before the screen changed.
		     return Model.AlignWidget("Text", EUiAlignTo::Left, ComputeUiLayout(MakeUiDocument("X"), {9, 9}));
	     },
	     "The layout does not belong to this screen"},
	};
	// The baselines come after the set-up, whose own adds record steps. They are shared by all
	// cases, so a case that altered the model would make the later ones fail too.
	const std::string Before = SerializeUiDocument(Model.Document);
	const std::size_t Steps = Model.UndoSteps.size();
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Run().Error, Case.Expected) << Case.Label;
		EXPECT_EQ(SerializeUiDocument(Model.Document), Before) << Case.Label;
		EXPECT_EQ(Model.UndoSteps.size(), Steps) << Case.Label;
	}
	// CopyWidget returns a result carrying text and not an FStatus, so its refusals are checked
	// outside the table.
	EXPECT_EQ(Model.CopyWidget("Root").Error, "The Root cannot be copied");
	EXPECT_EQ(Model.CopyWidget("Ghost").Error, "The screen has no widget 'Ghost'");

	FUiEditModel Closed;
	// Starting from 7 shows that MakeResponsive writes 0 even when it refuses, so a caller doesn't
	// read an old count.
	int Count = 7;
	EXPECT_EQ(Closed.MakeResponsive({100, 100}, &Count).Error, "No screen is open");
	EXPECT_EQ(Count, 0);
	// The calls run while the list is being built. Deleting or moving "Root" here gives the
	// message about no open screen and not the one about the Root, so that check comes first.
	for (const FStatus& Status :
	     {Closed.AddWidget(EUiWidgetType::Text, "Root", 0, nullptr, {}), Closed.DeleteWidget("Root"),
	      Closed.DuplicateWidget("Root", nullptr), Closed.PasteWidget(Copy, "Root", 0, nullptr),
	      Closed.MoveWidget("Root", "Root", 0), Closed.RenameWidget("Root", "X"),
	      Closed.AlignWidget("Root", EUiAlignTo::Top, Layout)})
	{
		EXPECT_EQ(Status.Error, "No screen is open");
	}
}

// Nests panels until the model refuses one, then compares everything with the state just before
// the refused add.
TEST(UiEditModelTreeTests, ValidationRollsBackATreeOperation)
{
	FUiEditModel Model = OpenEmpty();
	std::string Parent = "Root";
	FStatus Deep;
	std::string Before;
	std::uint64_t Changes = 0;
	// Before and Changes are refreshed ahead of each attempt, so after the loop they describe the
	// tree without the refused panel. Parent moves on only after a success and ends as the deepest
	// panel. The two extra rounds make sure the limit is reached.
	for (int Depth = 0; Depth < MaxUiDepth + 2 && Deep; ++Depth)
	{
		Before = SerializeUiDocument(Model.Document);
		Changes = Model.ChangeCount;
		std::string Added;
		Deep = Model.AddWidget(EUiWidgetType::Panel, Parent, -1, &Added, {});
		Parent = Deep ? Added : Parent;
	}
	ASSERT_FALSE(Deep) << "the tree grows past the depth limit";
	// Builds the refused tree by hand, so the model's message can be compared with the validator's
	// own. The literal name matters if the message quotes it, in which case a change of MaxUiDepth
	// needs a new number here.
	FUiDocument Deeper = Model.Document;
	FindUiWidget(Deeper, Parent)->Children.push_back(MakeUiWidget(EUiWidgetType::Panel, "Panel 17"));
	EXPECT_EQ(Deep.Error, ValidateUiDocument(Deeper).Error);
	EXPECT_EQ(SerializeUiDocument(Model.Document), Before);
	// A rolled back operation must not count as a change, and the selection stays on the last
	// panel that was added.
	EXPECT_EQ(Model.ChangeCount, Changes);
	EXPECT_EQ(Model.Selection, Parent);

	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Text, "Root", -1, nullptr, {}));
	// "Panel" is already in use, so the rename is refused. rfind with position 0 can match only at
	// the start, which makes this a test for the prefix and leaves the rest of the wording free.
	const FStatus Taken = Model.RenameWidget("Text", "Panel");
	EXPECT_EQ(Taken.Error.rfind("Text: ", 0), 0u) << Taken.Error;
	EXPECT_NE(Model.Find("Text"), nullptr);
	const std::size_t Steps = Model.UndoSteps.size();
	EXPECT_TRUE(Model.RenameWidget("Text", "Text"));
	EXPECT_EQ(Model.UndoSteps.size(), Steps) << "renaming to the same name records nothing";
}

// The tree is Root > Panel > Panel 2 > Text, with Image beside Panel.
TEST(UiEditModelTreeTests, DeleteMovesTheSelectionOnlyOutOfTheDeletedSubtree)
{
	FUiEditModel Model = OpenEmpty();
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, {}));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Panel", -1, nullptr, {}));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Text, "Panel 2", -1, nullptr, {}));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Image, "Root", -1, nullptr, {}));
	// Adding selects the new widget, so Image is selected at this point and Text has to be chosen
	// explicitly.
	Model.Select("Text");
	ASSERT_TRUE(Model.DeleteWidget("Image"));
	EXPECT_EQ(Model.Selection, "Text");
	// Text goes away together with "Panel 2", so the selection moves to the parent of the deleted
	// widget, "Panel".
	ASSERT_TRUE(Model.DeleteWidget("Panel 2"));
	EXPECT_EQ(Model.Selection, "Panel");
}

TEST(UiEditModelTreeTests, DuplicatesAndPastesGetFreshNamesAndTheirPlace)
{
	FUiEditModel Model = OpenEmpty();
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, {}));
	ASSERT_TRUE(Model.RenameWidget("Panel", "Card"));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Text, "Card", -1, nullptr, {}));
	ASSERT_TRUE(Model.RenameWidget("Text", "Title"));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Image, "Root", -1, nullptr, {}));
	// Taken before any copy exists, this value is the baseline for the three placements checked
	// below.
	const glm::vec2 Offset = Model.Find("Card")->OffsetMin;

	std::string Copy;
	ASSERT_TRUE(Model.DuplicateWidget("Card", &Copy));
	EXPECT_EQ(Copy, "Card 2");
	EXPECT_EQ(Model.Selection, "Card 2");
	// The copy stands directly after its original, ahead of Image, and not at the end of the list.
	EXPECT_EQ(ChildNames(Model.Document.Root), (std::vector<std::string>{"Card", "Card 2", "Image"}));
	// Names are unique across the whole screen, so the widgets inside the copy are renamed as
	// well.
	EXPECT_EQ(Model.Find("Card 2")->Children.front().Name, "Title 2");
	EXPECT_EQ(Model.Find("Card 2")->OffsetMin, Offset + glm::vec2(16.0f)) << "free parents shift the copy";

	// With Root as a column, the layout decides where children stand, so the next copy keeps the
	// original offset instead of shifting by 16.
	Model.FindMutable("Root")->Layout = EUiLayout::Vertical;
	ASSERT_TRUE(Model.DuplicateWidget("Card", &Copy));
	EXPECT_EQ(Copy, "Card 3");
	EXPECT_EQ(Model.Find("Card 3")->OffsetMin, Offset) << "a column places the copy itself";

	const TResult<std::string> Text = Model.CopyWidget("Card 2");
	ASSERT_TRUE(Text);
	// The copied text is an ordinary UI document named "Clipboard", whose root holds the copied
	// widget as its single child.
	const TResult<FUiDocument> Clipboard = ParseUiDocument(Text.Value);
	ASSERT_TRUE(Clipboard);
	EXPECT_EQ(Clipboard.Value.Name, "Clipboard");
	EXPECT_EQ(ChildNames(Clipboard.Value.Root), (std::vector<std::string>{"Card 2"}));

	FUiEditModel Other = OpenEmpty("Other");
	std::string Pasted;
	ASSERT_TRUE(Other.PasteWidget(Text.Value, "Root", 0, &Pasted));
	// "Card 2" loses its number because "Card" is free in this screen, and the nested "Title 2"
	// becomes "Title" in the same way.
	EXPECT_EQ(Pasted, "Card") << "the number goes when the base name is free";
	EXPECT_EQ(Other.Find("Card")->Children.front().Name, "Title");
	// "Card 2" was already shifted by 16 when it was duplicated. Pasting adds no further shift, so
	// the total stays at 16.
	EXPECT_EQ(Other.Find("Card")->OffsetMin, Offset + glm::vec2(16.0f)) << "placement stays as copied";
	EXPECT_EQ(Other.Selection, "Card");
}

TEST(UiEditModelTreeTests, MovesCountTheIndexAfterRemoval)
{
	FUiEditModel Model = OpenEmpty();
	for (int Index = 0; Index < 3; ++Index)
	{
		ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, {}));
	}
	Model.Select("Panel 2");
	// The row goes from Panel, Panel 2, Panel 3 to Panel 3, Panel, Panel 2.
	ASSERT_TRUE(Model.MoveWidget("Panel 3", "Root", 0));
	EXPECT_EQ(ChildNames(Model.Document.Root), (std::vector<std::string>{"Panel 3", "Panel", "Panel 2"}));
	ASSERT_TRUE(Model.MoveWidget("Panel 3", "Root", -1));
	EXPECT_EQ(ChildNames(Model.Document.Root), (std::vector<std::string>{"Panel", "Panel 2", "Panel 3"}));
	// An index past the end means the end: with "Panel" taken out two siblings remain, so 99 lands
	// behind both of them.
	ASSERT_TRUE(Model.MoveWidget("Panel", "Root", 99));
	EXPECT_EQ(ChildNames(Model.Document.Root), (std::vector<std::string>{"Panel 2", "Panel 3", "Panel"}));
	ASSERT_TRUE(Model.MoveWidget("Panel", "Panel 2", 0));
	EXPECT_EQ(ChildNames(*Model.Find("Panel 2")), (std::vector<std::string>{"Panel"}));
	// The selection was set before the four moves and is still the same, so moving a widget does
	// not select it.
	EXPECT_EQ(Model.Selection, "Panel 2");
}

TEST(UiEditModelTreeTests, AlignAndResponsiveAnchorsKeepWidgetsInPlace)
{
	FUiEditModel Model = OpenEmpty();
	Model.Document.ReferenceSize = {1000.0f, 500.0f};
	// Makes an initialiser that pins both anchors to the top left corner, so the offsets are the
	// rectangle itself. Min and Max are captured by value because the inner function outlives this
	// call.
	const auto Placed = [](glm::vec2 Min, glm::vec2 Max)
	{
		return [Min, Max](FUiWidget& Widget)
		{
			Widget.AnchorMin = Widget.AnchorMax = {0.0f, 0.0f};
			Widget.OffsetMin = Min;
			Widget.OffsetMax = Max;
		};
	};
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, Placed({5, 10}, {995, 60})));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, Placed({440, 200}, {570, 300})));
	ASSERT_TRUE(Model.AddWidget(EUiWidgetType::Panel, "Root", -1, nullptr, Placed({850, 400}, {950, 480})));
	const glm::vec2 Size = {1000.0f, 500.0f};

	FUiLayout Layout = ComputeUiLayout(Model.Document, Size);
	// Panel 3 is 100 wide and 80 high. Aligned to the bottom of 500 it spans 420 to 500.
	ASSERT_TRUE(Model.AlignWidget("Panel 3", EUiAlignTo::Bottom, Layout));
	EXPECT_EQ(Model.Find("Panel 3")->OffsetMax.y, 500.0f);
	// AlignWidget works from the rectangles it is given, so the layout is computed again after
	// each move.
	Layout = ComputeUiLayout(Model.Document, Size);
	ASSERT_TRUE(Model.AlignWidget("Panel 3", EUiAlignTo::CenterH, Layout));
	// Centring a width of 100 in 1000 puts the left edge at (1000 - 100) / 2 = 450.
	EXPECT_EQ(Model.Find("Panel 3")->OffsetMin.x, 450.0f);
	ASSERT_TRUE(Model.AlignWidget("Panel 3", EUiAlignTo::Right, ComputeUiLayout(Model.Document, Size)));
	EXPECT_EQ(Model.Find("Panel 3")->OffsetMax.x, 1000.0f);

	const FUiLayout Before = ComputeUiLayout(Model.Document, Size);
	int Changed = 0;
	ASSERT_TRUE(Model.MakeResponsive(Size, &Changed));
	EXPECT_EQ(Changed, 3);
	// Panel runs from 5 to 995, close to both sides, so it is stretched between anchors 0 and 1.
	// Its right offset is then measured from the right edge: 995 - 1000 = -5.
	const FUiWidget& Wide = *Model.Find("Panel");
	EXPECT_EQ(Wide.AnchorMin.x, 0.0f);
	EXPECT_EQ(Wide.AnchorMax.x, 1.0f);
	EXPECT_EQ(Wide.OffsetMax.x, -5.0f);
	// The centre of Panel 2 is at x = 505, half a percent of the width away from 500, and exactly
	// at 250 vertically, so it is anchored to the middle on both axes.
	EXPECT_EQ(Model.Find("Panel 2")->AnchorMin, glm::vec2(0.5f)) << "centred within two percent";
	// The aligning above left Panel 3 touching the right and bottom edges, so it is anchored to
	// that corner with no offset.
	EXPECT_EQ(Model.Find("Panel 3")->AnchorMin, glm::vec2(1.0f));
	EXPECT_EQ(Model.Find("Panel 3")->OffsetMax, glm::vec2(0.0f));
	// Only the anchoring may change, not the place on screen. The tolerance allows for rounding
	// when the offsets are converted.
	const FUiLayout After = ComputeUiLayout(Model.Document, Size);
	for (std::size_t Index = 0; Index < After.Rects.size(); ++Index)
	{
		EXPECT_NEAR(After.Rects[Index].Min.x, Before.Rects[Index].Min.x, 1e-3f) << Index;
		EXPECT_NEAR(After.Rects[Index].Max.y, Before.Rects[Index].Max.y, 1e-3f) << Index;
	}
	const std::size_t Steps = Model.UndoSteps.size();
	ASSERT_TRUE(Model.MakeResponsive(Size, &Changed));
	EXPECT_EQ(Changed, 0);
	EXPECT_EQ(Model.UndoSteps.size(), Steps + 1) << "an unchanged result is still a step";
}

// Random edits of every kind, then undo to the start: the file text must be the original.
TEST(UiEditModelTreeTests, ASeededRunOfEditsUndoesToTheStartingFileByteForByte)
{
	FUiEditModel Model = OpenEmpty();
	const std::string Start = SerializeUiDocument(Model.Document);
	// The fixed seed gives the generator the same sequence on each run, so a failure can be
	// repeated.
	std::mt19937 Random(20260);
	const EUiWidgetType Types[] = {EUiWidgetType::Panel, EUiWidgetType::Button, EUiWidgetType::Text,
	                               EUiWidgetType::Image, EUiWidgetType::Slider, EUiWidgetType::Shape};
	for (int Step = 0; Step < 90; ++Step)
	{
		// Collected anew in each step, because the pointers lead into a tree that the previous
		// edit may have changed. The names are copied out before the next edit. Root is in the
		// list, so the modulo has a non-zero divisor even on the empty screen.
		std::vector<const FUiWidget*> Widgets;
		CollectUiWidgets(Model.Document, Widgets);
		const std::string Some = Widgets[Random() % Widgets.size()]->Name;
		const std::string Other = Widgets[Random() % Widgets.size()]->Name;
		// The statuses are ignored on purpose: random picks include refused edits such as deleting
		// the Root, and those must leave no step behind. Adding has two of the seven cases, which
		// helps the tree grow.
		switch (Random() % 7)
		{
		case 0:
		case 1:
			Model.AddWidget(Types[Random() % 6], Some, static_cast<int>(Random() % 4) - 1, nullptr, {});
			break;
		case 2:
			Model.DuplicateWidget(Some, nullptr);
			break;
		case 3:
			Model.MoveWidget(Some, Other, static_cast<int>(Random() % 3) - 1);
			break;
		case 4:
			// The step number keeps these names from colliding with one another.
			Model.RenameWidget(Some, "Renamed " + std::to_string(Step));
			break;
		case 5:
			Model.EditWidget(Some,
			                 [&Random](FUiWidget& Widget)
			                 {
				                 Widget.OffsetMin.x += static_cast<float>(Random() % 50);
				                 Widget.Opacity = static_cast<float>(Random() % 100) / 100.0f;
				                 return FStatus::Success();
			                 },
			                 {});
			break;
		default:
			Model.DeleteWidget(Some);
			break;
		}
	}
	// Guards against a run in which most edits were refused, where undoing would prove little.
	ASSERT_GT(Model.UndoSteps.size(), 20u);
	ASSERT_GT(CountUiWidgets(Model.Document), 5);
	// Undo returns false once nothing is left. Getting back to the start needs each accepted edit
	// to have recorded its step.
	while (Model.Undo())
	{
	}
	EXPECT_EQ(SerializeUiDocument(Model.Document), Start);
	EXPECT_TRUE(Model.Selection.empty());
	while (Model.Redo())
	{
	}
	std::vector<const FUiWidget*> Widgets;
	CollectUiWidgets(Model.Document, Widgets);
	EXPECT_GT(Widgets.size(), 5u) << "redo brings the edits back";
}
} // namespace
