/*
 * Checks the engine through its public calls: ids, counts, error texts, log lines and levels
 * measured in captured output. The fixture's engine is headless, so its time passes only inside
 * Update and ReadFrames and a test can say exactly how far a sound has played. All sounds of one
 * engine share that timeline, so every capture, even one made only to measure a level, uses up
 * part of each playing sound. Cases that depend on a sound device being present or absent skip
 * themselves on machines where they do not apply.
 */
#include "KorvoAudio/AudioEngine.h"

#include "AudioTestFiles.h"

#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
using AudioTest::MakeToneWav;
using AudioTest::MeasureRms;

constexpr std::int32_t TestRate = 48000;

// Gives each test its own content folder and a fresh headless engine, so ids start at 1 and no
// sound is held. Content is declared before Engine, so the engine is destroyed first, while its
// files still exist.
class FHeadlessAudio : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write("Sounds/Half.wav", MakeToneWav(0.5));
		Content.Write("Sounds/OneAndHalf.wav", MakeToneWav(1.5));
		Content.Write("Sounds/Five.wav", MakeToneWav(5.0));
		Content.Write("Music/a.wav", MakeToneWav(0.25));
		// Plain text under a .wav name, for a refusal that has to come from the content and not
		// from the extension.
		Content.Write("Sounds/Notes.wav", "These are notes, not a sound.");
		FAudioInit Init;
		Init.bHeadless = true;
		Init.SampleRate = TestRate;
		Init.ContentDirectory = Content.Get();
		std::string Error;
		Engine = FAudioEngine::Create(Init, Error);
		// A fatal failure in SetUp keeps the test body from running, so the tests can use Engine
		// without a null check.
		ASSERT_NE(Engine, nullptr) << Error;
	}

	// The fatal ASSERT macros cannot be used in a function that returns a value, so a failed start
	// is recorded here and the test goes on with whatever Value holds.
	std::uint32_t PlayOrFail(const std::filesystem::path& File, const FPlayParams& Params = FPlayParams())
	{
		const TResult<std::uint32_t> Result = Engine->Play(File, Params);
		EXPECT_TRUE(Result) << Result.Error;
		return Result.Value;
	}

	// Mixes Seconds of output and returns it as interleaved stereo.
	std::vector<float> Capture(double Seconds)
	{
		// Rounding guards against a product just below a whole number, which truncation would turn
		// into one frame less. 0.05 s gives 2400 frames, or 4800 floats.
		std::vector<float> Frames(static_cast<std::size_t>(std::lround(Seconds * TestRate)) * 2);
		EXPECT_EQ(Engine->ReadFrames(Frames), Frames.size() / 2);
		return Frames;
	}

	// The level of a steady sound: skips the fade-in OpenAL applies to a starting source.
	double CaptureSteadyLevel(std::size_t Channel)
	{
		// One measurement moves each playing sound on by 0.55 s of output, so a test that measures
		// several times needs a file long enough to outlast them all.
		Capture(0.05);
		return MeasureRms(Capture(0.5), Channel);
	}

	FTempFolder Content;
	std::unique_ptr<FAudioEngine> Engine;
};

TEST_F(FHeadlessAudio, StartsHeadlessAtTheAskedRate)
{
	EXPECT_TRUE(Engine->IsHeadless());
	EXPECT_EQ(Engine->GetSampleRate(), TestRate);
	EXPECT_EQ(Engine->GetContentDirectory(), Content.Get());
	EXPECT_EQ(Engine->GetMasterVolume(), 1.0f);
	EXPECT_FALSE(Engine->IsPaused());
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
}

TEST(AudioEngineStart, RefusesAMixingRateOpenAlCannotRender)
{
	FAudioInit Init;
	Init.bHeadless = true;
	Init.SampleRate = 100;
	std::string Error;
	EXPECT_EQ(FAudioEngine::Create(Init, Error), nullptr);
	EXPECT_EQ(Error, "Cannot start the audio engine: stereo float mixing at '100' Hz is not supported");

	// The capture starts after the direct Create call, so it holds only what the fallback function
	// logs.
	FLogCapture Log;
	EXPECT_EQ(CreateAudioEngineWithFallback(Init), nullptr);
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
	EXPECT_EQ(Lines[0].Category, "Audio");
	// Headless was asked for, so there is no device attempt to warn about: the single line is the
	// error, with the same text Create returned.
	EXPECT_EQ(Lines[0].Message, Error);
}

TEST(AudioEngineStart, FallsBackToHeadlessWithOneWarningWithoutADevice)
{
	std::string DeviceError;
	// The trial run decides whether the case applies, and it also keeps the exact device error
	// that the warning has to quote further down.
	if (FAudioEngine::Create(FAudioInit(), DeviceError) != nullptr)
	{
		GTEST_SKIP() << "This machine has a sound device, so there is nothing to fall back from.";
	}
	FLogCapture Log;
	std::unique_ptr<FAudioEngine> Engine = CreateAudioEngineWithFallback(FAudioInit());
	ASSERT_NE(Engine, nullptr);
	EXPECT_TRUE(Engine->IsHeadless());
	// No device rate is known after the failure, so the headless engine takes the default rate of
	// FAudioInit.
	EXPECT_EQ(Engine->GetSampleRate(), 48000);
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Audio");
	EXPECT_EQ(Lines[0].Message, "No sound device (" + DeviceError + "): running without sound");
	EXPECT_THAT(DeviceError, ::testing::StartsWith("Cannot start the audio engine: "));
}

TEST(AudioEngineStart, NoDeviceKeepsTheSoundLibrariesQuietOnStandardError)
{
	FTempFolder Folder;
	const std::filesystem::path Captured = Folder.Get() / "stderr.txt";
	// Text already buffered must leave before descriptor 2 is swapped, or it would land in the
	// captured file.
	std::fflush(stderr);
	// The libraries write to the process's standard error themselves, which a log capture cannot
	// see, so the descriptor itself is redirected. The duplicate is needed to put it back.
	const int Saved = dup(2);
	const int File = open(Captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(File, 0);
	dup2(File, 2);
	std::string DeviceError;
	const bool bOpened = FAudioEngine::Create(FAudioInit(), DeviceError) != nullptr;
	// Flushed while descriptor 2 still leads to the file. The descriptor is restored before the
	// skip and the expectations, so the test's own messages reach the real standard error.
	std::fflush(stderr);
	dup2(Saved, 2);
	close(Saved);
	close(File);
	if (bOpened)
	{
		GTEST_SKIP() << "This machine has a sound device.";
	}
	const std::string Output = FTempFolder::Read(Captured);
	// "ALSA lib" begins the lines of ALSA's default error handler. The engine's collecting handler
	// writes "ALSA " followed by a file name, so a match here means the default one was active.
	EXPECT_EQ(Output.find("ALSA lib"), std::string::npos) << Output;
	EXPECT_THAT(DeviceError, ::testing::StartsWith("Cannot start the audio engine: the sound device cannot be opened"));
}

TEST(AudioEngineStart, AskingForHeadlessLogsNothing)
{
	FLogCapture Log;
	FAudioInit Init;
	Init.bHeadless = true;
	// Differs from the default of 48000, so the check below shows that the requested rate was
	// used.
	Init.SampleRate = 22050;
	std::unique_ptr<FAudioEngine> Engine = CreateAudioEngineWithFallback(Init);
	ASSERT_NE(Engine, nullptr);
	EXPECT_TRUE(Engine->IsHeadless());
	EXPECT_EQ(Engine->GetSampleRate(), 22050);
	EXPECT_TRUE(Log.Take().empty());
}

TEST(AudioEngineStart, DeviceEngineMixesOnItsOwnAndCannotBeRead)
{
	std::string Error;
	std::unique_ptr<FAudioEngine> Engine = FAudioEngine::Create(FAudioInit(), Error);
	if (Engine == nullptr)
	{
		GTEST_SKIP() << "No sound device here: " << Error;
	}
	EXPECT_FALSE(Engine->IsHeadless());
	EXPECT_GT(Engine->GetSampleRate(), 0);
	// The value 7 marks untouched memory: a refused read has to return 0 and also leave the buffer
	// as it was.
	std::vector<float> Buffer(64, 7.0f);
	EXPECT_EQ(Engine->ReadFrames(Buffer), 0u);
	EXPECT_EQ(Buffer[0], 7.0f);
}

struct FParamCase
{
	const char* Name;
	FPlayParams Params;
	const char* Error; // empty: the sound plays
};

// Starts from the defaults, so a row can differ only in the fields its lambda sets. The parameter
// is a plain function pointer, which a lambda converts to only when it captures nothing.
FPlayParams With(void (*Change)(FPlayParams&))
{
	FPlayParams Params;
	Change(Params);
	return Params;
}

TEST_F(FHeadlessAudio, ChecksEveryParameterInOrder)
{
	const char* Volume = "The volume must be from 0 to 10";
	const char* Pitch = "The pitch must be from 0.1 to 4";
	const char* Pan = "The pan must be from -1 to 1";
	const char* Distances = "The sound's position or distances are not valid (0 < min < max)";
	const FParamCase Cases[] = {
	    {"defaults", FPlayParams(), ""},
	    {"loudest and slowest", With([](FPlayParams& P) { P.Volume = 10.0f, P.Pitch = 0.1f; }), ""},
	    {"silent and fastest", With([](FPlayParams& P) { P.Volume = 0.0f, P.Pitch = 4.0f; }), ""},
	    {"full pans", With([](FPlayParams& P) { P.Pan = -1.0f; }), ""},
	    {"volume too high", With([](FPlayParams& P) { P.Volume = 10.5f; }), Volume},
	    {"volume negative", With([](FPlayParams& P) { P.Volume = -0.1f; }), Volume},
	    {"volume NaN", With([](FPlayParams& P) { P.Volume = NaN; }), Volume},
	    {"pitch too low", With([](FPlayParams& P) { P.Pitch = 0.09f; }), Pitch},
	    {"pitch too high", With([](FPlayParams& P) { P.Pitch = 4.5f; }), Pitch},
	    {"pitch NaN", With([](FPlayParams& P) { P.Pitch = NaN; }), Pitch},
	    {"pan too far", With([](FPlayParams& P) { P.Pan = 1.5f; }), Pan},
	    {"pan NaN", With([](FPlayParams& P) { P.Pan = NaN; }), Pan},
	    {"volume is checked before pitch", With([](FPlayParams& P) { P.Volume = 11.0f, P.Pitch = 0.0f; }), Volume},
	    {"non-spatial min distance 0", With([](FPlayParams& P) { P.MinDistance = 0.0f; }), Distances},
	    {"min equals max", With([](FPlayParams& P) { P.MinDistance = 5.0f, P.MaxDistance = 5.0f; }), Distances},
	    {"infinite max", With([](FPlayParams& P) { P.MaxDistance = Infinity; }), Distances},
	    {"position NaN", With([](FPlayParams& P) { P.Position.y = NaN; }), Distances},
	};
	// Advances for accepted rows only. The first four rows get ids 1 to 4 and the thirteen refused
	// ones use none, so the loop ends with ExpectedId at 5 and four sounds held; nothing is
	// released because no Update runs.
	std::uint32_t ExpectedId = 1;
	for (const FParamCase& Case : Cases)
	{
		const TResult<std::uint32_t> Result = Engine->Play("Sounds/Half.wav", Case.Params);
		if (*Case.Error == '\0')
		{
			ASSERT_TRUE(Result) << Case.Name << ": " << Result.Error;
			EXPECT_EQ(Result.Value, ExpectedId++) << Case.Name;
		}
		else
		{
			EXPECT_FALSE(Result) << Case.Name;
			EXPECT_EQ(Result.Error, Case.Error) << Case.Name;
		}
	}
	EXPECT_EQ(Engine->GetActiveSoundCount(), ExpectedId - 1);
}

TEST_F(FHeadlessAudio, PlaysOnlyDecodableFilesInsideTheContentFolder)
{
	FTempFolder Outside;
	const std::filesystem::path OutsideFile = Outside.Write("a.wav", MakeToneWav(0.25));
	// The path through this link looks as if it were inside the folder and leads to a real,
	// playable sound, so only resolving the link can reveal that it is outside.
	std::filesystem::create_directory_symlink(Outside.Get(), Content.Get() / "Linked");
	// A link to itself can never be resolved, which exercises the failure of the path resolution
	// as opposed to a missing file.
	std::filesystem::create_directory_symlink(Content.Get() / "Loop", Content.Get() / "Loop");
	const std::string Aiff = AudioTest::MakeAiffBytes();
	Content.Write("Sounds/Tone.aiff", Aiff);
	// The same AIFF bytes are stored under both names. libsndfile can read AIFF, so the refusal
	// has to come from the decoder's own list of formats, whatever the extension says.
	Content.Write("Sounds/Tone.wav", Aiff);
	const std::string Undecodable = "': the file is not a sound that can be decoded (WAV, MP3 and FLAC are supported)";
	// Each row pairs a name with the complete expected message, empty when the sound plays. A
	// folder and a path that runs through a file both count as not found, because only regular
	// files are accepted.
	const std::pair<std::filesystem::path, std::string> Cases[] = {
	    {"Sounds/Half.wav", ""},
	    {"Sounds/../Music/a.wav", ""},
	    {"./Sounds/Half.wav", ""},
	    {Content.Get() / "Sounds/Half.wav", ""},
	    {"", "The sound file name is empty"},
	    {"Sounds/../../a.wav", "Sound 'Sounds/../../a.wav' is outside the content folder"},
	    {"..", "Sound '..' is outside the content folder"},
	    {OutsideFile, "Sound '" + OutsideFile.string() + "' is outside the content folder"},
	    {"Linked/a.wav", "Sound 'Linked/a.wav' is outside the content folder"},
	    {"Sounds/Missing.wav", "Sound file not found: Sounds/Missing.wav"},
	    {"Sounds", "Sound file not found: Sounds"},
	    {"Sounds/Half.wav/a.wav", "Sound file not found: Sounds/Half.wav/a.wav"},
	    {"Loop/a.wav", "Bad sound path 'Loop/a.wav': Too many levels of symbolic links"},
	    {"Sounds/Notes.wav", "Cannot play 'Sounds/Notes.wav" + Undecodable},
	    {"Sounds/Tone.aiff", "Cannot play 'Sounds/Tone.aiff" + Undecodable},
	    {"Sounds/Tone.wav", "Cannot play 'Sounds/Tone.wav" + Undecodable},
	};
	for (const auto& [File, Error] : Cases)
	{
		const TResult<std::uint32_t> Result = Engine->Play(File, FPlayParams());
		EXPECT_EQ(Result.Error, Error) << File;
		// Checked apart from the text, since an empty message alone would not prove that the sound
		// started.
		EXPECT_EQ(static_cast<bool>(Result), Error.empty()) << File;
	}
}

TEST_F(FHeadlessAudio, GivesIncreasingIdsToStartedSoundsOnlyAndNeverReusesThem)
{
	EXPECT_EQ(PlayOrFail("Sounds/Half.wav"), 1u);
	// The failure sits between two successful starts: the next id is 2, so a refused sound used
	// none.
	EXPECT_FALSE(Engine->Play("Sounds/Missing.wav", FPlayParams()));
	EXPECT_EQ(PlayOrFail("Sounds/Half.wav"), 2u);
	EXPECT_TRUE(Engine->Stop(2));
	EXPECT_FALSE(Engine->Stop(2));
	Engine->StopAll();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
	// The engine is empty at this point, and the next id is still 3: neither Stop nor StopAll
	// gives ids back.
	EXPECT_EQ(PlayOrFail("Sounds/Half.wav"), 3u);
	EXPECT_FALSE(Engine->Stop(0));
	EXPECT_FALSE(Engine->Stop(99));
}

TEST_F(FHeadlessAudio, ReleasesAFinishedSoundOnTheFirstUpdateAfterItsEnd)
{
	const std::uint32_t Sound = PlayOrFail("Sounds/Half.wav");
	Engine->Update(0.25f);
	EXPECT_TRUE(Engine->IsPlaying(Sound));
	EXPECT_EQ(Engine->GetActiveSoundCount(), 1u);
	Engine->Update(0.2f);
	EXPECT_TRUE(Engine->IsPlaying(Sound)) << "0.45 s into a 0.5 s sound";
	// This step runs from 0.45 s to 0.55 s. Update mixes first and releases afterwards, so the
	// sound that ends midway is already gone when the same call returns.
	Engine->Update(0.1f);
	EXPECT_FALSE(Engine->IsPlaying(Sound));
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
	EXPECT_FALSE(Engine->Stop(Sound)) << "a released sound is gone";
}

TEST_F(FHeadlessAudio, OneUpdateMixesAtMostOneSecond)
{
	const std::uint32_t Sound = PlayOrFail("Sounds/OneAndHalf.wav");
	// Mixes 1 s of the 5 s asked for, leaving 0.5 s of the file; without the limit the sound would
	// be over here. The next steps reach 1.4 s, still playing, and 1.6 s, past the end.
	Engine->Update(5.0f);
	EXPECT_TRUE(Engine->IsPlaying(Sound));
	Engine->Update(0.4f);
	EXPECT_TRUE(Engine->IsPlaying(Sound));
	Engine->Update(0.2f);
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);

	const std::uint32_t Other = PlayOrFail("Sounds/Half.wav");
	for (const float Ignored : {0.0f, -1.0f, NaN, Infinity})
	{
		Engine->Update(Ignored);
	}
	EXPECT_TRUE(Engine->IsPlaying(Other)) << "zero, negative and non-finite steps mix nothing";
}

TEST_F(FHeadlessAudio, PausedUpdatesAdvanceNothingButStillReleaseEndedSounds)
{
	const std::uint32_t Ended = PlayOrFail("Sounds/Half.wav");
	// ReadFrames mixes but does not release, so the first sound is over yet still held when the
	// pause begins.
	Capture(0.6);
	const std::uint32_t Waiting = PlayOrFail("Sounds/Half.wav");
	Engine->SetPaused(true);
	EXPECT_TRUE(Engine->IsPaused());
	// A full second would finish the waiting 0.5 s sound if time advanced, so its survival shows
	// that the pause held while the ended sound was still released.
	Engine->Update(1.0f);
	EXPECT_FALSE(Engine->IsPlaying(Ended));
	EXPECT_TRUE(Engine->IsPlaying(Waiting));
	EXPECT_EQ(Engine->GetActiveSoundCount(), 1u);
	Engine->SetPaused(false);
	Engine->Update(0.6f);
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
}

TEST_F(FHeadlessAudio, LoopingSoundsNeverEnd)
{
	Content.Write("Sounds/Short.wav", MakeToneWav(0.1));
	FPlayParams Params;
	Params.bLoop = true;
	const std::uint32_t Decoded = PlayOrFail("Sounds/Short.wav", Params);
	Params.bStream = true;
	const std::uint32_t Streamed = PlayOrFail("Sounds/Short.wav", Params);
	// Five updates of one second, the most a single call mixes, take the 0.1 s file through fifty
	// passes.
	for (int Second = 0; Second < 5; ++Second)
	{
		Engine->Update(1.0f);
	}
	EXPECT_TRUE(Engine->IsPlaying(Decoded));
	EXPECT_TRUE(Engine->IsPlaying(Streamed));
	// The decoded loop must be silent before the capture, or its tone would cover any gap in the
	// streamed one.
	ASSERT_TRUE(Engine->Stop(Decoded));
	const std::vector<float> Output = Capture(0.5);
	// Every 10 ms of the streamed loop carries the tone: no gap where the file wraps.
	for (std::size_t Start = 0; Start + 960 <= Output.size(); Start += 960)
	{
		// 960 floats are 480 stereo frames, which is 10 ms at 48000 Hz.
		EXPECT_GT(MeasureRms(std::span<const float>(Output).subspan(Start, 960), 0), 0.1) << "at sample " << Start;
	}
}

// A looping stream of a file of a few frames fills its buffers with whole passes repeated in
// memory; the output must still be the file over and over, frame for frame.
TEST_F(FHeadlessAudio, TinyLoopingStreamRepeatsTheFileExactly)
{
	const std::vector<float> Pass = {0.2f, -0.4f, 0.6f};
	// The file has the engine's own rate, so one file frame becomes one output frame and the
	// pattern keeps a whole-number period.
	Content.Write("Sounds/Tiny.wav", AudioTest::MakeWavBytes(Pass, 1, TestRate, true));
	FPlayParams Params;
	Params.bLoop = true;
	Params.bStream = true;
	PlayOrFail("Sounds/Tiny.wav", Params);
	// Skips the fade-in, whose changing gain would be counted as breaks in the pattern.
	Capture(0.05);
	const std::vector<float> Output = Capture(1.0);
	// Silence also repeats perfectly, so the comparison below means something only once the output
	// is known to carry the signal.
	ASSERT_GT(MeasureRms(Output, 0), 0.1);
	// Counted in floats of interleaved stereo: 3 frames times 2 channels is 6, so each sample is
	// compared with the same channel one pass later.
	const std::size_t Period = Pass.size() * 2;
	std::size_t Breaks = 0;
	for (std::size_t Index = 0; Index + Period < Output.size(); ++Index)
	{
		Breaks += std::abs(Output[Index + Period] - Output[Index]) > 1e-4f ? 1 : 0;
	}
	EXPECT_EQ(Breaks, 0u) << "the output repeats every " << Pass.size() << " frames across buffer boundaries";
}

TEST_F(FHeadlessAudio, StreamedSoundsPlayToTheirEndWithoutGaps)
{
	// The rate differs from the engine's 48000, so the stream is also resampled while it plays.
	Content.Write("Music/Long.wav", MakeToneWav(3.0, 44100));
	struct FCase
	{
		float Pitch;
		double Seconds;
	};
	// Pitch 4 plays the 3 s file in 3 / 4 = 0.75 s, so the stream's buffers are used up four times
	// as fast.
	for (const FCase Case : {FCase{1.0f, 3.0}, FCase{4.0f, 0.75}})
	{
		FPlayParams Params;
		Params.bStream = true;
		Params.Pitch = Case.Pitch;
		const std::uint32_t Sound = PlayOrFail("Music/Long.wav", Params);
		// Stops 20 ms before the expected end. The 40 ms capture further down crosses that end, so
		// what is captured after it has to be silent.
		const std::vector<float> Output = Capture(Case.Seconds - 0.02);
		for (std::size_t Start = 0; Start + 960 <= Output.size(); Start += 960)
		{
			ASSERT_GT(MeasureRms(std::span<const float>(Output).subspan(Start, 960), 0), 0.1)
			    << "pitch " << Case.Pitch << ", at sample " << Start;
		}
		EXPECT_TRUE(Engine->IsPlaying(Sound)) << "pitch " << Case.Pitch;
		Capture(0.04);
		EXPECT_LT(MeasureRms(Capture(0.05), 0), 1e-6) << "pitch " << Case.Pitch << ": the stream has ended";
		// A step of zero mixes nothing but still releases the ended sound.
		Engine->Update(0.0f);
		EXPECT_EQ(Engine->GetActiveSoundCount(), 0u) << "pitch " << Case.Pitch;
	}

	FPlayParams Params;
	Params.bStream = true;
	const std::uint32_t Sound = PlayOrFail("Music/Long.wav", Params);
	// Plays the stream again, driven by Update this time: 11 steps of 0.25 s reach 2.75 s, and the
	// last 0.3 s passes the end at 3 s.
	for (int Frame = 0; Frame < 11; ++Frame)
	{
		Engine->Update(0.25f);
	}
	EXPECT_TRUE(Engine->IsPlaying(Sound)) << "2.75 s into a 3 s stream";
	Engine->Update(0.3f);
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
}

TEST_F(FHeadlessAudio, SpatialLevelFallsLinearlyBetweenMinAndMaxDistance)
{
	// OpenAL does not position stereo buffers, so the row that uses this file reaches 0.5 only if
	// the sound is mixed down to mono first.
	Content.Write("Sounds/Stereo.wav", MakeToneWav(2.0, TestRate, 2));
	const std::uint32_t Reference = PlayOrFail("Sounds/OneAndHalf.wav");
	// The two measurements take 1.1 s of the 1.5 s file, so the reference plays through both.
	const double Centre = CaptureSteadyLevel(0);
	ASSERT_GT(Centre, 0.1);
	EXPECT_NEAR(CaptureSteadyLevel(1), Centre, 1e-3) << "a centred sound is equally loud on both sides";
	// Still audible otherwise, the reference would add to the levels measured for the cases.
	Engine->Stop(Reference);

	struct FCase
	{
		const char* File;
		glm::vec3 Position;
		float Volume;
		double Expected; // relative to the centred non-spatial sound
	};
	// Min distance 2, max 12: full level up to 2, then 1 - (d - 2) / 10, silent from 12 on.
	const FCase Cases[] = {
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -1.0f}, 1.0f, 1.0},
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -2.0f}, 1.0f, 1.0},
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -4.5f}, 1.0f, 0.75},
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -7.0f}, 1.0f, 0.5},
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -12.0f}, 1.0f, 0.0},
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -40.0f}, 1.0f, 0.0},
	    {"Sounds/OneAndHalf.wav", {0.0f, 0.0f, -7.0f}, 3.0f, 1.5},
	    {"Sounds/Stereo.wav", {0.0f, 0.0f, -7.0f}, 1.0f, 0.5},
	};
	for (const FCase& Case : Cases)
	{
		FPlayParams Params;
		Params.bSpatial = true;
		Params.Position = Case.Position;
		Params.Volume = Case.Volume;
		Params.MinDistance = 2.0f;
		Params.MaxDistance = 12.0f;
		const std::uint32_t Sound = PlayOrFail(Case.File, Params);
		// Dividing by the centred level removes the tone's own loudness. At z -4.5 the result is 1
		// - 2.5 / 10 = 0.75; with volume 3 at z -7 it is 3 * 0.5 = 1.5. The positions lie straight
		// ahead of the listener, so the left channel is enough.
		EXPECT_NEAR(CaptureSteadyLevel(0) / Centre, Case.Expected, 0.01)
		    << Case.File << " at z " << Case.Position.z << ", volume " << Case.Volume;
		Engine->Stop(Sound);
	}
}

TEST_F(FHeadlessAudio, ListenerAndSoundPositionsDecideWhatIsHeard)
{
	FPlayParams Params;
	Params.bSpatial = true;
	Params.Position = glm::vec3(0.0f, 0.0f, -1.0f);
	// With the default minimum of 1 the level is 1 - (d - 1) / 10, so the sound at distance 1
	// starts at full level.
	Params.MaxDistance = 11.0f;
	// Eight measurements of 0.55 s follow, 4.4 s in all, so the 5 s file outlasts them.
	const std::uint32_t Sound = PlayOrFail("Sounds/Five.wav", Params);
	const double Near = CaptureSteadyLevel(0);

	// This call and the next also carry a new position 5 units back, which would halve the level
	// if only the bad direction were dropped.
	Engine->SetListener(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	Engine->SetListener(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(NaN, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_NEAR(CaptureSteadyLevel(0), Near, 1e-3) << "a zero or non-finite forward leaves the listener alone";

	// A forward of length 3 is accepted, so callers need not normalise it. From z 5 to the sound
	// at z -1 is 6 units: 1 - 5 / 10 = 0.5.
	Engine->SetListener(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -3.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_NEAR(CaptureSteadyLevel(0) / Near, 0.5, 0.01) << "the listener moved 5 units away";

	// One unit in front of the moved listener again, so the full level returns.
	ASSERT_TRUE(Engine->SetPosition(Sound, glm::vec3(0.0f, 0.0f, 4.0f)));
	EXPECT_NEAR(CaptureSteadyLevel(0), Near, 1e-3);
	EXPECT_FALSE(Engine->SetPosition(Sound, glm::vec3(Infinity, 0.0f, 0.0f)));
	EXPECT_FALSE(Engine->SetPosition(99, glm::vec3(0.0f)));

	// Facing +X with the sound straight ahead, then turning so it lies to the right.
	Engine->SetListener(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	ASSERT_TRUE(Engine->SetPosition(Sound, glm::vec3(1.0f, 0.0f, 0.0f)));
	// The two sides come from captures made one after the other, which is comparable because the
	// tone is steady.
	EXPECT_NEAR(CaptureSteadyLevel(0), CaptureSteadyLevel(1), 1e-3);
	// Looking along -Z with +Y up puts +X on the right, so the sound moves there without changing
	// its distance.
	Engine->SetListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_LT(CaptureSteadyLevel(0), 0.01);
	// Louder than the centred level, because a sound on one side is no longer shared between the
	// two channels.
	EXPECT_GT(CaptureSteadyLevel(1), Near);
}

TEST_F(FHeadlessAudio, PanMovesNonSpatialSoundsToOneSide)
{
	Content.Write("Sounds/Stereo.wav", MakeToneWav(2.0, TestRate, 2));
	for (const char* File : {"Sounds/Five.wav", "Sounds/Stereo.wav"})
	{
		for (const float Pan : {-1.0f, 1.0f})
		{
			FPlayParams Params;
			Params.Pan = Pan;
			// Three measurements use 1.65 s, so even the 2 s stereo file is still playing for the
			// last one.
			const std::uint32_t Sound = PlayOrFail(File, Params);
			const double Left = CaptureSteadyLevel(0);
			const double Right = CaptureSteadyLevel(1);
			EXPECT_GT(Pan < 0.0f ? Left : Right, 0.3) << File << " pan " << Pan;
			EXPECT_LT(Pan < 0.0f ? Right : Left, 0.01) << File << " pan " << Pan;
			// A non-spatial sound ignores positions but the call still succeeds.
			EXPECT_TRUE(Engine->SetPosition(Sound, glm::vec3(100.0f, 0.0f, 0.0f)));
			EXPECT_NEAR(CaptureSteadyLevel(0), Left, 1e-3) << File << " pan " << Pan;
			Engine->Stop(Sound);
		}
	}
}

TEST_F(FHeadlessAudio, VolumesScaleTheMixAndBadValuesChangeNothing)
{
	const std::uint32_t Sound = PlayOrFail("Sounds/Five.wav");
	const double Full = CaptureSteadyLevel(0);

	EXPECT_FALSE(Engine->SetVolume(Sound, 10.5f));
	EXPECT_FALSE(Engine->SetVolume(Sound, NaN));
	EXPECT_FALSE(Engine->SetVolume(99, 0.5f));
	EXPECT_FALSE(Engine->SetPitch(Sound, 0.0f));
	EXPECT_FALSE(Engine->SetPitch(99, 1.0f));
	Engine->SetMasterVolume(-1.0f);
	Engine->SetMasterVolume(NaN);
	EXPECT_EQ(Engine->GetMasterVolume(), 1.0f);
	// One measurement after all the refused calls shows that none of them changed what is mixed.
	EXPECT_NEAR(CaptureSteadyLevel(0), Full, 1e-3);

	ASSERT_TRUE(Engine->SetVolume(Sound, 2.0f));
	EXPECT_NEAR(CaptureSteadyLevel(0) / Full, 2.0, 0.01) << "volumes above 1 are not clamped";
	// Applies on top of the sound's own volume: 2 * 0.25 = 0.5 of the first level.
	Engine->SetMasterVolume(0.25f);
	EXPECT_EQ(Engine->GetMasterVolume(), 0.25f);
	EXPECT_NEAR(CaptureSteadyLevel(0) / Full, 0.5, 0.01);
	// 2.2 s of the 5 s sound have played; at pitch 4 the other 2.8 s last 0.7 s.
	ASSERT_TRUE(Engine->SetPitch(Sound, 4.0f));
	// Uses 0.65 * 4 = 2.6 s of the 2.8 s left in the file; the next 0.1 s goes past its end.
	Capture(0.65);
	EXPECT_TRUE(Engine->IsPlaying(Sound));
	Capture(0.1);
	// No Update has run, so the sound is still held, yet IsPlaying already reports its end.
	EXPECT_FALSE(Engine->IsPlaying(Sound));
}

TEST_F(FHeadlessAudio, ReadFramesFillsWholeFramesOfTheGivenBuffer)
{
	PlayOrFail("Sounds/OneAndHalf.wav", FPlayParams{.Pan = 1.0f});
	// Room for 3000 frames and one spare float. 3000 is not a multiple of the 1024 frames of a
	// headless block either.
	std::vector<float> Buffer(2 * 3000 + 1, 7.0f);
	EXPECT_EQ(Engine->ReadFrames(Buffer), 3000u);
	EXPECT_EQ(Buffer.back(), 7.0f) << "half a frame is left alone";
	EXPECT_NEAR(MeasureRms(std::span<const float>(Buffer).first(6000), 0), 0.0, 1e-4) << "left, fully panned right";
	EXPECT_GT(MeasureRms(std::span<const float>(Buffer).first(6000), 1), 0.3);
	// A single float is less than a stereo frame, so nothing can be written.
	EXPECT_EQ(Engine->ReadFrames(std::span<float>(Buffer).first(1)), 0u);
	EXPECT_EQ(Engine->ReadFrames({}), 0u);
}

TEST_F(FHeadlessAudio, PlaysFlacAndMp3WholeAndStreamed)
{
	for (const char* Name : {"Tone440.flac", "Tone440.mp3"})
	{
		// Copied into the content folder because Play refuses files outside it.
		std::filesystem::copy_file(AudioTest::GetFixtureFolder() / Name, Content.Get() / Name);
		for (const bool bStream : {false, true})
		{
			FPlayParams Params;
			Params.bStream = bStream;
			const std::uint32_t Sound = PlayOrFail(Name, Params);
			// Ends before the half second of tone does, so the sound has to be playing still; the
			// further 0.2 s reaches 0.65 s, past the end and the padding.
			const std::vector<float> Output = Capture(0.45);
			EXPECT_GT(MeasureRms(Output, 0), 0.15) << Name << (bStream ? " streamed" : " whole");
			EXPECT_TRUE(Engine->IsPlaying(Sound)) << Name;
			// The MP3 carries the encoder's padding: allow a little more than half a second.
			Capture(0.2);
			Engine->Update(0.0f);
			EXPECT_FALSE(Engine->IsPlaying(Sound)) << Name << (bStream ? " streamed" : " whole");
		}
	}
}

TEST_F(FHeadlessAudio, DestroyingTheEngineReleasesItsSounds)
{
	FPlayParams Params;
	Params.bLoop = true;
	PlayOrFail("Sounds/Half.wav", Params);
	Params.bStream = true;
	PlayOrFail("Sounds/Half.wav", Params);
	EXPECT_EQ(Engine->GetActiveSoundCount(), 2u);
	// Both held sounds loop and would never end by themselves, so only the engine's destruction
	// can release them, one fully decoded and one streamed.
	Engine.reset();

	// A second engine in the same process keeps its own sounds and ids.
	FAudioInit Init;
	Init.bHeadless = true;
	Init.ContentDirectory = Content.Get();
	std::string Error;
	std::unique_ptr<FAudioEngine> First = FAudioEngine::Create(Init, Error);
	std::unique_ptr<FAudioEngine> Second = FAudioEngine::Create(Init, Error);
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	// Params still asks for looping and streaming, so this sound stays held for the rest of the
	// test.
	ASSERT_TRUE(First->Play("Sounds/Half.wav", Params));
	const TResult<std::uint32_t> Other = Second->Play("Sounds/Half.wav", FPlayParams());
	ASSERT_TRUE(Other);
	// Each engine counts its own ids, so the second one starts at 1 although the first has already
	// used that number.
	EXPECT_EQ(Other.Value, 1u);
	// Passes the end of the second engine's 0.5 s sound; the first engine's count must not change
	// with it.
	Second->Update(0.6f);
	EXPECT_EQ(Second->GetActiveSoundCount(), 0u);
	EXPECT_EQ(First->GetActiveSoundCount(), 1u);
	std::vector<float> Output(2 * 4800);
	First->ReadFrames(Output);
	// The first engine must still render its own loop after the second has been mixed in between.
	EXPECT_GT(MeasureRms(Output, 0), 0.1);
}
} // namespace
