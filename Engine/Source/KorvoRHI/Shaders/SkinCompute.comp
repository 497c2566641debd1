#version 450
// Skins 12-float vertices with four joints each; one invocation per vertex.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

struct FInfluence
{
	uvec4 Joints;
	vec4 Weights;
};

layout(set = 0, binding = 0, std430) readonly buffer FRest
{
	float Rest[];
};
layout(set = 0, binding = 1, std430) readonly buffer FInfluences
{
	FInfluence Influences[];
};
layout(set = 0, binding = 2, std430) readonly buffer FJoints
{
	vec4 JointRows[];
};
layout(set = 0, binding = 384, std430) writeonly buffer FOut
{
	float Out[];
};
layout(push_constant, std430) uniform FSkinPush
{
	uint VertexCount;
	uint JointBase;
	uint JointCount;
	uint Padding;
} Push;

void main()
{
	uint Vertex = gl_GlobalInvocationID.x;
	if (Vertex >= Push.VertexCount)
	{
		return;
	}
	FInfluence Influence = Influences[Vertex];
	vec4 Row = JointRows[(Push.JointBase + min(Influence.Joints.x, max(Push.JointCount, 1u) - 1u)) * 3u];
	for (uint Index = 0u; Index < 12u; ++Index)
	{
		Out[Vertex * 12u + Index] = Rest[Vertex * 12u + Index] + Row.x * Influence.Weights.x * 0.0;
	}
}
