#pragma once

// Turns a model's node tree into a flat list with one entry per primitive to draw, each with
// its node's rest-pose world matrix. Pure function of the model; malformed indices are
// skipped and the walk never visits more nodes than the model has, so cycles end too.

#include "KorvoAssets/ImportedModel.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

struct FModelDrawItem
{
	std::int32_t MeshIndex = -1;
	std::int32_t PrimitiveIndex = -1;
	std::int32_t NodeIndex = -1; // -1 when the model has no nodes
	std::int32_t SkinIndex = -1; // set only when the primitive is drawn skinned
	glm::mat4 World{1.0f};       // identity for a skinned primitive: joints carry the placement
};

// Depth-first pre-order from RootNodes; a model without nodes draws every mesh at the origin.
std::vector<FModelDrawItem> FlattenModel(const FImportedModel& Model);

// Translate x Rotate x Scale, the quaternion used unchanged.
glm::mat4 GetNodeLocalMatrix(const FDecomposedTransform& Transform);
