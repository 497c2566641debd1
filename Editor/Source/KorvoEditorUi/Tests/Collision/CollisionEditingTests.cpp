/*
 * Checks the collision editor from model geometry to the physics world. FCollisionEditor is opened
 * with a saved set and the model's triangles; shape operations and direct writes change its
 * Collision, and a selection names the shape and corners they act on. Operations record their own
 * undo steps, while direct writes belong between BeginEdit and EndEdit to become one. Save hands
 * the set to the collision library, from which the physics world takes its shapes. Refusals are
 * checked by their exact messages.
 */
#include "KorvoEditorUi/Collision/CollisionEditing.h"

#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/PhysicsWorld.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
FModelGeometry MakeBoxGeometry(const glm::vec3& Min, const glm::vec3& Max)
{
	FModelGeometry Geometry;
	// Bit 0 of the corner number picks x, bit 1 y and bit 2 z. Corner 5 is (Max.x, Min.y, Max.z).
	// The index list below relies on this numbering.
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		Geometry.Positions.push_back(
		    glm::vec3((Corner & 1) ? Max.x : Min.x, (Corner & 2) ? Max.y : Min.y, (Corner & 4) ? Max.z : Min.z));
	}
	Geometry.Indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
	                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
	return Geometry;
}

// One corner at the origin and one a unit along each axis: the fewest corners a convex shape may
// have. Corner 3 is the apex at z = 1, and the centre is (0.25, 0.25, 0.25).
FCollisionConvex MakeTetra()
{
	FCollisionConvex Convex;
	Convex.Vertices = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
	                   glm::vec3(0.0f, 0.0f, 1.0f)};
	return Convex;
}

FCollisionEditor MakeOpenEditor(FCollisionSet Set = {}, FModelGeometry Geometry = {})
{
	FCollisionEditor Editor;
	Editor.Open("Models/Crate.glb", std::move(Set), std::move(Geometry));
	return Editor;
}

// For values that went through arithmetic; results expected to be exact are compared with
// EXPECT_EQ instead.
void ExpectNear(const glm::vec3& Actual, const glm::vec3& Expected)
{
	EXPECT_NEAR(Actual.x, Expected.x, 1e-5f);
	EXPECT_NEAR(Actual.y, Expected.y, 1e-5f);
	EXPECT_NEAR(Actual.z, Expected.z, 1e-5f);
}
} // namespace

TEST(CollisionEditModel, GeometryKeepsOnlyTrianglesInsideTheirPrimitive)
{
	FImportedModel Model;
	FImportedMesh Mesh;
	FImportedPrimitive Good;
	Good.Mesh.Vertices.resize(3);
	Good.Mesh.Vertices[1].Position = glm::vec3(1.0f, 0.0f, 0.0f);
	Good.Mesh.Indices = {0, 1, 2};
	// The second primitive's last triangle reaches past its own three vertices.
	FImportedPrimitive Damaged = Good;
	Damaged.Mesh.Indices = {0, 1, 2, 0, 1, 5};
	Mesh.Primitives = {Good, Damaged};
	Model.Meshes.push_back(Mesh);

	const FModelGeometry Geometry = FlattenModelGeometry(Model);
	EXPECT_EQ(Geometry.Positions.size(), 6u);
	// The second primitive's vertices follow the first one's three, so its valid triangle 0, 1, 2
	// becomes 3, 4, 5. The triangle naming vertex 5 is left out, while the rest of its primitive
	// stays.
	EXPECT_EQ(Geometry.Indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));

	// A built-in name loads even though the content folder does not exist, while a file name
	// fails.
	const TResult<FModelGeometry> Cube = LoadModelGeometry("builtin:cube", "/nonexistent");
	ASSERT_TRUE(Cube.bOk) << Cube.Error;
	EXPECT_EQ(Cube.Value.Indices.size() % 3, 0u);
	EXPECT_FALSE(LoadModelGeometry("Missing.glb", "/nonexistent").bOk);
}

TEST(CollisionEditModel, PreviewFrameCentresAndScalesTheModel)
{
	// Without points the frame falls back to radius 1. Scale is 2 / radius, so it stays a usable
	// number.
	const FPreviewFrame Empty = GetPreviewFrame(FModelGeometry());
	ExpectNear(Empty.Center, glm::vec3(0.0f));
	EXPECT_EQ(Empty.Radius, 1.0f);
	EXPECT_EQ(Empty.Scale, 2.0f);

	FModelGeometry Point;
	Point.Positions = {glm::vec3(3.0f), glm::vec3(3.0f)};
	// Points in one place have radius 0, which is raised to 0.001 so that the division for Scale
	// stays finite.
	EXPECT_EQ(GetPreviewFrame(Point).Radius, 0.001f);
	EXPECT_EQ(GetPreviewFrame(Point).Scale, 2.0f / 0.001f);

	const FPreviewFrame Box = GetPreviewFrame(MakeBoxGeometry(glm::vec3(1.0f), glm::vec3(3.0f, 5.0f, 1.0f)));
	ExpectNear(Box.Center, glm::vec3(2.0f, 3.0f, 1.0f));
	// The half size is (1, 2, 0), and its length is sqrt(1 + 4).
	EXPECT_NEAR(Box.Radius, std::sqrt(5.0f), 1e-5f);
	const FGizmoTransform Transform = Box.GetTransform();
	// The transform must carry the model's centre to the origin after scaling, so Position is
	// -Center * Scale.
	ExpectNear(Transform.Position + Box.Center * Transform.Scale, glm::vec3(0.0f));
}

TEST(CollisionEditModel, SetsCompareExactlyAndNaNIsNeverEqual)
{
	FCollisionSet A;
	A.Boxes.push_back(FCollisionBox{});
	FCollisionSet B = A;
	EXPECT_TRUE(AreCollisionSetsEqual(A, B));
	// Comparison is by value and not by bytes, so -0 equals 0.
	B.Boxes[0].Center.x = -0.0f;
	EXPECT_TRUE(AreCollisionSetsEqual(A, B));
	// The next float above 0.5 already counts as a difference: there is no tolerance.
	B.Boxes[0].HalfExtents.z = std::nextafter(0.5f, 1.0f);
	EXPECT_FALSE(AreCollisionSetsEqual(A, B));
	A.Spheres.push_back(FCollisionSphere{});
	A.Spheres[0].Radius = std::numeric_limits<float>::quiet_NaN();
	const FCollisionSet Copy = A;
	EXPECT_FALSE(AreCollisionSetsEqual(A, Copy));
	// NaN is unequal even to itself, so a set holding one is dirty as soon as it is opened.
	const FCollisionEditor Editor = MakeOpenEditor(A);
	EXPECT_TRUE(Editor.IsDirty());
}

TEST(CollisionEditModel, UndoKeepsTheLatestStepsAndADragIsOneStep)
{
	FCollisionEditor Editor = MakeOpenEditor();
	// One add more than the 128 steps that are kept. The oldest step, back to the empty set, is
	// dropped, so undoing everything ends at one sphere and not at none.
	for (int Step = 0; Step < 129; ++Step)
	{
		ASSERT_TRUE(Editor.AddSphere().bOk);
	}
	EXPECT_EQ(Editor.UndoStack.size(), 128u);
	for (int Step = 0; Step < 128; ++Step)
	{
		Editor.Undo();
	}
	EXPECT_EQ(Editor.Collision.Spheres.size(), 1u) << "the state after the first step";
	// Undo on an empty stack changes nothing.
	Editor.Undo();
	EXPECT_EQ(Editor.Collision.Spheres.size(), 1u);
	Editor.Redo();
	EXPECT_EQ(Editor.Collision.Spheres.size(), 2u);

	Editor.BeginEdit();
	// A second BeginEdit while an edit is open is harmless, and one EndEdit closes it.
	Editor.BeginEdit();
	// 128 undos and one redo leave 127 states to redo. Starting an edit does not discard them; a
	// real change does, as the drag below shows.
	EXPECT_EQ(Editor.RedoStack.size(), 127u);
	Editor.EndEdit();
	EXPECT_EQ(Editor.RedoStack.size(), 127u) << "an edit without change keeps the redo list";

	const std::size_t Steps = Editor.UndoStack.size();
	Editor.BeginEdit();
	// Stands for a drag that writes the shape directly every frame. The five writes lie between
	// one BeginEdit and one EndEdit, so they become a single step.
	for (int Frame = 1; Frame <= 5; ++Frame)
	{
		Editor.Collision.Spheres[0].Center.y = 0.1f * Frame;
	}
	Editor.EndEdit();
	EXPECT_EQ(Editor.UndoStack.size(), Steps + 1);
	EXPECT_TRUE(Editor.RedoStack.empty());
	Editor.Undo();
	EXPECT_EQ(Editor.Collision.Spheres[0].Center.y, 0.0f);

	Editor.BeginEdit();
	Editor.Collision.Spheres[0].Radius = 3.0f;
	// Undo in the middle of an edit closes that edit, so the EndEdit that still arrives when the
	// drag is released must not record another step.
	Editor.Undo();
	EXPECT_FALSE(Editor.bEditing);
	const std::size_t AfterUndo = Editor.UndoStack.size();
	Editor.EndEdit();
	EXPECT_EQ(Editor.UndoStack.size(), AfterUndo) << "undo ended the edit";
}

TEST(CollisionEditModel, RevertIsOneStepAndSaveNeedsAModel)
{
	FCollisionEditor Closed;
	FTempFolder Content;
	FCollisionLibrary Library(Content.Get());
	EXPECT_EQ(Closed.Save(Library).Message, "No model is open for collision editing.");

	FCollisionEditor Editor = MakeOpenEditor();
	// Nothing has changed since opening, so reverting records no step.
	Editor.Revert();
	EXPECT_TRUE(Editor.UndoStack.empty());
	ASSERT_TRUE(Editor.AddBox().bOk);
	Editor.Revert();
	EXPECT_TRUE(Editor.Collision.IsEmpty());
	// The selected box no longer exists after the revert, so the selection is cleared with it.
	EXPECT_EQ(Editor.Selection, FCollisionShapeRef());
	Editor.Undo();
	EXPECT_EQ(Editor.Collision.Boxes.size(), 1u);
	Editor.Redo();
	EXPECT_TRUE(Editor.Collision.IsEmpty());

	ASSERT_TRUE(Editor.AddBox().bOk);
	// A direct write can leave a shape that is not valid. Saving refuses a negative half extent
	// and reports a failure.
	Editor.Collision.Boxes[0].HalfExtents.x = -1.0f;
	EXPECT_EQ(Editor.Save(Library).Outcome, EHeldFileSave::Failed);
	EXPECT_TRUE(Editor.IsDirty()) << "a failed save keeps the edits unsaved";
}

TEST(CollisionEditModel, SelectionRules)
{
	FCollisionSet Set;
	Set.Boxes.resize(1);
	Set.Convexes = {MakeTetra()};
	FCollisionEditor Editor = MakeOpenEditor(Set);
	Editor.Select({ECollisionShapeKind::Convex, 0});
	// Duplicates, negative numbers and indices past the last corner are dropped, and the rest keep
	// the order in which they were given.
	Editor.SelectVertices({2, 2, -1, 99, 0});
	EXPECT_EQ(Editor.SelectedVertices, (std::vector<std::int32_t>{2, 0}));
	Editor.Select({ECollisionShapeKind::Convex, 0});
	EXPECT_EQ(Editor.SelectedVertices.size(), 2u) << "reselecting keeps the corners";
	// The first toggle takes corner 2 out, leaving {0}; the second puts it back at the end, which
	// turns {2, 0} into {0, 2}.
	Editor.SelectVertex(2, EVertexSelectMode::Toggle);
	Editor.SelectVertex(2, EVertexSelectMode::Toggle);
	EXPECT_EQ(Editor.SelectedVertices, (std::vector<std::int32_t>{0, 2}));
	Editor.SelectVertex(1, EVertexSelectMode::Add);
	// Adding a corner that is already selected does not list it twice.
	Editor.SelectVertex(1, EVertexSelectMode::Add);
	EXPECT_EQ(Editor.SelectedVertices, (std::vector<std::int32_t>{0, 2, 1}));
	Editor.SelectVertex(3, EVertexSelectMode::Replace);
	EXPECT_EQ(Editor.SelectedVertices, (std::vector<std::int32_t>{3}));
	Editor.SelectAllVertices();
	EXPECT_EQ(Editor.SelectedVertices.size(), 4u);
	// There is no box 5, so the selection becomes empty instead of pointing at nothing, and the
	// corners of the former shape go too.
	Editor.Select({ECollisionShapeKind::Box, 5});
	EXPECT_EQ(Editor.Selection, FCollisionShapeRef());
	EXPECT_TRUE(Editor.SelectedVertices.empty());

	FStatus Status;
	EXPECT_TRUE(Editor.CanAdd(ECollisionShapeKind::Convex, Status));
	// 256 is the limit for one kind of shape, counted separately for each kind.
	Editor.Collision.Convexes.resize(256);
	EXPECT_FALSE(Editor.CanAdd(ECollisionShapeKind::Convex, Status));
	EXPECT_EQ(Status.Error, "The collision has the most shapes of this kind that it can hold.");
}

TEST(CollisionShapeOperations, AddsFitsAndRefusals)
{
	FCollisionEditor Empty = MakeOpenEditor();
	ASSERT_TRUE(Empty.AddBox().bOk);
	// Without model points to fit, the new box is a unit cube.
	ExpectNear(Empty.Collision.Boxes[0].HalfExtents, glm::vec3(0.5f));
	EXPECT_EQ(Empty.Selection, (FCollisionShapeRef{ECollisionShapeKind::Box, 0}));
	struct FCase
	{
		// A plain function pointer is enough because the lambdas below capture nothing.
		FStatus (*Run)(FCollisionEditor&);
		const char* Message;
	};
	const FCase Cases[] = {
	    {[](FCollisionEditor& E) { return E.AddKDop(EKDop::KDop26); },
	     "The model has no points to build the shape from."},
	    {[](FCollisionEditor& E) { return E.AddConvexHull(); }, "The model has no points to build the shape from."},
	    {[](FCollisionEditor& E) { return E.AddAutoConvex({}); },
	     "The model has no triangles to build the shapes from."},
	    {[](FCollisionEditor& E) { return E.ConvertSelectedBoxToConvex(); }, "Select a box first."},
	    {[](FCollisionEditor& E) { return E.SplitEdge(0, 1); }, "Select a convex shape first."},
	    {[](FCollisionEditor& E) { return E.DeleteSelectedVertices(); }, "Select corners of a convex shape first."},
	};
	// The box added above is still selected. Without clearing it, the conversion case would find a
	// box and not be refused.
	Empty.SetSelection({});
	for (const FCase& Case : Cases)
	{
		const std::size_t Steps = Empty.UndoStack.size();
		EXPECT_EQ(Case.Run(Empty).Error, Case.Message);
		// A refused operation leaves no step behind, or the next Undo would appear to do nothing.
		EXPECT_EQ(Empty.UndoStack.size(), Steps);
	}
	EXPECT_EQ(Empty.DuplicateSelected().Error, "Select a shape first.");
	FCollisionEditor Closed;
	EXPECT_EQ(Closed.AddBox().Error, "No model is open for collision editing.");
	// The editor is checked before the geometry: with no model open this message wins over the one
	// about missing triangles.
	EXPECT_EQ(Closed.AddAutoConvex({}).Error, "No model is open for collision editing.");

	FModelGeometry Flat;
	// All three points lie on the plane y = 0 and enclose no volume.
	Flat.Positions = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)};
	FCollisionEditor FlatEditor = MakeOpenEditor({}, Flat);
	EXPECT_EQ(FlatEditor.AddConvexHull().Error, "The model is flat or too small for a convex hull.");

	FCollisionSet Full;
	Full.Boxes.resize(256);
	FCollisionEditor FullEditor = MakeOpenEditor(Full);
	EXPECT_EQ(FullEditor.AddBox().Error, "The collision has the most shapes of this kind that it can hold.");
	EXPECT_EQ(FullEditor.Collision.Boxes.size(), 256u);

	FCollisionEditor Model = MakeOpenEditor({}, MakeBoxGeometry(glm::vec3(-1.0f), glm::vec3(1.0f)));
	ASSERT_TRUE(Model.AddSphere().bOk);
	ASSERT_TRUE(Model.AddKDop(EKDop::KDop18).bOk);
	ASSERT_TRUE(Model.AddConvexHull().bOk);
	// Index 1, because the k-DOP just before was stored as convex 0. The hull of a box has its 8
	// corners.
	EXPECT_EQ(Model.Collision.Convexes[1].Vertices.size(), 8u);
	ASSERT_TRUE(Model.AddAutoConvex({}).bOk);
	// Automatic shapes replace the whole set, including shapes of other kinds, and do so in one
	// step: a single Undo brings back the sphere and both convexes.
	EXPECT_TRUE(Model.Collision.Spheres.empty());
	EXPECT_FALSE(Model.Collision.Convexes.empty());
	EXPECT_EQ(Model.Selection, (FCollisionShapeRef{ECollisionShapeKind::Convex, 0}));
	Model.Undo();
	EXPECT_EQ(Model.Collision.Spheres.size(), 1u);
	EXPECT_EQ(Model.Collision.Convexes.size(), 2u);
}

TEST(CollisionShapeOperations, DuplicateConvertRemove)
{
	FCollisionEditor Editor = MakeOpenEditor({}, MakeBoxGeometry(glm::vec3(0.0f), glm::vec3(4.0f, 1.0f, 2.0f)));
	FCollisionSet Set;
	Set.Convexes = {MakeTetra()};
	// Replaced directly after opening, so no undo step is recorded for it.
	Editor.Collision = Set;
	Editor.Select({ECollisionShapeKind::Convex, 0});
	ASSERT_TRUE(Editor.DuplicateSelected().bOk);
	// A copy is shifted along x by a tenth of the model's 4-unit length, so it does not hide the
	// original: the apex goes from (0, 0, 1) to (0.4, 0, 1).
	ExpectNear(Editor.Collision.Convexes[1].Vertices[3], glm::vec3(0.4f, 0.0f, 1.0f));
	EXPECT_EQ(Editor.Selection, (FCollisionShapeRef{ECollisionShapeKind::Convex, 1}));

	FCollisionEditor Small = MakeOpenEditor({}, MakeBoxGeometry(glm::vec3(0.0f), glm::vec3(0.3f)));
	ASSERT_TRUE(Small.AddBox().bOk);
	ASSERT_TRUE(Small.DuplicateSelected().bOk);
	// A tenth of 0.3 would be 0.03, so the smallest shift of 0.05 applies.
	EXPECT_NEAR(Small.Collision.Boxes[1].Center.x - Small.Collision.Boxes[0].Center.x, 0.05f, 1e-6f);

	FCollisionSet Boxes;
	Boxes.Boxes.resize(3);
	Boxes.Boxes[0].HalfExtents = glm::vec3(1.0f, 2.0f, 3.0f);
	Boxes.Boxes[1].Center.x = 1.0f;
	Boxes.Boxes[2].Center.x = 2.0f;
	FCollisionEditor Convert = MakeOpenEditor(Boxes);
	Convert.Select({ECollisionShapeKind::Box, 0});
	ASSERT_TRUE(Convert.ConvertSelectedBoxToConvex().bOk);
	// Corners are listed with x changing fastest, then y, then z. For half extents (1, 2, 3),
	// corner 1 is (1, -2, -3).
	const std::vector<glm::vec3> Expected = {{-1, -2, -3}, {1, -2, -3}, {-1, 2, -3}, {1, 2, -3},
	                                         {-1, -2, 3},  {1, -2, 3},  {-1, 2, 3},  {1, 2, 3}};
	ASSERT_EQ(Convert.Collision.Convexes.size(), 1u);
	for (std::size_t I = 0; I < Expected.size(); ++I)
	{
		ExpectNear(Convert.Collision.Convexes[0].Vertices[I], Expected[I]);
	}
	EXPECT_EQ(Convert.Selection, (FCollisionShapeRef{ECollisionShapeKind::Convex, 0}));
	Convert.Undo();
	EXPECT_EQ(Convert.Selection, FCollisionShapeRef()) << "the convex it selected is gone";

	Convert.Select({ECollisionShapeKind::Box, 1});
	Convert.RemoveSelected();
	ASSERT_EQ(Convert.Collision.Boxes.size(), 2u);
	EXPECT_EQ(Convert.Collision.Boxes[0].Center.x, 0.0f);
	// The box at x = 2 has moved down to index 1. The selection is cleared, or it would now name
	// this neighbour.
	EXPECT_EQ(Convert.Collision.Boxes[1].Center.x, 2.0f);
	EXPECT_EQ(Convert.Selection, FCollisionShapeRef());
	Convert.RemoveAll();
	EXPECT_TRUE(Convert.Collision.IsEmpty());
	const std::size_t Steps = Convert.UndoStack.size();
	Convert.RemoveAll();
	// Removing everything from an empty set is not a change and records no step.
	EXPECT_EQ(Convert.UndoStack.size(), Steps);
}

TEST(CollisionShapeOperations, CornerEdits)
{
	FCollisionSet Set;
	Set.Convexes = {MakeTetra()};
	FCollisionEditor Editor = MakeOpenEditor(Set);
	Editor.Select({ECollisionShapeKind::Convex, 0});
	EXPECT_EQ(Editor.SplitEdge(1, 1).Error, "Select the two ends of an edge first.");
	// The tetrahedron's corners are 0 to 3, so 4 names no corner, just as 1 twice names no edge.
	EXPECT_EQ(Editor.SplitEdge(0, 4).Error, "Select the two ends of an edge first.");
	ASSERT_TRUE(Editor.SplitEdge(1, 2).bOk);
	// The new corner is the midpoint of (1, 0, 0) and (0, 1, 0). It is appended, which keeps the
	// older indices valid, and becomes the selection so that it can be dragged at once.
	ExpectNear(Editor.Collision.Convexes[0].Vertices[4], glm::vec3(0.5f, 0.5f, 0.0f));
	EXPECT_EQ(Editor.SelectedVertices, (std::vector<std::int32_t>{4}));
	// Deleting the apex leaves four corners on the plane z = 0.
	Editor.SelectVertices({3});
	EXPECT_EQ(Editor.DeleteSelectedVertices().Error,
	          "A convex shape needs at least four corners that are not on one plane.");
	// Corner 4 lies on an edge of the others, so the tetrahedron that remains still has volume.
	Editor.SelectVertices({4});
	ASSERT_TRUE(Editor.DeleteSelectedVertices().bOk);
	EXPECT_EQ(Editor.Collision.Convexes[0].Vertices.size(), 4u);
	EXPECT_TRUE(Editor.SelectedVertices.empty());

	// Leaves room for exactly one more corner: the first split reaches the limit of 256 and the
	// second is refused.
	Editor.Collision.Convexes[0].Vertices.resize(255, glm::vec3(0.1f));
	EXPECT_TRUE(Editor.SplitEdge(0, 1).bOk);
	EXPECT_EQ(Editor.SplitEdge(0, 1).Error, "The shape has the most corners that it can hold.");
}

TEST(CollisionShapeOperations, MoveScaleAndTransformFunctions)
{
	FCollisionSet Set;
	Set.Boxes.resize(1);
	Set.Spheres.resize(1);
	Set.Capsules.resize(1);
	Set.Convexes = {MakeTetra()};
	const glm::quat Quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	// Has no length, so it cannot be normalised into a rotation and has to be treated as no turn.
	const glm::quat Zero(0.0f, 0.0f, 0.0f, 0.0f);

	MoveCollisionShape(Set, {ECollisionShapeKind::Sphere, 0}, glm::vec3(1.0f, 0.0f, 0.0f), Quarter);
	ExpectNear(Set.Spheres[0].Center, glm::vec3(1.0f, 0.0f, 0.0f));
	MoveCollisionShape(Set, {ECollisionShapeKind::Box, 0}, glm::vec3(0.0f), Quarter);
	MoveCollisionShape(Set, {ECollisionShapeKind::Box, 0}, glm::vec3(0.0f), Zero);
	// The absolute value is needed because q and -q describe the same rotation.
	EXPECT_NEAR(std::abs(glm::dot(Set.Boxes[0].Rotation, Quarter)), 1.0f, 1e-5f)
	    << "a zero turn keeps the rotation, as it keeps a convex's corners";
	const FCollisionConvex Before = Set.Convexes[0];
	MoveCollisionShape(Set, {ECollisionShapeKind::Convex, 0}, glm::vec3(0.0f), Zero);
	EXPECT_EQ(Set.Convexes[0], Before);
	// The mean of the four corners: each axis has a single 1, and 1 / 4 is 0.25.
	ExpectNear(GetCollisionShapeCenter(Set, {ECollisionShapeKind::Convex, 0}), glm::vec3(0.25f));

	ScaleCollisionShape(Set, {ECollisionShapeKind::Capsule, 0}, glm::vec3(2.0f, 3.0f, 1.0f));
	EXPECT_FLOAT_EQ(Set.Capsules[0].Radius, 0.5f);
	EXPECT_FLOAT_EQ(Set.Capsules[0].HalfSegment, 1.5f);
	// Zero, NaN and negative factors are refused, and the capsule keeps its size after each.
	for (const glm::vec3& Bad : {glm::vec3(0.0f, 1.0f, 1.0f), glm::vec3(1.0f, NAN, 1.0f), glm::vec3(-1.0f)})
	{
		ScaleCollisionShape(Set, {ECollisionShapeKind::Capsule, 0}, Bad);
		EXPECT_FLOAT_EQ(Set.Capsules[0].Radius, 0.5f);
	}

	const glm::vec3 Pivot = GetCollisionShapeCenter(Set, {ECollisionShapeKind::Convex, 0});
	TransformConvexVertices(Set, 0, {1, 9}, Pivot, glm::vec3(-1.0f, 1.0f, 1.0f), glm::quat(1, 0, 0, 0), glm::vec3(0));
	// Corner 1 is mirrored about the pivot's x: 0.25 + (1 - 0.25) * -1 = -0.5. A negative factor
	// is allowed for corners, unlike for a whole capsule, and index 9 is skipped.
	ExpectNear(Set.Convexes[0].Vertices[1], glm::vec3(-0.5f, 0.0f, 0.0f));
	TransformConvexVertices(Set, 0, {1}, Pivot, glm::vec3(0.0f, 1.0f, 1.0f), glm::quat(1, 0, 0, 0), glm::vec3(0));
	// A factor of 0 is refused; otherwise the corner would have landed on the pivot's x of 0.25.
	ExpectNear(Set.Convexes[0].Vertices[1], glm::vec3(-0.5f, 0.0f, 0.0f));
	// Index -3 is skipped, but corner 2 counts twice: y is (1 + 1 + 0) / 3.
	ExpectNear(GetVerticesCenter(Set.Convexes[0].Vertices, {2, 2, 0, -3}), glm::vec3(0.0f, 2.0f / 3.0f, 0.0f));

	// A value outside the enum gets a general name and a count of 0.
	EXPECT_STREQ(GetCollisionShapeKindName(static_cast<ECollisionShapeKind>(7)), "Shape");
	EXPECT_EQ(GetCollisionShapeCount(Set, static_cast<ECollisionShapeKind>(7)), 0u);
}

// The edited set goes through the engine's file and library into the physics world: a ball
// dropped onto the model comes to rest on the raised box, not on the one it replaced.
TEST(CollisionEditModel, SavedSetIsWhatThePhysicsWorldCollidesWith)
{
	FTempFolder Content;
	// Shared because the physics world is given the same library further down.
	auto Library = std::make_shared<FCollisionLibrary>(Content.Get());
	FCollisionSet Original;
	Original.Boxes.push_back(FCollisionBox{});
	ASSERT_TRUE(Library->Save("Models/Crate.glb", Original).bOk);

	FCollisionEditor Editor;
	Editor.Open("Models/Crate.glb", Library->Find("Models/Crate.glb")->Set,
	            MakeBoxGeometry(glm::vec3(-0.5f), glm::vec3(0.5f)));
	// The collision file sits beside the model and is named after it, with ".collision" appended.
	Editor.Held = ReadHeldFile(Content.Get() / "Models/Crate.glb.collision", "", MaxCollisionFileBytes).Value;
	Editor.Select({ECollisionShapeKind::Box, 0});
	Editor.BeginEdit();
	Editor.Collision.Boxes[0].HalfExtents.y = 1.5f;
	Editor.EndEdit();
	ASSERT_EQ(Editor.Save(*Library).Outcome, EHeldFileSave::Saved);
	EXPECT_FALSE(Editor.IsDirty());

	// A second library on the same folder shares nothing in memory with the first, so what it
	// finds was read from the saved file.
	FCollisionLibrary Fresh(Content.Get());
	const std::shared_ptr<const FCompiledCollision> Loaded = Fresh.Find("Models/Crate.glb");
	ASSERT_NE(Loaded, nullptr);
	EXPECT_TRUE(AreCollisionSetsEqual(Loaded->Set, Editor.Collision));

	FRegistry Registry;
	FPhysicsWorld World(Registry);
	// The library used for saving, not the fresh one, so it must hand out the new set and not the
	// one it found earlier.
	World.SetCollisionLibrary(Library);
	const FEntity Crate = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Crate);
	Registry.Add<FColliderComponent>(Crate).Shape = "Mesh";
	Registry.Add<FModelComponent>(Crate).Asset = "Models/Crate.glb";
	const FEntity Ball = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Ball).Position = glm::vec3(0.0f, 3.0f, 0.0f);
	FColliderComponent Sphere;
	Sphere.Shape = "Sphere";
	Sphere.Radius = 0.25f;
	Registry.Add<FColliderComponent>(Ball, Sphere);
	Registry.Add<FRigidBodyComponent>(Ball).Mass = 1.0f;
	// Four seconds of simulation, enough for the ball to fall from y = 3 and settle.
	for (int Step = 0; Step < 240; ++Step)
	{
		World.Step(1.0f / 60.0f);
	}
	// The raised box ends at y = 1.5 and the ball's radius is 0.25. On the former box, with its
	// top at 0.5, the ball would rest at 0.75, far outside the tolerance.
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Ball).Position.y, 1.75f, 0.03f);
}
