/*
 * Renders real frames on a headless Vulkan device and judges them by the pixels read back. The
 * fixture owns the device, the render target, the model renderer and the ImGui pieces; a test
 * creates those it needs, sizes the target, draws and then reads. Expected positions come from
 * projecting world points through a view basis that matches the camera. The marker tests instead
 * draw the same thing in two ways and compare the two frames channel by channel. Without a device
 * the tests are skipped.
 */
#include "KorvoEditorUi/Viewport/ViewportTarget.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"
#include "KorvoEditorUi/Viewport/MarkerBadges.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Also the row stride for PixelAt and for turning a byte index back into a pixel, so an image read
// with these helpers must have exactly this width.
constexpr std::uint32_t Width = 256;
constexpr std::uint32_t Height = 192;

// The closest a 5 x 5 neighbourhood of (X, Y) comes to a colour: thin lines are anti-aliased.
int NearestInNeighbourhood(const std::vector<std::uint8_t>& Pixels, int X, int Y, const FRgba& Color)
{
	// Coordinates are passed on unclamped, so callers choose points at least two pixels inside the
	// image.
	int Best = 255;
	for (int DY = -2; DY <= 2; ++DY)
	{
		for (int DX = -2; DX <= 2; ++DX)
		{
			Best = std::min(Best, GetColourDistance(PixelAt(Pixels, Width, X + DX, Y + DY), Color));
		}
	}
	return Best;
}

// Members are created on demand by the tests and released in a fixed order by TearDown, which also
// fails a test whose drawing looked right but made the GPU layer report an error.
class ViewportTargetGpu : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The error sink is handed over by address, so it has to outlive the device.
		TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateTestGpu(&Errors);
		if (!Made)
		{
			GTEST_SKIP() << "No Vulkan device: " << Made.Error;
		}
		Gpu = std::move(Made.Value);
	}

	void TearDown() override
	{
		// TearDown also runs after SetUp has skipped the test, and then there is no device to wait
		// for.
		if (Gpu)
		{
			// Submitted work may still use the resources released below, so the device has to
			// finish first.
			Gpu->GetDevice().WaitForIdle();
		}
		// Everything made from the device goes before the device itself, and the errors are read
		// last so that those raised during destruction count too.
		ImguiRenderer.reset();
		Models.reset();
		Target.reset();
		Imgui.reset();
		Gpu.reset();
		EXPECT_TRUE(Errors.Take().empty()) << "the GPU layer and the validation layer reported no errors";
	}

	// Renders one cube at Position with the default camera (eye (0, 0, 5), 60 degrees).
	void RenderCube(const glm::vec3& Position)
	{
		// Target must already exist and have a size, since its frame target is what the cube is
		// drawn into.
		Models = FModelRenderer::Create(&Gpu->GetDevice(), Content.Get());
		ASSERT_NE(Models, nullptr);
		FModelInstance Cube;
		Cube.ModelIndex = Models->ResolveModel("builtin:cube");
		Cube.World = glm::translate(glm::mat4(1.0f), Position);
		FEnvironmentSettings Environment;
		// With no background drawn, pixels beside the cube stay one plain colour, which a corner
		// pixel can stand for in comparisons.
		Environment.bShowBackground = false;
		const std::vector<FModelInstance> Instances = {Cube};
		ASSERT_TRUE(Models->Render(Target->GetFrameTarget(), FCamera{}, Instances, GetDefaultMainLight(), Environment,
		                           FRenderSettings{}));
	}

	// A target of Width x Height and the ImGui renderer over an atlas holding the markers' pictures.
	void StartMarkerDrawing()
	{
		Target = std::make_unique<FViewportTarget>(&Gpu->GetDevice());
		ASSERT_TRUE(Target->Resize(Width, Height));
		Imgui = std::make_unique<FImguiFixture>(ImVec2(float(Width), float(Height)));
		// The fonts are replaced before the renderer builds its font texture below; in the other
		// order the texture would lack the badge pictures.
		Imgui->ReplaceFonts(
		    [](ImGuiIO& Io)
		    {
			    Io.Fonts->AddFontDefault();
			    ASSERT_TRUE(AddMarkerBadges(*Io.Fonts));
		    });
		ImguiRenderer = FImguiRenderer::Create(Gpu->GetDeviceRef());
		ASSERT_NE(ImguiRenderer, nullptr);
		ASSERT_TRUE(ImguiRenderer->BuildFonts());
	}

	// The pixels a frame drawn by Draw leaves over a dark clear target.
	std::vector<std::uint8_t> RenderMarkerFrame(const std::function<void()>& Draw)
	{
		// Each call clears the target, so frames don't build on each other and two calls can be
		// compared.
		const ImDrawData* DrawData = Imgui->RunFrame(Draw);
		const FGpuColor Clear = {0.05f, 0.06f, 0.08f, 1.0f};
		EXPECT_TRUE(ImguiRenderer->Render(DrawData, Target->GetFrameTarget().Framebuffer, &Clear));
		std::vector<std::uint8_t> Pixels;
		EXPECT_TRUE(Target->ReadPixels(Pixels));
		return Pixels;
	}

	// How the frame Drawn draws differs from the one Expected draws: channels the expected frame
	// changed from the clear colour, the largest difference of a channel and the pixel it is in,
	// and the differences' sum over the changed channels.
	struct FPixelComparison
	{
		// Counts colour channels, not pixels: one white pixel over the dark clear colour adds up
		// to four.
		int Lit = 0;
		int Largest = 0;
		double Mean = 0.0;
		glm::ivec2 Worst{0};
	};
	FPixelComparison CompareMarkerDrawing(const std::function<void()>& Expected, const std::function<void()>& Drawn)
	{
		// Both frames go through the same target. The first survives the second because its pixels
		// have already been copied out.
		const std::vector<std::uint8_t> Want = RenderMarkerFrame(Expected);
		const std::vector<std::uint8_t> Got = RenderMarkerFrame(Drawn);
		FPixelComparison Compared;
		// A failed read-back is reported here without ending the test. The returned comparison has
		// Lit at 0, so the caller's coverage check fails as well.
		if (Want.size() != Got.size() || Want.empty())
		{
			ADD_FAILURE() << "the frames were not read back alike";
			return Compared;
		}
		double Sum = 0.0;
		for (std::size_t Index = 0; Index < Want.size(); ++Index)
		{
			// Index % 4 is the same channel of the first pixel, which stands for the clear colour.
			// Index 1002, for example, is compared with index 2. The expected drawing must
			// therefore leave the top left pixel alone.
			Compared.Lit += Want[Index] != Want[Index % 4] ? 1 : 0;
			const int Difference = std::abs(int(Got[Index]) - int(Want[Index]));
			Sum += double(Difference);
			if (Difference > Compared.Largest)
			{
				Compared.Largest = Difference;
				// Four bytes make a pixel and Width pixels a row: index 5000 is pixel 1250, which
				// is x = 226, y = 4.
				Compared.Worst = glm::ivec2(int(Index / 4 % Width), int(Index / 4 / Width));
			}
		}
		// Sum covers every channel while the divisor counts only the lit ones, so stray drawing
		// outside the expected shapes raises the mean too. The lower bound of 1 avoids dividing by
		// zero when nothing was lit.
		Compared.Mean = Sum / double(std::max(Compared.Lit, 1));
		return Compared;
	}

	// Declared first and so destroyed last, after the device that was given its address.
	FGpuErrors Errors;
	FTempFolder Content;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FViewportTarget> Target;
	std::unique_ptr<FModelRenderer> Models;
	std::unique_ptr<FImguiFixture> Imgui;
	std::unique_ptr<FImguiRenderer> ImguiRenderer;
};
} // namespace

TEST_F(ViewportTargetGpu, ResizeMakesImagesOnceAndKeepsThemOnRefusal)
{
	Target = std::make_unique<FViewportTarget>(&Gpu->GetDevice());
	// Three recognisable bytes show whether a refused read still cleared or resized the caller's
	// array.
	std::vector<std::uint8_t> Untouched = {1, 2, 3};
	FLogCapture Log;
	EXPECT_FALSE(Target->ReadPixels(Untouched)) << "a target never sized has nothing to read";
	EXPECT_EQ(Untouched, (std::vector<std::uint8_t>{1, 2, 3}));
	EXPECT_EQ(Target->GetFrameTarget().Texture, nullptr);
	EXPECT_TRUE(Log.Take().empty()) << "refusing a read of an unsized target logs nothing";

	ASSERT_TRUE(Target->Resize(640, 480));
	// A copy of the handles, kept to tell reused images from new ones after the next calls.
	const FFrameTarget First = Target->GetFrameTarget();
	ASSERT_TRUE(Target->Resize(640, 480));
	const FFrameTarget Same = Target->GetFrameTarget();
	EXPECT_EQ(Same.Texture, First.Texture) << "the same size creates nothing";
	EXPECT_EQ(Same.Framebuffer, First.Framebuffer);

	EXPECT_FALSE(Target->Resize(0, 300));
	EXPECT_FALSE(Target->Resize(300, 0));
	EXPECT_EQ(Target->GetFrameTarget().Texture, First.Texture) << "a zero side keeps the images";
	EXPECT_EQ(Target->GetWidth(), 640u);

	ASSERT_TRUE(Target->Resize(800, 600));
	const FFrameTarget Bigger = Target->GetFrameTarget();
	EXPECT_NE(Bigger.Texture, nullptr);
	EXPECT_NE(Bigger.DepthTexture, nullptr);
	EXPECT_EQ(Bigger.Width, 800u);
	EXPECT_EQ(Bigger.Height, 600u);
	// Images have been made twice by now, at 640 x 480 and 800 x 600. The repeated size and the
	// two refusals must not have moved the number.
	EXPECT_EQ(Bigger.Generation, 1u);

	// Starts 1000 bytes too long, because an array that is only ever grown would keep a stale
	// tail.
	std::vector<std::uint8_t> Pixels(800u * 600u * 4u + 1000u, 7);
	ASSERT_TRUE(Target->ReadPixels(Pixels));
	EXPECT_EQ(Pixels.size(), 800u * 600u * 4u) << "a larger array shrinks to the image";
	EXPECT_TRUE(Log.Take().empty());
}

TEST_F(ViewportTargetGpu, ACubeRendersWhereTheViewPutsIt)
{
	Target = std::make_unique<FViewportTarget>(&Gpu->GetDevice());
	ASSERT_TRUE(Target->Resize(Width, Height));
	// The cube to the right of the centre: 1.5 units at depth 5 with a 60-degree vertical view.
	RenderCube(glm::vec3(1.5f, 0.0f, 0.0f));
	std::vector<std::uint8_t> Pixels;
	ASSERT_TRUE(Target->ReadPixels(Pixels));
	ASSERT_EQ(Pixels.size(), std::size_t(Width) * Height * 4);
	// Has to describe the same view as the default camera: eye at z = 5 and 1.0471976 radians,
	// which is 60 degrees. Otherwise the projected point and the rendered cube part.
	const FViewBasis Basis = MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0), 1.0471976f,
	                                       glm::vec2(float(Width), float(Height)));
	glm::vec2 Centre(0.0f);
	// Projects the centre of the front face, at z = 0.5 and so 4.5 units from the eye. With 96 /
	// tan(30 degrees), about 166.3, pixels per unit at depth 1, it lands about 55 pixels right of
	// the centre, near x = 183.
	ASSERT_TRUE(ProjectToViewport(Basis, glm::vec3(1.5f, 0, 0.5f), Centre));
	const FRgba Background = PixelAt(Pixels, Width, 2, 2);
	const FRgba OnCube = PixelAt(Pixels, Width, int(Centre.x), int(Centre.y));
	// At x = 64 this is well clear of the cube, whose left edge projects to about x = 165.
	const FRgba LeftOfCentre = PixelAt(Pixels, Width, int(Width) / 4, int(Height) / 2);
	EXPECT_GT(GetColourDistance(OnCube, Background), 10) << "the cube's front face covers its projected centre";
	EXPECT_LE(GetColourDistance(LeftOfCentre, Background), 1) << "the left half shows only the background";
}

TEST_F(ViewportTargetGpu, GizmoPixelsLandWhereTheSelectionProjects)
{
	Target = std::make_unique<FViewportTarget>(&Gpu->GetDevice());
	ASSERT_TRUE(Target->Resize(Width, Height));
	RenderCube(glm::vec3(0.0f));
	Imgui = std::make_unique<FImguiFixture>(ImVec2(float(Width), float(Height)));
	ImguiRenderer = FImguiRenderer::Create(Gpu->GetDeviceRef());
	ASSERT_NE(ImguiRenderer, nullptr);
	ASSERT_TRUE(ImguiRenderer->BuildFonts());

	const FViewBasis Basis = MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0), 1.0471976f,
	                                       glm::vec2(float(Width), float(Height)));
	FGizmo Gizmo;
	FGizmoTransform Selected;
	Selected.Position = glm::vec3(0.0f, 0.0f, 0.0f);
	const ImDrawData* DrawData = Imgui->RunFrame(
	    [&]() { DrawGizmoHandles(ImGui::GetForegroundDrawList(), Gizmo, Basis, ImVec2(0, 0), Selected, -1, 60.0f); });
	// The null clear colour keeps what the target holds, so the gizmo is laid over the cube
	// rendered before it.
	ASSERT_TRUE(ImguiRenderer->Render(DrawData, Target->GetFrameTarget().Framebuffer, nullptr));
	std::vector<std::uint8_t> Pixels;
	ASSERT_TRUE(Target->ReadPixels(Pixels));

	// The handle size must be the 60 passed to DrawGizmoHandles above, or the points sampled below
	// slide along or off the drawn handles.
	const float Length = FGizmo::GetHandleLength(Basis, Selected.Position, 60.0f);
	glm::vec2 Centre(0.0f);
	glm::vec2 XEnd(0.0f);
	glm::vec2 YEnd(0.0f);
	ASSERT_TRUE(ProjectToViewport(Basis, Selected.Position, Centre));
	ASSERT_TRUE(ProjectToViewport(Basis, Selected.Position + glm::vec3(Length, 0, 0), XEnd));
	ASSERT_TRUE(ProjectToViewport(Basis, Selected.Position + glm::vec3(0, Length, 0), YEnd));
	const FRgba Red = {237, 76, 84, 255};
	const FRgba Green = {120, 214, 76, 255};
	// Halfway along a handle the sample is clear of both the centre dot and the handle's end.
	const glm::vec2 AlongX = (Centre + XEnd) * 0.5f;
	const glm::vec2 AlongY = (Centre + YEnd) * 0.5f;
	EXPECT_LE(NearestInNeighbourhood(Pixels, int(AlongX.x), int(AlongX.y), Red), 12)
	    << "the x handle runs right of the centre";
	EXPECT_LE(NearestInNeighbourhood(Pixels, int(AlongY.x), int(AlongY.y), Green), 12)
	    << "the y handle runs up from the centre";
	// The cube's front face reaches only about 18 pixels to each side of the centre, so 40 pixels
	// left is plain background, where a handle drawn in the wrong direction would show.
	EXPECT_GT(NearestInNeighbourhood(Pixels, int(Centre.x) - 40, int(Centre.y), Red), 60)
	    << "nothing red left of the centre";
	EXPECT_LE(NearestInNeighbourhood(Pixels, int(Centre.x), int(Centre.y), {255, 255, 255, 255}), 30)
	    << "the white centre dot over the cube";
}

TEST_F(ViewportTargetGpu, ThePanelsTargetFollowsItsSizeAndShowsTheSelectionsGizmoOverTheScene)
{
	Target = std::make_unique<FViewportTarget>(&Gpu->GetDevice());
	Models = FModelRenderer::Create(&Gpu->GetDevice(), Content.Get());
	ASSERT_NE(Models, nullptr);
	Imgui = std::make_unique<FImguiFixture>(ImVec2(float(Width), float(Height)));
	ImguiRenderer = FImguiRenderer::Create(Gpu->GetDeviceRef());
	ASSERT_NE(ImguiRenderer, nullptr);
	ASSERT_TRUE(ImguiRenderer->BuildFonts());

	FEditorSession Session;
	FEditorCamera Camera;
	Camera.SetLookAt(glm::vec3(0, 0, 5), glm::vec3(0.0f));
	// Nothing below selects the cube, so the gizmo check relies on CreateCube leaving it selected.
	const FEntity Cube = Session.CreateCube().Value;
	FEditorViewport Viewport(Session, Camera, MakeModelBoundsLookup(*Models));
	ImVec2 WindowSize{static_cast<float>(Width), static_cast<float>(Height)};
	// A second image plays the window: the scene goes into Target, the panel shows Target as a
	// picture, and the panel itself is drawn into Screen, which is the one read back.
	FOffscreenTarget Screen;
	ASSERT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Screen, Width, Height));
	std::vector<std::uint8_t> Pixels;
	// The editor's frame: resize to last frame's request, render the scene, draw the panel.
	const auto Frame = [&]()
	{
		// On the first frame the panel hasn't been drawn yet, so there is no requested size and
		// the scene is left out. Draw is then told that there is no picture to show.
		if (Viewport.RequestedWidth != 0 && Viewport.RequestedHeight != 0)
		{
			ASSERT_TRUE(Target->Resize(Viewport.RequestedWidth, Viewport.RequestedHeight));
			FCamera View;
			Camera.ApplyTo(View);
			FModelInstance Instance;
			Instance.ModelIndex = Models->ResolveModel("builtin:cube");
			FEnvironmentSettings Environment;
			Environment.bShowBackground = false;
			const std::vector<FModelInstance> Instances = {Instance};
			ASSERT_TRUE(Models->Render(Target->GetFrameTarget(), View, Instances, GetDefaultMainLight(), Environment,
			                           FRenderSettings{}));
		}
		const ImDrawData* DrawData = Imgui->RunFrame(
		    [&]()
		    {
			    ImGui::SetNextWindowPos(ImVec2(0, 0));
			    // WindowSize is captured by reference, so assigning it between frames resizes the
			    // panel.
			    ImGui::SetNextWindowSize(WindowSize);
			    Viewport.Draw(FImguiRenderer::MakeTextureId(Target->GetColorTexture()),
			                  Target->GetColorTexture() != nullptr);
		    });
		const FGpuColor Black = {0.0f, 0.0f, 0.0f, 1.0f};
		ASSERT_TRUE(ImguiRenderer->Render(DrawData, Screen.Framebuffer.get(), &Black));
	};
	// The first frame only gets the panel to ask for a size, the second is the first to render the
	// scene at it, and the third runs with the request already met.
	Frame();
	Frame();
	Frame();
	EXPECT_EQ(Target->GetWidth(), Viewport.RequestedWidth);
	EXPECT_EQ(Target->GetHeight(), Viewport.RequestedHeight);
	const std::uint32_t FirstWidth = Target->GetWidth();

	TResult<std::vector<std::uint8_t>> Read = ReadOffscreenPixels(Gpu->GetDevice(), Screen);
	ASSERT_TRUE(Read) << Read.Error;
	Pixels = std::move(Read.Value);
	const float Length = FGizmo::GetHandleLength(Viewport.Basis, glm::vec3(0.0f), GizmoHandlePixels);
	glm::vec2 Centre(0.0f);
	glm::vec2 XEnd(0.0f);
	ASSERT_TRUE(ProjectToViewport(Viewport.Basis, glm::vec3(0.0f), Centre));
	ASSERT_TRUE(ProjectToViewport(Viewport.Basis, glm::vec3(Length, 0, 0), XEnd));
	// Projection gives points relative to the panel's image, while Screen is read in window
	// pixels, so the image's top left corner has to be added.
	const glm::vec2 Origin(Viewport.ImageMin.x, Viewport.ImageMin.y);
	const glm::vec2 AlongX = Origin + (Centre + XEnd) * 0.5f;
	EXPECT_LE(NearestInNeighbourhood(Pixels, int(AlongX.x), int(AlongX.y), {237, 76, 84, 255}), 12)
	    << "the panel's x handle lies where the selected cube's position projects";
	const glm::vec2 OutlineCorner = Origin + Centre;
	// Eight pixels left and down from the centre avoids the handles, which run right and up, while
	// staying on the cube. The other sample lies just inside the image's corner, on the
	// background.
	EXPECT_GT(GetColourDistance(PixelAt(Pixels, Width, int(OutlineCorner.x) - 8, int(OutlineCorner.y) + 8),
	                            PixelAt(Pixels, Width, int(Origin.x) + 2, int(Origin.y) + 2)),
	          10)
	    << "the rendered cube shows through the image beside the gizmo centre";
	(void)Cube;

	WindowSize = ImVec2(float(Width) - 60.0f, float(Height) - 40.0f);
	// The first frame still renders at the old size and draws the smaller panel, which makes the
	// new request; the second resizes the target to it.
	Frame();
	Frame();
	EXPECT_EQ(Target->GetWidth(), FirstWidth - 60u) << "the target follows the panel one frame later";
	EXPECT_EQ(Target->GetHeight(), Viewport.RequestedHeight);
}

// A marker's line, one quad of the atlas's strip, lands on the pixels ImGui's anti-aliased line
// of that width would, with the same fall of alpha across its fringes: steep, shallow, upright and
// level, translucent and opaque, long and a few pixels short, and of no length.
TEST_F(ViewportTargetGpu, MarkerLinesLandAsImGuisAntiAliasedLinesDo)
{
	// A fatal assertion inside a helper returns from that helper only, so the test has to stop
	// here itself before it uses a renderer that was never made.
	ASSERT_NO_FATAL_FAILURE(StartMarkerDrawing());

	struct FLine
	{
		ImVec2 A;
		ImVec2 B;
		ImU32 Color = 0;
	};
	const std::vector<FLine> Lines = {
	    {ImVec2(10.3f, 20.7f), ImVec2(240.2f, 31.1f), IM_COL32(80, 200, 220, 110)},
	    {ImVec2(30.0f, 180.0f), ImVec2(200.0f, 15.5f), IM_COL32(255, 170, 80, 255)},
	    {ImVec2(128.25f, 10.0f), ImVec2(128.25f, 180.0f), IM_COL32(150, 220, 150, 200)},
	    {ImVec2(5.0f, 100.0f), ImVec2(250.0f, 100.0f), IM_COL32(255, 214, 90, 255)},
	    {ImVec2(60.6f, 150.2f), ImVec2(63.1f, 152.9f), IM_COL32(200, 160, 240, 255)},
	    {ImVec2(90.0f, 60.0f), ImVec2(90.0f, 60.0f), IM_COL32(255, 255, 255, 255)},
	};
	const auto Draw = [&](bool bStrip)
	{
		ImDrawList* List = ImGui::GetForegroundDrawList();
		for (const FLine& Line : Lines)
		{
			if (bStrip)
			{
				DrawMarkerLine(List, Line.A, Line.B, Line.Color);
			}
			else
			{
				// Given the same thickness as the marker lines, so only the way of drawing
				// differs.
				List->AddLine(Line.A, Line.B, Line.Color, MarkerLineThickness);
			}
		}
	};
	// ImGui's own lines are the reference frame, so Lit counts the channels they change.
	const FPixelComparison Compared = CompareMarkerDrawing([&]() { Draw(false); }, [&]() { Draw(true); });
	// Guards the next check, because two empty frames would match perfectly.
	EXPECT_GT(Compared.Lit, 1000) << "the lines cover pixels";
	// A tolerance of 2 steps out of 255 leaves room for rounding but not for a line shifted by
	// part of a pixel.
	EXPECT_LE(Compared.Largest, 2) << "each pixel as ImGui's line leaves it, at worst pixel " << Compared.Worst.x
	                               << ", " << Compared.Worst.y;
}

// A badge drawn from its picture, one square of the atlas on whole blocks of four pixels, lands as
// the shapes it was painted from would, wherever between pixels its centre falls.
TEST_F(ViewportTargetGpu, BadgePicturesLandAsTheirShapesWould)
{
	ASSERT_NO_FATAL_FAILURE(StartMarkerDrawing());
	const FViewBasis Basis = MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0), 1.0471976f,
	                                       glm::vec2(float(Width), float(Height)));
	std::vector<FEditorMarker> Markers;
	// The positions project to different fractions of a pixel: x = -1.7 lands near 71.47 and x =
	// 0.021 near 128.70. A picture that matched only at whole pixels would be caught.
	for (const glm::vec3& Position : {glm::vec3(-1.7f, 0.63f, 0.0f), glm::vec3(0.021f, -0.4f, 0.0f),
	                                  glm::vec3(1.55f, 0.9f, 0.0f), glm::vec3(1.1f, -1.2f, 0.0f)})
	{
		FEditorMarker Marker;
		Marker.Entity = FEntity{std::uint32_t(Markers.size() + 1), 0};
		// Markers.size() is the index of the marker being made, so the kinds alternate, starting
		// with the audio source.
		Marker.Kind = Markers.size() % 2 == 0 ? EEditorMarkerKind::AudioSource : EEditorMarkerKind::Camera;
		Marker.Position = Position;
		Markers.push_back(Marker);
	}
	const auto Draw = [&](bool bPicture)
	{
		for (const FEditorMarker& Marker : Markers)
		{
			glm::vec2 Point(0.0f);
			ASSERT_TRUE(ProjectToViewport(Basis, Marker.Position, Point));
			if (bPicture)
			{
				// This path projects the marker's position itself from Basis, while the other is
				// handed the projected point, so the comparison covers the placement as well as
				// the picture.
				DrawEditorMarker(ImGui::GetForegroundDrawList(), Marker, Basis, ImVec2(0, 0), false, FViewportShow{},
				                 true, false);
			}
			else
			{
				DrawMarkerBadge(ImGui::GetForegroundDrawList(), Marker.Kind, ImVec2(Point.x, Point.y), 1.0f, false);
			}
		}
	};
	const FPixelComparison Compared = CompareMarkerDrawing([&]() { Draw(false); }, [&]() { Draw(true); });
	// Asks for 500 changed channels for each of the four badges on average.
	EXPECT_GT(Compared.Lit, 4 * 500) << "the badges cover pixels";
	// The picture was painted at twice the pixels and is filtered down, so its icon and edges part
	// from shapes drawn at once by about 9.5 a changed channel; drawn half a pixel off, by 14.
	EXPECT_LE(Compared.Mean, 11.0) << "the picture stands where its shapes would";
}
