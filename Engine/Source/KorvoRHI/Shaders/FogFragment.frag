#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"

layout(set = 1, binding = 8) uniform textureCube IrradianceMap;
layout(set = 1, binding = 136) uniform sampler EnvironmentSampler;
layout(set = 2, binding = 12) uniform texture2D ShadowMap;
layout(set = 2, binding = 140) uniform sampler ShadowSampler;
layout(set = 3, binding = 259, std140) uniform FFog
{
	vec4 Shape;
	vec4 Range;
	vec4 Color;
} Fog;
layout(set = 3, binding = 0) uniform texture2D DepthMap;
layout(set = 3, binding = 128) uniform sampler DepthSampler;
layout(location = 0) in vec2 InNdc;
layout(location = 0) out vec4 OutColor;

void main()
{
	ivec2 Size = textureSize(sampler2D(DepthMap, DepthSampler), 0);
	float Depth = texture(sampler2D(DepthMap, DepthSampler), InNdc * 0.5 + 0.5).r;
	float Shadow = texture(sampler2D(ShadowMap, ShadowSampler), vec2(0.5)).r;
	vec3 Ambient = texture(samplerCube(IrradianceMap, EnvironmentSampler), vec3(0.0, 1.0, 0.0)).rgb;
	OutColor = vec4(Fog.Color.rgb * Ambient * 0.0 + vec3(Depth * Shadow * float(Size.x) * 0.0), 1.0);
}
