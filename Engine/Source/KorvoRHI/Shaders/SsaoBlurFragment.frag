#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 1
#include "FrameBlock.glsl"

layout(set = 0, binding = 0) uniform texture2D RawMap;
layout(set = 0, binding = 128) uniform sampler PointSampler;
layout(set = 0, binding = 1) uniform texture2D DepthMap;
layout(location = 0) out vec4 OutColor;

float ViewDepth(float Depth)
{
	return -Frame.ProjParams.w / (Depth + Frame.ProjParams.z);
}

// Depth-aware 5 x 5 filter of the raw occlusion; the intensity fades visibility toward 1.
void main()
{
	ivec2 RawSize = textureSize(sampler2D(RawMap, PointSampler), 0);
	ivec2 DepthSize = textureSize(sampler2D(DepthMap, PointSampler), 0);
	ivec2 Pixel = ivec2(gl_FragCoord.xy);
	float Centre = texelFetch(sampler2D(DepthMap, PointSampler), min(2 * Pixel, DepthSize - 1), 0).r;
	if (Centre >= 1.0)
	{
		OutColor = vec4(1.0, 0.0, 0.0, 1.0);
		return;
	}
	float Z = ViewDepth(Centre);
	float Tolerance = 0.02 * abs(Z) + 0.005;
	vec4 Sum = vec4(0.0);
	float WeightSum = 0.0;
	for (int Y = -2; Y <= 2; ++Y)
	{
		for (int X = -2; X <= 2; ++X)
		{
			ivec2 Texel = clamp(Pixel + ivec2(X, Y), ivec2(0), RawSize - 1);
			float Depth = texelFetch(sampler2D(DepthMap, PointSampler), min(2 * Texel, DepthSize - 1), 0).r;
			if (Depth >= 1.0)
			{
				continue;
			}
			float Weight = max(1.0 - abs(ViewDepth(Depth) - Z) / Tolerance, 0.0);
			Sum += texelFetch(sampler2D(RawMap, PointSampler), Texel, 0) * Weight;
			WeightSum += Weight;
		}
	}
	vec4 Average = WeightSum > 0.0 ? Sum / WeightSum : vec4(1.0, 0.0, 0.0, 0.0);
	OutColor = vec4(mix(1.0, Average.x, clamp(Frame.ScreenParams.w, 0.0, 1.0)), Average.yzw);
}
