/*
 * Turns the mouse over the viewport into height or weight edits on the selected terrain and draws
 * the brush rings there. Update picks the ground point, then starts, continues or ends a stroke;
 * Draw shows the hit and grid that the last Update left. A running stroke edits its own grid, and
 * each change is encoded to text and written to the Terrain component through the session. Those
 * writes share one history group, opened when the stroke begins and closed by EndStroke.
 */
#include "KorvoEditorUi/WorldTools/SculptOverlay.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/WorldTools/TerrainPicking.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
// Caps the time one frame can feed into a stroke: a 0.2 s hitch applies the brush for 0.05 s, not
// four times as much.
constexpr float MaxStepSeconds = 0.05f;

// Walks 65 points around 64 segments, so the last point repeats the first and closes the ring.
// Each point takes its own terrain height, which makes the ring follow slopes. A point that does
// not project is skipped, and the next one that does is joined to the last drawn.
void DrawGroundCircle(ImDrawList& DrawList, const FViewBasis& Basis, const glm::vec2& Corner,
                      const FTransformComponent& Transform, const FHeightGrid& Grid, const glm::vec3& Centre,
                      float Radius, float Thickness, ImU32 Colour)
{
	glm::vec2 Previous(0.0f);
	bool bHasPrevious = false;
	for (int Index = 0; Index <= 64; ++Index)
	{
		const float Angle = float(Index) * 2.0f * 3.14159265f / 64.0f;
		glm::vec3 Local(Centre.x + std::cos(Angle) * Radius, 0.0f, Centre.z + std::sin(Angle) * Radius);
		Local.y = SampleTerrainHeight(Grid, Local.x, Local.z) + 0.05f;
		glm::vec2 Point;
		if (!ProjectToViewport(Basis, TerrainLocalToWorld(Transform, Local), Point))
		{
			continue;
		}
		if (bHasPrevious)
		{
			DrawList.AddLine(ImVec2(Previous.x + Corner.x, Previous.y + Corner.y),
			                 ImVec2(Point.x + Corner.x, Point.y + Corner.y), Colour, Thickness);
		}
		Previous = Point;
		bHasPrevious = true;
	}
}
} // namespace

// Decodes the heights only when the entity or a compared field differs from the cached source. The
// reference points at the cache, so a later rebuild changes what it shows.
const FHeightGrid& FSculptOverlay::GetGrid(FEntity Entity, const FTerrainComponent& Terrain)
{
	const bool bSame = Entity == GridEntity && Terrain.Resolution == GridSource.Resolution &&
	                   Terrain.Size == GridSource.Size && Terrain.HeightRange == GridSource.HeightRange &&
	                   Terrain.Heights == GridSource.Heights && !CachedGrid.Samples.empty();
	if (!bSame)
	{
		TResult<FHeightGrid> Grid = MakeHeightGrid(Terrain);
		// Heights that cannot be decoded give a flat grid, so picking still has ground to hit.
		CachedGrid = Grid ? std::move(Grid.Value) : MakeFlatHeightGrid(Terrain);
		GridSource = Terrain;
		GridEntity = Entity;
	}
	return CachedGrid;
}

// Works like GetGrid for paint weights. Heights are not compared, so sculpting alone does not
// rebuild this cache.
const FWeightGrid& FSculptOverlay::GetWeights(FEntity Entity, const FTerrainComponent& Terrain)
{
	const bool bSame = Entity == WeightsEntity && Terrain.Weights == WeightsSource.Weights &&
	                   Terrain.WeightResolution == WeightsSource.WeightResolution &&
	                   Terrain.Size == WeightsSource.Size && !CachedWeights.Texels.empty();
	if (!bSame)
	{
		TResult<FWeightGrid> Weights = MakeWeightGrid(Terrain);
		CachedWeights = Weights ? std::move(Weights.Value) : MakeFilledWeightGrid(Terrain, 0);
		WeightsSource = Terrain;
		WeightsEntity = Entity;
	}
	return CachedWeights;
}

// Closes the history group only while a stroke runs, pairing it with the BeginGroup in Update; the
// strokes are reset after that test.
void FSculptOverlay::EndStroke(FEditorSession& Session)
{
	if (IsStroking())
	{
		Session.History.EndGroup();
	}
	Stroke = FTerrainStroke();
	PaintStroke = FTerrainPaintStroke();
	StrokeEntity = FEntity();
}

// Returns true while the mouse hovers over the viewport or a stroke runs, and false when there is
// no terrain to edit, the tool is disabled or the session is playing.
bool FSculptOverlay::Update(FEditorSession& Session, const FViewBasis& Basis, const glm::vec2& Corner, bool bHovered,
                            const FSculptSettings& Settings, bool bEnabled)
{
	// Cleared before any early return, so Draw shows no ring from an older frame.
	bHasHit = false;
	FRegistry& Registry = Session.Registry;
	const FEntity Target = Session.Selection.GetPrimary(Registry);
	const FTerrainComponent* Terrain = Target == FEntity() ? nullptr : Registry.TryGet<FTerrainComponent>(Target);
	const FTransformComponent* Transform = Target == FEntity() ? nullptr : Registry.TryGet<FTransformComponent>(Target);
	if (Terrain == nullptr || Transform == nullptr || !bEnabled || !Basis.bValid || Session.bPlaying)
	{
		// Losing the terrain or starting play mid-stroke must still close the history group.
		if (IsStroking())
		{
			EndStroke(Session);
		}
		return false;
	}
	if (IsStroking() && (StrokeEntity != Target || !ImGui::IsMouseDown(0)))
	{
		EndStroke(Session);
	}
	const ImGuiIO& Io = ImGui::GetIO();
	const glm::vec2 Mouse(Io.MousePos.x - Corner.x, Io.MousePos.y - Corner.y);
	// A sculpt stroke is picked against its own working grid, so the brush follows ground it has
	// already reshaped.
	const FHeightGrid& Grid = Stroke.bValid ? Stroke.Grid : GetGrid(Target, *Terrain);
	// A running stroke keeps picking after the mouse leaves the viewport.
	if (bHovered || IsStroking())
	{
		bHasHit = RaycastTerrainEntity(*Transform, Grid, MakeViewRay(Basis, Mouse), 100000.0f, HitLocal, HitWorld);
	}
	FTerrainBrush Brush = Settings.Brush;
	Brush.Radius = GetTerrainSpaceRadius(*Transform, Settings.Brush.Radius);
	const float Step = std::min(Io.DeltaTime, MaxStepSeconds);
	const bool bPaint = Settings.bPaint;
	const bool bRunning = bPaint ? PaintStroke.bValid : Stroke.bValid;
	if (!bRunning)
	{
		if (!bHovered)
		{
			return false;
		}
		// Only a fresh press on the terrain starts a stroke; dragging in with the button already
		// held does not.
		if (!bHasHit || !ImGui::IsMouseClicked(0, false))
		{
			return true;
		}
		const glm::vec2 Point(HitLocal.x, HitLocal.z);
		if (bPaint)
		{
			PaintStroke.Begin(GetWeights(Target, *Terrain), Settings.Layer, Brush);
		}
		else
		{
			Stroke.Begin(Grid, Settings.Tool, Brush, Point);
		}
		if (!(bPaint ? PaintStroke.bValid : Stroke.bValid))
		{
			return true;
		}
		StrokeEntity = Target;
		// The stored text is the baseline, so a stroke writes nothing until its encoded result
		// differs.
		LastText = bPaint ? Terrain->Weights : Terrain->Heights;
		Session.History.BeginGroup();
	}
	if (bPaint)
	{
		PaintStroke.SetBrush(Brush);
	}
	else
	{
		Stroke.SetBrush(Brush);
	}
	if (bHasHit)
	{
		const glm::vec2 Point(HitLocal.x, HitLocal.z);
		const bool bChanged =
		    bPaint ? PaintStroke.Apply(Point, Step, Io.KeyShift) : Stroke.Apply(Point, Step, Io.KeyShift);
		if (bChanged)
		{
			std::string Text =
			    bPaint ? EncodeTerrainWeights(PaintStroke.Grid) : EncodeTerrainHeights(Stroke.Grid.Samples);
			if (Text != LastText)
			{
				const FStatus Written = Session.SetField(Target, "Terrain", bPaint ? "Weights" : "Heights", Text, true);
				if (!Written)
				{
					// The stroke cannot be kept: stop rather than paint on without storing it.
					FLog::Write(ELogVerbosity::Warning, "Editor",
					            fmt::format("The terrain stroke stopped: {}", Written.Error));
					EndStroke(Session);
					return bHovered;
				}
				LastText = std::move(Text);
			}
		}
	}
	return bHovered || (bPaint ? PaintStroke.bValid : Stroke.bValid);
}

void FSculptOverlay::Draw(ImDrawList& DrawList, const FEditorSession& Session, const FViewBasis& Basis,
                          const glm::vec2& Corner, const FSculptSettings& Settings, bool bShow) const
{
	if (!bShow || !bHasHit || !Basis.bValid || Session.bPlaying)
	{
		return;
	}
	const FEntity Target = Session.Selection.GetPrimary(Session.Registry);
	const FTransformComponent* Transform =
	    Target == FEntity() ? nullptr : Session.Registry.TryGet<FTransformComponent>(Target);
	if (Transform == nullptr)
	{
		return;
	}
	const bool bSculpting = Stroke.bValid;
	// The selection may have changed since Update; a grid belonging to another entity must not
	// shape this ring.
	if ((bSculpting && StrokeEntity != Target) || (!bSculpting && GridEntity != Target))
	{
		return;
	}
	const FHeightGrid& Grid = bSculpting ? Stroke.Grid : CachedGrid;
	const float Radius = GetTerrainSpaceRadius(*Transform, Settings.Brush.Radius);
	const bool bActive = IsStroking();
	const ImU32 Outer = bActive ? IM_COL32(255, 200, 60, 255) : IM_COL32(90, 200, 255, 255);
	const ImU32 Inner = bActive ? IM_COL32(255, 200, 60, 144) : IM_COL32(90, 200, 255, 144);
	DrawGroundCircle(DrawList, Basis, Corner, *Transform, Grid, HitLocal, Radius, 2.0f, Outer);
	// Marks where the falloff starts: radius 8 with falloff 0.25 gives 6. A falloff of 1 gives 0,
	// and the ring is left out.
	const float InnerRadius = Radius * (1.0f - Settings.Brush.Falloff);
	if (InnerRadius > 0.05f)
	{
		DrawGroundCircle(DrawList, Basis, Corner, *Transform, Grid, HitLocal, InnerRadius, 1.0f, Inner);
	}
}
