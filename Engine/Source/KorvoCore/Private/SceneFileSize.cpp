/*
 * Refuses a scene whose byte count is above MaxSceneFileBytes, with a message giving both numbers;
 * a size exactly at the limit passes.
 */
#include "KorvoCore/SceneFile.h"

#include <fmt/format.h>

FStatus CheckSceneFileSize(std::uint64_t Bytes)
{
	if (Bytes > MaxSceneFileBytes)
	{
		return FStatus::Failure(fmt::format("The scene would have {} bytes, more than the limit of {} bytes (1 GiB) a "
		                                    "scene file may have, so nothing was written",
		                                    Bytes, MaxSceneFileBytes));
	}
	return FStatus::Success();
}
