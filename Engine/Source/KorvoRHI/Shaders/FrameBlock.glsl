// Frame constants, set 0 binding 257 (register b1), std140, 1920 bytes in full. A stage
// declares the block up to the last member it reads: define KORVO_FRAME_EXTENT before the
// include as 1 (up to ScreenParams), 2 (up to CloudWind) or 3 (everything).
layout(set = 0, binding = 257, std140) uniform FFrame
{
	mat4 ViewProjection;
	mat4 InverseViewProjection;
	mat4 LightViewProjection;
	vec4 CameraPosition;
	vec4 LightDirection;
	vec4 LightRadiance;
	vec4 EnvParams;
	vec4 ShadowParams;
	vec4 ProjParams;
	vec4 ScreenParams;
#if KORVO_FRAME_EXTENT >= 2
	vec4 CloudParams;
	vec4 CloudWind;
#endif
#if KORVO_FRAME_EXTENT >= 3
	vec4 LocalLightCount;
	vec4 LocalLights[48];
	vec4 ReflectionParams;
	vec4 ReflectionCenter[8];
	vec4 ReflectionMin[8];
	vec4 ReflectionMax[8];
	vec4 NimbraParams;
	vec4 NimbraOrigin[4];
	vec4 NimbraMax[4];
	vec4 NimbraInvExtent[4];
	vec4 NimbraHalfTexel[4];
	vec4 NimbraAtlasScale[4];
	vec4 NimbraAtlasOffset[4];
#endif
} Frame;
