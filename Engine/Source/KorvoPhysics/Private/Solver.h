#pragma once

// Resolves one step's contacts: sequential velocity impulses with restitution and friction,
// a resting pass that undoes slow tangential drift, and positional correction. Only movable
// bodies (InvMass > 0) change, through their RigidBody Velocity and Transform Position.

#include "KorvoPhysics/PhysicsWorld.h"

#include <vector>

void SolveContactVelocities(std::vector<FPhysicsWorld::FBody>& Bodies, std::vector<FPhysicsWorld::FPair>& Contacts,
                            const FPhysicsSettings& Settings);
// Only contacts a velocity pass marked touching.
void ApplyRestingPass(std::vector<FPhysicsWorld::FBody>& Bodies, const std::vector<FPhysicsWorld::FPair>& Contacts,
                      const FPhysicsSettings& Settings);
void CorrectPenetrations(std::vector<FPhysicsWorld::FBody>& Bodies, const std::vector<FPhysicsWorld::FPair>& Contacts,
                         const FPhysicsSettings& Settings);
