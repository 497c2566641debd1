#pragma once

// The in-memory model that every importer and generator produces and that the renderer,
// animation and the editor's tools read. Plain data owned by value: copies are deep and
// independent. Records refer to each other by 32-bit signed indices into the model's
// lists, -1 meaning none; readers check indices where it matters.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/TransformDecomposition.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Also the GPU vertex format: 48 tightly packed bytes, attributes at 0, 12, 24 and 40.
struct FStaticVertex
{
	glm::vec3 Position{0.0f, 0.0f, 0.0f};
	glm::vec3 Normal{0.0f, 1.0f, 0.0f};
	glm::vec4 Tangent{1.0f, 0.0f, 0.0f, 1.0f}; // w = +1 or -1, the bitangent's handedness
	glm::vec2 UV{0.0f, 0.0f};
};

static_assert(sizeof(FStaticVertex) == 48, "FStaticVertex is uploaded unchanged as the vertex buffer");
static_assert(offsetof(FStaticVertex, Normal) == 12 && offsetof(FStaticVertex, Tangent) == 24 &&
                  offsetof(FStaticVertex, UV) == 40,
              "FStaticVertex attribute offsets are fixed by the GPU vertex layout");

// Every three consecutive indices form one triangle.
struct FStaticMeshData
{
	std::vector<FStaticVertex> Vertices;
	std::vector<std::uint32_t> Indices;
};

struct FImportedPrimitive
{
	FStaticMeshData Mesh;
	std::int32_t Material = -1;
	// Both empty (static) or one entry per vertex. Joint slots index the Joints list of the
	// skin named by the node that draws this mesh.
	std::vector<glm::u16vec4> Joints;
	std::vector<glm::vec4> Weights;
};

struct FImportedMesh
{
	std::string Name;
	std::vector<FImportedPrimitive> Primitives;
};

enum class EImportedAlphaMode : std::uint8_t
{
	Opaque = 0,
	Mask = 1,
	Blend = 2,
};

struct FImportedMaterial
{
	std::string Name;
	glm::vec4 BaseColor{1.0f, 1.0f, 1.0f, 1.0f}; // linear RGBA
	float Metallic = 1.0f;
	float Roughness = 1.0f;
	glm::vec3 Emissive{0.0f, 0.0f, 0.0f}; // already multiplied by any emissive strength
	float NormalScale = 1.0f;
	float OcclusionStrength = 1.0f;
	float AlphaCutoff = 0.5f;
	EImportedAlphaMode AlphaMode = EImportedAlphaMode::Opaque;
	bool bDoubleSided = false;
	std::int32_t BaseColorTexture = -1; // indices into the model's Textures
	std::int32_t MetallicRoughnessTexture = -1;
	std::int32_t NormalTexture = -1;
	std::int32_t OcclusionTexture = -1;
	std::int32_t EmissiveTexture = -1;
};

struct FImportedTexture
{
	std::int32_t Image = -1;
	std::int32_t Sampler = -1; // -1 uses the default sampling
};

// OpenGL enumeration values as glTF stores them (9728 NEAREST, 9729 LINEAR, 10497 REPEAT,
// 33071 CLAMP_TO_EDGE, 33648 MIRRORED_REPEAT); 0 means the filter was not given.
struct FImportedSampler
{
	std::uint32_t MagFilter = 0;
	std::uint32_t MinFilter = 0;
	std::uint32_t WrapS = 10497;
	std::uint32_t WrapT = 10497;
};

// Encoded file bytes, decoded only when textures are built; decoding trusts the bytes, not
// the MIME type.
struct FImportedImage
{
	std::string Name;
	std::string MimeType;
	std::vector<std::uint8_t> Bytes;
};

struct FImportedNode
{
	std::string Name; // animation channels and sidecar files address nodes by name
	std::int32_t Parent = -1;
	std::vector<std::int32_t> Children;
	FDecomposedTransform Transform; // local, relative to the parent
	std::int32_t Mesh = -1;
	std::int32_t Skin = -1;
};

struct FSkin
{
	std::string Name;
	std::vector<std::int32_t> Joints;           // node index of each joint, in joint order
	std::vector<glm::mat4> InverseBindMatrices; // one per joint; may be empty or shorter
};

// Input of CPU skinning, copied from one skinned primitive.
struct FSkinSource
{
	std::vector<FStaticVertex> Vertices;
	std::vector<glm::u16vec4> Joints;
	std::vector<glm::vec4> Weights;
};

struct FImportedModel
{
	std::vector<FImportedMesh> Meshes;
	std::vector<FImportedMaterial> Materials;
	std::vector<FImportedTexture> Textures;
	std::vector<FImportedSampler> Samplers;
	std::vector<FImportedImage> Images;
	std::vector<FImportedNode> Nodes;    // source order
	std::vector<std::int32_t> RootNodes; // walked in this order
	std::vector<FSkin> Skins;
	std::vector<FAnimationClip> Animations;
};
