#pragma once

// The animation data of the models a world uses, by Model component asset name, without any
// GPU: play mode, the control endpoint and their tests run on one of their own, and the model
// renderer fills its own (GetAnimationLibrary) as it loads models, so edits made through either
// are seen by both. Main thread only.

#include "KorvoAssets/ModelAnimation.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class FAnimationLibrary
{
public:
	explicit FAnimationLibrary(std::filesystem::path InContentRoot) : ContentRoot(std::move(InContentRoot)) {}

	// The animation data of a model asset, loading the model and its animation sidecar (below
	// the Content folder) on first use; sidecar warnings and errors are logged under
	// "Animation". Null, and remembered, for a model without animation data or that cannot be
	// loaded: whoever draws the model reports that.
	std::shared_ptr<FModelAnimation> Find(std::string_view AssetName);
	// True when Find would answer without loading; OutAnimation is that answer.
	bool FindLoaded(std::string_view AssetName, std::shared_ptr<FModelAnimation>& OutAnimation) const;
	// Data made elsewhere from a model already loaded (the renderer's load) under its name.
	void Add(std::string AssetName, std::shared_ptr<FModelAnimation> Animation);
	// The next Find loads the name again (a released generated model, a changed file).
	void Forget(std::string_view AssetName);

private:
	std::filesystem::path ContentRoot;
	std::unordered_map<std::string, std::shared_ptr<FModelAnimation>> Entries;
};
