#include "KorvoEditorUi/Session/OutlinerRows.h"

#include "KorvoEditorUi/Content/ContentKind.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
struct FTypeRule
{
	const char* Component;
	const char* Type;
};

// Earlier rules win: a model with a rigid body is a "Physics Body".
constexpr std::array<FTypeRule, 17> TypeRules = {{
    {"DirectionalLight", "Light"},
    {"PointLight", "Light"},
    {"SpotLight", "Light"},
    {"Camera", "Camera"},
    {"Environment", "Environment"},
    {"Sea", "Sea"},
    {"Fog", "Fog"},
    {"ReflectionProbe", "Reflection Probe"},
    {"NimbraVolume", "Nimbra Volume"},
    {"AudioSource", "Audio"},
    {"RigidBody", "Physics Body"},
    {"Foliage", "Foliage"},
    {"Terrain", "Terrain"},
    {"Brush", "Brush"},
    {"Collider", "Collider"},
    {"Model", "Model"},
    {"Script", "Script"},
}};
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
	const std::string Needle = Lower(Filter);
	std::vector<FOutlinerRow> Rows;
	for (const FEntity Entity : Session.Commands.ListEntities())
	{
		FOutlinerRow Row{Entity, Session.GetEntityLabel(Entity), GetEntityType(Session, Entity)};
		if (Needle.empty() || Lower(Row.Label).find(Needle) != std::string::npos ||
		    Lower(Row.Type).find(Needle) != std::string::npos)
		{
			Rows.push_back(std::move(Row));
		}
	}
	return Rows;
}
