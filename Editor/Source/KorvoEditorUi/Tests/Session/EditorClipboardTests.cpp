/*
 * Checks copying, pasting and duplicating entities against a real editor session without any
 * window. Snapshots are taken from the session into a clipboard, pasting turns them back into
 * entities, and the results are read through the session's commands, its selection and its scene
 * text. The selection ties the steps together: it says what to copy, and a successful paste or
 * duplicate replaces it with the new entities. Comparing the scene text before and after an undo,
 * or after a paste that failed, shows that nothing was left behind.
 */
#include "KorvoEditorUi/Session/EditorClipboard.h"

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Uses EXPECT rather than ASSERT because the function returns a value, and a fatal gtest assertion
// needs a void function. The position is set with merging off, so it stays a step of its own in
// the history.
FEntity MakeAt(FEditorSession& Session, const char* Name, glm::vec3 Position)
{
	const FEntity Entity = Session.CreateEmptyEntity(Name).Value;
	EXPECT_TRUE(Session.AddComponent(Entity, "Transform"));
	EXPECT_TRUE(Session.SetField(Entity, "Transform", "Position", Position, false));
	return Entity;
}

// Takes the value without looking at the error, so use it only on entities that have a Transform;
// std::get throws if the value holds another type.
glm::vec3 PositionOf(const FEditorSession& Session, FEntity Entity)
{
	return std::get<glm::vec3>(Session.Commands.GetField(Entity, "Transform", "Position").Value);
}

} // namespace

TEST(EditorClipboardTests, CopiesAreNamedAfterTheirSource)
{
	FEditorSession Session;
	const FEntity Unnamed = Session.Commands.CreateEntity("").Value;
	// Created as "x" and then emptied, because creating with an empty name stores the default name
	// "Entity". An entity with a stored but empty name is a different case from Unnamed: it pastes
	// as " Copy", not "Entity Copy".
	const FEntity EmptyName = Session.CreateEmptyEntity("x").Value;
	ASSERT_TRUE(Session.SetField(EmptyName, "Name", "Name", std::string(""), false));
	const FEntity Lamp = Session.CreateEmptyEntity("Lamp").Value;
	struct FCase
	{
		FEntity Source;
		const char* Expected;
	};
	const FCase Cases[] = {{Unnamed, "Entity Copy"}, {EmptyName, " Copy"}, {Lamp, "Lamp Copy"}};
	for (const FCase& Case : Cases)
	{
		FEditorClipboard Clipboard;
		ASSERT_TRUE(Clipboard.Copy(Session, Case.Source));
		const TResult<FEntity> First = Clipboard.Paste(Session, std::nullopt);
		const TResult<FEntity> Second = Clipboard.Paste(Session, std::nullopt);
		ASSERT_TRUE(First && Second);
		EXPECT_EQ(Session.Commands.GetField(First.Value, "Name", "Name").Value,
		          FFieldValue(std::string(Case.Expected)));
		EXPECT_EQ(Session.Commands.GetField(Second.Value, "Name", "Name").Value,
		          FFieldValue(std::string(Case.Expected)))
		    << "the clipboard pastes the same way every time";
	}
	// The last paste of the loop is still selected, so this duplicates a "Lamp Copy". The suffix
	// is simply appended again; copies are not numbered.
	const TResult<FEntity> Twice = DuplicateEntity(Session, Session.Selection.Entities.back(), glm::vec3(0.0f));
	ASSERT_TRUE(Twice);
	EXPECT_EQ(Session.GetEntityLabel(Twice.Value), "Lamp Copy Copy");
	EXPECT_EQ(Session.Selection.Entities, std::vector<FEntity>{Twice.Value});
}

TEST(EditorClipboardTests, PasteAtATargetKeepsTheLayout)
{
	FEditorSession Session;
	const FEntity A = MakeAt(Session, "A", glm::vec3(0.0f));
	const FEntity B = MakeAt(Session, "B", glm::vec3(2.0f, 0.0f, 0.0f));
	const FEntity C = MakeAt(Session, "C", glm::vec3(10.0f, 0.0f, 0.0f));
	Session.Selection.Entities = {A, B, C};
	FEditorClipboard Clipboard;
	ASSERT_TRUE(Clipboard.CopySelection(Session));
	const std::string Before = SceneText(Session);

	// The copied positions are moved as a group so that their average lands on the target. Their x
	// values 0, 2 and 10 average 4, so each is shifted by 20 - 4 = 16 and they arrive at 16, 18
	// and 26. The middle of their bounds would be 5 and would give 15, 17 and 25 instead.
	const TResult<std::vector<FEntity>> Pasted = Clipboard.PasteAll(Session, glm::vec3(20.0f, 0.0f, 0.0f));
	ASSERT_TRUE(Pasted) << Pasted.Error;
	ASSERT_EQ(Pasted.Value.size(), 3u);
	EXPECT_EQ(PositionOf(Session, Pasted.Value[0]), glm::vec3(16.0f, 0.0f, 0.0f));
	EXPECT_EQ(PositionOf(Session, Pasted.Value[1]), glm::vec3(18.0f, 0.0f, 0.0f));
	EXPECT_EQ(PositionOf(Session, Pasted.Value[2]), glm::vec3(26.0f, 0.0f, 0.0f));
	EXPECT_EQ(Session.Selection.Entities, Pasted.Value) << "the last pasted entity is the primary selection";

	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(SceneText(Session), Before) << "a paste of several entities is one undo step";

	FEditorClipboard One;
	ASSERT_TRUE(One.Copy(Session, B));
	const TResult<FEntity> Exact = One.Paste(Session, glm::vec3(-4.0f, 1.0f, 3.0f));
	ASSERT_TRUE(Exact);
	EXPECT_EQ(PositionOf(Session, Exact.Value), glm::vec3(-4.0f, 1.0f, 3.0f)) << "one copy lands on the target";

	// Neither entity has a Transform, so there is no position to average. The paste must still
	// succeed, ignore the target and not add a Transform just to hold it.
	const FEntity Bare = Session.CreateEmptyEntity("Bare").Value;
	Session.Selection.Entities = {Bare, Session.CreateEmptyEntity("Other").Value};
	FEditorClipboard NoPositions;
	ASSERT_TRUE(NoPositions.CopySelection(Session));
	const TResult<std::vector<FEntity>> Unplaced = NoPositions.PasteAll(Session, glm::vec3(5.0f));
	ASSERT_TRUE(Unplaced);
	EXPECT_FALSE(Session.Commands.GetField(Unplaced.Value[0], "Transform", "Position"));
}

TEST(EditorClipboardTests, FailuresNameWhatIsMissing)
{
	FEditorSession Session;
	const FEntity Kept = MakeAt(Session, "Kept", glm::vec3(1.0f));
	FEditorClipboard Clipboard;
	EXPECT_EQ(Clipboard.Paste(Session, std::nullopt).Error, "Nothing is copied");
	ASSERT_TRUE(Clipboard.Copy(Session, Kept));

	// A handle that was never created here counts as no selection at all. In messages a handle is
	// one number, the generation in the high 32 bits and the id in the low ones: 2 * 4294967296 +
	// 30 = 8589934622.
	Session.Selection.Entities = {FEntity{30, 2}};
	EXPECT_EQ(Clipboard.CopySelection(Session).Error, "Nothing is selected to copy");
	EXPECT_EQ(DuplicateSelection(Session, glm::vec3(1.0f)).Error, "Nothing is selected to duplicate");
	EXPECT_EQ(Clipboard.Copy(Session, FEntity{30, 2}).Error, "Entity 8589934622 does not exist");
	ASSERT_EQ(Clipboard.Snapshots.size(), 1u) << "a failed copy keeps the old contents";

	Session.bPlaying = true;
	Session.Selection.Entities = {Kept};
	const std::size_t Count = Session.Commands.ListEntities().size();
	EXPECT_EQ(Clipboard.Paste(Session, std::nullopt).Error, "Stop playing before adding entities");
	EXPECT_EQ(DuplicateSelection(Session, glm::vec3(1.0f)).Error, "Stop playing before adding entities");
	EXPECT_EQ(Session.Commands.ListEntities().size(), Count);
	EXPECT_TRUE(Session.Selection.Entities.empty());
	Session.bPlaying = false;

	// A snapshot that no longer fits the scene: the paste removes what it made.
	Clipboard.Snapshots.push_back(FEntitySnapshot{{FComponentSnapshot{"Gone", {}}}});
	// Kept's snapshot comes first and can be pasted; the one for "Gone" fails after it. The
	// unchanged text therefore proves that the entity already made was taken out again.
	const std::string Before = SceneText(Session);
	EXPECT_EQ(Clipboard.PasteAll(Session, std::nullopt).Error, "Unknown component 'Gone'");
	EXPECT_EQ(SceneText(Session), Before);
}

TEST(EditorClipboardTests, DuplicateSelectionOffsetsEveryCopyAsOneStep)
{
	FEditorSession Session;
	const FEntity A = MakeAt(Session, "A", glm::vec3(0.0f));
	const FEntity B = MakeAt(Session, "B", glm::vec3(5.0f));
	Session.Selection.Entities = {A, B};
	const std::string Before = SceneText(Session);
	// The offset is added to each entity's own position, so B goes from (5, 5, 5) to (6, 5, 5).
	// Both copies must go with the single undo below.
	const TResult<std::vector<FEntity>> Copies = DuplicateSelection(Session, glm::vec3(1.0f, 0.0f, 0.0f));
	ASSERT_TRUE(Copies);
	ASSERT_EQ(Copies.Value.size(), 2u);
	EXPECT_EQ(PositionOf(Session, Copies.Value[0]), glm::vec3(1.0f, 0.0f, 0.0f));
	EXPECT_EQ(PositionOf(Session, Copies.Value[1]), glm::vec3(6.0f, 5.0f, 5.0f));
	EXPECT_EQ(Session.Selection.Entities, Copies.Value);
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(SceneText(Session), Before);
}
