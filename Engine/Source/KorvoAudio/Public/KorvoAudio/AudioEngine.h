#pragma once

// Plays sound files from the Content folder: one-shot, looping and streamed sounds, 3D sounds
// heard from one listener, a master volume and a pause switch. A device engine mixes on the
// sound library's own thread; a headless engine has no device and mixes only inside Update
// and ReadFrames, so sounds still start, end and are released on time without audio hardware.
// Every call comes from the main thread. Sounds are named by ids that are never reused.

#include <glm/vec3.hpp>

#include "KorvoCore/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

struct FAudioInit
{
	bool bHeadless = false;
	// Used only when headless; a device engine runs at the device's rate.
	std::int32_t SampleRate = 48000;
	std::filesystem::path ContentDirectory;
};

struct FPlayParams
{
	float Volume = 1.0f;
	float Pitch = 1.0f;
	// Only for non-spatial sounds: -1 left .. 1 right.
	float Pan = 0.0f;
	bool bLoop = false;
	// Decode while playing instead of decoding the whole file first.
	bool bStream = false;
	bool bSpatial = false;
	glm::vec3 Position = glm::vec3(0.0f);
	float MinDistance = 1.0f;
	float MaxDistance = 50.0f;
};

class FAudioEngine
{
public:
	// The most time one headless Update mixes, so a long stall costs at most this much work.
	static constexpr float LongestHeadlessUpdateSeconds = 1.0f;
	static constexpr std::uint32_t HeadlessBlockFrames = 1024;
	static constexpr std::uint32_t ChannelCount = 2;

	// Null on failure, with the reason in OutError.
	static std::unique_ptr<FAudioEngine> Create(const FAudioInit& Init, std::string& OutError);

	~FAudioEngine();
	FAudioEngine(const FAudioEngine&) = delete;
	FAudioEngine& operator=(const FAudioEngine&) = delete;

	bool IsHeadless() const;
	std::int32_t GetSampleRate() const;
	const std::filesystem::path& GetContentDirectory() const;

	// Starts a sound; the result holds its id. A failure leaves no sound behind and uses no id.
	TResult<std::uint32_t> Play(const std::filesystem::path& File, const FPlayParams& Params);
	// Releases the sound; false when the id is not held.
	bool Stop(std::uint32_t SoundId);
	// True while the sound is held and is looping or has not reached its end.
	bool IsPlaying(std::uint32_t SoundId) const;
	// The setters return false and change nothing for an unknown id or a value out of range.
	bool SetVolume(std::uint32_t SoundId, float Volume);
	bool SetPitch(std::uint32_t SoundId, float Pitch);
	bool SetPosition(std::uint32_t SoundId, const glm::vec3& Position);
	void StopAll();
	// Sounds held, finished ones included until the next Update.
	std::size_t GetActiveSoundCount() const;

	// Ignored outside 0 .. 10.
	void SetMasterVolume(float Volume);
	float GetMasterVolume() const;
	void SetPaused(bool bPaused);
	bool IsPaused() const;
	// Ignored unless all three vectors are finite and Forward is not zero.
	void SetListener(const glm::vec3& Position, const glm::vec3& Forward, const glm::vec3& Up);

	// Headless: mixes the elapsed time (at most one second). Then releases finished sounds.
	void Update(float DeltaSeconds);
	// Headless only: mixes the next whole frames of interleaved stereo into Buffer and returns how
	// many frames it wrote (Buffer.size() / 2); 0 for a device engine.
	std::uint32_t ReadFrames(std::span<float> Buffer);

	struct FImpl;

private:
	explicit FAudioEngine(std::unique_ptr<FImpl> InImpl);

	std::unique_ptr<FImpl> Impl;
};

// A device engine, else a headless one after a warning naming the device error; null after
// logging the error when even that fails (the caller then runs without sound).
std::unique_ptr<FAudioEngine> CreateAudioEngineWithFallback(FAudioInit Init);
