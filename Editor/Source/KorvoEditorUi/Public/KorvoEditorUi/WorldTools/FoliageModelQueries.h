#pragma once

// What the foliage tools ask about a model asset: whether it loads, its local bounds and its
// clip names. The editor answers through the model renderer (which loads a model on first use);
// tests give fixed answers. An empty function answers no, none and nothing. Main thread only.

#include "KorvoEditorUi/Viewport/ViewportPicking.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FModelRenderer;

struct FFoliageModelQueries
{
	std::function<bool(std::string_view Asset)> CanLoad;
	FModelBoundsLookup Bounds;
	std::function<std::vector<std::string>(std::string_view Asset)> GetClipNames;
};

// The renderer must outlive the queries.
FFoliageModelQueries MakeFoliageModelQueries(FModelRenderer& Renderer);
