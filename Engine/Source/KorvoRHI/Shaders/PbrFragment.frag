#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 3
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"

// Material set 1.
layout(set = 1, binding = 0) uniform texture2D BaseColorMap;
layout(set = 1, binding = 128) uniform sampler BaseColorSampler;
layout(set = 1, binding = 1) uniform texture2D MetallicRoughnessMap;
layout(set = 1, binding = 129) uniform sampler MetallicRoughnessSampler;
layout(set = 1, binding = 2) uniform texture2D NormalMap;
layout(set = 1, binding = 130) uniform sampler NormalSampler;
layout(set = 1, binding = 3) uniform texture2D OcclusionMap;
layout(set = 1, binding = 131) uniform sampler OcclusionSampler;
layout(set = 1, binding = 4) uniform texture2D EmissiveMap;
layout(set = 1, binding = 132) uniform sampler EmissiveSampler;
// Environment set 2.
layout(set = 2, binding = 8) uniform textureCube IrradianceMap;
layout(set = 2, binding = 9) uniform textureCube SpecularMap;
layout(set = 2, binding = 136) uniform sampler EnvironmentSampler;
// Shadow and ambient occlusion, set 3.
layout(set = 3, binding = 12) uniform texture2D ShadowMap;
layout(set = 3, binding = 140) uniform sampler ShadowSampler;
layout(set = 3, binding = 13) uniform texture2D AmbientOcclusionMap;
layout(set = 3, binding = 14) uniform texture2D AmbientOcclusionDepthMap;
// Baked GI and reflection probes, set 4.
layout(set = 4, binding = 16) uniform texture3D NimbraShConstant;
layout(set = 4, binding = 17) uniform texture3D NimbraShY;
layout(set = 4, binding = 18) uniform texture3D NimbraShZ;
layout(set = 4, binding = 19) uniform texture3D NimbraShX;
layout(set = 4, binding = 144) uniform sampler NimbraSampler;
layout(set = 4, binding = 20) uniform textureCubeArray ReflectionProbeMap;
layout(set = 4, binding = 148) uniform sampler ReflectionProbeSampler;

layout(location = 0) in vec3 InWorldPosition;
layout(location = 1) in vec3 InWorldNormal;
layout(location = 2) in vec2 InUv;
layout(location = 3) in vec4 InWorldTangent;

layout(location = 0) out vec4 OutColor;

void main()
{
	vec4 Base = texture(sampler2D(BaseColorMap, BaseColorSampler), InUv) * Draw.BaseColor;
	vec4 Probe = textureLod(samplerCubeArray(ReflectionProbeMap, ReflectionProbeSampler), vec4(InWorldNormal, 0.0), 0.0);
	ivec2 AoSize = textureSize(sampler2D(AmbientOcclusionMap, ShadowSampler), 0);
	OutColor = vec4(Base.rgb + Probe.rgb * 0.0 + vec3(float(AoSize.x) * 0.0), Base.a);
}
