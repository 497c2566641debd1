/*
 * Runs SyncGeneratedModel on an entity and, if it hands back an old asset, reports the change of
 * the Model's Asset with both values; otherwise the list is empty.
 */
#include "KorvoEditorUi/Session/DerivedFields.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/GeneratedModels.h"

#include <optional>
#include <string>
#include <utility>

std::vector<FDerivedEdit> SyncDerivedFields(FRegistry& Registry, FEntity Entity)
{
	std::vector<FDerivedEdit> Derived;
	if (std::optional<std::string> OldAsset = SyncGeneratedModel(Registry, Entity))
	{
		Derived.push_back(FDerivedEdit{"Model", "Asset", FFieldValue(std::move(*OldAsset)),
		                               FFieldValue(Registry.Get<FModelComponent>(Entity).Asset)});
	}
	return Derived;
}
