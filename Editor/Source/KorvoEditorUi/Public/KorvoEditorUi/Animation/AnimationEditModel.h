#pragma once

// The editable copy of one model's clips and blend spaces. Every change snapshots both lists
// first (a drag merges into one step), a refused change alters nothing, and Revision counts
// changes so owners know when to re-apply the clips and whether something is unsaved.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/BlendSpace.h"
#include "KorvoCore/Result.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

enum class EAnimationClipOrigin : std::uint8_t
{
	ModelFile = 0,       // equals the model file's clip of this name
	EditedModelFile = 1, // the model file has a clip of this name, and this one differs
	New = 2,             // no clip of the model file has this name
};

struct FAnimationEditSnapshot
{
	std::vector<FAnimationClip> Clips;
	std::vector<FBlendSpace> BlendSpaces;
};

class FAnimationEditModel
{
public:
	bool bOpen = false;
	std::string ModelPath;
	FAnimationRig Rig;
	std::vector<FAnimationClip> ModelClips;
	std::vector<FAnimationClip> Clips;
	std::vector<FBlendSpace> BlendSpaces;
	std::vector<FAnimationEditSnapshot> UndoStack;
	std::vector<FAnimationEditSnapshot> RedoStack;
	std::string MergeKey;
	std::uint64_t Revision = 0;
	std::uint64_t SavedRevision = 0;

	void Open(std::string InModelPath, FAnimationRig InRig, std::vector<FAnimationClip> InModelClips,
	          std::vector<FAnimationClip> InClips);
	void Close();

	void BeginChange(const std::string& Key, bool bMerge);
	FStatus Undo();
	FStatus Redo();
	void Changed() { ++Revision; }

	bool IsValidClip(std::int32_t Clip) const;
	bool IsValidNode(std::int32_t Node) const;
	std::int32_t FindClip(std::string_view Name) const;
	std::int32_t FindBlendSpace(std::string_view Name) const;
	const FAnimationChannel* FindChannel(std::int32_t Clip, std::int32_t Node, EAnimationPath Path) const;
	FAnimationChannel* FindMutableChannel(std::int32_t Clip, std::int32_t Node, EAnimationPath Path);
	std::int32_t FindKeyAt(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, float Time,
	                       float Tolerance) const;
	FDecomposedTransform EvaluateNode(std::int32_t Clip, std::int32_t Node, float Time) const;

	void UpdateOrigins() const;
	EAnimationClipOrigin GetOrigin(std::int32_t Clip) const;
	std::vector<FAnimationClip> GetAuthoredClips() const;
	FStatus RevertClip(std::int32_t Clip);

	// Clips, channel keys, curves and events.
	FStatus CheckName(const std::string& Name, std::int32_t IgnoreClip) const;
	std::string MakeUniqueName(std::string_view Base) const;
	TResult<int> CreateClip(const std::string& Name, float Length);
	TResult<int> DuplicateClip(std::int32_t Clip, const std::string& Name);
	FStatus RenameClip(std::int32_t Clip, const std::string& Name);
	FStatus DeleteClip(std::int32_t Clip);
	FStatus SetClipDuration(std::int32_t Clip, float Length);

	FStatus SetKey(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, float Time, const glm::vec4& Value,
	               bool bMerge);
	TResult<int> MoveKey(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, std::int32_t Key, float Time,
	                     bool bMerge);
	FStatus RemoveKey(std::int32_t Clip, std::int32_t Node, EAnimationPath Path, std::int32_t Key);
	FStatus SetInterpolation(std::int32_t Clip, std::int32_t Node, EAnimationPath Path,
	                         EAnimationInterpolation Interpolation);
	FStatus RemoveChannel(std::int32_t Clip, std::int32_t Node, EAnimationPath Path);

	TResult<int> AddCurve(std::int32_t Clip, std::string Name);
	FStatus RenameCurve(std::int32_t Clip, std::int32_t Curve, std::string Name);
	FStatus RemoveCurve(std::int32_t Clip, std::int32_t Curve);
	TResult<int> AddCurveKey(std::int32_t Clip, std::int32_t Curve, float Time, float Value,
	                         ECurveInterpolation Interpolation);
	TResult<int> SetCurveKey(std::int32_t Clip, std::int32_t Curve, std::int32_t Key, float Time, float Value,
	                         bool bMerge);
	FStatus SetCurveKeyInterpolation(std::int32_t Clip, std::int32_t Curve, std::int32_t Key,
	                                 ECurveInterpolation Interpolation);
	FStatus RemoveCurveKey(std::int32_t Clip, std::int32_t Curve, std::int32_t Key);

	TResult<int> AddNotify(std::int32_t Clip, float Time, std::string Name);
	TResult<int> SetNotify(std::int32_t Clip, std::int32_t Event, float Time, std::string Name, bool bMerge);
	FStatus RemoveNotify(std::int32_t Clip, std::int32_t Event);

	// Blend spaces.
	TResult<int> CreateBlendSpace(const std::string& Name, std::int32_t Dimensions);
	TResult<int> DuplicateBlendSpace(std::int32_t Index, const std::string& Name);
	FStatus SetBlendSpace(std::int32_t Index, const FBlendSpace& Space, bool bMerge);
	FStatus DeleteBlendSpace(std::int32_t Index);
	std::string MakeUniqueBlendSpaceName(std::string_view Base) const;

private:
	bool IsValidCurve(std::int32_t Clip, std::int32_t Curve) const;

	mutable std::uint64_t OriginsRevision = std::numeric_limits<std::uint64_t>::max();
	mutable std::vector<std::uint8_t> Origins;
};

bool AreClipsEqual(const FAnimationClip& A, const FAnimationClip& B);

// A track's current value in channel form: (translation, 0), quaternion (x, y, z, w) or (scale, 0).
glm::vec4 GetTransformProperty(const FDecomposedTransform& Transform, EAnimationPath Path);
