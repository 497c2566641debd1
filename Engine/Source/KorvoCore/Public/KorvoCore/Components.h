#pragma once

// The seventeen built-in component types: plain records whose default member values are
// the defaults of a new component. Reflected members are declared in field order
// (RegisterBuiltinComponents names them); only the Animation component carries
// unreflected playback state, after its reflected members. Copied and moved by value.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct FNameComponent
{
	std::string Name;
};

struct FTransformComponent
{
	glm::vec3 Position{0.0f, 0.0f, 0.0f};
	glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
	glm::vec3 Scale{1.0f, 1.0f, 1.0f};

	// Local to world: translate, then rotate, then scale (T * R * S). The rotation is used
	// as stored, without normalising.
	glm::mat4 GetMatrix() const;
};

struct FSpinComponent
{
	glm::vec3 Axis{0.0f, 1.0f, 0.0f};
	float RadiansPerSecond = 0.0f;
};

struct FModelComponent
{
	std::string Asset = "builtin:cube";
	glm::vec3 Tint{1.0f, 1.0f, 1.0f};
	std::string Material;
	bool bVisible = true;
};

struct FDirectionalLightComponent
{
	glm::vec3 Color{1.0f, 1.0f, 1.0f};
	float Intensity = 3.0f;
	bool bCastShadows = true;
	float ShadowSoftness = 0.02f;
};

struct FPointLightComponent
{
	glm::vec3 Color{1.0f, 1.0f, 1.0f};
	float Intensity = 20.0f;
	float Range = 10.0f;
};

struct FSpotLightComponent
{
	glm::vec3 Color{1.0f, 1.0f, 1.0f};
	float Intensity = 40.0f;
	float Range = 15.0f;
	float InnerAngle = 20.0f;
	float OuterAngle = 35.0f;
};

struct FCameraComponent
{
	float FieldOfView = 60.0f;
	float NearPlane = 0.1f;
	float FarPlane = 1000.0f;
	bool bMain = false;
};

struct FEnvironmentComponent
{
	std::string Asset = "builtin:sky";
	float Intensity = 1.0f;
	bool bShowBackground = true;
	float Haze = 1.0f;
	bool bClouds = true;
	float CloudCoverage = 0.5f;
	float CloudDensity = 0.8f;
	float CloudSpeed = 1.0f;
	float CloudDirection = 45.0f;
};

struct FSeaComponent
{
	float Size = 1000.0f;
	float WaveHeight = 1.5f;
	float Wavelength = 40.0f;
	float Choppiness = 0.6f;
	float WindDirection = 30.0f;
	float WaveSpeed = 1.0f;
	glm::vec3 DeepColor{0.01f, 0.07f, 0.12f};
	glm::vec3 ScatterColor{0.05f, 0.35f, 0.38f};
	float Foam = 0.5f;
};

struct FFogComponent
{
	float Density = 0.02f;
	float HeightFalloff = 0.05f;
	float Anisotropy = 0.6f;
	float StartDistance = 0.0f;
	float MaxDistance = 800.0f;
	float LightShafts = 1.0f;
	glm::vec3 Color{0.7f, 0.8f, 0.9f};
};

struct FAnimationCurveValue
{
	std::string Name;
	float Value = 0.0f;
};

struct FAnimationComponent
{
	std::string Clip;
	float Time = 0.0f;
	float Speed = 1.0f;
	bool bLoop = true;
	bool bPlaying = true;
	float BlendTime = 0.2f;
	std::string BlendSpace;
	float BlendX = 0.0f;
	float BlendY = 0.0f;
	float BlendResponse = 0.1f;

	// Playback state the animation system carries between frames; never saved.
	std::string ActiveClip;
	float ActiveTime = 0.0f;
	bool bActiveLoop = true;
	std::string FadeClip;
	float FadeTime = 0.0f;
	bool bFadeLoop = true;
	float FadeElapsed = 0.0f;
	std::string ActiveBlendSpace;
	float SmoothedBlendX = 0.0f;
	float SmoothedBlendY = 0.0f;
	bool bSmoothedBlendValid = false;
	std::string FadeBlendSpace;
	float FadeBlendX = 0.0f;
	float FadeBlendY = 0.0f;
	bool bEventWindowValid = false;
	float EventWindowStart = 0.0f;
	float EventWindowEnd = 0.0f;
	// The length of the playing clip, or of one cycle of the playing blend space, as the curve
	// collection last found it (0: not known yet). A looping Time wraps by it, so long play
	// keeps float precision.
	float LoopDuration = 0.0f;
	// Time as the system counts it, so rounding never adds up over many steps; taken over
	// from Time whenever something else has set Time.
	double PlayTime = 0.0;
	std::vector<FAnimationCurveValue> CurveValues;
};

struct FBrushComponent
{
	std::string Shape = "Box";
	std::string Type = "Additive";
	glm::vec3 Size{1.0f, 1.0f, 1.0f};
	std::int32_t Sides = 16;
	float InnerRadius = 1.0f;
	float StepWidth = 2.0f;
	float StepHeight = 0.2f;
	float StepLength = 0.4f;
	std::int32_t NumSteps = 10;
	float AngleOfCurve = 90.0f;
	bool bCounterClockwise = false;
	float AddToFirstStep = 0.0f;
	float StepThickness = 0.2f;
};

struct FTerrainComponent
{
	std::int32_t Resolution = 65;
	float Size = 100.0f;
	float HeightRange = 64.0f;
	std::string Heights;
	std::int32_t WeightResolution = 256;
	std::string Weights;
	std::string LayerTexture0;
	std::string LayerTexture1;
	std::string LayerTexture2;
	std::string LayerTexture3;
	float LayerSize0 = 4.0f;
	float LayerSize1 = 4.0f;
	float LayerSize2 = 4.0f;
	float LayerSize3 = 4.0f;
	glm::vec3 LayerTint0{0.28f, 0.46f, 0.22f};
	glm::vec3 LayerTint1{0.45f, 0.33f, 0.2f};
	glm::vec3 LayerTint2{0.5f, 0.5f, 0.5f};
	glm::vec3 LayerTint3{0.8f, 0.72f, 0.5f};
};

struct FFoliageComponent
{
	std::string Mesh = "builtin:cube";
	bool bVisible = true;
	float Density = 10.0f;
	float Radius = 1.0f;
	float ScaleMin = 0.9f;
	float ScaleMax = 1.1f;
	float ZOffsetMin = 0.0f;
	float ZOffsetMax = 0.0f;
	bool bRandomYaw = true;
	bool bAlignToNormal = true;
	float AlignMaxAngle = 35.0f;
	bool bBaseOnGround = true;
	float SlopeMax = 45.0f;
	float CullDistance = 150.0f;
	float FadeRange = 15.0f;
	bool bAnimate = true;
	std::string Clip;
	float AnimationSpeed = 1.0f;
	std::int32_t AnimationVariants = 4;
	float AnimationDistance = 60.0f;
	float WindStrength = 8.0f;
	bool bCollision = false;
	float CollisionRadius = 0.3f;
	float CollisionHeight = 2.0f;
	std::string Instances;
};

struct FNimbraVolumeComponent
{
	bool bEnabled = true;
	glm::vec3 Size{20.0f, 10.0f, 20.0f};
	float Spacing = 2.0f;
	float Intensity = 1.0f;
	std::string Bake;
};

struct FReflectionProbeComponent
{
	bool bEnabled = true;
	glm::vec3 Size{10.0f, 6.0f, 10.0f};
	float Intensity = 1.0f;
	std::string Bake;
};
