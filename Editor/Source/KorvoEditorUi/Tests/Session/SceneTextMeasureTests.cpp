#include "KorvoEditorUi/Session/SceneTextMeasure.h"

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/EditorClipboard.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"
#include "Support/WideScene.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Each edit of a scene too large to save is followed as it is made: the entities it named are
// measured again, however many more than the scene's change log keeps, no whole measure runs,
// and the size is the one a whole measure gives, separators, head and tail included. A change
// that does not name what it touched is measured whole again, and the edits after it are
// followed again.
TEST(SceneTextMeasureTests, ASceneTooLargeToSaveKeepsTheSizeAWholeMeasureGivesThroughEveryKindOfEdit)
{
	FTempFolder Folder;
	const FOversizeWideScene Oversize = FindOversizeWideScene();
	std::atomic<std::uint64_t> Reads = 0;
	FEditorSession Session;
	RegisterWideComponent(Session.TypeRegistry);
	// Enough over the bound that the deletions below leave it too large.
	ASSERT_TRUE(Session.LoadScene(Folder.Write("Large.kmap", WriteCompactWideScene(Oversize.Count + 8))));
	ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge);
	const std::vector<FEntity> Wide = Session.Commands.ListEntities();
	const std::string North(1000, 'n');
	FEditorClipboard Clipboard;

	struct FEdit
	{
		const char* Name;
		std::function<FStatus()> Make;
		bool bNamesItsEntities = true;
	};
	const std::vector<FEdit> Edits = {
	    {"a field edit",
	     [&]
	     {
		     return Session.SetField(Wide[0], "Wide", North, 12.625f, false);
	     }},
	    {"a field edit back to its default",
	     [&]
	     {
		     return Session.SetField(Wide[0], "Wide", North, 0.0f, false);
	     }},
	    {"an entity added",
	     [&]
	     {
		     return Session.CreateCube().ToStatus();
	     }},
	    {"a component added",
	     [&]
	     {
		     return Session.AddComponent(Wide[1], "PointLight");
	     }},
	    {"a component removed",
	     [&]
	     {
		     return Session.RemoveComponent(Wide[1], "Wide");
	     }},
	    {"an entity deleted",
	     [&]
	     {
		     return Session.DestroyEntity(Wide[2]);
	     }},
	    {"a paste of many",
	     [&]
	     {
		     Session.Selection.SelectOnly(Wide[3]);
		     for (std::size_t Index = 4; Index < 40; ++Index)
		     {
			     Session.Selection.Add(Wide[Index]);
		     }
		     if (FStatus Copied = Clipboard.CopySelection(Session); !Copied)
		     {
			     return Copied;
		     }
		     return Clipboard.PasteAll(Session, glm::vec3(4.0f, 0.0f, 0.0f)).ToStatus();
	     }},
	    {"an undo of the paste",
	     [&]
	     {
		     return Session.Undo();
	     }},
	    {"an undo of the deletion",
	     [&]
	     {
		     return Session.Undo();
	     }},
	    {"a redo",
	     [&]
	     {
		     return Session.Redo();
	     }},
	    {"a group edit of more entities than the change log keeps",
	     [&]
	     {
		     const FEditGroupScope Group(Session);
		     for (std::size_t Index = 10; Index < 10 + ChangedEntitiesLimit + 100; ++Index)
		     {
			     if (FStatus Set = Session.SetField(Wide[Index], "Wide", North, 7.75f, false); !Set)
			     {
				     return Set;
			     }
		     }
		     return FStatus::Success();
	     }},
	    {"its undo",
	     [&]
	     {
		     return Session.Undo();
	     }},
	    {"its redo",
	     [&]
	     {
		     return Session.Redo();
	     }},
	    {"a field edit that names no entity",
	     [&]
	     {
		     FStatus Set = Session.Commands.SetField(Wide[5], "Wide", North, 3.5f);
		     Session.MarkChanged();
		     return Set;
	     },
	     false},
	    {"a field edit after it",
	     [&]
	     {
		     return Session.SetField(Wide[6], "Wide", North, 1.25f, false);
	     }},
	    {"an entity made in a change that names another",
	     [&]
	     {
		     TResult<FEntity> Made = Session.Commands.CreateEntity("Unnamed");
		     Session.MarkChanged(Wide[7]);
		     return Made.ToStatus();
	     },
	     false},
	    {"a field edit after that",
	     [&]
	     {
		     return Session.SetField(Wide[8], "Wide", North, 2.5f, false);
	     }},
	};
	double Time = 100.0;
	for (const FEdit& Edit : Edits)
	{
		ASSERT_TRUE(Edit.Make()) << Edit.Name;
		// Named, the edit is followed with no quiet time waited for, as only a whole measure waits.
		ASSERT_TRUE(WaitForEvent(
		    [&]
		    {
			    Time += Edit.bNamesItsEntities ? 0.0 : Session.TextMeasure.QuietSeconds;
			    Session.KeepTextMeasured(Time);
			    return Session.TextMeasure.GetFit(Session.GetTextState()) != ESceneTextFit::Measuring;
		    }))
		    << Edit.Name;
		ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge) << Edit.Name;
		const TResult<std::uint64_t> Whole = MeasureSceneText(Session.Registry, Session.TypeRegistry);
		ASSERT_TRUE(Whole) << Whole.Error;
		EXPECT_EQ(Session.TextMeasure.GetOversizeBytes(), Whole.Value) << Edit.Name;
	}

	// A Save straight after an edit is refused by the size that edit left, reading no more of the
	// scene on this thread than the edited entity.
	const std::filesystem::path Scene = Folder.Get() / "Large.kmap";
	const std::uintmax_t FileBytes = std::filesystem::file_size(Scene);
	Session.SetSavePath(Scene);
	ASSERT_TRUE(Session.SetField(Wide[9], "Wide", North, 6.5f, false));
	Reads = 0;
	CountWideReadsOn(Session.TypeRegistry, std::this_thread::get_id(), Reads);
	const FStatus Saved = Session.Save();
	EXPECT_LE(Reads, 4u) << "the edited entity's four fields";
	const TResult<std::uint64_t> Whole = MeasureSceneText(Session.Registry, Session.TypeRegistry);
	ASSERT_TRUE(Whole) << Whole.Error;
	EXPECT_EQ(Saved.Error,
	          fmt::format("Cannot save '{}': The scene would have {} bytes, more than the limit of 1073741824 bytes "
	                      "(1 GiB) a scene file may have, so nothing was written",
	                      Scene.string(), Whole.Value));
	EXPECT_EQ(std::filesystem::file_size(Scene), FileBytes);
}

// The entities' shares and the frame around them add up to the writer's text, empty scene and all.
TEST(SceneTextMeasureTests, EntitySharesAndTheFrameAddUpToTheSceneText)
{
	for (const std::size_t Count : {0u, 1u, 3u})
	{
		FEditorSession Session;
		for (std::size_t Index = 0; Index < Count; ++Index)
		{
			ASSERT_TRUE(Session.CreateCube());
		}
		const TResult<FEntityTextSizes> Sizes = MeasureEntityTextSizes(Session.Registry, Session.TypeRegistry);
		ASSERT_TRUE(Sizes) << Sizes.Error;
		EXPECT_EQ(Sizes.Value.Count, Count);
		EXPECT_EQ(Sizes.Value.EntityBytes + MeasureSceneFrameText(Count),
		          SaveSceneToString(Session.Registry, Session.TypeRegistry).Value.size())
		    << Count << " entities";
	}
}

// A whole measure after a change that names none reads the scene itself, a slice a call and never
// between calls, so no copy of the scene is taken and an edit between calls meets no reader. The
// changes named while it runs are in its answer; one that names none starts it again once the
// scene is still.
TEST(SceneTextMeasureTests, AWholeMeasureReadsTheSceneOnlyWithinItsCallsASliceEach)
{
	FTempFolder Folder;
	const FOversizeWideScene Oversize = FindOversizeWideScene();
	FEditorSession Session;
	RegisterWideComponent(Session.TypeRegistry);
	std::atomic<bool> bBetweenCalls = false;
	std::atomic<std::uint64_t> ReadsBetweenCalls = 0;
	CountWideReads(
	    Session.TypeRegistry, [&] { return bBetweenCalls.load(); }, ReadsBetweenCalls);
	ASSERT_TRUE(Session.LoadScene(Folder.Write("Large.kmap", WriteCompactWideScene(Oversize.Count + 8))));
	const std::vector<FEntity> Wide = Session.Commands.ListEntities();
	const std::string North(1000, 'n');
	Session.TextMeasure.EntitiesPerSlice = Wide.size() / 6;
	Session.TextMeasure.SecondsPerUpdate = 0.0;
	double Time = 100.0;
	std::size_t Calls = 0;
	const auto Call = [&]
	{
		bBetweenCalls = false;
		Session.KeepTextMeasured(Time);
		++Calls;
		bBetweenCalls = true;
	};
	const auto ChangeNamingNone = [&](FEntity Entity, float Value)
	{
		bBetweenCalls = false;
		ASSERT_TRUE(Session.Commands.SetField(Entity, "Wide", North, Value));
		Session.MarkChanged();
		Call();
		EXPECT_FALSE(Session.TextMeasure.IsMeasuring()) << "no measure starts while the scene keeps changing";
		Time += Session.TextMeasure.QuietSeconds;
		Call();
		EXPECT_TRUE(Session.TextMeasure.IsMeasuring());
	};

	ChangeNamingNone(Wide[0], 3.5f);
	Call();
	ChangeNamingNone(Wide[3], 4.5f);
	// Named while the pass runs: an entity it measured and one it has yet to, each edited and
	// deleted, and an entity made.
	bBetweenCalls = false;
	ASSERT_TRUE(Session.SetField(Wide[1], "Wide", North, 1.5f, false));
	ASSERT_TRUE(Session.SetField(Wide.back(), "Wide", North, 2.5f, false));
	ASSERT_TRUE(Session.DestroyEntity(Wide[2]));
	ASSERT_TRUE(Session.DestroyEntity(Wide[Wide.size() - 2]));
	ASSERT_TRUE(Session.CreateCube());
	Calls = 0;
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Call();
		    return Session.TextMeasure.GetFit(Session.GetTextState()) != ESceneTextFit::Measuring;
	    }))
	    << "the measure ends";
	bBetweenCalls = false;
	EXPECT_EQ(ReadsBetweenCalls, 0u) << "nothing reads the scene between the calls";
	EXPECT_GE(Calls, 5u) << "each call measures a slice of the scene";
	ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge);
	const TResult<std::uint64_t> Whole = MeasureSceneText(Session.Registry, Session.TypeRegistry);
	ASSERT_TRUE(Whole) << Whole.Error;
	EXPECT_EQ(Session.TextMeasure.GetOversizeBytes(), Whole.Value);
}
