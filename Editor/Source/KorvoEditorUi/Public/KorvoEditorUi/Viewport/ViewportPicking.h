#pragma once

// What a click in the scene viewport hits and what it does to the selection. Models are
// measured by their local bounding box under the entity's transform; the boxes of the whole
// scene are kept in an FPickScene that is rebuilt only when the session's change counter (or
// play state) moves, and a click tests each entry's world box before its exact box, so a pick
// costs a pass over plain numbers however large the scene is. Main thread only.

#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class FEditorSession;
struct FEditorSelection;

// The local bounds of a model asset; false when the asset cannot be used or its box is empty.
// The viewport answers it through the model renderer; tests give fixed boxes.
using FModelBoundsLookup = std::function<bool(std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)>;

// The distance along Ray (not renormalised, so measured along the given ray) at which it
// enters the box Min..Max placed by Matrix; 0 when it starts inside. False for a miss or a
// matrix whose determinant is not finite or below 1e-12 in size.
bool RayIntersectTransformedBox(const FRay& Ray, const glm::mat4& Matrix, const glm::vec3& Min, const glm::vec3& Max,
                                float& OutDistance);

// The local box of the entity's "Model" "Asset"; false without one.
bool GetModelBox(const FEditorSession& Session, const FModelBoundsLookup& Bounds, FEntity Entity, glm::vec3& OutMin,
                 glm::vec3& OutMax);

struct FPickEntry
{
	FEntity Entity;
	glm::mat4 Matrix{1.0f};
	glm::vec3 Min{0.0f};
	glm::vec3 Max{0.0f};
	// The box's corners in the world, for the quick first test.
	glm::vec3 WorldMin{0.0f};
	glm::vec3 WorldMax{0.0f};
};

struct FPickScene
{
	// Ascending entity id.
	std::vector<FPickEntry> Entries;
	bool bBuilt = false;
	std::uint64_t ChangeCounter = 0;
	std::uint64_t SceneGeneration = 0;
	bool bPlaying = false;
};

// Rebuilds the entries from the session's Transform+Model entities unless they are current.
void RefreshPickScene(FPickScene& Scene, const FEditorSession& Session, const FModelBoundsLookup& Bounds);
// Forces the next refresh to rebuild (models whose bounds arrived late, a reloaded scene).
void InvalidatePickScene(FPickScene& Scene);

// The entity whose box the ray enters first; the lower id wins equal distances. Null for none.
FEntity PickModel(const FPickScene& Scene, const FRay& Ray);

// A press and its release count as a click when the mouse moved less than 4 points.
bool IsClickDistance(const glm::vec2& Press, const glm::vec2& Release);

struct FSelectionModifiers
{
	bool bShift = false;
	bool bCtrl = false;
	bool bSuper = false;
};

// A click's effect: with any of the modifiers a picked entity is toggled (every copy removed
// when present, else appended) and empty space changes nothing; without, the selection
// becomes the picked entity or is cleared.
void ApplyClickSelection(FEditorSelection& Selection, FEntity Picked, const FSelectionModifiers& Modifiers);
