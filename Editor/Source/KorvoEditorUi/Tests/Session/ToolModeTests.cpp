/*
 * Checks the lookups that turn a number into a tool mode, a mode into its texts and availability,
 * and a pressed digit into the next mode. The first test pins the six rows in both directions, the
 * next two pin the fallbacks for numbers beyond them, and the last joins availability with the
 * current mode. The tests share no state; each walks its own list.
 */
#include "KorvoEditorUi/Session/ToolMode.h"

#include <gtest/gtest.h>

#include <string>

TEST(ToolModeTests, TableGivesEveryModeItsTexts)
{
	struct FCase
	{
		int Index;
		EToolMode Mode;
		const char* Name;
		const char* Shortcut;
		bool bAvailable;
		const char* Description;
	};
	const FCase Cases[] = {
	    {0, EToolMode::Select, "Select", "Shift+1", true, "Select, move, turn and scale objects."},
	    {1, EToolMode::Terrain, "Terrain", "Shift+2", true, "Sculpt the ground of a terrain with brushes."},
	    {2, EToolMode::Foliage, "Foliage", "Shift+3", true, "Paint trees, bushes and rocks onto the ground."},
	    {3, EToolMode::Modeling, "Modeling", "Shift+4", false,
	     "Edit the vertices and faces of brushes. Not available yet."},
	    {4, EToolMode::MeshPaint, "Mesh Paint", "Shift+5", false, "Paint colours on meshes. Not available yet."},
	    {5, EToolMode::Animation, "Animation", "Shift+6", true,
	     "Preview the animations of a model and set how it plays them. The timeline is at the bottom of the "
	     "viewport."},
	};
	for (const FCase& Case : Cases)
	{
		const EToolMode Mode = GetToolModeFromIndex(Case.Index);
		EXPECT_EQ(Mode, Case.Mode) << "index " << Case.Index;
		// The enumerator's own number must equal its row, so reordering the enum fails here.
		EXPECT_EQ(static_cast<int>(Case.Mode), Case.Index) << Case.Name;
		EXPECT_EQ(std::string(GetToolModeName(Mode)), Case.Name);
		EXPECT_EQ(std::string(GetToolModeShortcut(Mode)), Case.Shortcut) << Case.Name;
		EXPECT_EQ(std::string(GetToolModeDescription(Mode)), Case.Description) << Case.Name;
		EXPECT_EQ(IsToolModeAvailable(Mode), Case.bAvailable) << Case.Name;
	}
}

TEST(ToolModeTests, IndicesOutsideTheTableGiveSelect)
{
	for (const int Index : {6, 7, -1, -6, 255, 256, 1 << 30, -(1 << 30)})
	{
		EXPECT_EQ(GetToolModeFromIndex(Index), EToolMode::Select) << "index " << Index;
	}
}

TEST(ToolModeTests, ValuesOutsideTheTableReadAsAnUnavailableSelect)
{
	// These modes are cast directly, without GetToolModeFromIndex, so each lookup has to cope by
	// itself. The description is empty and the mode unavailable, unlike for the real Select.
	for (const int Value : {6, 9, 200, 255})
	{
		const EToolMode Mode = static_cast<EToolMode>(Value);
		EXPECT_EQ(std::string(GetToolModeName(Mode)), "Select") << Value;
		EXPECT_EQ(std::string(GetToolModeShortcut(Mode)), "Shift+1") << Value;
		EXPECT_EQ(std::string(GetToolModeDescription(Mode)), "") << Value;
		EXPECT_FALSE(IsToolModeAvailable(Mode)) << Value;
	}
}

TEST(ToolModeTests, ShortcutDigitsEnterOnlyAvailableModes)
{
	struct FCase
	{
		EToolMode Current;
		int Digit;
		EToolMode Expected;
	};
	// The digit is the index plus one: 2 enters Terrain, index 1. Digits 4 and 5 belong to
	// unavailable modes and 0 and 7 to none, so the current mode stays.
	const FCase Cases[] = {
	    {EToolMode::Select, 2, EToolMode::Terrain},  {EToolMode::Terrain, 1, EToolMode::Select},
	    {EToolMode::Select, 3, EToolMode::Foliage},  {EToolMode::Select, 6, EToolMode::Animation},
	    {EToolMode::Terrain, 4, EToolMode::Terrain}, {EToolMode::Animation, 5, EToolMode::Animation},
	    {EToolMode::Foliage, 0, EToolMode::Foliage}, {EToolMode::Foliage, 7, EToolMode::Foliage},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetToolModeAfterShortcut(Case.Current, Case.Digit), Case.Expected)
		    << GetToolModeName(Case.Current) << " + Shift+" << Case.Digit;
	}
}
