#version 450
// Full-screen triangle at depth 0, made from the vertex index.
void main()
{
	vec2 Corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
	gl_Position = vec4(Corner * 2.0 - 1.0, 0.0, 1.0);
}
