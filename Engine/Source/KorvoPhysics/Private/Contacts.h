#pragma once

// The middle of one step: the X sort and sweep, the narrow phase per candidate pair and the
// begin-of-contact events. Works on the step's body list only.

#include "KorvoPhysics/PhysicsWorld.h"

#include <set>
#include <vector>

// Smaller handle first, so the key ignores which body came first.
FPairKey MakePairKey(FEntity A, FEntity B);

// On true the contact's normal points from A to B.
bool CollideBodies(const FPhysicsWorld::FBody& A, const FPhysicsWorld::FBody& B, FContact& OutContact);

// Fills OutPairKeys with every touching pair's key, appends the events of pairs not in
// PreviousPairs, and appends the resolvable contacts (no trigger, at least one movable body).
void FindContacts(const std::vector<FPhysicsWorld::FBody>& Bodies, const std::set<FPairKey>& PreviousPairs,
                  std::set<FPairKey>& OutPairKeys, std::vector<FCollisionEvent>& OutEvents,
                  std::vector<FPhysicsWorld::FPair>& OutContacts);
