#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"

layout(location = 0) in vec3 InPosition;

void main()
{
	gl_Position = Frame.ViewProjection * (Draw.Model * vec4(InPosition, 1.0));
}
