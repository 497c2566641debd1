#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"
#include "DrawInstance.glsl"
#include "WindOffset.glsl"

layout(location = 0) in vec3 InPosition;
layout(location = 3) in vec2 InUv;
layout(location = 0) out vec2 OutUv;
layout(location = 1) flat out vec4 OutBaseColor;
layout(location = 2) flat out vec4 OutEmissive;

void main()
{
	ReadDrawRecord();
	OutBaseColor = Draw.BaseColor;
	OutEmissive = Draw.Emissive;
	OutUv = InUv * Draw.Extra.yz;
	vec4 World = Draw.Model * vec4(InPosition, 1.0);
	World.xyz += GetWindOffset(World.xyz);
	gl_Position = Frame.LightViewProjection * World;
}
