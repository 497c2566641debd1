/*
 * Drives the spin and animation systems with hand-picked time steps and checks the component state
 * they leave behind. UpdateAnimationSystem compares the requested Clip or BlendSpace with the
 * active one, advances the time, runs the cross-fade and smooths the blend point. State carries
 * over from one update to the next, so most tests first run an update to make a source active and
 * then change the request. The getters for fade weight, blend point and curve value read the
 * component without needing the registry.
 */
#include "KorvoCore/Systems.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace
{
// The members depend on their order: they are initialised top to bottom, so the registry must
// exist before the entity and the component. Animation refers into this object's own registry; a
// copy would still refer to the original's, and adding another animation component could move what
// it refers to.
struct FAnimatedEntity
{
	FRegistry Registry;
	FEntity Entity = Registry.CreateEntity();
	FAnimationComponent& Animation = Registry.Add<FAnimationComponent>(Entity);
};
} // namespace

TEST(SystemsTests, SpinTurnsAboutTheAxisInTheTransformsSpace)
{
	FRegistry Registry;
	const FEntity Spinning = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Spinning);
	Registry.Add<FSpinComponent>(Spinning, FSpinComponent{glm::vec3(0, 2, 0), 3.14159f});
	const FEntity Still = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Still).Rotation = glm::angleAxis(0.5f, glm::vec3(1, 0, 0));
	// An axis this short has no usable direction, so the entity must keep its rotation exactly
	// instead of being turned about a noisy normalised axis.
	Registry.Add<FSpinComponent>(Still, FSpinComponent{glm::vec3(0, 1e-7f, 0), 5.0f});
	// Fetched after every Add: adding may move a pool's components.
	FTransformComponent& Transform = Registry.Get<FTransformComponent>(Spinning);
	const FTransformComponent& StillTransform = Registry.Get<FTransformComponent>(Still);

	UpdateSpinSystem(Registry, 0.5f);
	// The axis (0, 2, 0) has length 2 but must not double the turn: 3.14159 radians per second for
	// 0.5 s gives about 1.5708.
	EXPECT_NEAR(glm::angle(Transform.Rotation), 3.14159f * 0.5f, 1e-5f);
	EXPECT_NEAR(glm::axis(Transform.Rotation).y, 1.0f, 1e-5f);
	EXPECT_EQ(StillTransform.Rotation, glm::angleAxis(0.5f, glm::vec3(1, 0, 0)));

	// Applied on the left: after a tilt, spinning about Y turns about the world's Y.
	Transform.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
	UpdateSpinSystem(Registry, 0.5f);
	// The tilt takes Y to Z, and a quarter turn about the world's Y then takes Z to X, which gives
	// (1, 0, 0). Applied on the right, the spin would turn about the local Y and leave this vector
	// at Z.
	const glm::vec3 Forward = Transform.Rotation * glm::vec3(0, 1, 0);
	EXPECT_NEAR(Forward.y, 0.0f, 1e-5f);
	EXPECT_NEAR(Forward.x, 1.0f, 1e-4f);
}

TEST(SystemsTests, BadStepsChangeNothing)
{
	for (const float Step : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.01f})
	{
		FAnimatedEntity Subject;
		Subject.Animation.Clip = "Walk";
		Subject.Animation.bEventWindowValid = true;
		UpdateAnimationSystem(Subject.Registry, Step);
		// A rejected step skips the whole update: the requested clip is not taken up, and the
		// event window from before stays as it was.
		EXPECT_EQ(Subject.Animation.ActiveClip, "") << Step;
		EXPECT_EQ(Subject.Animation.Time, 0.0f) << Step;
		EXPECT_TRUE(Subject.Animation.bEventWindowValid) << Step;
	}
	FAnimatedEntity Zero;
	Zero.Animation.BlendSpace = "Move";
	Zero.Animation.BlendX = 0.4f;
	// A step of zero is valid. It makes the blend space active and places the blend point straight
	// at its target, since there is no earlier point to smooth from.
	UpdateAnimationSystem(Zero.Registry, 0.0f);
	EXPECT_EQ(Zero.Animation.ActiveBlendSpace, "Move");
	EXPECT_EQ(GetAnimationBlendPoint(Zero.Animation), glm::vec2(0.4f, 0.0f));
}

TEST(SystemsTests, SwitchingClipsCrossFades)
{
	FAnimatedEntity Subject;
	FAnimationComponent& Animation = Subject.Animation;
	Animation.Clip = "Idle";
	UpdateAnimationSystem(Subject.Registry, 0.5f);
	EXPECT_EQ(Animation.FadeClip, "") << "the first source starts without a fade";
	EXPECT_TRUE(Animation.bEventWindowValid);
	EXPECT_EQ(Animation.EventWindowStart, 0.0f);
	EXPECT_EQ(Animation.EventWindowEnd, 0.5f);

	Animation.Clip = "Walk";
	// Restarting Time belongs to the new clip. The outgoing clip goes on from its own stored time,
	// so FadeTime becomes 0.5 + 0.1 = 0.6.
	Animation.Time = 0.0f;
	UpdateAnimationSystem(Subject.Registry, 0.1f);
	EXPECT_EQ(Animation.FadeClip, "Idle");
	EXPECT_NEAR(Animation.FadeTime, 0.6f, 1e-6f);
	// Half the weight is left after 0.1 s and the fade is over after 0.2 s, so the default blend
	// lasts 0.2 s.
	EXPECT_NEAR(GetAnimationFadeWeight(Animation), 0.5f, 1e-5f);
	UpdateAnimationSystem(Subject.Registry, 0.1f);
	EXPECT_EQ(Animation.FadeClip, "");
	EXPECT_EQ(GetAnimationFadeWeight(Animation), 0.0f);
}

TEST(SystemsTests, SomeSwitchesDoNotFade)
{
	struct FCase
	{
		const char* Name;
		const char* From;
		const char* To;
		bool bPlaying;
		float BlendTime;
	};
	const FCase Cases[] = {
	    {"paused", "Idle", "Walk", false, 0.2f},
	    {"from nothing", "", "Walk", true, 0.2f},
	    {"to nothing", "Idle", "", true, 0.2f},
	    {"no blend time", "Idle", "Walk", true, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		FAnimatedEntity Subject;
		Subject.Animation.Clip = Case.From;
		// This update makes From the active source, so the change below counts as a switch.
		UpdateAnimationSystem(Subject.Registry, 0.1f);
		Subject.Animation.Clip = Case.To;
		Subject.Animation.bPlaying = Case.bPlaying;
		Subject.Animation.BlendTime = Case.BlendTime;
		// 0.05 s is shorter than the 0.2 s blend, so a fade that had started would still show in
		// FadeClip.
		UpdateAnimationSystem(Subject.Registry, 0.05f);
		EXPECT_EQ(Subject.Animation.FadeClip, "") << Case.Name;
		EXPECT_EQ(Subject.Animation.ActiveClip, Case.To) << Case.Name;
	}

	FAnimatedEntity Stopped;
	Stopped.Animation.Clip = "Idle";
	UpdateAnimationSystem(Stopped.Registry, 0.1f);
	Stopped.Animation.Clip = "Walk";
	UpdateAnimationSystem(Stopped.Registry, 0.05f);
	ASSERT_EQ(Stopped.Animation.FadeClip, "Idle");
	// Just 0.1 s of the fade has passed by the next update, so an empty FadeClip there comes from
	// stopping and not from the fade running out.
	Stopped.Animation.bPlaying = false;
	UpdateAnimationSystem(Stopped.Registry, 0.05f);
	EXPECT_EQ(Stopped.Animation.FadeClip, "") << "stopping ends the fade at once";

	FAnimatedEntity Space;
	Space.Animation.BlendSpace = "Move";
	Space.Animation.Clip = "Idle";
	UpdateAnimationSystem(Space.Registry, 0.1f);
	// While a blend space is active, the clip beneath it can change and is still recorded, but the
	// change starts no fade.
	Space.Animation.Clip = "Walk";
	UpdateAnimationSystem(Space.Registry, 0.1f);
	EXPECT_EQ(Space.Animation.FadeClip, "");
	EXPECT_EQ(Space.Animation.ActiveClip, "Walk");
	EXPECT_FALSE(Space.Animation.bEventWindowValid) << "blend spaces record no event window";
}

TEST(SystemsTests, TimeStopsAtZeroBackwardsButRunsOnForwards)
{
	FAnimatedEntity Subject;
	Subject.Animation.Clip = "Walk";
	Subject.Animation.bLoop = false;
	Subject.Animation.Speed = -2.0f;
	Subject.Animation.Time = 0.5f;
	// 0.5 - 2.0 * 1.0 would be -1.5, which is held at 0. Forwards there is no such stop, because
	// no clip length is given here.
	UpdateAnimationSystem(Subject.Registry, 1.0f);
	EXPECT_EQ(Subject.Animation.Time, 0.0f);
	Subject.Animation.Speed = 1.0f;
	for (int Frame = 0; Frame < 10; ++Frame)
	{
		UpdateAnimationSystem(Subject.Registry, 1.0f);
	}
	EXPECT_EQ(Subject.Animation.Time, 10.0f);
}

// Once the collection has told the length, a looping time stays within one cycle either way
// it runs, while the event window of a clip stays unwrapped so events at the seam fire.
TEST(SystemsTests, LoopingTimeWrapsByTheLengthOfItsClipOrBlendSpace)
{
	struct FCase
	{
		const char* Name;
		const char* Clip;
		const char* BlendSpace;
		bool bLoop;
		float Length;
		float Time;
		float Speed;
		float Expected;
	};
	// A step is 0.2 s times Speed. 0.9 + 0.2 = 1.1 wraps to 0.1 in a cycle of 1; 0.1 - 0.2 = -0.1
	// wraps to 0.9 there, or to 1.4 in a cycle of 1.5. A length of 0 means unknown and leaves the
	// time unwrapped.
	const FCase Cases[] = {
	    {"a clip past its end", "Walk", "", true, 1.0f, 0.9f, 1.0f, 0.1f},
	    {"a clip backwards past 0", "Walk", "", true, 1.0f, 0.1f, -1.0f, 0.9f},
	    {"a clip backwards from 0", "Walk", "", true, 1.0f, 0.0f, -0.05f, 0.99f},
	    {"a blend space past its end", "", "Move", true, 1.5f, 1.4f, 1.0f, 0.1f},
	    {"a blend space backwards past 0", "Walk", "Move", true, 1.5f, 0.1f, -1.0f, 1.4f},
	    {"a clip that does not loop", "Walk", "", false, 1.0f, 0.9f, 1.0f, 1.1f},
	    {"a length not known yet", "", "Move", true, 0.0f, 0.9f, 1.0f, 1.1f},
	};
	for (const FCase& Case : Cases)
	{
		FAnimatedEntity Subject;
		Subject.Animation.Clip = Case.Clip;
		Subject.Animation.BlendSpace = Case.BlendSpace;
		// A zero step makes the source active first, so the measured update below sees no switch.
		UpdateAnimationSystem(Subject.Registry, 0.0f);
		Subject.Animation.bLoop = Case.bLoop;
		Subject.Animation.LoopDuration = Case.Length;
		Subject.Animation.Time = Case.Time;
		Subject.Animation.Speed = Case.Speed;
		UpdateAnimationSystem(Subject.Registry, 0.2f);
		EXPECT_NEAR(Subject.Animation.Time, Case.Expected, 1e-5f) << Case.Name;
		EXPECT_NEAR(Subject.Animation.ActiveTime, Case.Expected, 1e-5f) << Case.Name;
		const bool bPlainClip = std::string_view(Case.BlendSpace).empty();
		EXPECT_EQ(Subject.Animation.bEventWindowValid, bPlainClip) << Case.Name;
		if (bPlainClip)
		{
			EXPECT_EQ(Subject.Animation.EventWindowStart, Case.Time) << Case.Name;
			// For the first case the window is 0.9 to 1.1 while Time is already 0.1. Running
			// backwards, the end lies before the start.
			EXPECT_NEAR(Subject.Animation.EventWindowEnd, Case.Time + Case.Speed * 0.2f, 1e-5f)
			    << Case.Name << ": the window is not wrapped";
		}
	}
}

TEST(SystemsTests, BlendPointsAreSmoothed)
{
	FAnimatedEntity Subject;
	Subject.Animation.BlendSpace = "Move";
	UpdateAnimationSystem(Subject.Registry, 0.1f);
	Subject.Animation.BlendX = 1.0f;
	UpdateAnimationSystem(Subject.Registry, 0.1f);
	// The point closes the gap by 1 - exp(-response * dt). With dt = 0.1 the expected exp(-1)
	// means a default response of 10 per second, and about 0.632 of the way is covered.
	EXPECT_NEAR(GetAnimationBlendPoint(Subject.Animation).x, 1.0f - std::exp(-1.0f), 1e-6f);

	// A response of 0 turns smoothing off, so the point jumps to its target. It does not mean that
	// the point stands still.
	Subject.Animation.BlendResponse = 0.0f;
	Subject.Animation.BlendX = 0.25f;
	UpdateAnimationSystem(Subject.Registry, 0.1f);
	EXPECT_EQ(GetAnimationBlendPoint(Subject.Animation).x, 0.25f);
	Subject.Animation.BlendX = std::numeric_limits<float>::quiet_NaN();
	UpdateAnimationSystem(Subject.Registry, 0.1f);
	EXPECT_EQ(GetAnimationBlendPoint(Subject.Animation), glm::vec2(0.0f));
}

TEST(SystemsTests, CurveValuesAreFoundByExactName)
{
	FAnimationComponent Animation;
	Animation.CurveValues = {{"Blink", 0.5f}, {"Blink", 0.9f}};
	// With duplicate names the first entry wins. A name that differs only in case counts as
	// missing and gives an empty optional.
	EXPECT_EQ(FindAnimationCurveValue(Animation, "Blink"), 0.5f);
	EXPECT_FALSE(FindAnimationCurveValue(Animation, "blink").has_value());
}
