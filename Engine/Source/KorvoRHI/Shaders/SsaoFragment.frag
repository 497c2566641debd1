#version 450
#extension GL_GOOGLE_include_directive : require
#define KORVO_FRAME_EXTENT 1
#include "FrameBlock.glsl"

layout(set = 0, binding = 0) uniform texture2D DepthMap;
layout(set = 0, binding = 128) uniform sampler PointSampler;
layout(set = 0, binding = 1) uniform texture2D HistoryMap;
layout(set = 0, binding = 260, std140) uniform FScreen
{
	mat4 PreviousViewProjection;
	vec4 ScreenBounce;
} Screen;
layout(location = 0) out vec4 OutColor;

const float Pi = 3.1415927;
const float HalfPi = 1.5707964;

ivec2 DepthSize;

float InterleavedGradientNoise(vec2 Pixel)
{
	return fract(52.982918 * fract(dot(Pixel, vec2(0.06711056, 0.00583715))));
}

float ViewDepth(float Depth)
{
	return -Frame.ProjParams.w / (Depth + Frame.ProjParams.z);
}

float FetchDepth(ivec2 Pixel)
{
	return texelFetch(sampler2D(DepthMap, PointSampler), clamp(Pixel, ivec2(0), DepthSize - 1), 0).r;
}

vec2 GetPixelNdc(ivec2 Pixel)
{
	vec2 Uv = (vec2(clamp(Pixel, ivec2(0), DepthSize - 1)) + 0.5) / vec2(DepthSize);
	return vec2(2.0 * Uv.x - 1.0, 1.0 - 2.0 * Uv.y);
}

vec3 GetViewPosition(ivec2 Pixel, float Depth)
{
	vec2 Ndc = GetPixelNdc(Pixel);
	float Z = ViewDepth(Depth);
	return vec3(Ndc.x * -Z / Frame.ProjParams.x, Ndc.y * -Z / Frame.ProjParams.y, Z);
}

vec3 GetViewPosition(ivec2 Pixel)
{
	return GetViewPosition(Pixel, FetchDepth(Pixel));
}

// Light of the previous frame at a depth pixel, reprojected into the history image.
vec3 GetPreviousLight(ivec2 Pixel, float Depth)
{
	vec2 Ndc = GetPixelNdc(Pixel);
	vec4 World = Frame.InverseViewProjection * vec4(Ndc, Depth, 1.0);
	World /= World.w;
	vec4 Previous = Screen.PreviousViewProjection * vec4(World.xyz, 1.0);
	if (Previous.w <= 0.0)
	{
		return vec3(0.0);
	}
	vec2 PreviousUv = vec2(Previous.x / Previous.w * 0.5 + 0.5, 0.5 - Previous.y / Previous.w * 0.5);
	if (any(lessThan(PreviousUv, vec2(0.0))) || any(greaterThanEqual(PreviousUv, vec2(1.0))))
	{
		return vec3(0.0);
	}
	vec3 Light = texelFetch(sampler2D(HistoryMap, PointSampler), ivec2(PreviousUv * vec2(DepthSize)), 0).rgb;
	return min(Light, vec3(Screen.ScreenBounce.y));
}

float IntegrateArc(float H, float N, float CosN)
{
	return (CosN + 2.0 * H * sin(N) - cos(2.0 * H - N)) / 4.0;
}

// Ground-truth ambient occlusion: horizon search in three view-space slices.
void main()
{
	DepthSize = textureSize(sampler2D(DepthMap, PointSampler), 0);
	ivec2 Pixel = 2 * ivec2(gl_FragCoord.xy);
	float Depth = FetchDepth(Pixel);
	if (Depth >= 1.0)
	{
		OutColor = vec4(1.0, 0.0, 0.0, 1.0);
		return;
	}
	vec3 P = GetViewPosition(Pixel, Depth);
	vec3 Left = GetViewPosition(Pixel + ivec2(-1, 0));
	vec3 Right = GetViewPosition(Pixel + ivec2(1, 0));
	vec3 Up = GetViewPosition(Pixel + ivec2(0, -1));
	vec3 Down = GetViewPosition(Pixel + ivec2(0, 1));
	vec3 Horizontal = abs(Left.z - P.z) < abs(Right.z - P.z) ? P - Left : Right - P;
	vec3 Vertical = abs(Up.z - P.z) < abs(Down.z - P.z) ? P - Up : Down - P;
	vec3 N = normalize(cross(Horizontal, Vertical));
	if (dot(N, -P) < 0.0)
	{
		N = -N;
	}
	vec3 V = normalize(-P);
	float Radius = Frame.ScreenParams.z;
	vec2 RadiusPixels = min(Frame.ProjParams.xy * Radius * 0.5 * vec2(DepthSize) / -P.z, 0.25 * vec2(DepthSize));
	if (max(RadiusPixels.x, RadiusPixels.y) < 2.0)
	{
		OutColor = vec4(1.0, 0.0, 0.0, 1.0);
		return;
	}
	float DirectionNoise = InterleavedGradientNoise(gl_FragCoord.xy);
	float StepNoise = InterleavedGradientNoise(gl_FragCoord.xy + vec2(5.588238));
	bool bBounce = Screen.ScreenBounce.x > 0.0;

	float Visibility = 0.0;
	vec3 Bounce = vec3(0.0);
	for (int Slice = 0; Slice < 3; ++Slice)
	{
		float Phi = (float(Slice) + DirectionNoise) * Pi / 3.0;
		vec2 Omega = vec2(cos(Phi), sin(Phi));
		vec3 Direction = vec3(Omega, 0.0);
		vec3 Ortho = Direction - V * dot(Direction, V);
		vec3 Axis = normalize(cross(Ortho, V));
		vec3 ProjectedNormal = N - Axis * dot(N, Axis);
		float ProjectedLength = length(ProjectedNormal);
		if (ProjectedLength < 0.0001)
		{
			Visibility += 1.0;
			continue;
		}
		float CosN = clamp(dot(ProjectedNormal, V) / ProjectedLength, 0.0, 1.0);
		float Angle = sign(dot(Ortho, ProjectedNormal)) * acos(CosN);
		float Start0 = cos(Angle + HalfPi);
		float Start1 = cos(Angle - HalfPi);
		float Horizon0 = Start0;
		float Horizon1 = Start1;
		vec2 ScreenStep = vec2(Omega.x, -Omega.y) * RadiusPixels;
		for (int Step = 0; Step < 6; ++Step)
		{
			float Tau = (float(Step) + StepNoise) / 6.0;
			Tau *= Tau;
			vec2 Offset = ScreenStep * Tau;
			float OffsetLength = length(Offset);
			if (OffsetLength < 1.0)
			{
				Offset /= max(OffsetLength, 0.0001);
			}
			ivec2 Rounded = ivec2(round(Offset));
			for (int Side = 0; Side < 2; ++Side)
			{
				ivec2 Sample = Side == 0 ? Pixel + Rounded : Pixel - Rounded;
				float SampleDepth = FetchDepth(Sample);
				vec3 Delta = GetViewPosition(Sample, SampleDepth) - P;
				float Distance = max(length(Delta), 0.0001);
				float Falloff = clamp((Radius - Distance) / (0.6 * Radius), 0.0, 1.0);
				float Candidate = mix(Side == 0 ? Start0 : Start1, dot(Delta / Distance, V), Falloff);
				if (Side == 0)
				{
					Horizon0 = max(Horizon0, Candidate);
				}
				else
				{
					Horizon1 = max(Horizon1, Candidate);
				}
				if (bBounce && SampleDepth < 1.0)
				{
					Bounce += GetPreviousLight(Sample, SampleDepth) * Falloff *
					          clamp(dot(N, Delta / Distance), 0.0, 1.0);
				}
			}
		}
		float H1 = acos(clamp(Horizon0, -1.0, 1.0));
		float H0 = -acos(clamp(Horizon1, -1.0, 1.0));
		H1 = Angle + clamp(H1 - Angle, -HalfPi, HalfPi);
		H0 = Angle + clamp(H0 - Angle, -HalfPi, HalfPi);
		Visibility += ProjectedLength * (IntegrateArc(H0, Angle, CosN) + IntegrateArc(H1, Angle, CosN));
	}
	Visibility = clamp(Visibility / 3.0, 0.0, 1.0);
	Bounce *= Screen.ScreenBounce.x / 36.0;
	OutColor = vec4(pow(Visibility, 1.5), Bounce);
}
