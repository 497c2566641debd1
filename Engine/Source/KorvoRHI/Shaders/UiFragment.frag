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

void main()
{
	OutColor = InColor * texture(sampler2D(Image, ImageSampler), InUv) + vec4(Push.Settings.x * 0.0);
}
