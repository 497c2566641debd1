#pragma once

// What the animation tests start from: a Content folder with a skinned two-joint model whose
// clip "Walk" (one second) keys the knee's translation and rotation at 0, 0.5 and 1 s, a
// renderer over it on the headless GPU, and a session whose entity "Legs" shows the model.
// Tests skip where no Vulkan device exists.

#include "../../../../../Engine/Source/KorvoAssets/Tests/GltfTestFixtures.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/TempFolder.h"
#include "Support/TestRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

inline constexpr const char* LegsModel = "Models/Legs.gltf";

class AnimationLegsFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write(LegsModel, MakeSkinnedDocument().dump());
		OpenTestRenderer(Content.Get(), Gpu, Renderer);
		if (!Renderer)
		{
			return;
		}
		Session.SetContentDirectory(Content.Get());
		Legs = MakeModelEntity("Legs", LegsModel);
		LegsIndex = Renderer->ResolveModel(LegsModel);
		ASSERT_NE(LegsIndex, InvalidModelIndex);
		ASSERT_NE(Renderer->GetModelRig(LegsIndex), nullptr);
	}

	// The renderer goes before the device it was made on.
	void TearDown() override { Renderer.reset(); }

	FEntity MakeModelEntity(const std::string& Name, const std::string& Asset)
	{
		const TResult<FEntity> Made = Session.CreateWithComponents(Name, {"Transform", "Model"});
		EXPECT_TRUE(Made.bOk) << Made.Error;
		Session.Registry.Get<FModelComponent>(Made.Value).Asset = Asset;
		return Made.Value;
	}

	FTempFolder Content;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	FEditorSession Session;
	FEntity Legs;
	std::uint32_t LegsIndex = InvalidModelIndex;
};
