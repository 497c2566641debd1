#pragma once

// Which markers the viewport draws in one view, so that what they cost a frame follows the
// screen, not the scene. The view is cut into cells the size of a badge; of the markers whose
// badge would stand in one cell only one is drawn: the selected one, else the one nearest the
// eye (the lower entity id on a tie). Light arrows and probe or volume boxes share cells the
// same way among themselves, boxes cells of sixteen badges a side. The scene's markers are kept as a compact index of
// places grouped by chunks of nearby ones, so those the view cannot show cost one box test per chunk; only the markers
// a layout draws are described in full. A layout is kept until the index, the view or the selection change. An edit
// updates the index for the entities it touched alone (UpdateMarkerIndex), so its cost follows the edit, not the scene.
// Main thread only.

#include "KorvoEditorUi/Viewport/EditorMarkers.h"

#include <cstdint>
#include <functional>
#include <vector>

// The side of a layout cell, the badge's diameter: two drawn badges never share one.
constexpr float MarkerCellPixels = 28.0f;
// The side of a box's cell: a box near the eye spans far more than a badge, and many drawn over
// one another show nothing more.
constexpr float MarkerBoxCellPixels = 16.0f * MarkerCellPixels;

// What the layout needs of a marker to choose it.
struct FMarkerPlace
{
	FEntity Entity;
	glm::vec3 Position{0.0f};
	// Half the box of a probe or volume, zero for the other kinds.
	glm::vec3 Half{0.0f};
	EEditorMarkerKind Kind = EEditorMarkerKind::Light;
	bool bArrow = false;
};

// Nearby places and the world box that holds them and their probe or volume boxes. An update
// only grows the box, so it may hold more than its places.
struct FMarkerChunk
{
	glm::vec3 Min{0.0f};
	glm::vec3 Max{0.0f};
	std::vector<FMarkerPlace> Places;
};

// Where an entity's place stands: its chunk, or none, and its slot there.
inline constexpr std::uint32_t NoMarkerChunk = ~std::uint32_t(0);
struct FMarkerSlot
{
	std::uint32_t Chunk = NoMarkerChunk;
	std::uint32_t Place = 0;
};

// The places of a marker list, chunk by chunk. The chunks cut the bounds the markers had when
// the index was built into a grid; a place added later goes to the chunk of its cell, the edge
// ones taking what lies beyond the grid.
struct FMarkerIndex
{
	std::vector<FMarkerChunk> Chunks;
	glm::vec3 Low{0.0f};
	glm::vec3 Extent{1.0f};
	// By entity id.
	std::vector<FMarkerSlot> Slots;
	std::size_t PlaceCount = 0;
};

// What an update did to the index: nothing; kept the entity's place (its other values, such
// as a sound's ranges, may have changed); or added, moved or removed a place.
enum class EMarkerUpdate
{
	Unchanged,
	KeptPlace,
	Moved,
};

// One marker to draw: its badge, its extras (arrow, box, and for the selected one its rings or
// frustum), or both; Point and Depth as ProjectToViewport gives them.
struct FMarkerDraw
{
	FEditorMarker Marker;
	glm::vec2 Point{0.0f};
	float Depth = 0.0f;
	bool bBadge = false;
	bool bExtras = false;
	bool bSelected = false;
};

// In drawing order: far to near, the selected marker last, so the badge in front lies on top.
struct FMarkerLayout
{
	std::vector<FMarkerDraw> Items;
};

// The full marker of an entity; false when it has none.
using FMarkerDescriber = std::function<bool(FEntity Entity, FEditorMarker& OutMarker)>;

// One place per cell of a grid over the image and its margin; a null entity for an empty cell.
struct FMarkerCellGrid
{
	int Columns = 0;
	int Rows = 0;
	float Margin = 0.0f;
	float Cell = MarkerCellPixels;
	std::vector<FMarkerPlace> Winners;
	std::vector<float> Depths;
};

// The grids a layout is taken from: badges, light arrows, boxes, and boxes reaching in from off
// the image by the stretch of the border they reach in over.
struct FMarkerCells
{
	FMarkerCellGrid Badges;
	FMarkerCellGrid Arrows;
	FMarkerCellGrid Boxes;
	FMarkerCellGrid Around;
};

// The layout kept for one view of one index, with the cells it was taken from.
struct FMarkerLayoutCache
{
	FMarkerLayout Layout;
	FMarkerCells Cells;
	std::uint64_t IndexVersion = ~std::uint64_t(0);
	FViewBasis Basis;
	FEntity Selected;
};

FMarkerIndex BuildMarkerIndex(const std::vector<FEditorMarker>& Markers);
// The place held for the entity's id, or null.
const FMarkerPlace* FindMarkerPlace(const FMarkerIndex& Index, FEntity Entity);
// Gives Entity the place of Marker, or none when Marker is null, whatever place it held.
EMarkerUpdate UpdateMarkerIndex(FMarkerIndex& Index, FEntity Entity, const FEditorMarker* Marker);

// The markers to draw in this view, described in full through Describe. Empty for an invalid basis.
FMarkerLayout LayOutMarkers(const FMarkerIndex& Index, const FViewBasis& Basis, FEntity Selected,
                            const FMarkerDescriber& Describe);

// The cached layout, laid out again when the index's version, the view or the selection moved.
const FMarkerLayout& RefreshMarkerLayout(FMarkerLayoutCache& Cache, const FMarkerIndex& Index,
                                         std::uint64_t IndexVersion, const FViewBasis& Basis, FEntity Selected,
                                         const FMarkerDescriber& Describe);

// Lays out in the cached layout, as of the index already updated, only the cells a marker
// without a box left (Old) and those it takes (New), either null for a marker removed or added:
// an edit's cost then follows the cells, not the markers in view. False, changing nothing, for a
// probe or volume or a cache never laid out: then only a whole layout will do.
bool MoveInMarkerLayout(FMarkerLayoutCache& Cache, const FMarkerIndex& Index, const FMarkerPlace* Old,
                        const FMarkerPlace* New, const FMarkerDescriber& Describe);
// Describes again the cached layout's items of Entity, whose place did not move.
void RedescribeMarkerLayout(FMarkerLayoutCache& Cache, FEntity Entity, const FMarkerDescriber& Describe);

// PickEditorMarker's rule over the badges the layout draws: a marker merged into another's
// badge is not under the pointer. Null for none; the pointer lives as long as the layout.
const FEditorMarker* PickDrawnMarker(const FMarkerLayout& Layout, const glm::vec2& Mouse, float Radius);

// Draws the layout's items as DrawViewportMarkers draws a marker.
void DrawMarkerLayout(ImDrawList* List, const FMarkerLayout& Layout, const FViewBasis& Basis, const ImVec2& Origin,
                      const FViewportShow& Show);
