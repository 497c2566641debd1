/*
 * Makes the script component and its one field reachable by name through the type registry.
 */
#include "KorvoScripting/ScriptComponent.h"

#include "KorvoCore/Reflection.h"

void RegisterScriptComponents(FTypeRegistry& Types)
{
	Types.Register<FScriptComponent>("Script").Field("Script", &FScriptComponent::Script);
}
