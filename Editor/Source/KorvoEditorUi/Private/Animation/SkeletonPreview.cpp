/*
 * Fits a model into the preview, projects its nodes to the screen, filters them by name, and turns
 * gizmo edits into animation keys. Nodes are identified by their position in the pose span
 * throughout, so results stay valid only for that same order. ProjectSkeleton and GetNodePlacement
 * need the same model matrix, or the gizmo would not sit on the projected node.
 */
#include "KorvoEditorUi/Animation/SkeletonPreview.h"
#include "KorvoCore/FiniteVector.h"

#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace
{
std::string ToLower(std::string_view Text)
{
	std::string Lower(Text);
	for (char& C : Lower)
	{
		// std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
		// bytes.
		C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
	}
	return Lower;
}
} // namespace

glm::mat4 MakePreviewModelMatrix(bool bHasBounds, const glm::vec3& Min, const glm::vec3& Max)
{
	if (!bHasBounds || !IsFinite(Min) || !IsFinite(Max))
	{
		return glm::mat4(1.0f);
	}
	const glm::vec3 Centre = (Min + Max) * 0.5f;
	const float Radius = glm::length(Max - Min) * 0.5f;
	// Bounds that are nearly a point are still centred but keep their size, which avoids dividing
	// by almost zero.
	const float Scale = Radius > 0.0001f && std::isfinite(Radius) ? 1.0f / Radius : 1.0f;
	// The translation acts first, then the scale. Bounds (0,0,0) to (2,4,4) have a diagonal of 6,
	// so the radius is 3 and the corner (2,4,4) ends at distance 1 from the origin.
	return glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(Scale)), -Centre);
}

std::vector<glm::vec2> ProjectSkeleton(const FViewBasis& Basis, const glm::mat4& ModelMatrix,
                                       std::span<const FSkeletonNodePose> Nodes)
{
	const float Missing = std::numeric_limits<float>::quiet_NaN();
	// The result stays parallel to Nodes. A node that cannot be projected keeps NaN, which
	// PickBlendSample skips.
	std::vector<glm::vec2> Points(Nodes.size(), glm::vec2(Missing));
	for (std::size_t Index = 0; Index < Nodes.size(); ++Index)
	{
		const glm::vec3 Placed = glm::vec3(ModelMatrix * glm::vec4(Nodes[Index].Position, 1.0f));
		glm::vec2 Screen(0.0f);
		if (ProjectToViewport(Basis, Placed, Screen))
		{
			Points[Index] = Screen;
		}
	}
	return Points;
}

std::vector<std::int32_t> FilterSkeletonNodes(std::span<const FSkeletonNodePose> Nodes, std::string_view Filter)
{
	const std::string Wanted = ToLower(Filter);
	std::vector<std::int32_t> Found;
	for (std::size_t Index = 0; Index < Nodes.size(); ++Index)
	{
		// An empty filter is found in every name, so it lists all nodes.
		if (ToLower(Nodes[Index].Name).find(Wanted) != std::string::npos)
		{
			Found.push_back(static_cast<std::int32_t>(Index));
		}
	}
	return Found;
}

std::unordered_set<std::int32_t> CollectAnimatedNodes(const FAnimationEditModel& Model, std::int32_t Clip)
{
	std::unordered_set<std::int32_t> Nodes;
	if (!Model.IsValidClip(Clip))
	{
		return Nodes;
	}
	for (const FAnimationChannel& Channel : Model.Clips[static_cast<std::size_t>(Clip)].Channels)
	{
		Nodes.insert(Channel.NodeIndex);
	}
	return Nodes;
}

// Returns false and leaves both outputs untouched when Node is out of range.
bool GetNodePlacement(const glm::mat4& ModelMatrix, std::span<const FSkeletonNodePose> Nodes, std::int32_t Node,
                      FGizmoTransform& OutPlacement, glm::mat4& OutParentMatrix)
{
	if (Node < 0 || static_cast<std::size_t>(Node) >= Nodes.size())
	{
		return false;
	}
	const FSkeletonNodePose& Pose = Nodes[static_cast<std::size_t>(Node)];
	OutPlacement = DecomposeMatrix(ModelMatrix * Pose.World);
	const bool bParentInside = Pose.Parent >= 0 && static_cast<std::size_t>(Pose.Parent) < Nodes.size();
	// A node without a valid parent index uses the model matrix as its parent space.
	OutParentMatrix = bParentInside ? ModelMatrix * Nodes[static_cast<std::size_t>(Pose.Parent)].World : ModelMatrix;
	return true;
}

EAnimationPath GetGizmoKeyPath(EGizmoMode Mode)
{
	switch (Mode)
	{
	case EGizmoMode::Rotate:
		return EAnimationPath::Rotation;
	case EGizmoMode::Scale:
		return EAnimationPath::Scale;
	case EGizmoMode::Move:
		// Move shares the final return with any value outside the enum.
		break;
	}
	return EAnimationPath::Translation;
}

// While bStepPending is set, SetKey gets false as its last argument. The first call that changes
// Revision clears the flag, and later calls pass true. A call that changes nothing leaves it
// pending, and the caller has to set it again for the next gesture.
FStatus SetGestureKey(FAnimationEditModel& Model, std::int32_t Clip, std::int32_t Node, EAnimationPath Path, float Time,
                      const glm::vec4& Value, bool& bStepPending)
{
	const std::uint64_t Before = Model.Revision;
	const FStatus Keyed = Model.SetKey(Clip, Node, Path, Time, Value, !bStepPending);
	if (Model.Revision != Before)
	{
		bStepPending = false;
	}
	return Keyed;
}

float GetHalfFrameTolerance(float FramesPerSecond)
{
	return std::isfinite(FramesPerSecond) && FramesPerSecond > 0.0f ? 0.5f / FramesPerSecond : 0.0f;
}

// Reuses the exact time of a key within half a frame of Time, so an edit there hits that key;
// otherwise returns SnappedTime. At 30 frames per second the tolerance is about 0.0167 seconds.
float ChooseKeyTime(const FAnimationEditModel& Model, std::int32_t Clip, std::int32_t Node, EAnimationPath Path,
                    float Time, float FramesPerSecond, float SnappedTime)
{
	const std::int32_t Key = Model.FindKeyAt(Clip, Node, Path, Time, GetHalfFrameTolerance(FramesPerSecond));
	const FAnimationChannel* Channel = Model.FindChannel(Clip, Node, Path);
	if (Key < 0 || Channel == nullptr || static_cast<std::size_t>(Key) >= Channel->Times.size())
	{
		return SnappedTime;
	}
	return Channel->Times[static_cast<std::size_t>(Key)];
}
