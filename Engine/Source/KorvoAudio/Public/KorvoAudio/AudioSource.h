#pragma once

// The "AudioSource" component plays a sound when its entity first appears in a running world,
// without any script; a spatial source follows its entity's Transform. FAudioSourceSystem is
// the per-frame system behind it: it starts each source at most once per entity lifetime,
// moves spatial sounds, and stops a source's sound when the entity dies or the component is
// removed. The engine owns the sounds; the system only remembers their ids. Main thread only,
// never inside another registry iteration.

#include "KorvoAudio/AudioEngine.h"

#include "KorvoCore/Registry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

class FTypeRegistry;

// Ranges are not enforced when a field is set; an out-of-range value makes the sound fail
// (once-only warning) when it is played.
struct FAudioSourceComponent
{
	// Relative to the Content folder, or absolute inside it.
	std::string Asset;
	float Volume = 1.0f;
	float Pitch = 1.0f;
	bool bLoop = false;
	bool bPlayOnStart = true;
	bool bSpatial = false;
	float MinDistance = 1.0f;
	float MaxDistance = 50.0f;
};

// Registers "AudioSource"; both programs call it after the built-in, script and physics types.
void RegisterAudioComponents(FTypeRegistry& Types);

class FAudioSourceSystem
{
public:
	// Distinct failures reported; past this many, new ones are not logged, so a scene that
	// spawns endless broken sources cannot grow the set without bound.
	static constexpr std::size_t MaxReportedErrors = 256;

	// Both must outlive the system.
	FAudioSourceSystem(FRegistry& InRegistry, FAudioEngine& InEngine);
	// Stops every sound the system still follows.
	~FAudioSourceSystem();
	FAudioSourceSystem(const FAudioSourceSystem&) = delete;
	FAudioSourceSystem& operator=(const FAudioSourceSystem&) = delete;

	// One frame: follow or drop playing sounds, forget dead entities, start newcomers.
	void Update();

	// Entity handle to sound id, for the sounds this system started and still follows.
	const std::unordered_map<std::uint64_t, std::uint32_t>& GetPlayingSounds() const { return PlayingSounds; }

private:
	void FollowPlayingSounds();
	void StartNewSources();
	void Report(const std::string& Asset, const std::string& Message);

	FRegistry& Registry;
	FAudioEngine& Engine;
	std::unordered_map<std::uint64_t, std::uint32_t> PlayingSounds;
	std::unordered_set<std::uint64_t> SeenSources;
	std::unordered_set<std::string> ReportedErrors;
};
