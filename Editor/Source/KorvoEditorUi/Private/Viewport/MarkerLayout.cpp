#include "KorvoEditorUi/Viewport/MarkerLayout.h"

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

bool IsFinite(const glm::vec3& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}

bool IsInside(const glm::vec2& Point, const glm::vec2& Size, float Margin)
{
	return Point.x >= -Margin && Point.y >= -Margin && Point.x <= Size.x + Margin && Point.y <= Size.y + Margin;
}

bool IsSameBasis(const FViewBasis& A, const FViewBasis& B)
{
	return A.bValid == B.bValid && A.Eye == B.Eye && A.Right == B.Right && A.Up == B.Up && A.Forward == B.Forward &&
	       A.TanHalfFovY == B.TanHalfFovY && A.ViewportSize == B.ViewportSize;
}

// Whether any part of a world box may show within Margin of the image: false only when the box
// lies wholly behind the eye or projects wholly beside the image.
bool MayShow(const FViewBasis& Basis, const glm::vec3& Min, const glm::vec3& Max, float Margin)
{
	glm::vec2 Low(std::numeric_limits<float>::max());
	glm::vec2 High(std::numeric_limits<float>::lowest());
	int Behind = 0;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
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

FMarkerPlace MakePlace(const FEditorMarker& Marker)
{
	FMarkerPlace Place;
	Place.Entity = Marker.Entity;
	Place.Position = Marker.Position;
	Place.Half = HasBox(Marker.Kind) ? Marker.Size * 0.5f : glm::vec3(0.0f);
	Place.Kind = Marker.Kind;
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
	if (!IsFinite(Position))
	{
		return 0;
	}
	const glm::vec3 Scaled = (Position - Index.Low) / Index.Extent * float(IndexSide);
	const glm::ivec3 At = glm::clamp(glm::ivec3(glm::clamp(Scaled, glm::vec3(-1.0f), glm::vec3(float(IndexSide)))),
	                                 glm::ivec3(0), glm::ivec3(IndexSide - 1));
	return std::uint32_t((At.z * IndexSide + At.y) * IndexSide + At.x);
}

void AddPlace(FMarkerIndex& Index, const FMarkerPlace& Place)
{
	const std::uint32_t Cell = CellOf(Index, Place.Position);
	FMarkerChunk& Chunk = Index.Chunks[Cell];
	const glm::vec3 Min = Place.Position - Place.Half;
	const glm::vec3 Max = Place.Position + Place.Half;
	Chunk.Min = Chunk.Places.empty() ? Min : glm::min(Chunk.Min, Min);
	Chunk.Max = Chunk.Places.empty() ? Max : glm::max(Chunk.Max, Max);
	if (Index.Slots.size() <= Place.Entity.Id)
	{
		Index.Slots.resize(std::size_t(Place.Entity.Id) + 1);
	}
	Index.Slots[Place.Entity.Id] = {Cell, std::uint32_t(Chunk.Places.size())};
	Chunk.Places.push_back(Place);
	++Index.PlaceCount;
}

void RemovePlace(FMarkerIndex& Index, FMarkerSlot Slot)
{
	std::vector<FMarkerPlace>& Places = Index.Chunks[Slot.Chunk].Places;
	Index.Slots[Places[Slot.Place].Entity.Id] = FMarkerSlot{};
	if (Slot.Place + 1 != Places.size())
	{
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
		const glm::vec2 Across(glm::dot(Offset, Basis.Right), -glm::dot(Offset, Basis.Up));
		const float Length = glm::length(Across);
		const glm::vec2 Side = Length > 0.0f ? Across / Length : glm::vec2(0.0f);
		Point = Basis.ViewportSize * 0.5f + Side * (Basis.ViewportSize.x + Basis.ViewportSize.y);
	}
	return glm::clamp(Point, glm::vec2(0.0f), Basis.ViewportSize);
}

// One place per cell of a grid over the image and its margin.
struct FCellGrid
{
	int Columns = 0;
	int Rows = 0;
	float Margin = 0.0f;
	float Cell = MarkerCellPixels;
	std::vector<const FMarkerPlace*> Winners;
	std::vector<float> Depths;

	FCellGrid(const glm::vec2& Size, float InMargin, float InCell = MarkerCellPixels) : Margin(InMargin), Cell(InCell)
	{
		Columns = int(std::ceil((Size.x + 2.0f * Margin) / Cell)) + 1;
		Rows = int(std::ceil((Size.y + 2.0f * Margin) / Cell)) + 1;
		Winners.assign(std::size_t(Columns) * std::size_t(Rows), nullptr);
		Depths.assign(Winners.size(), 0.0f);
	}

	// The selected marker keeps its cell; else the nearer one takes it, the lower id on a tie.
	void Offer(const FMarkerPlace& Place, const glm::vec2& Point, float Depth, FEntity Selected)
	{
		const int Column = std::clamp(int((Point.x + Margin) / Cell), 0, Columns - 1);
		const int Row = std::clamp(int((Point.y + Margin) / Cell), 0, Rows - 1);
		const std::size_t At = std::size_t(Row) * std::size_t(Columns) + std::size_t(Column);
		const FMarkerPlace* Held = Winners[At];
		const bool bTakes = Held == nullptr || Place.Entity == Selected ||
		                    (!(Held->Entity == Selected) &&
		                     (Depth < Depths[At] || (Depth == Depths[At] && Place.Entity.Id < Held->Entity.Id)));
		if (bTakes)
		{
			Winners[At] = &Place;
			Depths[At] = Depth;
		}
	}
};

// A place the layout took, and for what.
struct FTaken
{
	const FMarkerPlace* Place = nullptr;
	bool bBadge = false;
};

void Take(std::vector<FTaken>& Taken, const FCellGrid& Grid, bool bBadge)
{
	for (const FMarkerPlace* Place : Grid.Winners)
	{
		if (Place != nullptr)
		{
			Taken.push_back({Place, bBadge});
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
	Index.Low = glm::min(Low, High);
	Index.Extent = glm::max(High - Low, glm::vec3(1e-6f));
	Index.Chunks.resize(IndexCells);
	for (const FEditorMarker& Marker : Markers)
	{
		AddPlace(Index, MakePlace(Marker));
	}
	return Index;
}

EMarkerUpdate UpdateMarkerIndex(FMarkerIndex& Index, FEntity Entity, const FEditorMarker* Marker)
{
	if (Index.Chunks.empty())
	{
		Index.Chunks.resize(IndexCells);
	}
	const FMarkerSlot Slot = Entity.Id < Index.Slots.size() ? Index.Slots[Entity.Id] : FMarkerSlot{};
	const bool bHeld = Slot.Chunk != NoMarkerChunk;
	if (bHeld && Marker != nullptr)
	{
		const FMarkerPlace Place = MakePlace(*Marker);
		if (IsSamePlace(Index.Chunks[Slot.Chunk].Places[Slot.Place], Place))
		{
			return EMarkerUpdate::KeptPlace;
		}
	}
	if (bHeld)
	{
		RemovePlace(Index, Slot);
	}
	if (Marker != nullptr)
	{
		AddPlace(Index, MakePlace(*Marker));
	}
	return bHeld || Marker != nullptr ? EMarkerUpdate::Moved : EMarkerUpdate::Unchanged;
}

FMarkerLayout LayOutMarkers(const FMarkerIndex& Index, const FViewBasis& Basis, FEntity Selected,
                            const FMarkerDescriber& Describe)
{
	FMarkerLayout Layout;
	if (!Basis.bValid)
	{
		return Layout;
	}
	FCellGrid Badges(Basis.ViewportSize, BadgeMargin);
	FCellGrid Arrows(Basis.ViewportSize, ArrowMargin);
	FCellGrid Boxes(Basis.ViewportSize, BadgeMargin, MarkerBoxCellPixels);
	// Boxes reaching in from off the image, one per cell of the border they reach in over.
	FCellGrid Around(Basis.ViewportSize, 0.0f, MarkerBoxCellPixels);
	std::vector<FTaken> Taken;
	for (const FMarkerChunk& Chunk : Index.Chunks)
	{
		if (Chunk.Places.empty() || !MayShow(Basis, Chunk.Min, Chunk.Max, ArrowMargin))
		{
			continue;
		}
		for (const FMarkerPlace& Shown : Chunk.Places)
		{
			glm::vec2 Point(0.0f);
			float Depth = 0.0f;
			const bool bProjects = ProjectToViewport(Basis, Shown.Position, Point, &Depth);
			const bool bOnImage = bProjects && IsInside(Point, Basis.ViewportSize, BadgeMargin);
			if (bOnImage)
			{
				Badges.Offer(Shown, Point, Depth, Selected);
			}
			if (bOnImage && HasBox(Shown.Kind))
			{
				Boxes.Offer(Shown, Point, Depth, Selected);
			}
			else if (HasBox(Shown.Kind) && (HoldsEye(Basis, Shown) || MayShow(Basis, Shown.Position - Shown.Half,
			                                                                  Shown.Position + Shown.Half, 0.0f)))
			{
				// A box whose centre lies outside the view may still reach into it (a volume round the eye).
				Around.Offer(Shown, BorderPoint(Basis, Shown.Position), glm::length(Shown.Position - Basis.Eye),
				             Selected);
			}
			if (bProjects && Shown.bArrow && IsInside(Point, Basis.ViewportSize, ArrowMargin))
			{
				Arrows.Offer(Shown, Point, Depth, Selected);
			}
		}
	}
	Take(Taken, Badges, true);
	Take(Taken, Arrows, false);
	Take(Taken, Boxes, false);
	Take(Taken, Around, false);
	std::sort(Taken.begin(), Taken.end(),
	          [](const FTaken& A, const FTaken& B) { return A.Place->Entity.Id < B.Place->Entity.Id; });

	// Each taken place once, with all it shows; the selected marker shows its extras wherever it is.
	bool bHasSelected = false;
	for (std::size_t First = 0; First < Taken.size();)
	{
		FMarkerDraw Item;
		const FMarkerPlace* Place = Taken[First].Place;
		for (; First < Taken.size() && Taken[First].Place == Place; ++First)
		{
			Item.bBadge = Item.bBadge || Taken[First].bBadge;
			Item.bExtras = Item.bExtras || !Taken[First].bBadge;
		}
		if (!Describe(Place->Entity, Item.Marker))
		{
			continue;
		}
		Item.bSelected = Item.Marker.Entity == Selected;
		bHasSelected = bHasSelected || Item.bSelected;
		Layout.Items.push_back(Item);
	}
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
			Item.Depth = std::numeric_limits<float>::max();
		}
	}
	std::stable_sort(Layout.Items.begin(), Layout.Items.end(),
	                 [](const FMarkerDraw& A, const FMarkerDraw& B)
	                 { return A.bSelected != B.bSelected ? B.bSelected : A.Depth > B.Depth; });
	return Layout;
}

const FMarkerLayout& RefreshMarkerLayout(FMarkerLayoutCache& Cache, const FMarkerIndex& Index,
                                         std::uint64_t IndexVersion, const FViewBasis& Basis, FEntity Selected,
                                         const FMarkerDescriber& Describe)
{
	if (Cache.IndexVersion != IndexVersion || !IsSameBasis(Cache.Basis, Basis) || !(Cache.Selected == Selected))
	{
		Cache.Layout = LayOutMarkers(Index, Basis, Selected, Describe);
		Cache.IndexVersion = IndexVersion;
		Cache.Basis = Basis;
		Cache.Selected = Selected;
	}
	return Cache.Layout;
}

void RedescribeMarkerLayout(FMarkerLayoutCache& Cache, FEntity Entity, const FMarkerDescriber& Describe)
{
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
		if (!Item.bBadge)
		{
			continue;
		}
		const float Distance = glm::length(Item.Point - Mouse);
		if (Distance > Radius)
		{
			continue;
		}
		if (Taken == nullptr || Distance < TakenDistance - 0.5f ||
		    (Distance <= TakenDistance + 0.5f && Item.Depth < Taken->Depth))
		{
			Taken = &Item;
			TakenDistance = Distance;
		}
	}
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
