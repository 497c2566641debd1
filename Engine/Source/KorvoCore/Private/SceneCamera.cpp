/*
 * Finds the scene's main camera, turns its components into sanitized view values and copies those
 * into a render camera.
 */
#include "KorvoCore/SceneCamera.h"

#include "KorvoCore/SanitizeValues.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

FSceneCamera MakeSceneCamera(const FTransformComponent& Transform, const FCameraComponent& Camera)
{
	FSceneCamera Scene;
	Scene.Position = Transform.Position;
	const glm::vec3 Forward = glm::normalize(glm::normalize(Transform.Rotation) * glm::vec3(0.0f, 0.0f, -1.0f));
	// A zero rotation cannot be normalised; it looks down -Z like the identity.
	if (std::isfinite(Forward.x) && std::isfinite(Forward.y) && std::isfinite(Forward.z))
	{
		Scene.Forward = Forward;
	}
	Scene.FieldOfView = std::clamp(FiniteOr(Camera.FieldOfView, 60.0f), 1.0f, 170.0f);
	// Near is settled first because it sets the lower bound of Far: a near plane of 1000 with a
	// far plane of 50 gives Far 1000.1.
	Scene.Near = std::clamp(FiniteOr(Camera.NearPlane, 0.1f), 0.01f, 1000.0f);
	Scene.Far = std::clamp(FiniteOr(Camera.FarPlane, 1000.0f), Scene.Near + 0.1f, 100000.0f);
	return Scene;
}

FEntity FindMainCameraEntity(FRegistry& Registry)
{
	// One pass remembers both the first camera and the first one marked main, so a scene without a
	// marked camera still gets a view. The result is null only when no entity has both components.
	FEntity First;
	FEntity FirstMain;
	Registry.Each<FTransformComponent, FCameraComponent>(
	    [&](FEntity Entity, const FTransformComponent&, const FCameraComponent& Camera)
	    {
		    if (First.IsNull())
		    {
			    First = Entity;
		    }
		    if (FirstMain.IsNull() && Camera.bMain)
		    {
			    FirstMain = Entity;
		    }
	    });
	return FirstMain.IsNull() ? First : FirstMain;
}

std::optional<FSceneCamera> FindSceneCamera(FRegistry& Registry)
{
	const FEntity Entity = FindMainCameraEntity(Registry);
	if (Entity.IsNull())
	{
		return std::nullopt;
	}
	return MakeSceneCamera(Registry.Get<FTransformComponent>(Entity), Registry.Get<FCameraComponent>(Entity));
}

bool SetMainCamera(FRegistry& Registry, FEntity Entity)
{
	// Checked before any flag is cleared, so a failed call leaves the current main camera in
	// place.
	if (!Registry.IsAlive(Entity) || Registry.TryGet<FCameraComponent>(Entity) == nullptr)
	{
		return false;
	}
	// Clearing every flag first leaves exactly one main camera.
	Registry.Each<FCameraComponent>([](FEntity, FCameraComponent& Camera) { Camera.bMain = false; });
	Registry.Get<FCameraComponent>(Entity).bMain = true;
	return true;
}

void ApplySceneCamera(const FSceneCamera& Scene, FCamera& Camera)
{
	Camera.Position = Scene.Position;
	// Target is a point in the scene, not a direction.
	Camera.Target = Scene.Position + Scene.Forward;
	// The scene stores degrees, while FCamera receives radians.
	Camera.FieldOfView = glm::radians(Scene.FieldOfView);
	Camera.NearPlane = Scene.Near;
	Camera.FarPlane = Scene.Far;
}
