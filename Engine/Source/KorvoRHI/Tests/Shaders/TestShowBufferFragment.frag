#version 450
// Shows entry (x + y * 8) of a read-only buffer as the red channel, in 1/255 steps.
layout(set = 0, binding = 0) readonly buffer FValues
{
	uint Values[];
} Values;
layout(location = 0) out vec4 OutColor;

void main()
{
	uvec2 Pixel = uvec2(gl_FragCoord.xy);
	uint Value = Values.Values[Pixel.x + Pixel.y * 8u];
	OutColor = vec4(float(Value & 255u) / 255.0, 0.0, 0.0, 1.0);
}
