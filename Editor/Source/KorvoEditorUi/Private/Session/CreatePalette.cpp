/*
 * Holds the fixed catalogue of things that can be created in a scene and filters it by category
 * and search text. The brush table has two readers: BuildCatalogue turns its rows into Geometry
 * items, and FindBrushItem hands out the row behind an Id. The catalogue is built once and shared
 * by reference, while FilterPaletteItems returns copies. Categories are plain strings, so an
 * item's category must be spelled as in GetPaletteCategories.
 */
#include "KorvoEditorUi/Session/CreatePalette.h"

#include "KorvoEditorUi/Shell/ContentKind.h"
#include "Session/PaletteBrushItems.h"

#include <array>

namespace
{
// The array's size is written out: a further row needs a higher count to compile, and a count
// above the rows leaves empty entries that would reach the catalogue.
constexpr std::array<FBrushItem, 7> BrushItems = {{
    {"brush_box", "Box", "Box", "A box brush: walls, floors, ceilings. Size in the Details"},
    {"brush_cylinder", "Cylinder", "Cylinder", "A cylinder brush: pillars and pipes. Size and Sides in the Details"},
    {"brush_cone", "Cone", "Cone", "A cone brush: roofs and spikes. Size and Sides in the Details"},
    {"brush_sphere", "Sphere", "Sphere", "A sphere brush. Size and Sides in the Details"},
    {"brush_linear_stair", "Linear Stair", "LinearStair",
     "Straight stairs: step width, height and length, and the number of steps"},
    {"brush_curved_stair", "Curved Stair", "CurvedStair",
     "Stairs that turn around a point: inner radius and the angle of the curve"},
    {"brush_spiral_stair", "Spiral Stair", "SpiralStair", "Floating steps that wind upwards around a point"},
}};

std::vector<FPaletteItem> BuildCatalogue()
{
	std::vector<FPaletteItem> Items = {
	    {"empty", "Empty Entity", "Basic", "An entity with only a Transform: a place to attach components"},
	    {"cube", "Cube", "Basic", "A unit cube model"},
	    {"sea", "Sea", "Basic", "An animated ocean: waves, reflections and foam. Its height is the water level"},
	    {"camera", "Camera", "Basic", "Where Play looks from (the first camera in the scene); rotate it to aim it"},
	    {"fog", "Fog", "Basic", "Height fog with light shafts. Its height is where the fog is thickest"},
	    {"reflection_probe", "Reflection Probe", "Basic",
	     "Where shiny surfaces see their surroundings from. Bake it (Render Settings) to reflect the scene"},
	    {"nimbra_volume", "Nimbra Volume", "Basic",
	     "A box of Nimbra light probes. Bake it (Render Settings) to light the scene indirectly"},
	};
	// Added between the two lists, so the brushes come before Terrain and Foliage among the
	// Geometry items.
	for (const FBrushItem& Brush : BrushItems)
	{
		Items.push_back({Brush.Id, Brush.Label, "Geometry", Brush.Description});
	}
	const std::vector<FPaletteItem> Rest = {
	    {"terrain", "Terrain", "Geometry",
	     "A square of ground to sculpt hills and valleys into (flat at first, 100 m wide)"},
	    {"foliage", "Foliage", "Geometry",
	     "Copies of one model (trees, bushes, rocks) that can be painted onto the ground; pick the model in the "
	     "Details"},
	    {"directional_light", "Directional Light", "Lights", "A sun-like light; rotate it to aim it"},
	    {"point_light", "Point Light", "Lights", "A light that shines in every direction, with a range and no shadows"},
	    {"spot_light", "Spot Light", "Lights", "A cone of light; rotate it to aim it. Range and no shadows"},
	    {"environment", "Sky and Environment", "Lights", "The sky and the image based lighting of the scene"},
	    {"physics_box", "Physics Box", "Physics", "A cube that falls, collides and bounces (RigidBody and Collider)"},
	    {"static_floor", "Static Floor", "Physics", "A wide flat slab that bodies land on (Collider, no RigidBody)"},
	    {"audio_source", "Audio Source", "Audio", "Plays a sound from the Content folder, optionally in 3D"},
	    {"script", "Script Entity", "Scripting", "An entity that runs a Lua script from Content/Scripts"},
	};
	Items.insert(Items.end(), Rest.begin(), Rest.end());
	return Items;
}
} // namespace

const FBrushItem* FindBrushItem(std::string_view Id)
{
	// Returns a pointer into the constant table, valid for the whole run. Ids of other palette
	// items, such as "cube", give nullptr.
	for (const FBrushItem& Brush : BrushItems)
	{
		if (Id == Brush.Id)
		{
			return &Brush;
		}
	}
	return nullptr;
}

const std::vector<std::string>& GetPaletteCategories()
{
	static const std::vector<std::string> Categories = {"Basic", "Geometry", "Lights", "Physics", "Audio", "Scripting"};
	return Categories;
}

const std::vector<FPaletteItem>& GetPaletteItems()
{
	// Built by the first call; later calls return the same vector, so references to it stay valid.
	static const std::vector<FPaletteItem> Items = BuildCatalogue();
	return Items;
}

std::vector<FPaletteItem> FilterPaletteItems(std::string_view Category, std::string_view Search)
{
	// "All" is not one of the listed categories; it means no category filter, just like an empty
	// string.
	const bool bAnyCategory = Category.empty() || Category == "All";
	const std::string Needle = Lower(Search);
	std::vector<FPaletteItem> Matches;
	for (const FPaletteItem& Item : GetPaletteItems())
	{
		// The category must match exactly, including case, unlike the search text.
		if (!bAnyCategory && Item.Category != Category)
		{
			continue;
		}
		// The text may stand anywhere in label, category or description: "light" within "Basic"
		// finds Fog and Nimbra Volume through their descriptions alone.
		const bool bFound = Needle.empty() || Lower(Item.Label).find(Needle) != std::string::npos ||
		                    Lower(Item.Category).find(Needle) != std::string::npos ||
		                    Lower(Item.Description).find(Needle) != std::string::npos;
		if (bFound)
		{
			Matches.push_back(Item);
		}
	}
	return Matches;
}
