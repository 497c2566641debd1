#include "KorvoEditorUi/MainWindow/EditorProgram.h"

#include "KorvoEditorUi/Viewport/ViewportTarget.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoTest/TempFolder.h"
#include "Support/TestGpu.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr std::uint32_t Size = 96;
constexpr std::uint8_t WireframeView = 3;

// The pixels of a 2-unit cube seen by the default camera in one view mode, drawn by the
// renderer the editor's start-up makes.
std::vector<std::uint8_t> RenderCubeInViewMode(FHeadlessGpu& Gpu, const FTempFolder& Content, std::uint8_t ViewMode)
{
	std::vector<std::uint8_t> Pixels;
	const std::unique_ptr<FModelRenderer> Models = CreateEditorModelRenderer(&Gpu.GetDevice(), Content.Get());
	EXPECT_NE(Models, nullptr);
	FViewportTarget Target(&Gpu.GetDevice());
	if (Models == nullptr || !Target.Resize(Size, Size))
	{
		ADD_FAILURE() << "no renderer or target";
		return Pixels;
	}
	FModelInstance Cube;
	Cube.ModelIndex = Models->ResolveModel("builtin:cube");
	Cube.World = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	FRenderSettings Settings;
	Settings.DebugView = ViewMode;
	const std::vector<FModelInstance> Instances = {Cube};
	EXPECT_TRUE(Models->Render(Target.GetFrameTarget(), FCamera{}, Instances, GetDefaultMainLight(), Environment,
	                           Settings));
	EXPECT_TRUE(Target.ReadPixels(Pixels));
	Gpu.GetDevice().WaitForIdle();
	return Pixels;
}
} // namespace

// The wireframe view mode draws the edge index buffers that only a renderer told to build them
// has; the editor's own renderer is, so the view shows edges and not the bare background.
TEST(EditorRendererGpuTest, TheEditorsRendererShowsEdgesInTheWireframeViewMode)
{
	FGpuErrors Errors;
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateTestGpu(&Errors);
	if (!Gpu)
	{
		GTEST_SKIP() << "No Vulkan device: " << Gpu.Error;
	}
	FTempFolder Content;
	const std::vector<std::uint8_t> Pixels = RenderCubeInViewMode(*Gpu.Value, Content, WireframeView);
	ASSERT_EQ(Pixels.size(), std::size_t(Size) * Size * 4);
	std::size_t Edges = 0;
	for (int Y = 0; Y < int(Size); ++Y)
	{
		for (int X = 0; X < int(Size); ++X)
		{
			const FRgba Pixel = PixelAt(Pixels, Size, X, Y);
			Edges += std::min({Pixel[0], Pixel[1], Pixel[2]}) > 200 ? 1 : 0;
		}
	}
	EXPECT_GT(Edges, std::size_t(Size)) << "the cube's edges are drawn";
	EXPECT_LT(Edges, std::size_t(Size) * Size / 4) << "the faces are not filled";
	Gpu.Value.reset();
	EXPECT_TRUE(Errors.Take().empty());
}
