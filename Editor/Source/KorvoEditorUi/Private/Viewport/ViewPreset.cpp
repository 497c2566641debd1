#include "KorvoEditorUi/Viewport/ViewPreset.h"

#include <cmath>

namespace
{
struct FViewPresetInfo
{
	const char* Name;
	glm::vec3 Direction;
};

const FViewPresetInfo ViewPresets[ViewPresetCount] = {
    {"Perspective", {0.0f, 0.0f, 0.0f}}, {"Top", {0.0f, -1.0f, 0.0f}}, {"Bottom", {0.0f, 1.0f, 0.0f}},
    {"Front", {0.0f, 0.0f, -1.0f}},      {"Back", {0.0f, 0.0f, 1.0f}}, {"Left", {1.0f, 0.0f, 0.0f}},
    {"Right", {-1.0f, 0.0f, 0.0f}},
};

bool IsKnown(EViewPreset Preset)
{
	return static_cast<unsigned>(Preset) < static_cast<unsigned>(ViewPresetCount);
}
} // namespace

const char* GetViewPresetName(EViewPreset Preset)
{
	return IsKnown(Preset) ? ViewPresets[static_cast<unsigned>(Preset)].Name : "";
}

glm::vec3 GetViewPresetDirection(EViewPreset Preset)
{
	return IsKnown(Preset) ? ViewPresets[static_cast<unsigned>(Preset)].Direction : glm::vec3(0.0f);
}

void ApplyViewPreset(FEditorCamera& Camera, EViewPreset Preset, const glm::vec3& Target, float Distance)
{
	if (Preset == EViewPreset::Perspective)
	{
		return;
	}
	glm::vec3 Direction = GetViewPresetDirection(Preset);
	// One test on the sum also rejects components whose sum overflows.
	if (!std::isfinite(Target.x + Target.y + Target.z))
	{
		return;
	}
	if (std::isfinite(Distance) && Distance > 0.0f)
	{
		Direction *= Distance;
	}
	// The eye differs from the target along one axis only, so the other two offsets are exactly +0
	// and fix the yaw of each preset.
	Camera.SetLookAt(Target - Direction, Target);
}
