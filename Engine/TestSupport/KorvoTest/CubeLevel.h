#pragma once

// What a large level holds, for tests and benchmarks of scenes at scale: named cubes on a grid,
// each turned and tinted its own way, so no two entities write the same text.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/SceneFile.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <string>

inline void FillWithCubes(FRegistry& Registry, std::size_t Count)
{
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, fmt::format("Cube {}", Index));
		FTransformComponent& Transform = Registry.Add<FTransformComponent>(Entity);
		Transform.Position =
		    glm::vec3(static_cast<float>(Index % 1000) * 1.5f, 0.5f, static_cast<float>(Index / 1000) * -1.5f);
		Transform.Rotation = glm::normalize(glm::quat(0.9f, 0.1f, static_cast<float>(Index % 13) * 0.03f, 0.2f));
		Registry.Add<FModelComponent>(Entity).Tint = glm::vec3(0.5f, static_cast<float>(Index % 7) / 7.0f, 0.25f);
	}
}

// The text of a level of Count cubes as the editor saves it.
inline std::string WriteCubeLevelText(std::size_t Count)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	FRegistry Registry;
	FillWithCubes(Registry, Count);
	return SaveSceneToString(Registry, Types).Value;
}
