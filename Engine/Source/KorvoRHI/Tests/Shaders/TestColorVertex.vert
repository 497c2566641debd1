#version 450
// Clip-space position and colour straight from the vertex buffer.
layout(location = 0) in vec3 InPosition;
layout(location = 1) in vec4 InColor;
layout(location = 0) out vec4 OutColor;

void main()
{
	OutColor = InColor;
	gl_Position = vec4(InPosition, 1.0);
}
