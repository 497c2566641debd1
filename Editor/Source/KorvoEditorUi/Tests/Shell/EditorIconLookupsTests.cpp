/*
 * Checks the tables that give entity types, content kinds and palette items their icon and colour,
 * including what a key without a row receives. Entity types and palette items are looked up by
 * text, content kinds by number.
 */
#include "KorvoEditorUi/Shell/EditorIconLookups.h"

#include <gtest/gtest.h>

TEST(EditorIconLookups, EntityTypesGetTheirIconAndColour)
{
	// The match is exact, so "light" misses the row of "Light" and looks like a plain entity. The
	// grey 150, 154, 166 is also the colour of Brush and Reflection Probe, so only the icon tells
	// those rows from the fallback.
	const struct
	{
		const char* DisplayType;
		EEditorIcon Icon;
		ImU32 Color;
	} Cases[] = {
	    {"Light", EEditorIcon::Light, IM_COL32(244, 200, 80, 255)},
	    {"Camera", EEditorIcon::Camera, IM_COL32(200, 160, 240, 255)},
	    {"Fog", EEditorIcon::Environment, IM_COL32(180, 190, 205, 255)},
	    {"Sea", EEditorIcon::Sea, IM_COL32(70, 190, 200, 255)},
	    {"Reflection Probe", EEditorIcon::ReflectionProbe, IM_COL32(150, 154, 166, 255)},
	    {"Nimbra Volume", EEditorIcon::NimbraVolume, IM_COL32(255, 170, 80, 255)},
	    {"Audio", EEditorIcon::Sound, IM_COL32(170, 120, 240, 255)},
	    {"Collider", EEditorIcon::Physics, IM_COL32(240, 140, 70, 255)},
	    {"Script", EEditorIcon::Script, IM_COL32(100, 210, 130, 255)},
	    {"Brush", EEditorIcon::Model, IM_COL32(150, 154, 166, 255)},
	    {"Model", EEditorIcon::Model, IM_COL32(120, 170, 235, 255)},
	    {"light", EEditorIcon::Entity, IM_COL32(150, 154, 166, 255)},
	    {"Entity", EEditorIcon::Entity, IM_COL32(150, 154, 166, 255)},
	    {"", EEditorIcon::Entity, IM_COL32(150, 154, 166, 255)},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(IconForEntityType(Case.DisplayType), Case.Icon) << "'" << Case.DisplayType << "'";
		EXPECT_EQ(ColorForEntityType(Case.DisplayType), Case.Color) << "'" << Case.DisplayType << "'";
	}
	// The two lookups must agree, so that an object has the same colour in the palette and once it
	// is placed.
	EXPECT_EQ(ColorForEntityType("Collider"), ColorForPaletteCategory("Physics"));
	EXPECT_EQ(ColorForEntityType("Light"), ColorForPaletteCategory("Lights"));
	EXPECT_EQ(ColorForPaletteCategory("Basic"), ColorForPaletteCategory(""));
}

TEST(EditorIconLookups, ContentKindsPastTheTableGetTheFileLook)
{
	EXPECT_EQ(IconForContentKind(EContentKind::Folder), EEditorIcon::Folder);
	EXPECT_EQ(ColorForContentKind(EContentKind::Folder), IM_COL32(232, 178, 70, 255));
	EXPECT_EQ(IconForContentKind(EContentKind::UiScreen), EEditorIcon::Image);
	EXPECT_EQ(ColorForContentKind(EContentKind::UiScreen), IM_COL32(100, 205, 210, 255));
	EXPECT_EQ(ColorForContentKind(EContentKind::Image), IM_COL32(236, 120, 170, 255));
	// 9 is the first number past UiScreen. The casts skip any range check, so both lookups must do
	// their own.
	for (const int Value : {9, 10, 200})
	{
		EXPECT_EQ(IconForContentKind(static_cast<EContentKind>(Value)), EEditorIcon::File) << Value;
		EXPECT_EQ(ColorForContentKind(static_cast<EContentKind>(Value)), IM_COL32(150, 154, 166, 255)) << Value;
	}
}

TEST(EditorIconLookups, PaletteItemsGetTheirIcon)
{
	// A brush id alone does not settle the icon: brush_box gets the Model icon, but
	// brush_spiral_stair has its own. Ids are matched with their case, so "Cube" falls back to
	// Entity.
	const std::pair<const char*, EEditorIcon> Cases[] = {
	    {"brush_box", EEditorIcon::Model},      {"brush_spiral_stair", EEditorIcon::SpiralStair},
	    {"spot_light", EEditorIcon::Light},     {"fog", EEditorIcon::Environment},
	    {"static_floor", EEditorIcon::Physics}, {"audio_source", EEditorIcon::Sound},
	    {"empty", EEditorIcon::Entity},         {"Cube", EEditorIcon::Entity},
	};
	for (const auto& [Id, Icon] : Cases)
	{
		EXPECT_EQ(IconForPaletteItem(Id), Icon) << Id;
	}
}
