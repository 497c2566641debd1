#version 450
layout(set = 0, binding = 0) uniform textureCubeArray Cubes;
layout(set = 0, binding = 128) uniform sampler CubeSampler;
layout(push_constant) uniform FPush
{
	vec4 Coord;
} Push;
layout(location = 0) out vec4 OutColor;

void main()
{
	OutColor = texture(samplerCubeArray(Cubes, CubeSampler), Push.Coord);
}
