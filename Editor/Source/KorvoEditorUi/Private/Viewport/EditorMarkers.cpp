/*
 * Builds markers for lights, cameras, sounds and similar entities, picks them with the mouse and
 * draws them over the viewport with ImGui. BuildEditorMarkers yields one marker per entity that
 * has a transform and a marked component, sorted by entity id, and the lookup in
 * DrawViewportMarkers relies on that order. DescribeMarker settles the kind and bounds the
 * component values, so the drawing helpers use Range, Size, Direction and FieldOfView without
 * testing them again. Projected points are relative to the viewport, and Origin is added just
 * before a point goes to the draw list.
 */
#include "KorvoEditorUi/Viewport/EditorMarkers.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Viewport/MarkerBadges.h"
#include "KorvoEditorUi/Viewport/MarkerLayout.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace
{
constexpr float TwoPi = 6.2831853f;

float Finite(float Value, float Fallback)
{
	return std::isfinite(Value) ? Value : Fallback;
}

// The quaternion is divided by its length first, since rotating by one that is not of unit length
// would also distort the vector. A zero or non-finite rotation falls back to -Z, so the result is
// a usable direction in those cases as well.
glm::vec3 ForwardOf(const glm::quat& Rotation)
{
	const float Length = glm::length(Rotation);
	if (!(Length > 0.0f) || !std::isfinite(Length))
	{
		return glm::vec3(0.0f, 0.0f, -1.0f);
	}
	return (Rotation / Length) * glm::vec3(0.0f, 0.0f, -1.0f);
}

glm::vec3 ClampSize(const glm::vec3& Size)
{
	glm::vec3 Result(0.0f);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// The finite test has to come before the clamp, because std::clamp hands a NaN straight
		// back. A size of (-5, NaN, 3000) becomes (0, 0, 2000).
		Result[Axis] = std::isfinite(Size[Axis]) ? std::clamp(Size[Axis], 0.0f, 2000.0f) : 0.0f;
	}
	return Result;
}

// Fills the kind-specific values; false when the entity carries nothing marked.
bool DescribeMarker(const FRegistry& Registry, FEntity Entity, const glm::quat& Rotation, FEditorMarker& Marker)
{
	// The order of these tests is the priority when an entity carries several marked components.
	// One with both a directional light and a camera is marked as a light.
	if (Registry.Has<FDirectionalLightComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::Light;
		Marker.Direction = ForwardOf(Rotation);
		return true;
	}
	const FSpotLightComponent* Spot = Registry.TryGet<FSpotLightComponent>(Entity);
	const FPointLightComponent* Point = Registry.TryGet<FPointLightComponent>(Entity);
	if (Spot != nullptr || Point != nullptr)
	{
		Marker.Kind = EEditorMarkerKind::Light;
		// A spot light wins over a point light on the same entity. A non-finite range becomes 10
		// and a negative one 0, which later hides the range rings.
		Marker.Range = std::max(0.0f, Finite(Spot != nullptr ? Spot->Range : Point->Range, 10.0f));
		// The zero vector says that the light has no direction; DrawMarkerExtras tests for it
		// before drawing an arrow.
		Marker.Direction = Spot != nullptr ? ForwardOf(Rotation) : glm::vec3(0.0f);
		return true;
	}
	if (const FCameraComponent* Camera = Registry.TryGet<FCameraComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::Camera;
		Marker.Direction = ForwardOf(Rotation);
		// The upper bound keeps half the angle at 85 degrees or less, so the tangent in
		// DrawFrustum stays finite and positive.
		Marker.FieldOfView = std::clamp(Finite(Camera->FieldOfView, 60.0f), 1.0f, 170.0f);
		return true;
	}
	if (Registry.Has<FEnvironmentComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::Environment;
		return true;
	}
	if (Registry.Has<FSeaComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::Sea;
		return true;
	}
	if (Registry.Has<FFogComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::Fog;
		return true;
	}
	if (const FReflectionProbeComponent* Probe = Registry.TryGet<FReflectionProbeComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::ReflectionProbe;
		Marker.Size = ClampSize(Probe->Size);
		return true;
	}
	if (const FNimbraVolumeComponent* Volume = Registry.TryGet<FNimbraVolumeComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::NimbraVolume;
		Marker.Size = ClampSize(Volume->Size);
		return true;
	}
	if (const FAudioSourceComponent* Sound = Registry.TryGet<FAudioSourceComponent>(Entity))
	{
		Marker.Kind = EEditorMarkerKind::AudioSource;
		Marker.bSpatial = Sound->bSpatial;
		Marker.InnerRange = std::max(0.0f, Finite(Sound->MinDistance, 1.0f));
		// Range never falls below InnerRange: a MinDistance of 5 with a MaxDistance of 3 gives 5
		// for both.
		Marker.Range = std::max(Marker.InnerRange, Finite(Sound->MaxDistance, 50.0f));
		return true;
	}
	return false;
}

// The components that give an entity a marker.
template <typename... TMarked> struct TMarkedComponents
{
};
using FMarkedComponents = TMarkedComponents<FDirectionalLightComponent, FPointLightComponent, FSpotLightComponent,
                                            FCameraComponent, FEnvironmentComponent, FSeaComponent, FFogComponent,
                                            FReflectionProbeComponent, FNimbraVolumeComponent, FAudioSourceComponent>;

// An upper bound for reserving, not the marker count. An entity in two pools is counted twice, and
// one without a transform is counted though it gets no marker. The empty tag argument is there to
// carry the type list.
template <typename... TMarked> std::size_t CountMarked(const FRegistry& Registry, TMarkedComponents<TMarked...>)
{
	return (std::size_t{0} + ... +
	        (Registry.FindPool<TMarked>() != nullptr ? std::size_t(Registry.FindPool<TMarked>()->Size()) : 0));
}

// TMarked selects which entities are visited but not how they are described, so an entity reached
// through several pools yields equal markers. A component that DescribeMarker learns to handle
// must also join FMarkedComponents, or this walk will not reach entities that carry nothing else
// marked.
template <typename TMarked> void CollectMarkersOf(FRegistry& Registry, std::vector<FEditorMarker>& Markers)
{
	Registry.Each<TMarked, FTransformComponent>(
	    [&](FEntity Entity, const TMarked&, const FTransformComponent& Transform)
	    {
		    FEditorMarker Marker;
		    Marker.Entity = Entity;
		    Marker.Position = Transform.Position;
		    if (DescribeMarker(Registry, Entity, Transform.Rotation, Marker))
		    {
			    Markers.push_back(Marker);
		    }
	    });
}

template <typename... TMarked>
void CollectMarkers(FRegistry& Registry, TMarkedComponents<TMarked...>, std::vector<FEditorMarker>& Markers)
{
	(CollectMarkersOf<TMarked>(Registry, Markers), ...);
}

ImVec2 ToMarkerScreen(const glm::vec2& Point, const ImVec2& Origin)
{
	return ImVec2(Origin.x + Point.x, Origin.y + Point.y);
}

void DrawWorldLine(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const glm::vec3& From,
                   const glm::vec3& To, ImU32 Color)
{
	glm::vec2 A(0.0f);
	glm::vec2 B(0.0f);
	// Both ends must project; a line with one end that fails is left out, not clipped.
	if (ProjectToViewport(Basis, From, A) && ProjectToViewport(Basis, To, B))
	{
		DrawMarkerLine(List, ToMarkerScreen(A, Origin), ToMarkerScreen(B, Origin), Color);
	}
}

void DrawRing(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const glm::vec3& Centre,
              const glm::vec3& U, const glm::vec3& V, float Radius, ImU32 Color)
{
	glm::vec2 Previous(0.0f);
	bool bPrevious = false;
	// Runs to 48 inclusive: 49 samples give 48 chords, and the last sample falls on the first to
	// close the ring.
	for (int Index = 0; Index <= 48; ++Index)
	{
		const float Theta = float(Index) * TwoPi / 48.0f;
		glm::vec2 Current(0.0f);
		const bool bCurrent =
		    ProjectToViewport(Basis, Centre + (U * std::cos(Theta) + V * std::sin(Theta)) * Radius, Current);
		// A sample that fails to project breaks the ring there, and drawing resumes once two
		// samples in a row succeed.
		if (bCurrent && bPrevious)
		{
			DrawMarkerLine(List, ToMarkerScreen(Previous, Origin), ToMarkerScreen(Current, Origin), Color);
		}
		Previous = Current;
		bPrevious = bCurrent;
	}
}

void DrawRingSet(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const glm::vec3& Centre, float Radius,
                 ImU32 Color)
{
	const glm::vec3 X(1, 0, 0);
	const glm::vec3 Y(0, 1, 0);
	const glm::vec3 Z(0, 0, 1);
	DrawRing(List, Basis, Origin, Centre, X, Y, Radius, Color);
	DrawRing(List, Basis, Origin, Centre, X, Z, Radius, Color);
	DrawRing(List, Basis, Origin, Centre, Y, Z, Radius, Color);
}

ImU32 WithAlpha(ImU32 Color, std::uint32_t Alpha)
{
	// The old alpha has to be cleared before the new one is merged in, or the bits of both would
	// mix. With alpha in the top byte, 0xFF5AD6FF and 110 give 0x6E5AD6FF.
	return (Color & ~IM_COL32_A_MASK) | (Alpha << IM_COL32_A_SHIFT);
}

void DrawLightArrow(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const FEditorMarker& Marker,
                    ImU32 Color)
{
	glm::vec2 Start(0.0f);
	float Depth = 0.0f;
	if (!ProjectToViewport(Basis, Marker.Position, Start, &Depth))
	{
		return;
	}
	// Converts 90 pixels to a world length at the marker's depth, so the arrow keeps about the
	// same size on screen near or far. It still looks shorter when it points towards or away from
	// the viewer.
	const float Length = WorldSizeOfPixels(Basis, Depth, 90.0f);
	glm::vec2 End(0.0f);
	if (!ProjectToViewport(Basis, Marker.Position + Marker.Direction * Length, End))
	{
		return;
	}
	List->AddLine(ToMarkerScreen(Start, Origin), ToMarkerScreen(End, Origin), Color, 2.0f);
	const float ScreenLength = glm::length(End - Start);
	// When the light points almost along the view, both ends nearly coincide and the unit vector
	// below would divide by about zero, so the head is left out.
	if (ScreenLength > 6.0f)
	{
		const glm::vec2 Unit = (End - Start) / ScreenLength;
		const glm::vec2 Across(-Unit.y, Unit.x);
		// The head is 12 pixels long and 12 wide. With End at (100, 50) and Unit (1, 0), Base is
		// (88, 50) and the two rear corners are (88, 56) and (88, 44).
		const glm::vec2 Base = End - Unit * 12.0f;
		List->AddTriangleFilled(ToMarkerScreen(End, Origin), ToMarkerScreen(Base + Across * 6.0f, Origin),
		                        ToMarkerScreen(Base - Across * 6.0f, Origin), Color);
	}
}

// The box is aligned to the world axes; the marker holds no rotation to turn it by.
void DrawBox(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const FEditorMarker& Marker, ImU32 Color)
{
	const glm::vec3 Half = Marker.Size * 0.5f;
	std::array<glm::vec3, 8> Corners{};
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		Corners[std::size_t(Corner)] =
		    Marker.Position + glm::vec3((Corner & 1) ? Half.x : -Half.x, (Corner & 2) ? Half.y : -Half.y,
		                                (Corner & 4) ? Half.z : -Half.z);
	}
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		for (int Bit : {1, 2, 4})
		{
			// Corner numbers that differ in one bit share an edge, and starting from the clear bit
			// draws each of the 12 edges once.
			if ((Corner & Bit) == 0)
			{
				DrawWorldLine(List, Basis, Origin, Corners[std::size_t(Corner)], Corners[std::size_t(Corner | Bit)],
				              Color);
			}
		}
	}
}

void DrawFrustum(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const FEditorMarker& Marker,
                 ImU32 Color)
{
	const glm::vec3 Forward = Marker.Direction;
	glm::vec3 Right = glm::cross(Forward, glm::vec3(0, 1, 0));
	// Looking straight up or down makes the cross product vanish, and normalizing it would give
	// NaN, so X steps in. The test is on the squared length.
	Right = glm::dot(Right, Right) <= 1e-6f ? glm::vec3(1, 0, 0) : glm::normalize(Right);
	const glm::vec3 Up = glm::cross(Right, Forward);
	// The far rectangle lies 2 units ahead with a fixed 16:9 shape, and FieldOfView is taken as
	// the vertical angle. At 60 degrees the half height is about 1.15 and the half width about
	// 2.05. Roll does not show, since only the direction is known.
	const float HalfHeight = 2.0f * std::tan(glm::radians(Marker.FieldOfView) * 0.5f);
	const float HalfWidth = HalfHeight * 16.0f / 9.0f;
	const glm::vec3 Centre = Marker.Position + Forward * 2.0f;
	const std::array<glm::vec3, 4> Corners = {
	    Centre + Right * HalfWidth + Up * HalfHeight, Centre - Right * HalfWidth + Up * HalfHeight,
	    Centre - Right * HalfWidth - Up * HalfHeight, Centre + Right * HalfWidth - Up * HalfHeight};
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		DrawWorldLine(List, Basis, Origin, Marker.Position, Corners[Index], Color);
		DrawWorldLine(List, Basis, Origin, Corners[Index], Corners[(Index + 1) % 4], Color);
	}
}

void DrawMarkerExtras(ImDrawList* List, const FEditorMarker& Marker, const FViewBasis& Basis, const ImVec2& Origin,
                      bool bSelected, const FViewportShow& Show)
{
	const ImU32 Color = GetMarkerColor(Marker.Kind);
	switch (Marker.Kind)
	{
	case EEditorMarkerKind::Light:
		if (Show.bLightArrows)
		{
			// Direction is either about unit length or zero, so 0.5 separates the lights that
			// point somewhere from those that do not.
			if (glm::dot(Marker.Direction, Marker.Direction) > 0.5f)
			{
				DrawLightArrow(List, Basis, Origin, Marker, Color);
			}
			// Range rings sit inside the bLightArrows test, so that switch hides them together
			// with the arrows.
			if (bSelected && Marker.Range > 0.0f)
			{
				DrawRingSet(List, Basis, Origin, Marker.Position, Marker.Range, Color);
			}
		}
		break;
	case EEditorMarkerKind::NimbraVolume:
	case EEditorMarkerKind::ReflectionProbe:
		// Volumes show their box even when not selected, only fainter, and no switch in Show is
		// consulted for them.
		DrawBox(List, Basis, Origin, Marker, bSelected ? Color : WithAlpha(Color, 110));
		break;
	case EEditorMarkerKind::Camera:
		if (bSelected)
		{
			DrawFrustum(List, Basis, Origin, Marker, Color);
		}
		break;
	case EEditorMarkerKind::AudioSource:
		if (Show.bSoundRings && bSelected && Marker.bSpatial)
		{
			// The outer ring is the more opaque one, so the two distances can be told apart
			// although they share a colour.
			DrawRingSet(List, Basis, Origin, Marker.Position, Marker.Range, IM_COL32(150, 220, 150, 200));
			DrawRingSet(List, Basis, Origin, Marker.Position, Marker.InnerRange, IM_COL32(150, 220, 150, 110));
		}
		break;
	default:
		break;
	}
}
} // namespace

ImU32 GetMarkerColor(EEditorMarkerKind Kind)
{
	switch (Kind)
	{
	case EEditorMarkerKind::Light:
		return IM_COL32(255, 214, 90, 255);
	case EEditorMarkerKind::Environment:
		return IM_COL32(120, 190, 255, 255);
	case EEditorMarkerKind::AudioSource:
		return IM_COL32(150, 220, 150, 255);
	case EEditorMarkerKind::Sea:
		return IM_COL32(70, 190, 200, 255);
	case EEditorMarkerKind::Fog:
		return IM_COL32(180, 190, 205, 255);
	case EEditorMarkerKind::Camera:
		return IM_COL32(200, 160, 240, 255);
	case EEditorMarkerKind::NimbraVolume:
		return IM_COL32(255, 170, 80, 255);
	case EEditorMarkerKind::ReflectionProbe:
		return IM_COL32(80, 200, 220, 255);
	}
	// Reached only by a value outside the enum; the switch has no default.
	return IM_COL32(220, 220, 220, 255);
}

// DrawMarkerBadge casts these numbers to EEditorIcon, so they have to stay in step with the values
// of that enum.
int GetMarkerIcon(EEditorMarkerKind Kind)
{
	switch (Kind)
	{
	case EEditorMarkerKind::Light:
		return 10;
	case EEditorMarkerKind::Environment:
		return 11;
	case EEditorMarkerKind::AudioSource:
		return 12;
	case EEditorMarkerKind::Sea:
		return 17;
	case EEditorMarkerKind::Fog:
		return 11;
	case EEditorMarkerKind::Camera:
		return 20;
	case EEditorMarkerKind::NimbraVolume:
		return 11;
	case EEditorMarkerKind::ReflectionProbe:
		return 11;
	}
	return 18;
}

std::vector<FEditorMarker> BuildEditorMarkers(const FEditorSession& Session)
{
	// Each only reads here; the registry is not changed.
	FRegistry& Registry = const_cast<FRegistry&>(Session.Registry);
	std::vector<FEditorMarker> Markers;
	Markers.reserve(CountMarked(Registry, FMarkedComponents{}));
	// Walking the marked pools, not every transform, keeps a scene of many plain entities cheap.
	CollectMarkers(Registry, FMarkedComponents{}, Markers);
	// The sort serves two needs: std::unique removes only neighbours, so duplicates must lie side
	// by side, and DrawViewportMarkers does a binary search by id.
	std::sort(Markers.begin(), Markers.end(),
	          [](const FEditorMarker& A, const FEditorMarker& B) { return A.Entity.Id < B.Entity.Id; });
	// An entity in several marked pools was described the same way from each.
	Markers.erase(std::unique(Markers.begin(), Markers.end(),
	                          [](const FEditorMarker& A, const FEditorMarker& B) { return A.Entity == B.Entity; }),
	              Markers.end());
	return Markers;
}

// Describes a single entity by the same rules as BuildEditorMarkers, without walking the pools.
// OutMarker is written only on success, so a caller's old value survives a false result.
bool DescribeEditorMarker(const FRegistry& Registry, FEntity Entity, FEditorMarker& OutMarker)
{
	const FTransformComponent* Transform = Registry.TryGet<FTransformComponent>(Entity);
	if (Transform == nullptr)
	{
		return false;
	}
	FEditorMarker Marker;
	Marker.Entity = Entity;
	Marker.Position = Transform->Position;
	if (!DescribeMarker(Registry, Entity, Transform->Rotation, Marker))
	{
		return false;
	}
	OutMarker = Marker;
	return true;
}

// Returns a pointer into Markers, or null when nothing lies within Radius. It is valid only as
// long as the vector is not changed.
const FEditorMarker* PickEditorMarker(const std::vector<FEditorMarker>& Markers, const FViewBasis& Basis,
                                      const glm::vec2& Mouse, float Radius)
{
	const FEditorMarker* Taken = nullptr;
	float TakenDistance = 0.0f;
	float TakenDepth = 0.0f;
	for (const FEditorMarker& Marker : Markers)
	{
		glm::vec2 Point(0.0f);
		float Depth = 0.0f;
		if (!ProjectToViewport(Basis, Marker.Position, Point, &Depth))
		{
			continue;
		}
		const float Distance = glm::length(Point - Mouse);
		if (Distance > Radius)
		{
			continue;
		}
		// Distances within half a pixel count as equal, and then the smaller depth wins. With a
		// marker taken at 4.0 pixels and depth 10, one at 4.3 and depth 6 replaces it, while one
		// at 3.7 and depth 12 does not.
		if (Taken == nullptr || Distance < TakenDistance - 0.5f ||
		    (Distance <= TakenDistance + 0.5f && Depth < TakenDepth))
		{
			Taken = &Marker;
			TakenDistance = Distance;
			TakenDepth = Depth;
		}
	}
	return Taken;
}

glm::vec3 ComputeDropPosition(const FViewBasis& Basis, const glm::vec2& Mouse, float DefaultDistance, float MaxDistance)
{
	const FRay Ray = MakeViewRay(Basis, Mouse);
	// A nearly level ray would divide by about zero and meet the ground extremely far away or not
	// at all.
	if (std::abs(Ray.Direction.y) > 0.00001f)
	{
		// Distance along the ray to the plane y = 0: an origin at height 10 and a direction y of
		// -0.5 give 20. A hit behind the origin or beyond MaxDistance is refused, and the drop
		// then lands DefaultDistance ahead.
		const float Along = -Ray.Origin.y / Ray.Direction.y;
		if (Along > 0.0f && Along <= MaxDistance)
		{
			return Ray.Origin + Ray.Direction * Along;
		}
	}
	return Ray.Origin + Ray.Direction * DefaultDistance;
}

void DrawEditorMarker(ImDrawList* List, const FEditorMarker& Marker, const FViewBasis& Basis, const ImVec2& Origin,
                      bool bSelected, const FViewportShow& Show, bool bBadge, bool bExtras)
{
	// Extras come first so that the badge lies on top of them, and they do not depend on bIcons.
	if (bExtras)
	{
		DrawMarkerExtras(List, Marker, Basis, Origin, bSelected, Show);
	}
	glm::vec2 Point(0.0f);
	if (!bBadge || !Show.bIcons || !ProjectToViewport(Basis, Marker.Position, Point))
	{
		return;
	}
	const ImVec2 Centre = ToMarkerScreen(Point, Origin);
	// A selected marker skips the ready-made picture, because DrawMarkerBadge is what draws the
	// accent ring. It also serves when no picture is found.
	const ImFontGlyph* Picture = bSelected ? nullptr : FindMarkerBadge(Marker.Kind);
	if (Picture == nullptr)
	{
		DrawMarkerBadge(List, Marker.Kind, Centre, 1.0f, bSelected);
		return;
	}
	// One square of the picture, its edges on whole blocks of four pixels: a software rasteriser
	// shades four by four pixels at a time, for each triangle that touches them, so where
	// thousands of badges fill the view a square's two triangles cost far less than an octagon's
	// six, though they cover more pixels. What lies beyond the badge is clear and blends to nothing.
	constexpr float Block = 4.0f;
	// Min rounds down and Max rounds up, so the square can grow but not cut the badge: a left edge
	// at 85 moves to 84 and a right edge at 117 to 120.
	const ImVec2 Min(std::floor((Centre.x - MarkerBadgeReach) / Block) * Block,
	                 std::floor((Centre.y - MarkerBadgeReach) / Block) * Block);
	const ImVec2 Max(std::ceil((Centre.x + MarkerBadgeReach) / Block) * Block,
	                 std::ceil((Centre.y + MarkerBadgeReach) / Block) * Block);
	// Texture coordinates are measured from the true centre, not from the rounded square, so the
	// picture does not jump in steps of four pixels. A corner at Centre would map to the middle of
	// the glyph.
	const auto UvAt = [Picture, &Centre](const ImVec2& Corner)
	{
		return ImVec2(Picture->U0 + (Picture->U1 - Picture->U0) * (0.5f + (Corner.x - Centre.x) / MarkerBadgeUnits),
		              Picture->V0 + (Picture->V1 - Picture->V0) * (0.5f + (Corner.y - Centre.y) / MarkerBadgeUnits));
	};
	// The glyph lives in the font atlas, so that texture must be bound before the space is
	// reserved; the pop restores the caller's.
	List->PushTextureID(ImGui::GetIO().Fonts->TexID);
	// Six indices and four vertices are exactly what PrimRectUV writes, and the two must agree.
	List->PrimReserve(6, 4);
	List->PrimRectUV(Min, Max, UvAt(Min), UvAt(Max), IM_COL32_WHITE);
	List->PopTextureID();
}

// Drawn from back to front: dark disc, ring, then icon. Scale applies to the radius, the ring's
// thickness and the icon alike, so the badge keeps its proportions.
void DrawMarkerBadge(ImDrawList* List, EEditorMarkerKind Kind, const ImVec2& Centre, float Scale, bool bSelected)
{
	const float Radius = 14.0f * Scale;
	List->AddCircleFilled(Centre, Radius, IM_COL32(18, 20, 26, 190), 24);
	if (bSelected)
	{
		List->AddCircle(Centre, Radius, ImGui::ColorConvertFloat4ToU32(EditorAccentColor()), 24, 2.5f * Scale);
	}
	else
	{
		List->AddCircle(Centre, Radius, IM_COL32(255, 255, 255, 70), 24, Scale);
	}
	DrawEditorIcon(List, static_cast<EEditorIcon>(GetMarkerIcon(Kind)), Centre, 20.16f * Scale, GetMarkerColor(Kind));
}

void DrawViewportMarkers(ImDrawList* List, const std::vector<FEditorMarker>& Markers, const FViewBasis& Basis,
                         const ImVec2& Origin, FEntity Selected, const FViewportShow& Show)
{
	if (List == nullptr || !Basis.bValid)
	{
		return;
	}
	const auto Describe = [&Markers](FEntity Entity, FEditorMarker& OutMarker)
	{
		// The search needs Markers in ascending id order, as BuildEditorMarkers returns them.
		const auto Found =
		    std::lower_bound(Markers.begin(), Markers.end(), Entity.Id,
		                     [](const FEditorMarker& Marker, std::uint32_t Id) { return Marker.Entity.Id < Id; });
		// lower_bound stops at the first id that is not smaller, which may belong to another
		// entity, so the match has to be confirmed.
		if (Found == Markers.end() || !(Found->Entity == Entity))
		{
			return false;
		}
		OutMarker = *Found;
		return true;
	};
	DrawMarkerLayout(List, LayOutMarkers(BuildMarkerIndex(Markers), Basis, Selected, Describe), Basis, Origin, Show);
}

void DrawDropPreview(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const glm::vec3& Position,
                     std::string_view Label)
{
	glm::vec2 Point(0.0f);
	if (List == nullptr || !ProjectToViewport(Basis, Position, Point))
	{
		return;
	}
	const ImU32 Accent = ImGui::ColorConvertFloat4ToU32(EditorAccentColor());
	const ImVec2 Centre = ToMarkerScreen(Point, Origin);
	List->AddCircle(Centre, 14.0f, Accent, 24, 2.0f);
	List->AddLine(ImVec2(Centre.x - 6.0f, Centre.y), ImVec2(Centre.x + 6.0f, Centre.y), Accent, 2.0f);
	List->AddLine(ImVec2(Centre.x, Centre.y - 6.0f), ImVec2(Centre.x, Centre.y + 6.0f), Accent, 2.0f);
	// A string_view need not end in a zero, but the text call below reads up to one, so the label
	// is copied.
	const std::string Text(Label);
	List->AddText(ImVec2(Centre.x + 20.0f, Centre.y - ImGui::GetTextLineHeight() * 0.5f), IM_COL32(255, 255, 255, 220),
	              Text.c_str());
}

void DrawShowMenu(FViewportShow& Show)
{
	const float Side = ImGui::GetFrameHeight();
	if (EditorIconButton("##show", static_cast<EEditorIcon>(45), Side, false, ImGui::GetColorU32(ImGuiCol_Text),
	                     "Show: icons, light arrows, sound rings and colliders"))
	{
		// Opening only marks the popup as open; BeginPopup below runs in each frame and must use
		// the same id to find it.
		ImGui::OpenPopup("##showmenu");
	}
	if (ImGui::BeginPopup("##showmenu"))
	{
		ImGui::Checkbox("Icons (lights, sky, sounds)", &Show.bIcons);
		ImGui::Checkbox("Light direction arrows", &Show.bLightArrows);
		ImGui::Checkbox("Sound distance rings", &Show.bSoundRings);
		ImGui::Checkbox("Colliders (all)", &Show.bColliders);
		// EndPopup belongs inside the branch, since ImGui expects it only after BeginPopup has
		// returned true.
		ImGui::EndPopup();
	}
}
