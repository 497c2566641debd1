// Feeds arbitrary text to the collision file reader. A set that reads must write back to
// text that reads as the same set, and must compile and place without trouble.

#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CompiledCollision.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	const TResult<FCollisionSet> Read = ParseCollisionSet(Text);
	if (!Read)
	{
		return 0;
	}
	const TResult<FCollisionSet> Again = ParseCollisionSet(SerializeCollisionSet(Read.Value));
	if (!Again || !(Again.Value == Read.Value))
	{
		__builtin_trap();
	}
	FTransformComponent Transform;
	Transform.Scale = glm::vec3(1.0f, 2.0f, 1.0f);
	const std::shared_ptr<const FCompiledCollision> Compiled = CompileCollisionSet(Read.Value);
	const FWorldCollision World = BuildWorldCollision(*Compiled, Transform);
	FContact Contact;
	CollideWorldCollisions(World, World, Contact);
	FRayShapeHit Hit;
	RaycastCompiledCollision(*Compiled, Transform, glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 100.0f,
	                         Hit);
	return 0;
}
