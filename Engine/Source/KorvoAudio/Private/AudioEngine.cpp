/*
 * Plays sound files through OpenAL, either on a real device or on a loopback device that mixes
 * only when asked. Play checks its parameters, opens a decoder, sets up a source and files the
 * sound under an id, which the other calls use to find it again. Update must be called regularly:
 * it refills the streams, moves time on in headless mode and releases sounds that have ended.
 * OpenAL calls act on the thread's current context, so methods that use it first make this
 * engine's context current.
 */
#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/FiniteVector.h"

#include "AudioSound.h"
#include "OpenAl.h"
#include "SoundLibraryLog.h"
#include "SoundPath.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr float LowestVolume = 0.0f;
constexpr float HighestVolume = 10.0f;
constexpr float LowestPitch = 0.1f;
// AudioSound.cpp repeats this limit as HighestPitchFactor to size its stream buffers. Raising it
// here alone could let a stream run dry within one headless block.
constexpr float HighestPitch = 4.0f;

// Comparisons written so that NaN fails them.
bool IsVolumeValid(float Volume)
{
	return Volume >= LowestVolume && Volume <= HighestVolume;
}
bool IsPitchValid(float Pitch)
{
	return Pitch >= LowestPitch && Pitch <= HighestPitch;
}
bool IsPanValid(float Pan)
{
	return Pan >= -1.0f && Pan <= 1.0f;
}
// The distances must differ because the linear distance model divides by max - min. The finite
// check is needed since an infinite maximum would pass the comparisons. Play applies this to
// non-spatial sounds as well.
bool AreDistancesValid(const FPlayParams& Params)
{
	return IsFinite(Params.Position) && Params.MinDistance > 0.0f && Params.MinDistance < Params.MaxDistance &&
	       std::isfinite(Params.MaxDistance);
}

// Pan for a non-spatial mono sound: a listener-relative direction on the unit circle in front.
void ApplyMonoPan(ALuint Source, float Pan)
{
	// Pan -1 gives (-1, 0, 0) at the left, 0 gives (0, 0, -1) straight ahead and 0.5 gives about
	// (0.71, 0, -0.71). The distance stays 1 throughout.
	const float Angle = Pan * std::numbers::pi_v<float> * 0.5f;
	alSource3f(Source, AL_POSITION, std::sin(Angle), 0.0f, -std::cos(Angle));
}

// Pan for a non-spatial stereo sound: both channel angles (counter-clockwise, radians) move
// from their usual +-30 degrees towards the side the pan points to.
void ApplyStereoPan(ALuint Source, float Pan)
{
	constexpr float Side = std::numbers::pi_v<float> / 6.0f;
	const float Target = (Pan > 0.0f ? -0.5f : 0.5f) * std::numbers::pi_v<float>;
	const float Amount = std::fabs(Pan);
	// The order is left, right. At pan 0.5 the target is -90 degrees, so left goes from 30 to -30
	// and right from -30 to -60; at pan 1 both meet at -90. At pan 0 the amount is 0, so the
	// choice of target does not matter.
	const ALfloat Angles[2] = {Side + (Target - Side) * Amount, -Side + (Target + Side) * Amount};
	alSourcefv(Source, AL_STEREO_ANGLES, Angles);
}
} // namespace

// Owns the device, the context and the sounds. Start-up fills it step by step, so the destructor
// must also cope with a missing device or context.
struct FAudioEngine::FImpl
{
	ALCdevice* Device = nullptr;
	ALCcontext* Context = nullptr;
	bool bHeadless = false;
	bool bPaused = false;
	float MasterVolume = 1.0f;
	// Holds the requested rate until Create replaces it with the one the device really uses.
	std::int32_t SampleRate = 48000;
	std::filesystem::path ContentDirectory;
	// Only counts up, so the id of a stopped sound is not handed to a later one until the counter
	// wraps.
	std::uint32_t NextSoundId = 1;
	std::unordered_map<std::uint32_t, std::unique_ptr<FAudioSound>> Sounds;
	std::vector<float> MixBuffer;
	std::unordered_set<std::string> DecodableFiles;

	// The order matters: sounds delete their sources and buffers through the current context, the
	// context must not be current when it is destroyed, and the device can close only once its
	// context is gone.
	~FImpl()
	{
		if (Context != nullptr)
		{
			MakeCurrent();
			Sounds.clear();
			alcSetThreadContext(nullptr);
			alcDestroyContext(Context);
		}
		if (Device != nullptr)
		{
			alcCloseDevice(Device);
		}
	}

	// Several engines may live in one process (tests, the editor's previews): each call makes
	// this engine's context the thread's own before touching OpenAL.
	void MakeCurrent() const
	{
		if (alcGetThreadContext() != Context)
		{
			alcSetThreadContext(Context);
		}
	}

	FAudioSound* Find(std::uint32_t SoundId) const
	{
		const auto Found = Sounds.find(SoundId);
		return Found != Sounds.end() ? Found->second.get() : nullptr;
	}

	// Remembers successes only, so a file that failed is tried again on the next Play, for
	// instance after it was replaced.
	bool CanDecode(const std::filesystem::path& Resolved)
	{
		if (DecodableFiles.contains(Resolved.string()))
		{
			return true;
		}
		if (!FSoundDecoder::OpenFile(Resolved))
		{
			return false;
		}
		DecodableFiles.insert(Resolved.string());
		return true;
	}

	void RefillStreams()
	{
		for (auto& [SoundId, Sound] : Sounds)
		{
			Sound->Refill();
		}
	}

	// Streams are refilled before every block, so no stream drains inside one render call.
	void Render(std::span<float> Out)
	{
		// Counts whole frames; samples left over at the end of the span are not written.
		std::size_t Remaining = Out.size() / ChannelCount;
		float* Cursor = Out.data();
		while (Remaining > 0)
		{
			const std::size_t Frames = std::min<std::size_t>(Remaining, HeadlessBlockFrames);
			RefillStreams();
			alcRenderSamplesSOFT(Device, Cursor, static_cast<ALCsizei>(Frames));
			Cursor += Frames * ChannelCount;
			Remaining -= Frames;
		}
	}

	// Looping sounds never report an end, so they stay until Stop or StopAll. HasEnded queries
	// OpenAL, so the caller must have made the context current.
	void ReleaseFinishedSounds()
	{
		std::erase_if(Sounds, [](const auto& Entry) { return Entry.second->HasEnded(); });
	}
};

namespace
{
// Returns an empty string on success, otherwise the message. The device goes into Impl at once, so
// Impl's destructor closes it after a later step fails.
std::string StartHeadless(FAudioEngine::FImpl& Impl, std::int32_t SampleRate)
{
	Impl.Device = alcLoopbackOpenDeviceSOFT(nullptr);
	if (Impl.Device == nullptr)
	{
		// With no device to ask, the error of a failed open is read from the null device.
		return "Cannot start the audio engine: " + DescribeAlcError(nullptr, alcGetError(nullptr));
	}
	if (alcIsRenderFormatSupportedSOFT(Impl.Device, SampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_FALSE)
	{
		return fmt::format("Cannot start the audio engine: stereo float mixing at '{}' Hz is not supported",
		                   SampleRate);
	}
	// Plain stereo panning without HRTF or a limiter, so captured levels follow the gains exactly.
	const ALCint Attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
	                             ALC_STEREO_SOFT,
	                             ALC_FORMAT_TYPE_SOFT,
	                             ALC_FLOAT_SOFT,
	                             ALC_FREQUENCY,
	                             SampleRate,
	                             ALC_HRTF_SOFT,
	                             ALC_FALSE,
	                             ALC_OUTPUT_LIMITER_SOFT,
	                             ALC_FALSE,
	                             0};
	Impl.Context = alcCreateContext(Impl.Device, Attributes);
	if (Impl.Context == nullptr)
	{
		return "Cannot start the audio engine: " + DescribeAlcError(Impl.Device, alcGetError(Impl.Device));
	}
	return std::string();
}

std::string StartDevice(FAudioEngine::FImpl& Impl)
{
	FSoundLibraryLogHold Quiet;
	Impl.Device = alcOpenDevice(nullptr);
	Quiet.Finish(Impl.Device != nullptr);
	if (Impl.Device == nullptr)
	{
		return fmt::format("Cannot start the audio engine: the sound device cannot be opened ({})",
		                   DescribeAlcError(nullptr, alcGetError(nullptr)));
	}
	Impl.Context = alcCreateContext(Impl.Device, nullptr);
	if (Impl.Context == nullptr)
	{
		return "Cannot start the audio engine: " + DescribeAlcError(Impl.Device, alcGetError(Impl.Device));
	}
	return std::string();
}
} // namespace

FAudioEngine::FAudioEngine(std::unique_ptr<FImpl> InImpl) : Impl(std::move(InImpl)) {}

FAudioEngine::~FAudioEngine() = default;

// Writes OutError only on failure, when it returns null; a half-started Impl cleans up after
// itself on the way out.
std::unique_ptr<FAudioEngine> FAudioEngine::Create(const FAudioInit& Init, std::string& OutError)
{
	auto Impl = std::make_unique<FImpl>();
	Impl->bHeadless = Init.bHeadless;
	Impl->SampleRate = Init.SampleRate;
	Impl->ContentDirectory = Init.ContentDirectory;

	const std::string Error = Init.bHeadless ? StartHeadless(*Impl, Init.SampleRate) : StartDevice(*Impl);
	if (!Error.empty())
	{
		OutError = Error;
		return nullptr;
	}
	Impl->MakeCurrent();
	// The device may run at another rate than the one requested. Play sizes stream buffers by this
	// value and Update turns seconds into frames with it, so both need the real one.
	ALCint Rate = 0;
	alcGetIntegerv(Impl->Device, ALC_FREQUENCY, 1, &Rate);
	Impl->SampleRate = Rate;
	// Non-spatial sounds turn attenuation off with a rolloff of 0, so one model serves all.
	alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
	return std::unique_ptr<FAudioEngine>(new FAudioEngine(std::move(Impl)));
}

// Makes at most two attempts. A failed headless start is not retried, so null means that even
// mixing without a device did not work, and callers must handle it.
std::unique_ptr<FAudioEngine> CreateAudioEngineWithFallback(FAudioInit Init)
{
	std::string Error;
	std::unique_ptr<FAudioEngine> Engine = FAudioEngine::Create(Init, Error);
	if (Engine == nullptr && !Init.bHeadless)
	{
		FLog::Write(ELogVerbosity::Warning, "Audio", fmt::format("No sound device ({}): running without sound", Error));
		Init.bHeadless = true;
		Error.clear();
		Engine = FAudioEngine::Create(Init, Error);
	}
	if (Engine == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Audio", Error);
	}
	return Engine;
}

bool FAudioEngine::IsHeadless() const
{
	return Impl->bHeadless;
}

std::int32_t FAudioEngine::GetSampleRate() const
{
	return Impl->SampleRate;
}

const std::filesystem::path& FAudioEngine::GetContentDirectory() const
{
	return Impl->ContentDirectory;
}

// Parameters are checked before a file or OpenAL is touched. The sound gets an id and enters the
// map only once its source has started; on an earlier return the local sound is destroyed and
// takes its source and buffers with it.
TResult<std::uint32_t> FAudioEngine::Play(const std::filesystem::path& File, const FPlayParams& Params)
{
	using FPlayResult = TResult<std::uint32_t>;
	if (!IsVolumeValid(Params.Volume))
	{
		return FPlayResult::Failure("The volume must be from 0 to 10");
	}
	if (!IsPitchValid(Params.Pitch))
	{
		return FPlayResult::Failure("The pitch must be from 0.1 to 4");
	}
	if (!IsPanValid(Params.Pan))
	{
		return FPlayResult::Failure("The pan must be from -1 to 1");
	}
	if (!AreDistancesValid(Params))
	{
		return FPlayResult::Failure("The sound's position or distances are not valid (0 < min < max)");
	}
	const TResult<std::filesystem::path> Resolved = ResolveSoundPath(Impl->ContentDirectory, File);
	if (!Resolved)
	{
		return FPlayResult::Failure(Resolved.Error);
	}
	if (!Impl->CanDecode(Resolved.Value))
	{
		return FPlayResult::Failure(fmt::format(
		    "Cannot play '{}': the file is not a sound that can be decoded (WAV, MP3 and FLAC are supported)",
		    File.string()));
	}

	Impl->MakeCurrent();
	// CanDecode may have answered from its list without opening the file, so this open can still
	// fail. Each sound needs a decoder of its own, since reading moves it forward.
	TResult<std::unique_ptr<FSoundDecoder>> Decoder = FSoundDecoder::OpenFile(Resolved.Value);
	if (!Decoder)
	{
		return FPlayResult::Failure(fmt::format("Cannot play '{}': {}", File.string(), Decoder.Error));
	}
	FAudioSoundSetup Setup;
	// OpenAL positions mono sources only, so spatial sounds are mixed down to one channel.
	Setup.Channels = !Params.bSpatial && Decoder.Value->GetChannelCount() == 2 ? 2 : 1;
	Setup.bLoop = Params.bLoop;
	Setup.bStream = Params.bStream;
	Setup.bSpatial = Params.bSpatial;
	Setup.MixRate = Impl->SampleRate;
	TResult<std::unique_ptr<FAudioSound>> Sound = FAudioSound::Create(std::move(Decoder.Value), Setup);
	if (!Sound)
	{
		return FPlayResult::Failure(fmt::format("Cannot play '{}': {}", File.string(), Sound.Error));
	}

	const ALuint Source = Sound.Value->GetSource();
	alSourcef(Source, AL_GAIN, Params.Volume);
	// OpenAL clamps a source's gain to 1 unless its maximum is raised.
	alSourcef(Source, AL_MAX_GAIN, HighestVolume);
	alSourcef(Source, AL_PITCH, Params.Pitch);
	if (Params.bSpatial)
	{
		alSourcei(Source, AL_SOURCE_RELATIVE, AL_FALSE);
		// Volume is full up to the minimum distance and falls in a straight line to silence at the
		// maximum: with 1 and 11, a sound 6 away plays at 1 - 5 / 10 = 0.5.
		alSourcef(Source, AL_REFERENCE_DISTANCE, Params.MinDistance);
		alSourcef(Source, AL_MAX_DISTANCE, Params.MaxDistance);
		alSourcef(Source, AL_ROLLOFF_FACTOR, 1.0f);
		alSource3f(Source, AL_POSITION, Params.Position.x, Params.Position.y, Params.Position.z);
	}
	else
	{
		// The position is now measured from the listener, so the pan holds wherever SetListener
		// moves it.
		alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
		alSourcef(Source, AL_ROLLOFF_FACTOR, 0.0f);
		if (Setup.Channels == 2)
		{
			ApplyStereoPan(Source, Params.Pan);
		}
		else
		{
			ApplyMonoPan(Source, Params.Pan);
		}
	}
	// Clears any earlier error, so the check below answers for alSourcePlay alone.
	alGetError();
	alSourcePlay(Source);
	if (alGetError() != AL_NO_ERROR)
	{
		return FPlayResult::Failure(fmt::format("Cannot start '{}'", File.string()));
	}

	const std::uint32_t SoundId = Impl->NextSoundId++;
	Impl->Sounds.emplace(SoundId, std::move(Sound.Value));
	return FPlayResult::Success(SoundId);
}

// Erasing the entry runs the sound's destructor, which stops and deletes the source. Returns false
// for an unknown id or a sound already released.
bool FAudioEngine::Stop(std::uint32_t SoundId)
{
	Impl->MakeCurrent();
	return Impl->Sounds.erase(SoundId) > 0;
}

// A sound that has ended but is still waiting for Update to release it counts as not playing.
bool FAudioEngine::IsPlaying(std::uint32_t SoundId) const
{
	Impl->MakeCurrent();
	const FAudioSound* Sound = Impl->Find(SoundId);
	return Sound != nullptr && !Sound->HasEnded();
}

// An unknown id or a volume out of range gives false and leaves the old gain in place.
bool FAudioEngine::SetVolume(std::uint32_t SoundId, float Volume)
{
	Impl->MakeCurrent();
	const FAudioSound* Sound = Impl->Find(SoundId);
	if (Sound == nullptr || !IsVolumeValid(Volume))
	{
		return false;
	}
	alSourcef(Sound->GetSource(), AL_GAIN, Volume);
	return true;
}

bool FAudioEngine::SetPitch(std::uint32_t SoundId, float Pitch)
{
	Impl->MakeCurrent();
	const FAudioSound* Sound = Impl->Find(SoundId);
	if (Sound == nullptr || !IsPitchValid(Pitch))
	{
		return false;
	}
	alSourcef(Sound->GetSource(), AL_PITCH, Pitch);
	return true;
}

bool FAudioEngine::SetPosition(std::uint32_t SoundId, const glm::vec3& Position)
{
	Impl->MakeCurrent();
	const FAudioSound* Sound = Impl->Find(SoundId);
	if (Sound == nullptr || !IsFinite(Position))
	{
		return false;
	}
	// A non-spatial source holds its pan in its position, which must stay.
	if (Sound->IsSpatial())
	{
		alSource3f(Sound->GetSource(), AL_POSITION, Position.x, Position.y, Position.z);
	}
	// A non-spatial sound also reports success, although nothing was moved.
	return true;
}

void FAudioEngine::StopAll()
{
	Impl->MakeCurrent();
	Impl->Sounds.clear();
}

// Includes sounds that have ended since the last Update, because only Update releases them.
std::size_t FAudioEngine::GetActiveSoundCount() const
{
	return Impl->Sounds.size();
}

void FAudioEngine::SetMasterVolume(float Volume)
{
	if (!IsVolumeValid(Volume))
	{
		return;
	}
	Impl->MakeCurrent();
	alListenerf(AL_GAIN, Volume);
	Impl->MasterVolume = Volume;
}

float FAudioEngine::GetMasterVolume() const
{
	return Impl->MasterVolume;
}

void FAudioEngine::SetPaused(bool bPaused)
{
	if (bPaused == Impl->bPaused)
	{
		return;
	}
	Impl->bPaused = bPaused;
	// A loopback device mixes only on request, so in headless mode the flag is enough: Update
	// reads it and skips mixing.
	if (Impl->bHeadless)
	{
		return;
	}
	if (bPaused)
	{
		alcDevicePauseSOFT(Impl->Device);
	}
	else
	{
		alcDeviceResumeSOFT(Impl->Device);
	}
}

bool FAudioEngine::IsPaused() const
{
	return Impl->bPaused;
}

void FAudioEngine::SetListener(const glm::vec3& Position, const glm::vec3& Forward, const glm::vec3& Up)
{
	// A forward vector shorter than about 1e-6 has no usable direction to normalize. Bad input
	// leaves the previous listener unchanged.
	if (!IsFinite(Position) || !IsFinite(Forward) || !IsFinite(Up) || glm::dot(Forward, Forward) < 1e-12f)
	{
		return;
	}
	Impl->MakeCurrent();
	const glm::vec3 Direction = glm::normalize(Forward);
	const ALfloat Orientation[6] = {Direction.x, Direction.y, Direction.z, Up.x, Up.y, Up.z};
	alListener3f(AL_POSITION, Position.x, Position.y, Position.z);
	alListenerfv(AL_ORIENTATION, Orientation);
}

void FAudioEngine::Update(float DeltaSeconds)
{
	Impl->MakeCurrent();
	if (Impl->bHeadless)
	{
		// NaN fails the comparison with 0, and infinity is caught by the finite check.
		if (!Impl->bPaused && DeltaSeconds > 0.0f && std::isfinite(DeltaSeconds))
		{
			const double Seconds = static_cast<double>(std::min(DeltaSeconds, LongestHeadlessUpdateSeconds));
			// At 48000 Hz, 0.01 seconds becomes 480 frames, provided the cap above does not cut
			// in.
			long Frames = std::lround(Seconds * Impl->SampleRate);
			// One block is enough, since every pass of the loop overwrites the same samples.
			Impl->MixBuffer.resize(HeadlessBlockFrames * ChannelCount);
			// The mixed samples are dropped: mixing only moves every sound on in time.
			while (Frames > 0)
			{
				const long Block = std::min<long>(Frames, HeadlessBlockFrames);
				Impl->Render(std::span<float>(Impl->MixBuffer).first(static_cast<std::size_t>(Block) * ChannelCount));
				Frames -= Block;
			}
		}
	}
	else
	{
		// The device mixes on its own thread; streams are topped up once a frame.
		Impl->RefillStreams();
	}
	// Runs after mixing, so a sound that reached its end during this update is released now and
	// its id stops working.
	Impl->ReleaseFinishedSounds();
}

// Mixes the next frames into the buffer, which also moves every sound on in time. With a real
// device it returns 0 and leaves the buffer untouched. Only whole frames count: 7 floats of stereo
// give 3 frames.
std::uint32_t FAudioEngine::ReadFrames(std::span<float> Buffer)
{
	if (!Impl->bHeadless)
	{
		return 0;
	}
	Impl->MakeCurrent();
	const std::size_t Frames = std::min<std::size_t>(Buffer.size() / ChannelCount, UINT32_MAX);
	Impl->Render(Buffer.first(Frames * ChannelCount));
	return static_cast<std::uint32_t>(Frames);
}
