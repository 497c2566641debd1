#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "OceanBlock.glsl"

layout(location = 0) out vec3 OutWorldPosition;
layout(location = 1) out vec2 OutRest;

void main()
{
	// Six vertices per grid cell, cells row by row.
	uint Segments = uint(Ocean.Timing.y);
	uint Cell = uint(gl_VertexIndex) / 6u;
	vec2 Grid = vec2(float(Cell % max(Segments, 1u)), float(Cell / max(Segments, 1u))) / max(Ocean.Timing.y, 1.0);
	OutRest = Ocean.Placement.xz + (Grid - 0.5) * Ocean.Placement.w;
	OutWorldPosition = vec3(OutRest.x, Ocean.Placement.y, OutRest.y);
	gl_Position = Frame.ViewProjection * vec4(OutWorldPosition, 1.0);
}
