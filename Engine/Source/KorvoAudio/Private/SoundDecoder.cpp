/*
 * Opens sounds through libsndfile, from a path or from a copied block of bytes served by
 * callbacks, and hands out float frames in one or two channels. Both ways of opening fill an
 * FState and end in FinishOpen, which alone accepts or refuses the result, so a decoder object
 * exists only around an open handle. Read and Rewind share that handle's position, so each Read
 * continues where the last one stopped.
 */
#include "KorvoAudio/SoundDecoder.h"

#include <sndfile.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// libsndfile keeps this object's address as callback data for memory sounds, so it stays in one
// heap allocation and only its unique_ptr moves.
struct FSoundDecoder::FState
{
	SNDFILE* File = nullptr;
	SF_INFO Info{};
	// Only for sounds opened from memory: the bytes and the read position of the virtual file.
	std::vector<std::byte> Bytes;
	sf_count_t Position = 0;

	// The body runs before the members are destroyed, so Bytes still exists while the handle is
	// being closed.
	~FState()
	{
		if (File != nullptr)
		{
			sf_close(File);
		}
	}
};

namespace
{
sf_count_t GetMemoryLength(void* UserData)
{
	return static_cast<sf_count_t>(static_cast<FSoundDecoder::FState*>(UserData)->Bytes.size());
}

sf_count_t SeekMemory(sf_count_t Offset, int Whence, void* UserData)
{
	FSoundDecoder::FState& State = *static_cast<FSoundDecoder::FState*>(UserData);
	const sf_count_t Length = static_cast<sf_count_t>(State.Bytes.size());
	sf_count_t Base = 0;
	if (Whence == SEEK_CUR)
	{
		Base = State.Position;
	}
	else if (Whence == SEEK_END)
	{
		Base = Length;
	}
	// Refuses a target before the first byte without forming the sum: with Base 10, an offset of
	// -11 fails and -10 lands on 0.
	if (Offset < -Base)
	{
		return -1;
	}
	// A damaged header may ask for any offset: stop at the end (reads there find nothing, as
	// in a real file) and never let the sum overflow.
	State.Position = Offset > Length - Base ? Length : Base + Offset;
	return State.Position;
}

sf_count_t ReadMemory(void* Destination, sf_count_t Count, void* UserData)
{
	FSoundDecoder::FState& State = *static_cast<FSoundDecoder::FState*>(UserData);
	const sf_count_t Available = static_cast<sf_count_t>(State.Bytes.size()) - State.Position;
	// SeekMemory keeps Position between 0 and the length, so Available is never negative and the
	// clamp bounds stay in order. With 100 bytes and Position 96, a request for 10 takes 4.
	const sf_count_t Taken = std::clamp<sf_count_t>(Count, 0, Available);
	if (Taken > 0)
	{
		std::memcpy(Destination, State.Bytes.data() + State.Position, static_cast<std::size_t>(Taken));
		State.Position += Taken;
	}
	return Taken;
}

sf_count_t TellMemory(void* UserData)
{
	return static_cast<FSoundDecoder::FState*>(UserData)->Position;
}

// No real recording goes beyond this; a damaged header claiming more would make every stream
// buffer huge.
constexpr int HighestSampleRate = 384000;

bool IsSupportedFormat(int Format)
{
	// The mask keeps the container type and drops the sample encoding, so 16-bit and float WAV
	// files reach the same case.
	switch (Format & SF_FORMAT_TYPEMASK)
	{
	case SF_FORMAT_WAV:
	case SF_FORMAT_WAVEX:
	case SF_FORMAT_RF64:
	case SF_FORMAT_FLAC:
	case SF_FORMAT_MPEG:
		return true;
	default:
		return false;
	}
}

std::string DescribeOpenFailure()
{
	// With no file handle libsndfile reports the error of the last failed open.
	return fmt::format("The file cannot be read as a sound ({}).", sf_strerror(nullptr));
}
} // namespace

FSoundDecoder::FSoundDecoder(std::unique_ptr<FState> InState) : State(std::move(InState))
{
	SampleRate = State->Info.samplerate;
	ChannelCount = State->Info.channels;
}

FSoundDecoder::~FSoundDecoder() = default;

TResult<std::unique_ptr<FSoundDecoder>> FSoundDecoder::FinishOpen(std::unique_ptr<FState> Opened)
{
	using FOpenResult = TResult<std::unique_ptr<FSoundDecoder>>;
	if (Opened->File == nullptr)
	{
		return FOpenResult::Failure(DescribeOpenFailure());
	}
	if (!IsSupportedFormat(Opened->Info.format))
	{
		return FOpenResult::Failure("The file is not a WAV, MP3 or FLAC sound.");
	}
	// Read divides by the channel count, so a count below 1 must not get past this point.
	if (Opened->Info.channels < 1 || Opened->Info.samplerate < 1 || Opened->Info.samplerate > HighestSampleRate)
	{
		return FOpenResult::Failure(fmt::format("The sound has '{}' channels at '{}' Hz, which cannot be played.",
		                                        Opened->Info.channels, Opened->Info.samplerate));
	}
	return FOpenResult::Success(std::unique_ptr<FSoundDecoder>(new FSoundDecoder(std::move(Opened))));
}

TResult<std::unique_ptr<FSoundDecoder>> FSoundDecoder::OpenFile(const std::filesystem::path& File)
{
	auto State = std::make_unique<FState>();
	State->File = sf_open(File.c_str(), SFM_READ, &State->Info);
	return FinishOpen(std::move(State));
}

TResult<std::unique_ptr<FSoundDecoder>> FSoundDecoder::OpenMemory(std::span<const std::byte> Bytes)
{
	auto State = std::make_unique<FState>();
	State->Bytes.assign(Bytes.begin(), Bytes.end());
	SF_VIRTUAL_IO Io{};
	Io.get_filelen = &GetMemoryLength;
	Io.seek = &SeekMemory;
	Io.read = &ReadMemory;
	Io.tell = &TellMemory;
	State->File = sf_open_virtual(&Io, SFM_READ, &State->Info, State.get());
	return FinishOpen(std::move(State));
}

std::size_t FSoundDecoder::Read(std::span<float> OutSamples, std::int32_t OutChannels)
{
	if (OutChannels != 1 && OutChannels != 2)
	{
		return 0;
	}
	// The division drops a partial frame: 7 floats for 2 channels make 3 frames, and the seventh
	// float is left untouched.
	const std::size_t MaxFrames = OutSamples.size() / static_cast<std::size_t>(OutChannels);
	const std::size_t InChannels = static_cast<std::size_t>(ChannelCount);
	Scratch.resize(MaxFrames * InChannels);
	const sf_count_t Read = sf_readf_float(State->File, Scratch.data(), static_cast<sf_count_t>(MaxFrames));
	if (Read <= 0)
	{
		return 0;
	}
	const std::size_t Frames = static_cast<std::size_t>(Read);
	const bool bKeepStereo = OutChannels == 2 && InChannels == 2;
	for (std::size_t Frame = 0; Frame < Frames; ++Frame)
	{
		const float* In = Scratch.data() + Frame * InChannels;
		float* Out = OutSamples.data() + Frame * static_cast<std::size_t>(OutChannels);
		if (bKeepStereo)
		{
			Out[0] = std::isfinite(In[0]) ? In[0] : 0.0f;
			Out[1] = std::isfinite(In[1]) ? In[1] : 0.0f;
			continue;
		}
		// A double sum cannot overflow, so the average of finite samples stays finite.
		double Sum = 0.0;
		for (std::size_t Channel = 0; Channel < InChannels; ++Channel)
		{
			Sum += std::isfinite(In[Channel]) ? static_cast<double>(In[Channel]) : 0.0;
		}
		// Channels replaced by silence still count in the divisor: 0.6 and NaN average to 0.3.
		const float Mono = static_cast<float>(Sum / static_cast<double>(InChannels));
		for (std::int32_t Channel = 0; Channel < OutChannels; ++Channel)
		{
			Out[Channel] = Mono;
		}
	}
	return Frames;
}

bool FSoundDecoder::Rewind()
{
	// sf_seek returns the new frame offset, or -1 on failure, so only 0 means the start was
	// reached.
	return sf_seek(State->File, 0, SEEK_SET) == 0;
}
