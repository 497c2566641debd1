#pragma once

// The scene's camera: which Transform + Camera entity is the main one (its Camera's Main
// flag, else the first), its sanitised record, and how it becomes the render camera. The
// choice lives only in the components' flags, so it is saved with the scene. Main thread.

#include "KorvoCore/Camera.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"

#include <glm/vec3.hpp>

#include <optional>

struct FSceneCamera
{
	glm::vec3 Position{0.0f};
	glm::vec3 Forward{0.0f, 0.0f, -1.0f}; // unit view direction
	float FieldOfView = 60.0f;            // degrees, 1..170
	float Near = 0.1f;                    // 0.01..1000
	float Far = 1000.0f;                  // Near + 0.1..100000
};

FSceneCamera MakeSceneCamera(const FTransformComponent& Transform, const FCameraComponent& Camera);

// The first main camera, else the first camera, else the null entity; only entities that
// also have a Transform count.
FEntity FindMainCameraEntity(FRegistry& Registry);

// Empty when the scene has no camera.
std::optional<FSceneCamera> FindSceneCamera(FRegistry& Registry);

// False, changing nothing, when the entity is dead or has no Camera; otherwise it becomes
// the only main camera.
bool SetMainCamera(FRegistry& Registry, FEntity Entity);

// Leaves the camera's Up as it was, so the entity's roll has no effect.
void ApplySceneCamera(const FSceneCamera& Scene, FCamera& Camera);
