/*
 * Advances spinning transforms and animation playback by one time step, and answers queries about
 * the resulting animation state. For each animation, UpdateAnimationSystem first detects a change
 * of clip or blend space and starts a crossfade, then smooths the blend point, then moves the
 * time. The Active fields hold what the previous update played, which is how a change is noticed
 * and where the fading source resumes. The query functions only read the component, so they
 * reflect the latest update.
 */
#include "KorvoCore/Systems.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace
{
bool IsFading(const FAnimationComponent& Animation)
{
	return !Animation.FadeClip.empty() || !Animation.FadeBlendSpace.empty();
}

void EndFade(FAnimationComponent& Animation)
{
	Animation.FadeClip.clear();
	Animation.FadeBlendSpace.clear();
}

void UpdateSource(FAnimationComponent& Animation)
{
	// A blend space takes priority over a clip, so a Clip edit while one is set is only recorded
	// and starts no fade.
	const bool bChanged = Animation.BlendSpace != Animation.ActiveBlendSpace ||
	                      (Animation.BlendSpace.empty() && Animation.Clip != Animation.ActiveClip);
	if (!bChanged)
	{
		Animation.ActiveClip = Animation.Clip;
		return;
	}
	const bool bOldSet = !Animation.ActiveClip.empty() || !Animation.ActiveBlendSpace.empty();
	const bool bNewSet = !Animation.Clip.empty() || !Animation.BlendSpace.empty();
	const bool bCanFade = Animation.bPlaying && bOldSet && bNewSet && std::isfinite(Animation.BlendTime) &&
	                      Animation.BlendTime > 0.0f && std::isfinite(Animation.ActiveTime);
	const bool bOldWasClip = Animation.ActiveBlendSpace.empty();
	// At most one fade name is set, and both end up empty when no fade is possible. A change in
	// the middle of a fade replaces the older fading source.
	Animation.FadeClip = bCanFade && bOldWasClip ? Animation.ActiveClip : std::string();
	Animation.FadeBlendSpace = bCanFade && !bOldWasClip ? Animation.ActiveBlendSpace : std::string();
	Animation.FadeBlendX = Animation.SmoothedBlendX;
	Animation.FadeBlendY = Animation.SmoothedBlendY;
	// ActiveTime and bActiveLoop still describe the old source here, even if Time or bLoop was
	// edited together with the clip.
	Animation.FadeTime = Animation.ActiveTime;
	Animation.bFadeLoop = Animation.bActiveLoop;
	Animation.FadeElapsed = 0.0f;
	Animation.ActiveClip = Animation.Clip;
	Animation.ActiveBlendSpace = Animation.BlendSpace;
	// The new source starts directly at its target blend point instead of gliding over from the
	// old one's.
	Animation.bSmoothedBlendValid = false;
	Animation.LoopDuration = 0.0f; // the new clip's length is not known yet
}

void UpdateBlendPoint(FAnimationComponent& Animation, float DeltaSeconds)
{
	const bool bTargetFinite = std::isfinite(Animation.BlendX) && std::isfinite(Animation.BlendY);
	const float TargetX = bTargetFinite ? Animation.BlendX : 0.0f;
	const float TargetY = bTargetFinite ? Animation.BlendY : 0.0f;
	if (Animation.bSmoothedBlendValid && std::isfinite(Animation.BlendResponse) && Animation.BlendResponse > 0.0f)
	{
		// The exponential makes the result independent of the frame rate: with BlendResponse 0.2,
		// one step of 0.2 seconds covers 63% of the distance, and so do two steps of 0.1.
		const float Fraction = 1.0f - std::exp(-DeltaSeconds / Animation.BlendResponse);
		Animation.SmoothedBlendX += (TargetX - Animation.SmoothedBlendX) * Fraction;
		Animation.SmoothedBlendY += (TargetY - Animation.SmoothedBlendY) * Fraction;
		return;
	}
	Animation.SmoothedBlendX = TargetX;
	Animation.SmoothedBlendY = TargetY;
	Animation.bSmoothedBlendValid = true;
}

void UpdateTime(FAnimationComponent& Animation, float DeltaSeconds)
{
	if (!Animation.bPlaying || !std::isfinite(Animation.Speed) || !std::isfinite(Animation.Time))
	{
		// Pausing drops a running fade at once, so resuming shows the current source alone.
		EndFade(Animation);
		Animation.ActiveTime = Animation.Time;
		return;
	}
	// PlayTime is the precise clock and Time its float copy. A mismatch means Time was set from
	// elsewhere, so the clock restarts from that value.
	if (static_cast<float>(Animation.PlayTime) != Animation.Time)
	{
		Animation.PlayTime = static_cast<double>(Animation.Time);
	}
	const float Before = Animation.Time;
	const bool bPlainClip = Animation.BlendSpace.empty() && !Animation.Clip.empty();
	double Next = Animation.PlayTime + static_cast<double>(Animation.Speed) * static_cast<double>(DeltaSeconds);
	// Backward play without looping stops at 0; the forward end is not limited here.
	if (!Animation.bLoop && Next < 0.0)
	{
		Next = 0.0;
	}
	Animation.Time = static_cast<float>(Next);
	if (bPlainClip && std::isfinite(Animation.Time))
	{
		Animation.bEventWindowValid = true;
		Animation.EventWindowStart = Before;
		Animation.EventWindowEnd = Animation.Time;
	}
	// The window stays unwrapped so events at the seam fire; the time itself, of a clip or of a
	// blend space, goes back by whole cycles, or after hours of play a float step would shrink
	// to nothing and the pose would move in jumps.
	const double Length = static_cast<double>(Animation.LoopDuration);
	// With LoopDuration 2, a step from 1.9 to 2.3 stores 0.3 while the event window stays 1.9 to
	// 2.3; backward play reaching -0.3 stores 1.7. UpdateSource resets LoopDuration to 0, so
	// nothing wraps until the new length is filled in.
	if (Animation.bLoop && std::isfinite(Next) && std::isfinite(Length) && Length > 0.0 &&
	    (Next >= Length || Next < 0.0))
	{
		Next = std::fmod(Next, Length);
		Next = Next < 0.0 ? Next + Length : Next;
	}
	Animation.PlayTime = Next;
	Animation.Time = static_cast<float>(Next);
	if (IsFading(Animation))
	{
		Animation.FadeTime += Animation.Speed * DeltaSeconds;
		Animation.FadeElapsed += DeltaSeconds;
		// Written as a negation so that a NaN BlendTime ends the fade too.
		if (!(Animation.FadeElapsed < Animation.BlendTime))
		{
			EndFade(Animation);
		}
	}
	Animation.ActiveTime = Animation.Time;
}
} // namespace

void UpdateSpinSystem(FRegistry& Registry, float DeltaSeconds)
{
	Registry.Each<FTransformComponent, FSpinComponent>(
	    [DeltaSeconds](FEntity, FTransformComponent& Transform, FSpinComponent& Spin)
	    {
		    const float Length = glm::length(Spin.Axis);
		    // The negated test also skips a NaN axis, which would otherwise spoil the rotation for
		    // good.
		    if (!(Length >= 1e-6f))
		    {
			    return;
		    }
		    const glm::quat Step = glm::angleAxis(Spin.RadiansPerSecond * DeltaSeconds, Spin.Axis / Length);
		    // Step is on the left, so the axis is fixed in the parent's space and does not turn
		    // with the entity. Normalizing keeps rounding errors from building up over many
		    // frames.
		    Transform.Rotation = glm::normalize(Step * Transform.Rotation);
	    });
}

void UpdateAnimationSystem(FRegistry& Registry, float DeltaSeconds)
{
	// A rejected step changes nothing, so the event window of the previous update stays as it was.
	if (!std::isfinite(DeltaSeconds) || DeltaSeconds < 0.0f)
	{
		return;
	}
	Registry.Each<FAnimationComponent>(
	    [DeltaSeconds](FEntity, FAnimationComponent& Animation)
	    {
		    Animation.bEventWindowValid = false;
		    UpdateSource(Animation);
		    // Has to follow UpdateSource, which copies the previous loop flag into the fading
		    // source.
		    Animation.bActiveLoop = Animation.bLoop;
		    UpdateBlendPoint(Animation, DeltaSeconds);
		    UpdateTime(Animation, DeltaSeconds);
	    });
}

float GetAnimationFadeWeight(const FAnimationComponent& Animation)
{
	if (!IsFading(Animation) || !(Animation.BlendTime > 0.0f) || !std::isfinite(Animation.FadeElapsed))
	{
		return 0.0f;
	}
	// Smoothstep, inverted so the old source fades out: with BlendTime 0.4 and FadeElapsed 0.1, T
	// is 0.25 and the weight is 0.84.
	const float T = std::clamp(Animation.FadeElapsed / Animation.BlendTime, 0.0f, 1.0f);
	return 1.0f - T * T * (3.0f - 2.0f * T);
}

glm::vec2 GetAnimationBlendPoint(const FAnimationComponent& Animation)
{
	// Before the first update, and after a reset, there is no smoothed point, so the requested one
	// is returned unsmoothed.
	return Animation.bSmoothedBlendValid ? glm::vec2(Animation.SmoothedBlendX, Animation.SmoothedBlendY)
	                                     : glm::vec2(Animation.BlendX, Animation.BlendY);
}

std::optional<float> FindAnimationCurveValue(const FAnimationComponent& Animation, std::string_view Name)
{
	for (const FAnimationCurveValue& Value : Animation.CurveValues)
	{
		if (Value.Name == Name)
		{
			return Value.Value;
		}
	}
	return std::nullopt;
}
