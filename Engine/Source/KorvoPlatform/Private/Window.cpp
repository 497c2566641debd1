/*
 * Wraps one GLFW window and ties its lifetime to the shared GLFW count. Create acquires GLFW
 * before the window exists and the destructor releases it after the window is gone, so a live
 * FWindow holds one count. The other methods forward to GLFW, passing Vulkan handles as void
 * pointers and the VkResult as an integer.
 */
#include "KorvoPlatform/Window.h"

#include "GlfwLifetime.h"
#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"
#include "KorvoPlatform/ApplicationIcon.h"

// Vulkan first, so GLFW declares its surface function.
#include <vulkan/vulkan.h>

#include <GLFW/glfw3.h>
#include <fmt/format.h>

std::unique_ptr<FWindow> FWindow::Create(const FWindowDesc& Desc)
{
	CORE_CHECK(Desc.Width > 0 && Desc.Height > 0, "Invalid window size {}x{}", Desc.Width, Desc.Height);
	if (!AcquireGlfw())
	{
		return nullptr;
	}
	// Hints only affect windows created after them. Without GLFW_NO_API the window would get an
	// OpenGL context, and GLFW could not make a Vulkan surface for it.
	glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
	glfwWindowHint(GLFW_RESIZABLE, Desc.bResizable ? GLFW_TRUE : GLFW_FALSE);
	GLFWwindow* Handle = glfwCreateWindow(Desc.Width, Desc.Height, Desc.Title.c_str(), nullptr, nullptr);
	if (Handle == nullptr)
	{
		// No FWindow exists whose destructor could give the count back.
		ReleaseGlfw();
		return nullptr;
	}
	ApplyApplicationIcon(Handle);
	FLog::Write(ELogVerbosity::Info, "Platform",
	            fmt::format("Created window '{}' {}x{}", Desc.Title, Desc.Width, Desc.Height));
	return std::unique_ptr<FWindow>(new FWindow(Handle));
}

FWindow::~FWindow()
{
	// The window goes first, because the release may be the last one and terminate GLFW.
	glfwDestroyWindow(Window);
	ReleaseGlfw();
}

bool FWindow::ShouldClose() const
{
	return glfwWindowShouldClose(Window) == GLFW_TRUE;
}

void FWindow::RequestClose()
{
	glfwSetWindowShouldClose(Window, GLFW_TRUE);
}

void FWindow::GetFramebufferSize(int& OutWidth, int& OutHeight) const
{
	glfwGetFramebufferSize(Window, &OutWidth, &OutHeight);
}

std::vector<std::string> FWindow::GetRequiredVulkanInstanceExtensions() const
{
	std::uint32_t Count = 0;
	const char** Names = glfwGetRequiredInstanceExtensions(&Count);
	std::vector<std::string> Extensions;
	if (Names == nullptr)
	{
		return Extensions;
	}
	// Copies the names, since GLFW owns the returned array.
	Extensions.assign(Names, Names + Count);
	return Extensions;
}

std::int32_t FWindow::CreateVulkanSurface(void* Instance, void*& OutSurface) const
{
	VkSurfaceKHR Surface = VK_NULL_HANDLE;
	const VkResult Result = glfwCreateWindowSurface(static_cast<VkInstance>(Instance), Window, nullptr, &Surface);
	OutSurface = Result == VK_SUCCESS ? reinterpret_cast<void*>(Surface) : nullptr;
	return static_cast<std::int32_t>(Result);
}

void FWindow::PollEvents()
{
	glfwPollEvents();
}

void FWindow::WaitEventsTimeout(double Seconds)
{
	glfwWaitEventsTimeout(Seconds);
}

double FWindow::GetTimeSeconds()
{
	return glfwGetTime();
}
