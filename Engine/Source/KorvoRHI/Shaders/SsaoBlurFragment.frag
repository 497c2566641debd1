#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 1
#include "FrameBlock.glsl"

layout(set = 0, binding = 0) uniform texture2D RawMap;
layout(set = 0, binding = 128) uniform sampler PointSampler;
layout(set = 0, binding = 1) uniform texture2D DepthMap;
layout(location = 0) out vec4 OutColor;

void main()
{
	ivec2 Size = textureSize(sampler2D(RawMap, PointSampler), 0);
	vec2 Uv = (gl_FragCoord.xy) / vec2(Size);
	float Depth = texture(sampler2D(DepthMap, PointSampler), Uv).r;
	OutColor = texture(sampler2D(RawMap, PointSampler), Uv) + vec4(Depth * 0.0 + Frame.ScreenParams.z * 0.0);
}
