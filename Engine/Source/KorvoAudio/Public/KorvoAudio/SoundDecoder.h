#pragma once

// Reads WAV (including WAVE_FORMAT_EXTENSIBLE and RF64), FLAC and MP3 sounds as float frames,
// mixed down to mono or stereo as the caller asks. Any other file, even one the decoding
// library could read, is refused so the engine plays the same formats everywhere, and so is a
// sample rate above 384000 Hz. Samples that are not finite are read as silence so a damaged
// file cannot poison the whole mix.

#include "KorvoCore/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

class FSoundDecoder
{
public:
	// The message is one sentence without the file's name; callers put the name in front.
	static TResult<std::unique_ptr<FSoundDecoder>> OpenFile(const std::filesystem::path& File);
	// Copies the bytes, so the caller's buffer may go away.
	static TResult<std::unique_ptr<FSoundDecoder>> OpenMemory(std::span<const std::byte> Bytes);

	~FSoundDecoder();
	FSoundDecoder(const FSoundDecoder&) = delete;
	FSoundDecoder& operator=(const FSoundDecoder&) = delete;

	std::int32_t GetSampleRate() const { return SampleRate; }
	std::int32_t GetChannelCount() const { return ChannelCount; }

	// Reads up to OutSamples.size() / OutChannels frames as interleaved floats with OutChannels
	// (1 or 2) channels: stereo from a stereo file keeps both sides; otherwise every channel is
	// averaged into one signal, copied to both sides when stereo is asked for.
	// Returns the frames read, 0 at the end or after a read error.
	std::size_t Read(std::span<float> OutSamples, std::int32_t OutChannels);
	// Back to the first frame; false when the file cannot seek.
	bool Rewind();

	struct FState;

private:
	explicit FSoundDecoder(std::unique_ptr<FState> InState);
	static TResult<std::unique_ptr<FSoundDecoder>> FinishOpen(std::unique_ptr<FState> Opened);

	std::unique_ptr<FState> State;
	std::int32_t SampleRate = 0;
	std::int32_t ChannelCount = 0;
	std::vector<float> Scratch;
};
