#pragma once

// Finds, loads and caches the compiled collision of each model over one content folder, and
// writes edited collision sets back. A model's set lives in the file GetCollisionAssetName
// gives, below the content folder. Each name is read and compiled at most once until its
// entry is dropped; failures are remembered too. Not thread-safe: use it from one thread.
// The compiled collisions it hands out never change and may be read from any thread.

#include "KorvoPhysics/CompiledCollision.h"

#include "KorvoCore/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The largest valid set (256 convexes of 256 vertices) is about 7 MB as written. The cap sits
// just above that, since the parsed document takes up to twenty times the text's size.
inline constexpr std::size_t MaxCollisionFileBytes = 8u * 1024u * 1024u;

class FCollisionLibrary
{
public:
	explicit FCollisionLibrary(std::filesystem::path InContentFolder);

	// Fails for built-in or generated models and for names that leave the content folder.
	TResult<std::filesystem::path> GetCollisionPath(std::string_view ModelName) const;

	// Null when the model has no usable collision. A file that exists but does not read is
	// reported once as a "Physics" warning. Names are taken with "." elements and repeated
	// separators removed, so "Models/./Crate.glb" and "Models/Crate.glb" share one entry.
	std::shared_ptr<const FCompiledCollision> Find(std::string_view ModelName);

	// Validates, then writes the file through a temporary beside it (an empty set removes
	// the file) and caches the compiled set. On failure nothing on disk or in the cache changes.
	FStatus Save(std::string_view ModelName, const FCollisionSet& Set);

	void Invalidate(std::string_view ModelName);
	void InvalidateAll();

private:
	std::filesystem::path ContentFolder;
	std::map<std::string, std::shared_ptr<const FCompiledCollision>, std::less<>> Cache;
};
