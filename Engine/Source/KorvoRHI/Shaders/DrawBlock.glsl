// Per-draw push constants of the surface, shadow and depth stages, 128 bytes.
layout(push_constant, std430) uniform FDraw
{
	mat4 Model;
	vec4 BaseColor;
	vec4 Emissive;
	vec4 Surface;
	vec4 Extra;
} Draw;
