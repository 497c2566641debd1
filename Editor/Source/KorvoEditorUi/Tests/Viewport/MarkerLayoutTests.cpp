/*
 * Checks which markers the viewport draws as badges or extras, in what order, which badge the
 * pointer picks, and when a cached layout is rebuilt. Short placement tables become markers, an
 * index is built from them, and the layout asks a describer callback for the details of the
 * markers it needs. Results are compared as strings of entity ids, so one table row states a whole
 * outcome. The last test looks at the index itself and verifies that its chunks and its slots
 * agree.
 */
#include "KorvoEditorUi/Viewport/MarkerLayout.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

// From (0, 0, 10) down -Z over 800 x 400 pixels: at depth 10 one unit is 20 pixels and the
// origin lands on (400, 200), in the cell of x 378..406.
FViewBasis MakeLayoutBasis()
{
	return MakeViewBasis(glm::vec3(0, 0, 10), glm::vec3(0.0f), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(800, 400));
}

// One row of a test table. The defaults let {2} stand for a sound with id 2 at the origin. Ids
// start at 1 in the tables because LayOut and the picking test use 0 for no entity.
struct FPlaced
{
	std::uint32_t Id = 0;
	EEditorMarkerKind Kind = EEditorMarkerKind::AudioSource;
	glm::vec3 Position{0.0f};
	glm::vec3 Size{0.0f};
};

std::vector<FEditorMarker> MakeMarkers(const std::vector<FPlaced>& Placed)
{
	std::vector<FEditorMarker> Markers;
	for (const FPlaced& Place : Placed)
	{
		FEditorMarker Marker;
		Marker.Entity = FEntity{Place.Id, 0};
		Marker.Kind = Place.Kind;
		Marker.Position = Place.Position;
		Marker.Size = Place.Size;
		// These two kinds get a direction along -Z, the way the test view looks; the other kinds
		// keep the default.
		if (Place.Kind == EEditorMarkerKind::Light || Place.Kind == EEditorMarkerKind::Camera)
		{
			Marker.Direction = glm::vec3(0, 0, -1);
		}
		Markers.push_back(Marker);
	}
	// Sorting by id lets a table list its rows in any order. Duplicate ids are not removed.
	std::sort(Markers.begin(), Markers.end(),
	          [](const FEditorMarker& A, const FEditorMarker& B) { return A.Entity.Id < B.Entity.Id; });
	return Markers;
}

// The returned callback holds Markers by reference and the Calls pointer, so both must outlive it.
// It compares whole entities, and for an unknown one it returns false and leaves OutMarker
// untouched. Calls, when given, counts every request, found or not, which shows whether a layout
// was worked out again.
FMarkerDescriber DescribeFrom(const std::vector<FEditorMarker>& Markers, int* Calls = nullptr)
{
	return [&Markers, Calls](FEntity Entity, FEditorMarker& OutMarker)
	{
		if (Calls != nullptr)
		{
			++*Calls;
		}
		for (const FEditorMarker& Marker : Markers)
		{
			if (Marker.Entity == Entity)
			{
				OutMarker = Marker;
				return true;
			}
		}
		return false;
	};
}

FMarkerLayout LayOut(const std::vector<FEditorMarker>& Markers, std::uint32_t Selected)
{
	const FEntity Chosen = Selected == 0 ? FEntity{} : FEntity{Selected, 0};
	return LayOutMarkers(BuildMarkerIndex(Markers), MakeLayoutBasis(), Chosen, DescribeFrom(Markers));
}

// Gives the ids of the items that draw a badge, or of those that draw extras, as text such as "1
// 2". The set sorts the ids and merges repeats, so the result doesn't depend on drawing order;
// that order has its own test.
std::string Ids(const FMarkerLayout& Layout, bool bBadges)
{
	std::set<std::uint32_t> Found;
	for (const FMarkerDraw& Item : Layout.Items)
	{
		if (bBadges ? Item.bBadge : Item.bExtras)
		{
			Found.insert(Item.Marker.Entity.Id);
		}
	}
	std::string Text;
	for (std::uint32_t Id : Found)
	{
		Text += (Text.empty() ? "" : " ") + std::to_string(Id);
	}
	return Text;
}

using EKind = EEditorMarkerKind;
// Empty when every place stands once, where its entity's slot says, inside its chunk's box with
// its own box; else what is wrong.
std::string FindIndexFault(const FMarkerIndex& Index)
{
	std::size_t Count = 0;
	for (std::uint32_t Chunk = 0; Chunk < Index.Chunks.size(); ++Chunk)
	{
		const FMarkerChunk& Held = Index.Chunks[Chunk];
		for (std::uint32_t Place = 0; Place < Held.Places.size(); ++Place)
		{
			const FMarkerPlace& Shown = Held.Places[Place];
			const std::string Name = "entity " + std::to_string(Shown.Entity.Id);
			// The range test must come first, as the id is used as an index into Slots. One slot
			// can name just one place, so a second place for the same entity is reported here.
			if (Shown.Entity.Id >= Index.Slots.size() || Index.Slots[Shown.Entity.Id].Chunk != Chunk ||
			    Index.Slots[Shown.Entity.Id].Place != Place)
			{
				return Name + " is not where its slot says";
			}
			// Bounds are inclusive: a box that touches its chunk's side passes. Writing the tests
			// as negated comparisons makes a NaN position or bound count as outside.
			if (!glm::all(glm::lessThanEqual(Held.Min, Shown.Position - Shown.Half)) ||
			    !glm::all(glm::greaterThanEqual(Held.Max, Shown.Position + Shown.Half)))
			{
				return Name + " or its box lies outside its chunk";
			}
			++Count;
		}
	}
	// The loop above can't notice a slot in use whose place is gone. Counting the used slots finds
	// it, because every place has already been matched to its own slot.
	const std::size_t Slotted = std::size_t(std::count_if(
	    Index.Slots.begin(), Index.Slots.end(), [](const FMarkerSlot& Slot) { return Slot.Chunk != NoMarkerChunk; }));
	if (Count != Index.PlaceCount || Slotted != Count)
	{
		return "the index counts " + std::to_string(Index.PlaceCount) + " places and " + std::to_string(Slotted) +
		       " slots but holds " + std::to_string(Count);
	}
	return "";
}

} // namespace

TEST(MarkerLayoutTests, EachCellDrawsOneMarkerTheSelectedOrTheNearest)
{
	struct FCase
	{
		const char* Name;
		std::vector<FPlaced> Placed;
		std::uint32_t Selected;
		const char* Badges;
		// Extras are what a marker draws besides its badge: a box, a frustum or an arrow in these
		// cases. They are expected separately because a marker may have either one without the
		// other.
		const char* Extras;
	};
	// At depth 10, x = 2 lands on pixel 440, outside the origin's cell, while x = 0.1 lands on
	// 402, inside it. Past the right edge at 800, x = 20.5 gives 810 and keeps its badge, but x =
	// 21 gives 820 and loses it. The second probe of the shared box cell is at depth 11, near
	// pixel 418, so it has its own badge cell although only the nearer box is drawn. For centres
	// behind the eye, nearness is distance from the eye: z = 12 is 2 away, z = 13 is 3 and z = 14
	// is 4.
	const FCase Cases[] = {
	    {"two sounds on the same pixels: the nearer", {{1, EKind::AudioSource, {0, 0, -5}}, {2}}, 0, "2", ""},
	    {"the selected one, though farther", {{1, EKind::AudioSource, {0, 0, -5}}, {2}}, 1, "1", "1"},
	    {"at the same depth the lower id", {{3}, {4, EKind::AudioSource, {0.1f, 0, 0}}}, 0, "3", ""},
	    {"the selected one met last", {{3}, {4, EKind::AudioSource, {0.1f, 0, 0}}}, 4, "4", "4"},
	    {"a cell apart both", {{1}, {2, EKind::AudioSource, {2, 0, 0}}}, 0, "1 2", ""},
	    {"behind the eye none", {{1, EKind::AudioSource, {0, 0, 20}}}, 0, "", ""},
	    {"a badge's radius off the image none", {{1, EKind::AudioSource, {21, 0, 0}}}, 0, "", ""},
	    {"half a badge over the edge still", {{1, EKind::AudioSource, {20.5f, 0, 0}}}, 0, "1", ""},
	    {"a probe's box beside the sound that takes the badge",
	     {{1}, {2, EKind::ReflectionProbe, {0, 0, 0}, {2, 2, 2}}},
	     0,
	     "1",
	     "2"},
	    {"probe boxes a badge apart share one box cell: the nearer",
	     {{1, EKind::ReflectionProbe, {0, 0, 0}, {2, 2, 2}}, {2, EKind::ReflectionProbe, {1, 0, -1}, {2, 2, 2}}},
	     0,
	     "1 2",
	     "1"},
	    {"a volume round the eye, its centre behind it",
	     {{1, EKind::NimbraVolume, {0, 0, 12}, {10, 10, 10}}},
	     0,
	     "",
	     "1"},
	    {"volumes round the eye, their centres behind it on the same side: the nearest",
	     {{1, EKind::NimbraVolume, {0, 0, 14}, {10, 10, 10}},
	      {2, EKind::NimbraVolume, {0, 0, 12}, {10, 10, 10}},
	      {3, EKind::ReflectionProbe, {0, 0, 13}, {10, 10, 10}}},
	     0,
	     "",
	     "2"},
	    {"probes reaching in over the same stretch of the edge: the nearest",
	     {{1, EKind::ReflectionProbe, {24, 0, 0}, {10, 10, 10}}, {2, EKind::ReflectionProbe, {24, 0, 1}, {10, 10, 10}}},
	     0,
	     "",
	     "2"},
	    {"probes reaching in over opposite edges both",
	     {{1, EKind::ReflectionProbe, {24, 0, 0}, {10, 10, 10}},
	      {2, EKind::ReflectionProbe, {-24, 0, 0}, {10, 10, 10}}},
	     0,
	     "",
	     "1 2"},
	    {"a box wholly beside the view none", {{1, EKind::NimbraVolume, {60, 0, 0}, {4, 4, 4}}}, 0, "", ""},
	    {"a selected camera behind the eye keeps its frustum", {{1, EKind::Camera, {0, 0, 20}}}, 1, "", "1"},
	    {"two lights on the same pixels: one arrow", {{1, EKind::Light, {0, 0, -5}}, {2, EKind::Light}}, 0, "2", "2"},
	    {"a light off the image keeps its arrow", {{1, EKind::Light, {22, 0, 0}}}, 0, "", "1"},
	};
	for (const FCase& Case : Cases)
	{
		const FMarkerLayout Layout = LayOut(MakeMarkers(Case.Placed), Case.Selected);
		EXPECT_EQ(Ids(Layout, true), Case.Badges) << Case.Name << ": badges";
		EXPECT_EQ(Ids(Layout, false), Case.Extras) << Case.Name << ": extras";
	}
}

TEST(MarkerLayoutTests, ItemsGoFarToNearWithTheSelectedLast)
{
	const std::vector<FEditorMarker> Markers =
	    MakeMarkers({{1}, {2, EKind::AudioSource, {4, 0, -10}}, {3, EKind::AudioSource, {-4, 0, -5}}});
	// The depths are 10, 20 and 15 for entities 1, 2 and 3. Entity 2 is the farthest and would
	// come first by depth alone, so its last place can only come from being selected.
	const FMarkerLayout Layout = LayOut(Markers, 2);
	ASSERT_EQ(Layout.Items.size(), 3u);
	EXPECT_EQ(Layout.Items[0].Marker.Entity.Id, 3u) << "the farther unselected one first";
	EXPECT_EQ(Layout.Items[1].Marker.Entity.Id, 1u);
	EXPECT_EQ(Layout.Items[2].Marker.Entity.Id, 2u) << "the selected one on top";
}

TEST(MarkerLayoutTests, PickingFindsTheBadgeDrawnUnderThePointer)
{
	struct FCase
	{
		const char* Name;
		std::vector<FPlaced> Placed;
		std::uint32_t Selected;
		glm::vec2 Mouse;
		std::uint32_t Expected;
	};
	// Entity 2 stands at (392, 200) and the farther entity 3 at (404, 200), in one cell.
	const std::vector<FPlaced> Merged = {{2, EKind::AudioSource, {-0.4f, 0, 0}},
	                                     {3, EKind::AudioSource, {0.3f, 0, -5}}};
	// With the pointer at 404, entity 2's badge at 392 is 12 pixels away and within reach, while
	// entity 3 sits exactly under the pointer but was merged away. Picking therefore has to search
	// the drawn items, not all markers. The radius is inclusive: 416 is 16 pixels from 400 and
	// still hits.
	const FCase Cases[] = {
	    {"the nearer of two on the same pixels", {{1, EKind::AudioSource, {0, 0, -5}}, {2}}, 0, {400, 200}, 2},
	    {"the selected one drawn in their place", {{1, EKind::AudioSource, {0, 0, -5}}, {2}}, 1, {400, 200}, 1},
	    {"the drawn badge, not the merged one whose own point is nearer", Merged, 0, {404, 200}, 2},
	    {"the merged one once selected", Merged, 3, {404, 200}, 3},
	    {"exactly 16 pixels away", {{1}}, 0, {416, 200}, 1},
	    {"beyond 16 pixels nothing", {{1}}, 0, {416.5f, 200}, 0},
	};
	for (const FCase& Case : Cases)
	{
		const FMarkerLayout Layout = LayOut(MakeMarkers(Case.Placed), Case.Selected);
		const FEditorMarker* Picked = PickDrawnMarker(Layout, Case.Mouse, 16.0f);
		EXPECT_EQ(Picked != nullptr ? Picked->Entity.Id : 0u, Case.Expected) << Case.Name;
	}
}

TEST(MarkerLayoutTests, ALayoutIsKeptUntilTheIndexTheViewOrTheSelectionMoves)
{
	const std::vector<FEditorMarker> Markers = MakeMarkers({{1}, {2, EKind::AudioSource, {3, 0, 0}}});
	const FMarkerIndex Index = BuildMarkerIndex(Markers);
	int Described = 0;
	const FMarkerDescriber Describe = DescribeFrom(Markers, &Described);
	FMarkerLayoutCache Cache;
	const FViewBasis Basis = MakeLayoutBasis();
	RefreshMarkerLayout(Cache, Index, 1, Basis, FEntity{}, Describe);
	// The exact number of requests is left open; the test only needs to see whether it grows.
	const int First = Described;
	EXPECT_GT(First, 0);
	RefreshMarkerLayout(Cache, Index, 1, Basis, FEntity{}, Describe);
	EXPECT_EQ(Described, First) << "nothing moved: the layout is kept";

	const FViewBasis Shifted = MakeViewBasis(glm::vec3(0.5f, 0, 10), glm::vec3(0.5f, 0, 0), glm::vec3(0, 1, 0),
	                                         QuarterTurn, glm::vec2(800, 400));
	struct FMove
	{
		const char* Name;
		std::uint64_t Version;
		// Held by reference, so Basis and Shifted have to outlive the table.
		const FViewBasis& Basis;
		FEntity Selected;
	};
	// The rows must run in this order. Each keeps the values of the row before and changes one, so
	// a new layout can be put down to that input alone. The markers stay 60 pixels apart in both
	// views, which is why two items are expected every time.
	const FMove Moves[] = {
	    {"the index", 2, Basis, FEntity{}},
	    {"the view", 2, Shifted, FEntity{}},
	    {"the selection", 2, Shifted, FEntity{1, 0}},
	};
	for (const FMove& Move : Moves)
	{
		const int Before = Described;
		const FMarkerLayout& Layout =
		    RefreshMarkerLayout(Cache, Index, Move.Version, Move.Basis, Move.Selected, Describe);
		EXPECT_GT(Described, Before) << Move.Name << " moved: laid out again";
		EXPECT_EQ(Layout.Items.size(), 2u) << Move.Name;
	}
}

TEST(MarkerLayoutTests, TheIndexHoldsEveryMarkerOnceInChunksThatBoundThemAndTheirBoxes)
{
	std::vector<FPlaced> Placed;
	for (std::uint32_t Id = 1; Id <= 300; ++Id)
	{
		// Positions repeat after 200 ids, so entities 201 to 300 stand exactly on 1 to 100, and
		// the index must keep both of each pair. X runs from 0 to 99 and Z from -199 to 0; id 15,
		// for example, stands at (5, 0, -115).
		const float Along = float(Id) * 7.0f;
		Placed.push_back({Id,
		                  Id % 3 == 0 ? EKind::NimbraVolume : EKind::AudioSource,
		                  {std::fmod(Along, 100.0f), float(Id % 5), -std::fmod(Along * 3.0f, 200.0f)},
		                  {6, 6, 6}});
	}
	const std::vector<FEditorMarker> Markers = MakeMarkers(Placed);
	const FMarkerIndex Index = BuildMarkerIndex(Markers);
	// Together with the fault check below, this proves that no marker was dropped: the places
	// number 300 and no entity has two.
	EXPECT_EQ(Index.PlaceCount, Markers.size());
	// Empty chunks are left out of the count, so one full chunk among empty ones would not pass as
	// a split.
	EXPECT_GT(std::count_if(Index.Chunks.begin(), Index.Chunks.end(),
	                        [](const FMarkerChunk& Chunk) { return !Chunk.Places.empty(); }),
	          1)
	    << "markers spread out are cut into chunks";
	EXPECT_EQ(FindIndexFault(Index), "");
}
