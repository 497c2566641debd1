// Foliage sway from the packed draw flags (bits 8-15 level, 16-23 reference height in tenths),
// added to the world position before projection. Needs the frame block up to CloudWind.
vec3 GetWindOffset(vec3 WorldPosition)
{
	uint Flags = uint(Draw.Extra.w);
	float Level = float((Flags >> 8u) & 255u);
	if (Level == 0.0)
	{
		return vec3(0.0);
	}
	float Reference = float(max(Flags >> 16u, 1u)) * 0.1;
	vec3 Foot = Draw.Model[3].xyz;
	float Height = max(WorldPosition.y - Foot.y, 0.0) / Reference;
	float Weight = min(Height * Height, 4.0);
	float Angle = 2.0 * Frame.CloudParams.x + 0.37 * Foot.x + 0.53 * Foot.z;
	float Swing = 0.7 * sin(Angle) + 0.3 * sin(2.3 * Angle + 1.7);
	return vec3(Frame.CloudWind.x, 0.0, Frame.CloudWind.y) * (Level * 0.002 * Reference * Weight * Swing);
}
