#pragma once

// The one desktop window a program renders into: a GLFW window without a client API (the
// renderer draws through a Vulkan surface). GLFW stays initialised while any window lives:
// the first window starts it, the last one ends it. GLFW errors become log lines, each
// distinct one once. Everything here runs on the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

struct FWindowDesc
{
	std::string Title = "KORVO";
	std::int32_t Width = 1280; // screen coordinates; must be > 0
	std::int32_t Height = 720; // screen coordinates; must be > 0
	bool bResizable = true;
};

class FWindow
{
public:
	// A width or height of 0 or less is a programming error (fatal check): callers that take
	// sizes from files clamp them first. Null when GLFW cannot start or the window cannot be
	// made; GLFW's reason is in the log.
	static std::unique_ptr<FWindow> Create(const FWindowDesc& Desc);

	~FWindow();
	FWindow(const FWindow&) = delete;
	FWindow& operator=(const FWindow&) = delete;

	bool ShouldClose() const;
	void RequestClose();

	// Drawable size in pixels; differs from the requested size on high-density displays.
	void GetFramebufferSize(int& OutWidth, int& OutHeight) const;

	GLFWwindow* GetNativeHandle() const { return Window; }

	// In GLFW's order; empty when GLFW has no Vulkan support.
	std::vector<std::string> GetRequiredVulkanInstanceExtensions() const;

	// Instance is a VkInstance, OutSurface receives the VkSurfaceKHR (null on failure).
	// Returns the VkResult unchanged; 0 is success.
	std::int32_t CreateVulkanSurface(void* Instance, void*& OutSurface) const;

	static void PollEvents();
	static void WaitEventsTimeout(double Seconds);

	// Seconds since GLFW was initialised.
	static double GetTimeSeconds();

private:
	explicit FWindow(GLFWwindow* InWindow) : Window(InWindow) {}

	GLFWwindow* Window = nullptr;
};
