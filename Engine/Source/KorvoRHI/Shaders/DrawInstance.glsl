// The draw record as per-instance attributes at locations 4 to 11 (the model matrix takes four),
// in FDraw's byte order; an instanced draw's instances read consecutive records.
layout(location = 4) in mat4 InstanceModel;
layout(location = 8) in vec4 InstanceBaseColor;
layout(location = 9) in vec4 InstanceEmissive;
layout(location = 10) in vec4 InstanceSurface;
layout(location = 11) in vec4 InstanceExtra;

void ReadDrawRecord()
{
	Draw = FDraw(InstanceModel, InstanceBaseColor, InstanceEmissive, InstanceSurface, InstanceExtra);
}
