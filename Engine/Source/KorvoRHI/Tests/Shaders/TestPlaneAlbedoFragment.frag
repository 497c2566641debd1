#version 450
// The albedo of a textured horizontal plane, found by casting each pixel's ray and sampling the
// texture with its sampler: the reference picture of a surface drawn by the renderer. Alpha is
// 0 where the ray misses the square of the plane.
layout(set = 0, binding = 0) uniform texture2D Image;
layout(set = 0, binding = 128) uniform sampler ImageSampler;
layout(push_constant) uniform FPush
{
	mat4 InverseViewProjection;
	vec4 Plane;  // height, texture repeats per world unit, half side of the square
	vec4 Target; // width and height in pixels
} Push;
layout(location = 0) out vec4 OutColor;

void main()
{
	// The GPU layer's viewports turn clip-space +Y up.
	vec2 Ndc = vec2(gl_FragCoord.x / Push.Target.x * 2.0 - 1.0, 1.0 - gl_FragCoord.y / Push.Target.y * 2.0);
	vec4 Near = Push.InverseViewProjection * vec4(Ndc, 0.0, 1.0);
	vec4 Far = Push.InverseViewProjection * vec4(Ndc, 1.0, 1.0);
	vec3 Origin = Near.xyz / Near.w;
	vec3 Direction = Far.xyz / Far.w - Origin;
	float Distance = (Push.Plane.x - Origin.y) / Direction.y;
	vec3 Hit = Origin + Direction * Distance;
	// Every pixel of a quad samples, so the lookups of the pixels on the plane get their quad's derivatives.
	vec4 Albedo = texture(sampler2D(Image, ImageSampler), Hit.xz * Push.Plane.y);
	bool bOnPlane = Distance > 0.0 && all(lessThanEqual(abs(Hit.xz), vec2(Push.Plane.z)));
	OutColor = bOnPlane ? vec4(Albedo.rgb, 1.0) : vec4(0.0);
}
