/*
 * Checks the sound decoder on bytes in memory and on files on disk: channel mixing, rewinding,
 * non-finite samples, and which formats are refused with which message. Most inputs are built by
 * the AudioTest helpers, while the container test lets libsndfile write a real file per format.
 * The mixing, refusal and container tests run from tables, so a new case is usually a new row.
 */
#include "KorvoAudio/SoundDecoder.h"

#include "AudioTestFiles.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <limits>

namespace
{
// The span views the string's own bytes, so the string must outlive it.
std::span<const std::byte> AsBytes(const std::string& Text)
{
	return std::as_bytes(std::span(Text));
}

// Uses EXPECT because a fatal assertion cannot return a value. After a failure the caller still
// gets Result.Value, so it has to check for null before use.
std::unique_ptr<FSoundDecoder> OpenOrFail(const std::string& Bytes)
{
	TResult<std::unique_ptr<FSoundDecoder>> Result = FSoundDecoder::OpenMemory(AsBytes(Bytes));
	EXPECT_TRUE(Result) << Result.Error;
	return std::move(Result.Value);
}

TEST(SoundDecoder, MixesChannelsToTheAskedLayout)
{
	// Three stereo frames with different sides: (0.5, -0.25), (1, 0), (0, 0.5).
	const float Samples[] = {0.5f, -0.25f, 1.0f, 0.0f, 0.0f, 0.5f};
	const std::string Stereo = AudioTest::MakeWavBytes(Samples, 2, 8000, true);
	const std::string Mono = AudioTest::MakeWavBytes(std::span<const float>(Samples, 3), 1, 8000, true);
	struct FCase
	{
		const std::string* File;
		std::int32_t Channels;
		std::vector<float> Expected;
	};
	// Stereo to mono takes the mean of each frame: (0.5 - 0.25) / 2 = 0.125, (1 + 0) / 2 = 0.5 and
	// (0 + 0.5) / 2 = 0.25. Mono to stereo repeats the sample. These values are exact in binary
	// and stored as float, so they can be compared for equality.
	const FCase Cases[] = {
	    {&Stereo, 2, {0.5f, -0.25f, 1.0f, 0.0f, 0.0f, 0.5f}},
	    {&Stereo, 1, {0.125f, 0.5f, 0.25f}},
	    {&Mono, 1, {0.5f, -0.25f, 1.0f}},
	    {&Mono, 2, {0.5f, 0.5f, -0.25f, -0.25f, 1.0f, 1.0f}},
	};
	for (const FCase& Case : Cases)
	{
		std::unique_ptr<FSoundDecoder> Decoder = OpenOrFail(*Case.File);
		ASSERT_NE(Decoder, nullptr);
		EXPECT_EQ(Decoder->GetSampleRate(), 8000);
		// Larger than any expected result, so one read reaches the end of the file. The 9s fill
		// what Read leaves alone and are cut off before the comparison.
		std::vector<float> Out(16, 9.0f);
		const std::size_t Frames = Decoder->Read(Out, Case.Channels);
		ASSERT_EQ(Frames * static_cast<std::size_t>(Case.Channels), Case.Expected.size());
		Out.resize(Case.Expected.size());
		EXPECT_EQ(Out, Case.Expected) << Decoder->GetChannelCount() << " channels read as " << Case.Channels;
		EXPECT_EQ(Decoder->Read(Out, Case.Channels), 0u) << "the end";
		ASSERT_TRUE(Decoder->Rewind());
		EXPECT_EQ(Decoder->Read(Out, Case.Channels), Frames) << "after rewinding";
	}
}

TEST(SoundDecoder, ReadsNonFiniteSamplesAsSilence)
{
	const float Inf = std::numeric_limits<float>::infinity();
	// Three stereo frames: (NaN, 0.5), (-Inf, 0.25) and (Inf, Inf).
	const float Samples[] = {std::numeric_limits<float>::quiet_NaN(), 0.5f, -Inf, 0.25f, Inf, Inf};
	std::unique_ptr<FSoundDecoder> Decoder = OpenOrFail(AudioTest::MakeWavBytes(Samples, 2, 8000, true));
	ASSERT_NE(Decoder, nullptr);
	std::vector<float> Out(6);
	ASSERT_EQ(Decoder->Read(Out, 2), 3u);
	EXPECT_EQ(Out, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0.0f}));
	ASSERT_TRUE(Decoder->Rewind());
	ASSERT_EQ(Decoder->Read(Out, 1), 3u);
	// The bad samples become 0 before mixing: (0 + 0.5) / 2 = 0.25 and (0 + 0.25) / 2 = 0.125.
	// Mixing first would spoil the good side too. Only three of the six floats belong to this
	// read.
	EXPECT_EQ(std::vector<float>(Out.begin(), Out.begin() + 3), (std::vector<float>{0.25f, 0.125f, 0.0f}));
}

TEST(SoundDecoder, RefusesWhatIsNotAWavFlacOrMp3Sound)
{
	const std::string Wav = AudioTest::MakeToneWav(0.01);
	// The text in parentheses is libsndfile's own, so these rows depend on its wording. The cut at
	// 30 bytes falls inside the fmt chunk, which ends at byte 36, so no data chunk follows. 384001
	// Hz is one above the highest accepted rate.
	const std::pair<std::string, std::string> Cases[] = {
	    {"", "The file cannot be read as a sound (Format not recognised.)."},
	    {"These are notes, not a sound.", "The file cannot be read as a sound (Format not recognised.)."},
	    {AudioTest::MakeAiffBytes(), "The file is not a WAV, MP3 or FLAC sound."},
	    {Wav.substr(0, 30), "The file cannot be read as a sound (Error in WAV file. No 'data' chunk marker.)."},
	    {AudioTest::MakeToneWav(0.01, 384001), "The sound has '1' channels at '384001' Hz, which cannot be played."},
	};
	for (const auto& [Bytes, Error] : Cases)
	{
		const TResult<std::unique_ptr<FSoundDecoder>> Result = FSoundDecoder::OpenMemory(AsBytes(Bytes));
		EXPECT_FALSE(Result) << Error;
		EXPECT_EQ(Result.Error, Error);
		EXPECT_EQ(Result.Value, nullptr);
	}
	EXPECT_NE(OpenOrFail(AudioTest::MakeToneWav(0.01, 384000)), nullptr) << "the highest rate still opens";
}

TEST(SoundDecoder, AcceptsOnlyTheWavFlacAndMp3Containers)
{
	struct FCase
	{
		const char* Name;
		int Format;
		bool bAccepted;
	};
	// WAVEX and RF64 have their own format codes in libsndfile, so accepting SF_FORMAT_WAV alone
	// would refuse b.wav and c.wav.
	const FCase Cases[] = {
	    {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
	    {"b.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, true},
	    {"c.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, true},
	    {"d.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
	    {"e.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
	    {"f.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
	    {"g.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, false},
	    {"h.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, false},
	    {"i.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, false},
	    {"j.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
	};
	FTempFolder Folder;
	const std::vector<float> Tone = AudioTest::MakeTone(0.1, 16000, 1, 440.0, 0.5);
	for (const FCase& Case : Cases)
	{
		SF_INFO Info{};
		Info.samplerate = 16000;
		Info.channels = 1;
		Info.format = Case.Format;
		const std::filesystem::path File = Folder.Get() / Case.Name;
		SNDFILE* Writer = sf_open(File.c_str(), SFM_WRITE, &Info);
		// A format that cannot be written fails the test, but the remaining rows still run.
		if (Writer == nullptr)
		{
			ADD_FAILURE() << "libsndfile cannot write " << Case.Name << ": " << sf_strerror(nullptr);
			continue;
		}
		// The tone has one channel, so its sample count is also its frame count.
		sf_writef_float(Writer, Tone.data(), static_cast<sf_count_t>(Tone.size()));
		// Closing completes the file, so it must come before the decoder opens it.
		sf_close(Writer);

		const TResult<std::unique_ptr<FSoundDecoder>> Result = FSoundDecoder::OpenFile(File);
		EXPECT_EQ(static_cast<bool>(Result), Case.bAccepted) << Case.Name << ": " << Result.Error;
		if (!Case.bAccepted)
		{
			EXPECT_EQ(Result.Error, "The file is not a WAV, MP3 or FLAC sound.") << Case.Name;
		}
	}
}

TEST(SoundDecoder, OpensTheCommittedFlacAndMp3Files)
{
	for (const char* Name : {"Tone440.flac", "Tone440.mp3"})
	{
		TResult<std::unique_ptr<FSoundDecoder>> Result = FSoundDecoder::OpenFile(AudioTest::GetFixtureFolder() / Name);
		ASSERT_TRUE(Result) << Name << ": " << Result.Error;
		EXPECT_EQ(Result.Value->GetSampleRate(), 16000) << Name;
		EXPECT_EQ(Result.Value->GetChannelCount(), 1) << Name;
		// Well above the longest length allowed below, 8000 + 2304 = 10304 frames, so a file that
		// is too long shows up in the count.
		std::vector<float> Out(32000);
		const std::size_t Frames = Result.Value->Read(Out, 1);
		// Half a second; the MP3 encoder adds up to two frames of delay and padding.
		EXPECT_GE(Frames, 8000u) << Name;
		EXPECT_LE(Frames, 8000u + 1152u * 2) << Name;
		// The window skips the first 2000 samples, away from the encoder's delay, and stops before
		// the tone ends. Multiplying the RMS of a sine by the square root of 2 gives its peak:
		// 0.354 * 1.414 is about 0.5.
		EXPECT_NEAR(AudioTest::MeasureRms(std::span<const float>(Out).subspan(2000, 4000), 0) * std::sqrt(2.0), 0.5,
		            0.05)
		    << Name;
	}
	FTempFolder Folder;
	const TResult<std::unique_ptr<FSoundDecoder>> Missing = FSoundDecoder::OpenFile(Folder.Get() / "Missing.flac");
	EXPECT_FALSE(Missing);
	EXPECT_EQ(Missing.Error, "The file cannot be read as a sound (System error : No such file or directory.).");
}
} // namespace
