/*
 * Works out, for each entity with a model and an animation component, the curve values and the
 * events of the clip it plays. Both collectors look the clip up by name through the animation
 * library, which may load the model on first use. A blend space takes precedence over a clip, so
 * an entity that names one gets no curve values or events, only the length of its loop. Curve
 * values stay on the component, while events go into one list for the caller.
 */
#include "KorvoAssets/AnimationCollection.h"

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/AnimationCurve.h"
#include "KorvoAssets/AnimationNotify.h"
#include "KorvoAssets/BlendSpace.h"
#include "KorvoCore/Components.h"

namespace
{
// The first clip of that name on the entity's model when it has what Require asks for.
template <typename TRequire>
const FAnimationClip* FindPlayingClip(FAnimationLibrary& Library, const FModelComponent& Model,
                                      const FAnimationComponent& Animation,
                                      std::shared_ptr<const FImportedModel>& OutRig, TRequire&& Require)
{
	// A component that names a blend space counts as playing no clip, even if Clip is also filled
	// in.
	if (Animation.Clip.empty() || !Animation.BlendSpace.empty())
	{
		return nullptr;
	}
	const std::shared_ptr<FModelAnimation> Data = Library.Find(Model.Asset);
	// The returned pointer points into this model, so the caller has to hold OutRig for as long as
	// it uses the clip.
	OutRig = Data != nullptr ? Data->Rig : nullptr;
	if (OutRig == nullptr)
	{
		return nullptr;
	}
	for (const FAnimationClip& Clip : OutRig->Animations)
	{
		if (Clip.Name == Animation.Clip)
		{
			// The first clip with the name decides. If Require turns it down, later clips of the
			// same name are not tried.
			return Require(Clip) ? &Clip : nullptr;
		}
	}
	return nullptr;
}

// One cycle of the blend space the entity plays; 0 when its model has no such blend space.
float FindPlayingBlendSpaceLength(FAnimationLibrary& Library, const FModelComponent& Model,
                                  const FAnimationComponent& Animation)
{
	if (Animation.BlendSpace.empty())
	{
		return 0.0f;
	}
	const std::shared_ptr<FModelAnimation> Data = Library.Find(Model.Asset);
	// A missing model and an unknown name both end as -1, so Data is only read once it is known to
	// exist.
	const std::int32_t Index = Data != nullptr ? FindBlendSpace(Data->BlendSpaces, Animation.BlendSpace) : -1;
	return Index >= 0 ? Data->BlendSpaces[static_cast<std::size_t>(Index)].Length : 0.0f;
}
} // namespace

void CollectAnimationCurves(FRegistry& Registry, FAnimationLibrary& Library)
{
	Registry.Each<FModelComponent, FAnimationComponent>(
	    [&](FEntity, const FModelComponent& Model, FAnimationComponent& Animation)
	    {
		    std::shared_ptr<const FImportedModel> Rig;
		    const FAnimationClip* Clip =
		        FindPlayingClip(Library, Model, Animation, Rig, [](const FAnimationClip&) { return true; });
		    // The animation system wraps a looping clip's or blend space's time by this.
		    Animation.LoopDuration =
		        Clip != nullptr ? Clip->Duration : FindPlayingBlendSpaceLength(Library, Model, Animation);
		    if (Clip == nullptr || Clip->Curves.empty())
		    {
			    // Clears what an earlier clip left behind, so an entity that stops or switches to
			    // a blend space shows no stale values. LoopDuration has been set by this point,
			    // because a clip without curves still needs it.
			    Animation.CurveValues.clear();
			    return;
		    }
		    // The stored time may lie outside the clip; curves are read at the same wrapped time
		    // that SampleClip uses for the pose.
		    const float Time = WrapAnimationTime(Animation.Time, Clip->Duration, Animation.bLoop);
		    Animation.CurveValues.resize(Clip->Curves.size());
		    for (std::size_t Index = 0; Index < Clip->Curves.size(); ++Index)
		    {
			    Animation.CurveValues[Index] = {Clip->Curves[Index].Name,
			                                    EvaluateAnimationCurve(Clip->Curves[Index], Time)};
		    }
	    });
}

void CollectAnimationEvents(FRegistry& Registry, FAnimationLibrary& Library, std::vector<FAnimationEvent>& Out)
{
	// The list holds the events of this call only; anything the caller has not handled yet is
	// dropped.
	Out.clear();
	Registry.Each<FModelComponent, FAnimationComponent>(
	    [&](FEntity Entity, const FModelComponent& Model, const FAnimationComponent& Animation)
	    {
		    if (!Animation.bEventWindowValid)
		    {
			    return;
		    }
		    std::shared_ptr<const FImportedModel> Rig;
		    // Clips without events are turned away here, before any window is searched.
		    const FAnimationClip* Clip = FindPlayingClip(
		        Library, Model, Animation, Rig, [](const FAnimationClip& Found) { return !Found.Notifies.empty(); });
		    if (Clip == nullptr)
		    {
			    return;
		    }
		    // Indices come back in play order and may repeat when a looping window spans several
		    // cycles, so one event can be added more than once for an entity.
		    for (const std::uint64_t Index :
		         FindNotifiesInWindow(Clip->Notifies, Clip->Duration, Animation.EventWindowStart,
		                              Animation.EventWindowEnd, Animation.bLoop))
		    {
			    Out.push_back({Entity, Clip->Notifies[std::size_t(Index)].Name});
		    }
	    });
}
