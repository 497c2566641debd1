/*
 * Edits the animation clips of the open model: the clips themselves, the keys of their node
 * tracks, their named curves and their events. An edit checks its input, calls BeginChange, writes
 * to Clips and raises Revision, in that order, so a failure returns before anything is touched.
 * Key and event times are kept in ascending order, because the insert positions come from binary
 * searches and SetClipDuration reads the last key as the latest. Items are addressed by index, and
 * an insert, move or removal can shift the indices of others, so callers should go on with the
 * index an edit returns. Edits that find nothing to change mostly succeed without a new Revision.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace
{
constexpr std::size_t MaxClipNameBytes = 100;
constexpr float MaxClipLength = 3600.0f;
// In seconds. Two keys of one track or curve no further apart than this count as the same key.
constexpr float SameTimeTolerance = 1e-4f;
constexpr std::size_t MaxCurvesPerClip = 64;
constexpr std::size_t MaxEventsPerClip = 256;
constexpr int MaxClipNameSuffix = 99999;

const char* const NoAnimation = "There is no such animation";
const char* const NoKey = "There is no such key";
const char* const NoTrack = "There is no such track";
const char* const NoCurve = "There is no such curve";
const char* const NoEvent = "There is no such event";
const char* const NotNumbers = "A key needs a time and a value that are numbers";

bool IsValidLength(float Length)
{
	return std::isfinite(Length) && Length > 0.0f && Length <= MaxClipLength;
}

FStatus LengthFailure()
{
	return FStatus::Failure(
	    fmt::format("The length of an animation must be more than 0 and at most {:g} seconds", MaxClipLength));
}

// The inner max keeps the upper bound at or above 0, since std::clamp is undefined when the bounds
// cross. A NaN would pass through, so callers test the time with isfinite first.
float ClampIntoClip(float Time, float Duration)
{
	return std::clamp(Time, 0.0f, std::max(Duration, 0.0f));
}

bool InRange(std::int32_t Index, std::size_t Size)
{
	return Index >= 0 && static_cast<std::size_t>(Index) < Size;
}

// Needs ascending times. For times 0, 0.5 and 1, a Time of 0.5 gives 2, and a Time of 1 or more
// gives 3, the position for appending.
std::size_t FirstKeyAfter(const std::vector<float>& Times, float Time)
{
	return static_cast<std::size_t>(std::upper_bound(Times.begin(), Times.end(), Time) - Times.begin());
}

std::size_t FirstCurveKeyAfter(const std::vector<FCurveKey>& Keys, float Time)
{
	return static_cast<std::size_t>(
	    std::upper_bound(Keys.begin(), Keys.end(), Time, [](float T, const FCurveKey& Key) { return T < Key.Time; }) -
	    Keys.begin());
}

// Stops behind events of an equal time, so an inserted event follows those already at that time.
std::size_t FirstEventAfter(const std::vector<FAnimationNotify>& Events, float Time)
{
	return static_cast<std::size_t>(std::upper_bound(Events.begin(), Events.end(), Time,
	                                                 [](float T, const FAnimationNotify& Event)
	                                                 { return T < Event.Time; }) -
	                                Events.begin());
}

// Returns the first key within the tolerance, not the closest one, or -1 when there is none.
std::int32_t FindCurveKeyNear(const std::vector<FCurveKey>& Keys, float Time)
{
	for (std::size_t Index = 0; Index < Keys.size(); ++Index)
	{
		if (std::fabs(Keys[Index].Time - Time) <= SameTimeTolerance)
		{
			return static_cast<std::int32_t>(Index);
		}
	}
	return -1;
}
} // namespace

// Pass -1 as IgnoreClip for a new clip, so every existing name counts as taken; a rename passes
// its own index so that the clip does not collide with itself.
FStatus FAnimationEditModel::CheckName(const std::string& Name, std::int32_t IgnoreClip) const
{
	if (Name.empty())
	{
		return FStatus::Failure("An animation needs a name");
	}
	// size() counts bytes: a name of 50 two-byte UTF-8 letters is already at the limit.
	if (Name.size() > MaxClipNameBytes)
	{
		return FStatus::Failure(fmt::format("An animation name can have at most {} characters", MaxClipNameBytes));
	}
	if (Name.front() == ' ' || Name.back() == ' ')
	{
		return FStatus::Failure("An animation name may not start or end with a space");
	}
	for (const char Character : Name)
	{
		// Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would fall
		// under the test for values below 32. As unsigned values they are 128 or more and pass.
		const auto Byte = static_cast<unsigned char>(Character);
		if (Byte < 32 || Byte == 127)
		{
			return FStatus::Failure("An animation name may not contain control characters");
		}
	}
	for (std::size_t Index = 0; Index < Clips.size(); ++Index)
	{
		if (static_cast<std::int32_t>(Index) != IgnoreClip && Clips[Index].Name == Name)
		{
			return FStatus::Failure(fmt::format("There is already an animation named '{}'", Name));
		}
	}
	return FStatus::Success();
}

// Tries Base, then "Base 2", "Base 3" and so on. Only uniqueness is looked at here; length and
// characters are still judged by CheckName when the name is used. If all suffixes are taken, Base
// is returned and CheckName refuses it as a duplicate.
std::string FAnimationEditModel::MakeUniqueName(std::string_view Base) const
{
	if (FindClip(Base) < 0)
	{
		return std::string(Base);
	}
	for (int Number = 2; Number <= MaxClipNameSuffix; ++Number)
	{
		std::string Candidate = fmt::format("{} {}", Base, Number);
		if (FindClip(Candidate) < 0)
		{
			return Candidate;
		}
	}
	return std::string(Base);
}

// The clip starts with no tracks, curves or events. SetKey adds a track with its first key.
TResult<int> FAnimationEditModel::CreateClip(const std::string& Name, float Length)
{
	if (!bOpen)
	{
		return TResult<int>::Failure("No model is open");
	}
	if (FStatus Status = CheckName(Name, -1); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	if (!IsValidLength(Length))
	{
		return TResult<int>::Failure(LengthFailure().Error);
	}
	FAnimationClip Clip;
	Clip.Name = Name;
	Clip.Duration = Length;
	BeginChange("", true);
	Clips.push_back(std::move(Clip));
	++Revision;
	return TResult<int>::Success(static_cast<int>(Clips.size() - 1));
}

// There is no test of the origin, so a clip of the model file can be the source too. The copy is
// complete before push_back, which may move the clips in memory.
TResult<int> FAnimationEditModel::DuplicateClip(std::int32_t Clip, const std::string& Name)
{
	if (!IsValidClip(Clip))
	{
		return TResult<int>::Failure(NoAnimation);
	}
	if (FStatus Status = CheckName(Name, -1); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	FAnimationClip Copy = Clips[static_cast<std::size_t>(Clip)];
	Copy.Name = Name;
	BeginChange("", true);
	Clips.push_back(std::move(Copy));
	++Revision;
	return TResult<int>::Success(static_cast<int>(Clips.size() - 1));
}

FStatus FAnimationEditModel::RenameClip(std::int32_t Clip, const std::string& Name)
{
	if (!IsValidClip(Clip))
	{
		return FStatus::Failure(NoAnimation);
	}
	// This comes before the test for an equal name, so a clip of the model file is refused even
	// when the name would not change.
	if (GetOrigin(Clip) != EAnimationClipOrigin::New)
	{
		return FStatus::Failure(
		    "An animation of the model file cannot be renamed. Duplicate it to make a copy with another name.");
	}
	if (Clips[static_cast<std::size_t>(Clip)].Name == Name)
	{
		return FStatus::Success();
	}
	if (FStatus Status = CheckName(Name, Clip); !Status.bOk)
	{
		return Status;
	}
	BeginChange("", true);
	Clips[static_cast<std::size_t>(Clip)].Name = Name;
	++Revision;
	return FStatus::Success();
}

// Only clips whose origin is New can go. Clips behind the deleted one move down by one index.
FStatus FAnimationEditModel::DeleteClip(std::int32_t Clip)
{
	if (!IsValidClip(Clip))
	{
		return FStatus::Failure(NoAnimation);
	}
	if (GetOrigin(Clip) != EAnimationClipOrigin::New)
	{
		return FStatus::Failure("An animation of the model file cannot be deleted. Revert it to undo your changes.");
	}
	BeginChange("", true);
	Clips.erase(Clips.begin() + Clip);
	++Revision;
	return FStatus::Success();
}

// The clip cannot be cut shorter than its latest key or event; nothing is trimmed or rescaled to
// fit.
FStatus FAnimationEditModel::SetClipDuration(std::int32_t Clip, float Length)
{
	if (!IsValidClip(Clip))
	{
		return FStatus::Failure(NoAnimation);
	}
	if (!IsValidLength(Length))
	{
		return LengthFailure();
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	// Tracks and curves are sorted, so their last key is enough; the events are compared one by
	// one.
	float Latest = 0.0f;
	for (const FAnimationChannel& Channel : Target.Channels)
	{
		if (!Channel.Times.empty())
		{
			Latest = std::max(Latest, Channel.Times.back());
		}
	}
	for (const FAnimationNotify& Event : Target.Notifies)
	{
		Latest = std::max(Latest, Event.Time);
	}
	for (const FAnimationCurve& Curve : Target.Curves)
	{
		if (!Curve.Keys.empty())
		{
			Latest = std::max(Latest, Curve.Keys.back().Time);
		}
	}
	// The tolerance forgives a key that lies a hair past the new end. With the latest key at
	// 2.00005 s and a Length of 2, the test compares 1.99995 with 2 and lets it through.
	if (Latest - SameTimeTolerance > Length)
	{
		return FStatus::Failure(
		    fmt::format("The animation has a key or an event at {:.2f} s: move or delete it first", Latest));
	}
	// In that forgiven case the clip ends at the key, 2.00005 s rather than 2, so no key is left
	// outside the clip.
	const float NewLength = std::max(Latest, Length);
	if (NewLength == Target.Duration)
	{
		return FStatus::Success();
	}
	BeginChange(fmt::format("duration/{}", Clip), true);
	Target.Duration = NewLength;
	++Revision;
	return FStatus::Success();
}

// Sets the value at a time, adding the track or the key when missing. A time outside the clip is
// moved to its nearer end: 5 s in a clip of 2 s sets the key at 2 s. Values are not compared with
// the stored ones, so setting an equal value still counts as a change.
FStatus FAnimationEditModel::SetKey(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, float Time,
                                    const glm::vec4& Value, bool bMerge)
{
	if (!IsValidClip(Clip))
	{
		return FStatus::Failure(NoAnimation);
	}
	if (!IsValidNode(Node))
	{
		return FStatus::Failure("There is no such node");
	}
	if (!std::isfinite(Time) || !std::isfinite(Value.x) || !std::isfinite(Value.y) || !std::isfinite(Value.z) ||
	    !std::isfinite(Value.w))
	{
		return FStatus::Failure(NotNumbers);
	}
	glm::vec4 Stored = Value;
	if (Path == EAnimationPath::Rotation)
	{
		const float Length = glm::length(Value);
		if (!(Length > 1e-6f))
		{
			return FStatus::Failure("A rotation cannot be all zeros");
		}
		// Rotations are stored with unit length: (0, 0, 0, 2) becomes (0, 0, 0, 1). The length
		// test above keeps this from dividing by zero.
		Stored = Value / Length;
	}
	else
	{
		// Paths other than rotation get a fixed w, so whatever the caller left there is not
		// stored.
		Stored.w = 0.0f;
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	const float KeyTime = ClampIntoClip(Time, Target.Duration);
	// The text names clip, node and path, so changes to different tracks carry different texts.
	// Target stays in use after this call, which therefore must not replace or move the entries of
	// Clips.
	BeginChange(fmt::format("key/{}/{}/{}", Clip, Node, static_cast<int>(Path)), bMerge);
	if (FindChannel(Clip, Node, Path) == nullptr)
	{
		FAnimationChannel Channel;
		Channel.NodeIndex = Node;
		Channel.Path = Path;
		Channel.Interpolation = EAnimationInterpolation::Linear;
		Target.Channels.push_back(std::move(Channel));
	}
	const std::int32_t Existing = FindKeyAt(Clip, Node, Path, KeyTime, SameTimeTolerance);
	// Looked up only now, because the push_back above may have moved the channels. It cannot be
	// null: the track was either found or just added.
	FAnimationChannel& Channel = *FindMutableChannel(Clip, Node, Path);
	if (Existing >= 0)
	{
		// An existing key keeps its own time and takes only the new value.
		Channel.Values[static_cast<std::size_t>(Existing)] = Stored;
	}
	else
	{
		// Times and Values are parallel arrays, so both inserts must use the same position.
		const std::size_t At = FirstKeyAfter(Channel.Times, KeyTime);
		Channel.Times.insert(Channel.Times.begin() + static_cast<std::ptrdiff_t>(At), KeyTime);
		Channel.Values.insert(Channel.Values.begin() + static_cast<std::ptrdiff_t>(At), Stored);
	}
	++Revision;
	return FStatus::Success();
}

// Moves a key and returns its new index. A key already at the target time is overwritten by the
// moved one, and the track is then one key shorter.
TResult<int> FAnimationEditModel::MoveKey(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, std::int32_t Key,
                                          float Time, bool bMerge)
{
	const FAnimationChannel* Found = FindChannel(Clip, Node, Path);
	// One index is used for both arrays, so a track whose values do not pair one to one with its
	// times is refused.
	if (Found == nullptr || !InRange(Key, Found->Times.size()) || Found->Values.size() != Found->Times.size())
	{
		return TResult<int>::Failure(NoKey);
	}
	if (!std::isfinite(Time))
	{
		return TResult<int>::Failure("A key needs a time that is a number");
	}
	const float KeyTime = ClampIntoClip(Time, Clips[static_cast<std::size_t>(Clip)].Duration);
	// The exact comparison comes after clamping, so dragging the last key at the clip's end
	// further right changes nothing.
	if (KeyTime == Found->Times[static_cast<std::size_t>(Key)])
	{
		return TResult<int>::Success(Key);
	}
	BeginChange(fmt::format("move/{}/{}/{}", Clip, Node, static_cast<int>(Path)), bMerge);
	FAnimationChannel& Channel = *FindMutableChannel(Clip, Node, Path);
	const glm::vec4 Value = Channel.Values[static_cast<std::size_t>(Key)];
	// The key is taken out before the search, or a move smaller than the tolerance would find the
	// key itself. Taking key 0 out of times 0, 1 and 2 leaves 1 and 2. A move to 1 then overwrites
	// the key there and returns 0; a move to 1.5 inserts between them and returns 1.
	Channel.Times.erase(Channel.Times.begin() + Key);
	Channel.Values.erase(Channel.Values.begin() + Key);
	std::size_t Result = 0;
	bool bReplaced = false;
	for (std::size_t Index = 0; Index < Channel.Times.size(); ++Index)
	{
		if (std::fabs(Channel.Times[Index] - KeyTime) <= SameTimeTolerance)
		{
			Channel.Values[Index] = Value;
			Result = Index;
			bReplaced = true;
			break;
		}
	}
	if (!bReplaced)
	{
		Result = FirstKeyAfter(Channel.Times, KeyTime);
		Channel.Times.insert(Channel.Times.begin() + static_cast<std::ptrdiff_t>(Result), KeyTime);
		Channel.Values.insert(Channel.Values.begin() + static_cast<std::ptrdiff_t>(Result), Value);
	}
	++Revision;
	return TResult<int>::Success(static_cast<int>(Result));
}

// Removing the last key removes the track as well, so this edit leaves no empty track behind.
FStatus FAnimationEditModel::RemoveKey(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, std::int32_t Key)
{
	const FAnimationChannel* Found = FindChannel(Clip, Node, Path);
	if (Found == nullptr || !InRange(Key, Found->Times.size()) || Found->Values.size() != Found->Times.size())
	{
		return FStatus::Failure(NoKey);
	}
	BeginChange("", true);
	FAnimationChannel& Channel = *FindMutableChannel(Clip, Node, Path);
	Channel.Times.erase(Channel.Times.begin() + Key);
	Channel.Values.erase(Channel.Values.begin() + Key);
	if (Channel.Times.empty())
	{
		std::vector<FAnimationChannel>& Channels = Clips[static_cast<std::size_t>(Clip)].Channels;
		// Channel refers to an element of this very vector, so the pointer difference is its
		// index. The reference must not be used after the erase.
		Channels.erase(Channels.begin() + (&Channel - Channels.data()));
	}
	++Revision;
	return FStatus::Success();
}

// Changes how the whole track interpolates; for curves the setting belongs to each key instead.
FStatus FAnimationEditModel::SetInterpolation(std::int32_t Clip, std::int32_t Node, EAnimationPath Path,
                                              EAnimationInterpolation Interpolation)
{
	const FAnimationChannel* Found = FindChannel(Clip, Node, Path);
	if (Found == nullptr)
	{
		return FStatus::Failure(NoTrack);
	}
	if (Found->Interpolation == Interpolation)
	{
		return FStatus::Success();
	}
	BeginChange("", true);
	FindMutableChannel(Clip, Node, Path)->Interpolation = Interpolation;
	++Revision;
	return FStatus::Success();
}

FStatus FAnimationEditModel::RemoveChannel(std::int32_t Clip, std::int32_t Node, EAnimationPath Path)
{
	if (FindChannel(Clip, Node, Path) == nullptr)
	{
		return FStatus::Failure(NoTrack);
	}
	BeginChange("", true);
	std::vector<FAnimationChannel>& Channels = Clips[static_cast<std::size_t>(Clip)].Channels;
	// Removes every channel that matches node and path, should the clip hold more than one.
	std::erase_if(Channels,
	              [&](const FAnimationChannel& Channel) { return Channel.NodeIndex == Node && Channel.Path == Path; });
	++Revision;
	return FStatus::Success();
}

// The clip is tested first, and the short circuit keeps a bad index from reaching Clips.
bool FAnimationEditModel::IsValidCurve(std::int32_t Clip, std::int32_t Curve) const
{
	return IsValidClip(Clip) && InRange(Curve, Clips[static_cast<std::size_t>(Clip)].Curves.size());
}

TResult<int> FAnimationEditModel::AddCurve(std::int32_t Clip, std::string Name)
{
	if (!IsValidClip(Clip))
	{
		return TResult<int>::Failure(NoAnimation);
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	FAnimationCurve Curve;
	Curve.Name = std::move(Name);
	// A curve starts with a key of value 0 at time 0, in keeping with RemoveCurveKey, which
	// refuses to take the last key.
	Curve.Keys.push_back(FCurveKey{0.0f, 0.0f, ECurveInterpolation::Linear});
	if (FStatus Status = ValidateAnimationCurve(Curve, Target.Duration); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	if (FindAnimationCurve(Target, Curve.Name) != nullptr)
	{
		return TResult<int>::Failure(fmt::format("The animation already has a curve named '{}'", Curve.Name));
	}
	if (Target.Curves.size() >= MaxCurvesPerClip)
	{
		return TResult<int>::Failure(fmt::format("An animation may have at most {} curves", MaxCurvesPerClip));
	}
	BeginChange("", true);
	Target.Curves.push_back(std::move(Curve));
	++Revision;
	return TResult<int>::Success(static_cast<int>(Target.Curves.size() - 1));
}

// The new name is tried on a copy, so a refused name leaves the stored curve alone. Once accepted,
// only the name is written back.
FStatus FAnimationEditModel::RenameCurve(std::int32_t Clip, std::int32_t Curve, std::string Name)
{
	if (!IsValidCurve(Clip, Curve))
	{
		return FStatus::Failure(NoCurve);
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	FAnimationCurve Renamed = Target.Curves[static_cast<std::size_t>(Curve)];
	if (Renamed.Name == Name)
	{
		return FStatus::Success();
	}
	Renamed.Name = Name;
	if (FStatus Status = ValidateAnimationCurve(Renamed, Target.Duration); !Status.bOk)
	{
		return Status;
	}
	for (std::size_t Index = 0; Index < Target.Curves.size(); ++Index)
	{
		if (static_cast<std::int32_t>(Index) != Curve && Target.Curves[Index].Name == Name)
		{
			return FStatus::Failure(fmt::format("The animation already has a curve named '{}'", Name));
		}
	}
	BeginChange("", true);
	Target.Curves[static_cast<std::size_t>(Curve)].Name = std::move(Name);
	++Revision;
	return FStatus::Success();
}

FStatus FAnimationEditModel::RemoveCurve(std::int32_t Clip, std::int32_t Curve)
{
	if (!IsValidCurve(Clip, Curve))
	{
		return FStatus::Failure(NoCurve);
	}
	BeginChange("", true);
	std::vector<FAnimationCurve>& Curves = Clips[static_cast<std::size_t>(Clip)].Curves;
	Curves.erase(Curves.begin() + Curve);
	++Revision;
	return FStatus::Success();
}

// Adds a key or updates the one already there, and returns its index. The work is done on a copy
// of the curve that replaces the original only after validation, so a refused key changes nothing.
TResult<int> FAnimationEditModel::AddCurveKey(std::int32_t Clip, std::int32_t Curve, float Time, float Value,
                                              ECurveInterpolation Interpolation)
{
	if (!IsValidCurve(Clip, Curve))
	{
		return TResult<int>::Failure(NoCurve);
	}
	if (!std::isfinite(Time) || !std::isfinite(Value))
	{
		return TResult<int>::Failure(NotNumbers);
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	const float KeyTime = ClampIntoClip(Time, Target.Duration);
	FAnimationCurve Copy = Target.Curves[static_cast<std::size_t>(Curve)];
	std::int32_t Result = FindCurveKeyNear(Copy.Keys, KeyTime);
	if (Result >= 0)
	{
		// The existing key keeps its time. With keys at 0 and 1, a Time of 1.00005 changes key 1,
		// which stays at 1, and returns 1.
		Copy.Keys[static_cast<std::size_t>(Result)].Value = Value;
		Copy.Keys[static_cast<std::size_t>(Result)].Interpolation = Interpolation;
	}
	else
	{
		const std::size_t At = FirstCurveKeyAfter(Copy.Keys, KeyTime);
		Copy.Keys.insert(Copy.Keys.begin() + static_cast<std::ptrdiff_t>(At), FCurveKey{KeyTime, Value, Interpolation});
		Result = static_cast<std::int32_t>(At);
	}
	if (FStatus Status = ValidateAnimationCurve(Copy, Target.Duration); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	BeginChange("", true);
	Target.Curves[static_cast<std::size_t>(Curve)] = std::move(Copy);
	++Revision;
	return TResult<int>::Success(Result);
}

// Changes the time and value of a key and returns its index afterwards, which differs when the key
// passes a neighbour. Unlike MoveKey, it refuses a time that another key holds instead of
// overwriting that key.
TResult<int> FAnimationEditModel::SetCurveKey(std::int32_t Clip, std::int32_t Curve, std::int32_t Key, float Time,
                                              float Value, bool bMerge)
{
	if (!IsValidCurve(Clip, Curve) ||
	    !InRange(Key, Clips[static_cast<std::size_t>(Clip)].Curves[static_cast<std::size_t>(Curve)].Keys.size()))
	{
		return TResult<int>::Failure(NoKey);
	}
	if (!std::isfinite(Time) || !std::isfinite(Value))
	{
		return TResult<int>::Failure(NotNumbers);
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	const float KeyTime = ClampIntoClip(Time, Target.Duration);
	FAnimationCurve Copy = Target.Curves[static_cast<std::size_t>(Curve)];
	const FCurveKey Old = Copy.Keys[static_cast<std::size_t>(Key)];
	if (Old.Time == KeyTime && Old.Value == Value)
	{
		return TResult<int>::Success(Key);
	}
	// The old key leaves the copy first, so the search below sees only the other keys and small
	// moves are not refused. With keys at 0, 1 and 2, moving key 0 to 1.5 puts it at index 1.
	Copy.Keys.erase(Copy.Keys.begin() + Key);
	if (FindCurveKeyNear(Copy.Keys, KeyTime) >= 0)
	{
		return TResult<int>::Failure("Another key is at that time");
	}
	const std::size_t At = FirstCurveKeyAfter(Copy.Keys, KeyTime);
	// The interpolation is carried over from the old key; SetCurveKeyInterpolation is the way to
	// change it.
	Copy.Keys.insert(Copy.Keys.begin() + static_cast<std::ptrdiff_t>(At), FCurveKey{KeyTime, Value, Old.Interpolation});
	if (FStatus Status = ValidateAnimationCurve(Copy, Target.Duration); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	// The text names only the curve, not the key, whose index can change while it moves. Changes
	// to different keys of one curve therefore carry the same text.
	BeginChange(fmt::format("curvekey/{}/{}", Clip, Curve), bMerge);
	Target.Curves[static_cast<std::size_t>(Curve)] = std::move(Copy);
	++Revision;
	return TResult<int>::Success(static_cast<int>(At));
}

FStatus FAnimationEditModel::SetCurveKeyInterpolation(std::int32_t Clip, std::int32_t Curve, std::int32_t Key,
                                                      ECurveInterpolation Interpolation)
{
	if (!IsValidCurve(Clip, Curve) ||
	    !InRange(Key, Clips[static_cast<std::size_t>(Clip)].Curves[static_cast<std::size_t>(Curve)].Keys.size()))
	{
		return FStatus::Failure(NoKey);
	}
	FCurveKey& Target = Clips[static_cast<std::size_t>(Clip)]
	                        .Curves[static_cast<std::size_t>(Curve)]
	                        .Keys[static_cast<std::size_t>(Key)];
	if (Target.Interpolation == Interpolation)
	{
		return FStatus::Success();
	}
	BeginChange("", true);
	Clips[static_cast<std::size_t>(Clip)]
	    .Curves[static_cast<std::size_t>(Curve)]
	    .Keys[static_cast<std::size_t>(Key)]
	    .Interpolation = Interpolation;
	++Revision;
	return FStatus::Success();
}

// A curve keeps at least one key, whereas a track disappears with its last key in RemoveKey.
FStatus FAnimationEditModel::RemoveCurveKey(std::int32_t Clip, std::int32_t Curve, std::int32_t Key)
{
	if (!IsValidCurve(Clip, Curve) ||
	    !InRange(Key, Clips[static_cast<std::size_t>(Clip)].Curves[static_cast<std::size_t>(Curve)].Keys.size()))
	{
		return FStatus::Failure(NoKey);
	}
	if (Clips[static_cast<std::size_t>(Clip)].Curves[static_cast<std::size_t>(Curve)].Keys.size() == 1)
	{
		return FStatus::Failure("A curve needs at least one key: delete the curve instead");
	}
	BeginChange("", true);
	std::vector<FCurveKey>& Keys = Clips[static_cast<std::size_t>(Clip)].Curves[static_cast<std::size_t>(Curve)].Keys;
	Keys.erase(Keys.begin() + Key);
	++Revision;
	return FStatus::Success();
}

// The time is not clamped as key times are; it goes to ValidateAnimationNotify as given. No search
// for a nearby event is made, so events may share a time and then stay in the order they were
// added.
TResult<int> FAnimationEditModel::AddNotify(std::int32_t Clip, float Time, std::string Name)
{
	if (!IsValidClip(Clip))
	{
		return TResult<int>::Failure(NoAnimation);
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	FAnimationNotify Event{Time, std::move(Name)};
	if (FStatus Status = ValidateAnimationNotify(Event, Target.Duration); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	if (Target.Notifies.size() >= MaxEventsPerClip)
	{
		return TResult<int>::Failure(fmt::format("An animation may have at most {} events", MaxEventsPerClip));
	}
	BeginChange("", true);
	const std::size_t At = FirstEventAfter(Target.Notifies, Event.Time);
	Target.Notifies.insert(Target.Notifies.begin() + static_cast<std::ptrdiff_t>(At), std::move(Event));
	++Revision;
	return TResult<int>::Success(static_cast<int>(At));
}

// Changes time and name together and returns the event's new index. The event is taken out and
// inserted again, so it lands behind others of the same time: renaming the first of two events at
// 1 s makes it the second, and the result is 1.
TResult<int> FAnimationEditModel::SetNotify(std::int32_t Clip, std::int32_t Event, float Time, std::string Name,
                                            bool bMerge)
{
	if (!IsValidClip(Clip) || !InRange(Event, Clips[static_cast<std::size_t>(Clip)].Notifies.size()))
	{
		return TResult<int>::Failure(NoEvent);
	}
	FAnimationClip& Target = Clips[static_cast<std::size_t>(Clip)];
	FAnimationNotify Changed{Time, std::move(Name)};
	if (FStatus Status = ValidateAnimationNotify(Changed, Target.Duration); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	// A reference into Notifies, good only for this comparison: the erase below invalidates it.
	const FAnimationNotify& Old = Target.Notifies[static_cast<std::size_t>(Event)];
	if (Old.Time == Changed.Time && Old.Name == Changed.Name)
	{
		return TResult<int>::Success(Event);
	}
	BeginChange(fmt::format("notify/{}", Clip), bMerge);
	Target.Notifies.erase(Target.Notifies.begin() + Event);
	const std::size_t At = FirstEventAfter(Target.Notifies, Changed.Time);
	Target.Notifies.insert(Target.Notifies.begin() + static_cast<std::ptrdiff_t>(At), std::move(Changed));
	++Revision;
	return TResult<int>::Success(static_cast<int>(At));
}

// Later events move down by one index. Unlike the keys of a curve, the events may all be removed.
FStatus FAnimationEditModel::RemoveNotify(std::int32_t Clip, std::int32_t Event)
{
	if (!IsValidClip(Clip) || !InRange(Event, Clips[static_cast<std::size_t>(Clip)].Notifies.size()))
	{
		return FStatus::Failure(NoEvent);
	}
	BeginChange("", true);
	std::vector<FAnimationNotify>& Notifies = Clips[static_cast<std::size_t>(Clip)].Notifies;
	Notifies.erase(Notifies.begin() + Event);
	++Revision;
	return FStatus::Success();
}
