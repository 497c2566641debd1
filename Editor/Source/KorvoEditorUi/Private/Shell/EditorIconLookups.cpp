/*
 * Chooses the icon and colour that stand for content files, entity types and palette items.
 * Content kinds index a table directly, while entity types and palette ids are searched by exact,
 * case-sensitive text. Some entity types name a palette category instead of a colour, and
 * ColorForEntityType then asks ColorForPaletteCategory. Values without an entry get a general
 * look, so no lookup here fails.
 */
#include "KorvoEditorUi/Shell/EditorIconLookups.h"

#include <cstddef>
#include <utility>

namespace
{
constexpr ImU32 NeutralBlue = IM_COL32(120, 170, 235, 255);
constexpr ImU32 WarmYellow = IM_COL32(244, 200, 80, 255);
constexpr ImU32 Orange = IM_COL32(240, 140, 70, 255);
constexpr ImU32 Violet = IM_COL32(170, 120, 240, 255);
constexpr ImU32 Green = IM_COL32(100, 210, 130, 255);
constexpr ImU32 Amber = IM_COL32(232, 178, 70, 255);
constexpr ImU32 Cyan = IM_COL32(90, 200, 230, 255);
constexpr ImU32 Pink = IM_COL32(236, 120, 170, 255);
constexpr ImU32 Yellow = IM_COL32(230, 200, 90, 255);
constexpr ImU32 Teal = IM_COL32(100, 205, 210, 255);
constexpr ImU32 Grey = IM_COL32(150, 154, 166, 255);
constexpr ImU32 SeaBlue = IM_COL32(70, 190, 200, 255);
constexpr ImU32 Mist = IM_COL32(180, 190, 205, 255);
constexpr ImU32 Lavender = IM_COL32(200, 160, 240, 255);
constexpr ImU32 LightOrange = IM_COL32(255, 170, 80, 255);

// Indexed by EContentKind; File closes the table and stands for every value past it.
constexpr std::pair<EEditorIcon, ImU32> ContentKindLooks[] = {
    {EEditorIcon::Folder, Amber},     {EEditorIcon::Model, NeutralBlue}, {EEditorIcon::Sound, Violet},
    {EEditorIcon::Environment, Cyan}, {EEditorIcon::Scene, Orange},      {EEditorIcon::Script, Green},
    {EEditorIcon::Image, Pink},       {EEditorIcon::Material, Yellow},   {EEditorIcon::Image, Teal},
    {EEditorIcon::File, Grey},
};

// The returned reference points into the constant table, so it stays valid for the whole run.
const std::pair<EEditorIcon, ImU32>& LookOfContentKind(EContentKind Kind)
{
	const std::size_t Index = static_cast<std::size_t>(Kind);
	constexpr std::size_t Last = std::size(ContentKindLooks) - 1;
	// Everything from the last index on gives the last row. With ten rows Last is 9, so index 8
	// gives the teal Image look and index 12 gives File. A new kind needs its row in enum order
	// before File.
	return ContentKindLooks[Index < Last ? Index : Last];
}

struct FEntityTypeLook
{
	std::string_view DisplayType;
	EEditorIcon Icon = EEditorIcon::Entity;
	ImU32 Color = Grey;
	// When set, the colour follows this palette category so lists and the palette agree.
	std::string_view Category;
};

// Rows with a Category carry colour 0, which is never shown because the category decides. A row
// without one needs a real colour here, since 0 is fully transparent.
const FEntityTypeLook EntityTypeLooks[] = {
    {"Light", EEditorIcon::Light, 0, "Lights"},
    {"Camera", EEditorIcon::Camera, Lavender, {}},
    {"Environment", EEditorIcon::Environment, Cyan, {}},
    {"Sea", EEditorIcon::Sea, SeaBlue, {}},
    {"Fog", EEditorIcon::Environment, Mist, {}},
    {"Reflection Probe", EEditorIcon::ReflectionProbe, Grey, {}},
    {"Nimbra Volume", EEditorIcon::NimbraVolume, LightOrange, {}},
    {"Audio", EEditorIcon::Sound, 0, "Audio"},
    {"Physics Body", EEditorIcon::Physics, 0, "Physics"},
    {"Collider", EEditorIcon::Physics, 0, "Physics"},
    {"Foliage", EEditorIcon::Foliage, Grey, {}},
    {"Terrain", EEditorIcon::Terrain, Grey, {}},
    {"Brush", EEditorIcon::Model, Grey, {}},
    {"Model", EEditorIcon::Model, NeutralBlue, {}},
    {"Script", EEditorIcon::Script, 0, "Scripting"},
};

// Returns null for an unlisted type, and both callers turn that into their own default.
const FEntityTypeLook* FindEntityTypeLook(std::string_view DisplayType)
{
	for (const FEntityTypeLook& Look : EntityTypeLooks)
	{
		if (Look.DisplayType == DisplayType)
		{
			return &Look;
		}
	}
	return nullptr;
}

// Several ids may share an icon, but each id should appear once because the search stops at the
// first match.
const std::pair<std::string_view, EEditorIcon> PaletteIcons[] = {
    {"cube", EEditorIcon::Model},
    {"brush_box", EEditorIcon::Model},
    {"camera", EEditorIcon::Camera},
    {"terrain", EEditorIcon::Terrain},
    {"foliage", EEditorIcon::Foliage},
    {"brush_cylinder", EEditorIcon::Cylinder},
    {"brush_cone", EEditorIcon::Cone},
    {"brush_sphere", EEditorIcon::Sphere},
    {"brush_linear_stair", EEditorIcon::LinearStair},
    {"brush_curved_stair", EEditorIcon::CurvedStair},
    {"brush_spiral_stair", EEditorIcon::SpiralStair},
    {"directional_light", EEditorIcon::Light},
    {"point_light", EEditorIcon::Light},
    {"spot_light", EEditorIcon::Light},
    {"environment", EEditorIcon::Environment},
    {"fog", EEditorIcon::Environment},
    {"reflection_probe", EEditorIcon::ReflectionProbe},
    {"nimbra_volume", EEditorIcon::NimbraVolume},
    {"physics_box", EEditorIcon::Physics},
    {"static_floor", EEditorIcon::Physics},
    {"audio_source", EEditorIcon::Sound},
    {"sea", EEditorIcon::Sea},
    {"script", EEditorIcon::Script},
};
} // namespace

// The source of category colours for the palette and for entity types that name a category.
// Renaming a category here without changing EntityTypeLooks would turn those entities NeutralBlue,
// the colour for unknown names.
ImU32 ColorForPaletteCategory(std::string_view Category)
{
	if (Category == "Lights")
	{
		return WarmYellow;
	}
	if (Category == "Physics")
	{
		return Orange;
	}
	if (Category == "Audio")
	{
		return Violet;
	}
	if (Category == "Scripting")
	{
		return Green;
	}
	return NeutralBlue;
}

EEditorIcon IconForContentKind(EContentKind Kind)
{
	return LookOfContentKind(Kind).first;
}

ImU32 ColorForContentKind(EContentKind Kind)
{
	return LookOfContentKind(Kind).second;
}

EEditorIcon IconForEntityType(std::string_view DisplayType)
{
	const FEntityTypeLook* Look = FindEntityTypeLook(DisplayType);
	return Look != nullptr ? Look->Icon : EEditorIcon::Entity;
}

ImU32 ColorForEntityType(std::string_view DisplayType)
{
	const FEntityTypeLook* Look = FindEntityTypeLook(DisplayType);
	if (Look == nullptr)
	{
		return Grey;
	}
	// "Collider" has the category Physics and becomes Orange; "Model" has none and uses its own
	// NeutralBlue.
	return Look->Category.empty() ? Look->Color : ColorForPaletteCategory(Look->Category);
}

EEditorIcon IconForPaletteItem(std::string_view PaletteId)
{
	for (const auto& [Id, Icon] : PaletteIcons)
	{
		if (Id == PaletteId)
		{
			return Icon;
		}
	}
	return EEditorIcon::Entity;
}
