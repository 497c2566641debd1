/*
 * Tests the korvo.audio functions from the script side, with and without an audio engine.
 * FAudioFunctionTest writes a small WAV file into a temporary folder, creates a headless engine on
 * that folder and hands it to the script engine. The cases separate two kinds of refusal: a wrong
 * type or an unknown option raises an error, while play answers with nil and a message when the
 * audio engine turns down a sound. The last test uses the base fixture, so no audio engine is ever
 * set.
 */
#include "ScriptInterfaceFixture.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/TempFolder.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Writes the low Bytes bytes of Value, lowest first: 8000 is 0x1F40, so four bytes give 40 1F 00
// 00. Bytes must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
void AppendLittleEndian(std::string& Out, std::uint32_t Value, int Bytes)
{
	for (int Index = 0; Index < Bytes; ++Index)
	{
		Out.push_back(static_cast<char>((Value >> (8 * Index)) & 0xFF));
	}
}

// A second of 16-bit mono silence at 8 kHz.
std::string MakeSilentWav()
{
	const std::uint32_t Rate = 8000;
	const std::uint32_t DataBytes = Rate * 2;
	std::string Out = "RIFF";
	// The RIFF size counts what follows its own field: 4 bytes for "WAVE", 24 for the format chunk
	// and 8 for the data header make 36. With 16000 data bytes the field holds 16036.
	AppendLittleEndian(Out, 36 + DataBytes, 4);
	Out += "WAVEfmt ";
	AppendLittleEndian(Out, 16, 4);
	// The format fields must come in this order: 1 for PCM, 1 channel, the sample rate, 16000
	// bytes per second, 2 bytes per frame and 16 bits per sample.
	AppendLittleEndian(Out, 1, 2);
	AppendLittleEndian(Out, 1, 2);
	AppendLittleEndian(Out, Rate, 4);
	AppendLittleEndian(Out, Rate * 2, 4);
	AppendLittleEndian(Out, 2, 2);
	AppendLittleEndian(Out, 16, 2);
	Out += "data";
	AppendLittleEndian(Out, DataBytes, 4);
	// Zero is the silent level for signed 16-bit samples.
	Out.append(DataBytes, '\0');
	return Out;
}

class FAudioFunctionTest : public FScriptInterfaceTest
{
protected:
	FAudioFunctionTest()
	{
		// The file is in place before the engine is created on this folder.
		Content.Write("Sounds/Hit.wav", MakeSilentWav());
		FAudioInit Init;
		Init.bHeadless = true;
		Init.ContentDirectory = Content.Get();
		std::string Error;
		Audio = FAudioEngine::Create(Init, Error);
		// Only reported here, since a constructor cannot use ASSERT_NE; tests that need sound
		// assert Audio themselves.
		EXPECT_NE(Audio, nullptr) << Error;
		Engine->SetAudioEngine(Audio.get());
	}

	// Declared before Audio and so destroyed after it: the folder exists for as long as the engine
	// does.
	FTempFolder Content;
	std::unique_ptr<FAudioEngine> Audio;
};
} // namespace

TEST_F(FAudioFunctionTest, PlayStartsASoundWhoseIdTheOtherFunctionsControl)
{
	ASSERT_NE(Audio, nullptr);
	// The words follow the calls in order. Volume 11 is above 10 and pitch 0.05 is below 0.1, so
	// both setters answer false and the sound plays on. id + 100 names no sound, and the second
	// stop finds nothing left to stop. Looping keeps the one-second file from ending before the
	// last check.
	EXPECT_EQ(Eval(R"lua(
		local id = korvo.audio.play('Sounds/Hit.wav', {volume = 0.5, loop = true, pitch = 2})
		local t = {math.type(id), tostring(korvo.audio.is_playing(id))}
		t[#t + 1] = tostring(korvo.audio.set_volume(id, 11))
		t[#t + 1] = tostring(korvo.audio.set_volume(id, 2))
		t[#t + 1] = tostring(korvo.audio.set_pitch(id, 0.05))
		t[#t + 1] = tostring(korvo.audio.set_pitch(id, 1.5))
		t[#t + 1] = tostring(korvo.audio.set_position(id, {x = 1, y = 2, z = 3}))
		t[#t + 1] = tostring(korvo.audio.set_volume(id + 100, 1))
		t[#t + 1] = tostring(korvo.audio.stop(id))
		t[#t + 1] = tostring(korvo.audio.stop(id))
		t[#t + 1] = tostring(korvo.audio.is_playing(id))
		return table.concat(t, ' ')
	)lua"),
	          "integer true false true false true true false true false false");
	// 7.0 passes as an id because it is a whole number; it names no playing sound, so the answer
	// is false and not an error.
	EXPECT_EQ(Eval("local id = korvo.audio.play('Sounds/Hit.wav', {loop = true}) korvo.audio.stop_all() "
	               "return tostring(korvo.audio.is_playing(id)) .. ' ' .. tostring(korvo.audio.stop(7.0))"),
	          "false false");
	// 10 is the inclusive upper end, and the value comes back as a float, hence "10.0".
	EXPECT_EQ(Eval("korvo.audio.set_master_volume(10) return korvo.audio.get_master_volume()"), "10.0");
	EXPECT_EQ(Audio->GetMasterVolume(), 10.0f);
	// Unlike set_volume on a sound, which answers false, the master volume raises an error when
	// out of range.
	EXPECT_EQ(ErrorOf("korvo.audio.set_master_volume(10.5)"),
	          "bad argument #1: the master volume must be from 0 to 10");
	EXPECT_EQ(ErrorOf("korvo.audio.set_master_volume(-0.1)"),
	          "bad argument #1: the master volume must be from 0 to 10");
	// The two refused calls must leave the earlier value in place.
	EXPECT_EQ(Audio->GetMasterVolume(), 10.0f);
}

TEST_F(FAudioFunctionTest, RefusedSoundsComeBackAsNilAndTheEnginesMessage)
{
	ASSERT_NE(Audio, nullptr);
	const char* Play = "local id, message = korvo.audio.play({}) return tostring(id) .. ' / ' .. tostring(message)";
	struct FCase
	{
		const char* Arguments;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {"'Sounds/Hit.wav', {volume = 11}", "nil / The volume must be from 0 to 10"},
	    {"'Sounds/Hit.wav', {pitch = 5}", "nil / The pitch must be from 0.1 to 4"},
	    {"'Sounds/Hit.wav', {pan = -2}", "nil / The pan must be from -1 to 1"},
	    // With only a position the distances stay 1..50, so a minimum of 60 is out of order.
	    {"'Sounds/Hit.wav', {position = {x = 0, y = 0, z = 0}, min_distance = 60}",
	     "nil / The sound's position or distances are not valid (0 < min < max)"},
	};
	for (const FCase& Case : Cases)
	{
		// fmt::runtime is needed because Play is not a compile-time constant. Its single {} takes
		// the case's arguments.
		EXPECT_EQ(Eval(fmt::format(fmt::runtime(Play), Case.Arguments)), Case.Expected) << Case.Arguments;
	}
	EXPECT_THAT(Eval(fmt::format(fmt::runtime(Play), "'Sounds/Missing.wav'")), ::testing::StartsWith("nil / "));
	// An accepted sound gives an id and no message, so the text is digits followed by nil.
	EXPECT_THAT(Eval(fmt::format(fmt::runtime(Play), "'Sounds/Hit.wav', {position = {x = 1, y = 0, z = 0}}")),
	            ::testing::MatchesRegex("[0-9]+ / nil"));
}

TEST_F(FAudioFunctionTest, OptionsAndSoundIdsAreCheckedBeforeAnythingPlays)
{
	const std::string Names = "the options are volume, pitch, pan, loop, stream, position, min_distance, max_distance";
	struct FCase
	{
		std::string Call;
		std::string Message;
	};
	// The key 1 is not a string, so the message shows '(not a name)' in its place. 4294967296 is
	// 2^32, one more than 32 bits can hold, and is refused like -1 and 2.5. In set_volume(1, 'x')
	// the id has a valid form, so the complaint is about argument 2 even though no such sound
	// exists.
	const FCase Cases[] = {
	    {"korvo.audio.play('Sounds/Hit.wav', {volum = 1})", "bad option 'volum': " + Names},
	    {"korvo.audio.play('Sounds/Hit.wav', {[1] = true})", "bad option '(not a name)': " + Names},
	    {"korvo.audio.play('Sounds/Hit.wav', {volume = 'loud'})",
	     "bad option 'volume': expected a finite number that fits in a float"},
	    {"korvo.audio.play('Sounds/Hit.wav', {loop = 1})", "bad option 'loop': expected a boolean, got number"},
	    {"korvo.audio.play('Sounds/Hit.wav', {position = {x = 1}})",
	     "bad option 'position': expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"korvo.audio.play('Sounds/Hit.wav', 'loud')", "bad argument #2: expected an options table, got string"},
	    {"korvo.audio.play(7)", "bad argument #1: expected a string, got number"},
	    {"korvo.audio.stop(-1)", "bad argument #1: expected a sound id (from korvo.audio.play)"},
	    {"korvo.audio.stop(2.5)", "bad argument #1: expected a sound id (from korvo.audio.play)"},
	    {"korvo.audio.stop('1')", "bad argument #1: expected a sound id (from korvo.audio.play)"},
	    {"korvo.audio.is_playing(4294967296)", "bad argument #1: expected a sound id (from korvo.audio.play)"},
	    {"korvo.audio.set_volume(1, 'x')", "bad argument #2: expected a finite number that fits in a float"},
	    {"korvo.audio.set_pitch()", "bad argument #1: expected a sound id (from korvo.audio.play)"},
	    {"korvo.audio.set_position(1, {x = 1, y = 2})",
	     "bad argument #2: expected a vec3 table {x=, y=, z=} of finite numbers"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ErrorOf(Case.Call), Case.Message) << Case.Call;
	}
	// The messages are compared even if the engine could not be created; only this count needs it.
	if (Audio != nullptr)
	{
		// None of the refused play calls may have started a sound before its error was raised.
		EXPECT_EQ(Audio->GetActiveSoundCount(), 0u);
	}
}

// Expectations that fail in the child process do not reach the parent, so all results are folded
// into bOk and passed on as the exit code. A second script engine runs in the same process before
// the log is read: one message in total shows that the warning is kept per process and not per
// engine. The last condition shows that a malformed sound id still raises an error when there is
// no audio.
TEST_F(FScriptInterfaceTest, WithoutAudioEveryFunctionDoesNothingAndOneWarningIsLoggedPerProcess)
{
	// A fresh process, so that no earlier test has used up the warning.
	EXPECT_EXIT(
	    {
		    const std::string Answers = Eval(R"lua(
			    local id, message = korvo.audio.play('Sounds/Hit.wav', {loop = true})
			    korvo.audio.stop_all()
			    korvo.audio.set_master_volume(3)
			    return table.concat({tostring(id), message, tostring(korvo.audio.stop(1)),
			        tostring(korvo.audio.is_playing(1)), tostring(korvo.audio.set_volume(1, 1)),
			        tostring(korvo.audio.set_pitch(1, 1)), tostring(korvo.audio.set_position(1, {x = 0, y = 0, z = 0})),
			        tostring(korvo.audio.get_master_volume())}, ' ')
		    )lua");
		    FScriptEngine Second(Registry, Types, Limits);
		    static_cast<void>(Second.Execute("korvo.audio.stop_all()"));
		    const std::vector<std::string> Messages = Log.TakeMessages();
		    const bool bOk =
		        Answers == "nil Audio is not available false false false false false 0.0" &&
		        Messages == std::vector<std::string>{"Audio is not available: korvo.audio does nothing"} &&
		        ErrorOf("korvo.audio.stop('x')") == "bad argument #1: expected a sound id (from korvo.audio.play)";
		    EndDeathTestChild(bOk ? 0 : 1);
	    },
	    ::testing::ExitedWithCode(0), "");
}
