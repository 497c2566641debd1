#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"
#include "DrawInstance.glsl"
#include "WindOffset.glsl"

layout(location = 0) in vec3 InPosition;

void main()
{
	ReadDrawRecord();
	vec4 World = Draw.Model * vec4(InPosition, 1.0);
	World.xyz += GetWindOffset(World.xyz);
	gl_Position = Frame.ViewProjection * World;
}
