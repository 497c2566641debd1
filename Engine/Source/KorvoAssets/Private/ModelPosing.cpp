/*
 * Poses a model for drawing: picks a clip or blend space, mixes in the one being faded out, and
 * turns the pose into matrices for draw items and skins. MakeSourcePose is the shared step, used
 * for both the current and the previous source. A name that cannot be posed is logged once,
 * tracked in a set the caller owns and must keep between calls.
 */
#include "KorvoAssets/ModelPosing.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace
{
std::string JoinNamesOrNone(const std::vector<std::string_view>& Names)
{
	return Names.empty() ? std::string("none") : fmt::format("{}", fmt::join(Names, ", "));
}

void ReportMiss(const FImportedModel& Model, const std::vector<FBlendSpace>& BlendSpaces, std::uint32_t ModelIndex,
                bool bBlendSpace, std::string_view Name, std::set<std::string>& ReportedMisses)
{
	// The key tells clips and blend spaces apart, as in "3/walk" and "3/blend space walk", so a
	// miss of one does not silence the other.
	std::string Key = fmt::format("{}/{}{}", ModelIndex, bBlendSpace ? "blend space " : "", Name);
	if (!ReportedMisses.insert(std::move(Key)).second)
	{
		return;
	}
	std::vector<std::string_view> Names;
	if (bBlendSpace)
	{
		for (const FBlendSpace& Space : BlendSpaces)
		{
			Names.push_back(Space.Name);
		}
		FLog::Write(ELogVerbosity::Warning, "Renderer",
		            fmt::format("Model {} has no blend space named '{}' with an animation it has (it has: {})",
		                        ModelIndex, Name, JoinNamesOrNone(Names)));
		return;
	}
	for (const FAnimationClip& Clip : Model.Animations)
	{
		Names.push_back(Clip.Name);
	}
	FLog::Write(
	    ELogVerbosity::Warning, "Renderer",
	    fmt::format("Model {} has no animation named '{}' (it has: {})", ModelIndex, Name, JoinNamesOrNone(Names)));
}
} // namespace

// A named blend space takes precedence over Clip, and if it fails there is no fallback to the
// clip. OutPose is written only when the result is true, so a caller may fill it beforehand with a
// pose to keep on a miss.
bool MakeSourcePose(const FImportedModel& Model, const std::vector<FBlendSpace>& BlendSpaces, std::string_view Clip,
                    float Time, bool bLoop, const FBlendInput* Blend, FPose& OutPose)
{
	if (Blend != nullptr && !Blend->BlendSpace.empty())
	{
		const std::int32_t SpaceIndex = FindBlendSpace(BlendSpaces, Blend->BlendSpace);
		if (SpaceIndex < 0)
		{
			return false;
		}
		bool bFound = false;
		FPose Pose =
		    MakeBlendSpacePose(Model, BlendSpaces[std::size_t(SpaceIndex)], Blend->Point, Time, bLoop, &bFound);
		// Without a usable sample the returned pose is just the rest pose, which must not replace
		// what the caller has in OutPose.
		if (bFound)
		{
			OutPose = std::move(Pose);
		}
		return bFound;
	}
	const std::int32_t ClipIndex = FindAnimation(Model, Clip);
	if (ClipIndex < 0)
	{
		return false;
	}
	// No fade is passed here, since PoseAnimatedModel blends whole source poses and either side
	// may be a blend space.
	OutPose = MakePose(Model, ClipIndex, Time, bLoop, nullptr);
	return true;
}

// Both outputs are cleared first, so a false result leaves them empty. Passing null for
// OutSkinMatrices skips the skin work.
bool PoseAnimatedModel(const FPosingSource& Source, std::uint32_t ModelIndex, std::string_view Clip, float Time,
                       bool bLoop, std::vector<glm::mat4>& OutNodeMatrices,
                       std::vector<std::vector<glm::mat4>>* OutSkinMatrices, const FClipFade* Fade,
                       const FBlendInput* Blend, std::set<std::string>& ReportedMisses)
{
	OutNodeMatrices.clear();
	if (OutSkinMatrices != nullptr)
	{
		OutSkinMatrices->clear();
	}
	if (Source.Model == nullptr)
	{
		return false;
	}
	static const std::vector<FBlendSpace> NoBlendSpaces;
	static const std::vector<FModelDrawItem> NoDrawItems;
	const FImportedModel& Model = *Source.Model;
	const std::vector<FBlendSpace>& BlendSpaces = Source.BlendSpaces != nullptr ? *Source.BlendSpaces : NoBlendSpaces;
	FPose Pose;
	if (!MakeSourcePose(Model, BlendSpaces, Clip, Time, bLoop, Blend, Pose))
	{
		const bool bBlendSpace = Blend != nullptr && !Blend->BlendSpace.empty();
		// A blend space just made has no samples yet: the model keeps its rest pose, which is no mistake.
		const std::int32_t SpaceIndex = bBlendSpace ? FindBlendSpace(BlendSpaces, Blend->BlendSpace) : -1;
		if (SpaceIndex >= 0 && BlendSpaces[static_cast<std::size_t>(SpaceIndex)].Samples.empty())
		{
			return false;
		}
		ReportMiss(Model, BlendSpaces, ModelIndex, bBlendSpace, bBlendSpace ? Blend->BlendSpace : Clip, ReportedMisses);
		return false;
	}
	// Weight is the share of the previous source: 0.25 gives a quarter of the old pose and three
	// quarters of the new. If the old source cannot be found, the new pose is used alone and
	// nothing is logged.
	if (Fade != nullptr && Fade->Weight > 0.0f)
	{
		FPose Previous;
		if (MakeSourcePose(Model, BlendSpaces, Fade->Clip, Fade->Time, Fade->Loop, &Fade->Blend, Previous))
		{
			Pose = BlendPoses(Pose, Previous, Fade->Weight);
		}
	}
	// Computed once and used for both draw items and skins, so the two always show the same pose.
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Model, Pose);
	OutNodeMatrices = PoseDrawItemsFromWorld(Source.DrawItems != nullptr ? *Source.DrawItems : NoDrawItems, World);
	if (OutSkinMatrices != nullptr)
	{
		*OutSkinMatrices = PoseSkinsFromWorld(Model, World);
	}
	return true;
}

bool PoseRestModel(const FPosingSource& Source, std::vector<glm::mat4>& OutNodeMatrices,
                   std::vector<std::vector<glm::mat4>>& OutSkinMatrices)
{
	OutNodeMatrices.clear();
	OutSkinMatrices.clear();
	// A model without skins also returns false, with both outputs empty.
	if (Source.Model == nullptr || Source.Model->Skins.empty())
	{
		return false;
	}
	static const std::vector<FModelDrawItem> NoDrawItems;
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(*Source.Model, MakeRestPose(*Source.Model));
	OutNodeMatrices = PoseDrawItemsFromWorld(Source.DrawItems != nullptr ? *Source.DrawItems : NoDrawItems, World);
	OutSkinMatrices = PoseSkinsFromWorld(*Source.Model, World);
	return true;
}
