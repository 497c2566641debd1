// The development content as the player plays it without a game: both demo scenes in one
// world, so each must leave room for the other, and the heads-up hint must offer only keys
// that work in that world.

#include "PlayerInput.h"

#include "KorvoAssets/Atmosphere.h"
#include "KorvoAssets/Cubemap.h"
#include "KorvoAssets/Environment.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoCore/Sea.h"
#include "KorvoCore/Terrain.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoRHI/RenderSettings.h"
#include "KorvoScripting/InputState.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/SceneFinderNeeds.h"
#include "KorvoUI/UiSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace
{
const std::filesystem::path Content = KORVO_DEVELOPMENT_CONTENT;

// World-space bounds of an axis-aligned box, with the entity's name kept for failure messages.
struct FBox
{
	std::string Name;
	glm::vec3 Min{0.0f};
	glm::vec3 Max{0.0f};
};

// Called before a scene is loaded, so that the registry knows the script, physics and audio
// components as well as the built-in ones.
void RegisterPlayerTypes(FTypeRegistry& Types)
{
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	RegisterPhysicsComponents(Types);
	RegisterAudioComponents(Types);
}

// Loads both scenes into one registry, collects the cubes that reach into the sea's wave range,
// then checks that each top stands clear of the highest wave and of the terrain beneath it.
TEST(DemoContent, TheDemoScenesPlayedTogetherLeaveRoomForEachOther)
{
	FTypeRegistry Types;
	RegisterPlayerTypes(Types);
	FRegistry Registry;
	for (const char* Scene : {"Scenes/DemoGrid.kmap", "Scenes/Showcase.kmap"})
	{
		ASSERT_TRUE(LoadSceneFromFile(Registry, Types, Content / Scene)) << Scene;
	}
	const std::optional<FSeaSettings> Sea = FindSea(Registry);
	ASSERT_TRUE(Sea);
	// The sea's full vertical range: a centre at -1 with a total amplitude of 0.5 gives a crest at
	// -0.5 and a trough at -1.5.
	const float Crest = Sea->Center.y + Sea->TotalAmplitude;
	const float Trough = Sea->Center.y - Sea->TotalAmplitude;

	// Unrotated cubes standing in the water are the grounds: floors, islands, pillars.
	std::vector<FBox> Grounds;
	Registry.Each<FNameComponent, FTransformComponent, FModelComponent>(
	    [&](FEntity, const FNameComponent& Name, const FTransformComponent& Transform, const FModelComponent& Model)
	    {
		    // The absolute value keeps Min below Max when a scale is negative. The half treats the
		    // built-in cube as one unit wide.
		    const glm::vec3 Half = glm::abs(Transform.Scale) * 0.5f;
		    // The two height tests are an overlap test: the bottom lies below the crest and the
		    // top above the trough. With a crest at -0.5 and a trough at -1.5, a cube from -2 to 0
		    // counts, while one from 0 to 1 hangs above the water and is left out.
		    if (Model.Asset == "builtin:cube" && Transform.Position.y - Half.y < Crest &&
		        Transform.Position.y + Half.y > Trough)
		    {
			    Grounds.push_back({Name.Name, Transform.Position - Half, Transform.Position + Half});
		    }
	    });
	// With no grounds found, the loops below would pass without checking anything.
	ASSERT_FALSE(Grounds.empty());
	for (const FBox& Ground : Grounds)
	{
		EXPECT_GT(Ground.Max.y, Crest) << Ground.Name << ": the highest waves show through its top";
	}

	Registry.Each<FTransformComponent, FTerrainComponent>(
	    [&](FEntity, const FTransformComponent& Transform, const FTerrainComponent& Terrain)
	    {
		    const TResult<FHeightGrid> Grid = MakeHeightGrid(Terrain);
		    // Inside the lambda a failed assertion leaves just this call; the test is marked as
		    // failed, but the remaining terrains are still visited.
		    ASSERT_TRUE(Grid) << Grid.Error;
		    for (const FBox& Ground : Grounds)
		    {
			    // A start far below any ground: when no grid point lies over the box, the value
			    // stays and the check passes.
			    float Highest = -1e9f;
			    for (std::int32_t Z = 0; Z < Grid.Value.Resolution; ++Z)
			    {
				    for (std::int32_t X = 0; X < Grid.Value.Resolution; ++X)
				    {
					    const glm::vec3 Point = Transform.Position + Grid.Value.GetPoint(X, Z);
					    // Compares in plan view, edges included, so the height found is the
					    // highest grid point over the box's footprint.
					    if (Point.x >= Ground.Min.x && Point.x <= Ground.Max.x && Point.z >= Ground.Min.z &&
					        Point.z <= Ground.Max.z)
					    {
						    Highest = std::max(Highest, Point.y);
					    }
				    }
			    }
			    EXPECT_LT(Highest, Ground.Max.y) << Ground.Name << ": the terrain rises through its top";
		    }
	    });
}

// A fog, sea or light the finders pass over is drawn nowhere, whatever its values say, so every
// scene the content ships, in any folder, gives each what its finder needs.
TEST(DemoContent, EveryShippedSceneGivesItsFogSeaAndLightsWhatTheirFindersNeed)
{
	FTypeRegistry Types;
	RegisterPlayerTypes(Types);
	std::vector<std::filesystem::path> Scenes;
	for (const std::filesystem::directory_entry& Entry : std::filesystem::recursive_directory_iterator(Content))
	{
		if (Entry.is_regular_file() && Entry.path().extension() == ".kmap")
		{
			Scenes.push_back(Entry.path());
		}
	}
	ASSERT_FALSE(Scenes.empty()) << "the content holds scenes";
	for (const std::filesystem::path& Scene : Scenes)
	{
		// A new registry for each scene, so that one scene's entities cannot supply or hide what
		// another lacks.
		FRegistry Registry;
		const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Registry, Types, Scene);
		ASSERT_TRUE(Loaded) << Loaded.Error;
		EXPECT_THAT(ListEntitiesTheFindersSkip(Registry), ::testing::IsEmpty())
		    << std::filesystem::relative(Scene, Content).generic_string();
	}
}

// Builds a world from the given scenes, runs one script update and returns the HUD title's text.
// It returns a value, so it uses EXPECT and an early return, as gtest's ASSERT macros need a void
// function. The types, input and UI are declared before the world because the setup points to
// them; they are therefore destroyed after it.
std::string PlayHudHint(const std::vector<std::string>& Scenes, const std::string& CurrentScene)
{
	FTypeRegistry Types;
	RegisterPlayerTypes(Types);
	FInputState Input;
	FUiSystem Ui;
	// The content is expected to hold exactly one screen file; adding another means changing this
	// number.
	EXPECT_EQ(LoadUiScreens(Ui, Content), 1);
	FWorldSetup Setup;
	Setup.Types = &Types;
	Setup.ContentFolder = Content;
	Setup.ScriptsFolder = Content / "Scripts";
	Setup.Input = &Input;
	Setup.Ui = &Ui;
	std::vector<std::string> Paths;
	for (const std::string& Scene : Scenes)
	{
		Paths.push_back((Content / Scene).native());
	}
	TResult<std::unique_ptr<FRuntimeWorld>> World = BuildWorld(Setup, Paths, CurrentScene);
	EXPECT_TRUE(World) << World.Error;
	if (!World)
	{
		return {};
	}
	// One update of zero length lets the scripts run before the title is read, without moving time
	// forward.
	World.Value->Scripts.Update(0.0f);
	const FUiWidget* Title = Ui.FindWidget("Hud", "Title");
	return Title ? Title->Text : std::string("(no Hud title shown)");
}

TEST(DemoContent, TheHudOffersReloadOnlyForAWorldOfOneContentScene)
{
	EXPECT_EQ(PlayHudHint({"Scenes/DemoGrid.kmap", "Scenes/Showcase.kmap"}, ""), "KORVO demo - Esc quits");
	EXPECT_EQ(PlayHudHint({"Scenes/DemoGrid.kmap"}, "Scenes/DemoGrid.kmap"), "KORVO demo - Esc quits, R reloads");
}

// What the screen shows for a linear value: exposure, the filmic curve of the tone-mapping
// pass, then one sRGB encoding (the swapchain's or the pass's, never both).
float GetDisplayedValue(float Linear, float Exposure)
{
	// A linear 1 at exposure 1 maps to 2.54 / 3.16, about 0.80, and is then encoded to about 0.91.
	// Negative input is treated as black.
	const float Hdr = std::max(Linear, 0.0f) * Exposure;
	const float Mapped = std::clamp(Hdr * (2.51f * Hdr + 0.03f) / (Hdr * (2.43f * Hdr + 0.59f) + 0.14f), 0.0f, 1.0f);
	// The sRGB curve is a straight line near black and a power curve above the threshold.
	return Mapped < 0.0031308f ? Mapped * 12.92f : 1.055f * std::pow(Mapped, 1.0f / 2.4f) - 0.055f;
}

TEST(DemoContent, TheSunlitGridFloorIsShownInItsAuthoredGrey)
{
	FTypeRegistry Types;
	RegisterPlayerTypes(Types);
	FRegistry Registry;
	ASSERT_TRUE(LoadSceneFromFile(Registry, Types, Content / "Scenes/DemoGrid.kmap"));
	const FMainLight Light = FindMainLight(Registry);
	const FEnvironmentSettings Environment = FindEnvironment(Registry);
	glm::vec3 Tint{0.0f};
	Registry.Each<FNameComponent, FModelComponent>(
	    [&](FEntity, const FNameComponent& Name, const FModelComponent& Model)
	    {
		    if (Name.Name == "Floor")
		    {
			    Tint = Model.Tint;
		    }
	    });
	// The tint starts at zero, so this also fails when no entity is named "Floor".
	ASSERT_GT(Tint.r, 0.0f) << "the grid scene has a Floor";

	// The sky the renderer builds for this sun, reduced to the floor's irradiance as its
	// diffuse ambient sees it (irradiance over pi, times the environment's intensity).
	FIblSettings Ibl;
	Ibl.EnvironmentSize = 128;
	FSkyParameters Sky;
	Sky.SunDirection = Light.Direction;
	Sky.Haze = Environment.Haze;
	TResult<FCubemap> SkyCube = LoadEnvironmentAsset(Environment.Asset, Content, Ibl, Sky);
	ASSERT_TRUE(SkyCube) << SkyCube.Error;
	// Clamped before the harmonics are computed, so that a very bright texel adds no more than the
	// limit to the ambient light.
	ClampRadiance(SkyCube.Value, Ibl.MaxRadiance);
	const glm::vec3 Up(0.0f, 1.0f, 0.0f);
	const glm::vec3 Ambient =
	    EvaluateIrradianceFromSh(ComputeSphericalHarmonics(DownsampleCubemap(SkyCube.Value)), Up) *
	    std::max(Environment.Intensity, 0.0f);
	// The direction is used as pointing towards the light, so a sun below the horizon gives a
	// negative product, which the maximum turns into no direct light.
	const float NdotL = std::max(glm::dot(Up, Light.Direction), 0.0f);
	const FRenderSettings Settings;
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		// Diffuse reflection of sun plus sky. The ambient term has already been divided by pi, so
		// only the direct term is divided here. A tint of 0.5, a radiance of pi, NdotL of 1 and an
		// ambient of 0.2 give 0.5 + 0.1 = 0.6.
		const float Linear =
		    Tint[Channel] / glm::pi<float>() * Light.Radiance[Channel] * NdotL + Ambient[Channel] * Tint[Channel];
		const float Shown = GetDisplayedValue(Linear, Settings.Exposure);
		// The tint goes in as linear reflectance and is compared with the encoded result, so this
		// holds only while sun, sky and exposure together balance the tone curve and the encoding.
		// A change to any of them can fail the test without the floor being touched.
		EXPECT_NEAR(Shown, Tint[Channel], 0.05f) << "channel " << Channel << ": the floor's grey is shown as authored";
	}
}
} // namespace
