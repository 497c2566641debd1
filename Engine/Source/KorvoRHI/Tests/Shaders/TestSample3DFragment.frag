#version 450
layout(set = 0, binding = 0) uniform texture3D Volume;
layout(set = 0, binding = 128) uniform sampler VolumeSampler;
layout(push_constant) uniform FPush
{
	vec4 Coord;
} Push;
layout(location = 0) out vec4 OutColor;

void main()
{
	OutColor = texture(sampler3D(Volume, VolumeSampler), Push.Coord.xyz);
}
