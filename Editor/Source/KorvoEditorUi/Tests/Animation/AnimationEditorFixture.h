#pragma once

// The animation window's tests: a Content folder with a skinned two-joint model (its clip
// "Walk" keys the knee), a renderer over it on the headless GPU, and a session whose entity
// "Legs" shows the model. Tests skip where no Vulkan device exists.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "../../../../../Engine/Source/KorvoAssets/Tests/GltfTestFixtures.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/TempFolder.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline constexpr const char* LegsModel = "Models/Legs.gltf";

class AnimationEditorFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write(LegsModel, MakeSkinnedDocument().dump());
		TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateTestGpu();
		if (!Made)
		{
			GTEST_SKIP() << "No Vulkan device: " << Made.Error;
		}
		Gpu = std::move(Made.Value);
		Renderer = FModelRenderer::Create(&Gpu->GetDevice(), Content.Get());
		ASSERT_NE(Renderer, nullptr);
		Session.SetContentDirectory(Content.Get());
		Legs = MakeModelEntity("Legs", LegsModel);
		LegsIndex = Renderer->ResolveModel(LegsModel);
		ASSERT_NE(LegsIndex, InvalidModelIndex);
		ASSERT_NE(Renderer->GetModelRig(LegsIndex), nullptr);
	}

	void TearDown() override
	{
		// The renderer goes before the device it was made on.
		Renderer.reset();
	}

	FEntity MakeModelEntity(const std::string& Name, const std::string& Asset)
	{
		const TResult<FEntity> Made = Session.CreateWithComponents(Name, {"Transform", "Model"});
		EXPECT_TRUE(Made.bOk) << Made.Error;
		Session.Registry.Get<FModelComponent>(Made.Value).Asset = Asset;
		return Made.Value;
	}

	// The window open on Legs with the edit model opened as a frame would.
	void OpenOnLegs()
	{
		Editor.SetOpen(Session, true);
		Editor.SetTarget(Session, Legs);
		Editor.EnsureEditModel(*Renderer, LegsIndex, LegsModel);
		ASSERT_TRUE(Editor.bModelReady);
	}

	const FAnimationComponent* Animation(FEntity Entity) const
	{
		return Session.Registry.TryGet<FAnimationComponent>(Entity);
	}

	bool RendererHasClip(std::uint32_t Index, const std::string& Name) const
	{
		for (const FModelRenderer::FClipInfo& Clip : Renderer->GetModelClips(Index))
		{
			if (Clip.Name == Name)
			{
				return true;
			}
		}
		return false;
	}

	FTempFolder Content;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	FEditorSession Session;
	FEntity Legs;
	std::uint32_t LegsIndex = InvalidModelIndex;
	FAnimationEditor Editor;
};
