/*
 * Runs entity sounds frame by frame: sounds already started are followed or dropped first, then
 * dead entities are forgotten, then entities met for the first time are started. Two containers
 * keyed by entity handle carry the state between frames: SeenSources says whether an entity may
 * still start, PlayingSounds gives the engine's id for its sound. An entity can be seen without
 * playing, which is what keeps a finished sound from starting again.
 */
#include "KorvoAudio/AudioSource.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/Reflection.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

void RegisterAudioComponents(FTypeRegistry& Types)
{
	Types.Register<FAudioSourceComponent>("AudioSource")
	    .ContentPathField("Asset", &FAudioSourceComponent::Asset)
	    .Field("Volume", &FAudioSourceComponent::Volume)
	    .Field("Pitch", &FAudioSourceComponent::Pitch)
	    .Field("Loop", &FAudioSourceComponent::bLoop)
	    .Field("PlayOnStart", &FAudioSourceComponent::bPlayOnStart)
	    .Field("Spatial", &FAudioSourceComponent::bSpatial)
	    .Field("MinDistance", &FAudioSourceComponent::MinDistance)
	    .Field("MaxDistance", &FAudioSourceComponent::MaxDistance);
}

FAudioSourceSystem::FAudioSourceSystem(FRegistry& InRegistry, FAudioEngine& InEngine)
    : Registry(InRegistry), Engine(InEngine)
{
}

FAudioSourceSystem::~FAudioSourceSystem()
{
	for (const auto& [Handle, SoundId] : PlayingSounds)
	{
		Engine.Stop(SoundId);
	}
}

void FAudioSourceSystem::Update()
{
	FollowPlayingSounds();
	// An entity whose sound has ended has no entry in PlayingSounds, so the step above cannot
	// notice its death; this sweep keeps the set from growing.
	std::erase_if(SeenSources, [this](std::uint64_t Handle) { return !Registry.IsAlive(EntityFromHandle(Handle)); });
	StartNewSources();
}

void FAudioSourceSystem::FollowPlayingSounds()
{
	for (auto Entry = PlayingSounds.begin(); Entry != PlayingSounds.end();)
	{
		const auto [Handle, SoundId] = *Entry;
		const FEntity Entity = EntityFromHandle(Handle);
		if (!Registry.IsAlive(Entity))
		{
			Engine.Stop(SoundId);
			SeenSources.erase(Handle);
			Entry = PlayingSounds.erase(Entry);
			continue;
		}
		const FAudioSourceComponent* Source = Registry.TryGet<FAudioSourceComponent>(Entity);
		// Without its component a looping sound would otherwise play on until the entity dies.
		// The entity stays seen, so adding the component again does not replay it.
		if (Source == nullptr)
		{
			Engine.Stop(SoundId);
			Entry = PlayingSounds.erase(Entry);
			continue;
		}
		if (!Engine.IsPlaying(SoundId))
		{
			// Only the id is dropped, since the engine releases finished sounds in its own Update.
			// The handle stays in SeenSources, so the source does not restart.
			Entry = PlayingSounds.erase(Entry);
			continue;
		}
		if (Source->bSpatial)
		{
			if (const FTransformComponent* Transform = Registry.TryGet<FTransformComponent>(Entity))
			{
				Engine.SetPosition(SoundId, Transform->Position);
			}
		}
		++Entry;
	}
}

void FAudioSourceSystem::StartNewSources()
{
	std::vector<std::pair<FEntity, FAudioSourceComponent>> Newcomers;
	Registry.Each<FAudioSourceComponent>(
	    [this, &Newcomers](FEntity Entity, const FAudioSourceComponent& Source)
	    {
		    // The handle is recorded before the other tests, so a source with bPlayOnStart off or
		    // an empty Asset counts as seen too, and changing those fields later does not start
		    // it.
		    const bool bFirstSeen = SeenSources.insert(EntityToHandle(Entity)).second;
		    if (bFirstSeen && Source.bPlayOnStart && !Source.Asset.empty())
		    {
			    Newcomers.emplace_back(Entity, Source);
		    }
	    });

	// Play outside the iteration: nothing here may run while the registry is being walked.
	for (const auto& [Entity, Source] : Newcomers)
	{
		FPlayParams Params;
		Params.Volume = Source.Volume;
		Params.Pitch = Source.Pitch;
		Params.bLoop = Source.bLoop;
		Params.bSpatial = Source.bSpatial;
		Params.MinDistance = Source.MinDistance;
		Params.MaxDistance = Source.MaxDistance;
		if (const FTransformComponent* Transform = Registry.TryGet<FTransformComponent>(Entity))
		{
			Params.Position = Transform->Position;
		}
		const TResult<std::uint32_t> Played = Engine.Play(Source.Asset, Params);
		if (Played)
		{
			PlayingSounds[EntityToHandle(Entity)] = Played.Value;
		}
		else
		{
			Report(Source.Asset, Played.Error);
		}
	}
}

void FAudioSourceSystem::Report(const std::string& Asset, const std::string& Message)
{
	if (ReportedErrors.size() >= MaxReportedErrors)
	{
		return;
	}
	// The key joins asset and message: one asset failing for two reasons is logged twice, a repeat
	// of the same pair is not.
	if (ReportedErrors.insert(Asset + "|" + Message).second)
	{
		FLog::Write(ELogVerbosity::Warning, "Audio", fmt::format("AudioSource: {}", Message));
	}
}
