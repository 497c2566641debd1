/*
 * Plays a long random stream of edits on an editor session, undoes all of it and redoes all of it,
 * comparing scene texts at the start, at checkpoints and at the end. FRandomEditor draws the edits
 * from a seeded generator and works on the session it was given by reference, while the test ticks
 * that session after each edit. Component types are registered before the scene is populated, and
 * the history is cleared afterwards, so zero undo steps means the populated scene.
 */
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/CreatePalette.h"
#include "KorvoEditorUi/Session/EditorClipboard.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <random>
#include <set>
#include <string>
#include <vector>

// Scene texts here are megabytes long: they are compared with == so a failure names the seed
// and the step instead of printing both texts.
namespace
{
// Drives a session with a seeded stream of the edits a user makes, each through the session
// as the panels make them, and notes which kinds of edit it made.
class FRandomEditor
{
public:
	// Only a reference is kept, so the session must outlive this object.
	FRandomEditor(FEditorSession& InSession, std::uint32_t Seed) : Session(InSession), Random(Seed) {}

	// These sets grow only when the session accepted the edit, so the test can demand that every
	// type was really covered and not just tried.
	std::set<std::string> AddedTypes;
	std::set<std::string> RemovedTypes;
	std::set<EFieldType> SetFieldTypes;

	void RunOne()
	{
		// Rolls 0 to 7 make a group of 2 to 5 edits. The others go on to RunPlain unchanged, so
		// outside a group Create gets 8 to 19, which is 12 in 100, against 20 in 100 inside one.
		const int Roll = Pick(100);
		if (Roll < 8)
		{
			FEditGroupScope Group(Session);
			const int Count = 2 + Pick(4);
			for (int Index = 0; Index < Count; ++Index)
			{
				// A fresh roll, because the first is always below 8 here and would make every
				// grouped edit a Create. RunPlain opens no group itself, so groups never nest.
				RunPlain(Pick(100));
			}
			return;
		}
		RunPlain(Roll);
	}

	// A scene with gaps in its Ids, so undo must put entities back where they stood.
	void Populate(int Count)
	{
		for (int Index = 0; Index < Count; ++Index)
		{
			Create();
		}
		// The list is a copy taken before the loop, so destroying entities does not shift the
		// indices: 0, 3, 6 and so on go.
		const std::vector<FEntity> Entities = Session.Commands.ListEntities();
		for (std::size_t Index = 0; Index < Entities.size(); Index += 3)
		{
			(void)Session.DestroyEntity(Entities[Index]);
		}
	}

private:
	void RunPlain(int Roll)
	{
		// The bounds are cumulative, so a branch's share is the distance to the bound before it:
		// 30 to 41 adds a component, 12 in 100. Moving one bound changes two shares.
		if (Roll < 20)
		{
			Create();
		}
		else if (Roll < 30)
		{
			Destroy();
		}
		else if (Roll < 42)
		{
			AddComponent();
		}
		else if (Roll < 50)
		{
			RemoveComponent();
		}
		else if (Roll < 70)
		{
			SetRandomField();
		}
		else if (Roll < 80)
		{
			Drag();
		}
		else if (Roll < 87)
		{
			Paste();
		}
		else if (Roll < 93)
		{
			SelectSome();
			(void)DuplicateSelection(Session, RandomVector());
		}
		else
		{
			SelectSome();
			(void)Session.DestroySelection();
		}
	}

	// Count must be at least 1. Both bounds are inclusive, so Pick(4) gives 0 to 3, while Pick(0)
	// would ask for a range from 0 to -1.
	int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); }

	float RandomFloat(float Low, float High) { return std::uniform_real_distribution<float>(Low, High)(Random); }

	glm::vec3 RandomVector() { return glm::vec3(RandomFloat(-50, 50), RandomFloat(-50, 50), RandomFloat(-50, 50)); }

	// Gives a null entity when the scene is empty. Destroy checks for that; the other callers hand
	// it on to the session.
	FEntity RandomEntity()
	{
		const std::vector<FEntity> Entities = Session.Commands.ListEntities();
		return Entities.empty() ? FEntity() : Entities[std::size_t(Pick(int(Entities.size())))];
	}

	void SelectSome()
	{
		Session.Selection.Clear();
		const int Count = 1 + Pick(3);
		for (int Index = 0; Index < Count; ++Index)
		{
			// The picks are independent, so the same entity can be handed to Add twice.
			Session.Selection.Add(RandomEntity());
		}
	}

	void Create()
	{
		switch (Pick(4))
		{
		case 0:
			(void)Session.CreateEmptyEntity("E" + std::to_string(Pick(1000)));
			break;
		case 1:
			(void)Session.CreateCube();
			break;
		case 2:
			(void)Session.CreateDirectionalLight();
			break;
		default:
		{
			// Drawing from the palette itself means new items join the stream without a change
			// here.
			const std::vector<FPaletteItem>& Items = GetPaletteItems();
			(void)SpawnPaletteItem(Session, Items[std::size_t(Pick(int(Items.size())))].Id, RandomVector());
		}
		}
	}

	void Destroy()
	{
		if (const FEntity Entity = RandomEntity(); !Entity.IsNull())
		{
			(void)Session.DestroyEntity(Entity);
		}
	}

	void AddComponent()
	{
		const FEntity Entity = RandomEntity();
		const std::vector<std::string> Addable = Session.GetAddableComponents(Entity);
		if (!Addable.empty())
		{
			// The reference points into the local copy of the list, so it stays valid after the
			// entity changes.
			const std::string& Type = Addable[std::size_t(Pick(int(Addable.size())))];
			if (Session.AddComponent(Entity, Type))
			{
				AddedTypes.insert(Type);
			}
		}
	}

	void RemoveComponent()
	{
		const FEntity Entity = RandomEntity();
		const TResult<std::vector<std::string>> Held = Session.Commands.ListComponents(Entity);
		if (Held && !Held.Value.empty())
		{
			const std::string& Type = Held.Value[std::size_t(Pick(int(Held.Value.size())))];
			if (Session.RemoveComponent(Entity, Type))
			{
				RemovedTypes.insert(Type);
			}
		}
	}

	FFieldValue RandomValue(EFieldType Type)
	{
		switch (Type)
		{
		case EFieldType::Bool:
			return Pick(2) == 1;
		case EFieldType::Int32:
			// Gives -5 to 54, so negative numbers are tried as well. SetRandomField does not mind
			// a refusal; it just leaves the type unrecorded.
			return std::int32_t(Pick(60) - 5);
		case EFieldType::Float:
			return RandomFloat(-10.0f, 10.0f);
		case EFieldType::String:
			return "t" + std::to_string(Pick(100));
		case EFieldType::Vec3:
			return RandomVector();
		case EFieldType::Quat:
			// The last component is at least 0.1, so the length cannot be zero and normalize has
			// something to divide by.
			return glm::normalize(
			    glm::quat(RandomFloat(-1, 1), RandomFloat(-1, 1), RandomFloat(-1, 1), RandomFloat(0.1f, 1)));
		}
		return false;
	}

	void SetRandomField()
	{
		const FEntity Entity = RandomEntity();
		const TResult<std::vector<std::string>> Held = Session.Commands.ListComponents(Entity);
		if (!Held || Held.Value.empty())
		{
			return;
		}
		const std::string& Type = Held.Value[std::size_t(Pick(int(Held.Value.size())))];
		const FComponentInfo* Info = Session.TypeRegistry.Find(Type);
		if (Info->Fields.empty())
		{
			return;
		}
		const FFieldInfo& Field = Info->Fields[std::size_t(Pick(int(Info->Fields.size())))];
		if (Session.SetField(Entity, Type, Field.Name, RandomValue(Field.Type), false))
		{
			SetFieldTypes.insert(Field.Type);
		}
	}

	// Makes 2 to 21 small moves in X and Z. The local Transform adds them up, so each call writes
	// a whole position and not an offset. The last argument is true here, where SetRandomField
	// passes false for its single edit.
	void Drag()
	{
		const FEntity Entity = RandomEntity();
		FGizmoTransform Transform;
		if (!Session.GetTransform(Entity, Transform))
		{
			return;
		}
		const int Steps = 2 + Pick(20);
		for (int Step = 0; Step < Steps; ++Step)
		{
			Transform.Position += glm::vec3(RandomFloat(-1, 1), 0.0f, RandomFloat(-1, 1));
			(void)Session.SetField(Entity, "Transform", "Position", Transform.Position, true);
		}
	}

	// Copies afresh each time, so an old clipboard is never pasted. Half of the pastes name no
	// position, the other half a random one.
	void Paste()
	{
		SelectSome();
		if (Clipboard.CopySelection(Session))
		{
			(void)Clipboard.PasteAll(Session, Pick(2) == 0 ? std::optional<glm::vec3>() : RandomVector());
		}
	}

	FEditorSession& Session;
	std::mt19937 Random;
	FEditorClipboard Clipboard;
};

} // namespace

// Each edit is followed by an editor frame, whose sync of generated models must find nothing
// left that the edit's undo step does not hold. Each seed is a case of its own, so the two run
// side by side: under the sanitizers one takes minutes.
class UndoRoundTripTests : public testing::TestWithParam<std::uint32_t>
{
};

TEST_P(UndoRoundTripTests, TenThousandRandomEditsUndoAndRedoToTheSameBytes)
{
	constexpr int EditCount = 10'000;
	const std::uint32_t Seed = GetParam();
	FEditorSession Session;
	RegisterScriptComponents(Session.TypeRegistry);
	RegisterPhysicsComponents(Session.TypeRegistry);
	RegisterAudioComponents(Session.TypeRegistry);
	// Set before the first edit. The undo loop must get back to the very start, so no early step
	// may be dropped on the way.
	Session.History = FEditHistory(1'000'000);
	FRandomEditor Editor(Session, Seed);
	Editor.Populate(300);
	// This frame lets the sync of generated models settle first. Clearing the history before it,
	// or taking Start before it, could leave a change that no undo step accounts for.
	Session.Tick(1.0 / 60.0);
	Session.History.Clear();
	const std::string Start = SceneText(Session);

	// Scene texts on the way, by the number of undo steps recorded then.
	std::vector<std::pair<std::uint64_t, std::string>> Checkpoints;
	for (int Index = 1; Index <= EditCount; ++Index)
	{
		Editor.RunOne();
		Session.Tick(1.0 / 60.0);
		// Ten texts in all, after edits 1000 to 10000, since keeping megabytes for each edit would
		// be far too much. They are filed by step count, not edit number, because an edit may
		// record no step.
		if (Index % 1000 == 0)
		{
			Checkpoints.emplace_back(Session.History.GetUndoStepCount(), SceneText(Session));
		}
	}
	const std::string End = SceneText(Session);
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	// Without this, a session that refused nearly everything would pass the round trip with little
	// to undo.
	ASSERT_GT(Steps, std::uint64_t(EditCount / 2)) << "most edits record a step";
	std::set<std::string> Types;
	for (const auto& Info : Session.TypeRegistry.GetAll())
	{
		Types.insert(Info->Name);
	}
	EXPECT_EQ(Editor.AddedTypes, Types) << "every component type was added";
	EXPECT_EQ(Editor.RemovedTypes, Types) << "every component type was removed";
	// Six is the number of cases in RandomValue; a new field type needs both changed.
	EXPECT_EQ(Editor.SetFieldTypes.size(), 6u) << "a field of every type was set";

	for (std::uint64_t Step = 0; Step < Steps; ++Step)
	{
		const FStatus Undone = Session.Undo();
		ASSERT_TRUE(Undone) << "undo " << Step << ": " << Undone.Error;
		for (const auto& [Remaining, Text] : Checkpoints)
		{
			// The scene is written out only when the count matches, which keeps thousands of undos
			// affordable. The checkpoint after the last edit is never met here, as the first undo
			// already goes below it; the comparison with End covers that state after the redo.
			if (Remaining == Session.History.GetUndoStepCount())
			{
				ASSERT_TRUE(SceneText(Session) == Text) << "undone to " << Remaining << " steps";
			}
		}
	}
	EXPECT_EQ(Session.Undo().Error, "Nothing to undo");
	EXPECT_EQ(Session.History.GetUndoStepCount(), 0u) << "no step left over";
	ASSERT_TRUE(SceneText(Session) == Start) << "undone to the start";
	Session.Tick(1.0 / 60.0);
	ASSERT_TRUE(SceneText(Session) == Start) << "and a frame later";

	for (std::uint64_t Step = 0; Step < Steps; ++Step)
	{
		const FStatus Redone = Session.Redo();
		ASSERT_TRUE(Redone) << "redo " << Step << ": " << Redone.Error;
	}
	EXPECT_EQ(Session.Redo().Error, "Nothing to redo");
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps);
	ASSERT_TRUE(SceneText(Session) == End) << "redone to the end";
	Session.Tick(1.0 / 60.0);
	ASSERT_TRUE(SceneText(Session) == End) << "and a frame later";
}

// Names the cases Seed20261227 and Seed7, since a test name may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoRoundTripTests, testing::Values(20261227u, 7u),
                         [](const testing::TestParamInfo<std::uint32_t>& Info)
                         { return "Seed" + std::to_string(Info.param); });
