/*
 * Checks the ordered list of selected entities, whose last entry is the primary one. Adding and
 * dropping edit the list itself, while the readers filter it against a registry and leave it
 * unchanged, so a destroyed entity can stay listed without being returned.
 */
#include "KorvoEditorUi/Session/EditorSelection.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EditorSelectionTests, AddingMovesAnEntityToThePrimaryPlace)
{
	FEditorSelection Selection;
	const FEntity A{0, 0};
	const FEntity B{1, 0};
	const FEntity OlderA{0, 3};
	Selection.Add(A);
	Selection.Add(B);
	Selection.Add(A);
	Selection.Add(OlderA);
	// The invalid id alone makes a handle null, whatever its generation says.
	Selection.Add(FEntity{FEntity::InvalidId, 7});
	EXPECT_EQ(Selection.Entities, (std::vector<FEntity>{B, A, OlderA}))
	    << "a re-added entity moves to the end; another generation is another entity; null is ignored";
	Selection.Drop(A);
	EXPECT_EQ(Selection.Entities, (std::vector<FEntity>{B, OlderA}));
	Selection.SelectOnly(A);
	EXPECT_EQ(Selection.Entities, std::vector<FEntity>{A});
	Selection.SelectOnly(FEntity());
	EXPECT_TRUE(Selection.Entities.empty());
}

TEST(EditorSelectionTests, ReadersSeeOnlyLiveEntities)
{
	FRegistry Registry;
	const FEntity First = Registry.CreateEntity();
	const FEntity Second = Registry.CreateEntity();
	const FEntity Third = Registry.CreateEntity();
	FEditorSelection Selection;
	// The entity to be destroyed is put last, so finding the primary has to step back past a dead
	// entry to First.
	Selection.Entities = {Third, First, Second};
	Registry.DestroyEntity(Second);
	EXPECT_EQ(Selection.GetAll(Registry), (std::vector<FEntity>{Third, First}));
	EXPECT_EQ(Selection.GetPrimary(Registry), First) << "the newest live entry";
	EXPECT_EQ(Selection.Entities.size(), 3u) << "dead entries stay until dropped";
	Registry.DestroyEntity(First);
	Registry.DestroyEntity(Third);
	EXPECT_TRUE(Selection.GetPrimary(Registry).IsNull());
}
