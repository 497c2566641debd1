/*
 * Turns mouse input over the viewport into foliage strokes and draws the brush ring. Update checks
 * the tool state, refreshes the cached ground raycast, finds the point under the mouse and starts,
 * continues or ends a stroke. Draw reads that hit point, so Update has to run first in a frame.
 * During a stroke the decoded copies live in StrokeInstances, and a dab that changes them is
 * encoded back into the component, inside one history group that EndStroke closes.
 */
#include "KorvoEditorUi/WorldTools/FoliageOverlay.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <optional>

namespace
{
constexpr float ApplyInterval = 0.08f;
// Share of the brush radius the hit point must move to force an early dab: with a 10 m radius,
// anything over 3 m.
constexpr float ApplyMoveShare = 0.3f;
constexpr float MouseRayLength = 100000.0f;

bool IsUsableType(const FEditorSession& Session, FEntity Type)
{
	return !Type.IsNull() && Session.Registry.Has<FFoliageComponent>(Type);
}
} // namespace

// Can be called with no stroke running: the history group is closed only if StartStroke opened
// one, so the two calls stay paired.
void FFoliageOverlay::EndStroke(FEditorSession& Session)
{
	if (bStroking)
	{
		Session.History.EndGroup();
	}
	bStroking = false;
	StrokeEntity = FEntity();
	StrokeInstances.clear();
}

void FFoliageOverlay::BuildGround(FEditorSession& Session, const FModelBoundsLookup& Bounds,
                                  const FFoliageSettings& Settings)
{
	// The raycast is rebuilt only when the scene or one of the "paint on" switches has changed,
	// because collecting the boxes walks every model in the scene.
	if (Ground && GroundChangeCounter == Session.ChangeCounter && GroundSceneGeneration == Session.SceneGeneration &&
	    bGroundLandscape == Settings.bPaintOnLandscape &&
	    bGroundMeshes == Settings.bPaintOnStaticMeshes)
	{
		return;
	}
	std::vector<FFoliageSurfaceBox> Boxes;
	if (Settings.bPaintOnStaticMeshes && Bounds)
	{
		FRegistry& Registry = Session.Registry;
		Registry.Each<FTransformComponent, FModelComponent>(
		    [&](FEntity Entity, FTransformComponent& Transform, FModelComponent& Model)
		    {
			    // Terrain entities get no box, since the landscape has its own switch and a box
			    // around it would catch rays above its real surface.
			    if (!Model.bVisible || Registry.Has<FTerrainComponent>(Entity))
			    {
				    return;
			    }
			    FFoliageSurfaceBox Box;
			    if (!Bounds(Model.Asset, Box.Min, Box.Max))
			    {
				    return;
			    }
			    // The box stays in model space and carries the entity's matrix, so a rotated model
			    // is hit as a rotated box.
			    Box.World = Transform.GetMatrix();
			    Boxes.push_back(Box);
		    });
	}
	Ground = MakeFoliageGroundRaycast(Session.Registry, Settings.bPaintOnLandscape, std::move(Boxes));
	GroundChangeCounter = Session.ChangeCounter;
	GroundSceneGeneration = Session.SceneGeneration;
	bGroundLandscape = Settings.bPaintOnLandscape;
	bGroundMeshes = Settings.bPaintOnStaticMeshes;
}

// Needs a type with a foliage component and a HitPoint from this frame. If the stored copies do
// not decode, it returns false before any state changes, so there is no group to close.
bool FFoliageOverlay::StartStroke(FEditorSession& Session, FEntity Type)
{
	const FFoliageComponent& Component = Session.Registry.Get<FFoliageComponent>(Type);
	TResult<std::vector<FFoliageInstance>> Decoded = DecodeFoliageInstances(Component.Instances);
	if (!Decoded)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor",
		            fmt::format("Cannot paint on this foliage type: {}. Use \"Remove all copies\" to start again.",
		                        Decoded.Error));
		return false;
	}
	StrokeInstances = std::move(Decoded.Value);
	bStroking = true;
	StrokeEntity = Type;
	// Odd, so never the zero state, and different from stroke to stroke.
	Seed = std::uint32_t(std::uint64_t(ImGui::GetTime() * 1000.0)) | 1u;
	// Starts at a full interval, so the first dab lands in the same frame as the click.
	SinceLastApply = ApplyInterval;
	LastApplyPoint = HitPoint;
	Session.History.BeginGroup();
	return true;
}

bool FFoliageOverlay::ApplyBrush(FEditorSession& Session, const FModelBoundsLookup& Bounds,
                                 const FFoliageSettings& Settings)
{
	// Reset before painting, so a dab that changes nothing also waits for the next interval or
	// move.
	LastApplyPoint = HitPoint;
	SinceLastApply = 0.0f;
	std::uint64_t Changed = 0;
	if (bErasing)
	{
		Changed = EraseFoliage(Settings.Brush, HitPoint, Seed, StrokeInstances);
	}
	else
	{
		const FFoliageComponent& Type = Session.Registry.Get<FFoliageComponent>(StrokeEntity);
		std::optional<FFoliageBounds> ModelBounds;
		FFoliageBounds Box;
		if (Type.bBaseOnGround && Bounds && Bounds(Type.Mesh, Box.Min, Box.Max))
		{
			ModelBounds = Box;
		}
		Changed = PaintFoliage(Type, Settings.Brush, HitPoint, Ground, Seed, StrokeInstances, ModelBounds);
	}
	if (Changed == 0)
	{
		return true;
	}
	// Copies are not ground: the stroke's own write keeps the ground as it is.
	const bool bGroundCurrent =
	    GroundChangeCounter == Session.ChangeCounter && GroundSceneGeneration == Session.SceneGeneration;
	const FStatus Written =
	    Session.SetField(StrokeEntity, "Foliage", "Instances", EncodeFoliageInstances(StrokeInstances), true);
	// Only a ground that was current before the write takes the new counter. If it was already
	// stale, the old counter stays and BuildGround rebuilds it next frame.
	if (Written && bGroundCurrent)
	{
		GroundChangeCounter = Session.ChangeCounter;
	}
	if (!Written)
	{
		// Painting on without storing would show copies that are not in the scene.
		FLog::Write(ELogVerbosity::Warning, "Editor", fmt::format("The foliage stroke stopped: {}", Written.Error));
		EndStroke(Session);
		return false;
	}
	return true;
}

// Returns true while the brush claims the mouse, even over empty space, and false when the tool
// cannot be used or input is blocked outside a stroke.
bool FFoliageOverlay::Update(FEditorSession& Session, const FModelBoundsLookup& Bounds, const FViewBasis& Basis,
                             const glm::vec2& Corner, bool bInputAllowed, const FFoliageSettings& Settings,
                             bool bToolActive)
{
	bHasHit = false;
	const FEntity Type = Settings.FoliageType;
	if (!IsUsableType(Session, Type) || !bToolActive || !Basis.bValid || Session.bPlaying)
	{
		EndStroke(Session);
		// Drops the callable, which releases its data and forces BuildGround to make a new one
		// when the tool comes back.
		Ground = FFoliageGroundRaycast();
		return false;
	}
	if (bStroking && (StrokeEntity != Type || !ImGui::IsMouseDown(0)))
	{
		EndStroke(Session);
	}
	const ImGuiIO& Io = ImGui::GetIO();
	// Read every frame, so pressing or releasing Shift switches between painting and erasing in
	// the middle of a stroke.
	bErasing = Settings.bErase || Io.KeyShift;
	// A running stroke goes on when input is no longer allowed, and ends through the button check
	// above.
	if (!bInputAllowed && !bStroking)
	{
		return false;
	}
	BuildGround(Session, Bounds, Settings);
	const FRay Ray = MakeViewRay(Basis, glm::vec2(Io.MousePos.x - Corner.x, Io.MousePos.y - Corner.y));
	bHasHit = Ground(Ray.Origin, Ray.Direction, MouseRayLength, HitPoint, HitNormal);
	if (!bStroking)
	{
		if (!bInputAllowed)
		{
			return false;
		}
		if (!bHasHit)
		{
			return true;
		}
		if (!ImGui::IsMouseClicked(0, false) || !StartStroke(Session, Type))
		{
			return true;
		}
	}
	SinceLastApply += Io.DeltaTime;
	const float Moved = glm::distance(LastApplyPoint, HitPoint);
	if (bHasHit && (SinceLastApply >= ApplyInterval || Moved > ApplyMoveShare * Settings.Brush.Radius))
	{
		ApplyBrush(Session, Bounds, Settings);
	}
	return true;
}

void FFoliageOverlay::Draw(ImDrawList& DrawList, const FViewBasis& Basis, const glm::vec2& Corner,
                           const FFoliageSettings& Settings, bool bShow) const
{
	if (!bShow || !bHasHit || !Basis.bValid || !Ground)
	{
		return;
	}
	const ImU32 Colour = bStroking  ? IM_COL32(255, 200, 60, 255)
	                     : bErasing ? IM_COL32(255, 90, 80, 255)
	                                : IM_COL32(110, 230, 120, 255);
	const float Radius = Settings.Brush.Radius;
	glm::vec2 Previous(0.0f);
	bool bHasPrevious = false;
	// The 65 points make 64 segments; the last point repeats the first to close the ring.
	for (int Index = 0; Index <= 64; ++Index)
	{
		const float Angle = float(Index) * 2.0f * 3.14159265f / 64.0f;
		glm::vec3 Point(HitPoint.x + Radius * std::cos(Angle), HitPoint.y, HitPoint.z + Radius * std::sin(Angle));
		glm::vec3 Dropped(0.0f);
		glm::vec3 Normal(0.0f);
		// Casts down from above the hit point to the same distance below it. With a 10 m radius
		// the ray starts 25 m above and is 50 m long. Where it finds no ground, the point keeps
		// the height of the hit.
		if (Ground(glm::vec3(Point.x, HitPoint.y + 2.0f * Radius + 5.0f, Point.z), glm::vec3(0.0f, -1.0f, 0.0f),
		           4.0f * Radius + 10.0f, Dropped, Normal))
		{
			Point = Dropped;
		}
		Point.y += 0.05f;
		glm::vec2 Projected(0.0f);
		const bool bProjected = ProjectToViewport(Basis, Point, Projected);
		if (bProjected && bHasPrevious)
		{
			DrawList.AddLine(ImVec2(Corner.x + Previous.x, Corner.y + Previous.y),
			                 ImVec2(Corner.x + Projected.x, Corner.y + Projected.y), Colour, 2.0f);
		}
		// A point behind the eye breaks the outline there.
		Previous = Projected;
		bHasPrevious = bProjected;
	}
	glm::vec2 Foot(0.0f);
	glm::vec2 Tip(0.0f);
	if (ProjectToViewport(Basis, HitPoint, Foot) && ProjectToViewport(Basis, HitPoint + 1.5f * HitNormal, Tip))
	{
		DrawList.AddLine(ImVec2(Corner.x + Foot.x, Corner.y + Foot.y), ImVec2(Corner.x + Tip.x, Corner.y + Tip.y),
		                 Colour, 2.0f);
	}
}
