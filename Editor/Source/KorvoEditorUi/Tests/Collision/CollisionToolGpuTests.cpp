/*
 * Opens the collision tool on a cube entity and renders the preview it asks for, to check that the
 * cube appears in the picture. Two ImGui frames are drawn before the request is read; its path,
 * size, model matrix and camera then drive an offscreen render. The pixels are read back and the
 * centre is compared with a corner.
 */
#include "KorvoEditorUi/Collision/CollisionTool.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"
#include "Support/TestRenderer.h"
#include "Collision/CubeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

// What the tool asks the main loop to render shows the framed model in the middle of the
// preview, on software Vulkan.
TEST(CollisionToolGpu, ThePreviewRequestRendersTheFramedModel)
{
	FTempFolder Content;
	Content.Write("Models/Cube.gltf", CubeModel);
	FEditorSession Session;
	Session.CollisionLibrary = std::make_shared<FCollisionLibrary>(Content.Get());
	const TResult<FEntity> Made = Session.CreateWithComponents("Cube", {"Transform", "Model"});
	ASSERT_TRUE(Made.bOk) << Made.Error;
	Session.Registry.Get<FModelComponent>(Made.Value).Asset = "Models/Cube.gltf";
	FCollisionTool Tool;
	FCollisionPreviewRequest Request;
	// Before Open there is nothing to preview, so the call has to report false.
	EXPECT_FALSE(Tool.GetPreviewRequest(Request));
	ASSERT_TRUE(Tool.Open(Session, Made.Value, Content.Get())) << Tool.OpenError;
	FImguiFixture Imgui;
	Imgui.RunFrames(2, [&] { Tool.DrawPanel(Session, nullptr, false); });
	ASSERT_TRUE(Tool.GetPreviewRequest(Request));
	EXPECT_EQ(Request.ModelPath, "Models/Cube.gltf");
	// More than 8 pixels each way keeps the corner sample at (2, 2) inside the picture and apart
	// from the centre, which is at least (4, 4).
	ASSERT_GT(Request.Width, 8u);
	ASSERT_GT(Request.Height, 8u);

	// Locals are destroyed in reverse order: the target first, then the renderer, and last the GPU
	// whose device they use.
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	OpenTestRenderer(Content.Get(), Gpu, Renderer);
	if (!Renderer)
	{
		return;
	}
	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Target, Request.Width, Request.Height).bOk);
	FModelInstance Instance;
	Instance.ModelIndex = Renderer->ResolveModel(Request.ModelPath);
	Instance.World = Request.ModelMatrix;
	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	const std::vector<FModelInstance> Instances = {Instance};
	ASSERT_TRUE(Renderer->Render(GetFrameTarget(Target), Request.Camera, Instances, GetDefaultMainLight(), Environment,
	                             FRenderSettings{}));
	const TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
	ASSERT_TRUE(Pixels.bOk) << Pixels.Error;
	const auto At = [&](std::uint32_t X, std::uint32_t Y)
	{
		// Four bytes a pixel, rows without padding: at width 100, pixel (2, 2) starts at byte (2 *
		// 100 + 2) * 4 = 808.
		const std::size_t I = (static_cast<std::size_t>(Y) * Request.Width + X) * 4;
		return std::array<int, 3>{Pixels.Value[I], Pixels.Value[I + 1], Pixels.Value[I + 2]};
	};
	const std::array<int, 3> Centre = At(Request.Width / 2, Request.Height / 2);
	const std::array<int, 3> Corner = At(2, 2);
	// The largest difference of the three colour channels counts: (90, 90, 90) against (60, 70,
	// 95) gives 30.
	int Difference = 0;
	for (std::size_t C = 0; C < 3; ++C)
	{
		Difference = std::max(Difference, std::abs(Centre[C] - Corner[C]));
	}
	EXPECT_GT(Difference, 20) << "the model covers the middle, not the corner";
	// The device must finish its work before the locals that it uses are destroyed.
	Gpu->GetDevice().WaitForIdle();
}
