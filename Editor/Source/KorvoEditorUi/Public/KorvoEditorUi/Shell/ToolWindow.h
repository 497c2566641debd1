#pragma once

// A small single-window tool of the editor program (the exporter, the project settings): a window,
// the Vulkan renderer, an ImGui context with the editor's theme and font, and one drawing callback
// per frame until the window is closed. No dock space, no layout file, no menu bar of its own.
// Everything runs on the main thread.

#include <functional>
#include <memory>
#include <string>

class FWindow;
class FVulkanRenderer;
class FImguiRenderer;
struct ImGuiContext;

using FToolWindowDraw = std::function<void()>;

// Framebuffer pixels per window unit: FramebufferWidth / WindowWidth, 1 when either is not positive.
float ComputeToolWindowFontScale(int FramebufferWidth, int WindowWidth);

class FToolWindow
{
public:
	// Starts the renderer and the user interface on Window; null (Window destroyed) after logging
	// the step that failed under "Editor".
	static std::unique_ptr<FToolWindow> Create(std::unique_ptr<FWindow> Window);
	// Tears down in order: ImGui renderer, platform back end, ImGui context, Vulkan renderer, window.
	~FToolWindow();
	FToolWindow(const FToolWindow&) = delete;
	FToolWindow& operator=(const FToolWindow&) = delete;

	// One frame: events, the ImGui frame around Draw, then drawing and presenting, or a wait of at
	// most 16 ms for events when no image can be had (a minimised window). False once the window
	// can no longer be drawn (the GPU or surface was lost, or the interface failed to draw for a
	// second of frames in a row): logged, and the tool should end with a failure.
	bool RunFrame(const FToolWindowDraw& Draw);
	bool ShouldClose() const;

	FWindow& GetWindow() const { return *Window; }
	float GetFontScale() const { return FontScale; }
	ImGuiContext* GetContext() const { return Context; }

private:
	FToolWindow() = default;

	std::unique_ptr<FWindow> Window;
	std::unique_ptr<FVulkanRenderer> Renderer;
	ImGuiContext* Context = nullptr;
	bool bPlatformStarted = false;
	std::unique_ptr<FImguiRenderer> ImguiRenderer;
	float FontScale = 1.0f;
	int FailedFrames = 0;
};

// The whole life of a tool window: 0 when the user closed it, 1 when it could not start or could
// no longer be drawn. Width and Height are screen units; both must be positive.
int RunToolWindow(const std::string& Title, int Width, int Height, const FToolWindowDraw& Draw);

// Begins the tool's one ImGui window over the main viewport's whole work area, without title bar,
// moving, resizing or saved settings. True when it is visible; call ImGui::End either way.
bool BeginToolWindowContent(const char* Name);
