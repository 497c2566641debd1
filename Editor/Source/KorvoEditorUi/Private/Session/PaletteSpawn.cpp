/*
 * Turns a palette entry or a model file into an entity of the edited scene, using the session's
 * own edit calls inside one edit group. A spawn creates the entity, adds the components it lacks
 * and then writes its values. The first step to fail skips the rest, and an entity already created
 * is destroyed before the error goes back to the caller. Both entry points refuse to work while
 * the scene is playing.
 */
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "KorvoCore/Brush.h"
#include "KorvoCore/Foliage.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ContentKind.h"
#include "KorvoGame/GameManifest.h"
#include "Session/PaletteBrushItems.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Chooses the session call that makes the entity; Empty is the only kind that passes a name on.
enum class ECreator : std::uint8_t
{
	Empty,
	Cube,
	DirectionalLight,
};

struct FBuildRow
{
	const char* Id;
	ECreator Creator;
	const char* Name;
	// Added in this order after the creator has run, leaving out types the entity already holds.
	std::vector<std::string> Components;
};

// The non-brush rows; brushes come from the palette's brush table.
const std::vector<FBuildRow>& GetBuildRows()
{
	// Built once on first use and never changed, so pointers to its rows stay valid.
	static const std::vector<FBuildRow> Rows = {
	    {"empty", ECreator::Empty, "Entity", {"Transform"}},
	    {"cube", ECreator::Cube, "Cube", {}},
	    {"sea", ECreator::Empty, "Sea", {"Transform", "Sea"}},
	    {"camera", ECreator::Empty, "Camera", {"Transform", "Camera"}},
	    {"fog", ECreator::Empty, "Fog", {"Transform", "Fog"}},
	    {"reflection_probe", ECreator::Empty, "Reflection Probe", {"Transform", "ReflectionProbe"}},
	    {"nimbra_volume", ECreator::Empty, "Nimbra Volume", {"Transform", "NimbraVolume"}},
	    {"terrain", ECreator::Empty, "Terrain", {"Transform", "Model", "Terrain"}},
	    {"foliage", ECreator::Empty, "Foliage", {"Foliage"}},
	    {"directional_light", ECreator::DirectionalLight, "Directional Light", {}},
	    {"point_light", ECreator::Empty, "Point Light", {"Transform", "PointLight"}},
	    {"spot_light", ECreator::Empty, "Spot Light", {"Transform", "SpotLight"}},
	    {"environment", ECreator::Empty, "Environment", {"Transform", "Environment"}},
	    {"physics_box", ECreator::Cube, "Cube", {"RigidBody", "Collider"}},
	    {"static_floor", ECreator::Cube, "Cube", {"Collider"}},
	    {"audio_source", ECreator::Empty, "Audio Source", {"Transform", "AudioSource"}},
	    {"script", ECreator::Empty, "Script Entity", {"Transform", "Script"}},
	};
	return Rows;
}

const FBuildRow* FindBuildRow(std::string_view Id)
{
	const std::vector<FBuildRow>& Rows = GetBuildRows();
	const auto Found = std::find_if(Rows.begin(), Rows.end(), [Id](const FBuildRow& Row) { return Id == Row.Id; });
	return Found == Rows.end() ? nullptr : &*Found;
}

TResult<FEntity> Fail(std::string Message)
{
	return TResult<FEntity>::Failure(std::move(Message));
}

// A component list that cannot be read counts as not holding the type.
bool HasComponent(const FEditorSession& Session, FEntity Entity, std::string_view Type)
{
	const TResult<std::vector<std::string>> Held = Session.Commands.ListComponents(Entity);
	return Held && std::find(Held.Value.begin(), Held.Value.end(), Type) != Held.Value.end();
}

// Stops at the first failure and leaves the types added so far in place; the callers then destroy
// the entity.
FStatus AddAll(FEditorSession& Session, FEntity Entity, const std::vector<std::string>& Types)
{
	for (const std::string& Type : Types)
	{
		if (HasComponent(Session, Entity, Type))
		{
			continue;
		}
		if (FStatus Added = Session.AddComponent(Entity, Type); !Added)
		{
			return Added;
		}
	}
	return FStatus::Success();
}

// A spawn's values never merge into the previous undo step.
FStatus Set(FEditorSession& Session, FEntity Entity, std::string_view Component, std::string_view Field,
            FFieldValue Value)
{
	return Session.SetField(Entity, Component, Field, Value, false);
}

FStatus SetUpBrush(FEditorSession& Session, FEntity Entity, const FBrushItem& Row)
{
	// Filled in locally first, so the values written to the Brush fields are the same ones the
	// model asset is made from.
	FBrushComponent Brush;
	Brush.Shape = Row.Shape;
	const bool bTall = Brush.Shape == "Cylinder" || Brush.Shape == "Cone";
	Brush.Size = bTall ? glm::vec3(1.0f, 2.0f, 1.0f) : glm::vec3(1.0f);
	if (FStatus Shape = Set(Session, Entity, "Brush", "Shape", Brush.Shape); !Shape)
	{
		return Shape;
	}
	if (FStatus Size = Set(Session, Entity, "Brush", "Size", Brush.Size); !Size)
	{
		return Size;
	}
	// When no asset can be made for this brush, the Model's Asset is left alone and the tint is
	// still written.
	if (const TResult<std::string> Asset = MakeBrushAsset(Brush))
	{
		if (FStatus Model = Set(Session, Entity, "Model", "Asset", Asset.Value); !Model)
		{
			return Model;
		}
	}
	return Set(Session, Entity, "Model", "Tint", glm::vec3(0.72f, 0.72f, 0.74f));
}

// Forty copies around the point from a fixed seed, so every new foliage set looks the same.
std::string MakeFoliageScatter(glm::vec3 Position)
{
	std::uint32_t State = 12345u;
	const auto Draw = [&State]
	{
		// Unsigned 32-bit arithmetic wraps around by definition, so the sequence is the same on
		// every machine.
		State = State * 1664525u + 1013904223u;
		// The upper 24 bits fit a float exactly, and dividing by 2 to the 24th gives a value from
		// 0 up to but not including 1: 8388608 becomes 0.5.
		return float(State >> 8) * (1.0f / 16777216.0f);
	};
	std::vector<FFoliageInstance> Instances;
	Instances.reserve(40);
	for (int Index = 0; Index < 40; ++Index)
	{
		// The draws are taken in the order scale, Z, X, yaw; swapping these lines would change the
		// layout.
		const float Scale = 0.4f + 0.4f * Draw();
		// Spreads the copies up to 5 units to either side of the point: a draw of 0.75 lands 2.5
		// units beyond it.
		const float Z = Position.z + (Draw() - 0.5f) * 10.0f;
		const float X = Position.x + (Draw() - 0.5f) * 10.0f;
		// Raised by half the scale, so a mesh one unit tall and centred on its origin stands on
		// the point's height: scale 0.6 lifts it by 0.3.
		const float Y = Position.y + 0.5f * Scale;
		const float Yaw = Draw() * 6.2831855f;
		FFoliageInstance Instance;
		Instance.Position = glm::vec3(X, Y, Z);
		// The quaternion takes w first and uses half the angle, here about Y: a yaw of half a turn
		// gives roughly (0, 0, 1, 0).
		Instance.Rotation = glm::quat(std::cos(Yaw / 2.0f), 0.0f, std::sin(Yaw / 2.0f), 0.0f);
		Instance.Scale = Scale;
		Instances.push_back(Instance);
	}
	return EncodeFoliageInstances(Instances);
}

// Must run after the components are added, because it writes their fields. An Id without a branch
// here needs nothing more and succeeds.
FStatus SetFurtherValues(FEditorSession& Session, FEntity Entity, std::string_view Id, glm::vec3 Position)
{
	if (const FBrushItem* Brush = FindBrushItem(Id))
	{
		return SetUpBrush(Session, Entity, *Brush);
	}
	if (Id == "foliage")
	{
		// The foliage row has no Transform, so the spawn point goes into the instances' own
		// positions.
		return Set(Session, Entity, "Foliage", "Instances", MakeFoliageScatter(Position));
	}
	if (Id == "spot_light")
	{
		// A turn of -90 degrees about X: the light points down.
		return Set(Session, Entity, "Transform", "Rotation", glm::quat(0.70710677f, -0.70710677f, 0.0f, 0.0f));
	}
	if (Id == "physics_box")
	{
		return Set(Session, Entity, "Collider", "Shape", std::string("Box"));
	}
	if (Id == "static_floor")
	{
		if (FStatus Scale = Set(Session, Entity, "Transform", "Scale", glm::vec3(10.0f, 0.5f, 10.0f)); !Scale)
		{
			return Scale;
		}
		return Set(Session, Entity, "Model", "Tint", glm::vec3(0.55f, 0.57f, 0.60f));
	}
	return FStatus::Success();
}

TResult<FEntity> Build(FEditorSession& Session, std::string_view Id, glm::vec3 Position)
{
	static const std::vector<std::string> BrushComponents = {"Transform", "Model", "Brush"};
	// Brush Ids are looked up first. Past the check below exactly one of Brush and Row is set,
	// which the later choices between them rely on.
	const FBrushItem* Brush = FindBrushItem(Id);
	const FBuildRow* Row = Brush == nullptr ? FindBuildRow(Id) : nullptr;
	if (Brush == nullptr && Row == nullptr)
	{
		return Fail(fmt::format("Unknown palette item '{}'", Id));
	}
	const ECreator Creator = Row != nullptr ? Row->Creator : ECreator::Empty;
	TResult<FEntity> Created;
	switch (Creator)
	{
	case ECreator::Cube:
		Created = Session.CreateCube();
		break;
	case ECreator::DirectionalLight:
		Created = Session.CreateDirectionalLight();
		break;
	case ECreator::Empty:
		Created = Session.CreateEmptyEntity(Row != nullptr ? Row->Name : Brush->Label);
		break;
	}
	if (!Created)
	{
		return Created;
	}
	FStatus Status = AddAll(Session, Created.Value, Row != nullptr ? Row->Components : BrushComponents);
	// Entities without a Transform, such as foliage, skip the position instead of failing on it.
	if (Status && HasComponent(Session, Created.Value, "Transform"))
	{
		Status = Set(Session, Created.Value, "Transform", "Position", Position);
	}
	if (Status)
	{
		Status = SetFurtherValues(Session, Created.Value, Id, Position);
	}
	if (!Status)
	{
		(void)Session.DestroyEntity(Created.Value);
		return Fail(std::move(Status.Error));
	}
	return Created;
}

// The Content-relative model rule: a safe content path (no backslash, colon, control byte,
// "." or ".." part, not absolute) whose file name is a model.
bool IsModelContentPath(std::string_view Path)
{
	// Any ".." is refused, even inside a name, so "tree..old" fails although it leaves no folder.
	if (Path.empty() || Path.find("..") != std::string_view::npos || !IsSafeContentPath(Path))
	{
		return false;
	}
	const std::filesystem::path AsPath{std::string(Path)};
	if (AsPath.has_root_name() || AsPath.has_root_directory())
	{
		return false;
	}
	// Only the last part decides the kind; a folder with a model's extension does not make its
	// contents models.
	const std::string FileName = AsPath.filename().string();
	return !FileName.empty() && ClassifyContentFile(FileName) == EContentKind::Model;
}
} // namespace

TResult<FEntity> SpawnPaletteItem(FEditorSession& Session, std::string_view Id, glm::vec3 Position)
{
	if (Session.bPlaying)
	{
		return Fail("Stop playing before adding entities");
	}
	// The group stays open until the return, so it also covers destroying the entity after a
	// failure.
	FEditGroupScope Group(Session);
	return Build(Session, Id, Position);
}

TResult<FEntity> SpawnModelAsset(FEditorSession& Session, std::string_view Path, glm::vec3 Position)
{
	if (Session.bPlaying)
	{
		return Fail("Stop playing before adding entities");
	}
	// Checked before anything is created, so a refused path leaves the scene untouched.
	if (!IsModelContentPath(Path))
	{
		return Fail(fmt::format("'{}' is not a model file inside the Content folder", Path));
	}
	FEditGroupScope Group(Session);
	// "Models/Tree.glb" names the entity "Tree".
	const std::string Name = std::filesystem::path(std::string(Path)).stem().string();
	TResult<FEntity> Created = Session.CreateEmptyEntity(Name);
	if (!Created)
	{
		return Created;
	}
	FStatus Status = AddAll(Session, Created.Value, {"Transform", "Model"});
	if (Status)
	{
		Status = Set(Session, Created.Value, "Model", "Asset", std::string(Path));
	}
	if (Status)
	{
		Status = Set(Session, Created.Value, "Transform", "Position", Position);
	}
	if (!Status)
	{
		(void)Session.DestroyEntity(Created.Value);
		return Fail(std::move(Status.Error));
	}
	return Created;
}
