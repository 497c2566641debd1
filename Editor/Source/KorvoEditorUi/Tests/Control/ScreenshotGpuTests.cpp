/*
 * Runs screenshot requests from JSON command to written file on a real headless GPU. The
 * dispatcher hands each command to the app API, which queues it; the fixture then takes the
 * requests off the queue, renders and completes them, and collects the JSON replies. The tests
 * compare those replies with the files on disk, for successful and for failed writes.
 */
#include "KorvoEditorUi/Control/EditorAppApi.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/Base64Text.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/ViewportTarget.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/FileSizeLimit.h"
#include "KorvoTest/TempFolder.h"
#include "Support/TestRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& Path)
{
	std::ifstream File(Path, std::ios::binary);
	// The empty braces are the end-of-stream iterator. A file that cannot be opened yields an
	// empty vector.
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(File), {});
}

class ScreenshotGpu : public ::testing::Test
{
protected:
	void SetUp() override
	{
		OpenTestRenderer(Folder.Get() / "Content", Gpu, Renderer);
		// Without a renderer Target and App stay null. TearDown runs even so, which is why it
		// tests Gpu before using it.
		if (!Renderer)
		{
			return;
		}
		Target = std::make_unique<FViewportTarget>(&Gpu->GetDevice());
		FModelInstance Cube;
		Cube.ModelIndex = Renderer->ResolveModel("builtin:cube");
		Instances = {Cube};
		App = std::make_unique<FEditorAppApi>(Dispatcher, Session, Settings, "0.1.0", Folder.Get() / "Screenshots");
	}

	void TearDown() override
	{
		if (Gpu)
		{
			// The GPU has to finish its work before the renderer and target are destroyed, and
			// both go before the device that Target points to.
			Gpu->GetDevice().WaitForIdle();
		}
		Renderer.reset();
		Target.reset();
		Gpu.reset();
	}

	// Sends the request, completes every queued screenshot as the entry does after a frame,
	// and returns the replies in order.
	std::vector<FOrderedJson> Shoot(const std::vector<std::string>& ParamsList)
	{
		std::vector<FOrderedJson> Replies;
		for (const std::string& Params : ParamsList)
		{
			// Params is pasted in as raw JSON. The callback refers to the local Replies, so the
			// loop below must answer every queued request before this method returns.
			Dispatcher.Handle(R"({"id":1,"cmd":"screenshot","params":)" + Params + "}",
			                  [&Replies](std::string Text) { Replies.push_back(FOrderedJson::parse(Text)); });
		}
		FScreenshotRequest Request;
		FEnvironmentSettings Environment;
		while (App->TakeScreenshotRequest(Request))
		{
			CompleteScreenshot(Request, *Target, *Renderer, FCamera{}, Instances, GetDefaultMainLight(), Environment,
			                   Settings);
		}
		return Replies;
	}

	FTempFolder Folder;
	FEditorSession Session;
	FRenderSettings Settings;
	FApiDispatcher Dispatcher;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FViewportTarget> Target;
	std::unique_ptr<FModelRenderer> Renderer;
	std::vector<FModelInstance> Instances;
	// Declared last, so it is destroyed before the dispatcher, session and settings it was built
	// with.
	std::unique_ptr<FEditorAppApi> App;
};
} // namespace

TEST_F(ScreenshotGpu, DefaultScreenshotsAreNumberedPngFilesOfTheRequestedSize)
{
	const std::filesystem::path Wide = Folder.Get() / "shots" / "tall.png";
	// The middle request names its own path and so uses up no number: the third one becomes
	// screenshot_2. Nothing here creates the shots folder, so the write has to.
	const std::vector<FOrderedJson> Replies =
	    Shoot({"{}", R"({"width":16,"height":4096,"base64":true,"path":")" + Wide.string() + R"("})", "{}"});
	ASSERT_EQ(Replies.size(), 3u);
	const std::filesystem::path First = Folder.Get() / "Screenshots" / "screenshot_1.png";
	// Comparing the whole text also fixes the key order and shows that png_base64 is absent unless
	// asked for.
	EXPECT_EQ(Replies[0].dump(),
	          R"({"id":1,"ok":true,"result":{"path":")" + First.string() + R"(","width":1280,"height":720}})");
	EXPECT_EQ(Replies[2]["result"]["path"], (Folder.Get() / "Screenshots" / "screenshot_2.png").string());

	const std::vector<std::uint8_t> Bytes = ReadBytes(First);
	// Stored pixels are not compressed, so the size is the same whatever the scene shows.
	EXPECT_EQ(Bytes.size(), 3687468u);
	FImageLimits Limits;
	const TResult<FDecodedImage> Decoded = DecodeImage(Bytes, Limits);
	ASSERT_TRUE(Decoded) << Decoded.Error;
	EXPECT_EQ(Decoded.Value.Width, 1280u);
	EXPECT_EQ(Decoded.Value.Height, 720u);
	// The cube in the middle differs from the cleared corner: the scene was drawn.
	const auto Pixel = [&Decoded](std::uint32_t X, std::uint32_t Y)
	{
		// Four bytes per pixel, of which the first three are compared and alpha is left out. Pixel
		// (640, 360) starts at (360 * 1280 + 640) * 4 = 1845760.
		return std::vector<std::uint8_t>(Decoded.Value.Pixels.begin() + (Y * 1280 + X) * 4,
		                                 Decoded.Value.Pixels.begin() + (Y * 1280 + X) * 4 + 3);
	};
	EXPECT_NE(Pixel(640, 360), Pixel(2, 2));

	const FOrderedJson& Tall = Replies[1]["result"];
	EXPECT_EQ(Tall["width"], 16);
	EXPECT_EQ(Tall["height"], 4096);
	std::vector<std::uint8_t> FromText;
	ASSERT_TRUE(DecodeBase64Text(Tall["png_base64"].get<std::string>(), FromText));
	EXPECT_TRUE(FromText == ReadBytes(Wide)) << "the Base64 text is the written file";
}

TEST_F(ScreenshotGpu, FailedWriteKeepsTheOldFileAndNamesThePathAsSent)
{
	const std::filesystem::path Kept = Folder.Get() / "kept.png";
	Folder.Write("kept.png", "old picture");
	{
		// A full disk: the picture cannot be written whole.
		FFileSizeLimit Limit(64);
		const std::vector<FOrderedJson> Full = Shoot({R"({"path":")" + Kept.string() + R"("})"});
		ASSERT_EQ(Full.size(), 1u);
		EXPECT_EQ(Full[0]["error"], "Cannot write " + Kept.string());
	}
	EXPECT_EQ(ReadBytes(Kept), std::vector<std::uint8_t>({'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
	Folder.Write("plain", "a file, not a folder");
	// The parent of x.png is a regular file, so no folder can be made there and the write must
	// fail.
	const std::string Blocked = (Folder.Get() / "plain" / "x.png").string();
	const std::vector<FOrderedJson> Replies = Shoot({R"({"path":")" + Blocked + R"("})", "{}"});
	ASSERT_EQ(Replies.size(), 2u);
	EXPECT_EQ(Replies[0]["error"], "Cannot write " + Blocked);
	EXPECT_EQ(Replies[1]["ok"], true) << "a failure answers only its own request";

	// The working directory belongs to the whole process, so it is put back right after the shot,
	// before the checks and before the temporary folder goes away.
	const std::filesystem::path Previous = std::filesystem::current_path();
	std::filesystem::current_path(Folder.Get());
	const std::vector<FOrderedJson> Relative = Shoot({R"({"path":"./rel/a.png","width":32,"height":32})"});
	std::filesystem::current_path(Previous);
	// The reply joins the working directory and the path as sent without normalising it, so the
	// "./" stays in the middle.
	EXPECT_EQ(Relative.at(0)["result"]["path"], (Folder.Get() / "./rel/a.png").string());
	EXPECT_TRUE(std::filesystem::is_regular_file(Folder.Get() / "rel" / "a.png"));
}
