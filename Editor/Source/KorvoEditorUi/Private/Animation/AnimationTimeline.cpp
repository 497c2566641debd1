/*
 * Plain arithmetic behind the timeline and the node tree: tick spacing, conversion between seconds
 * and pixels, stepping a preview clock, labels, and walks over an array of parent indices. Nothing
 * here keeps state or draws, so a result depends on the arguments alone. A duration or width that
 * is not finite and positive gives an empty or zero result instead of a division by zero. The
 * hierarchy functions share one test for what counts as a root.
 */
#include "KorvoEditorUi/Animation/AnimationTimeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr std::size_t MaxTicks = 2000;

bool IsPositive(float Value)
{
	return std::isfinite(Value) && Value > 0.0f;
}

// A parent outside the array, or a node that is its own parent, counts as a root, so such an index
// is never used as a subscript. Longer cycles pass this test, and the upward walks below bound
// their steps for that reason.
bool IsRoot(std::int32_t Parent, std::int32_t Node, std::size_t Count)
{
	return Parent < 0 || static_cast<std::size_t>(Parent) >= Count || Parent == Node;
}
} // namespace

std::vector<FTimelineTick> MakeTimelineTicks(float Duration, float Width, float MinSpacing)
{
	std::vector<FTimelineTick> Ticks;
	if (!IsPositive(Duration) || !IsPositive(Width) || !IsPositive(MinSpacing))
	{
		return Ticks;
	}
	// The smallest major step in seconds, then rounded up to 1, 2, 5 or 10 times a power of ten.
	// For 2 s over 400 pixels with 60 between majors: 0.3 s, power 0.1, ratio 3, so majors at 0.5
	// s and minors at 0.1 s.
	const double Seconds = static_cast<double>(MinSpacing) * static_cast<double>(Duration) / static_cast<double>(Width);
	const double Power = std::pow(10.0, std::floor(std::log10(Seconds)));
	const double Ratio = Seconds / Power;
	double Major = 10.0 * Power;
	int Subdivisions = 5;
	if (Ratio <= 1.0)
	{
		Major = Power;
	}
	else if (Ratio <= 2.0)
	{
		Major = 2.0 * Power;
		// Four parts keep the minor step round: 2 splits into 0.5, where five would give 0.4.
		Subdivisions = 4;
	}
	else if (Ratio <= 5.0)
	{
		Major = 5.0 * Power;
	}
	const double Minor = Major / Subdivisions;
	const double Limit = static_cast<double>(Duration);
	// The slack admits a last tick whose product rounds just above the duration; TickTime is then
	// pinned to Duration itself.
	const double End = Limit * 1.000000001;
	for (std::size_t Index = 0; Ticks.size() < MaxTicks; ++Index)
	{
		const double Time = static_cast<double>(Index) * Minor;
		if (Time > End)
		{
			break;
		}
		const float TickTime = Time > Limit ? Duration : static_cast<float>(Time);
		Ticks.push_back(FTimelineTick{TickTime, Index % static_cast<std::size_t>(Subdivisions) == 0});
	}
	return Ticks;
}

float TimeToTimelineX(float Time, float Duration, float Width)
{
	if (!IsPositive(Duration) || !IsPositive(Width) || !std::isfinite(Time))
	{
		return 0.0f;
	}
	const float Ratio = Time / Duration;
	return Ratio < 0.0f ? 0.0f : (Ratio > 1.0f ? Width : Width * Ratio);
}

float TimelineXToTime(float X, float Duration, float Width)
{
	if (!IsPositive(Duration) || !IsPositive(Width) || !std::isfinite(X))
	{
		return 0.0f;
	}
	const float Ratio = X / Width;
	return Ratio < 0.0f ? 0.0f : (Ratio > 1.0f ? Duration : Duration * Ratio);
}

float AdvancePreviewTime(float Time, float Speed, float DeltaTime, float Duration, bool bLoop, bool* bFinished)
{
	if (!IsPositive(Duration))
	{
		if (bFinished != nullptr)
		{
			*bFinished = true;
		}
		return 0.0f;
	}
	if (bFinished != nullptr)
	{
		*bFinished = false;
	}
	float Current = std::isfinite(Time) ? Time : 0.0f;
	float Delta = 0.0f;
	if (std::isfinite(Speed) && std::isfinite(DeltaTime))
	{
		Delta = Speed * DeltaTime;
		Current += Delta;
	}
	if (bLoop)
	{
		// fmod keeps the sign of its dividend, so backward play needs the shift: -0.2 in a 2 s
		// clip becomes 1.8.
		float Remainder = std::fmod(Current, Duration);
		if (Remainder < 0.0f)
		{
			Remainder += Duration;
		}
		// A tiny negative remainder plus Duration can round to Duration, which wraps to 0 to keep
		// the result below it.
		return Remainder >= Duration ? 0.0f : Remainder;
	}
	if (bFinished != nullptr)
	{
		// Finishing needs movement towards that end, so a clock standing at Duration, or leaving
		// it backwards, is not finished.
		if (Delta > 0.0f && Current >= Duration)
		{
			*bFinished = true;
			return Duration;
		}
		if (Delta < 0.0f && Current <= 0.0f)
		{
			*bFinished = true;
			return 0.0f;
		}
	}
	return std::clamp(Current, 0.0f, Duration);
}

std::string MakeTrackLabel(const std::string& NodeName, EAnimationPath Path)
{
	const char* PathName = "?";
	switch (Path)
	{
	case EAnimationPath::Translation:
		PathName = "Translation";
		break;
	case EAnimationPath::Rotation:
		PathName = "Rotation";
		break;
	case EAnimationPath::Scale:
		PathName = "Scale";
		break;
	}
	return fmt::format("{}  {}", NodeName, PathName);
}

std::string FormatClipTime(float Time)
{
	return fmt::format("{:.2f} s", std::isfinite(Time) ? Time : 0.0f);
}

FNodeHierarchy BuildNodeHierarchy(std::span<const std::int32_t> Parents)
{
	FNodeHierarchy Hierarchy;
	Hierarchy.Children.resize(Parents.size());
	for (std::size_t Index = 0; Index < Parents.size(); ++Index)
	{
		const std::int32_t Parent = Parents[Index];
		if (IsRoot(Parent, static_cast<std::int32_t>(Index), Parents.size()))
		{
			Hierarchy.Roots.push_back(static_cast<std::int32_t>(Index));
		}
		else
		{
			Hierarchy.Children[static_cast<std::size_t>(Parent)].push_back(static_cast<std::int32_t>(Index));
		}
	}
	return Hierarchy;
}

std::vector<std::int32_t> ComputeNodeDepths(std::span<const std::int32_t> Parents)
{
	const std::size_t Count = Parents.size();
	std::vector<std::int32_t> Depths(Count, 0);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		std::size_t Steps = 0;
		std::int32_t Current = static_cast<std::int32_t>(Index);
		while (true)
		{
			const std::int32_t Parent = Parents[static_cast<std::size_t>(Current)];
			if (IsRoot(Parent, Current, Count))
			{
				Depths[Index] = static_cast<std::int32_t>(Steps);
				break;
			}
			// A chain without a cycle has at most Count - 1 steps, so Count steps prove a cycle
			// and the depth falls back to 0.
			if (Steps == Count)
			{
				Depths[Index] = 0;
				break;
			}
			++Steps;
			Current = Parent;
		}
	}
	return Depths;
}

bool IsNodeInSubtree(std::span<const std::int32_t> Parents, std::int32_t Root, std::int32_t Node)
{
	const std::size_t Count = Parents.size();
	if (Node < 0 || Root < 0 || static_cast<std::size_t>(Node) >= Count || static_cast<std::size_t>(Root) >= Count)
	{
		return false;
	}
	if (Node == Root)
	{
		return true;
	}
	std::int32_t Current = Node;
	for (std::size_t Steps = 1;; ++Steps)
	{
		const std::int32_t Parent = Parents[static_cast<std::size_t>(Current)];
		if (IsRoot(Parent, Current, Count) || Steps > Count)
		{
			return false;
		}
		if (Parent == Root)
		{
			return true;
		}
		Current = Parent;
	}
}

std::int32_t PickNearestNode(std::span<const glm::vec2> Points, const glm::vec2& Position, float Radius)
{
	if (!std::isfinite(Radius) || Radius < 0.0f || !std::isfinite(Position.x) || !std::isfinite(Position.y))
	{
		return -1;
	}
	std::int32_t Best = -1;
	float Limit = Radius;
	for (std::size_t Index = 0; Index < Points.size(); ++Index)
	{
		const glm::vec2& Point = Points[Index];
		if (!std::isfinite(Point.x) || !std::isfinite(Point.y))
		{
			continue;
		}
		const float Distance = std::hypot(Point.x - Position.x, Point.y - Position.y);
		// The first hit may lie exactly on Radius; later ones must be strictly nearer, so equal
		// distances keep the lowest index.
		if (Distance <= Limit && (Best < 0 || Distance < Limit))
		{
			Best = static_cast<std::int32_t>(Index);
			Limit = Distance;
		}
	}
	return Best;
}
