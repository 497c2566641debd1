/*
 * Supplies the ground that foliage is painted on and creates foliage types from content models.
 * MakeFoliageGroundRaycast gathers terrains and boxes into a callable that finds the nearest
 * surface along a ray; it holds its own list, so it must be made again when terrains or boxes
 * move, appear or vanish. CreateFoliageType checks a model path and then builds, fills and selects
 * an entity, and FindContentModels lists paths to choose from.
 */
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ContentKind.h"
#include "KorvoEditorUi/WorldTools/TerrainPicking.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainStore.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoPhysics/CollisionPrimitives.h"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace
{
struct FTerrainGround
{
	FTransformComponent Transform;
	FSharedHeightGrid Grid;
};

// The normal matrix keeps normals exact under non-uniform scale; a singular matrix gives up.
glm::vec3 TransformNormal(const glm::mat4& Matrix, const glm::vec3& Normal)
{
	const glm::mat3 Linear(Matrix);
	const glm::vec3 Transformed = glm::transpose(glm::inverse(Linear)) * Normal;
	const float Length = glm::length(Transformed);
	// Written as a negated comparison so that NaN is caught too. The fallback is straight up.
	if (!(Length > 1e-8f) || !std::isfinite(Length))
	{
		return glm::vec3(0.0f, 1.0f, 0.0f);
	}
	return Transformed / Length;
}

// Takes central differences of the height around the point, in the terrain's own space. Where the
// ground rises 1 per unit along X, Gx is -1 and the normal is about (-0.71, 0.71, 0).
glm::vec3 GetTerrainNormal(const FHeightGrid& Grid, float X, float Z)
{
	// Half a cell keeps the slope local to the point; the floor of 0.01 prevents a division by
	// zero.
	const float Step = std::max(0.01f, 0.5f * Grid.GetCellSize());
	const float Right = SampleTerrainHeight(Grid, X + Step, Z);
	const float Left = SampleTerrainHeight(Grid, X - Step, Z);
	const float Front = SampleTerrainHeight(Grid, X, Z + Step);
	const float Back = SampleTerrainHeight(Grid, X, Z - Step);
	const float Gx = -(Right - Left) / (2.0f * Step);
	const float Gz = -(Front - Back) / (2.0f * Step);
	return glm::vec3(Gx, 1.0f, Gz) / std::sqrt(Gx * Gx + 1.0f + Gz * Gz);
}

class FFoliageGround
{
public:
	FFoliageGround(std::vector<FTerrainGround> InTerrains, std::vector<FFoliageSurfaceBox> InBoxes)
	    : Terrains(std::move(InTerrains)), Boxes(std::move(InBoxes))
	{
	}

	// Direction must have unit length, because terrain hits are measured by projection and
	// compared with box distances and MaxDistance. The outputs are written only when something is
	// hit.
	bool operator()(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, glm::vec3& OutPoint,
	                glm::vec3& OutNormal) const
	{
		float Best = MaxDistance;
		bool bHit = false;
		for (const FTerrainGround& Terrain : Terrains)
		{
			// A terrain whose grid could not be acquired is no ground.
			if (Terrain.Grid == nullptr)
			{
				continue;
			}
			glm::vec3 Local(0.0f);
			glm::vec3 World(0.0f);
			if (!RaycastTerrainEntity(Terrain.Transform, *Terrain.Grid, FRay{Origin, Direction}, Best, Local, World))
			{
				continue;
			}
			const glm::vec3 Normal =
			    TransformNormal(Terrain.Transform.GetMatrix(), GetTerrainNormal(*Terrain.Grid, Local.x, Local.z));
			// Met from below: the underside is not ground.
			if (glm::dot(Normal, Direction) >= 0.0f)
			{
				continue;
			}
			// For a ray straight down from height 20 that lands at height 5 this is 15.
			const float Distance = glm::dot(Direction, World - Origin);
			if (Distance > Best)
			{
				continue;
			}
			Best = Distance;
			bHit = true;
			OutPoint = World;
			OutNormal = Normal;
		}
		for (const FFoliageSurfaceBox& Box : Boxes)
		{
			glm::vec3 Point(0.0f);
			glm::vec3 Normal(0.0f);
			float Distance = 0.0f;
			// Best already holds the nearest terrain hit, so a box counts only if it is no
			// farther; at equal distance the box wins.
			if (RaycastFoliageBox(Origin, Direction, Box, Best, Point, Normal, Distance) && Distance <= Best)
			{
				Best = Distance;
				bHit = true;
				OutPoint = Point;
				OutNormal = Normal;
			}
		}
		return bHit;
	}

private:
	std::vector<FTerrainGround> Terrains;
	std::vector<FFoliageSurfaceBox> Boxes;
};

bool IsHidden(const std::filesystem::path& Path)
{
	const std::string Name = Path.filename().string();
	return !Name.empty() && Name.front() == '.';
}
} // namespace

FFoliageGroundRaycast MakeFoliageGroundRaycast(FRegistry& Registry, bool bPaintOnTerrains,
                                               std::vector<FFoliageSurfaceBox> Boxes)
{
	std::vector<FTerrainGround> Terrains;
	// With terrains switched off, only the boxes can be painted on.
	if (bPaintOnTerrains)
	{
		Registry.Each<FTransformComponent, FTerrainComponent>(
		    [&Terrains](FEntity, FTransformComponent& Transform, FTerrainComponent& Terrain) {
			    Terrains.push_back(FTerrainGround{Transform, AcquireTerrainGrid(Terrain)});
		    });
	}
	return FFoliageGround(std::move(Terrains), std::move(Boxes));
}

bool RaycastFoliageBox(const glm::vec3& Origin, const glm::vec3& Direction, const FFoliageSurfaceBox& Box,
                       float MaxDistance, glm::vec3& OutPoint, glm::vec3& OutNormal, float& OutDistance)
{
	const float Determinant = std::abs(glm::determinant(glm::mat3(Box.World)));
	// The negated test rejects NaN and infinity, the second one boxes flattened to nothing;
	// neither can be inverted usefully.
	if (!(Determinant <= std::numeric_limits<float>::max()) || Determinant < 1e-12f)
	{
		return false;
	}
	const glm::mat4 Inverse = glm::inverse(Box.World);
	// Not normalised, so the box-space ray parameter is the world one.
	const glm::vec3 LocalOrigin = glm::vec3(Inverse * glm::vec4(Origin, 1.0f));
	const glm::vec3 LocalDirection = glm::vec3(Inverse * glm::vec4(Direction, 0.0f));
	// A ray starting inside the box, or with the box behind, enters no face and misses.
	const glm::vec3 Low = glm::min(Box.Min, Box.Max);
	const glm::vec3 High = glm::max(Box.Min, Box.Max);
	FRayShapeHit Hit;
	if (!RaycastBox(LocalOrigin, LocalDirection, MaxDistance, (Low + High) * 0.5f, (High - Low) * 0.5f, Hit))
	{
		return false;
	}
	OutDistance = Hit.Distance;
	// Taken along the world ray, which works because the distance means the same in both spaces.
	OutPoint = Origin + Direction * Hit.Distance;
	OutNormal = TransformNormal(Box.World, Hit.Normal);
	return true;
}

FStatus CheckFoliageModelPath(std::string_view ModelPath)
{
	// The built-in cube is a name, not a file, so it skips the path rules.
	if (ModelPath == BuiltinCubeModel)
	{
		return FStatus::Success();
	}
	// The Content folder's path rule (relative, '/' only, no drive letter) and no ".." anywhere.
	const bool bModel =
	    IsSafeContentPath(ModelPath) && ModelPath.find("..") == std::string_view::npos &&
	    ClassifyContentFile(std::filesystem::path(ModelPath).filename().string()) == EContentKind::Model;
	if (!bModel)
	{
		return FStatus::Failure(fmt::format("'{}' is not a model file inside the Content folder", ModelPath));
	}
	return FStatus::Success();
}

TResult<FEntity> CreateFoliageType(FEditorSession& Session, std::string_view ModelPath)
{
	if (Session.bPlaying)
	{
		return TResult<FEntity>::Failure("Stop playing before adding foliage");
	}
	const FStatus Checked = CheckFoliageModelPath(ModelPath);
	if (!Checked)
	{
		return TResult<FEntity>::Failure(Checked.Error);
	}
	// The entity is named after the file without folder or extension: Trees/Oak.glb gives Oak.
	const std::string Name =
	    ModelPath == BuiltinCubeModel ? std::string("Cube") : std::filesystem::path(ModelPath).stem().string();
	// Must be opened before the first edit, so that creation, component, field and any clean-up
	// fall into one group.
	FEditGroupScope Group(Session);
	const TResult<FEntity> Created = Session.CreateEmptyEntity(Name);
	if (!Created)
	{
		return Created;
	}
	const FEntity Entity = Created.Value;
	if (const FStatus Added = Session.AddComponent(Entity, "Foliage"); !Added)
	{
		// Removes the half-made entity, so a failure leaves no entity without its foliage data.
		Session.DestroyEntity(Entity);
		return TResult<FEntity>::Failure(Added.Error);
	}
	if (const FStatus Set = Session.SetField(Entity, "Foliage", "Mesh", std::string(ModelPath), false); !Set)
	{
		Session.DestroyEntity(Entity);
		return TResult<FEntity>::Failure(Set.Error);
	}
	Session.Selection.SelectOnly(Entity);
	return TResult<FEntity>::Success(Entity);
}

// Returns sorted paths relative to ContentFolder. A folder that is missing or unreadable gives an
// empty list, not an error.
std::vector<std::string> FindContentModels(const std::filesystem::path& ContentFolder, std::uint64_t MaxCount)
{
	namespace fs = std::filesystem;
	std::vector<std::string> Models;
	std::error_code Error;
	if (!fs::is_directory(ContentFolder, Error) || Error)
	{
		return Models;
	}
	fs::recursive_directory_iterator It(ContentFolder, fs::directory_options::skip_permission_denied, Error);
	const fs::recursive_directory_iterator End;
	// A failing walk ends here; what was found so far is still listed.
	while (!Error && It != End)
	{
		const fs::directory_entry& Entry = *It;
		const fs::path& Path = Entry.path();
		if (IsHidden(Path))
		{
			std::error_code IgnoredError;
			if (Entry.is_directory(IgnoredError))
			{
				// Acts on the next increment, so it has to be called before the iterator moves on.
				// It keeps the contents of hidden folders out of the list.
				It.disable_recursion_pending();
			}
		}
		else
		{
			// Separate from the walk's own error, so one unreadable entry is skipped without
			// ending the loop.
			std::error_code FileError;
			if (Entry.is_regular_file(FileError) &&
			    ClassifyContentFile(Path.filename().string()) == EContentKind::Model)
			{
				// Forward slashes on every platform, as CheckFoliageModelPath expects.
				Models.push_back(Path.lexically_relative(ContentFolder).generic_string());
			}
		}
		It.increment(Error);
	}
	std::sort(Models.begin(), Models.end());
	// Cut after sorting, so the limit keeps the first names in order and not whichever the disk
	// returned first. The whole tree is still walked.
	if (Models.size() > MaxCount)
	{
		Models.resize(std::size_t(MaxCount));
	}
	return Models;
}
