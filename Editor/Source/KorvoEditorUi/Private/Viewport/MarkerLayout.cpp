/*
 * Decides which markers a viewport shows and in which order, keeping one winner per screen cell so
 * that crowds thin out. Markers are first sorted into a world grid of chunks; a layout skips the
 * chunks out of view, offers the remaining places to screen grids and asks the describer only
 * about winners and the selected marker. RefreshMarkerLayout keeps the result until the index
 * version, view or selection changes, and MoveInMarkerLayout patches it for one marker, which
 * needs the index to be updated first. Picking and drawing both read the finished item list.
 */
#include "KorvoEditorUi/Viewport/MarkerLayout.h"
#include "KorvoCore/FiniteVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The index cuts the markers' bounds into this many cells a side, a chunk each.
constexpr int IndexSide = 16;
// How far outside the image a marker may stand and still show: a badge's radius, and a light
// arrow's 90 pixels with its head.
constexpr float BadgeMargin = 14.0f;
constexpr float ArrowMargin = 96.0f;
constexpr int IndexCells = IndexSide * IndexSide * IndexSide;

bool HasBox(EEditorMarkerKind Kind)
{
	return Kind == EEditorMarkerKind::NimbraVolume || Kind == EEditorMarkerKind::ReflectionProbe;
}

bool IsInside(const glm::vec2& Point, const glm::vec2& Size, float Margin)
{
	return Point.x >= -Margin && Point.y >= -Margin && Point.x <= Size.x + Margin && Point.y <= Size.y + Margin;
}

bool IsSameBasis(const FViewBasis& A, const FViewBasis& B)
{
	// Compared exactly, so the smallest camera move counts as a new view, and a basis holding NaN
	// never equals itself.
	return A.bValid == B.bValid && A.Eye == B.Eye && A.Right == B.Right && A.Up == B.Up && A.Forward == B.Forward &&
	       A.TanHalfFovY == B.TanHalfFovY && A.ViewportSize == B.ViewportSize;
}

// Whether any part of a world box may show within Margin of the image: false only when the box
// lies wholly behind the eye or projects wholly beside the image.
bool MayShow(const FViewBasis& Basis, const glm::vec3& Min, const glm::vec3& Max, float Margin)
{
	// The bounds start inside out, so the first projected corner sets both.
	glm::vec2 Low(std::numeric_limits<float>::max());
	glm::vec2 High(std::numeric_limits<float>::lowest());
	int Behind = 0;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// The three bits of Corner choose a side on each axis: 5 is binary 101 and takes Max.x,
		// Min.y and Max.z.
		const glm::vec3 Point((Corner & 1) ? Max.x : Min.x, (Corner & 2) ? Max.y : Min.y, (Corner & 4) ? Max.z : Min.z);
		glm::vec2 Projected(0.0f);
		if (!ProjectToViewport(Basis, Point, Projected))
		{
			++Behind;
			continue;
		}
		Low = glm::min(Low, Projected);
		High = glm::max(High, Projected);
	}
	if (Behind == 8)
	{
		return false;
	}
	// A box that reaches behind the eye may cover the view from any side.
	return Behind > 0 || (High.x >= -Margin && High.y >= -Margin && Low.x <= Basis.ViewportSize.x + Margin &&
	                      Low.y <= Basis.ViewportSize.y + Margin);
}

// Whether a world box may project into the rectangle Low..High of the image: true when it
// reaches behind the eye.
bool MayLandIn(const FViewBasis& Basis, const glm::vec3& Min, const glm::vec3& Max, const glm::vec2& Low,
               const glm::vec2& High)
{
	glm::vec2 From(std::numeric_limits<float>::max());
	glm::vec2 To(std::numeric_limits<float>::lowest());
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		const glm::vec3 Point((Corner & 1) ? Max.x : Min.x, (Corner & 2) ? Max.y : Min.y, (Corner & 4) ? Max.z : Min.z);
		glm::vec2 Projected(0.0f);
		if (!ProjectToViewport(Basis, Point, Projected))
		{
			return true;
		}
		From = glm::min(From, Projected);
		To = glm::max(To, Projected);
	}
	return To.x >= Low.x && To.y >= Low.y && From.x <= High.x && From.y <= High.y;
}

FMarkerPlace MakePlace(const FEditorMarker& Marker)
{
	FMarkerPlace Place;
	Place.Entity = Marker.Entity;
	Place.Position = Marker.Position;
	Place.Half = HasBox(Marker.Kind) ? Marker.Size * 0.5f : glm::vec3(0.0f);
	Place.Kind = Marker.Kind;
	// Half tells a unit direction, whose squared length is 1, from a zero one without an exact
	// comparison.
	Place.bArrow = Marker.Kind == EEditorMarkerKind::Light && glm::dot(Marker.Direction, Marker.Direction) > 0.5f;
	return Place;
}

bool IsSamePlace(const FMarkerPlace& A, const FMarkerPlace& B)
{
	return A.Entity == B.Entity && A.Position == B.Position && A.Half == B.Half && A.Kind == B.Kind &&
	       A.bArrow == B.bArrow;
}

std::uint32_t CellOf(const FMarkerIndex& Index, const glm::vec3& Position)
{
	// Converting NaN to an integer is undefined, so such places all go to the first chunk.
	if (!IsFinite(Position))
	{
		return 0;
	}
	const glm::vec3 Scaled = (Position - Index.Low) / Index.Extent * float(IndexSide);
	// Clamped as floats first, because converting a float beyond the integer range is undefined.
	// Positions outside the bounds the index was built with, as after a later move, land in the
	// edge cells; that stays correct because culling uses each chunk's own Min and Max, not the
	// cell's.
	const glm::ivec3 At = glm::clamp(glm::ivec3(glm::clamp(Scaled, glm::vec3(-1.0f), glm::vec3(float(IndexSide)))),
	                                 glm::ivec3(0), glm::ivec3(IndexSide - 1));
	// Cell (1, 2, 3) becomes (3 * 16 + 2) * 16 + 1 = 801.
	return std::uint32_t((At.z * IndexSide + At.y) * IndexSide + At.x);
}

void AddPlace(FMarkerIndex& Index, const FMarkerPlace& Place)
{
	const std::uint32_t Cell = CellOf(Index, Place.Position);
	FMarkerChunk& Chunk = Index.Chunks[Cell];
	const glm::vec3 Min = Place.Position - Place.Half;
	const glm::vec3 Max = Place.Position + Place.Half;
	// An empty chunk may still carry the bounds of places since removed, so its first place
	// replaces them instead of growing them.
	Chunk.Min = Chunk.Places.empty() ? Min : glm::min(Chunk.Min, Min);
	Chunk.Max = Chunk.Places.empty() ? Max : glm::max(Chunk.Max, Max);
	// Slots is addressed directly by entity id and so grows to the highest id seen; a default slot
	// stands for an entity without a place.
	if (Index.Slots.size() <= Place.Entity.Id)
	{
		Index.Slots.resize(std::size_t(Place.Entity.Id) + 1);
	}
	// Taken before the push, while the size is still the index the new place will get.
	Index.Slots[Place.Entity.Id] = {Cell, std::uint32_t(Chunk.Places.size())};
	Chunk.Places.push_back(Place);
	++Index.PlaceCount;
}

void RemovePlace(FMarkerIndex& Index, FMarkerSlot Slot)
{
	std::vector<FMarkerPlace>& Places = Index.Chunks[Slot.Chunk].Places;
	// The slot is cleared while the place still names its entity; after the swap below it would
	// name another one.
	Index.Slots[Places[Slot.Place].Entity.Id] = FMarkerSlot{};
	if (Slot.Place + 1 != Places.size())
	{
		// The last place fills the gap, and its slot must follow: removing place 1 of 4 moves
		// place 3 to 1. This changes the order within the chunk. Min and Max are not shrunk, so a
		// chunk may be tested more often than needed but is never skipped wrongly.
		Places[Slot.Place] = Places.back();
		Index.Slots[Places[Slot.Place].Entity.Id].Place = Slot.Place;
	}
	Places.pop_back();
	--Index.PlaceCount;
}

bool HoldsEye(const FViewBasis& Basis, const FMarkerPlace& Place)
{
	return glm::all(glm::lessThanEqual(glm::abs(Basis.Eye - Place.Position), Place.Half));
}

// Where a box whose centre lies off the image meets the image's border: the centre's projection
// pulled in, or for a centre behind the eye the side it lies on across the view.
glm::vec2 BorderPoint(const FViewBasis& Basis, const glm::vec3& Centre)
{
	glm::vec2 Point(0.0f);
	if (!ProjectToViewport(Basis, Centre, Point))
	{
		const glm::vec3 Offset = Centre - Basis.Eye;
		// Screen Y runs downwards, so the share along Up is negated.
		const glm::vec2 Across(glm::dot(Offset, Basis.Right), -glm::dot(Offset, Basis.Up));
		const float Length = glm::length(Across);
		const glm::vec2 Side = Length > 0.0f ? Across / Length : glm::vec2(0.0f);
		// Width plus height from the middle is outside the image in every direction, and the clamp
		// below brings it back to the border. In an 800 x 600 view, a centre behind the eye and
		// straight to the right gives (1800, 300), then (800, 300). One exactly behind has no side
		// and stays in the middle.
		Point = Basis.ViewportSize * 0.5f + Side * (Basis.ViewportSize.x + Basis.ViewportSize.y);
	}
	return glm::clamp(Point, glm::vec2(0.0f), Basis.ViewportSize);
}

FMarkerCellGrid MakeGrid(const glm::vec2& Size, float Margin, float Cell)
{
	FMarkerCellGrid Grid;
	Grid.Margin = Margin;
	Grid.Cell = Cell;
	// The extra column takes points on the far edge, which IsInside still accepts. A width of 800
	// with a margin of 14 and cells of 12 is 69 cells; a point at 814 falls into column 69, which
	// exists only because of the extra one.
	Grid.Columns = int(std::ceil((Size.x + 2.0f * Margin) / Cell)) + 1;
	Grid.Rows = int(std::ceil((Size.y + 2.0f * Margin) / Cell)) + 1;
	Grid.Winners.assign(std::size_t(Grid.Columns) * std::size_t(Grid.Rows), FMarkerPlace{});
	Grid.Depths.assign(Grid.Winners.size(), 0.0f);
	return Grid;
}

FMarkerCells MakeCells(const glm::vec2& Size)
{
	FMarkerCells Cells;
	// Badges, arrows and boxes compete apart, so a marker that loses its badge can still show its
	// arrow or box. Around has no margin because BorderPoint has already pulled its points into
	// the image.
	Cells.Badges = MakeGrid(Size, BadgeMargin, MarkerCellPixels);
	Cells.Arrows = MakeGrid(Size, ArrowMargin, MarkerCellPixels);
	Cells.Boxes = MakeGrid(Size, BadgeMargin, MarkerBoxCellPixels);
	Cells.Around = MakeGrid(Size, 0.0f, MarkerBoxCellPixels);
	return Cells;
}

std::size_t CellAt(const FMarkerCellGrid& Grid, const glm::vec2& Point)
{
	const int Column = std::clamp(int((Point.x + Grid.Margin) / Grid.Cell), 0, Grid.Columns - 1);
	const int Row = std::clamp(int((Point.y + Grid.Margin) / Grid.Cell), 0, Grid.Rows - 1);
	return std::size_t(Row) * std::size_t(Grid.Columns) + std::size_t(Column);
}

// One cell of one grid to lay out again; none means every cell of every grid.
struct FCellTarget
{
	const FMarkerCellGrid* Grid = nullptr;
	std::size_t Cell = 0;
};

// The selected marker keeps its cell; else the nearer one takes it, the lower id on a tie.
void Offer(FMarkerCellGrid& Grid, const FMarkerPlace& Place, const glm::vec2& Point, float Depth, FEntity Selected,
           const FCellTarget& Target)
{
	const std::size_t At = CellAt(Grid, Point);
	// When a single cell is laid out again, offers to all the others are dropped and their winners
	// stand.
	if (Target.Grid != nullptr && (Target.Grid != &Grid || Target.Cell != At))
	{
		return;
	}
	const FMarkerPlace& Held = Grid.Winners[At];
	// Deciding ties by id makes the winner independent of the order of the offers, which
	// RemovePlace changes.
	const bool bTakes = Held.Entity.IsNull() || Place.Entity == Selected ||
	                    (!(Held.Entity == Selected) &&
	                     (Depth < Grid.Depths[At] || (Depth == Grid.Depths[At] && Place.Entity.Id < Held.Entity.Id)));
	if (bTakes)
	{
		Grid.Winners[At] = Place;
		Grid.Depths[At] = Depth;
	}
}

// Offers the place to every grid it shows in.
void OfferPlace(FMarkerCells& Cells, const FViewBasis& Basis, const FMarkerPlace& Shown, FEntity Selected,
                const FCellTarget& Target)
{
	// Places in Around compete by their distance from the eye, since a centre behind the eye has
	// no projected depth.
	glm::vec2 Point(0.0f);
	float Depth = 0.0f;
	const bool bProjects = ProjectToViewport(Basis, Shown.Position, Point, &Depth);
	const bool bOnImage = bProjects && IsInside(Point, Basis.ViewportSize, BadgeMargin);
	if (bOnImage)
	{
		Offer(Cells.Badges, Shown, Point, Depth, Selected, Target);
	}
	if (bOnImage && HasBox(Shown.Kind))
	{
		Offer(Cells.Boxes, Shown, Point, Depth, Selected, Target);
	}
	else if (HasBox(Shown.Kind) &&
	         (HoldsEye(Basis, Shown) || MayShow(Basis, Shown.Position - Shown.Half, Shown.Position + Shown.Half, 0.0f)))
	{
		// A box whose centre lies outside the view may still reach into it (a volume round the eye).
		Offer(Cells.Around, Shown, BorderPoint(Basis, Shown.Position), glm::length(Shown.Position - Basis.Eye),
		      Selected, Target);
	}
	if (bProjects && Shown.bArrow && IsInside(Point, Basis.ViewportSize, ArrowMargin))
	{
		Offer(Cells.Arrows, Shown, Point, Depth, Selected, Target);
	}
}

// Offers every place of the index that may show, or only those that may land in the target's
// cell: a chunk whose projection lies wholly beside that cell is passed over.
void OfferIndex(FMarkerCells& Cells, const FMarkerIndex& Index, const FViewBasis& Basis, FEntity Selected,
                const FCellTarget& Target)
{
	// Without a target the rectangle stays unbounded and is not tested.
	glm::vec2 Low(std::numeric_limits<float>::lowest());
	glm::vec2 High(std::numeric_limits<float>::max());
	if (Target.Grid != nullptr)
	{
		const FMarkerCellGrid& Grid = *Target.Grid;
		// Undoes CellAt: with cells of 12 and a margin of 14, column 3 covers the pixels from 22
		// to 34.
		const int Column = int(Target.Cell % std::size_t(Grid.Columns));
		const int Row = int(Target.Cell / std::size_t(Grid.Columns));
		// The edge cells take what lies beyond them.
		Low = glm::vec2(Column == 0 ? Low.x : float(Column) * Grid.Cell - Grid.Margin,
		                Row == 0 ? Low.y : float(Row) * Grid.Cell - Grid.Margin);
		High = glm::vec2(Column + 1 == Grid.Columns ? High.x : float(Column + 1) * Grid.Cell - Grid.Margin,
		                 Row + 1 == Grid.Rows ? High.y : float(Row + 1) * Grid.Cell - Grid.Margin);
	}
	for (const FMarkerChunk& Chunk : Index.Chunks)
	{
		// Chunks are tested with the widest margin, the arrows', since their places have not yet
		// been offered to any grid; OfferPlace then applies the margin of each grid.
		if (Chunk.Places.empty() || !MayShow(Basis, Chunk.Min, Chunk.Max, ArrowMargin) ||
		    (Target.Grid != nullptr && !MayLandIn(Basis, Chunk.Min, Chunk.Max, Low, High)))
		{
			continue;
		}
		for (const FMarkerPlace& Shown : Chunk.Places)
		{
			OfferPlace(Cells, Basis, Shown, Selected, Target);
		}
	}
}

// A place the layout took, and for what.
struct FTaken
{
	const FMarkerPlace* Place = nullptr;
	bool bBadge = false;
};

void Take(std::vector<FTaken>& Taken, const FMarkerCellGrid& Grid, bool bBadge)
{
	for (const FMarkerPlace& Place : Grid.Winners)
	{
		if (!Place.Entity.IsNull())
		{
			// The pointer leads into Grid.Winners, so the cells must not change while the list is
			// in use.
			Taken.push_back({&Place, bBadge});
		}
	}
}

// The items the cells' winners make, each described in full.
FMarkerLayout TakeLayout(const FMarkerCells& Cells, const FViewBasis& Basis, FEntity Selected,
                         const FMarkerDescriber& Describe)
{
	FMarkerLayout Layout;
	std::vector<FTaken> Taken;
	Take(Taken, Cells.Badges, true);
	Take(Taken, Cells.Arrows, false);
	Take(Taken, Cells.Boxes, false);
	Take(Taken, Cells.Around, false);
	// Sorting by id puts the entries of one entity side by side, which the merging loop below
	// relies on.
	std::sort(Taken.begin(), Taken.end(),
	          [](const FTaken& A, const FTaken& B) { return A.Place->Entity.Id < B.Place->Entity.Id; });

	// Each taken place once, with all it shows; the selected marker shows its extras wherever it is.
	bool bHasSelected = false;
	for (std::size_t First = 0; First < Taken.size();)
	{
		FMarkerDraw Item;
		const FEntity Entity = Taken[First].Place->Entity;
		// Also advances First past the whole group, so ids 4, 4, 7 make two items. A win in Badges
		// gives the badge; a win in any other grid gives the extras.
		for (; First < Taken.size() && Taken[First].Place->Entity == Entity; ++First)
		{
			Item.bBadge = Item.bBadge || Taken[First].bBadge;
			Item.bExtras = Item.bExtras || !Taken[First].bBadge;
		}
		// An entity the describer refuses is dropped, though its cell stays taken.
		if (!Describe(Entity, Item.Marker))
		{
			continue;
		}
		Item.bSelected = Item.Marker.Entity == Selected;
		bHasSelected = bHasSelected || Item.bSelected;
		Layout.Items.push_back(Item);
	}
	// A selected marker that won no cell, for instance because it is off the image, is still
	// added, without a badge.
	if (!bHasSelected && !Selected.IsNull())
	{
		FMarkerDraw Item;
		if (Describe(Selected, Item.Marker))
		{
			Item.bSelected = true;
			Layout.Items.push_back(Item);
		}
	}
	for (FMarkerDraw& Item : Layout.Items)
	{
		Item.bExtras = Item.bExtras || Item.bSelected;
		if (!ProjectToViewport(Basis, Item.Marker.Position, Item.Point, &Item.Depth))
		{
			// Counts as farthest, so an unselected item that does not project is drawn beneath the
			// others.
			Item.Depth = std::numeric_limits<float>::max();
		}
	}
	// Farthest first, so nearer markers paint over farther ones, with the selected one last and on
	// top. Items of equal depth keep their order by id.
	std::stable_sort(Layout.Items.begin(), Layout.Items.end(),
	                 [](const FMarkerDraw& A, const FMarkerDraw& B)
	                 { return A.bSelected != B.bSelected ? B.bSelected : A.Depth > B.Depth; });
	return Layout;
}

// Lays out again each cell of Grid that Entity holds.
void Vacate(FMarkerCells& Cells, FMarkerCellGrid& Grid, const FMarkerIndex& Index, const FViewBasis& Basis,
            FEntity Selected, FEntity Entity)
{
	for (std::size_t Cell = 0; Cell < Grid.Winners.size(); ++Cell)
	{
		if (Grid.Winners[Cell].Entity == Entity)
		{
			// Emptied before the new offers, or the old holder would still compete for the cell.
			// The index must no longer hold the old place, or it would simply win again.
			Grid.Winners[Cell] = FMarkerPlace{};
			OfferIndex(Cells, Index, Basis, Selected, FCellTarget{&Grid, Cell});
		}
	}
}
} // namespace

FMarkerIndex BuildMarkerIndex(const std::vector<FEditorMarker>& Markers)
{
	FMarkerIndex Index;
	glm::vec3 Low(std::numeric_limits<float>::max());
	glm::vec3 High(std::numeric_limits<float>::lowest());
	for (const FEditorMarker& Marker : Markers)
	{
		if (IsFinite(Marker.Position))
		{
			Low = glm::min(Low, Marker.Position);
			High = glm::max(High, Marker.Position);
		}
	}
	// With no finite position, Low and High are still inside out; the minimum and the floor under
	// the extent turn them into a usable frame. The floor also prevents a division by zero when
	// all markers share a coordinate.
	Index.Low = glm::min(Low, High);
	Index.Extent = glm::max(High - Low, glm::vec3(1e-6f));
	// All chunks exist from the start, because AddPlace uses the cell number as an index without
	// checking it.
	Index.Chunks.resize(IndexCells);
	for (const FEditorMarker& Marker : Markers)
	{
		AddPlace(Index, MakePlace(Marker));
	}
	return Index;
}

const FMarkerPlace* FindMarkerPlace(const FMarkerIndex& Index, FEntity Entity)
{
	if (Entity.Id >= Index.Slots.size() || Index.Slots[Entity.Id].Chunk == NoMarkerChunk)
	{
		return nullptr;
	}
	const FMarkerSlot Slot = Index.Slots[Entity.Id];
	// Points into the chunk's vector, so adding or removing a place may leave it dangling or
	// naming another marker. Copy the place if it is needed after an update.
	return &Index.Chunks[Slot.Chunk].Places[Slot.Place];
}

EMarkerUpdate UpdateMarkerIndex(FMarkerIndex& Index, FEntity Entity, const FEditorMarker* Marker)
{
	if (Index.Chunks.empty())
	{
		// Lets an index that was never built take its first marker.
		Index.Chunks.resize(IndexCells);
	}
	const FMarkerSlot Slot = Entity.Id < Index.Slots.size() ? Index.Slots[Entity.Id] : FMarkerSlot{};
	const bool bHeld = Slot.Chunk != NoMarkerChunk;
	if (bHeld && Marker != nullptr)
	{
		const FMarkerPlace Place = MakePlace(*Marker);
		// Nothing the layout chooses by has changed, so the index stays as it is; only the
		// marker's description may differ.
		if (IsSamePlace(Index.Chunks[Slot.Chunk].Places[Slot.Place], Place))
		{
			return EMarkerUpdate::KeptPlace;
		}
	}
	if (bHeld)
	{
		// Removed and added anew rather than edited, since the new position may belong to another
		// chunk.
		RemovePlace(Index, Slot);
	}
	if (Marker != nullptr)
	{
		AddPlace(Index, MakePlace(*Marker));
	}
	// Without a marker and without a held place there was nothing to do.
	return bHeld || Marker != nullptr ? EMarkerUpdate::Moved : EMarkerUpdate::Unchanged;
}

FMarkerLayout LayOutMarkers(const FMarkerIndex& Index, const FViewBasis& Basis, FEntity Selected,
                            const FMarkerDescriber& Describe)
{
	if (!Basis.bValid)
	{
		return FMarkerLayout{};
	}
	FMarkerCells Cells = MakeCells(Basis.ViewportSize);
	OfferIndex(Cells, Index, Basis, Selected, FCellTarget{});
	return TakeLayout(Cells, Basis, Selected, Describe);
}

const FMarkerLayout& RefreshMarkerLayout(FMarkerLayoutCache& Cache, const FMarkerIndex& Index,
                                         std::uint64_t IndexVersion, const FViewBasis& Basis, FEntity Selected,
                                         const FMarkerDescriber& Describe)
{
	if (Cache.IndexVersion != IndexVersion || !IsSameBasis(Cache.Basis, Basis) || !(Cache.Selected == Selected))
	{
		// The cells are kept beside the layout because MoveInMarkerLayout later changes single
		// winners in them.
		Cache.Cells = MakeCells(Basis.ViewportSize);
		if (Basis.bValid)
		{
			OfferIndex(Cache.Cells, Index, Basis, Selected, FCellTarget{});
		}
		Cache.Layout = Basis.bValid ? TakeLayout(Cache.Cells, Basis, Selected, Describe) : FMarkerLayout{};
		Cache.IndexVersion = IndexVersion;
		Cache.Basis = Basis;
		Cache.Selected = Selected;
	}
	return Cache.Layout;
}

bool MoveInMarkerLayout(FMarkerLayoutCache& Cache, const FMarkerIndex& Index, const FMarkerPlace* Old,
                        const FMarkerPlace* New, const FMarkerDescriber& Describe)
{
	// Vacate runs below only for badges and arrows, so a marker with a box, which may also hold
	// cells in Boxes or Around, cannot be moved this way. False means the cache was left
	// untouched.
	if (!Cache.Basis.bValid || Cache.IndexVersion == ~std::uint64_t(0) || (Old != nullptr && HasBox(Old->Kind)) ||
	    (New != nullptr && HasBox(New->Kind)))
	{
		return false;
	}
	FMarkerCells& Cells = Cache.Cells;
	if (Old != nullptr)
	{
		// Done before the new place is offered, so that it does not compete with its own former
		// one.
		Vacate(Cells, Cells.Badges, Index, Cache.Basis, Cache.Selected, Old->Entity);
		Vacate(Cells, Cells.Arrows, Index, Cache.Basis, Cache.Selected, Old->Entity);
	}
	if (New != nullptr)
	{
		// Beyond the vacated cells, the new place may also take a cell from another marker.
		OfferPlace(Cells, Cache.Basis, *New, Cache.Selected, FCellTarget{});
	}
	// The cache keeps its IndexVersion, so a refresh with a different number still lays everything
	// out again.
	Cache.Layout = TakeLayout(Cells, Cache.Basis, Cache.Selected, Describe);
	return true;
}

void RedescribeMarkerLayout(FMarkerLayoutCache& Cache, FEntity Entity, const FMarkerDescriber& Describe)
{
	// Replaces the descriptions only; point, depth and order remain, so this suits changes that
	// leave the marker's place alone.
	for (FMarkerDraw& Item : Cache.Layout.Items)
	{
		if (Item.Marker.Entity == Entity)
		{
			(void)Describe(Entity, Item.Marker);
		}
	}
}

const FEditorMarker* PickDrawnMarker(const FMarkerLayout& Layout, const glm::vec2& Mouse, float Radius)
{
	const FMarkerDraw* Taken = nullptr;
	float TakenDistance = 0.0f;
	for (const FMarkerDraw& Item : Layout.Items)
	{
		// Items that show only extras cannot be picked.
		if (!Item.bBadge)
		{
			continue;
		}
		const float Distance = glm::length(Item.Point - Mouse);
		if (Distance > Radius)
		{
			continue;
		}
		// Distances within half a pixel count as equal, and the marker nearer to the eye wins.
		// Against one at 5.0 pixels, another at 5.3 wins only if it is nearer, while one at 4.2
		// wins outright.
		if (Taken == nullptr || Distance < TakenDistance - 0.5f ||
		    (Distance <= TakenDistance + 0.5f && Item.Depth < Taken->Depth))
		{
			Taken = &Item;
			TakenDistance = Distance;
		}
	}
	// Points into the layout's items and is valid only until they change.
	return Taken != nullptr ? &Taken->Marker : nullptr;
}

void DrawMarkerLayout(ImDrawList* List, const FMarkerLayout& Layout, const FViewBasis& Basis, const ImVec2& Origin,
                      const FViewportShow& Show)
{
	if (List == nullptr || !Basis.bValid)
	{
		return;
	}
	for (const FMarkerDraw& Item : Layout.Items)
	{
		DrawEditorMarker(List, Item.Marker, Basis, Origin, Item.bSelected, Show, Item.bBadge, Item.bExtras);
	}
}
