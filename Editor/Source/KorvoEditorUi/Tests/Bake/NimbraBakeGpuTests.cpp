/*
 * Renders a small scene on a headless GPU before and after a bake and compares the pixels, to show
 * that the baked files reach the picture. The fixture builds the scene through an editor session,
 * and both the bake and the drawing work on that session's registry. The bake stores file names in
 * the components' Bake fields, and the test then swaps those names to use one file at a time. The
 * unbaked picture has to be taken first, since the later ones are measured against it.
 */
#include "KorvoEditorUi/Bake/NimbraBake.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Lighting.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "Support/TestRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace
{
// Side of the square target in pixels: 96 * 96 * 4 bytes make 36864 bytes per picture.
constexpr std::uint32_t Size = 96;

// A grey floor, a red block beside a mirror block and the sun: the bake gathers the red bounce
// into the probes and the surroundings into the reflection.
class NimbraBakeGpuTest : public testing::Test
{
protected:
	// Content root for the material and the baked files; components name them relative to it.
	// Members are destroyed in reverse order, so the folder outlives the session.
	FTempFolder Folder;
	FEditorSession Session;
	FCamera Camera;

	void SetUp() override
	{
		// Full metal with low roughness mirrors its surroundings, which gives the baked reflection
		// a surface to show on.
		FMaterialAsset Mirror;
		Mirror.Metallic = 1.0f;
		Mirror.Roughness = 0.1f;
		std::filesystem::create_directories(Folder.Get() / "Materials");
		const FStatus Saved = SaveMaterialAssetFile(Folder.Get() / "Materials/Mirror.kmat", Mirror);
		ASSERT_TRUE(Saved) << Saved.Error;
		AddBlock("Floor", {0.0f, -1.0f, 0.0f}, {16.0f, 0.2f, 16.0f}, glm::vec3(0.8f), "");
		AddBlock("Red", {-3.0f, 1.0f, 0.0f}, {1.0f, 4.0f, 6.0f}, {1.0f, 0.05f, 0.05f}, "");
		AddBlock("Mirror", {1.5f, 0.0f, 0.0f}, glm::vec3(2.0f), glm::vec3(1.0f), "Materials/Mirror.kmat");
		ASSERT_TRUE(Session.CreateDirectionalLight());
		Camera.Position = {0.0f, 3.0f, 9.0f};
		Camera.Target = {0.0f, -0.5f, 0.0f};
	}

	void AddBlock(const char* Name, glm::vec3 Position, glm::vec3 Scale, glm::vec3 Tint, const char* Material)
	{
		const TResult<FEntity> Made = Session.CreateWithComponents(Name, {"Transform", "Model"});
		// Returns from the helper on failure, before Made.Value is used.
		ASSERT_TRUE(Made) << Made.Error;
		FTransformComponent& Transform = Session.Registry.Get<FTransformComponent>(Made.Value);
		Transform.Position = Position;
		Transform.Scale = Scale;
		FModelComponent& Model = Session.Registry.Get<FModelComponent>(Made.Value);
		Model.Tint = Tint;
		Model.Material = Material;
	}

	// Bakes at Low quality and returns true once Poll has collected the results. False means that
	// Start refused or that five minutes passed.
	bool Bake()
	{
		FNimbraBakeController Controller;
		// The scene has no volume or probe of its own, so Start adds one of each; GetBake later
		// finds the file names on them.
		if (!Controller.Start(Session, Folder.Get(), ENimbraQuality::Low, "Level"))
		{
			return false;
		}
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
		while (std::chrono::steady_clock::now() < Deadline)
		{
			if (Controller.Poll(Session, Folder.Get()))
			{
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}

	// The scene as the editor draws it, twice: baked files load in the first frame they are named.
	std::vector<std::uint8_t> Render(FHeadlessGpu& Gpu, FModelRenderer& Renderer, FOffscreenTarget& Target)
	{
		for (int Frame = 0; Frame < 2; ++Frame)
		{
			std::vector<FModelInstance> Instances;
			CollectModelInstances(Session.Registry, Renderer, Instances, &Camera.Position);
			FEnvironmentSettings Environment = FindEnvironment(Session.Registry);
			Environment.bShowBackground = false;
			// EXPECT rather than ASSERT, as gtest's fatal checks need a function that returns
			// void.
			EXPECT_TRUE(Renderer.Render(GetFrameTarget(Target), Camera, Instances, FindMainLight(Session.Registry),
			                            Environment, FRenderSettings{}));
		}
		TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu.GetDevice(), Target);
		EXPECT_TRUE(Pixels) << Pixels.Error;
		return Pixels.Value;
	}

	template <typename TComponent> void SetBake(const std::string& File)
	{
		// Writes straight into the registry, past the session's SetField.
		Session.Registry.Each<TComponent>([&File](FEntity, TComponent& Component) { Component.Bake = File; });
	}

	// With several such components the last one visited wins, and with none the result is empty.
	// The scene here has one of each kind.
	template <typename TComponent> std::string GetBake()
	{
		std::string File;
		Session.Registry.Each<TComponent>([&File](FEntity, TComponent& Component) { File = Component.Bake; });
		return File;
	}
};

// Takes the largest difference rather than the mean, so a change confined to the mirror block is
// not averaged away. Bytes 3, 7, 11 and so on are alpha and are skipped. Subtracting as int keeps
// the sign: 10 against 200 gives 190. The shorter buffer sets the range.
int GetLargestDifference(const std::vector<std::uint8_t>& A, const std::vector<std::uint8_t>& B)
{
	int Largest = 0;
	for (std::size_t Index = 0; Index < std::min(A.size(), B.size()); ++Index)
	{
		if (Index % 4 != 3)
		{
			Largest = std::max(Largest, std::abs(int(A[Index]) - int(B[Index])));
		}
	}
	return Largest;
}
} // namespace

TEST_F(NimbraBakeGpuTest, BakedProbeAndReflectionFilesChangeTheRenderedPixels)
{
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	OpenTestRenderer(Folder.Get(), Gpu, Renderer);
	if (!Renderer)
	{
		return;
	}
	FGpuDevice& Device = Gpu->GetDevice();
	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Device, Target, Size, Size));
	const std::vector<std::uint8_t> Unbaked = Render(*Gpu, *Renderer, Target);
	ASSERT_EQ(Unbaked.size(), std::size_t(Size) * Size * 4);

	ASSERT_TRUE(Bake());
	const std::string Volume = GetBake<FNimbraVolumeComponent>();
	const std::string Probe = GetBake<FReflectionProbeComponent>();
	ASSERT_FALSE(Volume.empty());
	ASSERT_FALSE(Probe.empty());

	// Capturing starts before the first render that uses a baked file, so the load messages of the
	// three renders below are caught.
	FLogCapture Log;
	// Three pictures follow: the volume's file alone, the reflection's alone, then neither. The
	// name kept in Probe brings the reflection back for the second.
	SetBake<FReflectionProbeComponent>("");
	const std::vector<std::uint8_t> ProbesOnly = Render(*Gpu, *Renderer, Target);
	SetBake<FNimbraVolumeComponent>("");
	SetBake<FReflectionProbeComponent>(Probe);
	const std::vector<std::uint8_t> ReflectionOnly = Render(*Gpu, *Renderer, Target);
	SetBake<FReflectionProbeComponent>("");
	const std::vector<std::uint8_t> Neither = Render(*Gpu, *Renderer, Target);
	const std::vector<std::string> Lines = Log.TakeMessages();
	EXPECT_THAT(Lines, testing::Contains("Nimbra: 1 volume(s) loaded"));
	EXPECT_THAT(Lines, testing::Contains("Nimbra: 1 reflection probe(s) loaded"));

	// A change of 20 levels is well above the 6 allowed for frame history below, so that drift
	// cannot pass for baked light.
	EXPECT_GT(GetLargestDifference(ProbesOnly, Unbaked), 20) << "the baked probes light the scene";
	EXPECT_GT(GetLargestDifference(ReflectionOnly, Unbaked), 20) << "the baked reflection shows in the mirror";
	// Frame-to-frame history of the renderer's screen effects moves a few levels at most.
	EXPECT_LE(GetLargestDifference(Neither, Unbaked), 6) << "without the files the scene is as before";
	// The renderer goes first, then the device finishes its work, so nothing is in flight when
	// Target and Gpu are destroyed at the end of the scope.
	Renderer.reset();
	Device.WaitForIdle();
}
