/*
 * Finds the model under a viewport ray and applies the click to the selection. RefreshPickScene
 * caches one entry per model that has known bounds, PickModel tests those entries in two stages
 * and returns the nearest, and ApplyClickSelection turns the result into a selection change.
 * PickModel reads only the cache, so refresh it first.
 */
#include "KorvoEditorUi/Viewport/ViewportPicking.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSelection.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr float ParallelLimit = 1e-12f;

// Slab test of an axis-aligned box; Near starts at 0 so boxes behind the ray miss.
bool IntersectSlabs(const glm::vec3& Origin, const glm::vec3& Direction, const glm::vec3& Min, const glm::vec3& Max,
                    float& OutDistance)
{
	float Near = 0.0f;
	float Far = std::numeric_limits<float>::max();
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float Low = std::min(Min[Axis], Max[Axis]);
		const float High = std::max(Min[Axis], Max[Axis]);
		// Dividing by a direction this small would overflow or give NaN. Such a ray stays at one
		// height within the slab, so it misses if it starts outside and otherwise puts no limit on
		// the distance.
		if (std::abs(Direction[Axis]) < ParallelLimit)
		{
			if (Origin[Axis] < Low || Origin[Axis] > High)
			{
				return false;
			}
			continue;
		}
		float Enter = (Low - Origin[Axis]) / Direction[Axis];
		float Exit = (High - Origin[Axis]) / Direction[Axis];
		if (Enter > Exit)
		{
			std::swap(Enter, Exit);
		}
		Near = std::max(Near, Enter);
		Far = std::min(Far, Exit);
		// The ray must be inside all slabs at once: inside X from 2 to 5 and Y from 6 to 8 leaves
		// Near 6 above Far 5, a miss.
		if (!(Near <= Far))
		{
			return false;
		}
	}
	OutDistance = Near;
	return true;
}

void ComputeWorldBox(const glm::mat4& Matrix, const glm::vec3& Min, const glm::vec3& Max, glm::vec3& OutMin,
                     glm::vec3& OutMax)
{
	// Starts inverted, so the first corner sets both ends.
	OutMin = glm::vec3(std::numeric_limits<float>::max());
	OutMax = glm::vec3(std::numeric_limits<float>::lowest());
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// Each bit of Corner picks one axis: 5 is binary 101 and takes Max.x, Min.y and Max.z.
		const glm::vec3 Local((Corner & 1) ? Max.x : Min.x, (Corner & 2) ? Max.y : Min.y, (Corner & 4) ? Max.z : Min.z);
		const glm::vec3 World = glm::vec3(Matrix * glm::vec4(Local, 1.0f));
		OutMin = glm::min(OutMin, World);
		OutMax = glm::max(OutMax, World);
	}
}
} // namespace

bool RayIntersectTransformedBox(const FRay& Ray, const glm::mat4& Matrix, const glm::vec3& Min, const glm::vec3& Max,
                                float& OutDistance)
{
	const float Determinant = glm::determinant(Matrix);
	// A matrix flattened by a zero scale has no inverse, so such an object cannot be hit.
	if (!std::isfinite(Determinant) || std::abs(Determinant) < ParallelLimit)
	{
		return false;
	}
	const glm::mat4 Inverse = glm::inverse(Matrix);
	const glm::vec3 Origin = glm::vec3(Inverse * glm::vec4(Ray.Origin, 1.0f));
	// Not normalised after the inverse, so the distance stays in units of the world ray and can be
	// compared between objects of different scale. At scale 2, a face 10 away is 5 away locally,
	// but the direction shrinks to 0.5 and the result is still 10.
	const glm::vec3 Direction = glm::vec3(Inverse * glm::vec4(Ray.Direction, 0.0f));
	return IntersectSlabs(Origin, Direction, Min, Max, OutDistance);
}

// Returns the box exactly as the lookup gives it, without the entity's transform. Fails when there
// is no lookup, no readable Model.Asset text, or no bounds for that asset.
bool GetModelBox(const FEditorSession& Session, const FModelBoundsLookup& Bounds, FEntity Entity, glm::vec3& OutMin,
                 glm::vec3& OutMax)
{
	if (!Bounds)
	{
		return false;
	}
	const TResult<FFieldValue> Asset = Session.Commands.GetField(Entity, "Model", "Asset");
	if (!Asset || !std::holds_alternative<std::string>(Asset.Value))
	{
		return false;
	}
	return Bounds(std::get<std::string>(Asset.Value), OutMin, OutMax);
}

void RefreshPickScene(FPickScene& Scene, const FEditorSession& Session, const FModelBoundsLookup& Bounds)
{
	// The cache follows only the change counter and the play state. Bounds that the lookup learns
	// later alter neither, so that case needs InvalidatePickScene.
	if (Scene.bBuilt && Scene.ChangeCounter == Session.ChangeCounter && Scene.bPlaying == Session.bPlaying)
	{
		return;
	}
	Scene.Entries.clear();
	Scene.bBuilt = true;
	Scene.ChangeCounter = Session.ChangeCounter;
	Scene.bPlaying = Session.bPlaying;
	// The stamps are already set, so without a lookup the scene counts as built and stays empty
	// until it is invalidated or the session changes.
	if (!Bounds)
	{
		return;
	}
	// Each only reads, but it is not const; the registry is not changed here.
	FRegistry& Registry = const_cast<FRegistry&>(Session.Registry);
	Registry.Each<FTransformComponent, FModelComponent>(
	    [&Scene, &Bounds](FEntity Entity, const FTransformComponent& Transform, const FModelComponent& Model)
	    {
		    FPickEntry Entry;
		    if (!Bounds(Model.Asset, Entry.Min, Entry.Max))
		    {
			    return;
		    }
		    FGizmoTransform Placed;
		    Placed.Position = Transform.Position;
		    Placed.Rotation = Transform.Rotation;
		    Placed.Scale = Transform.Scale;
		    Entry.Entity = Entity;
		    Entry.Matrix = ComposeTransform(Placed);
		    ComputeWorldBox(Entry.Matrix, Entry.Min, Entry.Max, Entry.WorldMin, Entry.WorldMax);
		    Scene.Entries.push_back(Entry);
	    });
	// PickModel keeps the first of equally near hits, so this order gives ties to the lowest id,
	// whatever order the registry walks in.
	std::sort(Scene.Entries.begin(), Scene.Entries.end(),
	          [](const FPickEntry& A, const FPickEntry& B) { return A.Entity.Id < B.Entity.Id; });
}

void InvalidatePickScene(FPickScene& Scene)
{
	Scene.bBuilt = false;
}

FEntity PickModel(const FPickScene& Scene, const FRay& Ray)
{
	// Stays default-constructed when nothing is hit.
	FEntity Best;
	float BestDistance = std::numeric_limits<float>::max();
	bool bFound = false;
	for (const FPickEntry& Entry : Scene.Entries)
	{
		float Rough = 0.0f;
		// The world box holds the exact box, so a miss here is a miss there; entries whose
		// world box starts beyond the best hit cannot win either.
		if (!IntersectSlabs(Ray.Origin, Ray.Direction, Entry.WorldMin, Entry.WorldMax, Rough) ||
		    (bFound && Rough > BestDistance))
		{
			continue;
		}
		float Distance = 0.0f;
		if (!RayIntersectTransformedBox(Ray, Entry.Matrix, Entry.Min, Entry.Max, Distance))
		{
			continue;
		}
		if (!bFound || Distance < BestDistance)
		{
			Best = Entry.Entity;
			BestDistance = Distance;
			bFound = true;
		}
	}
	return Best;
}

bool IsClickDistance(const glm::vec2& Press, const glm::vec2& Release)
{
	// In the units of the two points, with 4 itself excluded: a move of (3, 2) is about 3.6 long
	// and still a click.
	return glm::length(Release - Press) < 4.0f;
}

// A plain click replaces the selection, or clears it over empty space. With Shift, Ctrl or Super
// held, the click toggles the picked entity and leaves the others alone.
void ApplyClickSelection(FEditorSelection& Selection, FEntity Picked, const FSelectionModifiers& Modifiers)
{
	const bool bToggle = Modifiers.bShift || Modifiers.bCtrl || Modifiers.bSuper;
	if (!bToggle)
	{
		if (Picked.IsNull())
		{
			Selection.Clear();
		}
		else
		{
			Selection.SelectOnly(Picked);
		}
		return;
	}
	// A modifier click that misses keeps the selection, so a slip does not lose a set built up
	// click by click.
	if (Picked.IsNull())
	{
		return;
	}
	if (std::find(Selection.Entities.begin(), Selection.Entities.end(), Picked) != Selection.Entities.end())
	{
		Selection.Drop(Picked);
	}
	else
	{
		Selection.Add(Picked);
	}
}
