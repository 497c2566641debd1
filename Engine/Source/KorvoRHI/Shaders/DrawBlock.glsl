// The per-draw record of the surface, shadow and depth stages, 128 bytes. Vertex stages read it
// as instance attributes (DrawInstance.glsl) and hand what the fragment stage needs on as flat
// values; each stage fills Draw first.
struct FDraw
{
	mat4 Model;
	vec4 BaseColor;
	vec4 Emissive;
	vec4 Surface;
	vec4 Extra;
};

FDraw Draw;
