#version 450
// Shows floats 4i..4i+3 of a read-only buffer in pixel i of a one-row float target.
layout(set = 0, binding = 0) readonly buffer FValues
{
	float Values[];
} Values;
layout(location = 0) out vec4 OutColor;

void main()
{
	uint Base = uint(gl_FragCoord.x) * 4u;
	OutColor = vec4(Values.Values[Base], Values.Values[Base + 1u], Values.Values[Base + 2u], Values.Values[Base + 3u]);
}
