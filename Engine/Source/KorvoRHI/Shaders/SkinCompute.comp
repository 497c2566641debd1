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

vec3 MoveDirection(vec4 R0, vec4 R1, vec4 R2, vec3 Direction)
{
	vec3 Moved = vec3(dot(R0.xyz, Direction), dot(R1.xyz, Direction), dot(R2.xyz, Direction));
	float Length = length(Moved);
	return Length > 0.000001 ? Moved / Length : Direction;
}

void main()
{
	uint Vertex = gl_GlobalInvocationID.x;
	if (Vertex >= Push.VertexCount)
	{
		return;
	}
	uint Base = 12u * Vertex;
	vec3 Position = vec3(Rest[Base], Rest[Base + 1u], Rest[Base + 2u]);
	vec3 Normal = vec3(Rest[Base + 3u], Rest[Base + 4u], Rest[Base + 5u]);
	vec4 Tangent = vec4(Rest[Base + 6u], Rest[Base + 7u], Rest[Base + 8u], Rest[Base + 9u]);
	FInfluence Influence = Influences[Vertex];
	vec4 R0 = vec4(0.0);
	vec4 R1 = vec4(0.0);
	vec4 R2 = vec4(0.0);
	for (int Slot = 0; Slot < 4; ++Slot)
	{
		float Weight = Influence.Weights[Slot];
		if (Weight == 0.0)
		{
			continue;
		}
		uint Joint = Influence.Joints[Slot];
		if (Joint < Push.JointCount)
		{
			uint Row = 3u * (Push.JointBase + Joint);
			R0 += JointRows[Row] * Weight;
			R1 += JointRows[Row + 1u] * Weight;
			R2 += JointRows[Row + 2u] * Weight;
		}
		else
		{
			// An index past the joints of the draw acts as the identity.
			R0 += vec4(1.0, 0.0, 0.0, 0.0) * Weight;
			R1 += vec4(0.0, 1.0, 0.0, 0.0) * Weight;
			R2 += vec4(0.0, 0.0, 1.0, 0.0) * Weight;
		}
	}
	vec3 Skinned = vec3(dot(R0.xyz, Position) + R0.w, dot(R1.xyz, Position) + R1.w, dot(R2.xyz, Position) + R2.w);
	vec3 MovedNormal = MoveDirection(R0, R1, R2, Normal);
	vec3 MovedTangent = MoveDirection(R0, R1, R2, Tangent.xyz);
	Out[Base] = Skinned.x;
	Out[Base + 1u] = Skinned.y;
	Out[Base + 2u] = Skinned.z;
	Out[Base + 3u] = MovedNormal.x;
	Out[Base + 4u] = MovedNormal.y;
	Out[Base + 5u] = MovedNormal.z;
	Out[Base + 6u] = MovedTangent.x;
	Out[Base + 7u] = MovedTangent.y;
	Out[Base + 8u] = MovedTangent.z;
	Out[Base + 9u] = Tangent.w;
	Out[Base + 10u] = Rest[Base + 10u];
	Out[Base + 11u] = Rest[Base + 11u];
}
