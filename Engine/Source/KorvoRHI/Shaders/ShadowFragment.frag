#version 450
#extension GL_GOOGLE_include_directive : require
#include "DrawBlock.glsl"

// Cut-out surfaces only: depth is written where the base colour's alpha passes.
layout(set = 1, binding = 0) uniform texture2D BaseColorMap;
layout(set = 1, binding = 128) uniform sampler BaseColorSampler;
layout(location = 0) in vec2 InUv;
layout(location = 1) flat in vec4 InBaseColor;
layout(location = 2) flat in vec4 InEmissive;

void main()
{
	Draw = FDraw(mat4(1.0), InBaseColor, InEmissive, vec4(0.0), vec4(0.0));
	if (texture(sampler2D(BaseColorMap, BaseColorSampler), InUv).a * Draw.BaseColor.a < Draw.Emissive.w)
	{
		discard;
	}
}
