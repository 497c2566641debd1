/*
 * Keeps the animation data of models by asset name and loads it on first request. Find asks the
 * cache through FindLoaded and reads the model only when the name has no entry; failures are
 * remembered as null entries, so a bad model is not loaded again until Forget or Add changes its
 * entry.
 */
#include "KorvoAssets/AnimationLibrary.h"

#include "KorvoAssets/ModelAsset.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

std::shared_ptr<FModelAnimation> FAnimationLibrary::Find(std::string_view AssetName)
{
	if (std::shared_ptr<FModelAnimation> Known; FindLoaded(AssetName, Known))
	{
		return Known;
	}
	// The null entry is made before loading, so both early exits below leave it as the remembered
	// failure.
	std::shared_ptr<FModelAnimation>& Entry = Entries[std::string(AssetName)];
	const TResult<FImportedModel> Model = LoadModelAsset(AssetName, ContentRoot);
	if (!Model || !HasModelAnimation(Model.Value))
	{
		return nullptr;
	}
	std::vector<std::string> Warnings;
	std::string Error;
	Entry = std::make_shared<FModelAnimation>(MakeModelAnimation(Model.Value, AssetName, ContentRoot, Warnings, Error));
	for (const std::string& Warning : Warnings)
	{
		FLog::Write(ELogVerbosity::Warning, "Animation", fmt::format("Animation file of '{}': {}", AssetName, Warning));
	}
	// An error is logged, but the animation that was made is still kept and returned.
	if (!Error.empty())
	{
		FLog::Write(ELogVerbosity::Error, "Animation", Error);
	}
	return Entry;
}

// True means the name has an entry, which may be null after a failed load.
bool FAnimationLibrary::FindLoaded(std::string_view AssetName, std::shared_ptr<FModelAnimation>& OutAnimation) const
{
	const auto Found = Entries.find(std::string(AssetName));
	if (Found == Entries.end())
	{
		return false;
	}
	OutAnimation = Found->second;
	return true;
}

void FAnimationLibrary::Add(std::string AssetName, std::shared_ptr<FModelAnimation> Animation)
{
	Entries[std::move(AssetName)] = std::move(Animation);
}

void FAnimationLibrary::Forget(std::string_view AssetName)
{
	Entries.erase(std::string(AssetName));
}
