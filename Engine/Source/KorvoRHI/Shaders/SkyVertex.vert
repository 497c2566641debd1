#version 450
// Full-screen triangle at depth 1 (behind everything), made from the vertex index.
layout(location = 0) out vec2 OutNdc;

void main()
{
	vec2 Corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
	OutNdc = Corner * 2.0 - 1.0;
	gl_Position = vec4(OutNdc, 1.0, 1.0);
}
