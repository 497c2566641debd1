/*
 * Takes the bake controller through its life against a real editor session and a temporary content
 * folder: start, progress, collection, undo, cancel and destruction. Start turns the scene into a
 * list of jobs that run in the background, and Poll has to be called to bring the finished results
 * into the session. The tests read the jobs, the session log, the Bake fields and the files on
 * disk. Where a test brings its own volumes it also adds a disabled probe, which keeps reflections
 * out of the job count.
 */
#include "KorvoEditorUi/Bake/NimbraBake.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "KorvoAssets/CubemapFile.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/NimbraFile.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
class NimbraBakeTest : public testing::Test
{
protected:
	// Each test has its own folder: the test runner starts tests side by side.
	FTempFolder Folder;
	// Initialised from Folder, so it has to be declared below it: members are set up in the order
	// of declaration.
	std::filesystem::path Content = Folder.Get();
	FEditorSession Session;

	void SetUp() override
	{

		// Gives the scene some geometry. The automatic volume needs something to cover, and a
		// scene without geometry has the hash 0, which the first test rules out.
		const FEntity Cube = Session.CreateCube().Value;
		ASSERT_TRUE(Session.SetField(Cube, "Transform", "Scale", glm::vec3(2.0f), false));
	}

	// Volumes made here share the origin and the size, and may share a name too, which the test
	// for numbered files relies on.
	FEntity AddVolume(const std::string& Name)
	{
		const FEntity Volume = SpawnPaletteItem(Session, "nimbra_volume", glm::vec3(0.0f)).Value;
		EXPECT_TRUE(Session.SetField(Volume, "Name", "Name", Name, false));
		EXPECT_TRUE(Session.SetField(Volume, "NimbraVolume", "Size", glm::vec3(4.0f), false));
		return Volume;
	}

	// A probe that exists, even disabled, keeps Start from adding its own, and a disabled one
	// makes no job. Three volumes plus this probe therefore give exactly 3 jobs.
	FEntity AddDisabledProbe()
	{
		const FEntity Probe = SpawnPaletteItem(Session, "reflection_probe", glm::vec3(0.0f)).Value;
		EXPECT_TRUE(Session.SetField(Probe, "ReflectionProbe", "Enabled", false, false));
		return Probe;
	}

	// Returns true as soon as Poll reports the results collected. After 120 s it gives up with
	// false, so a stuck bake fails the caller's check instead of looping forever. The steady clock
	// ignores changes of the system time.
	bool PollUntilCollected(FNimbraBakeController& Controller)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
		while (std::chrono::steady_clock::now() < Deadline)
		{
			if (Controller.Poll(Session, Content))
			{
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return false;
	}

	// Level and whole text must both match exactly; the line's position and repeats do not matter.
	bool HasLine(EEditorLogLevel Level, const std::string& Text) const
	{
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			if (Line.Level == Level && Line.Text == Text)
			{
				return true;
			}
		}
		return false;
	}
};
} // namespace

TEST_F(NimbraBakeTest, BakeWritesFilesAndBakeFieldsAsOneUndoStep)
{
	FNimbraBakeController Controller;
	ASSERT_TRUE(Controller.Start(Session, Content, ENimbraQuality::Low, "Level"));
	EXPECT_TRUE(HasLine(EEditorLogLevel::Info, "Nimbra: added 2 volume/probe to cover the scene"));
	EXPECT_TRUE(
	    HasLine(EEditorLogLevel::Info, "Nimbra: baking 1 volume(s) and 1 reflection probe(s) at Low quality..."));
	// The added volume and probe become one job each, the volume first: job 0 has its settings in
	// ProbeInput and job 1 in ReflectionInput.
	ASSERT_EQ(Controller.Jobs.size(), 2u);
	EXPECT_EQ(Controller.Jobs[1].ReflectionInput.FaceSize, 32u);
	EXPECT_EQ(Controller.Jobs[0].ProbeInput.RaysPerProbe, 64u);
	EXPECT_EQ(Controller.Start(Session, Content, ENimbraQuality::Low, "Level").Error,
	          "An Nimbra bake is already running");

	// Finished but not yet collected: the bar is full and names the last job.
	while (!Controller.bFinished.load())
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	// Nothing moves until Poll is called, so exact values can be checked here. Collecting then
	// resets progress from 1 to 0.
	EXPECT_EQ(Controller.GetProgress(), 1.0f);
	EXPECT_EQ(Controller.GetStatus(), "Baking '" + Controller.Jobs[1].Name + "' (2 of 2)");

	ASSERT_TRUE(PollUntilCollected(Controller));
	EXPECT_TRUE(HasLine(EEditorLogLevel::Info, "Nimbra: baked 2 of 2 volume(s) and probe(s)"));
	EXPECT_FALSE(Controller.IsRunning());
	EXPECT_EQ(Controller.GetProgress(), 0.0f);
	EXPECT_EQ(Controller.GetStatus(), "");

	std::string VolumeBake;
	Session.Registry.Each<FNimbraVolumeComponent>([&](FEntity, FNimbraVolumeComponent& Volume)
	                                              { VolumeBake = Volume.Bake; });
	std::string ProbeBake;
	Session.Registry.Each<FReflectionProbeComponent>([&](FEntity, FReflectionProbeComponent& Probe)
	                                                 { ProbeBake = Probe.Bake; });
	// With start position 0, rfind can match at the very beginning or not at all, so a result of 0
	// means "starts with".
	EXPECT_EQ(VolumeBake.rfind("Nimbra/Level_", 0), 0u);
	EXPECT_EQ(ProbeBake.rfind("Nimbra/Level_", 0), 0u);
	const TResult<FNimbraProbeGrid> Grid = LoadNimbraGrid(Content / VolumeBake);
	ASSERT_TRUE(Grid) << Grid.Error;
	EXPECT_NE(Grid.Value.SceneHash, 0u);
	EXPECT_TRUE(LoadCubemapFile(Content / ProbeBake));

	// One Undo has to take back both names; if each field had its own step, one of them would
	// still be filled.
	ASSERT_TRUE(Session.Undo());
	Session.Registry.Each<FNimbraVolumeComponent>([&](FEntity, FNimbraVolumeComponent& Volume)
	                                              { VolumeBake = Volume.Bake; });
	Session.Registry.Each<FReflectionProbeComponent>([&](FEntity, FReflectionProbeComponent& Probe)
	                                                 { ProbeBake = Probe.Bake; });
	EXPECT_EQ(VolumeBake, "");
	EXPECT_EQ(ProbeBake, "");
}

TEST_F(NimbraBakeTest, NothingEnabledIsRefusedWithoutAddingEntities)
{
	const FEntity Volume = AddVolume("Hall");
	ASSERT_TRUE(Session.SetField(Volume, "NimbraVolume", "Enabled", false, false));
	AddDisabledProbe();
	// Read after the setup edits, so an equal value after Start shows that the refusal left the
	// session as it was.
	const std::uint64_t Changes = Session.ChangeCounter;
	FNimbraBakeController Controller;
	EXPECT_EQ(Controller.Start(Session, Content, ENimbraQuality::Low, "Level").Error,
	          "The scene has no enabled Nimbra Volume or Reflection Probe to bake (add one from the Create menu)");
	EXPECT_EQ(Session.ChangeCounter, Changes);
	EXPECT_FALSE(Controller.IsRunning());
	EXPECT_FALSE(Controller.Poll(Session, Content));
}

TEST_F(NimbraBakeTest, SameNamesGetNumberedFilesAndIntensitiesMultiply)
{
	AddVolume("Hall");
	AddVolume("Hall");
	const FEntity Dark = AddVolume("Hall");
	// A negative intensity is cut off at 0: this volume's job gets a SkyIntensity of 0, not -2.
	ASSERT_TRUE(Session.SetField(Dark, "NimbraVolume", "Intensity", -2.0f, false));
	AddDisabledProbe();
	FNimbraBakeController Controller;
	ASSERT_TRUE(Controller.Start(Session, Content, ENimbraQuality::Low, "Level"));
	ASSERT_EQ(Controller.Jobs.size(), 3u);
	// Three volumes named Hall would write over one another's file, so the second and third file
	// names get a number. Jobs keep the order in which the volumes were added.
	EXPECT_EQ(Controller.Jobs[0].BakeFile, MakeNimbraBakePath("Level", "Hall"));
	EXPECT_EQ(Controller.Jobs[1].BakeFile, MakeNimbraBakePath("Level", "Hall2"));
	EXPECT_EQ(Controller.Jobs[2].BakeFile, MakeNimbraBakePath("Level", "Hall3"));
	EXPECT_EQ(Controller.Jobs[0].Name, "Hall");
	EXPECT_EQ(Controller.Jobs[0].ProbeInput.SkyIntensity, 1.0f);
	EXPECT_EQ(Controller.Jobs[2].ProbeInput.SkyIntensity, 0.0f);
	EXPECT_TRUE(Controller.Jobs[0].ProbeInput.Sky.IsValid());
	ASSERT_TRUE(PollUntilCollected(Controller));
	EXPECT_TRUE(HasLine(EEditorLogLevel::Info, "Nimbra: baked 3 of 3 volume(s) and probe(s)"));
}

TEST_F(NimbraBakeTest, CancelLeavesNoFilesAndWarns)
{
	AddVolume("A");
	AddVolume("B");
	AddVolume("C");
	AddDisabledProbe();
	FNimbraBakeController Controller;
	// Ultra makes the jobs long, so that Cancel arrives before the first one is done; the count of
	// 0 below depends on it.
	ASSERT_TRUE(Controller.Start(Session, Content, ENimbraQuality::Ultra, "Level"));
	Controller.Cancel();
	ASSERT_TRUE(PollUntilCollected(Controller));
	EXPECT_TRUE(HasLine(EEditorLogLevel::Warning, "Nimbra: baked 0 of 3 volume(s) and probe(s)"));
	EXPECT_FALSE(HasLine(EEditorLogLevel::Warning, "Nimbra: 'B': The bake was cancelled"));
	// Not even the folder is made when no job has finished.
	EXPECT_FALSE(std::filesystem::exists(Content / "Nimbra"));
	Session.Registry.Each<FNimbraVolumeComponent>([](FEntity, FNimbraVolumeComponent& Volume)
	                                              { EXPECT_EQ(Volume.Bake, ""); });
}

// A volume deleted while it bakes still gets its file, but the summary does not claim it.
TEST_F(NimbraBakeTest, DeletedVolumeIsNotCountedAsBaked)
{
	AddVolume("Kept");
	const FEntity Gone = AddVolume("Gone");
	AddDisabledProbe();
	FNimbraBakeController Controller;
	ASSERT_TRUE(Controller.Start(Session, Content, ENimbraQuality::Low, "Level"));
	// The job carries its own input, so it bakes on without the entity. At collection no component
	// is left to take the file name, hence 1 of 2 and a warning instead of an info line.
	ASSERT_TRUE(Session.DestroyEntity(Gone));
	ASSERT_TRUE(PollUntilCollected(Controller));
	EXPECT_TRUE(HasLine(EEditorLogLevel::Warning, "Nimbra: baked 1 of 2 volume(s) and probe(s)"));
	EXPECT_TRUE(std::filesystem::is_regular_file(Content / MakeNimbraBakePath("Level", "Gone")));
}

TEST_F(NimbraBakeTest, DestroyingARunningControllerCancelsIt)
{
	AddVolume("Big");
	AddDisabledProbe();
	{
		// The block ends right after Start, so the destructor runs with the bake under way. The
		// folder is checked outside, once the destructor has returned.
		FNimbraBakeController Controller;
		ASSERT_TRUE(Controller.Start(Session, Content, ENimbraQuality::Ultra, "Level"));
	}
	EXPECT_FALSE(std::filesystem::exists(Content / "Nimbra"));
}
