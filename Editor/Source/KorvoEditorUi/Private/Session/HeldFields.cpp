#include "KorvoEditorUi/Session/HeldFields.h"

FHeldFieldScope::FHeldFieldScope(FSceneCommands& InCommands, const std::vector<FHeldField>& Fields)
    : Commands(InCommands)
{
	for (const FHeldField& Held : Fields)
	{
		TResult<FFieldValue> Current = Commands.GetField(Held.Entity, Held.Component, Held.Field);
		if (Current && Commands.SetField(Held.Entity, Held.Component, Held.Field, Held.Value))
		{
			Passing.push_back(FHeldField{Held.Entity, Held.Component, Held.Field, std::move(Current.Value)});
		}
	}
}

FHeldFieldScope::~FHeldFieldScope()
{
	// Backwards, so a field held twice ends with the value it showed before the scope.
	for (auto Held = Passing.rbegin(); Held != Passing.rend(); ++Held)
	{
		Commands.SetField(Held->Entity, Held->Component, Held->Field, Held->Value);
	}
}
