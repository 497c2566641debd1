/*
 * Checks a scope object that writes a list of held field values while it lives and puts the
 * earlier values back when it ends, without touching the undo history.
 */
#include "KorvoEditorUi/Session/HeldFields.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <gtest/gtest.h>

namespace
{
// The entity must be alive and have an Animation component, since the pointer is dereferenced
// unchecked.
float TimeOf(const FEditorSession& Session, FEntity Entity)
{
	return Session.Registry.TryGet<FAnimationComponent>(Entity)->Time;
}
} // namespace

TEST(HeldFields, TheScopeShowsTheKeptValuesAndPutsThePassingOnesBack)
{
	FEditorSession Session;
	const TResult<FEntity> Entity = Session.CreateWithComponents("Walker", {"Animation"});
	ASSERT_TRUE(Entity.bOk) << Entity.Error;
	const TResult<FEntity> Gone = Session.CreateWithComponents("Gone", {"Animation"});
	ASSERT_TRUE(Gone.bOk) << Gone.Error;
	Session.Registry.Get<FAnimationComponent>(Entity.Value).Time = 0.8f;
	// Mixes two holds on one field with an entity that is destroyed before the scope opens and a
	// field that does not exist. If each hold saved what it replaced, they would save 0.8 and 0.2,
	// and restoring them first to last would leave 0.2 instead of 0.8.
	const std::vector<FHeldField> Held = {
	    {Entity.Value, "Animation", "Time", 0.2f},
	    {Gone.Value, "Animation", "Time", 0.5f},
	    {Entity.Value, "Animation", "NoSuchField", 1.0f},
	    {Entity.Value, "Animation", "Time", 0.3f},
	};
	ASSERT_TRUE(Session.DestroyEntity(Gone.Value).bOk);
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	{
		const FHeldFieldScope Scope(Session.Commands, Held);
		EXPECT_FLOAT_EQ(TimeOf(Session, Entity.Value), 0.3f) << "the last of two holds of one field";
	}
	EXPECT_FLOAT_EQ(TimeOf(Session, Entity.Value), 0.8f) << "the passing value is back";
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps) << "nothing is recorded";
}
