#pragma once

// Uniform and push-constant blocks shared byte for byte by the model renderer and its GPU
// programs (std140, vec4 and mat4 members only, column-major matrices). The offsets are part
// of the shader interface; change them only together with Shaders/*.glsl.

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t FrameLocalLightCapacity = 16;
inline constexpr std::size_t FrameReflectionProbeCapacity = 8;
inline constexpr std::size_t FrameNimbraVolumeCapacity = 4;

// Frame constants, set 0 binding 257.
struct FFrame
{
	glm::mat4 ViewProjection{1.0f};
	glm::mat4 InverseViewProjection{1.0f};
	glm::mat4 LightViewProjection{1.0f};
	glm::vec4 CameraPosition{0.0f};
	glm::vec4 LightDirection{0.0f};
	glm::vec4 LightRadiance{0.0f};
	glm::vec4 EnvParams{0.0f};
	glm::vec4 ShadowParams{0.0f};
	glm::vec4 ProjParams{0.0f};
	glm::vec4 ScreenParams{0.0f};
	glm::vec4 CloudParams{0.0f};
	glm::vec4 CloudWind{0.0f};
	glm::vec4 LocalLightCount{0.0f};
	glm::vec4 LocalLights[FrameLocalLightCapacity * 3]{};
	glm::vec4 ReflectionParams{0.0f};
	glm::vec4 ReflectionCenter[FrameReflectionProbeCapacity]{};
	glm::vec4 ReflectionMin[FrameReflectionProbeCapacity]{};
	glm::vec4 ReflectionMax[FrameReflectionProbeCapacity]{};
	glm::vec4 NimbraParams{0.0f};
	glm::vec4 NimbraOrigin[FrameNimbraVolumeCapacity]{};
	glm::vec4 NimbraMax[FrameNimbraVolumeCapacity]{};
	glm::vec4 NimbraInvExtent[FrameNimbraVolumeCapacity]{};
	glm::vec4 NimbraHalfTexel[FrameNimbraVolumeCapacity]{};
	glm::vec4 NimbraAtlasScale[FrameNimbraVolumeCapacity]{};
	glm::vec4 NimbraAtlasOffset[FrameNimbraVolumeCapacity]{};
};

// Per-draw push constants of the surface, shadow and depth stages.
struct FDraw
{
	glm::mat4 Model{1.0f};
	glm::vec4 BaseColor{0.0f}; // terrain: UV scale of layers 0..3
	glm::vec4 Emissive{0.0f};  // xyz emissive, w alpha cut-off; terrain: x weight-map scale
	glm::vec4 Surface{0.0f};   // metallic, roughness, surface mode, normal scale
	glm::vec4 Extra{0.0f};     // occlusion strength, tiling u, tiling v, packed draw flags
};

// Screen-space GI inputs of the occlusion pass, set 0 binding 260.
struct FScreen
{
	glm::mat4 PreviousViewProjection{1.0f};
	glm::vec4 ScreenBounce{0.0f};
};

// Push constants of the tone-mapping fragment stage: exposure, encode-to-sRGB flag.
struct FTonemap
{
	glm::vec4 Settings{1.0f, 0.0f, 0.0f, 0.0f};
};

// Push constants of the skinning compute stage.
struct FSkinPush
{
	std::uint32_t VertexCount = 0;
	std::uint32_t JointBase = 0;
	std::uint32_t JointCount = 0;
	std::uint32_t Padding = 0;
};

static_assert(offsetof(FFrame, CameraPosition) == 192);
static_assert(offsetof(FFrame, EnvParams) == 240);
static_assert(offsetof(FFrame, CloudParams) == 304);
static_assert(offsetof(FFrame, LocalLightCount) == 336);
static_assert(offsetof(FFrame, LocalLights) == 352);
static_assert(offsetof(FFrame, ReflectionParams) == 1120);
static_assert(offsetof(FFrame, ReflectionCenter) == 1136);
static_assert(offsetof(FFrame, NimbraParams) == 1520);
static_assert(offsetof(FFrame, NimbraAtlasOffset) == 1856);
static_assert(sizeof(FFrame) == 1920);
static_assert(sizeof(FDraw) == 128);
static_assert(offsetof(FScreen, ScreenBounce) == 64);
static_assert(sizeof(FScreen) == 80);
static_assert(sizeof(FTonemap) == 16);
static_assert(sizeof(FSkinPush) == 16);
