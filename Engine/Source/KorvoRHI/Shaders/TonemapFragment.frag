#version 450
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 0) uniform texture2D HdrColor;
layout(push_constant, std430) uniform FTonemap
{
	vec4 Settings;
} Tonemap;
layout(location = 0) out vec4 OutColor;

// Narkowicz's fit of the ACES filmic curve.
vec3 ApplyAcesFilm(vec3 Hdr)
{
	return clamp(Hdr * (2.51 * Hdr + 0.03) / (Hdr * (2.43 * Hdr + 0.59) + 0.14), 0.0, 1.0);
}

vec3 EncodeSrgb(vec3 Linear)
{
	vec3 Low = Linear * 12.92;
	vec3 High = 1.055 * pow(Linear, vec3(0.41666666)) - 0.055;
	return mix(High, Low, lessThan(Linear, vec3(0.0031308)));
}

void main()
{
	vec3 Hdr = max(texelFetch(HdrColor, ivec2(gl_FragCoord.xy), 0).rgb, vec3(0.0)) * Tonemap.Settings.x;
	vec3 Color = ApplyAcesFilm(Hdr);
	if (Tonemap.Settings.y > 0.5)
	{
		Color = EncodeSrgb(Color);
	}
	OutColor = vec4(Color, 1.0);
}
