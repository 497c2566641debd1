/*
 * Checks that the audio source component is reflected with the right fields, and that the system
 * turns entities carrying it into playing sounds. The fixture builds a headless engine over a
 * temporary content folder and puts the system between that engine and an entity registry. A
 * typical test changes the registry, calls the system's Update, then compares the system's map of
 * playing sounds with what the engine reports. That order matters, because registry changes reach
 * the engine only at the update.
 */
#include "KorvoAudio/AudioSource.h"

#include "AudioTestFiles.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Reflection.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(AudioSourceComponent, IsRegisteredLastWithItsFieldsAndDefaults)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterAudioComponents(Types);
	ASSERT_FALSE(Types.GetAll().empty());
	// The audio types are registered after the built-in ones, so back() has to be the audio
	// source.
	const FComponentInfo& Info = *Types.GetAll().back();
	EXPECT_EQ(Info.Name, "AudioSource");
	EXPECT_EQ(Types.Find("AudioSource"), &Info);

	const FAudioSourceComponent Defaults;
	const std::pair<const char*, FFieldValue> Expected[] = {
	    {"Asset", std::string()}, {"Volume", 1.0f},   {"Pitch", 1.0f},       {"Loop", false},
	    {"PlayOnStart", true},    {"Spatial", false}, {"MinDistance", 1.0f}, {"MaxDistance", 50.0f},
	};
	// Fatal on a mismatch, because the loop below indexes Expected by the position of the field.
	ASSERT_EQ(Info.Fields.size(), std::size(Expected));
	for (std::size_t Index = 0; Index < Info.Fields.size(); ++Index)
	{
		const FFieldInfo& Field = Info.Fields[Index];
		EXPECT_EQ(Field.Name, Expected[Index].first);
		EXPECT_EQ(Field.Type, GetFieldValueType(Expected[Index].second)) << Field.Name;
		EXPECT_EQ(Field.Get(&Defaults), Expected[Index].second) << Field.Name;
	}

	// Ranges are the engine's business: any finite volume is stored, a NaN is not.
	FAudioSourceComponent Source;
	EXPECT_TRUE(Info.FindField("Volume")->Set(&Source, 20.0f));
	EXPECT_EQ(Source.Volume, 20.0f);
	// A refused value must leave the field as it was, so Volume still holds the 20 stored before.
	EXPECT_FALSE(Info.FindField("Volume")->Set(&Source, std::numeric_limits<float>::quiet_NaN()));
	EXPECT_EQ(Source.Volume, 20.0f);

	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	Info.Add(Registry, Entity);
	EXPECT_TRUE(Registry.Has<FAudioSourceComponent>(Entity));
}

class FAudioSources : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write("Sounds/Half.wav", AudioTest::MakeToneWav(0.5));
		Content.Write("Sounds/Other.wav", AudioTest::MakeToneWav(0.5));
		FAudioInit Init;
		Init.bHeadless = true;
		Init.ContentDirectory = Content.Get();
		std::string Error;
		Engine = FAudioEngine::Create(Init, Error);
		// A fatal failure here keeps the test body from running, and the next line dereferences
		// Engine.
		ASSERT_NE(Engine, nullptr) << Error;
		System = std::make_unique<FAudioSourceSystem>(Registry, *Engine);
	}

	FEntity MakeSource(const FAudioSourceComponent& Source, const glm::vec3* Position = nullptr)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FAudioSourceComponent>(Entity, Source);
		if (Position != nullptr)
		{
			Registry.Add<FTransformComponent>(Entity).Position = *Position;
		}
		return Entity;
	}

	// A looping sound does not end by itself, so when the active count drops in a test, something
	// stopped it.
	static FAudioSourceComponent Looping(const char* Asset = "Sounds/Half.wav")
	{
		FAudioSourceComponent Source;
		Source.Asset = Asset;
		Source.bLoop = true;
		return Source;
	}

	// Returns 0 for an entity that has no playing sound; the tests compare with 0 to tell the two
	// cases apart.
	std::uint32_t SoundOf(FEntity Entity) const
	{
		const auto Found = System->GetPlayingSounds().find(EntityToHandle(Entity));
		return Found != System->GetPlayingSounds().end() ? Found->second : 0;
	}

	double CaptureLevel()
	{
		// Room for 2400 stereo frames. The second read overwrites the first, so a changed level
		// gets 2400 frames to settle before channel 0 is measured.
		std::vector<float> Frames(2 * 2400);
		Engine->ReadFrames(Frames);
		Engine->ReadFrames(Frames);
		return AudioTest::MeasureRms(Frames, 0);
	}

	// Members are destroyed in reverse order: the system goes first, while the engine it stops its
	// sounds on and the registry still exist.
	FTempFolder Content;
	FRegistry Registry;
	std::unique_ptr<FAudioEngine> Engine;
	std::unique_ptr<FAudioSourceSystem> System;
};

TEST_F(FAudioSources, AStartingSourcePlaysOnceAndIsForgottenWhenItEnds)
{
	FAudioSourceComponent Source;
	Source.Asset = "Sounds/Half.wav";
	const FEntity Entity = MakeSource(Source);
	System->Update();
	ASSERT_EQ(System->GetPlayingSounds().size(), 1u);
	const std::uint32_t Sound = SoundOf(Entity);
	EXPECT_TRUE(Engine->IsPlaying(Sound));
	System->Update();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 1u) << "a seen source never starts again";

	// The tone lasts 0.5 seconds and does not loop, so 0.6 seconds takes it past its end. The
	// system then has to notice this at its own update.
	Engine->Update(0.6f);
	System->Update();
	EXPECT_TRUE(System->GetPlayingSounds().empty());
	System->Update();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u) << "an ended source stays seen";
}

TEST_F(FAudioSources, SpatialSourcesFollowTheirEntity)
{
	FAudioSourceComponent Source = Looping();
	Source.bSpatial = true;
	Source.MaxDistance = 11.0f;
	// Both positions used in this test lie on one line from the origin, so the distance changes
	// but the direction does not.
	const glm::vec3 Start(0.0f, 0.0f, -1.0f);
	const FEntity Entity = MakeSource(Source, &Start);
	System->Update();
	const double Near = CaptureLevel();
	// Near is the divisor of the ratios below, so a silent capture must end the test here.
	ASSERT_GT(Near, 0.1);

	Registry.Get<FTransformComponent>(Entity).Position = glm::vec3(0.0f, 0.0f, -6.0f);
	EXPECT_NEAR(CaptureLevel(), Near, 1e-3) << "nothing moves before the system's update";
	System->Update();
	// The level falls linearly from full at MinDistance 1 to silence at MaxDistance 11, so
	// distance 6 gives (11 - 6) / (11 - 1) = 0.5 of the level at distance 1.
	EXPECT_NEAR(CaptureLevel() / Near, 0.5, 0.01);

	Registry.Get<FAudioSourceComponent>(Entity).bSpatial = false;
	// Back at distance 1, a source still followed would return to a ratio of 1. Staying at 0.5
	// shows that the sound keeps its last position.
	Registry.Get<FTransformComponent>(Entity).Position = glm::vec3(0.0f, 0.0f, -1.0f);
	System->Update();
	EXPECT_NEAR(CaptureLevel() / Near, 0.5, 0.01) << "a source no longer spatial is not moved";
}

TEST_F(FAudioSources, DestroyingTheEntityStopsItsSound)
{
	const FEntity Entity = MakeSource(Looping());
	const FEntity Other = MakeSource(Looping());
	System->Update();
	const std::uint32_t Sound = SoundOf(Entity);
	ASSERT_NE(Sound, 0u);
	EXPECT_NE(SoundOf(Other), Sound) << "two entities with one asset play two sounds";
	EXPECT_EQ(Engine->GetActiveSoundCount(), 2u);

	Registry.DestroyEntity(Entity);
	System->Update();
	EXPECT_FALSE(Engine->IsPlaying(Sound));
	EXPECT_EQ(Engine->GetActiveSoundCount(), 1u);

	// The freed Id comes back with a new generation: a different entity that plays again.
	const FEntity Reused = MakeSource(Looping());
	// Fatal, because without the same Id the checks below would pass without showing that the
	// generation tells the two entities apart.
	ASSERT_EQ(Reused.Id, Entity.Id);
	System->Update();
	EXPECT_NE(SoundOf(Reused), 0u);
	EXPECT_EQ(Engine->GetActiveSoundCount(), 2u);
}

TEST_F(FAudioSources, RemovingTheComponentStopsItsSoundForGood)
{
	const FEntity Entity = MakeSource(Looping());
	System->Update();
	const std::uint32_t Sound = SoundOf(Entity);
	ASSERT_TRUE(Engine->IsPlaying(Sound));

	Registry.Remove<FAudioSourceComponent>(Entity);
	System->Update();
	EXPECT_FALSE(Engine->IsPlaying(Sound));
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);

	// Having been seen belongs to the entity, not to the component, so a fresh component on the
	// same entity starts nothing.
	Registry.Add<FAudioSourceComponent>(Entity, Looping());
	System->Update();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u) << "the entity was seen already";
}

TEST_F(FAudioSources, ASoundStoppedElsewhereIsDroppedAndNotRestarted)
{
	const FEntity Entity = MakeSource(Looping());
	System->Update();
	// Stops the sound without going through the system, whose map still lists it until the next
	// update.
	Engine->StopAll();
	System->Update();
	EXPECT_TRUE(System->GetPlayingSounds().empty());
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
	EXPECT_TRUE(Registry.IsAlive(Entity));
}

TEST_F(FAudioSources, OnlyNewcomersWithAnAssetAndPlayOnStartPlay)
{
	FAudioSourceComponent Waiting = Looping();
	Waiting.bPlayOnStart = false;
	const FEntity Held = MakeSource(Waiting);
	const FEntity Empty = MakeSource(Looping(""));
	FLogCapture Log;
	// Both entities count as seen after this update although neither plays, so the edits below
	// come too late.
	System->Update();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);

	Registry.Get<FAudioSourceComponent>(Held).bPlayOnStart = true;
	Registry.Get<FAudioSourceComponent>(Empty).Asset = "Sounds/Half.wav";
	System->Update();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u) << "changing a seen source starts nothing";

	const FEntity Late = Registry.CreateEntity();
	Registry.Add<FAudioSourceComponent>(Late, Looping());
	System->Update();
	EXPECT_NE(SoundOf(Late), 0u) << "a source added at run time plays on the next update";
	EXPECT_TRUE(Log.Take().empty());
}

TEST_F(FAudioSources, FailuresAreReportedOncePerAssetAndMessage)
{
	FAudioSourceComponent Loud = Looping();
	// The component stores 20 without complaint; the refusal comes only when the system tries to
	// play the sound.
	Loud.Volume = 20.0f;
	MakeSource(Loud);
	MakeSource(Loud);
	FLogCapture Log;
	System->Update();
	MakeSource(Loud);
	MakeSource(Looping("Sounds/Missing.wav"));
	Loud.Asset = "Sounds/Other.wav";
	MakeSource(Loud);
	// The third Loud source repeats a failure already logged for Half.wav and adds no line. The
	// missing file adds the second line, and Other.wav the third, since the same message for
	// another asset counts as new. The update after this one adds nothing.
	System->Update();
	System->Update();
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 3u);
	for (const FCapturedLine& Line : Lines)
	{
		EXPECT_EQ(Line.Verbosity, ELogVerbosity::Warning);
		EXPECT_EQ(Line.Category, "Audio");
	}
	EXPECT_EQ(Lines[0].Message, "AudioSource: The volume must be from 0 to 10");
	EXPECT_EQ(Lines[1].Message, "AudioSource: Sound file not found: Sounds/Missing.wav");
	EXPECT_EQ(Lines[2].Message, "AudioSource: The volume must be from 0 to 10");
	EXPECT_EQ(Engine->GetActiveSoundCount(), 0u);
}

TEST_F(FAudioSources, TheSetOfReportedFailuresStaysBounded)
{
	const std::size_t Distinct = FAudioSourceSystem::MaxReportedErrors + 20;
	for (std::size_t Index = 0; Index < Distinct; ++Index)
	{
		MakeSource(Looping(fmt::format("Sounds/Missing{}.wav", Index).c_str()));
	}
	FLogCapture Log;
	System->Update();
	EXPECT_EQ(Log.Take().size(), FAudioSourceSystem::MaxReportedErrors);
	// Missing0 is silent because it was reported already, the last name because the set is full.
	// Emptying a full set instead would log them again.
	MakeSource(Looping("Sounds/Missing0.wav"));
	MakeSource(Looping(fmt::format("Sounds/Missing{}.wav", Distinct - 1).c_str()));
	System->Update();
	EXPECT_TRUE(Log.Take().empty()) << "a reported failure stays reported; past the bound nothing new is logged";
}

TEST_F(FAudioSources, DestroyingTheSystemStopsEverySoundItStarted)
{
	MakeSource(Looping());
	MakeSource(Looping("Sounds/Other.wav"));
	System->Update();
	const std::uint32_t ByScript = Engine->Play("Sounds/Half.wav", FPlayParams{.bLoop = true}).Value;
	EXPECT_EQ(Engine->GetActiveSoundCount(), 3u);
	// Runs the system's destructor while the engine is still alive: two of the three sounds stop,
	// and the one started directly on the engine goes on.
	System.reset();
	EXPECT_EQ(Engine->GetActiveSoundCount(), 1u);
	EXPECT_TRUE(Engine->IsPlaying(ByScript)) << "sounds the system did not start are not its to stop";
}
} // namespace
