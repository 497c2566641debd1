/*
 * Drives the editor session through play mode and checks that the game runs, that failures are
 * reported, and that stopping brings the edited scene back. A test usually builds an FPlayProject,
 * fills its temporary content folder and its scene, then calls StartPlay, advances with Step or
 * Tick, and ends with StopPlay. Outcomes are read from the returned status, from the session log
 * and from the scene written as text. Scripts and screens go to disk before the call that loads
 * them, which is StartPlay or a later scene change. StopPlay builds the scene anew, so entities
 * are looked up again by position or label after it.
 */
#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoScripting/ScriptEngine.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Creates one entity a frame, destroys the one before, moves "Mover" and, on frame 60,
// destroys "Doomed": the scene changes in every way while playing.
constexpr const char* SpawnerScript = R"lua(
local M = {}
function M:OnUpdate(dt)
	self.n = (self.n or 0) + 1
	local e = korvo.entity.create('Spawned' .. self.n)
	korvo.component.add(e, 'Transform')
	korvo.set(e, 'Transform', 'Position', {x = self.n, y = 0, z = 0})
	if self.last then korvo.entity.destroy(self.last) end
	self.last = e
	local mover = korvo.entity.find('Mover')
	if mover then korvo.set(mover, 'Transform', 'Position', {x = 0, y = self.n, z = 0}) end
	if self.n == 60 then korvo.entity.destroy(korvo.entity.find('Doomed')) end
end
return M
)lua";

// A session with its own content folder on disk, plus helpers that make entities and read back the
// log. Each test makes its own, so no scene, log or script carries over to another test.
struct FPlayProject
{
	FTempFolder Folder;
	// Members are initialized in the order they are declared, so Folder has to stay above Content,
	// whose value is built from it. Destruction runs the other way, so the session goes before its
	// folder does.
	std::filesystem::path Content = Folder.Get() / "Content";
	FEditorSession Session;

	FPlayProject()
	{
		// The types are registered before any entity is made, because Make and MakeScripted name
		// components such as "Script", "RigidBody" and "Collider" by their registered names.
		RegisterScriptComponents(Session.TypeRegistry);
		RegisterPhysicsComponents(Session.TypeRegistry);
		RegisterAudioComponents(Session.TypeRegistry);
		std::filesystem::create_directories(Content / "Scripts");
		Session.SetContentDirectory(Content);
		Session.SetScriptsDirectory(Content / "Scripts");
	}

	// Name comes without an extension and is the same name a Script component holds: "Spawner" is
	// written to Content/Scripts/Spawner.lua. Only the disk changes; a session that is already
	// playing is not told.
	void WriteScript(const std::string& Name, const std::string& Source) const
	{
		Folder.Write(std::filesystem::path("Content") / "Scripts" / (Name + ".lua"), Source);
	}

	// Types must contain "Transform", since the position is always set, even when it is the
	// default zero. The checks are EXPECT and not ASSERT because a gtest ASSERT returns without a
	// value and cannot be used in a function that returns one.
	FEntity Make(const char* Name, const std::vector<std::string>& Types, glm::vec3 Position = glm::vec3(0.0f))
	{
		const FEntity Entity = Session.CreateWithComponents(Name, Types).Value;
		EXPECT_TRUE(Session.Commands.SetField(Entity, "Transform", "Position", Position));
		Session.FinishCreation(Entity);
		return Entity;
	}

	// Script is the script's name, not a file name. It is wrapped in std::string so that the field
	// receives a string value and not a pointer.
	FEntity MakeScripted(const char* Name, const char* Script)
	{
		const FEntity Entity = Make(Name, {"Transform", "Script"});
		EXPECT_TRUE(Session.SetField(Entity, "Script", "Script", std::string(Script), false));
		return Entity;
	}

	// Covers the whole scene, so comparing two of these texts finds a change in any saved field,
	// not just in those a test thought to check.
	std::string Text() const { return SaveSceneToString(Session.Registry, Session.TypeRegistry).Value; }

	// Matches a whole line of any level exactly, so an expected text must include its punctuation;
	// part of a line is not enough.
	bool Logged(const std::string& Text) const
	{
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			if (Line.Text == Text)
			{
				return true;
			}
		}
		return false;
	}

	// Copies the error lines in the order they were logged. Comparing the result with a complete
	// list also proves that no other error was logged.
	std::vector<std::string> Errors() const
	{
		std::vector<std::string> Texts;
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			if (Line.Level == EEditorLogLevel::Error)
			{
				Texts.push_back(Line.Text);
			}
		}
		return Texts;
	}
};

// The message the engine gives for the project's scripts, to check the session's whole line.
std::string GetScriptsFailure(const FPlayProject& Project)
{
	// A scratch registry and engine read the same folder with the same types, so the message comes
	// out the same while the session under test stays untouched.
	FRegistry Scratch;
	FScriptEngine Engine(Scratch, Project.Session.TypeRegistry, FLuaLimits());
	return Engine.LoadScriptsFromDirectory(Project.Content / "Scripts").Error;
}

glm::vec3 PositionOf(const FEditorSession& Session, FEntity Entity)
{
	// std::get throws if the field holds another type, so a wrong field type fails the test and is
	// not read as a position.
	return std::get<glm::vec3>(Session.Commands.GetField(Entity, "Transform", "Position").Value);
}
} // namespace

TEST(PlayModeTests, PlayRoundTripRestoresTheSceneExactly)
{
	FPlayProject Project;
	Project.WriteScript("Spawner", SpawnerScript);
	FEditorSession& Session = Project.Session;
	// The floor lies at the origin and the box starts 5 above it, so the box has room to fall once
	// physics runs.
	const FEntity Floor = Project.Make("Floor", {"Transform", "Model", "Collider"});
	ASSERT_TRUE(Session.SetField(Floor, "Transform", "Scale", glm::vec3(10.0f, 0.5f, 10.0f), false));
	const FEntity Box = Project.Make("Box", {"Transform", "Model", "RigidBody", "Collider"}, glm::vec3(0, 5, 0));
	ASSERT_TRUE(Session.SetField(Box, "Collider", "Shape", std::string("Box"), false));
	Project.MakeScripted("Spawner", "Spawner");
	const FEntity Mover = Project.Make("Mover", {"Transform"}, glm::vec3(3, 3, 3));
	// Made last, so that it is the last handle in HandlesBefore, which is how its death is checked
	// below.
	Project.Make("Doomed", {"Transform"});
	// The saved mark is set by hand, so the dirty state during play can be compared with a counter
	// value taken before play.
	Session.SavedChangeCounter = 2;
	// Floor is added last, which makes it the primary selection and the one expected to be
	// selected again after stopping.
	Session.Selection.Entities = {Mover, Floor};

	const std::string Before = Project.Text();
	const std::uint64_t Counter = Session.ChangeCounter;
	// Kept for two checks: that the script's deletion reached an entity of the edited scene, and
	// that none of these handles is alive after stopping.
	const std::vector<FEntity> HandlesBefore = Session.Commands.ListEntities();
	ASSERT_TRUE(Session.StartPlay()) << Project.Errors().front();
	EXPECT_TRUE(Session.bPlaying);
	EXPECT_FALSE(Session.History.CanUndo()) << "undo steps do not survive play";
	EXPECT_TRUE(Project.Logged("Loaded 1 scripts from '" + (Project.Content / "Scripts").string() + "'"));
	EXPECT_TRUE(Project.Logged("Playing. Changes made now are discarded when you stop."));

	// The user edits the play world too; none of it is recorded.
	ASSERT_TRUE(Session.CreateCube());
	ASSERT_TRUE(Session.SetField(Floor, "Transform", "Position", glm::vec3(0, -1, 0), false));
	EXPECT_FALSE(Session.History.CanUndo());
	for (int Frame = 0; Frame < 120; ++Frame)
	{
		// 120 frames of 1/60 s are two seconds of play, well past frame 60, on which the script
		// destroys "Doomed".
		Session.Step(1.0 / 60.0);
	}
	EXPECT_LT(PositionOf(Session, Box).y, 5.0f) << "physics ran";
	// The script sets y to its own frame count, so 120 shows that it ran exactly once per step.
	// The entity started at (3, 3, 3).
	EXPECT_EQ(PositionOf(Session, Mover), glm::vec3(0.0f, 120.0f, 0.0f)) << "scripts ran";
	EXPECT_FALSE(Session.Registry.IsAlive(HandlesBefore.back())) << "Doomed was destroyed";
	EXPECT_EQ(Session.IsDirty(), Counter != Session.SavedChangeCounter) << "play edits do not count";
	// gtest evaluates the streamed text only when the check fails, so front() is not called on an
	// empty list.
	EXPECT_TRUE(Project.Errors().empty()) << Project.Errors().front();

	ASSERT_TRUE(Session.StopPlay());
	EXPECT_FALSE(Session.bPlaying);
	EXPECT_EQ(Session.GetPlayScripts(), nullptr);
	EXPECT_EQ(Project.Text(), Before) << "the scene is byte for byte as before playing";
	EXPECT_FALSE(Session.History.CanUndo());
	EXPECT_FALSE(Session.History.CanRedo());
	EXPECT_EQ(Session.ChangeCounter, Counter);
	// Two entities were selected before play but only the primary one comes back. It is identified
	// by its label, since its old handle is dead.
	ASSERT_EQ(Session.Selection.Entities.size(), 1u);
	EXPECT_EQ(Session.GetEntityLabel(Session.Selection.Entities[0]), "Floor") << "the primary selection, by position";
	for (const FEntity Old : HandlesBefore)
	{
		EXPECT_FALSE(Session.Registry.IsAlive(Old)) << "handles from before play are dead";
	}
	EXPECT_TRUE(Project.Logged("Stopped. The scene is as it was before playing."));
	// A second stop is refused with an error and does not restore the scene again.
	EXPECT_EQ(Session.StopPlay().Error, "Not playing");
}

TEST(PlayModeTests, NothingSelectedStaysNothingSelected)
{
	FPlayProject Project;
	Project.Make("A", {"Transform"});
	// Makes the starting point certain, whatever creating the entity left selected.
	Project.Session.Selection.Clear();
	ASSERT_TRUE(Project.Session.StartPlay());
	// Selected in the play world only, so stopping must drop it and not carry it over to the
	// entity at the same position.
	Project.Session.Selection.Add(Project.Session.Commands.ListEntities().front());
	ASSERT_TRUE(Project.Session.StopPlay());
	EXPECT_TRUE(Project.Session.Selection.Entities.empty());
}

TEST(PlayModeTests, ScriptThatDoesNotCompilePreventsPlay)
{
	FPlayProject Project;
	// The table is never closed, which is a syntax error in Lua, so the script fails on loading
	// and not on its first update.
	Project.WriteScript("Broken", "return {");
	const FEntity Entity = Project.Make("A", {"Transform"});
	const std::size_t Steps = Project.Session.History.GetUndoStack().size();
	const FStatus Started = Project.Session.StartPlay();
	ASSERT_FALSE(Started);
	EXPECT_EQ(Started.Error, "Cannot start playing: " + GetScriptsFailure(Project));
	EXPECT_NE(Started.Error.find("Broken"), std::string::npos) << "the failing script is named: " << Started.Error;
	EXPECT_FALSE(Project.Session.bPlaying);
	// A successful start empties the undo history, so an unchanged count shows that a failed start
	// stops before that step. The living handle below shows likewise that the scene was not
	// rebuilt.
	EXPECT_EQ(Project.Session.History.GetUndoStack().size(), Steps);
	EXPECT_EQ(Project.Errors(), std::vector<std::string>{Started.Error});
	EXPECT_TRUE(Project.Session.Registry.IsAlive(Entity));
}

TEST(PlayModeTests, ProjectWithoutScriptsFolderPlays)
{
	FPlayProject Project;
	// The fixture creates Content/Scripts, so the session is pointed at a folder that does not
	// exist. That counts as having no scripts and is not an error.
	Project.Session.SetScriptsDirectory(Project.Content / "NoScripts");
	ASSERT_TRUE(Project.Session.StartPlay());
	EXPECT_TRUE(Project.Session.bPlaying);
}

TEST(PlayModeTests, StepsAreClampedAndPauseHoldsTheGame)
{
	FPlayProject Project;
	FEditorSession& Session = Project.Session;
	ASSERT_TRUE(Session.StartPlay());
	// Only 0.1 of the 0.5 seconds counts; the other 0.4 are dropped and not made up in later
	// steps, as the exact times below show.
	Session.Step(0.5);
	EXPECT_NEAR(Session.GetPlayTimeSeconds(), 0.1, 1e-6) << "a long frame advances by 0.1 s";
	for (double Bad : {0.0, -1.0, double(INFINITY), double(NAN)})
	{
		Session.Step(Bad);
	}
	EXPECT_NEAR(Session.GetPlayTimeSeconds(), 0.1, 1e-6) << "zero, negative and non-finite steps do nothing";

	Session.SetPaused(true);
	EXPECT_TRUE(Session.bPaused);
	// Tick obeys the pause while Step does not. The time therefore goes 0.1, 0.1 after the paused
	// tick, 0.15 after the direct step, and 0.2 after the tick that follows resuming.
	Session.Tick(0.05);
	EXPECT_NEAR(Session.GetPlayTimeSeconds(), 0.1, 1e-6) << "a paused tick steps nothing";
	Session.Step(0.05);
	EXPECT_NEAR(Session.GetPlayTimeSeconds(), 0.15, 1e-6) << "a direct step still advances one frame";
	EXPECT_TRUE(Session.bPaused);
	Session.SetPaused(false);
	Session.Tick(0.05);
	EXPECT_NEAR(Session.GetPlayTimeSeconds(), 0.2, 1e-6);

	// The refused start leaves the running game alone, which is why StopPlay still succeeds below.
	EXPECT_EQ(Session.StartPlay().Error, "Already playing");
	EXPECT_EQ(Project.Errors(), std::vector<std::string>{"Already playing"});
	ASSERT_TRUE(Session.StopPlay());
	EXPECT_EQ(Session.GetPlayTimeSeconds(), 0.0);
}

TEST(PlayModeTests, QuitEndsPlayBeforePhysics)
{
	FPlayProject Project;
	Project.WriteScript("Quitter", "return { OnUpdate = function() korvo.quit() end }");
	Project.MakeScripted("Quitter", "Quitter");
	const FEntity Box = Project.Make("Box", {"Transform", "RigidBody", "Collider"}, glm::vec3(0, 5, 0));
	ASSERT_TRUE(Project.Session.StartPlay());
	// The test never calls StopPlay: the script's quit request is carried out within this one
	// step, including the restoring of the scene.
	Project.Session.Step(0.1);
	EXPECT_FALSE(Project.Session.bPlaying);
	EXPECT_TRUE(Project.Logged("Stopped. The scene is as it was before playing."));
	(void)Box;
}

TEST(PlayModeTests, ScriptErrorsAreLoggedOncePerEntityAndRun)
{
	FPlayProject Project;
	// Level 0 keeps Lua from adding a source position to the message.
	Project.WriteScript("Bad", "return { OnUpdate = function() error('boom', 0) end }");
	const FEntity First = Project.MakeScripted("First", "Bad");
	const FEntity Second = Project.MakeScripted("Second", "Bad");
	// Set up before play starts, so that it also catches what the engine logs from the first frame
	// on.
	FLogCapture EngineLog;
	ASSERT_TRUE(Project.Session.StartPlay());
	// Two failing entities over three frames would give six errors if each failure were reported
	// again; two are expected.
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		Project.Session.Step(0.016);
	}
	const std::vector<std::string> Errors = Project.Errors();
	// The play scripts exist only while playing, as the pointer is null after StopPlay, so the
	// errors are read before the game ends.
	const FScriptEngine& Scripts = *Project.Session.GetPlayScripts();
	EXPECT_NE(Scripts.GetScriptError(First).find("boom"), std::string::npos);
	EXPECT_EQ(Errors, (std::vector<std::string>{"Script of First stopped: " + Scripts.GetScriptError(First),
	                                            "Script of Second stopped: " + Scripts.GetScriptError(Second)}));
	EXPECT_EQ(EngineLog.Take().size(), 2u) << "the engine log has each failure once too";
}

TEST(PlayModeTests, SceneRequestsChangeOrKeepTheScene)
{
	FPlayProject Project;
	FEditorSession& Session = Project.Session;
	Project.Make("Edited", {"Transform"});
	// A second session serves only to write a level file with two entities; the session under test
	// never sees these objects.
	FEditorSession Other;
	Other.CreateEmptyEntity("Second Level");
	Other.CreateEmptyEntity("More");
	std::filesystem::create_directories(Project.Content / "Scenes");
	ASSERT_TRUE(SaveSceneToFile(Other.Registry, Other.TypeRegistry, Project.Content / "Scenes" / "Two.kmap"));
	const std::string Before = Project.Text();
	ASSERT_TRUE(Session.StartPlay());
	EXPECT_TRUE(Session.PlayScenePath.empty()) << "the scene is not saved in Content";

	const std::filesystem::path Missing = Project.Content / "Scenes" / "Missing.kmap";
	struct FCase
	{
		std::string Request;
		std::string Expected;
	};
	// An empty request asks for a reload. The others are a file that does not exist, a path that
	// climbs out of the content folder, and an absolute path.
	const FCase Kept[] = {
	    {"", "korvo.scene.reload: this scene is not saved in the content folder, so it cannot be loaded again"},
	    {"Scenes/Missing.kmap",
	     "korvo.scene.load: cannot load 'Scenes/Missing.kmap': Cannot open scene file '" + Missing.string() + "'"},
	    {"../Outside.kmap", "korvo.scene.load: '../Outside.kmap' is not a path below the content folder"},
	    {"/etc/passwd", "korvo.scene.load: '/etc/passwd' is not a path below the content folder"},
	};
	for (const FCase& Case : Kept)
	{
		// Cleared for each case, so that the comparison below sees only the error of this request.
		Session.Log.Clear();
		// The request is only noted here; the step that follows acts on it.
		Session.GetPlayScripts()->RequestSceneLoad(Case.Request);
		Session.Step(0.016);
		EXPECT_EQ(Project.Errors(), std::vector<std::string>{Case.Expected});
		EXPECT_TRUE(Session.bPlaying) << "play goes on with the old scene";
		EXPECT_EQ(Session.GetEntityLabel(Session.Commands.ListEntities().front()), "Edited");
	}

	Session.Log.Clear();
	Session.GetPlayScripts()->RequestSceneLoad("Scenes/Two.kmap");
	Session.Step(0.016);
	EXPECT_TRUE(Project.Logged("Playing scene 'Scenes/Two.kmap'"));
	EXPECT_EQ(Session.PlayScenePath, "Scenes/Two.kmap");
	// Two entities and not three: the loaded scene replaces "Edited" and is not added to it.
	ASSERT_EQ(Session.Commands.ListEntities().size(), 2u);
	EXPECT_EQ(Session.GetEntityLabel(Session.Commands.ListEntities().front()), "Second Level");
	EXPECT_EQ(Session.GetPlayScripts()->GetCurrentScene(), "Scenes/Two.kmap");

	ASSERT_TRUE(Session.StopPlay());
	// Stopping returns to the scene that was being edited, not to the level that was played last.
	EXPECT_EQ(Project.Text(), Before);
}

TEST(PlayModeTests, FailedSceneChangeEndsPlayAndRestores)
{
	FPlayProject Project;
	Project.Make("Edited", {"Transform"});
	FEditorSession Other;
	Other.CreateEmptyEntity("Level");
	std::filesystem::create_directories(Project.Content / "Scenes");
	ASSERT_TRUE(SaveSceneToFile(Other.Registry, Other.TypeRegistry, Project.Content / "Scenes" / "Two.kmap"));
	const std::string Before = Project.Text();
	// The Scripts folder is still empty here, so the start succeeds.
	ASSERT_TRUE(Project.Session.StartPlay());
	// The scripts break after play started: the new scene's world cannot be built.
	Project.WriteScript("Late", "return {");
	Project.Session.GetPlayScripts()->RequestSceneLoad("Scenes/Two.kmap");
	Project.Session.Step(0.016);
	// A scene file that cannot be loaded leaves the old game running, but a loaded scene whose
	// scripts fail ends play. The error starts with "Cannot play" and not with "korvo.scene.load".
	EXPECT_FALSE(Project.Session.bPlaying);
	EXPECT_EQ(Project.Errors(),
	          std::vector<std::string>{"Cannot play 'Scenes/Two.kmap': " + GetScriptsFailure(Project)});
	EXPECT_EQ(Project.Text(), Before);
}

TEST(PlayModeTests, FailedRestoreKeepsTheSceneUnsaved)
{
	FPlayProject Project;
	Project.Make("A", {"Transform"});
	// Marks the scene as saved, so that the dirty state at the end can only come from the failed
	// restore.
	Project.Session.SavedChangeCounter = Project.Session.ChangeCounter;
	ASSERT_FALSE(Project.Session.IsDirty());
	ASSERT_TRUE(Project.Session.StartPlay());
	// StopPlay restores the scene from this text, so replacing it during play forces the restore
	// to fail.
	Project.Session.PlayStartScene = "{ not a scene";
	const FStatus Stopped = Project.Session.StopPlay();
	ASSERT_FALSE(Stopped);
	FRegistry Scratch;
	// The expected reason is taken from loading the same text into a scratch registry, so the test
	// does not repeat the loader's wording.
	EXPECT_EQ(Stopped.Error, "Cannot restore the scene after playing: " +
	                             LoadSceneFromString(Scratch, Project.Session.TypeRegistry, "{ not a scene").Error);
	EXPECT_FALSE(Project.Session.bPlaying);
	EXPECT_TRUE(Project.Session.IsDirty()) << "an empty scene must not pass for the saved one";
	EXPECT_EQ(Project.Errors(), std::vector<std::string>{Stopped.Error});
}

TEST(PlayModeTests, PlayingFromAChosenPlace)
{
	FPlayProject Project;
	FEditorSession& Session = Project.Session;
	const FEntity Camera = Project.Make("Cam", {"Transform", "Camera"});
	// A scale other than 1 shows whether placing the camera keeps the rest of its transform.
	ASSERT_TRUE(Session.SetField(Camera, "Transform", "Scale", glm::vec3(2.0f), false));
	const FEntity Player = Project.Make("Player", {"Transform"});
	const FEntity Lower = Project.Make("player", {"Transform"});

	FPlayStart Start;
	Start.CameraPosition = glm::vec3(1.0f, 2.0f, 3.0f);
	// The direction is four units long on purpose: it need not have length 1.
	Start.CameraDirection = glm::vec3(0.0f, 0.0f, -4.0f);
	Start.bPlacePlayer = true;
	Start.PlayerPosition = glm::vec3(5.0f, 0.0f, 5.0f);
	ASSERT_TRUE(Session.StartPlayFrom(Start));
	EXPECT_EQ(PositionOf(Session, Camera), glm::vec3(1.0f, 2.0f, 3.0f));
	const glm::quat Rotation = std::get<glm::quat>(Session.Commands.GetField(Camera, "Transform", "Rotation").Value);
	// An unturned camera looks down -Z, so the rotation should be the identity. The absolute value
	// is needed because a quaternion and its negative are the same rotation, so w may be 1 or -1.
	EXPECT_NEAR(std::abs(Rotation.w), 1.0f, 1e-6f) << "looking down -Z is no turn at all";
	EXPECT_EQ(Session.Commands.GetField(Camera, "Transform", "Scale").Value, FFieldValue(glm::vec3(2.0f)));
	// The player is placed 0.6 above the chosen point: y goes from 0 to 0.6 while x and z stay as
	// given.
	EXPECT_EQ(PositionOf(Session, Player), glm::vec3(5.0f, 0.6f, 5.0f));
	EXPECT_EQ(PositionOf(Session, Lower), glm::vec3(0.0f)) << "names compare exactly";
	EXPECT_TRUE(Project.Logged("Playing from the chosen place"));
	ASSERT_TRUE(Session.StopPlay());
	// The handle from before play is dead, so the player is found by its position in the list:
	// "Cam" is 0 and "Player" is 1.
	EXPECT_EQ(PositionOf(Session, Session.Commands.ListEntities()[1]), glm::vec3(0.0f)) << "discarded on stop";

	Session.Log.Clear();
	// A zero vector gives no direction to look in, so the camera must stay at the origin and
	// ignore the new position of 9 as well.
	Start.CameraDirection = glm::vec3(0.0f);
	Start.CameraPosition = glm::vec3(9.0f);
	ASSERT_TRUE(Session.StartPlayFrom(Start));
	const std::vector<FEntity> Entities = Session.Commands.ListEntities();
	EXPECT_EQ(PositionOf(Session, Entities[0]), glm::vec3(0.0f)) << "a zero direction leaves the camera";
	EXPECT_EQ(PositionOf(Session, Entities[1]), glm::vec3(5.0f, 0.6f, 5.0f)) << "but still places the player";
	ASSERT_TRUE(Session.StopPlay());

	Session.Log.Clear();
	Start.bPlacePlayer = false;
	Start.CameraDirection = glm::vec3(1.0f, 0.0f, 0.0f);
	ASSERT_TRUE(Session.StartPlayFrom(Start));
	// With no player to place, this line is not logged, although the camera is still turned.
	EXPECT_FALSE(Project.Logged("Playing from the chosen place"));
	const glm::quat Turned = std::get<glm::quat>(
	    Session.Commands.GetField(Session.Commands.ListEntities()[0], "Transform", "Rotation").Value);
	// Turning the unrotated view direction, -Z, by the stored rotation gives where the camera now
	// looks; x close to 1 means along +X.
	const glm::vec3 Forward = Turned * glm::vec3(0.0f, 0.0f, -1.0f);
	EXPECT_NEAR(Forward.x, 1.0f, 1e-5f) << "the camera looks along the chosen direction";
}

TEST(PlayModeTests, ScriptsReloadIntoTheRunningGame)
{
	FPlayProject Project;
	FEditorSession& Session = Project.Session;
	// Outside play the call succeeds without logging anything, so a caller need not check first
	// whether a game is running.
	EXPECT_TRUE(Session.ReloadPlayScript("Late", "return {}")) << "editing: nothing to do";
	EXPECT_TRUE(Session.Log.Lines.empty());
	ASSERT_TRUE(Session.StartPlay());
	// The source is passed in directly; no Late.lua is written to the scripts folder.
	ASSERT_TRUE(Session.ReloadPlayScript("Late", "return {}"));
	EXPECT_TRUE(Session.GetPlayScripts()->HasScript("Late"));
	EXPECT_TRUE(Project.Logged("Loaded script 'Late' into the running game"));
	const FStatus Broken = Session.ReloadPlayScript("Worse", "return {");
	FRegistry Scratch;
	FScriptEngine Engine(Scratch, Session.TypeRegistry, FLuaLimits());
	// A fresh engine is given the same broken source to obtain the message that the session puts
	// its own prefix on.
	EXPECT_EQ(Broken.Error, "Cannot load script 'Worse': " + Engine.AddScript("Worse", "return {").Error);
	EXPECT_EQ(Project.Errors(), std::vector<std::string>{Broken.Error});
}

TEST(PlayModeTests, StartScreensAndBrokenScreensAreReported)
{
	FPlayProject Project;
	const std::string Screen = R"({"Type": "UI", "Version": 1, "Name": "Menu", "Root": {"Name": "Root", "Type": )"
	                           R"("Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0]}})";
	Project.Folder.Write("Content/UI/Menu.kui", Screen);
	const std::filesystem::path Broken = Project.Folder.Write("Content/UI/Broken.kui", "not json");
	// One start screen exists and the other does not, so one is shown and the other gives an
	// error, while play still starts.
	Project.Session.StartScreens = {"Menu", "Nope"};
	ASSERT_TRUE(Project.Session.StartPlay());
	FUiSystem Scratch;
	std::vector<std::string> Problems;
	// Loads the same folder into a scratch UI system, which then supplies both expected messages:
	// the broken file's problem and the failed Show.
	LoadUiScreenFolder(Scratch, Project.Content / "UI", &Problems);
	ASSERT_EQ(Problems.size(), 1u);
	// rfind with position 0 tests whether the text begins with this prefix; the reason after it is
	// left to the loader.
	EXPECT_EQ(Problems[0].rfind("The screen '" + Broken.filename().string() + "' cannot be used: ", 0), 0u)
	    << Problems[0];
	EXPECT_EQ(Project.Errors(), (std::vector<std::string>{Problems[0], "Start screen: " + Scratch.Show("Nope").Error}));
	EXPECT_TRUE(Project.Logged("Loaded 1 UI screens"));
	EXPECT_TRUE(Project.Session.PlayUi.IsShown("Menu"));
	EXPECT_EQ(Project.Session.GetPlayScripts()->GetUiSystem(), &Project.Session.PlayUi);
	ASSERT_TRUE(Project.Session.StopPlay());
	EXPECT_TRUE(Project.Session.PlayUi.GetScreenNames().empty());
}

TEST(PlayModeTests, UnreadableScreenSubfolderIsLoggedAndTheOtherScreensStillLoad)
{
	FPlayProject Project;
	const std::string Screen = R"({"Type": "UI", "Version": 1, "Name": "Menu", "Root": {"Name": "Root", "Type": )"
	                           R"("Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0]}})";
	const std::string Hidden = R"({"Type": "UI", "Version": 1, "Name": "Hidden", "Root": {"Name": "Root", )"
	                           R"("Type": "Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0]}})";
	Project.Folder.Write("Content/UI/Menu.kui", Screen);
	Project.Folder.Write("Content/UI/Locked/Hidden.kui", Hidden);
	// The block runs in a child process, so giving up the user's rights and locking the folder do
	// not affect the other tests. The rights are dropped first because a privileged user could
	// read the folder despite its permissions. The child exits with 0 only if play started,
	// exactly one error was logged and "Menu" alone was loaded.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Project.Folder.Get());
		    std::filesystem::permissions(Project.Content / "UI" / "Locked", std::filesystem::perms::none);
		    const bool bStarted = static_cast<bool>(Project.Session.StartPlay());
		    const std::vector<std::string> Errors = Project.Errors();
		    for (const std::string& Error : Errors)
		    {
			    // EXPECT_EXIT matches its pattern against the child's stderr, so the errors have
			    // to be printed there to be checked.
			    std::fprintf(stderr, "%s\n", Error.c_str());
		    }
		    const bool bMenuOnly = Project.Session.PlayUi.GetScreenNames() == std::vector<std::string>{"Menu"};
		    EndDeathTestChild(bStarted && Errors.size() == 1 && bMenuOnly && Project.Logged("Loaded 1 UI screens") ? 0
		                                                                                                           : 1);
	    },
	    testing::ExitedWithCode(0), "^Cannot read the folder 'Locked': ");
}

TEST(PlayModeTests, SceneThatCannotBeWrittenIsNotPlayed)
{
	FPlayProject Project;
	const FEntity Entity = Project.Make("A", {"Transform"});
	// Only code behind the session's back can store a NaN; the scene could not be brought back.
	Project.Session.Registry.Get<FTransformComponent>(Entity).Position.x = NAN;
	// StartPlay writes the scene as text before it plays, so its error carries the writer's own
	// message, obtained here by writing the same scene.
	const std::string Expected =
	    "Cannot start playing: " + SaveSceneToString(Project.Session.Registry, Project.Session.TypeRegistry).Error;
	EXPECT_EQ(Project.Session.StartPlay().Error, Expected);
	EXPECT_FALSE(Project.Session.bPlaying);
	EXPECT_EQ(Project.Session.GetPlayScripts(), nullptr);
}

TEST(PlayModeTests, SceneWithBuiltinTypesOnlyPlays)
{
	// A bare session, without the fixture's script, physics and audio types or its content
	// folders: play must work without any of them.
	FEditorSession Session;
	Session.CreateCube();
	ASSERT_TRUE(Session.StartPlay());
	Session.Step(0.1);
	Session.Tick(0.1);
	ASSERT_TRUE(Session.StopPlay());
	EXPECT_EQ(Session.GetEntityLabel(Session.Commands.ListEntities().front()), "Cube");
}

TEST(PlayModeTests, AudioFollowsThePlayState)
{
	std::string Error;
	FAudioInit Init;
	Init.bHeadless = true;
	// Declared before the project so that it is destroyed after it, because the session is handed
	// a plain pointer to this engine.
	const std::unique_ptr<FAudioEngine> Audio = FAudioEngine::Create(Init, Error);
	ASSERT_NE(Audio, nullptr) << Error;
	FPlayProject Project;
	FEditorSession& Session = Project.Session;
	ASSERT_TRUE(Session.SetAudioEngine(Audio.get()));
	Audio->SetPaused(true);
	// Without a running game the request does not pause the session, and it even resumes an engine
	// that was paused directly.
	Session.SetPaused(true);
	EXPECT_FALSE(Session.bPaused);
	EXPECT_FALSE(Audio->IsPaused()) << "not playing: the engine is resumed";

	Audio->SetPaused(true);
	ASSERT_TRUE(Session.StartPlay());
	EXPECT_FALSE(Audio->IsPaused()) << "play starts with sound";
	EXPECT_EQ(Session.GetPlayScripts()->GetAudioEngine(), Audio.get());
	// The running scripts were given this engine, so it cannot be exchanged until play has
	// stopped.
	EXPECT_EQ(Session.SetAudioEngine(nullptr).Error, "Cannot change the audio engine while playing");
	Session.SetPaused(true);
	EXPECT_TRUE(Audio->IsPaused());
	// Stopping while paused clears both pauses, the session's and the engine's, so that the next
	// play does not start silent or halted.
	ASSERT_TRUE(Session.StopPlay());
	EXPECT_FALSE(Audio->IsPaused());
	EXPECT_FALSE(Session.bPaused);
}
