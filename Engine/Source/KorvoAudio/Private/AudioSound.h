#pragma once

// One sound on an OpenAL source: either one buffer holding the whole decoded file, or a small
// queue of buffers refilled from the file's decoder while it plays. The sound owns its source
// and buffers; destroying it stops it. The engine's context must be current for every call.

#include "KorvoAudio/SoundDecoder.h"
#include "OpenAl.h"

#include "KorvoCore/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct FAudioSoundSetup
{
	// 1 or 2: spatial sounds are mono because OpenAL positions mono sources only.
	std::int32_t Channels = 1;
	bool bLoop = false;
	bool bStream = false;
	bool bSpatial = false;
	// The engine's mixing rate, used to size stream buffers.
	std::int32_t MixRate = 48000;
};

class FAudioSound
{
public:
	static constexpr std::size_t StreamBufferCount = 4;

	// The message is OpenAL's or the decoder's text.
	static TResult<std::unique_ptr<FAudioSound>> Create(std::unique_ptr<FSoundDecoder> Decoder,
	                                                    const FAudioSoundSetup& Setup);
	~FAudioSound();
	FAudioSound(const FAudioSound&) = delete;
	FAudioSound& operator=(const FAudioSound&) = delete;

	ALuint GetSource() const { return Source; }
	bool IsLooping() const { return bLoop; }
	bool IsSpatial() const { return bSpatial; }

	// Streams only: queues fresh data in place of played buffers, and restarts a source that ran
	// dry before its file ended.
	void Refill();
	// True once a non-looping sound has played all of its file. An underrun of a stream is not an
	// end: the file's own end is tracked here, not taken from the source's state.
	bool HasEnded() const;

private:
	FAudioSound() = default;
	// Fills Samples with up to StreamBufferFrames frames, wrapping to the start when looping.
	std::size_t ReadStreamFrames();

	ALuint Source = 0;
	std::vector<ALuint> Buffers;
	std::vector<ALuint> FreeBuffers;
	std::unique_ptr<FSoundDecoder> Stream;
	std::vector<float> Samples;
	std::size_t StreamBufferFrames = 0;
	ALenum Format = AL_FORMAT_MONO_FLOAT32;
	ALsizei Rate = 0;
	std::int32_t Channels = 1;
	bool bLoop = false;
	bool bSpatial = false;
	// The stream has handed out its last frame (never set for looping streams with frames).
	bool bFileEnded = false;
};
