#version 450
// One triangle covering the target, made from the vertex index alone.
void main()
{
	vec2 Corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
	gl_Position = vec4(Corner * 2.0 - 1.0, 0.0, 1.0);
}
