/*
 * Carries out one screenshot request from start to end: it sizes the target, renders the scene,
 * reads the pixels back, encodes them as PNG and writes the file. Each step needs the one before
 * it, so the first failure replies with its reason and returns. Every path through the function
 * calls Request.Reply exactly once.
 */
#include "KorvoEditorUi/Control/EditorAppApi.h"

#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Control/PngEncoder.h"
#include "KorvoEditorUi/Viewport/ViewportTarget.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/SceneRender.h"

#include <fmt/format.h>

#include <string_view>
#include <system_error>

void CompleteScreenshot(FScreenshotRequest& Request, FViewportTarget& Target, FModelRenderer& Renderer, FRegistry& Scene,
                        const FCamera& Camera, std::span<const FModelInstance> Instances, const FMainLight& Light,
                        const FEnvironmentSettings& Environment, const FRenderSettings& Settings)
{
	if (!Target.Resize(Request.Width, Request.Height))
	{
		Request.Reply(FApiResult::Failure(fmt::format("Cannot create a {}x{} image", Request.Width, Request.Height)));
		return;
	}
	SetSceneViewInputs(Scene, Renderer);
	if (!Renderer.Render(Target.GetFrameTarget(), Camera, Instances, Light, Environment, Settings))
	{
		Request.Reply(FApiResult::Failure("Rendering the screenshot failed; see the log"));
		return;
	}
	std::vector<std::uint8_t> Pixels;
	if (!Target.ReadPixels(Pixels))
	{
		Request.Reply(FApiResult::Failure("Reading back the image failed; see the log"));
		return;
	}
	// The size comes from the target, not the request, because the encoder rejects pixels whose
	// count does not match the given sides.
	const std::vector<std::uint8_t> Png = EncodePngRgba8(Target.GetWidth(), Target.GetHeight(), Pixels);
	if (Png.empty())
	{
		Request.Reply(FApiResult::Failure("Cannot encode the image"));
		return;
	}
	FFileWriteOptions Options;
	Options.ParentFolder = EParentFolder::Create;
	const std::string_view Bytes(reinterpret_cast<const char*>(Png.data()), Png.size());
	if (!WriteFileThroughTemporary(Request.Path, Bytes, Options))
	{
		Request.Reply(FApiResult::Failure("Cannot write " + Request.Path.string()));
		return;
	}
	std::error_code Error;
	// The error code overload does not throw for a path that cannot be resolved; the reply then
	// names the path as requested.
	std::filesystem::path Absolute = std::filesystem::absolute(Request.Path, Error);
	FOrderedJson Result = FOrderedJson::object();
	Result["path"] = (Error ? Request.Path : Absolute).string();
	Result["width"] = Target.GetWidth();
	Result["height"] = Target.GetHeight();
	if (Request.bBase64)
	{
		// The image text comes in addition to the file and is about a third larger than the PNG.
		Result["png_base64"] = EncodeBase64(Png);
	}
	Request.Reply(FApiResult::Success(std::move(Result)));
}
