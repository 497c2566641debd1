#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "OceanBlock.glsl"

layout(location = 0) out vec3 OutWorldPosition;
layout(location = 1) out vec2 OutRest;

const vec2 Corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, 1.0), vec2(1.0, 0.0),
                                vec2(1.0, 1.0));

void main()
{
	// Six vertices per grid cell, cells row by row; no vertex buffer.
	uint Segments = max(uint(Ocean.Timing.y), 1u);
	uint Quad = uint(gl_VertexIndex) / 6u;
	vec2 Cell = vec2(float(Quad % Segments), float(Quad / Segments)) + Corners[uint(gl_VertexIndex) % 6u];
	vec2 A = Cell / float(Segments) * 2.0 - 1.0;
	// Grid lines crowd towards the centre, where the viewer usually is.
	vec2 Warped = A * (0.25 + 0.75 * abs(A));
	vec2 Rest = Ocean.Placement.xz + Warped * 0.5 * Ocean.Placement.w;

	vec2 Horizontal = vec2(0.0);
	float Vertical = 0.0;
	for (int Wave = 0; Wave < 4; ++Wave)
	{
		vec2 D = Ocean.WaveA[Wave].xy;
		float Theta = Ocean.WaveA[Wave].z * dot(D, Rest) - Ocean.WaveB[Wave].x * Ocean.Timing.x + Ocean.WaveB[Wave].z;
		float Amplitude = Ocean.WaveA[Wave].w;
		Horizontal += D * Ocean.WaveB[Wave].y * Amplitude * cos(Theta);
		Vertical += Amplitude * sin(Theta);
	}
	vec3 World = vec3(Rest.x + Horizontal.x, Ocean.Placement.y + Vertical, Rest.y + Horizontal.y);
	OutWorldPosition = World;
	OutRest = Rest;
	gl_Position = Frame.ViewProjection * vec4(World, 1.0);
}
