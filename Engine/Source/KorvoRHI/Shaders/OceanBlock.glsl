// Sea constants, set 2 binding 258 (register b2), std140, 208 bytes.
layout(set = 2, binding = 258, std140) uniform FOcean
{
	vec4 Placement;
	vec4 Timing;
	vec4 Look;
	vec4 WaveA[4];
	vec4 WaveB[4];
	vec4 DeepColor;
	vec4 ScatterColor;
} Ocean;
