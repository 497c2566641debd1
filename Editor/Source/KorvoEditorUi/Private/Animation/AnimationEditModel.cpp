/*
 * Holds the working copy of one model's clips and blend spaces, keeps snapshot undo and redo over
 * both, and tells which clips differ from the model's own. A caller that edits the content calls
 * BeginChange first, so the old state is stored, and raises Revision afterwards. Revision is the
 * shared signal: comparing it with SavedRevision shows unsaved work, and comparing it with
 * OriginsRevision shows whether the cached origins are stale. ModelClips is the untouched baseline
 * for origins and for RevertClip.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace
{
constexpr std::size_t MaxUndoSnapshots = 100;
}

void FAnimationEditModel::Open(std::string InModelPath, FAnimationRig InRig, std::vector<FAnimationClip> InModelClips,
                               std::vector<FAnimationClip> InClips)
{
	ModelPath = std::move(InModelPath);
	Rig = std::move(InRig);
	ModelClips = std::move(InModelClips);
	Clips = std::move(InClips);
	UndoStack.clear();
	RedoStack.clear();
	MergeKey.clear();
	bOpen = true;
	// The counter rises instead of restarting, so origins cached for the previous content cannot
	// pass as current. Setting SavedRevision to the same number makes the new content start
	// without unsaved changes.
	++Revision;
	SavedRevision = Revision;
}

void FAnimationEditModel::Close()
{
	bOpen = false;
	ModelPath.clear();
	Rig = FAnimationRig{};
	ModelClips.clear();
	Clips.clear();
	BlendSpaces.clear();
	UndoStack.clear();
	RedoStack.clear();
	MergeKey.clear();
	++Revision;
	SavedRevision = Revision;
}

// Call this before the content changes, because the snapshot copies Clips and BlendSpaces as they
// stand. With bMerge, repeated calls with the same non-empty key share the first snapshot, so
// three calls with the key "move" give one undo step. Revision is not raised here; that is left to
// the caller once the edit is made.
void FAnimationEditModel::BeginChange(const std::string& Key, bool bMerge)
{
	if (bMerge && !Key.empty() && Key == MergeKey && !UndoStack.empty())
	{
		RedoStack.clear();
		return;
	}
	RedoStack.clear();
	UndoStack.push_back(FAnimationEditSnapshot{Clips, BlendSpaces});
	// Only the oldest step is lost when the cap is passed: the 101st push leaves 100 snapshots.
	if (UndoStack.size() > MaxUndoSnapshots)
	{
		UndoStack.erase(UndoStack.begin());
	}
	MergeKey = Key;
}

FStatus FAnimationEditModel::Undo()
{
	if (UndoStack.empty())
	{
		return FStatus::Failure("Nothing to undo");
	}
	RedoStack.push_back(FAnimationEditSnapshot{std::move(Clips), std::move(BlendSpaces)});
	Clips = std::move(UndoStack.back().Clips);
	BlendSpaces = std::move(UndoStack.back().BlendSpaces);
	UndoStack.pop_back();
	// Without this, a following edit with the same key would merge into whatever snapshot is now
	// on top and get no undo step of its own.
	MergeKey.clear();
	// Undo counts as a new revision, not a return to an old one: saved at 7, edited to 8, undone
	// to 9 still reads as unsaved.
	++Revision;
	return FStatus::Success();
}

FStatus FAnimationEditModel::Redo()
{
	if (RedoStack.empty())
	{
		return FStatus::Failure("Nothing to redo");
	}
	UndoStack.push_back(FAnimationEditSnapshot{std::move(Clips), std::move(BlendSpaces)});
	Clips = std::move(RedoStack.back().Clips);
	BlendSpaces = std::move(RedoStack.back().BlendSpaces);
	RedoStack.pop_back();
	MergeKey.clear();
	++Revision;
	return FStatus::Success();
}

bool FAnimationEditModel::IsValidClip(std::int32_t Clip) const
{
	return bOpen && Clip >= 0 && static_cast<std::size_t>(Clip) < Clips.size();
}

bool FAnimationEditModel::IsValidNode(std::int32_t Node) const
{
	return Node >= 0 && static_cast<std::size_t>(Node) < Rig.NodeNames.size();
}

std::int32_t FAnimationEditModel::FindClip(std::string_view Name) const
{
	for (std::size_t Index = 0; Index < Clips.size(); ++Index)
	{
		if (Clips[Index].Name == Name)
		{
			return static_cast<std::int32_t>(Index);
		}
	}
	return -1;
}

std::int32_t FAnimationEditModel::FindBlendSpace(std::string_view Name) const
{
	return ::FindBlendSpace(BlendSpaces, Name);
}

const FAnimationChannel* FAnimationEditModel::FindChannel(std::int32_t Clip, std::int32_t Node,
                                                          EAnimationPath Path) const
{
	if (!IsValidClip(Clip))
	{
		return nullptr;
	}
	for (const FAnimationChannel& Channel : Clips[static_cast<std::size_t>(Clip)].Channels)
	{
		if (Channel.NodeIndex == Node && Channel.Path == Path)
		{
			return &Channel;
		}
	}
	return nullptr;
}

FAnimationChannel* FAnimationEditModel::FindMutableChannel(std::int32_t Clip, std::int32_t Node, EAnimationPath Path)
{
	// The const lookup is reused, and casting its result back is allowed because this object is
	// not const here.
	return const_cast<FAnimationChannel*>(std::as_const(*this).FindChannel(Clip, Node, Path));
}

std::int32_t FAnimationEditModel::FindKeyAt(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, float Time,
                                            float Tolerance) const
{
	const FAnimationChannel* Channel = FindChannel(Clip, Node, Path);
	if (Channel == nullptr)
	{
		return -1;
	}
	std::int32_t Best = -1;
	float Limit = Tolerance;
	for (std::size_t Key = 0; Key < Channel->Times.size(); ++Key)
	{
		const float Distance = std::fabs(Channel->Times[Key] - Time);
		// Limit shrinks to the best distance so far, and a tie goes to the later key. With keys at
		// 1.0 and 2.0, Time 1.5 and Tolerance 0.5, key 0 matches first and key 1 then replaces it.
		if (Distance <= Limit)
		{
			Best = static_cast<std::int32_t>(Key);
			Limit = Distance;
		}
	}
	return Best;
}

FDecomposedTransform FAnimationEditModel::EvaluateNode(std::int32_t Clip, std::int32_t Node, float Time) const
{
	if (!IsValidNode(Node))
	{
		return FDecomposedTransform{};
	}
	// Sampling starts from a copy of the rest pose, so an invalid clip index yields the node's
	// rest transform instead of a failure.
	std::vector<FDecomposedTransform> Pose = Rig.RestTransforms;
	if (IsValidClip(Clip))
	{
		SampleClip(Clips[static_cast<std::size_t>(Clip)], Time, false, Pose);
	}
	if (static_cast<std::size_t>(Node) >= Pose.size())
	{
		return FDecomposedTransform{};
	}
	return Pose[static_cast<std::size_t>(Node)];
}

void FAnimationEditModel::UpdateOrigins() const
{
	// Origins are rebuilt at most once per revision. An edit that does not raise Revision would
	// leave them stale, and out of step with Clips if the number of clips changed.
	if (OriginsRevision == Revision)
	{
		return;
	}
	OriginsRevision = Revision;
	Origins.clear();
	Origins.reserve(Clips.size());
	for (const FAnimationClip& Clip : Clips)
	{
		EAnimationClipOrigin Origin = EAnimationClipOrigin::New;
		for (const FAnimationClip& ModelClip : ModelClips)
		{
			if (ModelClip.Name == Clip.Name)
			{
				Origin = AreClipsEqual(ModelClip, Clip) ? EAnimationClipOrigin::ModelFile
				                                        : EAnimationClipOrigin::EditedModelFile;
				// Clips are paired with the model's by name and the first match decides, so a
				// renamed clip counts as New unless another model clip bears its new name.
				break;
			}
		}
		Origins.push_back(static_cast<std::uint8_t>(Origin));
	}
}

EAnimationClipOrigin FAnimationEditModel::GetOrigin(std::int32_t Clip) const
{
	if (!IsValidClip(Clip))
	{
		return EAnimationClipOrigin::New;
	}
	UpdateOrigins();
	return static_cast<EAnimationClipOrigin>(Origins[static_cast<std::size_t>(Clip)]);
}

std::vector<FAnimationClip> FAnimationEditModel::GetAuthoredClips() const
{
	UpdateOrigins();
	std::vector<FAnimationClip> Authored;
	for (std::size_t Index = 0; Index < Clips.size(); ++Index)
	{
		if (static_cast<EAnimationClipOrigin>(Origins[Index]) != EAnimationClipOrigin::ModelFile)
		{
			Authored.push_back(Clips[Index]);
		}
	}
	return Authored;
}

FStatus FAnimationEditModel::RevertClip(std::int32_t Clip)
{
	if (!IsValidClip(Clip))
	{
		return FStatus::Failure("There is no such animation");
	}
	if (GetOrigin(Clip) != EAnimationClipOrigin::EditedModelFile)
	{
		return FStatus::Failure("This animation has no changes to revert");
	}
	const std::string& Name = Clips[static_cast<std::size_t>(Clip)].Name;
	for (const FAnimationClip& ModelClip : ModelClips)
	{
		if (ModelClip.Name == Name)
		{
			FAnimationClip Copy = ModelClip;
			// An empty key never merges, so a revert is its own undo step. Name still refers into
			// Clips here, which is fine because BeginChange only copies that vector.
			BeginChange("", true);
			Clips[static_cast<std::size_t>(Clip)] = std::move(Copy);
			++Revision;
			break;
		}
	}
	return FStatus::Success();
}

bool AreClipsEqual(const FAnimationClip& A, const FAnimationClip& B)
{
	// Equality is exact, with no tolerance for floats, and channels are compared by position, so
	// the same channels in another order count as an edit.
	if (A.Name != B.Name || !(A.Duration == B.Duration) || A.Channels.size() != B.Channels.size() ||
	    !AreAnimationNotifiesEqual(A.Notifies, B.Notifies) || !AreAnimationCurvesEqual(A.Curves, B.Curves))
	{
		return false;
	}
	for (std::size_t Index = 0; Index < A.Channels.size(); ++Index)
	{
		const FAnimationChannel& ChannelA = A.Channels[Index];
		const FAnimationChannel& ChannelB = B.Channels[Index];
		if (ChannelA.NodeIndex != ChannelB.NodeIndex || ChannelA.Path != ChannelB.Path ||
		    ChannelA.Interpolation != ChannelB.Interpolation || ChannelA.Times != ChannelB.Times ||
		    ChannelA.Values != ChannelB.Values)
		{
			return false;
		}
	}
	return true;
}

glm::vec4 GetTransformProperty(const FDecomposedTransform& Transform, EAnimationPath Path)
{
	switch (Path)
	{
	case EAnimationPath::Translation:
		return glm::vec4(Transform.Translation, 0.0f);
	case EAnimationPath::Rotation:
		// The components go in one by one to fix the order as x, y, z, w, whatever order the
		// quaternion type uses in storage or in its constructor.
		return glm::vec4(Transform.Rotation.x, Transform.Rotation.y, Transform.Rotation.z, Transform.Rotation.w);
	case EAnimationPath::Scale:
		return glm::vec4(Transform.Scale, 0.0f);
	}
	return glm::vec4(0.0f);
}
