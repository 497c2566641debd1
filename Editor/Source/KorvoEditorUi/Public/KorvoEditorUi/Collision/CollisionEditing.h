#pragma once

// The document model of the collision tool: one model's collision set with its triangles,
// the selected shape and corners, whole-set undo and the copy last opened or saved. Used on
// the UI thread only; every member leaves the set unchanged when it refuses.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoEditorUi/Viewport/CollisionShapes.h"
#include "KorvoPhysics/CollisionSet.h"
#include "KorvoPhysics/ConvexDecomposition.h"
#include "KorvoPhysics/KDop.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FCollisionLibrary;
struct FImportedModel;

enum class EVertexSelectMode : std::uint8_t
{
	Replace = 0,
	Add = 1,
	Toggle = 2,
};

// Model-space triangles, three indices each, every index below Positions.size().
struct FModelGeometry
{
	std::vector<glm::vec3> Positions;
	std::vector<std::uint32_t> Indices;
};

struct FPreviewFrame
{
	glm::vec3 Center = glm::vec3(0.0f);
	float Radius = 1.0f;
	float Scale = 1.0f;

	// Puts the model's bounding sphere at the origin with radius 2.
	FGizmoTransform GetTransform() const;
};

inline constexpr std::size_t MaxCollisionUndoSteps = 128;

// Triangles whose indices leave their own primitive are dropped, so a damaged model cannot
// reach another primitive's vertices or run past the end.
FModelGeometry FlattenModelGeometry(const FImportedModel& Model);
TResult<FModelGeometry> LoadModelGeometry(std::string_view AssetName, const std::filesystem::path& ContentDirectory);
FPreviewFrame GetPreviewFrame(const FModelGeometry& Geometry);
glm::vec3 GetCollisionShapeCenter(const FCollisionSet& Set, const FCollisionShapeRef& Ref);
glm::quat GetCollisionShapeRotation(const FCollisionSet& Set, const FCollisionShapeRef& Ref);
// Turns about the shape's own centre. A turn of zero length counts as no turn for every kind.
void MoveCollisionShape(FCollisionSet& Set, const FCollisionShapeRef& Ref, const glm::vec3& Offset,
                        const glm::quat& Turn);
// Ignores factors that are not finite or not above 0.
void ScaleCollisionShape(FCollisionSet& Set, const FCollisionShapeRef& Ref, const glm::vec3& Factors);
glm::vec3 GetVerticesCenter(const std::vector<glm::vec3>& Vertices, const std::vector<std::int32_t>& Selected);
// v -> Rotation((v - Pivot) * Scale) + Pivot + Translation for each listed corner.
void TransformConvexVertices(FCollisionSet& Set, std::int32_t ConvexIndex, const std::vector<std::int32_t>& Selected,
                             const glm::vec3& Pivot, const glm::vec3& Scale, const glm::quat& Rotation,
                             const glm::vec3& Translation);

struct FCollisionEditor
{
	std::string ModelPath;
	FCollisionSet Collision;
	FCollisionSet SavedCollision;
	FModelGeometry Geometry;
	FCollisionShapeRef Selection;
	std::vector<std::int32_t> SelectedVertices;
	std::vector<FCollisionSet> UndoStack;
	std::vector<FCollisionSet> RedoStack;
	FCollisionSet EditStart;
	bool bEditing = false;
	// The collision file as last read or written (no file: none), to tell another program's
	// change from this editor's.
	FHeldFile Held;

	void Open(std::string InModelPath, FCollisionSet InCollision, FModelGeometry InGeometry);
	void Close();
	// Writes the set to the model's collision file (an empty set removes it), never over another
	// program's change unless bReplaceChange; the library then reads the file again.
	// BeforeReplace (tests only, may be empty) runs right before the new file takes the old one's place.
	FHeldFileSave Save(FCollisionLibrary& Library, bool bReplaceChange = false,
	                   const std::function<void()>& BeforeReplace = nullptr);
	// The collision file as it stands, "Content/Models/Crate.glb.collision".
	std::string GetShownFile() const;
	void Revert();
	bool IsDirty() const;

	void Select(const FCollisionShapeRef& Ref);
	void SetSelection(const FCollisionShapeRef& Ref);
	void FixSelection();
	void SelectVertex(std::int32_t Vertex, EVertexSelectMode Mode);
	void SelectVertices(const std::vector<std::int32_t>& Vertices);
	void SelectAllVertices();
	void ClearVertexSelection();

	bool CanAdd(ECollisionShapeKind Kind, FStatus& OutStatus) const;
	void BeginEdit();
	void EndEdit();
	void PushUndo(const FCollisionSet& Snapshot);
	void Undo();
	void Redo();

	FStatus AddBox();
	FStatus AddSphere();
	FStatus AddCapsule();
	FStatus AddKDop(EKDop Kind);
	FStatus AddConvexHull();
	FStatus AddAutoConvex(const FDecomposeSettings& Settings);
	FStatus DuplicateSelected();
	FStatus ConvertSelectedBoxToConvex();
	void RemoveSelected();
	void RemoveAll();
	FStatus SplitEdge(std::int32_t A, std::int32_t B);
	FStatus DeleteSelectedVertices();
};
