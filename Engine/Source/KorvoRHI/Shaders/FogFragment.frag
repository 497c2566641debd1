#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"

layout(set = 1, binding = 8) uniform textureCube IrradianceMap;
layout(set = 1, binding = 136) uniform sampler EnvironmentSampler;
layout(set = 2, binding = 12) uniform texture2D ShadowMap;
layout(set = 2, binding = 140) uniform sampler ShadowSampler;
layout(set = 3, binding = 259, std140) uniform FFog
{
	vec4 Shape;
	vec4 Range;
	vec4 Color;
} Fog;
layout(set = 3, binding = 0) uniform texture2D DepthMap;
layout(set = 3, binding = 128) uniform sampler DepthSampler;
layout(location = 0) in vec2 InNdc;
layout(location = 0) out vec4 OutColor;

const int StepCount = 48;

float InterleavedGradientNoise(vec2 Pixel)
{
	return fract(52.982918 * fract(dot(Pixel, vec2(0.06711056, 0.00583715))));
}

float Density(float Height)
{
	return Fog.Shape.x * exp(clamp(-Fog.Shape.y * (Height - Fog.Shape.z), -50.0, 20.0));
}

// Henyey-Greenstein phase function.
float Phase(float CosTheta, float G)
{
	float Denominator = 1.0 + G * G - 2.0 * G * CosTheta;
	return (1.0 - G * G) / (12.566371 * pow(max(Denominator, 1e-6), 1.5));
}

// Optical depth of one step; the mean of an exponential profile is exact where both ends are positive.
float OpticalDepth(float A, float B, float Length)
{
	if (A < 1e-12 || B < 1e-12)
	{
		return (A + B) * 0.5 * Length;
	}
	float Ratio = log(A / B);
	float Mean = abs(Ratio) < 0.001 ? (A + B) * 0.5 : (A - B) / Ratio;
	return Mean * Length;
}

float SunVisibility(vec3 Position)
{
	if (Frame.EnvParams.z < 0.5)
	{
		return 1.0;
	}
	vec4 Clip = Frame.LightViewProjection * vec4(Position, 1.0);
	vec3 Q = Clip.xyz;
	vec2 Uv = vec2(Q.x * 0.5 + 0.5, 0.5 - Q.y * 0.5);
	if (any(lessThan(Uv, vec2(0.0))) || any(greaterThan(Uv, vec2(1.0))) || Q.z > 1.0)
	{
		return 1.0;
	}
	float Stored = textureLod(sampler2D(ShadowMap, ShadowSampler), Uv, 0.0).r;
	return Q.z - 0.002 > Stored ? 0.0 : 1.0;
}

void main()
{
	vec4 Far = Frame.InverseViewProjection * vec4(InNdc, 1.0, 1.0);
	vec3 Direction = normalize(Far.xyz / Far.w - Frame.CameraPosition.xyz);
	ivec2 DepthSize = textureSize(sampler2D(DepthMap, DepthSampler), 0);
	ivec2 DepthTexel = min(ivec2(gl_FragCoord.xy) * 2, DepthSize - 1);
	float Depth = texelFetch(sampler2D(DepthMap, DepthSampler), DepthTexel, 0).r;

	float SceneDistance = Fog.Range.y;
	if (Depth < 1.0)
	{
		vec4 Surface = Frame.InverseViewProjection * vec4(InNdc, Depth, 1.0);
		SceneDistance = distance(Surface.xyz / Surface.w, Frame.CameraPosition.xyz);
	}
	float Start = Fog.Range.x;
	float End = min(SceneDistance, Fog.Range.y);
	if (End <= Start)
	{
		OutColor = vec4(0.0, 0.0, 0.0, 1.0);
		return;
	}

	vec3 L = normalize(Frame.LightDirection.xyz);
	vec3 SunLight = Frame.LightRadiance.rgb * smoothstep(-0.05, 0.12, L.y) * Fog.Range.z *
	                Phase(dot(Direction, L), Fog.Shape.w);
	vec3 SkyLight =
	    texture(samplerCube(IrradianceMap, EnvironmentSampler), vec3(0.0, 1.0, 0.0)).rgb * Frame.EnvParams.x;

	float Step = (End - Start) / float(StepCount);
	float Jitter = InterleavedGradientNoise(gl_FragCoord.xy);
	float Transmittance = 1.0;
	vec3 Scattered = vec3(0.0);
	for (int Index = 0; Index < StepCount; ++Index)
	{
		float S = Start + float(Index) * Step;
		float Tau = OpticalDepth(Density(Frame.CameraPosition.y + Direction.y * S),
		                         Density(Frame.CameraPosition.y + Direction.y * (S + Step)), Step);
		float StepTransmittance = exp(-Tau);
		vec3 Point = Frame.CameraPosition.xyz + Direction * (S + Jitter * Step);
		vec3 Light = SunLight * SunVisibility(Point) + SkyLight;
		Scattered += Fog.Color.rgb * Transmittance * (1.0 - StepTransmittance) * Light;
		Transmittance *= StepTransmittance;
	}
	OutColor = vec4(Scattered, Transmittance);
}
