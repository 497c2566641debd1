#version 450
// Colour from a constant buffer in register b0.
layout(set = 0, binding = 256) uniform FColorBlock
{
	vec4 Color;
} Block;
layout(location = 0) out vec4 OutColor;

void main()
{
	OutColor = Block.Color;
}
