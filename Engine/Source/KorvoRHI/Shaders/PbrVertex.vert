#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"
#include "DrawInstance.glsl"
#include "WindOffset.glsl"

layout(location = 0) in vec3 InPosition;
layout(location = 1) in vec3 InNormal;
layout(location = 2) in vec4 InTangent;
layout(location = 3) in vec2 InUv;

layout(location = 0) out vec3 OutWorldPosition;
layout(location = 1) out vec3 OutWorldNormal;
layout(location = 2) out vec2 OutUv;
layout(location = 3) out vec4 OutWorldTangent;
layout(location = 4) flat out vec4 OutBaseColor;
layout(location = 5) flat out vec4 OutEmissive;
layout(location = 6) flat out vec4 OutSurface;
layout(location = 7) flat out vec4 OutExtra;

void main()
{
	ReadDrawRecord();
	OutBaseColor = Draw.BaseColor;
	OutEmissive = Draw.Emissive;
	OutSurface = Draw.Surface;
	OutExtra = Draw.Extra;
	vec4 World = Draw.Model * vec4(InPosition, 1.0);
	World.xyz += GetWindOffset(World.xyz);
	OutWorldPosition = World.xyz;
	// The normal follows the inverse transpose so that non-uniform scale keeps it perpendicular.
	OutWorldNormal = transpose(inverse(mat3(Draw.Model))) * InNormal;
	OutWorldTangent = vec4(mat3(Draw.Model) * InTangent.xyz, InTangent.w);
	OutUv = InUv * Draw.Extra.yz;
	gl_Position = Frame.ViewProjection * World;
}
