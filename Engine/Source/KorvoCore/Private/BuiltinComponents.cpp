/*
 * Describes the built-in component types to the type registry, one chained statement per type.
 * Each entry ties a text name to a member pointer, so renaming a C++ member does not change its
 * registered name. Members that hold content paths go through ContentPathField and the rest
 * through Field. The function only describes types: it creates no components and checks no values.
 */
#include "KorvoCore/BuiltinComponents.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Reflection.h"

void RegisterBuiltinComponents(FTypeRegistry& Types)
{
	// The component and its only field share the text "Name", the first as a type name and the
	// second as a field name.
	Types.Register<FNameComponent>("Name").Field("Name", &FNameComponent::Name);

	// These are the three members that GetMatrix combines. Rotation is a quaternion, not a set of
	// angles.
	Types.Register<FTransformComponent>("Transform")
	    .Field("Position", &FTransformComponent::Position)
	    .Field("Rotation", &FTransformComponent::Rotation)
	    .Field("Scale", &FTransformComponent::Scale);

	// The unit is part of the field name here, so a change of unit would call for a new name.
	Types.Register<FSpinComponent>("Spin")
	    .Field("Axis", &FSpinComponent::Axis)
	    .Field("RadiansPerSecond", &FSpinComponent::RadiansPerSecond);

	// Asset does not always hold a file path: on an entity with a brush, SyncBrushModel writes a
	// generated "brush:" name into it. Code that handles content path fields has to cope with both
	// forms.
	Types.Register<FModelComponent>("Model")
	    .ContentPathField("Asset", &FModelComponent::Asset)
	    .Field("Tint", &FModelComponent::Tint)
	    .ContentPathField("Material", &FModelComponent::Material)
	    .Field("Visible", &FModelComponent::bVisible);

	// Booleans are registered without their b prefix, as with CastShadows here, so the text cannot
	// be derived from the member name by copying it.
	Types.Register<FDirectionalLightComponent>("DirectionalLight")
	    .Field("Color", &FDirectionalLightComponent::Color)
	    .Field("Intensity", &FDirectionalLightComponent::Intensity)
	    .Field("CastShadows", &FDirectionalLightComponent::bCastShadows)
	    .Field("ShadowSoftness", &FDirectionalLightComponent::ShadowSoftness);

	Types.Register<FPointLightComponent>("PointLight")
	    .Field("Color", &FPointLightComponent::Color)
	    .Field("Intensity", &FPointLightComponent::Intensity)
	    .Field("Range", &FPointLightComponent::Range);

	// The two angles are independent fields, and nothing at this point ties the inner one to the
	// outer one.
	Types.Register<FSpotLightComponent>("SpotLight")
	    .Field("Color", &FSpotLightComponent::Color)
	    .Field("Intensity", &FSpotLightComponent::Intensity)
	    .Field("Range", &FSpotLightComponent::Range)
	    .Field("InnerAngle", &FSpotLightComponent::InnerAngle)
	    .Field("OuterAngle", &FSpotLightComponent::OuterAngle);

	// Main is an ordinary boolean on each camera; registration does not limit it to a single one.
	Types.Register<FCameraComponent>("Camera")
	    .Field("FieldOfView", &FCameraComponent::FieldOfView)
	    .Field("NearPlane", &FCameraComponent::NearPlane)
	    .Field("FarPlane", &FCameraComponent::FarPlane)
	    .Field("Main", &FCameraComponent::bMain);

	// Asset is the only content path here. The cloud settings are plain values on the same
	// component, not a type of their own.
	Types.Register<FEnvironmentComponent>("Environment")
	    .ContentPathField("Asset", &FEnvironmentComponent::Asset)
	    .Field("Intensity", &FEnvironmentComponent::Intensity)
	    .Field("ShowBackground", &FEnvironmentComponent::bShowBackground)
	    .Field("Haze", &FEnvironmentComponent::Haze)
	    .Field("Clouds", &FEnvironmentComponent::bClouds)
	    .Field("CloudCoverage", &FEnvironmentComponent::CloudCoverage)
	    .Field("CloudDensity", &FEnvironmentComponent::CloudDensity)
	    .Field("CloudSpeed", &FEnvironmentComponent::CloudSpeed)
	    .Field("CloudDirection", &FEnvironmentComponent::CloudDirection);

	// The sea has its own WindDirection, registered separately from the environment's
	// CloudDirection, so setting one does not set the other.
	Types.Register<FSeaComponent>("Sea")
	    .Field("Size", &FSeaComponent::Size)
	    .Field("WaveHeight", &FSeaComponent::WaveHeight)
	    .Field("Wavelength", &FSeaComponent::Wavelength)
	    .Field("Choppiness", &FSeaComponent::Choppiness)
	    .Field("WindDirection", &FSeaComponent::WindDirection)
	    .Field("WaveSpeed", &FSeaComponent::WaveSpeed)
	    .Field("DeepColor", &FSeaComponent::DeepColor)
	    .Field("ScatterColor", &FSeaComponent::ScatterColor)
	    .Field("Foam", &FSeaComponent::Foam);

	Types.Register<FFogComponent>("Fog")
	    .Field("Density", &FFogComponent::Density)
	    .Field("HeightFalloff", &FFogComponent::HeightFalloff)
	    .Field("Anisotropy", &FFogComponent::Anisotropy)
	    .Field("StartDistance", &FFogComponent::StartDistance)
	    .Field("MaxDistance", &FFogComponent::MaxDistance)
	    .Field("LightShafts", &FFogComponent::LightShafts)
	    .Field("Color", &FFogComponent::Color);

	// Clip and BlendSpace are registered with Field, not ContentPathField, so the registry is not
	// told of them as content paths.
	Types.Register<FAnimationComponent>("Animation")
	    .Field("Clip", &FAnimationComponent::Clip)
	    .Field("Time", &FAnimationComponent::Time)
	    .Field("Speed", &FAnimationComponent::Speed)
	    .Field("Loop", &FAnimationComponent::bLoop)
	    .Field("Playing", &FAnimationComponent::bPlaying)
	    .Field("BlendTime", &FAnimationComponent::BlendTime)
	    .Field("BlendSpace", &FAnimationComponent::BlendSpace)
	    .Field("BlendX", &FAnimationComponent::BlendX)
	    .Field("BlendY", &FAnimationComponent::BlendY)
	    .Field("BlendResponse", &FAnimationComponent::BlendResponse);

	// Apart from Shape and Type, the field names equal the keys that ReadSetting accepts in a
	// brush name, though the two lists are kept by hand. Shape holds one of the ShapeNames texts.
	// The fields expose the raw members, which may be out of range, because MakeBrushAsset
	// sanitises only a copy.
	Types.Register<FBrushComponent>("Brush")
	    .Field("Shape", &FBrushComponent::Shape)
	    .Field("Type", &FBrushComponent::Type)
	    .Field("Size", &FBrushComponent::Size)
	    .Field("Sides", &FBrushComponent::Sides)
	    .Field("InnerRadius", &FBrushComponent::InnerRadius)
	    .Field("StepWidth", &FBrushComponent::StepWidth)
	    .Field("StepHeight", &FBrushComponent::StepHeight)
	    .Field("StepLength", &FBrushComponent::StepLength)
	    .Field("NumSteps", &FBrushComponent::NumSteps)
	    .Field("AngleOfCurve", &FBrushComponent::AngleOfCurve)
	    .Field("CounterClockwise", &FBrushComponent::bCounterClockwise)
	    .Field("AddToFirstStep", &FBrushComponent::AddToFirstStep)
	    .Field("StepThickness", &FBrushComponent::StepThickness);

	// The four layers are spelled out as numbered fields rather than an array, so another layer
	// would need a texture, a size and a tint entry. Of these only the textures are content paths.
	Types.Register<FTerrainComponent>("Terrain")
	    .Field("Resolution", &FTerrainComponent::Resolution)
	    .Field("Size", &FTerrainComponent::Size)
	    .Field("HeightRange", &FTerrainComponent::HeightRange)
	    .Field("Heights", &FTerrainComponent::Heights)
	    .Field("WeightResolution", &FTerrainComponent::WeightResolution)
	    .Field("Weights", &FTerrainComponent::Weights)
	    .ContentPathField("LayerTexture0", &FTerrainComponent::LayerTexture0)
	    .ContentPathField("LayerTexture1", &FTerrainComponent::LayerTexture1)
	    .ContentPathField("LayerTexture2", &FTerrainComponent::LayerTexture2)
	    .ContentPathField("LayerTexture3", &FTerrainComponent::LayerTexture3)
	    .Field("LayerSize0", &FTerrainComponent::LayerSize0)
	    .Field("LayerSize1", &FTerrainComponent::LayerSize1)
	    .Field("LayerSize2", &FTerrainComponent::LayerSize2)
	    .Field("LayerSize3", &FTerrainComponent::LayerSize3)
	    .Field("LayerTint0", &FTerrainComponent::LayerTint0)
	    .Field("LayerTint1", &FTerrainComponent::LayerTint1)
	    .Field("LayerTint2", &FTerrainComponent::LayerTint2)
	    .Field("LayerTint3", &FTerrainComponent::LayerTint3);

	// Mesh is the only content path; Clip is a plain field, as it is on the animation component.
	// The Min and Max members are separate entries, and their order is not enforced here.
	Types.Register<FFoliageComponent>("Foliage")
	    .ContentPathField("Mesh", &FFoliageComponent::Mesh)
	    .Field("Visible", &FFoliageComponent::bVisible)
	    .Field("Density", &FFoliageComponent::Density)
	    .Field("Radius", &FFoliageComponent::Radius)
	    .Field("ScaleMin", &FFoliageComponent::ScaleMin)
	    .Field("ScaleMax", &FFoliageComponent::ScaleMax)
	    .Field("ZOffsetMin", &FFoliageComponent::ZOffsetMin)
	    .Field("ZOffsetMax", &FFoliageComponent::ZOffsetMax)
	    .Field("RandomYaw", &FFoliageComponent::bRandomYaw)
	    .Field("AlignToNormal", &FFoliageComponent::bAlignToNormal)
	    .Field("AlignMaxAngle", &FFoliageComponent::AlignMaxAngle)
	    .Field("BaseOnGround", &FFoliageComponent::bBaseOnGround)
	    .Field("SlopeMax", &FFoliageComponent::SlopeMax)
	    .Field("CullDistance", &FFoliageComponent::CullDistance)
	    .Field("FadeRange", &FFoliageComponent::FadeRange)
	    .Field("Animate", &FFoliageComponent::bAnimate)
	    .Field("Clip", &FFoliageComponent::Clip)
	    .Field("AnimationSpeed", &FFoliageComponent::AnimationSpeed)
	    .Field("AnimationVariants", &FFoliageComponent::AnimationVariants)
	    .Field("AnimationDistance", &FFoliageComponent::AnimationDistance)
	    .Field("WindStrength", &FFoliageComponent::WindStrength)
	    .Field("Collision", &FFoliageComponent::bCollision)
	    .Field("CollisionRadius", &FFoliageComponent::CollisionRadius)
	    .Field("CollisionHeight", &FFoliageComponent::CollisionHeight)
	    .Field("Instances", &FFoliageComponent::Instances);

	// Bake is a content path, so the component refers to its baked data instead of holding it as
	// fields.
	Types.Register<FNimbraVolumeComponent>("NimbraVolume")
	    .Field("Enabled", &FNimbraVolumeComponent::bEnabled)
	    .Field("Size", &FNimbraVolumeComponent::Size)
	    .Field("Spacing", &FNimbraVolumeComponent::Spacing)
	    .Field("Intensity", &FNimbraVolumeComponent::Intensity)
	    .ContentPathField("Bake", &FNimbraVolumeComponent::Bake);

	// Has the same fields as the volume above except Spacing, but the two types share no
	// registration, so a field meant for both must be added twice.
	Types.Register<FReflectionProbeComponent>("ReflectionProbe")
	    .Field("Enabled", &FReflectionProbeComponent::bEnabled)
	    .Field("Size", &FReflectionProbeComponent::Size)
	    .Field("Intensity", &FReflectionProbeComponent::Intensity)
	    .ContentPathField("Bake", &FReflectionProbeComponent::Bake);
}
