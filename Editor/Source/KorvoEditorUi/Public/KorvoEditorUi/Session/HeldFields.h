#pragma once

// Fields that a tool shows with a passing value for a while (a timeline preview advancing an
// Animation's Time) while the scene keeps another value. Whatever takes the scene's text (a
// save, a play start, a recovery copy) does so inside an FHeldFieldScope, so the text stores the
// kept values and never the passing ones. Main thread only.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/SceneCommands.h"

#include <string>
#include <vector>

struct FHeldField
{
	FEntity Entity;
	std::string Component;
	std::string Field;
	// What the scene keeps while the field shows something else.
	FFieldValue Value;
};

// Puts the kept values in place for its lifetime and the passing ones back afterwards. Fields of
// dead entities or missing components are skipped; nothing is recorded for undo.
class FHeldFieldScope
{
public:
	FHeldFieldScope(FSceneCommands& InCommands, const std::vector<FHeldField>& Fields);
	~FHeldFieldScope();
	FHeldFieldScope(const FHeldFieldScope&) = delete;
	FHeldFieldScope& operator=(const FHeldFieldScope&) = delete;

private:
	FSceneCommands& Commands;
	std::vector<FHeldField> Passing;
};
