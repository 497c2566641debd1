#pragma once

// A model's animation sidecar: "<model name>.kanim" beside the model below the Content
// folder, holding whole clips (which replace or extend the model's own) and the model's
// blend spaces. Channels name nodes through the model's animation rig. Reading is strict
// about shapes but leaves out single items that do not fit the model, with a warning each;
// nothing here logs. Saving writes a temporary file and renames it over the target.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/BlendSpace.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FParsedAnimations
{
	std::vector<FAnimationClip> Clips;
	std::vector<FBlendSpace> BlendSpaces;
	std::vector<std::string> Warnings; // one per left-out channel, event or curve, in reading order
};

// Tens of thousands of clips fit well below this; larger files are refused unread.
inline constexpr std::uint64_t MaxAnimationSidecarBytes = 8ull << 20;

// The sidecar's relative name, or empty for names with a scheme, a leading slash or a
// backslash (generated models have none).
std::string GetAnimationSidecarName(std::string_view ModelName);

const FFormatInfo& GetAnimationsFormatInfo();

TResult<FParsedAnimations> ParseAnimationAsset(std::string_view Text, const FAnimationRig& Rig);

std::string SerializeAnimationAsset(const std::vector<FAnimationClip>& Clips,
                                    const std::vector<FBlendSpace>& BlendSpaces, const FAnimationRig& Rig);
std::string SerializeAnimationAsset(const std::vector<FAnimationClip>& Clips, const FAnimationRig& Rig);

// A missing sidecar (or a model without one) loads as empty, without a message.
TResult<FParsedAnimations> LoadAnimationSidecar(std::string_view ModelName,
                                                const std::filesystem::path& ContentDirectory,
                                                const FAnimationRig& Rig);

// Where the model's sidecar is, or why it has none.
TResult<std::filesystem::path> GetAnimationSidecarPath(std::string_view ModelName,
                                                       const std::filesystem::path& ContentDirectory);
// The sidecar's text for the clips and blend spaces, or the reason LoadAnimationSidecar would
// refuse it (too large, not readable again).
TResult<std::string> MakeAnimationSidecarText(std::string_view ModelName, const std::vector<FAnimationClip>& Clips,
                                              const std::vector<FBlendSpace>& BlendSpaces, const FAnimationRig& Rig);

// With nothing to keep the file is removed. What LoadAnimationSidecar would refuse (a file over
// MaxAnimationSidecarBytes, a number that is not finite, two clips of one name) is refused
// with that reason, and nothing is written.
FStatus SaveAnimationSidecar(std::string_view ModelName, const std::filesystem::path& ContentDirectory,
                             const std::vector<FAnimationClip>& Clips, const std::vector<FBlendSpace>& BlendSpaces,
                             const FAnimationRig& Rig);
FStatus SaveAnimationSidecar(std::string_view ModelName, const std::filesystem::path& ContentDirectory,
                             const std::vector<FAnimationClip>& Clips, const FAnimationRig& Rig);

// Source clips replace the first Target clip of the same name in place, or are appended.
void MergeAnimationClips(std::vector<FAnimationClip>& Target, const std::vector<FAnimationClip>& Source);
