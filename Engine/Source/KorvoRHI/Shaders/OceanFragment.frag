#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "OceanBlock.glsl"

layout(set = 1, binding = 8) uniform textureCube IrradianceMap;
layout(set = 1, binding = 9) uniform textureCube SpecularMap;
layout(set = 1, binding = 136) uniform sampler EnvironmentSampler;
layout(location = 0) in vec3 InWorldPosition;
layout(location = 1) in vec2 InRest;
layout(location = 0) out vec4 OutColor;

void main()
{
	vec3 Ambient = texture(samplerCube(IrradianceMap, EnvironmentSampler), vec3(0.0, 1.0, 0.0)).rgb;
	vec3 Sky = texture(samplerCube(SpecularMap, EnvironmentSampler), vec3(0.0, 1.0, 0.0)).rgb;
	OutColor = vec4(Ocean.DeepColor.rgb * Ambient + Sky * 0.0 + vec3(InRest, 0.0) * 0.0, 1.0);
}
