#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 1
#include "FrameBlock.glsl"

layout(set = 0, binding = 0) uniform texture2D DepthMap;
layout(set = 0, binding = 128) uniform sampler PointSampler;
layout(set = 0, binding = 1) uniform texture2D HistoryMap;
layout(set = 0, binding = 260, std140) uniform FScreen
{
	mat4 PreviousViewProjection;
	vec4 ScreenBounce;
} Screen;
layout(location = 0) out vec4 OutColor;

void main()
{
	vec2 Uv = gl_FragCoord.xy * Frame.ScreenParams.xy * 2.0;
	float Depth = texture(sampler2D(DepthMap, PointSampler), Uv).r;
	vec3 History = texture(sampler2D(HistoryMap, PointSampler), Uv).rgb * Screen.ScreenBounce.x;
	ivec2 Size = textureSize(sampler2D(DepthMap, PointSampler), 0);
	OutColor = vec4(1.0, History * 0.0 + vec3(Depth * 0.0 + float(Size.x) * 0.0));
}
