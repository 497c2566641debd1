#pragma once

// The engine's syncs that rewrite a field of an entity because another of its components or
// fields changed: today the generated model of a brush or a terrain (Model.Asset). Every edit
// of the session runs them at once on the edited entity, so the edit's undo step holds what
// they wrote and the per-frame sync finds nothing left to do. A new sync of that kind belongs
// here. Costs one entity's work, never the scene's. Main thread only.

#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Session/EditHistory.h"

#include <vector>

// The fields the syncs rewrote on the entity, with their values before and after.
std::vector<FDerivedEdit> SyncDerivedFields(FRegistry& Registry, FEntity Entity);
