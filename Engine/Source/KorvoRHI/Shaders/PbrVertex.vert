#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"

layout(location = 0) in vec3 InPosition;
layout(location = 1) in vec3 InNormal;
layout(location = 2) in vec4 InTangent;
layout(location = 3) in vec2 InUv;

layout(location = 0) out vec3 OutWorldPosition;
layout(location = 1) out vec3 OutWorldNormal;
layout(location = 2) out vec2 OutUv;
layout(location = 3) out vec4 OutWorldTangent;

void main()
{
	vec4 World = Draw.Model * vec4(InPosition, 1.0);
	OutWorldPosition = World.xyz;
	OutWorldNormal = mat3(Draw.Model) * InNormal;
	OutUv = InUv;
	OutWorldTangent = vec4(mat3(Draw.Model) * InTangent.xyz, InTangent.w);
	gl_Position = Frame.ViewProjection * World;
}
