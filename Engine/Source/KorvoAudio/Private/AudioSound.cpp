#include "AudioSound.h"

#include "KorvoAudio/AudioEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <span>

namespace
{
// The highest pitch Play accepts; stream buffers are sized so one headless block at this pitch
// never drains the queue.
constexpr double HighestPitchFactor = 4.0;
constexpr std::size_t SmallestStreamBufferFrames = 1024;
constexpr std::size_t LargestStreamBufferFrames = std::size_t(1) << 18;
constexpr std::size_t DecodeChunkFrames = 16384;

using FSoundResult = TResult<std::unique_ptr<FAudioSound>>;

std::size_t GetStreamBufferFrames(std::int32_t FileRate, std::int32_t MixRate)
{
	const double FramesPerBlock =
	    FAudioEngine::HeadlessBlockFrames * HighestPitchFactor * FileRate / std::max(MixRate, 1);
	// A quarter of a second per buffer rides out a slow frame on a device.
	const double Wanted = std::max(FileRate / 4.0, std::ceil(FramesPerBlock) + 64.0);
	return std::clamp(static_cast<std::size_t>(Wanted), SmallestStreamBufferFrames, LargestStreamBufferFrames);
}

// The whole file as interleaved floats, or a message when it would not fit one OpenAL buffer.
TResult<std::vector<float>> DecodeWholeFile(FSoundDecoder& Decoder, std::int32_t Channels)
{
	constexpr std::size_t LargestSampleCount = static_cast<std::size_t>(INT_MAX) / sizeof(float);
	std::vector<float> Samples;
	for (;;)
	{
		const std::size_t Start = Samples.size();
		Samples.resize(Start + DecodeChunkFrames * static_cast<std::size_t>(Channels));
		const std::size_t Frames = Decoder.Read(std::span<float>(Samples).subspan(Start), Channels);
		Samples.resize(Start + Frames * static_cast<std::size_t>(Channels));
		if (Frames == 0)
		{
			return TResult<std::vector<float>>::Success(std::move(Samples));
		}
		if (Samples.size() > LargestSampleCount)
		{
			return TResult<std::vector<float>>::Failure("the sound is too long to decode whole; stream it instead");
		}
	}
}
} // namespace

FSoundResult FAudioSound::Create(std::unique_ptr<FSoundDecoder> Decoder, const FAudioSoundSetup& Setup)
{
	std::unique_ptr<FAudioSound> Sound(new FAudioSound());
	Sound->Channels = Setup.Channels == 2 ? 2 : 1;
	Sound->Format = Sound->Channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
	Sound->Rate = Decoder->GetSampleRate();
	Sound->bLoop = Setup.bLoop;
	Sound->bSpatial = Setup.bSpatial;

	alGetError();
	alGenSources(1, &Sound->Source);
	if (const ALenum Error = alGetError(); Error != AL_NO_ERROR)
	{
		Sound->Source = 0;
		return FSoundResult::Failure(DescribeAlError(Error));
	}

	if (!Setup.bStream)
	{
		TResult<std::vector<float>> Samples = DecodeWholeFile(*Decoder, Sound->Channels);
		if (!Samples)
		{
			return FSoundResult::Failure(Samples.Error);
		}
		alSourcei(Sound->Source, AL_LOOPING, Setup.bLoop ? AL_TRUE : AL_FALSE);
		// A file without frames gets no buffer: its source stops the moment it starts.
		if (!Samples.Value.empty())
		{
			ALuint Buffer = 0;
			alGenBuffers(1, &Buffer);
			if (const ALenum Error = alGetError(); Error != AL_NO_ERROR)
			{
				return FSoundResult::Failure(DescribeAlError(Error));
			}
			Sound->Buffers.push_back(Buffer);
			alBufferData(Buffer, Sound->Format, Samples.Value.data(),
			             static_cast<ALsizei>(Samples.Value.size() * sizeof(float)), Sound->Rate);
			alSourcei(Sound->Source, AL_BUFFER, static_cast<ALint>(Buffer));
		}
	}
	else
	{
		// Queued buffers play one after another; looping is done by rewinding the decoder.
		alSourcei(Sound->Source, AL_LOOPING, AL_FALSE);
		Sound->StreamBufferFrames = GetStreamBufferFrames(Sound->Rate, Setup.MixRate);
		Sound->Stream = std::move(Decoder);
		Sound->Buffers.resize(StreamBufferCount);
		alGenBuffers(static_cast<ALsizei>(StreamBufferCount), Sound->Buffers.data());
		if (const ALenum Error = alGetError(); Error != AL_NO_ERROR)
		{
			Sound->Buffers.clear();
			return FSoundResult::Failure(DescribeAlError(Error));
		}
		Sound->FreeBuffers = Sound->Buffers;
		Sound->Refill();
	}
	if (const ALenum Error = alGetError(); Error != AL_NO_ERROR)
	{
		return FSoundResult::Failure(DescribeAlError(Error));
	}
	return FSoundResult::Success(std::move(Sound));
}

FAudioSound::~FAudioSound()
{
	if (Source != 0)
	{
		alSourceStop(Source);
		alSourcei(Source, AL_BUFFER, 0);
		alDeleteSources(1, &Source);
	}
	if (!Buffers.empty())
	{
		alDeleteBuffers(static_cast<ALsizei>(Buffers.size()), Buffers.data());
	}
}

std::size_t FAudioSound::ReadStreamFrames()
{
	const std::size_t ChannelCount = static_cast<std::size_t>(Channels);
	Samples.resize(StreamBufferFrames * ChannelCount);
	std::size_t Filled = 0;
	bool bJustRewound = false;
	// Where the pass that began at the last rewind starts in the buffer, once there was one.
	std::optional<std::size_t> PassStart;
	while (Filled < StreamBufferFrames)
	{
		const std::size_t Frames = Stream->Read(std::span<float>(Samples).subspan(Filled * ChannelCount), Channels);
		if (Frames > 0)
		{
			Filled += Frames;
			bJustRewound = false;
			continue;
		}
		// Nothing right after a rewind means an empty file: stop instead of spinning.
		if (!bLoop || bJustRewound || !Stream->Rewind())
		{
			bFileEnded = true;
			break;
		}
		bJustRewound = true;
		// A whole pass of the file lies in the buffer: repeat it while it fits, so a file of a
		// few frames does not cost one decoder rewind per pass. Decoding then goes on from the
		// file's start, where every copied pass ends.
		if (PassStart)
		{
			const std::size_t PassFrames = Filled - *PassStart;
			while (Filled + PassFrames <= StreamBufferFrames)
			{
				std::copy_n(Samples.begin() + static_cast<std::ptrdiff_t>(*PassStart * ChannelCount),
				            PassFrames * ChannelCount,
				            Samples.begin() + static_cast<std::ptrdiff_t>(Filled * ChannelCount));
				Filled += PassFrames;
			}
		}
		PassStart = Filled;
	}
	return Filled;
}

void FAudioSound::Refill()
{
	if (Stream == nullptr)
	{
		return;
	}
	ALint Processed = 0;
	alGetSourcei(Source, AL_BUFFERS_PROCESSED, &Processed);
	for (; Processed > 0; --Processed)
	{
		ALuint Buffer = 0;
		alSourceUnqueueBuffers(Source, 1, &Buffer);
		FreeBuffers.push_back(Buffer);
	}
	while (!FreeBuffers.empty() && !bFileEnded)
	{
		const std::size_t Frames = ReadStreamFrames();
		if (Frames == 0)
		{
			break;
		}
		const ALuint Buffer = FreeBuffers.back();
		alBufferData(Buffer, Format, Samples.data(),
		             static_cast<ALsizei>(Frames * static_cast<std::size_t>(Channels) * sizeof(float)), Rate);
		alSourceQueueBuffers(Source, 1, &Buffer);
		FreeBuffers.pop_back();
	}
	ALint State = AL_INITIAL;
	ALint Queued = 0;
	alGetSourcei(Source, AL_SOURCE_STATE, &State);
	alGetSourcei(Source, AL_BUFFERS_QUEUED, &Queued);
	if (State == AL_STOPPED && Queued > 0)
	{
		alSourcePlay(Source);
	}
}

bool FAudioSound::HasEnded() const
{
	if (bLoop)
	{
		return false;
	}
	ALint State = AL_INITIAL;
	alGetSourcei(Source, AL_SOURCE_STATE, &State);
	return State == AL_STOPPED && (Stream == nullptr || bFileEnded);
}
