#version 450
// Out[i] = i * 3 + Base for the first Count entries.
layout(local_size_x = 64) in;
layout(set = 0, binding = 384) writeonly buffer FOut
{
	uint Values[];
} Out;
layout(push_constant) uniform FPush
{
	uint Count;
	uint Base;
} Push;

void main()
{
	uint Index = gl_GlobalInvocationID.x;
	if (Index < Push.Count)
	{
		Out.Values[Index] = Index * 3u + Push.Base;
	}
}
