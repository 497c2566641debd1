#version 450
// Vertex colour times the texture, for a target that stores what it is given. The sRGB target's
// decoding has a shader of its own (ImguiSrgbFragment) rather than a test here: a software
// rasteriser pays for a branch at every pixel of the interface.
#include "ImguiShading.glsl"

void main()
{
	OutColor = ShadeImgui();
}
