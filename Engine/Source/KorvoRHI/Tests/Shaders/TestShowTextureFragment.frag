#version 450
// Shows the red channel of texel (x, y) of a texture as grey.
layout(set = 0, binding = 0) uniform texture2D Image;
layout(set = 0, binding = 128) uniform sampler ImageSampler;
layout(location = 0) out vec4 OutColor;

void main()
{
	float Value = texelFetch(sampler2D(Image, ImageSampler), ivec2(gl_FragCoord.xy), 0).r;
	OutColor = vec4(Value, Value, Value, 1.0);
}
