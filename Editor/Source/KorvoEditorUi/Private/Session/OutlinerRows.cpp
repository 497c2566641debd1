/*
 * Fills the outliner's rows, one for each listed entity whose label or type contains the filter
 * text, and names types by the first matching rule of a fixed table. A refresh first sweeps the
 * component pools to learn each Id's rule, then walks the entities in listed order and overwrites
 * the caller's rows in place. The lookup for a single entity reads the same table but compares it
 * with that entity's component list.
 */
#include "KorvoEditorUi/Session/OutlinerRows.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ContentKind.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace
{
template <typename T> const FRegistry::IPool* FindPoolOf(const FRegistry& Registry)
{
	return Registry.FindPool<T>();
}

struct FTypeRule
{
	const char* Component;
	const char* Type;
	// The pool of the type registered under Component; null while no entity ever held one.
	const FRegistry::IPool* (*FindPool)(const FRegistry&);
};

// Earlier rules win: a model with a rigid body is a "Physics Body".
constexpr std::array<FTypeRule, 17> TypeRules = {{
    {"DirectionalLight", "Light", &FindPoolOf<FDirectionalLightComponent>},
    {"PointLight", "Light", &FindPoolOf<FPointLightComponent>},
    {"SpotLight", "Light", &FindPoolOf<FSpotLightComponent>},
    {"Camera", "Camera", &FindPoolOf<FCameraComponent>},
    {"Environment", "Environment", &FindPoolOf<FEnvironmentComponent>},
    {"Sea", "Sea", &FindPoolOf<FSeaComponent>},
    {"Fog", "Fog", &FindPoolOf<FFogComponent>},
    {"ReflectionProbe", "Reflection Probe", &FindPoolOf<FReflectionProbeComponent>},
    {"NimbraVolume", "Nimbra Volume", &FindPoolOf<FNimbraVolumeComponent>},
    {"AudioSource", "Audio", &FindPoolOf<FAudioSourceComponent>},
    {"RigidBody", "Physics Body", &FindPoolOf<FRigidBodyComponent>},
    {"Foliage", "Foliage", &FindPoolOf<FFoliageComponent>},
    {"Terrain", "Terrain", &FindPoolOf<FTerrainComponent>},
    {"Brush", "Brush", &FindPoolOf<FBrushComponent>},
    {"Collider", "Collider", &FindPoolOf<FColliderComponent>},
    {"Model", "Model", &FindPoolOf<FModelComponent>},
    {"Script", "Script", &FindPoolOf<FScriptComponent>},
}};

// Rule indices run from 0 to 16, so this value cannot be mistaken for one while the table stays
// below 256 rules.
constexpr std::uint8_t NoRule = 0xFF;

// For each entity Id, the first rule whose component it holds (NoRule for none), found by walking
// the rules' pools rather than asking every entity about every rule.
std::vector<std::uint8_t> FindFirstRules(const FEditorSession& Session, std::uint32_t IdCount)
{
	std::vector<std::uint8_t> FirstRule(IdCount, NoRule);
	// Runs backwards so that an earlier rule overwrites a later one: an entity with a Model (15)
	// and a RigidBody (10) is set to 15 first and ends at 10.
	for (std::size_t Index = TypeRules.size(); Index-- > 0;)
	{
		const FTypeRule& Rule = TypeRules[Index];
		const FRegistry::IPool* Pool = Rule.FindPool(Session.Registry);
		// A rule counts only when its pool exists and its name is registered in this session.
		if (Pool == nullptr || Session.TypeRegistry.Find(Rule.Component) == nullptr)
		{
			continue;
		}
		for (const std::uint32_t Id : Pool->GetEntityIds())
		{
			if (Id < IdCount)
			{
				FirstRule[Id] = static_cast<std::uint8_t>(Index);
			}
		}
	}
	return FirstRule;
}

char LowerAscii(char Byte)
{
	// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters stay intact.
	return Byte >= 'A' && Byte <= 'Z' ? static_cast<char>(Byte - 'A' + 'a') : Byte;
}

// Whether Text holds LowerNeedle, lowering only Text's ASCII capitals as Lower does.
bool ContainsIgnoringCase(std::string_view Text, std::string_view LowerNeedle)
{
	// Only the text is lowered, so a needle with an ASCII capital can never match.
	return std::search(Text.begin(), Text.end(), LowerNeedle.begin(), LowerNeedle.end(),
	                   [](char TextByte, char NeedleByte) { return LowerAscii(TextByte) == NeedleByte; }) != Text.end();
}
} // namespace

std::string GetEntityType(const FEditorSession& Session, FEntity Entity)
{
	const TResult<std::vector<std::string>> Held = Session.Commands.ListComponents(Entity);
	if (!Held)
	{
		return "Entity";
	}
	for (const FTypeRule& Rule : TypeRules)
	{
		if (std::find(Held.Value.begin(), Held.Value.end(), Rule.Component) != Held.Value.end())
		{
			return Rule.Type;
		}
	}
	return "Entity";
}

std::vector<FOutlinerRow> BuildOutlinerRows(const FEditorSession& Session, std::string_view Filter)
{
	std::vector<FOutlinerRow> Rows;
	RefreshOutlinerRows(Session, Filter, Rows);
	return Rows;
}

void RefreshOutlinerRows(const FEditorSession& Session, std::string_view Filter, std::vector<FOutlinerRow>& InOutRows)
{
	const std::string Needle = Lower(Filter);
	const std::vector<FEntity> Entities = Session.Commands.ListEntities();
	// Takes the last listed entity to have the highest Id, so the list must be in ascending order:
	// FirstRule is indexed by Id below without a bounds check. A last Id of 41 gives 42 slots.
	const std::uint32_t IdCount = Entities.empty() ? 0 : Entities.back().Id + 1;
	const std::vector<std::uint8_t> FirstRule = FindFirstRules(Session, IdCount);
	std::size_t Count = 0;
	for (const FEntity Entity : Entities)
	{
		std::string Label = Session.GetEntityLabel(Entity);
		const std::uint8_t Rule = FirstRule[Entity.Id];
		const char* Type = Rule == NoRule ? "Entity" : TypeRules[Rule].Type;
		if (!Needle.empty() && !ContainsIgnoringCase(Label, Needle) && !ContainsIgnoringCase(Type, Needle))
		{
			continue;
		}
		// Rows are reused by position, not by entity; a new one is added only when the old ones
		// run out.
		if (Count == InOutRows.size())
		{
			InOutRows.emplace_back();
		}
		FOutlinerRow& Row = InOutRows[Count++];
		Row.Entity = Entity;
		// Most rows are as they were: keeping their strings saves an allocation per row.
		if (Row.Label != Label)
		{
			Row.Label = std::move(Label);
		}
		if (Row.Type != Type)
		{
			Row.Type = Type;
		}
	}
	// Drops what is left of a longer earlier list.
	InOutRows.resize(Count);
}
