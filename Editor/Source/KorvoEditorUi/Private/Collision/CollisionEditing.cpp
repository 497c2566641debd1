/*
 * Holds the operations on a model's collision shapes: flattening the model into points and
 * triangles, moving and scaling shapes, and an editor state with selection, undo, redo and saving.
 * One-step operations copy the set, change it and pass the copy to PushUndo, directly or through
 * Commit, which also settles the selection. Longer gestures change the set between BeginEdit and
 * EndEdit, which make one undo step of them. Whether there are unsaved changes is found by
 * comparing with SavedCollision, so undoing back to the saved shapes makes the editor clean again.
 */
#include "KorvoEditorUi/Collision/CollisionEditing.h"
#include "KorvoCore/FiniteVector.h"

#include "KorvoAssets/ModelAsset.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/ConvexHull.h"
#include "KorvoPhysics/ShapeFitting.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* NoModelMessage = "No model is open for collision editing.";
constexpr const char* NoPointsMessage = "The model has no points to build the shape from.";

// The sum runs in double, so many corners far from the origin lose little precision. An empty list
// gives the origin instead of a division by zero.
glm::vec3 GetMean(const std::vector<glm::vec3>& Vertices)
{
	if (Vertices.empty())
	{
		return glm::vec3(0.0f);
	}
	glm::dvec3 Sum(0.0);
	for (const glm::vec3& V : Vertices)
	{
		Sum += glm::dvec3(V);
	}
	return glm::vec3(Sum / static_cast<double>(Vertices.size()));
}

// Checks both the kind and the index range, so a caller that gets true may index Convexes with the
// selection directly.
bool IsConvexSelection(const FCollisionEditor& Editor)
{
	return Editor.Selection.Kind == ECollisionShapeKind::Convex && Editor.Selection.Index >= 0 &&
	       static_cast<std::size_t>(Editor.Selection.Index) < Editor.Collision.Convexes.size();
}

// A corner index has meaning only for the selected convex shape; with another kind selected no
// index is accepted.
bool IsVertexOf(const FCollisionEditor& Editor, std::int32_t Vertex)
{
	return IsConvexSelection(Editor) && Vertex >= 0 &&
	       static_cast<std::size_t>(Vertex) < Editor.Collision.Convexes[Editor.Selection.Index].Vertices.size();
}

bool Contains(const std::vector<std::int32_t>& List, std::int32_t Value)
{
	return std::find(List.begin(), List.end(), Value) != List.end();
}

// Last step of an operation that has already changed the set. Before must be copied ahead of that
// change, or undo would bring back the changed state. Corner indices are dropped because they
// belong to the former selection.
FStatus Commit(FCollisionEditor& Editor, const FCollisionSet& Before, const FCollisionShapeRef& NewSelection)
{
	Editor.Selection = NewSelection;
	Editor.SelectedVertices.clear();
	Editor.PushUndo(Before);
	return FStatus::Success();
}

std::int32_t LastIndex(std::size_t Size)
{
	return static_cast<std::int32_t>(Size) - 1;
}

// A tenth of the model's largest extent, but at least 0.05, so a copy stands apart from its
// source: a model 4 units long gives 0.4, one 0.2 units long gives 0.05.
float GetDuplicateOffset(const FModelGeometry& Geometry)
{
	if (Geometry.Positions.empty())
	{
		return 0.05f;
	}
	glm::vec3 Min = Geometry.Positions.front();
	glm::vec3 Max = Min;
	for (const glm::vec3& P : Geometry.Positions)
	{
		Min = glm::min(Min, P);
		Max = glm::max(Max, P);
	}
	const glm::vec3 Extent = Max - Min;
	return std::max(0.05f, 0.1f * std::max({Extent.x, Extent.y, Extent.z}));
}
} // namespace

FGizmoTransform FPreviewFrame::GetTransform() const
{
	FGizmoTransform Transform;
	// The centre is multiplied by the scale because the offset is meant to apply after scaling: P
	// * Scale - Center * Scale puts the model's centre at the origin.
	Transform.Position = -Center * Scale;
	Transform.Scale = glm::vec3(Scale);
	return Transform;
}

TResult<FModelGeometry> LoadModelGeometry(std::string_view AssetName, const std::filesystem::path& ContentDirectory)
{
	TResult<FImportedModel> Model = LoadModelAsset(AssetName, ContentDirectory);
	if (!Model)
	{
		return TResult<FModelGeometry>::Failure(Model.Error);
	}
	return TResult<FModelGeometry>::Success(FlattenModelGeometry(Model.Value));
}

// Appends the vertices of each draw item in world space, so a mesh that is drawn twice contributes
// its points twice. Items whose mesh or primitive index is out of range are skipped.
FModelGeometry FlattenModelGeometry(const FImportedModel& Model)
{
	FModelGeometry Geometry;
	for (const FModelDrawItem& Item : FlattenModel(Model))
	{
		if (Item.MeshIndex < 0 || static_cast<std::size_t>(Item.MeshIndex) >= Model.Meshes.size())
		{
			continue;
		}
		const FImportedMesh& Mesh = Model.Meshes[Item.MeshIndex];
		if (Item.PrimitiveIndex < 0 || static_cast<std::size_t>(Item.PrimitiveIndex) >= Mesh.Primitives.size())
		{
			continue;
		}
		const FStaticMeshData& Data = Mesh.Primitives[Item.PrimitiveIndex].Mesh;
		// Indices count from zero within their own primitive, so they are shifted by the points
		// gathered so far: with 100 points in place, index 3 becomes 103.
		const std::uint32_t Base = static_cast<std::uint32_t>(Geometry.Positions.size());
		for (const FStaticVertex& Vertex : Data.Vertices)
		{
			Geometry.Positions.push_back(glm::vec3(Item.World * glm::vec4(Vertex.Position, 1.0f)));
		}
		const std::size_t VertexCount = Data.Vertices.size();
		// The bound drops an incomplete triangle at the end: seven indices give two triangles and
		// the last index is ignored.
		for (std::size_t I = 0; I + 2 < Data.Indices.size(); I += 3)
		{
			const std::uint32_t A = Data.Indices[I];
			const std::uint32_t B = Data.Indices[I + 1];
			const std::uint32_t C = Data.Indices[I + 2];
			// Once shifted, an index beyond its own primitive would point into the next one's
			// vertices or past the end, so the whole triangle is left out.
			if (A >= VertexCount || B >= VertexCount || C >= VertexCount)
			{
				continue;
			}
			Geometry.Indices.insert(Geometry.Indices.end(), {Base + A, Base + B, Base + C});
		}
	}
	return Geometry;
}

// Picks the scale that brings the model's radius to 2 in the preview, whatever its real size: a
// radius of 0.5 gives a scale of 4. Without points only the scale is set and the other fields keep
// their defaults.
FPreviewFrame GetPreviewFrame(const FModelGeometry& Geometry)
{
	FPreviewFrame Frame;
	if (Geometry.Positions.empty())
	{
		Frame.Scale = 2.0f;
		return Frame;
	}
	glm::vec3 Min = Geometry.Positions.front();
	glm::vec3 Max = Min;
	for (const glm::vec3& P : Geometry.Positions)
	{
		Min = glm::min(Min, P);
		Max = glm::max(Max, P);
	}
	Frame.Center = (Min + Max) * 0.5f;
	float Largest = 0.0f;
	for (const glm::vec3& P : Geometry.Positions)
	{
		// The farthest real point decides the radius, which is at most half the diagonal of the
		// box and often less, so the model fills more of the view.
		Largest = std::max(Largest, glm::length(P - Frame.Center));
	}
	// The floor keeps the division below finite when all the points coincide.
	Frame.Radius = std::max(Largest, 0.001f);
	Frame.Scale = 2.0f / Frame.Radius;
	return Frame;
}

// A convex shape stores no centre, so the mean of its corners takes that place and shifts when
// corners are added or removed. An invalid reference gives the origin.
glm::vec3 GetCollisionShapeCenter(const FCollisionSet& Set, const FCollisionShapeRef& Ref)
{
	if (!IsCollisionShapeRefValid(Set, Ref))
	{
		return glm::vec3(0.0f);
	}
	switch (Ref.Kind)
	{
	case ECollisionShapeKind::Box:
		return Set.Boxes[Ref.Index].Center;
	case ECollisionShapeKind::Sphere:
		return Set.Spheres[Ref.Index].Center;
	case ECollisionShapeKind::Capsule:
		return Set.Capsules[Ref.Index].Center;
	case ECollisionShapeKind::Convex:
		return GetMean(Set.Convexes[Ref.Index].Vertices);
	}
	return glm::vec3(0.0f);
}

glm::quat GetCollisionShapeRotation(const FCollisionSet& Set, const FCollisionShapeRef& Ref)
{
	if (IsCollisionShapeRefValid(Set, Ref))
	{
		if (Ref.Kind == ECollisionShapeKind::Box)
		{
			return Set.Boxes[Ref.Index].Rotation;
		}
		if (Ref.Kind == ECollisionShapeKind::Capsule)
		{
			return Set.Capsules[Ref.Index].Rotation;
		}
	}
	// glm takes w first, so this is the identity: spheres, convex shapes and invalid references
	// have no rotation to report.
	return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Turns the shape about its own centre and then moves it by Offset. A sphere only moves, and a
// convex shape has its corners rewritten because it stores no rotation.
void MoveCollisionShape(FCollisionSet& Set, const FCollisionShapeRef& Ref, const glm::vec3& Offset,
                        const glm::quat& Turn)
{
	if (!IsCollisionShapeRefValid(Set, Ref))
	{
		return;
	}
	// Zero-length turns are no turn for every kind, so a box keeps its rotation as a convex
	// keeps its corners.
	const glm::quat Q = NormalizeCollisionRotation(Turn);
	switch (Ref.Kind)
	{
	case ECollisionShapeKind::Box:
	{
		FCollisionBox& Box = Set.Boxes[Ref.Index];
		Box.Center += Offset;
		// With Q on the left the turn is about the axes of the model, not those of the box.
		// Normalizing before and after keeps rounding from adding up over many small drags.
		Box.Rotation = NormalizeCollisionRotation(Q * NormalizeCollisionRotation(Box.Rotation));
		break;
	}
	case ECollisionShapeKind::Sphere:
		Set.Spheres[Ref.Index].Center += Offset;
		break;
	case ECollisionShapeKind::Capsule:
	{
		FCollisionCapsule& Capsule = Set.Capsules[Ref.Index];
		Capsule.Center += Offset;
		Capsule.Rotation = NormalizeCollisionRotation(Q * NormalizeCollisionRotation(Capsule.Rotation));
		break;
	}
	case ECollisionShapeKind::Convex:
	{
		std::vector<glm::vec3>& Vertices = Set.Convexes[Ref.Index].Vertices;
		// The mean must be taken before the loop: computed while corners move, the pivot would
		// move along with them.
		const glm::vec3 Mean = GetMean(Vertices);
		for (glm::vec3& V : Vertices)
		{
			V = Q * (V - Mean) + Mean + Offset;
		}
		break;
	}
	}
}

// A zero, negative or non-finite factor on one axis refuses the whole call, so a shape is not
// mirrored or scaled by half of the request.
void ScaleCollisionShape(FCollisionSet& Set, const FCollisionShapeRef& Ref, const glm::vec3& Factors)
{
	if (!IsCollisionShapeRefValid(Set, Ref) || !IsFinite(Factors) || !(Factors.x > 0.0f) || !(Factors.y > 0.0f) ||
	    !(Factors.z > 0.0f))
	{
		return;
	}
	switch (Ref.Kind)
	{
	case ECollisionShapeKind::Box:
		Set.Boxes[Ref.Index].HalfExtents *= Factors;
		break;
	case ECollisionShapeKind::Sphere:
		// One radius cannot follow three factors, so the largest wins: (1, 2, 0.5) doubles it,
		// while (0.5, 1, 1) leaves it as it is.
		Set.Spheres[Ref.Index].Radius *= std::max({Factors.x, Factors.y, Factors.z});
		break;
	case ECollisionShapeKind::Capsule:
		// The capsule runs along its own Y axis: X and Z widen it and Y stretches only the
		// straight part. With a half segment of 1 and a radius of 0.5, doubling Y takes the total
		// length from 3 to 5, not to 6.
		Set.Capsules[Ref.Index].Radius *= std::max(Factors.x, Factors.z);
		Set.Capsules[Ref.Index].HalfSegment *= Factors.y;
		break;
	case ECollisionShapeKind::Convex:
	{
		std::vector<glm::vec3>& Vertices = Set.Convexes[Ref.Index].Vertices;
		const glm::vec3 Mean = GetMean(Vertices);
		for (glm::vec3& V : Vertices)
		{
			// The factors act along the model's axes, as a convex shape has no axes of its own.
			V = Mean + (V - Mean) * Factors;
		}
		break;
	}
	}
}

glm::vec3 GetVerticesCenter(const std::vector<glm::vec3>& Vertices, const std::vector<std::int32_t>& Selected)
{
	glm::dvec3 Sum(0.0);
	std::size_t Count = 0;
	for (std::int32_t I : Selected)
	{
		// An index out of range is left out of the count as well as the sum, so it cannot pull the
		// mean towards the origin.
		if (I >= 0 && static_cast<std::size_t>(I) < Vertices.size())
		{
			Sum += glm::dvec3(Vertices[I]);
			++Count;
		}
	}
	return Count == 0 ? glm::vec3(0.0f) : glm::vec3(Sum / static_cast<double>(Count));
}

// Scales the chosen corners about the pivot, then turns and then moves them. Negative factors are
// allowed here, unlike in ScaleCollisionShape, and mirror the corners; zero is refused because it
// would flatten them beyond recovery. An index listed twice would be transformed twice, so
// Selected must hold no duplicates.
void TransformConvexVertices(FCollisionSet& Set, std::int32_t ConvexIndex, const std::vector<std::int32_t>& Selected,
                             const glm::vec3& Pivot, const glm::vec3& Scale, const glm::quat& Rotation,
                             const glm::vec3& Translation)
{
	if (ConvexIndex < 0 || static_cast<std::size_t>(ConvexIndex) >= Set.Convexes.size() || !IsFinite(Scale) ||
	    Scale.x == 0.0f || Scale.y == 0.0f || Scale.z == 0.0f || !IsFinite(Pivot) || !IsFinite(Translation))
	{
		return;
	}
	const glm::quat Q = NormalizeCollisionRotation(Rotation);
	std::vector<glm::vec3>& Vertices = Set.Convexes[ConvexIndex].Vertices;
	for (std::int32_t I : Selected)
	{
		if (I >= 0 && static_cast<std::size_t>(I) < Vertices.size())
		{
			Vertices[I] = Q * ((Vertices[I] - Pivot) * Scale) + Pivot + Translation;
		}
	}
}

// Starts from a fresh state with empty undo and redo stacks, and the given set also becomes the
// saved one, so the editor opens clean. Held is reset here, so a caller that has read the file
// must assign it after this call.
void FCollisionEditor::Open(std::string InModelPath, FCollisionSet InCollision, FModelGeometry InGeometry)
{
	ModelPath = std::move(InModelPath);
	Collision = std::move(InCollision);
	Geometry = std::move(InGeometry);
	SavedCollision = Collision;
	Held = FHeldFile{};
	Selection = FCollisionShapeRef();
	SelectedVertices.clear();
	UndoStack.clear();
	RedoStack.clear();
	EditStart = FCollisionSet();
	bEditing = false;
}

void FCollisionEditor::Close()
{
	// An empty ModelPath is what marks the editor as closed; Save and CanAdd refuse to work with
	// it.
	Open(std::string(), FCollisionSet(), FModelGeometry());
}

// An empty set is saved by removing the file, any other by writing it after validation. Only the
// Saved outcome makes the set the new baseline; after the other outcomes the editor stays dirty
// and nothing is lost.
FHeldFileSave FCollisionEditor::Save(FCollisionLibrary& Library, bool bReplaceChange,
                                     const std::function<void()>& BeforeReplace)
{
	if (ModelPath.empty())
	{
		return FHeldFileSave{EHeldFileSave::Failed, NoModelMessage};
	}
	const TResult<std::filesystem::path> File = Library.GetCollisionPath(ModelPath);
	// A failed path goes through the same check as a failed validation, so File.Value is read only
	// when there is one.
	const FStatus Valid = File ? ValidateCollisionSet(Collision) : File.ToStatus();
	if (!Valid)
	{
		return FHeldFileSave{EHeldFileSave::Failed, Valid.Error};
	}
	const std::string Bytes = Collision.IsEmpty() ? std::string() : SerializeCollisionSet(Collision);
	const FHeldFileWrite Write{File.Value, GetShownFile(), Bytes, bReplaceChange, BeforeReplace};
	FHeldFileSave Saved = Collision.IsEmpty() ? RemoveHeldFile(Write, Held) : SaveHeldFile(Write, Held);
	if (Saved.Outcome == EHeldFileSave::Saved)
	{
		SavedCollision = Collision;
		// Without this the library could go on serving the collision from before the save.
		Library.Invalidate(ModelPath);
	}
	return Saved;
}

std::string FCollisionEditor::GetShownFile() const
{
	return "Content/" + GetCollisionAssetName(ModelPath);
}

// The discarded edits are pushed as an undo step, so a revert can itself be undone.
void FCollisionEditor::Revert()
{
	if (AreCollisionSetsEqual(Collision, SavedCollision))
	{
		return;
	}
	FCollisionSet Before = Collision;
	Collision = SavedCollision;
	// The saved set may have fewer shapes or corners than the edited one, so the selection is
	// checked again.
	FixSelection();
	PushUndo(Before);
}

bool FCollisionEditor::IsDirty() const
{
	return !AreCollisionSetsEqual(Collision, SavedCollision);
}

// An invalid reference selects nothing. Selecting the same shape again keeps its chosen corners,
// while another shape drops them, since their indices would point at the wrong corners.
void FCollisionEditor::Select(const FCollisionShapeRef& Ref)
{
	const FCollisionShapeRef New = IsCollisionShapeRefValid(Collision, Ref) ? Ref : FCollisionShapeRef();
	if (New != Selection)
	{
		SelectedVertices.clear();
	}
	Selection = New;
}

// Stores the reference unchecked and drops the corners even if the shape is the same, where Select
// tests both.
void FCollisionEditor::SetSelection(const FCollisionShapeRef& Ref)
{
	Selection = Ref;
	SelectedVertices.clear();
}

// Has to run after the set is replaced as a whole. The shape is settled first because IsVertexOf
// judges the corners against the current selection.
void FCollisionEditor::FixSelection()
{
	if (!IsCollisionShapeRefValid(Collision, Selection))
	{
		Selection = FCollisionShapeRef();
	}
	std::erase_if(SelectedVertices, [this](std::int32_t V) { return !IsVertexOf(*this, V); });
}

// The list stays free of duplicates in all three modes and keeps the order of picking. An invalid
// index changes nothing, not even in Replace mode.
void FCollisionEditor::SelectVertex(std::int32_t Vertex, EVertexSelectMode Mode)
{
	if (!IsVertexOf(*this, Vertex))
	{
		return;
	}
	switch (Mode)
	{
	case EVertexSelectMode::Replace:
		SelectedVertices = {Vertex};
		break;
	case EVertexSelectMode::Add:
		if (!Contains(SelectedVertices, Vertex))
		{
			SelectedVertices.push_back(Vertex);
		}
		break;
	case EVertexSelectMode::Toggle:
		if (Contains(SelectedVertices, Vertex))
		{
			std::erase(SelectedVertices, Vertex);
		}
		else
		{
			SelectedVertices.push_back(Vertex);
		}
		break;
	}
}

void FCollisionEditor::SelectVertices(const std::vector<std::int32_t>& Vertices)
{
	SelectedVertices.clear();
	for (std::int32_t V : Vertices)
	{
		// The test against the list built so far keeps the first of repeated indices: 3, 5, 3
		// gives 3, 5.
		if (IsVertexOf(*this, V) && !Contains(SelectedVertices, V))
		{
			SelectedVertices.push_back(V);
		}
	}
}

void FCollisionEditor::SelectAllVertices()
{
	SelectedVertices.clear();
	if (IsConvexSelection(*this))
	{
		const std::size_t Count = Collision.Convexes[Selection.Index].Vertices.size();
		for (std::size_t I = 0; I < Count; ++I)
		{
			SelectedVertices.push_back(static_cast<std::int32_t>(I));
		}
	}
}

void FCollisionEditor::ClearVertexSelection()
{
	SelectedVertices.clear();
}

// OutStatus is written only on refusal, so it may be returned as the reason only when this gives
// false.
bool FCollisionEditor::CanAdd(ECollisionShapeKind Kind, FStatus& OutStatus) const
{
	if (ModelPath.empty())
	{
		OutStatus = FStatus::Failure(NoModelMessage);
		return false;
	}
	if (GetCollisionShapeCount(Collision, Kind) >= MaxCollisionShapesPerKind)
	{
		OutStatus = FStatus::Failure("The collision has the most shapes of this kind that it can hold.");
		return false;
	}
	return true;
}

// Only the first call of a gesture takes the snapshot. Later calls do nothing, so a widget may
// call this at each change.
void FCollisionEditor::BeginEdit()
{
	if (!bEditing)
	{
		EditStart = Collision;
		bEditing = true;
	}
}

void FCollisionEditor::EndEdit()
{
	if (!bEditing)
	{
		return;
	}
	bEditing = false;
	// A gesture that ends where it began adds no step and, as PushUndo is not reached, leaves the
	// redo stack alone.
	if (!AreCollisionSetsEqual(Collision, EditStart))
	{
		PushUndo(EditStart);
	}
	EditStart = FCollisionSet();
}

// Expects the state before the change. At the limit the oldest step is dropped, and redo is
// cleared because its states no longer follow from the new one.
void FCollisionEditor::PushUndo(const FCollisionSet& Snapshot)
{
	UndoStack.push_back(Snapshot);
	if (UndoStack.size() > MaxCollisionUndoSteps)
	{
		UndoStack.erase(UndoStack.begin());
	}
	RedoStack.clear();
}

// Swaps the current set with the newest snapshot and keeps it for Redo.
void FCollisionEditor::Undo()
{
	if (UndoStack.empty())
	{
		return;
	}
	RedoStack.push_back(std::move(Collision));
	Collision = std::move(UndoStack.back());
	UndoStack.pop_back();
	// A gesture still open is dropped without a step, since its starting snapshot does not belong
	// to the restored set.
	bEditing = false;
	FixSelection();
}

void FCollisionEditor::Redo()
{
	if (RedoStack.empty())
	{
		return;
	}
	// Pushed directly, as PushUndo would clear the steps still to be redone. The limit cannot be
	// passed: a redo only gives back a step that an undo took away.
	UndoStack.push_back(std::move(Collision));
	Collision = std::move(RedoStack.back());
	RedoStack.pop_back();
	bEditing = false;
	FixSelection();
}

FStatus FCollisionEditor::AddBox()
{
	FStatus Status;
	if (!CanAdd(ECollisionShapeKind::Box, Status))
	{
		return Status;
	}
	FCollisionSet Before = Collision;
	// The fitted box is appended, so LastIndex below refers to the new shape and selects it.
	Collision.Boxes.push_back(FitBoxToPoints(Geometry.Positions));
	return Commit(*this, Before, {ECollisionShapeKind::Box, LastIndex(Collision.Boxes.size())});
}

FStatus FCollisionEditor::AddSphere()
{
	FStatus Status;
	if (!CanAdd(ECollisionShapeKind::Sphere, Status))
	{
		return Status;
	}
	FCollisionSet Before = Collision;
	Collision.Spheres.push_back(FitSphereToPoints(Geometry.Positions));
	return Commit(*this, Before, {ECollisionShapeKind::Sphere, LastIndex(Collision.Spheres.size())});
}

FStatus FCollisionEditor::AddCapsule()
{
	FStatus Status;
	if (!CanAdd(ECollisionShapeKind::Capsule, Status))
	{
		return Status;
	}
	FCollisionSet Before = Collision;
	Collision.Capsules.push_back(FitCapsuleToPoints(Geometry.Positions));
	return Commit(*this, Before, {ECollisionShapeKind::Capsule, LastIndex(Collision.Capsules.size())});
}

// Builds and checks the shape before touching the set, so a refusal leaves neither a change nor an
// undo step behind.
FStatus FCollisionEditor::AddKDop(EKDop Kind)
{
	FStatus Status;
	if (!CanAdd(ECollisionShapeKind::Convex, Status))
	{
		return Status;
	}
	if (Geometry.Positions.empty())
	{
		return FStatus::Failure(NoPointsMessage);
	}
	FCollisionConvex Convex = BuildKDop(Geometry.Positions, Kind);
	if (Convex.Vertices.size() < MinCollisionConvexVertices)
	{
		return FStatus::Failure("The model is flat or too small for this shape.");
	}
	FCollisionSet Before = Collision;
	Collision.Convexes.push_back(std::move(Convex));
	return Commit(*this, Before, {ECollisionShapeKind::Convex, LastIndex(Collision.Convexes.size())});
}

FStatus FCollisionEditor::AddConvexHull()
{
	FStatus Status;
	if (!CanAdd(ECollisionShapeKind::Convex, Status))
	{
		return Status;
	}
	if (Geometry.Positions.empty())
	{
		return FStatus::Failure(NoPointsMessage);
	}
	FConvexHullMesh Hull = BuildLimitedConvexHull(Geometry.Positions, MaxCollisionConvexVertices);
	// The triangles only tell whether the hull has a volume; the corners alone are stored.
	if (Hull.Triangles.empty())
	{
		return FStatus::Failure("The model is flat or too small for a convex hull.");
	}
	FCollisionSet Before = Collision;
	FCollisionConvex Convex;
	Convex.Vertices = std::move(Hull.Vertices);
	Collision.Convexes.push_back(std::move(Convex));
	return Commit(*this, Before, {ECollisionShapeKind::Convex, LastIndex(Collision.Convexes.size())});
}

// Replaces the shapes of all kinds, not just the convex ones, so the room left for one more shape
// does not matter and CanAdd is not asked. One undo brings them all back.
FStatus FCollisionEditor::AddAutoConvex(const FDecomposeSettings& Settings)
{
	if (ModelPath.empty())
	{
		return FStatus::Failure(NoModelMessage);
	}
	if (Geometry.Positions.empty() || Geometry.Indices.size() < 3)
	{
		return FStatus::Failure("The model has no triangles to build the shapes from.");
	}
	std::vector<FCollisionConvex> Pieces = DecomposeConvex(Geometry.Positions, Geometry.Indices, Settings);
	if (Pieces.empty())
	{
		return FStatus::Failure("No convex pieces could be made from this model.");
	}
	if (Pieces.size() > MaxCollisionShapesPerKind)
	{
		// Pieces past the limit are cut off from the end of the list.
		Pieces.resize(MaxCollisionShapesPerKind);
	}
	FCollisionSet Before = Collision;
	Collision = FCollisionSet();
	Collision.Convexes = std::move(Pieces);
	return Commit(*this, Before, {ECollisionShapeKind::Convex, 0});
}

FStatus FCollisionEditor::DuplicateSelected()
{
	if (!IsCollisionShapeRefValid(Collision, Selection))
	{
		return FStatus::Failure("Select a shape first.");
	}
	FStatus Status;
	if (!CanAdd(Selection.Kind, Status))
	{
		return Status;
	}
	FCollisionSet Before = Collision;
	const std::int32_t I = Selection.Index;
	switch (Selection.Kind)
	{
	case ECollisionShapeKind::Box:
		// Pushing an element of the same vector is allowed: the standard has it copied correctly
		// even when the storage grows.
		Collision.Boxes.push_back(Collision.Boxes[I]);
		break;
	case ECollisionShapeKind::Sphere:
		Collision.Spheres.push_back(Collision.Spheres[I]);
		break;
	case ECollisionShapeKind::Capsule:
		Collision.Capsules.push_back(Collision.Capsules[I]);
		break;
	case ECollisionShapeKind::Convex:
		Collision.Convexes.push_back(Collision.Convexes[I]);
		break;
	}
	const FCollisionShapeRef Copy{Selection.Kind, LastIndex(GetCollisionShapeCount(Collision, Selection.Kind))};
	MoveCollisionShape(Collision, Copy, glm::vec3(GetDuplicateOffset(Geometry), 0.0f, 0.0f),
	                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
	return Commit(*this, Before, Copy);
}

// Writes the box's eight corners into a new convex shape, whose corner positions take over what
// the box kept as centre, size and rotation.
FStatus FCollisionEditor::ConvertSelectedBoxToConvex()
{
	if (Selection.Kind != ECollisionShapeKind::Box || !IsCollisionShapeRefValid(Collision, Selection))
	{
		return FStatus::Failure("Select a box first.");
	}
	FStatus Status;
	if (!CanAdd(ECollisionShapeKind::Convex, Status))
	{
		return Status;
	}
	FCollisionSet Before = Collision;
	FCollisionConvex Convex;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		Convex.Vertices.push_back(GetCollisionBoxCorner(Collision.Boxes[Selection.Index], Corner));
	}
	Collision.Convexes.push_back(std::move(Convex));
	// Only now, after its corners were read, may the box go; later boxes move down by one index.
	Collision.Boxes.erase(Collision.Boxes.begin() + Selection.Index);
	return Commit(*this, Before, {ECollisionShapeKind::Convex, LastIndex(Collision.Convexes.size())});
}

void FCollisionEditor::RemoveSelected()
{
	if (!IsCollisionShapeRefValid(Collision, Selection))
	{
		return;
	}
	FCollisionSet Before = Collision;
	const std::int32_t I = Selection.Index;
	switch (Selection.Kind)
	{
	case ECollisionShapeKind::Box:
		Collision.Boxes.erase(Collision.Boxes.begin() + I);
		break;
	case ECollisionShapeKind::Sphere:
		Collision.Spheres.erase(Collision.Spheres.begin() + I);
		break;
	case ECollisionShapeKind::Capsule:
		Collision.Capsules.erase(Collision.Capsules.begin() + I);
		break;
	case ECollisionShapeKind::Convex:
		Collision.Convexes.erase(Collision.Convexes.begin() + I);
		break;
	}
	// The selection is cleared because its index now belongs to the next shape or to none.
	Commit(*this, Before, FCollisionShapeRef());
}

void FCollisionEditor::RemoveAll()
{
	if (Collision.IsEmpty())
	{
		return;
	}
	FCollisionSet Before = Collision;
	Collision = FCollisionSet();
	Commit(*this, Before, FCollisionShapeRef());
}

// Adds the midpoint of two corners as a corner of its own. Whether the two are joined by an edge
// is left to the caller; DrawDetails asks IsEdge before it offers this.
FStatus FCollisionEditor::SplitEdge(std::int32_t A, std::int32_t B)
{
	if (!IsConvexSelection(*this))
	{
		return FStatus::Failure("Select a convex shape first.");
	}
	if (!IsVertexOf(*this, A) || !IsVertexOf(*this, B) || A == B)
	{
		return FStatus::Failure("Select the two ends of an edge first.");
	}
	std::vector<glm::vec3>& Vertices = Collision.Convexes[Selection.Index].Vertices;
	if (Vertices.size() >= MaxCollisionConvexVertices)
	{
		return FStatus::Failure("The shape has the most corners that it can hold.");
	}
	FCollisionSet Before = Collision;
	Vertices.push_back((Vertices[A] + Vertices[B]) * 0.5f);
	// Commit is not used here because it would clear the corner selection, which should hold the
	// new corner, ready to be dragged.
	SelectedVertices = {LastIndex(Vertices.size())};
	PushUndo(Before);
	return FStatus::Success();
}

FStatus FCollisionEditor::DeleteSelectedVertices()
{
	if (!IsConvexSelection(*this) || SelectedVertices.empty())
	{
		return FStatus::Failure("Select corners of a convex shape first.");
	}
	const std::vector<glm::vec3>& Vertices = Collision.Convexes[Selection.Index].Vertices;
	// The remaining corners are gathered apart, so the shape is still whole if the check below
	// refuses.
	std::vector<glm::vec3> Remaining;
	for (std::size_t I = 0; I < Vertices.size(); ++I)
	{
		if (!Contains(SelectedVertices, static_cast<std::int32_t>(I)))
		{
			Remaining.push_back(Vertices[I]);
		}
	}
	// Four corners may still lie in one plane, so a hull is built as a trial: a box may lose four
	// of its eight corners, but not if the other four form one face.
	if (Remaining.size() < MinCollisionConvexVertices || BuildConvexHull(Remaining).Triangles.empty())
	{
		return FStatus::Failure("A convex shape needs at least four corners that are not on one plane.");
	}
	FCollisionSet Before = Collision;
	Collision.Convexes[Selection.Index].Vertices = std::move(Remaining);
	// The indices counted in the old list and would now point at other corners.
	SelectedVertices.clear();
	PushUndo(Before);
	return FStatus::Success();
}
