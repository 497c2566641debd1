// Material texture lookups whose footprint stays bounded. A software anisotropic filter walks
// every texel of the footprint it derives from the coordinates of the 2x2 pixel quad, so a
// quad whose coordinates spread without bound (a pixel past the horizon of a surface seen
// edge-on gets a huge, infinite or NaN one) makes one lookup run for minutes. A quad spreading
// over more than one texture repeat per pixel shows the texture's mean anyway: it samples one
// coordinate for the whole quad, with gradients that pick the smallest mip level.
vec4 SampleBounded(texture2D Map, sampler Sampler, vec2 Uv)
{
	vec2 Dx = dFdxCoarse(Uv);
	vec2 Dy = dFdyCoarse(Uv);
	// False for NaN too; the coarse gradients are one value per quad, so the quad agrees.
	bool bBounded = all(lessThanEqual(abs(vec4(Dx, Dy)), vec4(1.0)));
	return textureGrad(sampler2D(Map, Sampler), bBounded ? Uv : vec2(0.0), bBounded ? Dx : vec2(1.0, 0.0),
	                   bBounded ? Dy : vec2(0.0, 1.0));
}
