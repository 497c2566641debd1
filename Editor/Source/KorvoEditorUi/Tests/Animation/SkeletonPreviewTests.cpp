/*
 * Checks the helpers behind the skeleton preview without drawing: fitting a model into view,
 * projecting nodes to pixels, filtering names and turning gizmo drags into keys. Poses are built
 * by hand as vectors of nodes, and a node is known by its index there, so expected results are
 * written as indices. The key tests go through a real FAnimationEditModel, opened with a rig and a
 * clip before keys are set, and watch the undo stack and the caller's pending flag.
 */
#include "KorvoEditorUi/Animation/SkeletonPreview.h"

#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// World comes from Position alone and Parent is not composed in, so Position is in model space
// here: a child at {1, 2, 0} under a root at {1, 0, 0} stays at {1, 2, 0}.
FSkeletonNodePose MakeNode(const char* Name, std::int32_t Parent, const glm::vec3& Position)
{
	FSkeletonNodePose Node;
	Node.Name = Name;
	Node.Parent = Parent;
	Node.Position = Position;
	Node.World = glm::translate(glm::mat4(1.0f), Position);
	return Node;
}

// A model of the one node "A" with the 2 s clip "Wave".
void OpenOneNodeModel(FAnimationEditModel& Model)
{
	FAnimationRig Rig;
	Rig.NodeNames = {"A"};
	Rig.Parents = {-1};
	// Names, parents and rest transforms are parallel arrays indexed by node, so their sizes have
	// to agree.
	Rig.RestTransforms.resize(1);
	FAnimationClip Wave;
	Wave.Name = "Wave";
	Wave.Duration = 2.0f;
	Model.Open("Hero.glb", Rig, {}, {Wave});
}

// Setting w to 1 lets the translation act on the point. The result's w is dropped without a
// divide, which suits the affine matrices used here but not a projection.
glm::vec3 Apply(const glm::mat4& M, const glm::vec3& P)
{
	return glm::vec3(M * glm::vec4(P, 1.0f));
}
} // namespace

TEST(SkeletonPreview, TheModelMatrixFitsTheBoundsIntoTheUnitSphere)
{
	// The box from -1 to 3 has its centre at 1 and a half extent of 2 on each axis, so its radius
	// is 2 * sqrt(3), about 3.46, and the scale about 0.289.
	const glm::mat4 Fitted = MakePreviewModelMatrix(true, glm::vec3(-1.0f), glm::vec3(3.0f));
	EXPECT_NEAR(glm::length(Apply(Fitted, glm::vec3(1.0f))), 0.0f, 1e-5f) << "the centre goes to the origin";
	EXPECT_NEAR(glm::length(Apply(Fitted, glm::vec3(3.0f))), 1.0f, 1e-5f) << "a corner lands on the unit sphere";
	EXPECT_NEAR(glm::length(Apply(Fitted, glm::vec3(-1.0f))), 1.0f, 1e-5f);

	const glm::mat4 Point = MakePreviewModelMatrix(true, glm::vec3(2.0f, 4.0f, 6.0f), glm::vec3(2.0f, 4.0f, 6.0f));
	const glm::vec3 Moved = Apply(Point, glm::vec3(3.0f, 4.0f, 6.0f));
	EXPECT_NEAR(Moved.x, 1.0f, 1e-6f) << "a box of radius 0 keeps the scale 1 and is only moved";
	EXPECT_NEAR(Moved.y, 0.0f, 1e-6f);

	// With no bounds, or with a NaN in them, the result is exactly the identity, so no NaN gets
	// into the projection.
	EXPECT_EQ(MakePreviewModelMatrix(false, glm::vec3(-1.0f), glm::vec3(1.0f)), glm::mat4(1.0f));
	EXPECT_EQ(MakePreviewModelMatrix(true, glm::vec3(NAN), glm::vec3(1.0f)), glm::mat4(1.0f));
}

TEST(SkeletonPreview, NodesProjectThroughTheModelMatrixAndNodesBehindTheEyeAreMissing)
{
	// The eye at z = 5 looks towards the origin, so a node at z = 20 is behind it. The middle of
	// the 200 x 100 image is (100, 50).
	const FViewBasis Basis = MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0), 1.0f, {200, 100});
	ASSERT_TRUE(Basis.bValid);
	const std::vector<FSkeletonNodePose> View = {MakeNode("Root", -1, {4, 0, 0}), MakeNode("Behind", 0, {0, 0, 20})};
	// The model matrix moves the root back to the origin: it lands in the middle of the image.
	const std::vector<glm::vec2> Points =
	    ProjectSkeleton(Basis, glm::translate(glm::mat4(1.0f), glm::vec3(-4, 0, 0)), View);
	// A node that cannot be seen keeps its slot as NaN. Leaving it out would shift the later
	// points away from their node and parent indices.
	ASSERT_EQ(Points.size(), 2u);
	EXPECT_NEAR(Points[0].x, 100.0f, 1e-3f);
	EXPECT_NEAR(Points[0].y, 50.0f, 1e-3f);
	EXPECT_TRUE(std::isnan(Points[1].x) && std::isnan(Points[1].y));
	EXPECT_TRUE(std::isnan(ProjectSkeleton(FViewBasis{}, glm::mat4(1.0f), View)[0].x))
	    << "nothing projects through an invalid basis";
}

TEST(SkeletonPreview, TheFilterMatchesNamesInAnyCase)
{
	const std::vector<FSkeletonNodePose> View = (std::vector<FSkeletonNodePose>{
	    MakeNode("Hips", -1, {}), MakeNode("LeftUpLeg", 0, {}), MakeNode("leftHand", 0, {}), MakeNode("Head", 0, {})});
	// A name matches when the filter occurs anywhere in it: "h" finds Hips, leftHand and Head but
	// not LeftUpLeg. The indices come back in node order.
	const struct
	{
		const char* Filter;
		std::vector<std::int32_t> Expected;
	} Cases[] = {
	    {"LEFT", {1, 2}},
	    {"h", {0, 2, 3}},
	    {"", {0, 1, 2, 3}},
	    {"tail", {}},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FilterSkeletonNodes(View, Case.Filter), Case.Expected) << Case.Filter;
	}
}

TEST(SkeletonPreview, AnimatedNodesAreTheNodesWithAChannelInTheClip)
{
	FAnimationRig Rig;
	Rig.NodeNames = {"A", "B", "C"};
	Rig.Parents = {-1, 0, 1};
	Rig.RestTransforms.resize(3);
	FAnimationClip Wave;
	Wave.Name = "Wave";
	Wave.Duration = 1.0f;
	FAnimationEditModel Model;
	EXPECT_TRUE(CollectAnimatedNodes(Model, 0).empty()) << "a closed model animates nothing";
	Model.Open("Hero.glb", Rig, {}, {Wave});
	// Node 2 gets two channels but counts once, as the result is a set; node 1 gets none and is
	// left out.
	ASSERT_TRUE(Model.SetKey(0, 2, EAnimationPath::Rotation, 0.0f, glm::vec4(0, 0, 0, 1), false).bOk);
	ASSERT_TRUE(Model.SetKey(0, 2, EAnimationPath::Translation, 0.0f, glm::vec4(1, 0, 0, 0), false).bOk);
	ASSERT_TRUE(Model.SetKey(0, 0, EAnimationPath::Scale, 0.0f, glm::vec4(1, 1, 1, 0), false).bOk);
	EXPECT_EQ(CollectAnimatedNodes(Model, 0), (std::unordered_set<std::int32_t>{0, 2}));
	// The model has the one clip 0, so 1 is past the end and -1 below the start.
	EXPECT_TRUE(CollectAnimatedNodes(Model, 1).empty());
	EXPECT_TRUE(CollectAnimatedNodes(Model, -1).empty());
}

TEST(SkeletonPreview, TheGizmoSitsOnTheNodeAndKeysInItsParentsSpace)
{
	const std::vector<FSkeletonNodePose> View = {MakeNode("Root", -1, {1, 0, 0}), MakeNode("Arm", 0, {1, 2, 0})};
	const glm::mat4 Fit = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
	FGizmoTransform Placement;
	// A zero matrix to start with shows that the call really writes Parent.
	glm::mat4 Parent(0.0f);
	ASSERT_TRUE(GetNodePlacement(Fit, View, 1, Placement, Parent));
	// Fit halves everything: the arm at {1, 2, 0} lands at {0.5, 1, 0} and its scale of 1 becomes
	// 0.5.
	EXPECT_NEAR(glm::length(Placement.Position - glm::vec3(0.5f, 1.0f, 0.0f)), 0.0f, 1e-6f);
	EXPECT_NEAR(Placement.Scale.x, 0.5f, 1e-6f);
	EXPECT_EQ(Parent, Fit * View[0].World);
	ASSERT_TRUE(GetNodePlacement(Fit, View, 0, Placement, Parent));
	EXPECT_EQ(Parent, Fit) << "a root's parent space is the preview's own";
	EXPECT_FALSE(GetNodePlacement(Fit, View, 2, Placement, Parent));
	EXPECT_FALSE(GetNodePlacement(Fit, View, -1, Placement, Parent));

	EXPECT_EQ(GetGizmoKeyPath(EGizmoMode::Move), EAnimationPath::Translation);
	EXPECT_EQ(GetGizmoKeyPath(EGizmoMode::Rotate), EAnimationPath::Rotation);
	EXPECT_EQ(GetGizmoKeyPath(EGizmoMode::Scale), EAnimationPath::Scale);
}

TEST(SkeletonPreview, AGestureKeyOpensItsUndoStepOnlyWithAChange)
{
	FAnimationEditModel Model;
	OpenOneNodeModel(Model);
	const EAnimationPath Move = EAnimationPath::Translation;

	// The flag goes in and out: the caller raises it when a gesture begins, and the first accepted
	// key lowers it.
	bool bStepPending = true;
	// Clip 5 does not exist in the one-clip model, so the key is refused.
	EXPECT_FALSE(SetGestureKey(Model, 5, 0, Move, 0.5f, glm::vec4(1, 0, 0, 0), bStepPending).bOk);
	EXPECT_TRUE(bStepPending) << "a refused key opens nothing";
	EXPECT_TRUE(Model.UndoStack.empty());
	ASSERT_TRUE(SetGestureKey(Model, 0, 0, Move, 0.5f, glm::vec4(1, 0, 0, 0), bStepPending).bOk);
	EXPECT_FALSE(bStepPending) << "the first key taken opens the step";
	ASSERT_TRUE(SetGestureKey(Model, 0, 0, Move, 0.5f, glm::vec4(2, 0, 0, 0), bStepPending).bOk);
	EXPECT_EQ(Model.UndoStack.size(), 1u) << "the rest of the drag merges into it";

	// Raising the flag again is what separates two gestures. The next key has the same clip, node,
	// path and time as the last, so without it the change would merge into the first step.
	bStepPending = true;
	ASSERT_TRUE(SetGestureKey(Model, 0, 0, Move, 0.5f, glm::vec4(3, 0, 0, 0), bStepPending).bOk);
	EXPECT_FALSE(bStepPending);
	EXPECT_EQ(Model.UndoStack.size(), 2u) << "the next gesture has its own step";
}

TEST(SkeletonPreview, AKeyWithinHalfAFrameIsEditedElseTheSnappedTimeIsUsed)
{
	FAnimationEditModel Model;
	OpenOneNodeModel(Model);
	ASSERT_TRUE(Model.SetKey(0, 0, EAnimationPath::Rotation, 0.52f, glm::vec4(0, 0, 0, 1), false).bOk);
	// At 30 frames per second half a frame is about 0.0167 s. In the last row 0.535 is 0.015 s
	// past the key at 0.52, so the key's own time wins over the snapped 0.533; otherwise a second
	// key would appear right beside the first.
	const struct
	{
		float Time;
		EAnimationPath Path;
		float Snapped;
		float Expected;
	} Cases[] = {
	    {0.51f, EAnimationPath::Rotation, 0.5f, 0.52f},    // the key is 0.01 s away: within 1/60 s
	    {0.51f, EAnimationPath::Translation, 0.5f, 0.5f},  // no channel for the path
	    {0.60f, EAnimationPath::Rotation, 0.6f, 0.6f},     // too far from the key
	    {0.535f, EAnimationPath::Rotation, 0.533f, 0.52f}, // on the other side of the key
	};
	for (const auto& Case : Cases)
	{
		EXPECT_FLOAT_EQ(ChooseKeyTime(Model, 0, 0, Case.Path, Case.Time, 30.0f, Case.Snapped), Case.Expected)
		    << Case.Time;
	}
	// Half of 1 / 0 would be infinite and match a key at whatever distance, so an unusable rate
	// gives no tolerance.
	EXPECT_EQ(GetHalfFrameTolerance(0.0f), 0.0f);
	EXPECT_EQ(GetHalfFrameTolerance(NAN), 0.0f);
}
