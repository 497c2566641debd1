#version 450
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 0) uniform texture2D HdrColor;
layout(push_constant, std430) uniform FTonemap
{
	vec4 Settings;
} Tonemap;
layout(location = 0) out vec4 OutColor;

void main()
{
	vec4 Hdr = texelFetch(HdrColor, ivec2(gl_FragCoord.xy), 0);
	OutColor = vec4(Hdr.rgb * Tonemap.Settings.x, 1.0);
}
