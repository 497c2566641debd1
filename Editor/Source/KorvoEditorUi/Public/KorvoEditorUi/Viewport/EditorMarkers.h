#pragma once

// Markers for the scene's entities that have nothing to see in the rendered image (lights,
// cameras, the environment, sea and fog, light-probe volumes, reflection probes and sounds):
// a badge at the entity's position plus, where it helps, a light's arrow and range rings, a
// selected camera's frustum, a probe's or volume's box and a selected sound's distance rings.
// Also the viewport's show switches and menu, the ground rule for placing dropped or pasted
// things, and the mark drawn there while a drag hovers. Main thread only.

#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include <imgui.h>

#include <cstdint>
#include <string_view>
#include <vector>

class FEditorSession;

enum class EEditorMarkerKind : std::uint32_t
{
	Light = 0,
	Environment = 1,
	AudioSource = 2,
	Sea = 3,
	Fog = 4,
	Camera = 5,
	NimbraVolume = 6,
	ReflectionProbe = 7,
};

struct FEditorMarker
{
	FEntity Entity;
	EEditorMarkerKind Kind = EEditorMarkerKind::Light;
	glm::vec3 Position{0.0f};
	// Unit forward of directional and spot lights and cameras; zero for point lights; else down.
	glm::vec3 Direction{0.0f, -1.0f, 0.0f};
	// A light's range (0 for directional lights) or a sound's outer distance.
	float Range = 0.0f;
	float InnerRange = 0.0f;
	// Degrees, cameras only.
	float FieldOfView = 0.0f;
	bool bSpatial = false;
	// Full box size of probes and volumes.
	glm::vec3 Size{0.0f};
};

struct FViewportShow
{
	bool bIcons = true;
	bool bLightArrows = true;
	bool bSoundRings = true;
	bool bColliders = false;
};

ImU32 GetMarkerColor(EEditorMarkerKind Kind);
int GetMarkerIcon(EEditorMarkerKind Kind);

// One marker per marked entity with a transform, by the first matching component (directional
// light, point or spot light, camera, environment, sea, fog, reflection probe, light-probe
// volume, sound), in ascending entity id. Bad or non-finite values fall back to defaults.
std::vector<FEditorMarker> BuildEditorMarkers(const FEditorSession& Session);
// The marker BuildEditorMarkers makes for one entity; false when it gets none.
bool DescribeEditorMarker(const FRegistry& Registry, FEntity Entity, FEditorMarker& OutMarker);

// The marker within Radius pixels of Mouse (inclusive); of overlapping ones the one nearer the
// eye, unless another is more than half a pixel closer to the mouse. Null for none.
const FEditorMarker* PickEditorMarker(const std::vector<FEditorMarker>& Markers, const FViewBasis& Basis,
                                      const glm::vec2& Mouse, float Radius);

// Where a drop or paste lands: the ground (y = 0) under the mouse when it lies ahead within
// MaxDistance, else DefaultDistance along the view ray.
glm::vec3 ComputeDropPosition(const FViewBasis& Basis, const glm::vec2& Mouse, float DefaultDistance,
                              float MaxDistance);

// Draws what the markers (in ascending entity id) show in this view, one badge and one arrow or
// box per layout cell at most (see MarkerLayout.h), so the cost follows the screen however many
// markers there are.
void DrawViewportMarkers(ImDrawList* List, const std::vector<FEditorMarker>& Markers, const FViewBasis& Basis,
                         const ImVec2& Origin, FEntity Selected, const FViewportShow& Show);
// One marker: its extras (a light's arrow and, selected, its range rings; a probe's or volume's
// box; a selected camera's frustum or spatial sound's rings) as the switches allow, then its badge:
// the kind's picture where the atlas holds it, else (and for the selected one) shapes.
void DrawEditorMarker(ImDrawList* List, const FEditorMarker& Marker, const FViewBasis& Basis, const ImVec2& Origin,
                      bool bSelected, const FViewportShow& Show, bool bBadge, bool bExtras);
// A badge as shapes: a dark disc, a ring (the accent's when selected) and the kind's icon, for a
// badge of Scale times the screen size; the pictures of MarkerBadges.h are painted from it.
void DrawMarkerBadge(ImDrawList* List, EEditorMarkerKind Kind, const ImVec2& Centre, float Scale, bool bSelected);
void DrawDropPreview(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const glm::vec3& Position,
                     std::string_view Label);
// The "##show" button and its popup of four check boxes.
void DrawShowMenu(FViewportShow& Show);
