/*
 * Shares one device, content folder and renderer between the tests of a suite, and supplies
 * helpers that render off-screen, read pixels back and predict where a point lands and how bright
 * it is. The suite setup builds the shared objects once; each test then skips without a device,
 * and on its way out drains the collected errors, so they are charged to the test that caused
 * them.
 */
#include "ModelRendererTestFixture.h"

#include "TexturePixels.h"

#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

std::unique_ptr<FTempFolder> FModelRendererTest::Content;
std::unique_ptr<FGpuTestContext> FModelRendererTest::Context;
std::unique_ptr<FModelRenderer> FModelRendererTest::SharedRenderer;
std::string FModelRendererTest::SkipReason;

void FModelRendererTest::SetUpTestSuite()
{
	// The folder must exist first, because the renderer takes its path as content root.
	Content = std::make_unique<FTempFolder>();
	Context = FGpuTestContext::Create(SkipReason);
	if (Context == nullptr)
	{
		// No failure is raised here; SetUp skips each test with the stored reason.
		return;
	}
	SharedRenderer = FModelRenderer::Create(&Context->GetDevice(), Content->Get());
	if (SharedRenderer != nullptr)
	{
		// Set before any model is resolved, so the tests can check wire index counts.
		SharedRenderer->bBuildWireIndices = true;
	}
}

void FModelRendererTest::TearDownTestSuite()
{
	// The renderer goes before the device it was created on. Waiting and collecting then let the
	// device release finished resources before the context itself is destroyed.
	SharedRenderer.reset();
	if (Context != nullptr)
	{
		Context->GetDevice().WaitForIdle();
		Context->GetDevice().RunGarbageCollection();
	}
	Context.reset();
	Content.reset();
}

void FModelRendererTest::SetUp()
{
	if (Context == nullptr)
	{
		GTEST_SKIP() << "No Vulkan device: " << SkipReason;
	}
	ASSERT_NE(SharedRenderer, nullptr) << "the renderer could not be created";
}

void FModelRendererTest::TearDown()
{
	if (Context != nullptr)
	{
		Device().WaitForIdle();
		Device().RunGarbageCollection();
		EXPECT_TRUE(Context->GetMessages().TakeErrors().empty())
		    << "the GPU layer or Vulkan validation reported errors";
	}
}

FOffscreenTarget FModelRendererTest::MakeTarget(std::uint32_t Width, std::uint32_t Height, EGpuFormat Format)
{
	FOffscreenTarget Target;
	Target.ColorFormat = Format;
	const FStatus Sized = ResizeOffscreenTarget(Device(), Target, Width, Height);
	EXPECT_TRUE(Sized) << Sized.Error;
	return Target;
}

std::vector<FRgba8> FModelRendererTest::ReadPixels(FGpuTexture& Texture)
{
	return ReadTexturePixels(Device(), Texture, {});
}

std::vector<FRgba8> FModelRendererTest::RenderAndRead(FModelRenderer& Target, FOffscreenTarget& Offscreen,
                                                      const FCamera& Camera,
                                                      const std::vector<FModelInstance>& Instances,
                                                      const FRenderSettings& Settings,
                                                      const FEnvironmentSettings& Environment, const FMainLight& Light)
{
	EXPECT_TRUE(Target.Render(GetFrameTarget(Offscreen), Camera, Instances, Light, Environment, Settings));
	// The frame must be finished before its colour texture is read.
	Device().WaitForIdle();
	return ReadPixels(*Offscreen.Color);
}

FEnvironmentSettings FModelRendererTest::MakeNoSky()
{
	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	return Environment;
}

glm::ivec2 FModelRendererTest::ProjectToPixel(const FCamera& Camera, std::uint32_t Width, std::uint32_t Height,
                                              const glm::vec3& Point)
{
	const glm::mat4 ViewProjection =
	    Camera.GetProjectionMatrix(static_cast<float>(Width) / static_cast<float>(Height)) * Camera.GetViewMatrix();
	const glm::vec4 Clip = ViewProjection * glm::vec4(Point, 1.0f);
	// The divide needs a non-zero w, so the point must not lie in the camera's own plane.
	const glm::vec2 Ndc = glm::vec2(Clip) / Clip.w;
	// Maps -1..1 to pixels and flips y, since rows count downwards. On a 64 x 64 target, (-0.5,
	// 0.5) lands on pixel (16, 16). The point must be inside the view, as nothing is clamped.
	return {static_cast<int>((Ndc.x * 0.5f + 0.5f) * static_cast<float>(Width)),
	        static_cast<int>((0.5f - Ndc.y * 0.5f) * static_cast<float>(Height))};
}

// Applies exposure, the tone curve and the sRGB encoding, and returns an unrounded level from 0 to
// 255. Negative input counts as black. With exposure 1, linear 1 maps to 2.54 / 3.16 = 0.804,
// encodes to about 0.908 and returns about 231.6.
float GetExpectedTonemapped(float Linear, float Exposure)
{
	const float Hdr = std::max(Linear, 0.0f) * Exposure;
	const float Mapped = std::clamp(Hdr * (2.51f * Hdr + 0.03f) / (Hdr * (2.43f * Hdr + 0.59f) + 0.14f), 0.0f, 1.0f);
	const float Encoded = Mapped < 0.0031308f ? Mapped * 12.92f : 1.055f * std::pow(Mapped, 1.0f / 2.4f) - 0.055f;
	return Encoded * 255.0f;
}

std::string EncodePng(std::uint32_t Width, std::uint32_t Height, const std::vector<std::uint8_t>& Rgba)
{
	std::string Bytes;
	stbi_write_png_to_func(
	    [](void* Context, void* Data, int Count) {
		    // The writer may deliver the file in several pieces, so each is appended. The count is
		    // passed along because PNG data can contain zero bytes.
		    static_cast<std::string*>(Context)->append(static_cast<const char*>(Data), static_cast<std::size_t>(Count));
	    },
	    &Bytes, static_cast<int>(Width), static_cast<int>(Height), 4, Rgba.data(), static_cast<int>(Width * 4));
	return Bytes;
}
