// Feeds arbitrary text to the animation sidecar reader (and through it the blend-space
// reader) against a small rig with repeated and empty node names, writes what it reads back
// out and reads that again, and weighs every blend space it accepted.

#include "KorvoAssets/AnimationSidecar.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	FAnimationRig Rig;
	Rig.NodeNames = {"Hand", "Arm", "Hand", ""};
	Rig.Parents = {-1, 0, 1, -1};
	Rig.RestTransforms.resize(4);
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	const TResult<FParsedAnimations> Parsed = ParseAnimationAsset(Text, Rig);
	if (!Parsed)
	{
		return 0;
	}
	for (const FBlendSpace& Space : Parsed.Value.BlendSpaces)
	{
		ComputeBlendWeights(Space, {0.5f, 0.5f});
	}
	const std::string Written = SerializeAnimationAsset(Parsed.Value.Clips, Parsed.Value.BlendSpaces, Rig);
	ParseAnimationAsset(Written, Rig);
	return 0;
}
