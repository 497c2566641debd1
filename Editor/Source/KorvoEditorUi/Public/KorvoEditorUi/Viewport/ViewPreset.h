#pragma once

// The viewport's fixed views (top, front, ...). A preset is a view direction; applying it puts the
// fly camera on the far side of a target point looking along that direction.

#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <glm/glm.hpp>

#include <cstdint>

enum class EViewPreset : std::uint8_t
{
	Perspective = 0,
	Top = 1,
	Bottom = 2,
	Front = 3,
	Back = 4,
	Left = 5,
	Right = 6,
};

inline constexpr int ViewPresetCount = 7;

// Static text; empty for values outside the enumeration.
const char* GetViewPresetName(EViewPreset Preset);
// The way the camera looks, eye toward target; (0, 0, 0) for Perspective and unknown values.
glm::vec3 GetViewPresetDirection(EViewPreset Preset);

// Perspective does nothing. Otherwise the eye goes Distance (1 when Distance is not a positive
// finite number) back from Target against the preset's direction; an unknown preset moves the eye
// onto Target and keeps the angles. A Target whose components do not sum to a finite number is
// ignored.
void ApplyViewPreset(FEditorCamera& Camera, EViewPreset Preset, const glm::vec3& Target, float Distance);
