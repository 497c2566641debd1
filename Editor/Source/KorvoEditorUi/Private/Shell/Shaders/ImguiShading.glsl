// What both of the ImGui renderer's pixel shaders read: the vertex colour and the texture.
layout(set = 0, binding = 0) uniform texture2D Image;
layout(set = 0, binding = 128) uniform sampler ImageSampler;

layout(location = 0) in vec2 InUv;
layout(location = 1) in vec4 InColor;

layout(location = 0) out vec4 OutColor;

vec4 ShadeImgui()
{
	return InColor * texture(sampler2D(Image, ImageSampler), InUv);
}
