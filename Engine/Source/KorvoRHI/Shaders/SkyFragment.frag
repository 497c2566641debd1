#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"

layout(set = 1, binding = 10) uniform textureCube SkyMap;
layout(set = 1, binding = 136) uniform sampler EnvironmentSampler;
layout(location = 0) in vec2 InNdc;
layout(location = 0) out vec4 OutColor;

void main()
{
	vec4 Far = Frame.InverseViewProjection * vec4(InNdc, 1.0, 1.0);
	vec3 Direction = normalize(Far.xyz / Far.w - Frame.CameraPosition.xyz);
	OutColor = vec4(texture(samplerCube(SkyMap, EnvironmentSampler), Direction).rgb, 1.0);
}
