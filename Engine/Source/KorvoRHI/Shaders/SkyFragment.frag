#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"

layout(set = 1, binding = 10) uniform textureCube SkyMap;
layout(set = 1, binding = 136) uniform sampler EnvironmentSampler;
layout(location = 0) in vec2 InNdc;
layout(location = 0) out vec4 OutColor;

float Hash(vec2 P)
{
	P = fract(P * vec2(123.34, 456.21));
	P += dot(P, P + vec2(45.32));
	return fract(P.x * P.y);
}

float ValueNoise(vec2 P)
{
	vec2 Cell = floor(P);
	vec2 F = fract(P);
	F = F * F * (3.0 - 2.0 * F);
	float A = Hash(Cell);
	float B = Hash(Cell + vec2(1.0, 0.0));
	float C = Hash(Cell + vec2(0.0, 1.0));
	float D = Hash(Cell + vec2(1.0, 1.0));
	return mix(mix(A, B, F.x), mix(C, D, F.x), F.y);
}

float Fbm(vec2 P)
{
	float Sum = 0.0;
	float Amplitude = 0.5;
	for (int Octave = 0; Octave < 5; ++Octave)
	{
		Sum += Amplitude * ValueNoise(P);
		Amplitude *= 0.5;
		P = vec2(1.6 * P.x - 1.2 * P.y, 1.2 * P.x + 1.6 * P.y);
	}
	return Sum;
}

float Cloud(vec2 P, float Coverage)
{
	float Threshold = mix(0.78, 0.3, Coverage);
	return smoothstep(Threshold, Threshold + 0.28, Fbm(P)) * Frame.CloudParams.z;
}

void main()
{
	vec4 Far = Frame.InverseViewProjection * vec4(InNdc, 1.0, 1.0);
	vec3 Direction = normalize(Far.xyz / Far.w - Frame.CameraPosition.xyz);
	vec3 Color = texture(samplerCube(SkyMap, EnvironmentSampler), Direction).rgb;
	if (Frame.CloudWind.z > 0.5)
	{
		vec3 L = normalize(Frame.LightDirection.xyz);
		float Disc = smoothstep(0.999928, 0.9999388, dot(Direction, L)) * smoothstep(-0.02, 0.02, Direction.y);
		Color += Frame.LightRadiance.rgb * 12.0 * Disc;
		float Coverage = Frame.CloudParams.y;
		if (Coverage > 0.001 && Direction.y > 0.0)
		{
			vec2 P = Direction.xz / max(Direction.y, 0.03) * 0.55 +
			         Frame.CloudWind.xy * (Frame.CloudParams.x * Frame.CloudParams.w * 0.015);
			float Amount = Cloud(P, Coverage);
			float Toward = Cloud(P + normalize(L.xz + vec2(0.0001, 0.0)) * 0.12, Coverage);
			float Lit = clamp(0.65 + (Amount - Toward) * 2.5, 0.0, 1.0);
			vec3 Ambient = textureLod(samplerCube(SkyMap, EnvironmentSampler), Direction, 5.0).rgb;
			vec3 Radiance = Frame.LightRadiance.rgb;
			vec3 SunTint = Radiance / max(max(max(Radiance.r, Radiance.g), Radiance.b), 0.001);
			float Daylight = clamp(L.y * 4.0 + 0.15, 0.0, 1.0);
			vec3 Shade = Ambient * 0.8 + 0.05 * Daylight;
			vec3 Sunlit = SunTint * 1.1 * Daylight + Ambient * 0.4;
			vec3 CloudColor = mix(Shade, Sunlit, Lit);
			Color = mix(Color, CloudColor, clamp(Amount, 0.0, 0.95) * smoothstep(0.0, 0.22, Direction.y));
		}
	}
	OutColor = vec4(Color * Frame.EnvParams.x, 1.0);
}
