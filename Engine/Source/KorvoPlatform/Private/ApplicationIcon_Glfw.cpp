// Linux and other GLFW systems: the decoded images become the window's own icon. A macOS
// build replaces this file with one that sets the Dock icon through Cocoa.
#include "ApplicationIconImages.h"

#include "KorvoCore/Log.h"

#include <GLFW/glfw3.h>
#include <fmt/format.h>

std::vector<FDecodedImage> DecodeApplicationIconImages(std::span<const FApplicationIconImage> Images)
{
	std::vector<FDecodedImage> Decoded;
	for (const FApplicationIconImage& Image : Images)
	{
		TResult<FDecodedImage> Result = DecodeImage(Image.Png, FImageLimits{});
		if (!Result)
		{
			FLog::Write(ELogVerbosity::Warning, "Platform",
			            fmt::format("The {}px application icon cannot be decoded: {}", Image.Size, Result.Error));
			continue;
		}
		Decoded.push_back(std::move(Result.Value));
	}
	return Decoded;
}

void ApplyApplicationIconImages(GLFWwindow* Window, std::span<const FApplicationIconImage> Images)
{
	if (Window == nullptr || Images.empty())
	{
		return;
	}
	std::vector<FDecodedImage> Decoded = DecodeApplicationIconImages(Images);
	if (Decoded.empty())
	{
		return;
	}
	std::vector<GLFWimage> GlfwImages;
	GlfwImages.reserve(Decoded.size());
	for (FDecodedImage& Image : Decoded)
	{
		GlfwImages.push_back(
		    GLFWimage{static_cast<int>(Image.Width), static_cast<int>(Image.Height), Image.Pixels.data()});
	}
	glfwSetWindowIcon(Window, static_cast<int>(GlfwImages.size()), GlfwImages.data());
}

void ApplyApplicationIcon(GLFWwindow* Window)
{
	ApplyApplicationIconImages(Window, GetApplicationIconImages());
}
