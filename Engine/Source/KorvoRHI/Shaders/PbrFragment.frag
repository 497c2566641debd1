#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 3
#include "FrameBlock.glsl"
#include "DrawBlock.glsl"

// Material set 1.
layout(set = 1, binding = 0) uniform texture2D BaseColorMap;
layout(set = 1, binding = 128) uniform sampler BaseColorSampler;
layout(set = 1, binding = 1) uniform texture2D MetallicRoughnessMap;
layout(set = 1, binding = 129) uniform sampler MetallicRoughnessSampler;
layout(set = 1, binding = 2) uniform texture2D NormalMap;
layout(set = 1, binding = 130) uniform sampler NormalSampler;
layout(set = 1, binding = 3) uniform texture2D OcclusionMap;
layout(set = 1, binding = 131) uniform sampler OcclusionSampler;
layout(set = 1, binding = 4) uniform texture2D EmissiveMap;
layout(set = 1, binding = 132) uniform sampler EmissiveSampler;
// Environment set 2.
layout(set = 2, binding = 8) uniform textureCube IrradianceMap;
layout(set = 2, binding = 9) uniform textureCube SpecularMap;
layout(set = 2, binding = 136) uniform sampler EnvironmentSampler;
// Shadow and ambient occlusion, set 3.
layout(set = 3, binding = 12) uniform texture2D ShadowMap;
layout(set = 3, binding = 140) uniform sampler ShadowSampler;
layout(set = 3, binding = 13) uniform texture2D AmbientOcclusionMap;
layout(set = 3, binding = 14) uniform texture2D AmbientOcclusionDepthMap;
// Baked GI and reflection probes, set 4.
layout(set = 4, binding = 16) uniform texture3D NimbraShConstant;
layout(set = 4, binding = 17) uniform texture3D NimbraShY;
layout(set = 4, binding = 18) uniform texture3D NimbraShZ;
layout(set = 4, binding = 19) uniform texture3D NimbraShX;
layout(set = 4, binding = 144) uniform sampler NimbraSampler;
layout(set = 4, binding = 20) uniform textureCubeArray ReflectionProbeMap;
layout(set = 4, binding = 148) uniform sampler ReflectionProbeSampler;

layout(location = 0) in vec3 InWorldPosition;
layout(location = 1) in vec3 InWorldNormal;
layout(location = 2) in vec2 InUv;
layout(location = 3) in vec4 InWorldTangent;
layout(location = 4) flat in vec4 InBaseColor;
layout(location = 5) flat in vec4 InEmissive;
layout(location = 6) flat in vec4 InSurface;
layout(location = 7) flat in vec4 InExtra;

layout(location = 0) out vec4 OutColor;

const float Pi = 3.1415927;

float InterleavedGradientNoise(vec2 Pixel)
{
	return fract(52.982918 * fract(dot(Pixel, vec2(0.06711056, 0.00583715))));
}

float ViewDepth(float Depth)
{
	return -Frame.ProjParams.w / (Depth + Frame.ProjParams.z);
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

vec3 FresnelSchlick(float VdotH, vec3 F0)
{
	return F0 + (1.0 - F0) * pow(1.0 - VdotH, 5.0);
}

vec2 Vogel(int Index, int Count, float Rotation)
{
	float Angle = float(Index) * 2.3999631 + Rotation;
	return vec2(cos(Angle), sin(Angle)) * sqrt((float(Index) + 0.5) / float(Count));
}

// Percentage-closer soft shadow of the main light over a Vogel disc.
float GetMainLightShadow(vec3 Position, vec3 FaceNormal, float NdotL)
{
	if (Frame.EnvParams.z < 0.5)
	{
		return 1.0;
	}
	float SinTheta = sqrt(max(1.0 - NdotL * NdotL, 0.0));
	vec3 Offset = Position + FaceNormal * Frame.ShadowParams.y * (0.3 + SinTheta);
	vec3 Q = (Frame.LightViewProjection * vec4(Offset, 1.0)).xyz;
	vec2 Uv = vec2(Q.x * 0.5 + 0.5, 0.5 - Q.y * 0.5);
	if (any(lessThan(Uv, vec2(0.0))) || any(greaterThan(Uv, vec2(1.0))) || Q.z > 1.0)
	{
		return 1.0;
	}
	float Receiver = Q.z - 0.0001;
	float Softness = Frame.ShadowParams.z;
	float MinimumRadius = 1.5 * Frame.ShadowParams.x;
	float Rotation = 6.2831855 * InterleavedGradientNoise(gl_FragCoord.xy);
	float SearchRadius = clamp(Softness * Receiver, MinimumRadius, 0.06);
	float BlockerSum = 0.0;
	float BlockerCount = 0.0;
	for (int Index = 0; Index < 12; ++Index)
	{
		float Depth = texture(sampler2D(ShadowMap, ShadowSampler), Uv + Vogel(Index, 12, Rotation) * SearchRadius).r;
		if (Depth < Receiver)
		{
			BlockerSum += Depth;
			BlockerCount += 1.0;
		}
	}
	if (BlockerCount < 0.5)
	{
		return 1.0;
	}
	float FilterRadius = clamp((Receiver - BlockerSum / BlockerCount) * Softness, MinimumRadius, 0.06);
	float Lit = 0.0;
	for (int Index = 0; Index < 24; ++Index)
	{
		float Depth = texture(sampler2D(ShadowMap, ShadowSampler), Uv + Vogel(Index, 24, Rotation) * FilterRadius).r;
		Lit += Depth >= Receiver ? 1.0 : 0.0;
	}
	return Lit / 24.0;
}

// Depth-aware upsampling of the half-size occlusion image: x visibility, yzw bounce light.
vec4 GetAmbientOcclusion()
{
	if (Frame.EnvParams.w < 0.5)
	{
		return vec4(1.0, 0.0, 0.0, 0.0);
	}
	ivec2 AoSize = textureSize(sampler2D(AmbientOcclusionMap, ShadowSampler), 0);
	ivec2 DepthSize = textureSize(sampler2D(AmbientOcclusionDepthMap, ShadowSampler), 0);
	vec2 Position = (gl_FragCoord.xy - vec2(0.5)) * 0.5;
	vec2 Base = floor(Position);
	vec2 F = Position - Base;
	float Z = ViewDepth(gl_FragCoord.z);
	float Tolerance = 0.02 * abs(Z) + 0.005;
	vec4 Sum = vec4(0.0);
	float WeightSum = 0.0;
	for (int Y = 0; Y < 2; ++Y)
	{
		for (int X = 0; X < 2; ++X)
		{
			ivec2 Texel = clamp(ivec2(Base) + ivec2(X, Y), ivec2(0), AoSize - 1);
			ivec2 DepthTexel = min(Texel * 2, DepthSize - 1);
			float Depth = texelFetch(sampler2D(AmbientOcclusionDepthMap, ShadowSampler), DepthTexel, 0).r;
			float Difference = Depth >= 1.0 ? 1000.0 : abs(ViewDepth(Depth) - Z);
			Difference /= Tolerance;
			float Spatial = (X == 0 ? 1.0 - F.x : F.x) * (Y == 0 ? 1.0 - F.y : F.y);
			float Weight = Spatial * (exp(-Difference * Difference) + 0.001);
			Sum += texelFetch(sampler2D(AmbientOcclusionMap, ShadowSampler), Texel, 0) * Weight;
			WeightSum += Weight;
		}
	}
	return Sum / max(WeightSum, 0.000001);
}

// Baked GI volumes replace the environment irradiance inside their boxes.
vec3 GetGiAmbient(vec3 Position, vec3 N, vec3 Ambient)
{
	// The loops run to constants; the counts from the frame block only end them early.
	float Count = Frame.NimbraParams.x;
	for (int Index = 0; Index < 4; ++Index)
	{
		if (!(float(Index) < Count))
		{
			break;
		}
		float Spacing = Frame.NimbraMax[Index].w;
		vec3 Outside = max(Frame.NimbraOrigin[Index].xyz - Position, Position - Frame.NimbraMax[Index].xyz);
		float Coverage = clamp(1.0 - max(max(Outside.x, Outside.y), Outside.z) / (0.5 * Spacing), 0.0, 1.0);
		if (Coverage <= 0.0)
		{
			continue;
		}
		vec3 Shifted = Position + N * 0.1 * Spacing;
		vec3 Half = Frame.NimbraHalfTexel[Index].xyz;
		vec3 Local = clamp((Shifted - Frame.NimbraOrigin[Index].xyz) * Frame.NimbraInvExtent[Index].xyz + Half, Half,
		                   1.0 - Half);
		vec3 Atlas = Local * Frame.NimbraAtlasScale[Index].xyz + Frame.NimbraAtlasOffset[Index].xyz;
		vec3 C0 = textureLod(sampler3D(NimbraShConstant, NimbraSampler), Atlas, 0.0).rgb;
		vec3 Cy = textureLod(sampler3D(NimbraShY, NimbraSampler), Atlas, 0.0).rgb;
		vec3 Cz = textureLod(sampler3D(NimbraShZ, NimbraSampler), Atlas, 0.0).rgb;
		vec3 Cx = textureLod(sampler3D(NimbraShX, NimbraSampler), Atlas, 0.0).rgb;
		vec3 Irradiance = max(C0 * 0.282095 + (Cy * N.y + Cz * N.z + Cx * N.x) * 0.32573533, vec3(0.0)) *
		                  Frame.NimbraOrigin[Index].w;
		Ambient = mix(Ambient, Irradiance, Coverage);
	}
	return Ambient;
}

// Box-projected reflection probe of the draw; w is its weight.
vec4 GetProbeReflection(vec3 Position, vec3 Direction, float Roughness)
{
	int Index = (int(Draw.Extra.w) & 255) - 1;
	if (Index < 0 || Index >= int(Frame.ReflectionParams.x + 0.5))
	{
		return vec4(0.0);
	}
	vec3 BoxMin = Frame.ReflectionMin[Index].xyz;
	vec3 BoxMax = Frame.ReflectionMax[Index].xyz;
	vec3 Inside = min(Position - BoxMin, BoxMax - Position);
	vec3 Size = BoxMax - BoxMin;
	float Fade = max(0.15 * min(min(Size.x, Size.y), Size.z), 0.001);
	float Weight = clamp(min(min(Inside.x, Inside.y), Inside.z) / Fade, 0.0, 1.0);
	if (Weight <= 0.0)
	{
		return vec4(0.0);
	}
	vec3 D = Direction;
	D.x = abs(D.x) < 0.0001 ? 0.0001 : D.x;
	D.y = abs(D.y) < 0.0001 ? 0.0001 : D.y;
	D.z = abs(D.z) < 0.0001 ? 0.0001 : D.z;
	vec3 T = max((BoxMax - Position) / D, (BoxMin - Position) / D);
	float Distance = max(min(min(T.x, T.y), T.z), 0.0);
	vec3 Lookup = Position + D * Distance - Frame.ReflectionCenter[Index].xyz;
	vec3 Radiance = textureLod(samplerCubeArray(ReflectionProbeMap, ReflectionProbeSampler), vec4(Lookup, float(Index)),
	                           Roughness * Frame.ReflectionParams.y).rgb *
	                Frame.ReflectionCenter[Index].w;
	return vec4(Radiance, Weight);
}

// Jimenez et al. 2016: occlusion that accounts for light bouncing off the surface itself.
vec3 GetMultiBounce(float Ao, vec3 Albedo)
{
	vec3 K1 = 2.0404 * Albedo - 0.3324;
	vec3 K2 = -4.7951 * Albedo + 0.6417;
	vec3 K3 = 2.7552 * Albedo + 0.6903;
	return max(vec3(Ao), ((K1 * Ao + K2) * Ao + K3) * Ao);
}

vec3 GetEnvironmentBrdf(vec3 F0, float Roughness, float NdotV)
{
	vec4 R = Roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
	float A004 = min(R.x * R.x, exp2(-9.28 * NdotV)) * R.x + R.y;
	vec2 Ab = vec2(-1.04, 1.04) * A004 + R.zw;
	return F0 * Ab.x + Ab.y;
}

void main()
{
	Draw = FDraw(mat4(1.0), InBaseColor, InEmissive, InSurface, InExtra);
	if (Frame.NimbraParams.z > 2.5)
	{
		OutColor = vec4(0.9, 0.95, 1.0, 1.0);
		return;
	}
	bool bTerrain = Draw.Surface.z > 2.5;
	vec2 Uv = InUv;
	vec4 Base;
	if (bTerrain)
	{
		vec4 Weights = texture(sampler2D(EmissiveMap, EmissiveSampler), Uv * Draw.Emissive.x + vec2(0.5));
		vec3 Albedo = texture(sampler2D(BaseColorMap, BaseColorSampler), Uv * Draw.BaseColor.x).rgb * Weights.x;
		Albedo += texture(sampler2D(MetallicRoughnessMap, MetallicRoughnessSampler), Uv * Draw.BaseColor.y).rgb *
		          Weights.y;
		Albedo += texture(sampler2D(NormalMap, NormalSampler), Uv * Draw.BaseColor.z).rgb * Weights.z;
		Albedo += texture(sampler2D(OcclusionMap, OcclusionSampler), Uv * Draw.BaseColor.w).rgb * Weights.w;
		Base = vec4(Albedo, 1.0);
	}
	else
	{
		Base = Draw.BaseColor * texture(sampler2D(BaseColorMap, BaseColorSampler), Uv);
	}
	if (Draw.Surface.z > 0.5 && Draw.Surface.z < 1.5 && Base.a < Draw.Emissive.w)
	{
		discard;
	}
	float Opacity = Draw.Surface.z > 1.5 && Draw.Surface.z < 2.5 ? clamp(Base.a, 0.0, 1.0) : 1.0;
	vec4 Mr = bTerrain ? vec4(1.0) : texture(sampler2D(MetallicRoughnessMap, MetallicRoughnessSampler), Uv);
	float Metallic = clamp(Draw.Surface.x * Mr.b, 0.0, 1.0);
	float Roughness = clamp(Draw.Surface.y * Mr.g, 0.045, 1.0);
	float Alpha = Roughness * Roughness;
	float MaterialOcclusion =
		bTerrain ? 1.0 : 1.0 + Draw.Extra.x * (texture(sampler2D(OcclusionMap, OcclusionSampler), Uv).r - 1.0);
	vec3 Emissive = bTerrain ? vec3(0.0) : Draw.Emissive.xyz * texture(sampler2D(EmissiveMap, EmissiveSampler), Uv).rgb;

	vec3 FaceNormal = normalize(InWorldNormal);
	if (!gl_FrontFacing)
	{
		FaceNormal = -FaceNormal;
	}
	vec3 N = FaceNormal;
	if (!bTerrain)
	{
		vec3 Tangent = InWorldTangent.xyz - FaceNormal * dot(FaceNormal, InWorldTangent.xyz);
		if (length(Tangent) >= 0.000001)
		{
			Tangent = normalize(Tangent);
			vec3 Bitangent = cross(FaceNormal, Tangent) * InWorldTangent.w;
			vec3 Sampled = texture(sampler2D(NormalMap, NormalSampler), Uv).xyz * 2.0 - 1.0;
			Sampled.xy *= Draw.Surface.w;
			N = normalize(Tangent * Sampled.x + Bitangent * Sampled.y + FaceNormal * Sampled.z);
		}
	}

	vec3 V = normalize(Frame.CameraPosition.xyz - InWorldPosition);
	vec3 L = normalize(Frame.LightDirection.xyz);
	vec3 H = normalize(V + L);
	float NdotV = max(dot(N, V), 0.0001);
	float NdotL = max(dot(N, L), 0.0);
	float NdotH = max(dot(N, H), 0.0);
	float VdotH = max(dot(V, H), 0.0);
	vec3 DiffuseColor = Base.rgb * (1.0 - Metallic);
	vec3 F0 = mix(vec3(0.04), Base.rgb, Metallic);

	if (Frame.NimbraParams.z > 1.5)
	{
		OutColor = vec4((N * 0.5 + 0.5) * Opacity, Opacity);
		return;
	}
	if (Frame.NimbraParams.z > 0.5)
	{
		OutColor = vec4(Base.rgb * Opacity, Opacity);
		return;
	}

	vec3 F = FresnelSchlick(VdotH, F0);
	vec3 Specular = F * DistributionGgx(NdotH, Alpha) * VisibilitySmithGgx(NdotV, NdotL, Alpha);
	vec3 Diffuse = (1.0 - F) * DiffuseColor / Pi;
	float Shadow = NdotL > 0.0 ? GetMainLightShadow(InWorldPosition, FaceNormal, NdotL) : 1.0;
	vec3 DirectLight = Frame.LightRadiance.xyz * NdotL * Shadow;
	vec3 R = reflect(-V, N);

	vec4 Occlusion = GetAmbientOcclusion();
	float Ao = Occlusion.x;
	float SpecularOcclusion = clamp(pow(NdotV + Ao, exp2(-16.0 * Roughness - 1.0)) - 1.0 + Ao, 0.0, 1.0);
	vec3 EnvironmentIrradiance =
		texture(samplerCube(IrradianceMap, EnvironmentSampler), N).rgb * Frame.EnvParams.x;
	vec3 AmbientIrradiance = GetGiAmbient(InWorldPosition, N, EnvironmentIrradiance);
	if (Frame.NimbraParams.y > 0.5)
	{
		OutColor = vec4(AmbientIrradiance, 1.0);
		return;
	}
	vec3 DiffuseAmbient = (AmbientIrradiance * GetMultiBounce(Ao, DiffuseColor) + Occlusion.yzw) * DiffuseColor;
	vec3 EnvironmentRadiance =
		textureLod(samplerCube(SpecularMap, EnvironmentSampler), R, Roughness * Frame.EnvParams.y).rgb *
		Frame.EnvParams.x;
	vec4 Probe = GetProbeReflection(InWorldPosition, R, Roughness);
	vec3 Reflected = mix(EnvironmentRadiance, Probe.rgb, Probe.w);
	vec3 SpecularAmbient = Reflected * GetEnvironmentBrdf(F0, Roughness, NdotV) * SpecularOcclusion;

	vec3 LocalDiffuse = vec3(0.0);
	vec3 LocalSpecular = vec3(0.0);
	float LightCount = Frame.LocalLightCount.x + 0.5;
	for (int Index = 0; Index < 16; ++Index)
	{
		if (!(float(Index) + 1.0 <= LightCount))
		{
			break;
		}
		vec4 E0 = Frame.LocalLights[3 * Index];
		vec4 E1 = Frame.LocalLights[3 * Index + 1];
		vec4 E2 = Frame.LocalLights[3 * Index + 2];
		vec3 ToLight = E0.xyz - InWorldPosition;
		float D2 = dot(ToLight, ToLight);
		float Ratio = D2 / (E0.w * E0.w);
		if (Ratio >= 1.0)
		{
			continue;
		}
		vec3 LocalL = ToLight * inversesqrt(max(D2, 0.00000001));
		float Falloff = 1.0 - Ratio * Ratio;
		float Attenuation = 1.0 / (D2 + 1.0) * Falloff * Falloff;
		if (E2.w > 0.0)
		{
			float Cone = clamp((dot(-LocalL, E2.xyz) - E1.w) * E2.w, 0.0, 1.0);
			Attenuation *= Cone * Cone;
		}
		float LocalNdotL = max(dot(N, LocalL), 0.0);
		if (Attenuation <= 0.0 || LocalNdotL <= 0.0)
		{
			continue;
		}
		vec3 LocalH = normalize(V + LocalL);
		vec3 LocalF = FresnelSchlick(max(dot(V, LocalH), 0.0), F0);
		vec3 Radiance = E1.xyz * Attenuation * LocalNdotL;
		LocalDiffuse += (1.0 - LocalF) * DiffuseColor / Pi * Radiance;
		LocalSpecular += LocalF * DistributionGgx(max(dot(N, LocalH), 0.0), Alpha) *
		                 VisibilitySmithGgx(NdotV, LocalNdotL, Alpha) * Radiance;
	}

	vec3 DiffuseLight = Diffuse * DirectLight + DiffuseAmbient * MaterialOcclusion + LocalDiffuse;
	vec3 SpecularLight = Specular * DirectLight + SpecularAmbient * MaterialOcclusion + LocalSpecular;
	OutColor = vec4(DiffuseLight * Opacity + SpecularLight + Emissive, Opacity);
}
