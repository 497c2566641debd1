/*
 * Connects a real physics world to the script engine and checks both directions: contacts from
 * world steps arrive as collision calls in script modules, and korvo.physics calls read and change
 * the world. The contact test has to step the world before the engine update that delivers the
 * contacts.
 */
#include "ScriptInterfaceFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoPhysics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace
{
// A static floor box at the origin and a dynamic box dropped onto it, both scripted.
class FScriptPhysicsWorldTest : public FScriptInterfaceTest
{
protected:
	FScriptPhysicsWorldTest()
	{
		RegisterPhysicsComponents(Types);
		Floor = MakeScripted("Tracer");
		Registry.Add<FTransformComponent>(Floor).Scale = {10.0f, 1.0f, 10.0f};
		Registry.Add<FColliderComponent>(Floor);
		Crate = MakeScripted("Tracer");
		Registry.Add<FTransformComponent>(Crate).Position = {0.0f, 1.2f, 0.0f};
		Registry.Add<FColliderComponent>(Crate);
		Registry.Add<FRigidBodyComponent>(Crate);
		World = std::make_unique<FPhysicsWorld>(Registry);
		Engine->SetPhysicsWorld(World.get());
	}

	std::unique_ptr<FPhysicsWorld> World;
	FEntity Floor;
	FEntity Crate;
};
} // namespace

TEST_F(FScriptPhysicsWorldTest, ContactsReachScriptsInTheNextUpdate)
{
	AddModule("Tracer", TracingModule);
	Engine->Update(0.0f);
	TakeTrace();
	// The crate's underside starts at 1.2 - 0.5 = 0.7, which is 0.2 above the floor's top at 0.5.
	// Thirty steps give it half a second to fall and touch.
	for (int Step = 0; Step < 30; ++Step)
	{
		World->Step(1.0f / 60.0f);
	}
	Engine->Update(1.0f / 60.0f);
	const std::string Trace = TakeTrace();
	EXPECT_NE(Trace.find(H(Crate) + ".collision:" + H(Floor)), std::string::npos) << Trace;
	EXPECT_NE(Trace.find(H(Floor) + ".collision:" + H(Crate)), std::string::npos) << Trace;
}

TEST_F(FScriptPhysicsWorldTest, RaysImpulsesAndGravityReachTheWorld)
{
	// The ray at x = 3 passes beside the crate and meets the floor's top at 0.5, hence 10 - 0.5 =
	// 9.5.
	EXPECT_EQ(Eval("local hit = korvo.physics.raycast(korvo.vec3(3, 10, 0), korvo.vec3(0, -1, 0), 100) "
	               "return tostring(hit.entity) .. ' ' .. hit.distance"),
	          H(Floor) + " 9.5");
	EXPECT_EQ(Eval("return tostring(korvo.physics.raycast(korvo.vec3(30, 10, 0), korvo.vec3(0, -1, 0), 100))"), "nil");
	EXPECT_EQ(Eval("korvo.physics.set_gravity(korvo.vec3(0, -20, 0)) return korvo.physics.get_gravity().y"), "-20.0");
	EXPECT_EQ(World->GetSettings().Gravity.y, -20.0f);
	Eval("korvo.physics.apply_impulse(" + H(Crate) + ", korvo.vec3(0, 5, 0))");
	EXPECT_GT(Registry.Get<FRigidBodyComponent>(Crate).Velocity.y, 4.0f);
}
