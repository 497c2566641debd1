#version 450
// Vertex colour times the texture, for an sRGB target. ImGui's colours are meant as stored values:
// the target encodes on write, so they are decoded first and the stored bytes come out as ImGui
// made them.
#include "ImguiShading.glsl"

vec3 SrgbToLinear(vec3 Encoded)
{
	vec3 Low = Encoded / 12.92;
	vec3 High = pow((Encoded + 0.055) / 1.055, vec3(2.4));
	return mix(High, Low, lessThan(Encoded, vec3(0.04045)));
}

void main()
{
	vec4 Color = ShadeImgui();
	OutColor = vec4(SrgbToLinear(Color.rgb), Color.a);
}
