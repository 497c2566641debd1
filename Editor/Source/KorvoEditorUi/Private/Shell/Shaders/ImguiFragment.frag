#version 450
// Vertex colour times the texture. ImGui's colours are meant as stored values: on an sRGB target,
// which encodes on write, they are decoded first so the stored bytes come out as ImGui made them.
layout(push_constant, std430) uniform FImguiPush
{
	vec4 ScaleTranslate;
	vec4 Settings;
} Push;

layout(set = 0, binding = 0) uniform texture2D Image;
layout(set = 0, binding = 128) uniform sampler ImageSampler;

layout(location = 0) in vec2 InUv;
layout(location = 1) in vec4 InColor;

layout(location = 0) out vec4 OutColor;

vec3 SrgbToLinear(vec3 Encoded)
{
	vec3 Low = Encoded / 12.92;
	vec3 High = pow((Encoded + 0.055) / 1.055, vec3(2.4));
	return mix(High, Low, lessThan(Encoded, vec3(0.04045)));
}

void main()
{
	vec4 Color = InColor * texture(sampler2D(Image, ImageSampler), InUv);
	if (Push.Settings.x > 0.5)
	{
		Color.rgb = SrgbToLinear(Color.rgb);
	}
	OutColor = Color;
}
