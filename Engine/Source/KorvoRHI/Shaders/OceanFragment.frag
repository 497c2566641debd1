#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 2
#include "FrameBlock.glsl"
#include "OceanBlock.glsl"

layout(set = 1, binding = 8) uniform textureCube IrradianceMap;
layout(set = 1, binding = 9) uniform textureCube SpecularMap;
layout(set = 1, binding = 136) uniform sampler EnvironmentSampler;
layout(location = 0) in vec3 InWorldPosition;
layout(location = 1) in vec2 InRest;
layout(location = 0) out vec4 OutColor;

const float Pi = 3.1415927;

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

float DistributionGgx(float NdotH, float Alpha)
{
	float A2 = Alpha * Alpha;
	float D = NdotH * NdotH * (A2 - 1.0) + 1.0;
	return A2 / (Pi * D * D);
}

float VisibilitySmithGgx(float NdotV, float NdotL, float Alpha)
{
	float A2 = Alpha * Alpha;
	float Gv = NdotL * sqrt(NdotV * NdotV * (1.0 - A2) + A2);
	float Gl = NdotV * sqrt(NdotL * NdotL * (1.0 - A2) + A2);
	return 0.5 / max(Gv + Gl, 0.00001);
}

// Three small deep-water ripples that break up the large waves' normals.
vec2 RippleSlope(vec2 P, float Time)
{
	const float K[3] = float[3](2.0, 3.7, 7.0);
	const vec2 D[3] = vec2[3](vec2(0.8, 0.6), vec2(-0.5, 0.866), vec2(0.97, -0.26));
	const float A[3] = float[3](0.05, 0.035, 0.025);
	vec2 Slope = vec2(0.0);
	for (int Index = 0; Index < 3; ++Index)
	{
		Slope += D[Index] * A[Index] *
		         cos(K[Index] * dot(D[Index], P) - sqrt(9.81 * K[Index]) * Time + 2.1 * float(Index));
	}
	return Slope;
}

void main()
{
	vec2 Rest = InRest;
	float Sx = 0.0;
	float Sz = 0.0;
	float Pinch = 0.0;
	float Jxx = 0.0;
	float Jzz = 0.0;
	float Jxz = 0.0;
	for (int Wave = 0; Wave < 4; ++Wave)
	{
		vec2 D = Ocean.WaveA[Wave].xy;
		float K = Ocean.WaveA[Wave].z;
		float Amplitude = Ocean.WaveA[Wave].w;
		float Theta = K * dot(D, Rest) - Ocean.WaveB[Wave].x * Ocean.Timing.x + Ocean.WaveB[Wave].z;
		float Slope = K * Amplitude;
		Sx -= D.x * Slope * cos(Theta);
		Sz -= D.y * Slope * cos(Theta);
		float Squeeze = Ocean.WaveB[Wave].y * Slope * sin(Theta);
		Pinch += Squeeze;
		Jxx += Squeeze * D.x * D.x;
		Jzz += Squeeze * D.y * D.y;
		Jxz += Squeeze * D.x * D.y;
	}
	float Fold = 1.0 - ((1.0 - Jxx) * (1.0 - Jzz) - Jxz * Jxz);

	vec3 ToCamera = Frame.CameraPosition.xyz - InWorldPosition;
	float Distance = length(ToCamera);
	vec3 V = ToCamera / max(Distance, 0.0001);
	vec2 Ripples = RippleSlope(Rest, Ocean.Timing.x) / (1.0 + Distance * 0.02);
	vec3 N = normalize(vec3(Sx - Ripples.x, 1.0 - Pinch, Sz - Ripples.y));
	if (dot(N, V) < 0.0)
	{
		N = -N;
	}

	float NdotV = max(dot(N, V), 0.001);
	vec3 L = normalize(Frame.LightDirection.xyz);
	vec3 Sun = Frame.LightRadiance.rgb * smoothstep(-0.05, 0.12, L.y);
	float NdotL = max(dot(N, L), 0.0);
	float Intensity = Frame.EnvParams.x;
	float Roughness = clamp(0.1 + Distance * 0.0004, 0.1, 0.45);
	float Fresnel = 0.02 + 0.98 * pow(1.0 - NdotV, 5.0);

	vec3 Mirror = reflect(-V, N);
	Mirror.y = abs(Mirror.y);
	vec3 Reflection = textureLod(samplerCube(SpecularMap, EnvironmentSampler), Mirror, Roughness * Frame.EnvParams.y).rgb *
	                  Intensity;
	vec3 Irradiance = texture(samplerCube(IrradianceMap, EnvironmentSampler), vec3(0.0, 1.0, 0.0)).rgb * Intensity;
	vec3 Incoming = Irradiance + Sun * NdotL / Pi;

	float Crest = clamp(0.5 + 0.5 * (InWorldPosition.y - Ocean.Placement.y) / max(Ocean.Look.w, 0.01), 0.0, 1.0);
	vec3 Body = Ocean.DeepColor.rgb * Incoming + Ocean.ScatterColor.rgb * Incoming * Crest * Crest * 1.5;

	vec3 H = normalize(L + V);
	float Alpha = Roughness * Roughness;
	vec3 Glint = Sun * DistributionGgx(max(dot(N, H), 0.0), Alpha) * VisibilitySmithGgx(NdotV, NdotL, Alpha) *
	             (0.02 + 0.98 * pow(1.0 - max(dot(H, V), 0.0), 5.0)) * NdotL;

	vec3 Colour = Body * (1.0 - Fresnel) + Reflection * Fresnel + Glint;
	if (Ocean.Look.x > 0.0)
	{
		float Squeezed = smoothstep(Ocean.Look.y, Ocean.Look.y + Ocean.Look.z, Fold);
		float Breakup = 0.4 + 1.2 * ValueNoise(Rest * 0.9 + Ocean.WaveA[0].xy * Ocean.Timing.x * 0.3);
		float Foam = clamp(Squeezed * Breakup, 0.0, 1.0);
		Colour = mix(Colour, vec3(0.92, 0.95, 0.97) * Incoming * 0.9, Foam);
	}
	OutColor = vec4(Colour, 1.0);
}
