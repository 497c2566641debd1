/*
 * Checks the helpers behind the content browser's tiles on made-up entries, without a panel or a
 * drawn frame. A selection is an ordered list of paths whose last one is the primary, and clicks
 * and drags both read and change it. They also take the listed entries, whose order decides what a
 * range covers and how dragged paths are sorted. The remaining tests cover label cutting, size
 * text and nested targets, which need no selection.
 */
#include "KorvoEditorUi/Content/ContentSelection.h"

#include "KorvoEditorUi/Session/ContentDragPayload.h"

#include <gtest/gtest.h>

namespace
{
using FList = std::vector<std::string>;

// The order given is the listed order that ranges and drags follow; each path doubles as the
// entry's name.
std::vector<FContentEntry> MakeEntries(const FList& Paths)
{
	std::vector<FContentEntry> Entries;
	for (const std::string& Path : Paths)
	{
		FContentEntry Entry;
		Entry.Path = Path;
		Entry.Name = Path;
		Entry.Kind = ClassifyContentFile(Path);
		Entries.push_back(Entry);
	}
	return Entries;
}

TEST(ContentSelection, AddsTogglesAndMaps)
{
	FContentSelection Selection;
	EXPECT_EQ(Selection.GetPrimary(), "");
	Selection.Add("a");
	Selection.Add("b");
	Selection.Add("a");
	// Adding a path again moves it to the end instead of listing it twice, which makes it the
	// primary.
	EXPECT_EQ(Selection.Paths, (FList{"b", "a"}));
	Selection.Toggle("b");
	Selection.Toggle("c");
	EXPECT_EQ(Selection.Paths, (FList{"a", "c"}));
	EXPECT_EQ(Selection.GetPrimary(), "c");
	// A path mapped to an empty string is dropped: 'a' goes and 'c' becomes 'x'.
	Selection.Map([](const std::string& Path) { return Path == "a" ? std::string() : std::string("x"); });
	EXPECT_EQ(Selection.Paths, (FList{"x"}));
}

TEST(ContentSelection, FollowsTheClickRules)
{
	const std::vector<FContentEntry> Entries = MakeEntries({"a", "b", "c", "d", "e"});
	struct FCase
	{
		const char* Name;
		FList Before;
		std::string Clicked;
		bool bShift = false;
		bool bCtrl = false;
		FList After;
	};
	// A shift range runs from the primary to the clicked tile, which goes last and so becomes the
	// new primary: from 'd' back to 'b' gives c, d, b. With ctrl as well, the earlier selection
	// stays: {e, a} and a click on 'c' give e, a, b, c. A primary that is not among the entries
	// leaves no range, so only the clicked tile is selected.
	const FCase Cases[] = {
	    {"a plain click selects only the tile", {"a", "c"}, "c", false, false, {"c"}},
	    {"shift with nothing selected", {}, "c", true, false, {"c"}},
	    {"shift from another folder", {"Other/x"}, "c", true, false, {"c"}},
	    {"shift from the first to the fourth", {"a"}, "d", true, false, {"a", "b", "c", "d"}},
	    {"shift backwards", {"d"}, "b", true, false, {"c", "d", "b"}},
	    {"ctrl and shift add the range", {"e", "a"}, "c", true, true, {"e", "a", "b", "c"}},
	    {"ctrl deselects a selected tile", {"a", "b"}, "a", false, true, {"b"}},
	    {"ctrl adds an unselected tile", {"a"}, "b", false, true, {"a", "b"}},
	};
	for (const FCase& Case : Cases)
	{
		FContentSelection Selection;
		Selection.Paths = Case.Before;
		ApplyTileClick(Selection, Entries, Case.Clicked, Case.bShift, Case.bCtrl);
		EXPECT_EQ(Selection.Paths, Case.After) << Case.Name;
	}
}

TEST(ContentSelection, DragsTheListedSelectionOrTheTileAlone)
{
	const std::vector<FContentEntry> Entries = MakeEntries({"Oak.glb", "Pine.glb", "Rock.png"});
	FContentSelection Selection;
	Selection.Paths = {"Pine.glb", "Oak.glb", "Elsewhere/x.glb"};
	FContentDrag Drag = BeginContentDrag(Selection, Entries, "Oak.glb");
	// Dragging a selected tile takes the selection in listed order and leaves out paths that are
	// not listed.
	EXPECT_EQ(Drag.Paths, (FList{"Oak.glb", "Pine.glb"}));
	EXPECT_STREQ(Drag.PayloadType, ContentModelPayloadType);

	// Dragging an unselected tile replaces the selection with it.
	Drag = BeginContentDrag(Selection, Entries, "Rock.png");
	EXPECT_EQ(Drag.Paths, (FList{"Rock.png"}));
	EXPECT_EQ(Selection.Paths, (FList{"Rock.png"}));
	EXPECT_STREQ(Drag.PayloadType, ContentItemPayloadType);

	// One picture among the models is enough to lose the model payload type.
	Selection.Paths = {"Oak.glb", "Rock.png"};
	EXPECT_STREQ(BeginContentDrag(Selection, Entries, "Oak.glb").PayloadType, ContentItemPayloadType);
}

TEST(ContentSelection, CutsLabelsAtCharacterBoundaries)
{
	// Every byte is 8 pixels wide.
	const auto Measure = [](std::string_view Text)
	{
		return static_cast<float>(Text.size()) * 8.0f;
	};
	struct FCase
	{
		std::string Name;
		float Width = 88.0f;
		std::string Label;
	};
	// At 88 pixels 11 bytes fit. A longer name gives up 24 pixels to the dots, leaving 64, or 8
	// bytes. In the third row the eighth byte is the first half of a two-byte character, so the
	// cut falls back to 7; in the fourth that character ends exactly at 8 and stays. The dots are
	// returned even where they do not fit.
	const FCase Cases[] = {
	    {std::string(11, 'a'), 88.0f, std::string(11, 'a')},
	    {std::string(12, 'a'), 88.0f, std::string(8, 'a') + "..."},
	    {"abcdefg\xC3\xA9xyz", 88.0f, "abcdefg..."},
	    {"abcdef\xC3\xA9xyzw", 88.0f, "abcdef\xC3\xA9..."},
	    {"abcdef", 20.0f, "..."},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CutTileLabel(Case.Name, Case.Width, Measure), Case.Label) << Case.Name;
	}
}

TEST(ContentSelection, FormatsSizes)
{
	EXPECT_EQ(FormatContentSize(0), "0 B");
	EXPECT_EQ(FormatContentSize(1023), "1023 B");
	EXPECT_EQ(FormatContentSize(1024), "1.0 KiB");
	// The unit is chosen before rounding: one byte short of a MiB is still KiB and rounds up to
	// 1024.0.
	EXPECT_EQ(FormatContentSize(1048575), "1024.0 KiB");
	EXPECT_EQ(FormatContentSize(1048576), "1.0 MiB");
	EXPECT_EQ(FormatContentSize(5u * 1048576u + 524288u), "5.5 MiB");
}

TEST(ContentSelection, DropsTargetsInsideOtherTargets)
{
	// The parent covers what lies below it wherever it stands in the list. ModelsOld/x shares only
	// the first letters of 'Models', not the folder, so it stays.
	EXPECT_EQ(DropNestedTargets({"Models/Oak.glb", "Models", "ModelsOld/x", "Models/Trees/Pine.glb"}),
	          (FList{"Models", "ModelsOld/x"}));
}
} // namespace
