#version 450
layout(push_constant, std430) uniform FUiPush
{
	vec4 ScaleTranslate;
	vec4 Settings;
} Push;
layout(set = 0, binding = 0) uniform texture2D Image;
layout(set = 0, binding = 128) uniform sampler ImageSampler;
layout(location = 0) in vec2 InUv;
layout(location = 1) in vec4 InColor;
layout(location = 0) out vec4 OutColor;

// Screen colours are authored in sRGB; an sRGB target encodes on write, so decode first.
vec3 SrgbToLinear(vec3 Value)
{
	return mix(pow((Value + 0.055) / 1.055, vec3(2.4)), Value / 12.92, lessThan(Value, vec3(0.04045)));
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
