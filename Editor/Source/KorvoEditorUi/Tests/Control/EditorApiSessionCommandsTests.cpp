/*
 * These tests drive the commands that act on the session as a whole: play mode, scene files, the
 * log, the camera and sound. Many of them run a table of bad requests, compare each refusal word
 * for word, and then check that the refusals changed nothing. Where a state is awkward to reach by
 * command, the test sets the Session directly, for example its saved counter, save path or audio
 * engine. Entities are made anew when play stops, so handles have to be fetched again after that
 * point.
 */
#include "KorvoEditorUi/Control/EditorApiCommands.h"

#include "Control/ControlCommandFixture.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"
#include "Support/WideScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace
{
// One request that must be refused and the exact text of the refusal.
struct FSessionErrorCase
{
	std::string Command;
	std::string Params;
	std::string Error;
};

// A mono 16-bit WAV of one second of a quiet square wave.
std::string MakeWav()
{
	// One second at 8000 samples of two bytes each gives 16000 bytes of data.
	const std::uint32_t Rate = 8000;
	const std::uint32_t DataBytes = Rate * 2;
	std::string Bytes;
	// WAV numbers are little-endian. Shifting out the lowest byte first gives that order on any
	// machine: 8000 is 0x1F40 and becomes 40 1F 00 00.
	auto Put32 = [&Bytes](std::uint32_t Value)
	{
		for (int Shift = 0; Shift < 32; Shift += 8)
		{
			Bytes.push_back(static_cast<char>((Value >> Shift) & 0xFF));
		}
	};
	auto Put16 = [&Bytes](std::uint16_t Value)
	{
		Bytes.push_back(static_cast<char>(Value & 0xFF));
		Bytes.push_back(static_cast<char>(Value >> 8));
	};
	Bytes += "RIFF";
	// The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
	// for the data chunk's header and then the samples, so 36 + 16000 = 16036.
	Put32(36 + DataBytes);
	// Chunk names are four characters long, so the space after "fmt" is part of the name.
	Bytes += "WAVEfmt ";
	// The format chunk's length, 16, covers the six values from here to "data": PCM format 1, one
	// channel, the sample rate, bytes per second, bytes per sample frame and bits per sample.
	Put32(16);
	Put16(1);
	Put16(1);
	Put32(Rate);
	Put32(Rate * 2);
	Put16(2);
	Put16(16);
	Bytes += "data";
	Put32(DataBytes);
	for (std::uint32_t Index = 0; Index < Rate; ++Index)
	{
		// 64536 is -1000 as a 16-bit two's complement number (65536 - 1000). The sign flips every
		// 20 samples, so a full wave takes 40 and the tone is 8000 / 40 = 200 Hz.
		Put16(static_cast<std::uint16_t>((Index / 20) % 2 == 0 ? 1000 : 64536));
	}
	return Bytes;
}
} // namespace

TEST_F(FControlCommandFixture, PlayPauseAdvanceAndStopRunThePlayWorld)
{
	// Nothing is playing yet, but the bad values are reported first: only the advance row with
	// valid parameters gets as far as "Not playing". The same holds for pause. A step of exactly
	// 0.1 is allowed, so 0.10001 lies just outside.
	const std::vector<FSessionErrorCase> BeforePlay = {
	    {"advance", "{}", "Parameter 'seconds' (a positive number) is required"},
	    {"advance", R"({"seconds":0})", "Parameter 'seconds' (a positive number) is required"},
	    {"advance", R"({"seconds":-1})", "Parameter 'seconds' (a positive number) is required"},
	    {"advance", R"({"seconds":"1"})", "Parameter 'seconds' (a positive number) is required"},
	    {"advance", R"({"seconds":true})", "Parameter 'seconds' (a positive number) is required"},
	    {"advance", R"({"seconds":1,"step":0})", "'step' must be a number above 0 and at most 0.1"},
	    {"advance", R"({"seconds":1,"step":0.10001})", "'step' must be a number above 0 and at most 0.1"},
	    {"advance", R"({"seconds":1,"step":-0.01})", "'step' must be a number above 0 and at most 0.1"},
	    {"advance", R"({"seconds":1})", "Not playing: call 'play' first"},
	    {"pause", R"({"paused":"yes"})", "'paused' must be true or false"},
	    {"pause", "{}", "Not playing"},
	    {"stop", "{}", "Not playing"},
	};
	for (const FSessionErrorCase& Case : BeforePlay)
	{
		EXPECT_EQ(Error(Case.Command, Case.Params), Case.Error) << Case.Command << " " << Case.Params;
	}
	Create(R"({"components":["Transform"]})");
	Create();
	// Marks the two creations as saved, so that dirty can only come from what happens in play.
	Session.SavedChangeCounter = Session.ChangeCounter;

	const FOrderedJson Started = Result("play");
	EXPECT_EQ(Started["mode"], "play");
	EXPECT_EQ(Started["paused"], false);
	// The two creations were recorded, but undo is not offered during play.
	EXPECT_EQ(Started["can_undo"], false);
	EXPECT_EQ(Error("play"), "Already playing");
	EXPECT_EQ(Error("undo"), "Undo is not available while playing");
	// Play time is a sum of frame steps, so it is compared with a small tolerance.
	EXPECT_NEAR(Result("advance", R"({"seconds":1})")["play_time_seconds"].get<double>(), 1.0, 1e-4);
	// The clock must reach the time that was asked for, 1.02, and not stop at a nearby whole
	// frame.
	EXPECT_NEAR(Result("advance", R"({"seconds":0.02})")["play_time_seconds"].get<double>(), 1.02, 1e-4);
	// At 60 frames a second this would be 1666.67 * 60 = 100000.2 frames, just over the limit. The
	// refusal must not move the clock, or the 1.52 expected below (1.02 + 0.5) would be wrong.
	EXPECT_EQ(Error("advance", R"({"seconds":1666.67})"),
	          "That is more than 100000 frames: use a larger step or advance in parts");
	// Without parameters pause means paused = true; resuming needs an explicit false.
	EXPECT_EQ(Result("pause")["paused"], true);
	const FOrderedJson Paused = Result("advance", R"({"seconds":0.5,"step":0.1})");
	EXPECT_EQ(Paused["paused"], true);
	EXPECT_NEAR(Paused["play_time_seconds"].get<double>(), 1.52, 1e-4) << "advance runs while paused";
	EXPECT_EQ(Result("pause", R"({"paused":false})")["paused"], false);
	// This entity belongs to the play world and is gone after stop, which is why the count below
	// is 2 and not 3.
	Create(R"({"name":"Made in play"})");
	EXPECT_EQ(Result("get_state")["dirty"], false) << "play edits never count as unsaved";

	const FOrderedJson Stopped = Result("stop");
	// Stopping made the entities anew: the reply says so and where the new handles are.
	EXPECT_EQ(Stopped["note"], "Every entity is made anew, so handles taken before stop no longer name them: "
	                           "list_entities gives the new handles.");
	// The note must appear word for word in the command's description, so the two texts have to
	// change together.
	EXPECT_NE(Dispatcher.Commands.at("stop").Description.find(Stopped["note"].get<std::string>()), std::string::npos)
	    << "help says it too";
	EXPECT_EQ(Stopped["mode"], "edit");
	EXPECT_EQ(Stopped["entity_count"], 2);
	// The creations from before play can no longer be undone, since stopping does not bring the
	// history back.
	EXPECT_EQ(Stopped["can_undo"], false);
	EXPECT_EQ(Stopped["play_time_seconds"].dump(), "0.0");
}

// The scene goes through one file here: it is saved, loaded on top of what is left of it, and
// loaded again into an empty scene.
TEST_F(FControlCommandFixture, ScenesSaveOnlyAsSceneFilesAndMergedLoadsCountAsUnsaved)
{
	FTempFolder Folder;
	const std::string Three = (Folder.Get() / "Three.kmap").string();
	Create(R"({"name":"A"})");
	Create(R"({"name":"B"})");
	Create(R"({"name":"C"})");
	// "/tmp/kmap" ends in the right letters but has no dot, so it has no extension. The control
	// character's position counts bytes from 0 in the decoded path: "Scenes/A" fills bytes 0 to 7,
	// which puts the zero at byte 8.
	const std::vector<FSessionErrorCase> Refused = {
	    {"save_scene", "{}", "There is no save path: pass 'path'"},
	    {"save_scene", R"({"path":""})", "'path' must be a non-empty string"},
	    {"save_scene", R"({"path":5})", "'path' must be a non-empty string"},
	    {"save_scene", R"({"path":"/tmp/x.txt"})", "'path' must be a scene file ending in .kmap"},
	    {"save_scene", R"({"path":"/tmp/kmap"})", "'path' must be a scene file ending in .kmap"},
	    {"load_scene", "{}", "Parameter 'path' (a string) is required"},
	    {"load_scene", R"({"path":"Scenes/A\u0000.kmap"})",
	     "'path' holds a control character (byte 8 is 0x00); a path cannot hold one"},
	    {"load_scene", R"({"path":"A\u001b.kmap"})",
	     "'path' holds a control character (byte 1 is 0x1B); a path cannot hold one"},
	};
	for (const FSessionErrorCase& Case : Refused)
	{
		EXPECT_EQ(Error(Case.Command, Case.Params), Case.Error) << Case.Command << " " << Case.Params;
	}
	// None of the refused paths may be remembered as the save path.
	EXPECT_EQ(Result("get_state")["save_path"], "");

	EXPECT_EQ(Result("save_scene", R"({"path":")" + Three + R"("})").dump(), R"({"path":")" + Three + R"("})");
	EXPECT_EQ(Result("get_state")["save_path"], Three);
	EXPECT_EQ(Result("get_state")["dirty"], false);

	// A save that fails keeps the path that worked, so the editor's own saves still go there.
	const std::string Unwritable = (Folder.Get() / "missing" / "folder" / "X.KMAP").string();
	// The extension is matched without regard to case: X.KMAP gets past that check and fails on
	// the missing folder. Comparing rfind from position 0 with 0 tests only how the message
	// starts, as the rest gives the cause.
	EXPECT_EQ(Error("save_scene", R"({"path":")" + Unwritable + R"("})").rfind("Cannot save '" + Unwritable, 0), 0u);
	EXPECT_EQ(Result("get_state")["save_path"], Three);
	ASSERT_TRUE(Session.StartPlay());
	EXPECT_EQ(Error("save_scene", R"({"path":")" + (Folder.Get() / "Y.kmap").string() + R"("})"),
	          "Stop playing before saving: the scene is being played, not edited");
	EXPECT_EQ(Error("load_scene", R"({"path":")" + Three + R"("})"), "Stop playing before loading a scene");
	ASSERT_TRUE(Session.StopPlay());
	EXPECT_EQ(Result("get_state")["save_path"], Three);

	// Stopping play reloaded the scene under new handles.
	for (int Index = 0; Index < 2; ++Index)
	{
		// The list is read again on each pass because the front entity has just been destroyed.
		// Two passes leave only C.
		Result("destroy_entity",
		       R"({"entity":)" + std::to_string(EntityToHandle(Session.Commands.ListEntities().front())) + "}");
	}
	Session.SavedChangeCounter = Session.ChangeCounter;
	// Loading adds to the scene instead of replacing it: C and the three from the file make 4.
	const FOrderedJson Merged = Result("load_scene", R"({"path":")" + Three + R"("})");
	EXPECT_EQ(Merged["entity_count"], 4);
	// The two destructions above had been recorded, so the load dropped the history.
	EXPECT_EQ(Merged["can_undo"], false);
	EXPECT_EQ(Merged["dirty"], true) << "a merge is unsaved work";

	Result("clear_scene");
	// With the scene emptied, the save path set to the same file and the counters equal, this load
	// counts as reopening and not as a merge.
	Session.SavePath = Three;
	Session.SavedChangeCounter = Session.ChangeCounter;
	const FOrderedJson Reopened = Result("load_scene", R"({"path":")" + Three + R"("})");
	EXPECT_EQ(Reopened["entity_count"], 3);
	EXPECT_EQ(Reopened["dirty"], false) << "reopening the scene's own file into an empty scene is clean";
	EXPECT_EQ(Error("load_scene", R"({"path":"/nonexistent/No.kmap"})").rfind("Cannot load '/nonexistent/No.kmap'", 0),
	          0u);
}

// save_scene on a scene too large to save, while it is measured again after a change naming no
// entity, answers when its save is decided beside the frames: not while the measure runs, and
// then with the refusal a save after the measure gives.
TEST_F(FControlCommandFixture, SaveSceneAnswersWhenASaveWaitingForTheScenesSizeIsDecided)
{
	FTempFolder Folder;
	RegisterWideComponent(Session.TypeRegistry);
	const std::filesystem::path Scene =
	    Folder.Write("Large.kmap", WriteCompactWideScene(FindOversizeWideScene().Count));
	ASSERT_TRUE(Session.LoadScene(Scene));
	Session.SetSavePath(Scene);
	// Clearing and undoing brings the large scene back but leaves its size unknown again, as the
	// assertion on Measuring confirms.
	Result("clear_scene");
	ASSERT_TRUE(Session.Undo());
	ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::Measuring);

	std::optional<std::string> Reply;
	// The request goes to the dispatcher directly because its answer comes later, through the
	// callback. Reply stays empty until then, which is how the test tells "not yet" from an
	// answer.
	Dispatcher.Handle(R"({"id":7,"cmd":"save_scene","params":{}})", [&Reply](std::string Line) { Reply = Line; });
	EXPECT_FALSE(Reply.has_value()) << "no answer before the save is decided";
	double Time = 100.0;
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    // Time is the test's own clock. Moving it on by QuietSeconds at each poll lets the
		    // quiet period pass without really waiting for it; only the measuring itself takes
		    // real time.
		    Session.KeepTextMeasured(Time);
		    Time += Session.TextMeasure.QuietSeconds;
		    return Reply.has_value();
	    }))
	    << "the answer comes once the scene is measured";
	ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge);
	const FOrderedJson Answer = FOrderedJson::parse(*Reply);
	// The id from the request comes back even in a late answer, so a client can match the two.
	EXPECT_EQ(Answer["id"], 7);
	EXPECT_FALSE(Answer["ok"].get<bool>());
	// The expected text is built from the measured size with the same check, so the test holds no
	// size limit of its own.
	EXPECT_EQ(Answer["error"].get<std::string>(), "Cannot save '" + Scene.string() + "': " +
	                                                  CheckSceneFileSize(Session.TextMeasure.GetOversizeBytes()).Error);
	EXPECT_EQ(Result("get_state")["save_path"], Scene.string()) << "the refused path is still the scene's own";
}

// Lines keep the index they were added with. Of the 600 added here the first 100 are no longer
// kept, so reading starts at 100.
TEST_F(FControlCommandFixture, LogPagesNeverRepeatOrSkipKeptLines)
{
	for (int Index = 0; Index < 600; ++Index)
	{
		Session.Log.Add(Index % 3 == 2 ? EEditorLogLevel::Error : EEditorLogLevel::Info,
		                "line " + std::to_string(Index));
	}
	const FOrderedJson First = Result("get_log");
	EXPECT_EQ(First["lines"].size(), 200u);
	EXPECT_EQ(First["lines"][0].dump(), R"({"index":100,"level":"info","text":"line 100"})");
	EXPECT_EQ(First["lines"][1]["level"], "error");
	// "next" is the index to ask for afterwards: 100 plus the 200 lines a page holds when no max
	// is given.
	EXPECT_EQ(First["next"], 300);
	std::uint64_t Next = 0;
	std::uint64_t Expected = 100;
	while (true)
	{
		// Asking from 0 starts at the oldest kept line. The 500 lines come as pages of 170, 170
		// and 160, and a fourth, empty page ends the loop.
		const FOrderedJson Page = Result("get_log", R"({"since":)" + std::to_string(Next) + R"(,"max":170})");
		for (const FOrderedJson& Line : Page["lines"])
		{
			EXPECT_EQ(Line["index"], Expected);
			++Expected;
		}
		if (Page["lines"].empty())
		{
			break;
		}
		Next = Page["next"];
	}
	EXPECT_EQ(Expected, 600u);
	// An index past the end is handed back unchanged, not pulled back to 600.
	EXPECT_EQ(Result("get_log", R"({"since":900})").dump(), R"({"lines":[],"next":900})");
	// The values are 2^63 - 1, 2^63 and 2^64 - 1. The last two do not fit a signed 64-bit number
	// and would come back negative if handled as one.
	for (const char* Since : {"9223372036854775807", "9223372036854775808", "18446744073709551615"})
	{
		EXPECT_EQ(Result("get_log", std::string(R"({"since":)") + Since + "}").dump(),
		          std::string(R"({"lines":[],"next":)") + Since + "}")
		    << "a line index past 2^63 is answered as it was asked";
	}
	// Clearing removes the lines but not the numbering, so a client that continues from 600 will
	// not miss or reread anything.
	Session.Log.Clear();
	EXPECT_EQ(Result("get_log").dump(), R"({"lines":[],"next":600})");
	// The row with both values wrong shows that 'since' is checked before 'max'.
	const std::vector<FSessionErrorCase> Refused = {
	    {"get_log", R"({"since":-1})", "'since' must be a non-negative integer"},
	    {"get_log", R"({"since":1.5})", "'since' must be a non-negative integer"},
	    {"get_log", R"({"since":-1,"max":0})", "'since' must be a non-negative integer"},
	    {"get_log", R"({"max":0})", "'max' must be an integer from 1 to 1000"},
	    {"get_log", R"({"max":1001})", "'max' must be an integer from 1 to 1000"},
	};
	for (const FSessionErrorCase& Case : Refused)
	{
		EXPECT_EQ(Error(Case.Command, Case.Params), Case.Error) << Case.Params;
	}
}

TEST_F(FControlCommandFixture, CameraCommandsPlaceTheEditorCamera)
{
	EXPECT_EQ(Result("get_camera")["move_speed"].dump(), "4.0");
	// The forward direction is scaled to length 1: from z = 5 to 0 is (0, 0, -5), which becomes
	// (0, 0, -1).
	EXPECT_EQ(Result("set_camera", R"({"position":[0,0,5],"target":[0,0,0]})").dump(),
	          R"({"position":[0,0,5],"forward":[0,0,-1]})");
	const std::uint64_t Entity = Create(R"({"components":["Transform"]})");
	const std::string E = std::to_string(Entity);
	// The camera keeps looking along -Z and backs away from the entity at the origin, by 10 when
	// no distance is given.
	EXPECT_EQ(Result("focus", R"({"entity":)" + E + "}").dump(), R"({"position":[0,0,10]})");
	// A positive distance that is too small is raised to 0.125, whereas zero and negative ones are
	// refused below.
	EXPECT_EQ(Result("focus", R"({"entity":)" + E + R"(,"distance":0.01})").dump(), R"({"position":[0,0,0.125]})");
	const std::uint64_t Bare = Create();
	// A target equal to the position gives no direction to look in. The last row uses an entity
	// made without a Transform, so there is no place to focus on.
	const std::vector<FSessionErrorCase> Refused = {
	    {"set_camera", R"({"position":[1,1,1]})", "Parameters 'position' and 'target' (each [x, y, z]) are required"},
	    {"set_camera", R"({"position":[1,1],"target":[0,0,0]})",
	     "Parameters 'position' and 'target' (each [x, y, z]) are required"},
	    {"set_camera", R"({"position":[1,1,1],"target":[1,1,1]})", "'target' must be away from 'position'"},
	    {"focus", R"({"entity":)" + E + R"(,"distance":0})", "'distance' must be a positive number"},
	    {"focus", R"({"entity":)" + E + R"(,"distance":-1})", "'distance' must be a positive number"},
	    {"focus", R"({"entity":)" + E + R"(,"distance":true})", "'distance' must be a positive number"},
	    {"focus", R"({"entity":)" + std::to_string(Bare) + "}", "The entity has no Transform"},
	};
	for (const FSessionErrorCase& Case : Refused)
	{
		EXPECT_EQ(Error(Case.Command, Case.Params), Case.Error) << Case.Command << " " << Case.Params;
	}
	EXPECT_EQ(Result("get_camera")["position"].dump(), "[0,0,0.125]") << "refusals leave the camera alone";
}

TEST_F(FControlCommandFixture, AudioCommandsReachTheSessionsEngine)
{
	// With no engine set, asking for the state and stopping sounds still succeed, while commands
	// that need sound are refused.
	EXPECT_EQ(Result("get_audio_state").dump(), R"({"available":false})");
	EXPECT_EQ(Result("stop_sounds").dump(), R"({"available":false})");
	// play_sound looks for the engine before its parameters, so the missing path is not mentioned.
	// set_master_volume does it the other way round and first asks for the volume.
	EXPECT_EQ(Error("play_sound"), "Audio is not available");
	EXPECT_EQ(Error("set_master_volume"), "Parameter 'volume' (a number) is required");
	EXPECT_EQ(Error("set_master_volume", R"({"volume":1})"), "Audio is not available");

	FTempFolder Folder;
	Folder.Write("Content/Beep.wav", MakeWav());
	FAudioInit Init;
	Init.bHeadless = true;
	Init.ContentDirectory = Folder.Get() / "Content";
	std::string AudioError;
	// Create reports failure by returning null and putting the reason in AudioError.
	std::unique_ptr<FAudioEngine> Audio = FAudioEngine::Create(Init, AudioError);
	ASSERT_TRUE(Audio) << AudioError;
	// The session gets a plain pointer; the engine stays owned by this test.
	Session.AudioEngine = Audio.get();
	EXPECT_EQ(Result("get_audio_state").dump(),
	          R"({"available":true,"silent":true,"master_volume":1.0,"playing":0,"paused":false})");
	const std::vector<FSessionErrorCase> Refused = {
	    {"set_master_volume", R"({"volume":"1"})", "'volume' must be a number"},
	    {"set_master_volume", R"({"volume":10.5})", "'volume' must be from 0 to 10"},
	    {"set_master_volume", R"({"volume":-0.5})", "'volume' must be from 0 to 10"},
	    {"play_sound", "{}", "Parameter 'path' (a string) is required"},
	    {"play_sound", R"({"path":"Beep.wav","pitch":"x"})", "'pitch' must be a number"},
	    {"play_sound", R"({"path":"Beep.wav","loop":1})", "'loop' must be true or false"},
	    {"play_sound", R"({"path":"Beep.wav","position":[1,2]})", "'position' must be [x, y, z]"},
	    {"play_sound", R"({"path":"Beep.wav","volume":11})", "The volume must be from 0 to 10"},
	    {"play_sound", R"({"path":"Beep.wav\u0000.txt"})",
	     "'path' holds a control character (byte 8 is 0x00); a path cannot hold one"},
	    {"play_sound", R"({"path":"Be\u007fep.wav"})",
	     "'path' holds a control character (byte 2 is 0x7F); a path cannot hold one"},
	};
	for (const FSessionErrorCase& Case : Refused)
	{
		EXPECT_EQ(Error(Case.Command, Case.Params), Case.Error) << Case.Command << " " << Case.Params;
	}
	// The volume is held as a 32-bit float. The nearest one to 0.3 is 0.30000001192092896, and the
	// reply prints it in full.
	EXPECT_EQ(Result("set_master_volume", R"({"volume":0.3})")["master_volume"].dump(), "0.30000001192092896");
	const std::uint32_t First = Result("play_sound", R"({"path":"Beep.wav","loop":true})")["sound"];
	const std::uint32_t Second = Result("play_sound", R"({"path":"Beep.wav","position":[1,2,3]})")["sound"];
	// Each sound gets the next number, so a client can tell two plays of the same file apart.
	EXPECT_EQ(Second, First + 1);
	EXPECT_EQ(Result("get_audio_state")["playing"], 2);
	// Stopping ends the looping sound too, which would not end by itself.
	EXPECT_EQ(Result("stop_sounds")["playing"], 0);
	// Any refusal will do here, since the wording is not compared.
	EXPECT_NE(Error("play_sound", R"({"path":"../outside.wav"})"), "(succeeded)");
	// The engine is destroyed when this test body ends, before the fixture's session, so the
	// pointer is cleared first.
	Session.AudioEngine = nullptr;
}
