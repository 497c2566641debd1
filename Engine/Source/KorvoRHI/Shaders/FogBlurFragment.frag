#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 1
#include "FrameBlock.glsl"

layout(set = 0, binding = 0) uniform texture2D FogMap;
layout(set = 0, binding = 128) uniform sampler PointSampler;
layout(set = 0, binding = 1) uniform texture2D DepthMap;
layout(location = 0) out vec4 OutColor;

float ViewDepth(float Depth)
{
	return -Frame.ProjParams.w / (Depth + Frame.ProjParams.z);
}

void main()
{
	ivec2 Pixel = ivec2(gl_FragCoord.xy);
	ivec2 DepthSize = textureSize(sampler2D(DepthMap, PointSampler), 0);
	ivec2 FogSize = textureSize(sampler2D(FogMap, PointSampler), 0);
	float Depth = texelFetch(sampler2D(DepthMap, PointSampler), Pixel, 0).r;
	bool bSky = Depth >= 1.0;
	float Z = bSky ? 0.0 : ViewDepth(Depth);
	float Tolerance = 0.05 * abs(Z) + 0.01;

	vec2 Position = (gl_FragCoord.xy - vec2(0.5)) * 0.5;
	vec2 Base = floor(Position);
	vec4 Sum = vec4(0.0);
	float WeightSum = 0.0;
	for (int Y = -1; Y <= 2; ++Y)
	{
		for (int X = -1; X <= 2; ++X)
		{
			vec2 Texel = Base + vec2(X, Y);
			ivec2 FogTexel = clamp(ivec2(Texel), ivec2(0), FogSize - 1);
			float TexelDepth = texelFetch(sampler2D(DepthMap, PointSampler), min(FogTexel * 2, DepthSize - 1), 0).r;
			if ((TexelDepth >= 1.0) != bSky)
			{
				continue;
			}
			vec2 Offset = Texel - Position;
			float Weight = exp(-dot(Offset, Offset) * 0.6);
			if (!bSky)
			{
				Weight *= max(1.0 - abs(ViewDepth(TexelDepth) - Z) / Tolerance, 0.0);
			}
			Sum += texelFetch(sampler2D(FogMap, PointSampler), FogTexel, 0) * Weight;
			WeightSum += Weight;
		}
	}
	if (WeightSum > 0.0001)
	{
		OutColor = Sum / WeightSum;
	}
	else
	{
		OutColor = texelFetch(sampler2D(FogMap, PointSampler), clamp(Pixel / 2, ivec2(0), FogSize - 1), 0);
	}
}
