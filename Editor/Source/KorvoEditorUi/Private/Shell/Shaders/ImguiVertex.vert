#version 450
// Dear ImGui vertices: positions in ImGui units mapped to clip space by the push constants.
layout(push_constant, std430) uniform FImguiPush
{
	vec4 ScaleTranslate;
} Push;

layout(location = 0) in vec2 InPosition;
layout(location = 1) in vec2 InUv;
layout(location = 2) in vec4 InColor;

layout(location = 0) out vec2 OutUv;
layout(location = 1) out vec4 OutColor;

void main()
{
	OutUv = InUv;
	OutColor = InColor;
	gl_Position = vec4(InPosition * Push.ScaleTranslate.xy + Push.ScaleTranslate.zw, 0.0, 1.0);
}
