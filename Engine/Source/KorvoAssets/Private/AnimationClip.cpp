/*
 * Samples keyframed node animation into a pose and brings playback times into a clip's range.
 * SampleClip wraps or clamps the time once, then reads each usable channel between its two
 * neighbouring keys and writes the result over one part of one node's transform. The pose is both
 * input and output: whatever no channel drives keeps the value the caller put there.
 * MakeAnimationRig supplies the rest transforms in the node order that channel indices refer to.
 */
#include "KorvoAssets/AnimationClip.h"

#include "KorvoAssets/ImportedModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Keys store x, y, z, w while glm's constructor takes w first. A vector too short to normalize
// becomes the identity instead of being divided by almost zero.
glm::quat ToQuaternion(const glm::vec4& Value)
{
	const float Length = glm::length(Value);
	if (Length > 1e-8f)
	{
		const glm::vec4 Unit = Value / Length;
		return glm::quat(Unit.w, Unit.x, Unit.y, Unit.z);
	}
	return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::vec4 SlerpValues(const glm::vec4& From, const glm::vec4& To, float Fraction)
{
	const glm::quat A = ToQuaternion(From);
	const glm::quat B = ToQuaternion(To);
	const glm::vec4 Q0(A.x, A.y, A.z, A.w);
	glm::vec4 Q1(B.x, B.y, B.z, B.w);
	float Dot = glm::dot(Q0, Q1);
	// A quaternion and its negative are the same rotation; flipping one takes the shorter way
	// round.
	if (Dot < 0.0f)
	{
		Q1 = -Q1;
		Dot = -Dot;
	}
	glm::vec4 Result;
	// For nearly equal rotations sin(Theta) approaches zero, and rounding can push Dot above 1,
	// where acos gives NaN. A plain blend avoids both.
	if (Dot > 1.0f - std::numeric_limits<float>::epsilon())
	{
		Result = Q0 * (1.0f - Fraction) + Q1 * Fraction;
	}
	else
	{
		const float Theta = std::acos(Dot);
		Result = (Q0 * std::sin((1.0f - Fraction) * Theta) + Q1 * std::sin(Fraction * Theta)) / std::sin(Theta);
	}
	const float Length = glm::length(Result);
	return Length > 0.0f ? Result / Length : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Needs at least one key and as many values as times, which SampleClip checks. Times outside the
// keys hold the first or last value.
glm::vec4 SampleChannel(const FAnimationChannel& Channel, float Time)
{
	const std::vector<float>& Times = Channel.Times;
	if (Time <= Times.front())
	{
		return Channel.Values.front();
	}
	if (Time >= Times.back())
	{
		return Channel.Values.back();
	}
	// The early returns leave Time strictly between the first and last key, so both neighbours
	// exist. With times 0, 1, 2 and Time 1, Next is 2, Previous is 1 and Fraction is 0.
	const std::size_t Next =
	    static_cast<std::size_t>(std::upper_bound(Times.begin(), Times.end(), Time) - Times.begin());
	const std::size_t Previous = Next - 1;
	if (Channel.Interpolation == EAnimationInterpolation::Step)
	{
		return Channel.Values[Previous];
	}
	const float Span = Times[Next] - Times[Previous];
	const float Fraction = Span > 0.0f ? (Time - Times[Previous]) / Span : 0.0f;
	if (Channel.Path == EAnimationPath::Rotation)
	{
		return SlerpValues(Channel.Values[Previous], Channel.Values[Next], Fraction);
	}
	return Channel.Values[Previous] * (1.0f - Fraction) + Channel.Values[Next] * Fraction;
}
} // namespace

float WrapAnimationTime(float Time, float Duration, bool bLoop)
{
	if (!std::isfinite(Time) || !std::isfinite(Duration) || !(Duration > 0.0f))
	{
		return 0.0f;
	}
	if (bLoop)
	{
		const float Remainder = std::fmod(Time, Duration);
		// fmod keeps the sign of Time, so -0.5 in a 2 second loop leaves -0.5 and becomes 1.5. A
		// looping time equal to Duration becomes 0, while a clamped one stays at the end.
		return Remainder < 0.0f ? Remainder + Duration : Remainder;
	}
	return std::clamp(Time, 0.0f, Duration);
}

void SampleClip(const FAnimationClip& Clip, float Time, bool bLoop, std::vector<FDecomposedTransform>& Pose)
{
	const float ClipTime = WrapAnimationTime(Time, Clip.Duration, bLoop);
	for (const FAnimationChannel& Channel : Clip.Channels)
	{
		if (Channel.NodeIndex < 0 || static_cast<std::size_t>(Channel.NodeIndex) >= Pose.size())
		{
			continue;
		}
		// A channel without usable keys would collapse its node to zero; it keeps the rest value.
		if (Channel.Times.empty() || Channel.Times.size() != Channel.Values.size())
		{
			continue;
		}
		const glm::vec4 Value = SampleChannel(Channel, ClipTime);
		FDecomposedTransform& Transform = Pose[static_cast<std::size_t>(Channel.NodeIndex)];
		switch (Channel.Path)
		{
		case EAnimationPath::Translation:
			Transform.Translation = glm::vec3(Value);
			break;
		case EAnimationPath::Rotation:
			Transform.Rotation = ToQuaternion(Value);
			break;
		case EAnimationPath::Scale:
			Transform.Scale = glm::vec3(Value);
			break;
		}
	}
}

FAnimationRig MakeAnimationRig(const FImportedModel& Model)
{
	FAnimationRig Rig;
	Rig.NodeNames.reserve(Model.Nodes.size());
	Rig.Parents.reserve(Model.Nodes.size());
	Rig.RestTransforms.reserve(Model.Nodes.size());
	for (const FImportedNode& Node : Model.Nodes)
	{
		Rig.NodeNames.push_back(Node.Name);
		Rig.Parents.push_back(Node.Parent);
		Rig.RestTransforms.push_back(Node.Transform);
	}
	return Rig;
}
