/*
 * Runs a window of its own with a separate ImGui context and Vulkan renderer. RunToolWindow
 * creates the window, hands it to FToolWindow::Create and repeats RunFrame until the window is
 * closed or a frame reports failure. Each frame polls events, lets the caller's Draw build the
 * interface, and then renders it. The destructor takes down whatever Create managed to set up.
 */
#include "KorvoEditorUi/Shell/ToolWindow.h"

#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/ImguiPlatform.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"

#include "KorvoCore/Log.h"
#include "KorvoPlatform/Window.h"
#include "KorvoRHI/FrameTarget.h"
#include "KorvoRHI/VulkanRenderer.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace
{
// About a second of frames: a pipeline or buffer that cannot be made by then will not be.
constexpr int MaxFailedFramesInARow = 60;
// About one frame at 60 Hz. Waiting this long when there is no image to draw to keeps the loop
// from spinning.
constexpr double NoImageWaitSeconds = 0.016;
const FGpuColor ClearColor = {0.055f, 0.06f, 0.075f, 1.0f};

void LogError(const char* Message)
{
	FLog::Write(ELogVerbosity::Error, "Editor", Message);
}
} // namespace

// Gives framebuffer pixels per window unit: 2560 over 1280 is 2. A size of zero or less falls back
// to 1, which also avoids a division by zero.
float ComputeToolWindowFontScale(int FramebufferWidth, int WindowWidth)
{
	if (FramebufferWidth <= 0 || WindowWidth <= 0)
	{
		return 1.0f;
	}
	return static_cast<float>(FramebufferWidth) / static_cast<float>(WindowWidth);
}

// Takes ownership of the window and returns null on failure. Each stage is stored in Tool as soon
// as it exists, so an early return lets the destructor release exactly the stages that were
// reached.
std::unique_ptr<FToolWindow> FToolWindow::Create(std::unique_ptr<FWindow> Window)
{
	if (Window == nullptr)
	{
		LogError("Failed to create window");
		return nullptr;
	}
	std::unique_ptr<FToolWindow> Tool(new FToolWindow());
	Tool->Window = std::move(Window);
	Tool->Renderer = FVulkanRenderer::Create(*Tool->Window);
	if (Tool->Renderer == nullptr)
	{
		LogError("Failed to create Vulkan renderer");
		return nullptr;
	}

	IMGUI_CHECKVERSION();
	Tool->Context = ImGui::CreateContext();
	// CreateContext leaves an already current context in place, so the new one is selected
	// explicitly before the calls below that act on the current context.
	ImGui::SetCurrentContext(Tool->Context);
	Tool->bPlatformStarted = StartImguiPlatform(Tool->Window->GetNativeHandle());
	if (!Tool->bPlatformStarted)
	{
		LogError("Failed to start the user interface");
		return nullptr;
	}
	ImGuiIO& Io = ImGui::GetIO();
	Io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
	// Tool windows remember nothing between runs.
	Io.IniFilename = nullptr;
	ApplyEditorTheme();

	int FramebufferWidth = 0;
	int FramebufferHeight = 0;
	Tool->Window->GetFramebufferSize(FramebufferWidth, FramebufferHeight);
	int WindowWidth = 0;
	int WindowHeight = 0;
	glfwGetWindowSize(Tool->Window->GetNativeHandle(), &WindowWidth, &WindowHeight);
	Tool->FontScale = ComputeToolWindowFontScale(FramebufferWidth, WindowWidth);
	LoadEditorFonts(Io, Tool->FontScale);

	Tool->ImguiRenderer = FImguiRenderer::Create(Tool->Renderer->GetDevice()->GetRef());
	if (Tool->ImguiRenderer == nullptr || !Tool->ImguiRenderer->BuildFonts())
	{
		LogError("Failed to create the user interface renderer");
		return nullptr;
	}
	return Tool;
}

FToolWindow::~FToolWindow()
{
	// The order matters: the ImGui renderer was made from Renderer's device and goes first, the
	// platform part stops while its context still exists and is current, and Renderer goes before
	// the window it was created from.
	ImguiRenderer.reset();
	if (Context != nullptr)
	{
		ImGui::SetCurrentContext(Context);
		if (bPlatformStarted)
		{
			StopImguiPlatform();
		}
		ImGui::DestroyContext(Context);
	}
	Renderer.reset();
	Window.reset();
}

bool FToolWindow::ShouldClose() const
{
	return Window->ShouldClose();
}

// Returns false when the loop must end. A frame skipped for lack of an image still returns true.
bool FToolWindow::RunFrame(const FToolWindowDraw& Draw)
{
	ImGui::SetCurrentContext(Context);
	FWindow::PollEvents();
	BeginImguiPlatformFrame();
	ImGui::NewFrame();
	if (Draw)
	{
		Draw();
	}
	// Ends the ImGui frame before a target is requested, so the early returns below never leave it
	// open for the next NewFrame.
	ImGui::Render();

	FFrameTarget Target;
	if (!Renderer->BeginFrame(Target))
	{
		if (Renderer->HasFailed())
		{
			LogError("The window can no longer be drawn: the GPU or its surface was lost");
			return false;
		}
		FWindow::WaitEventsTimeout(NoImageWaitSeconds);
		return true;
	}
	const bool bDrawn = ImguiRenderer->Render(ImGui::GetDrawData(), Target.Framebuffer, &ClearColor);
	// Pairs with the successful BeginFrame, so it runs even when the interface was not drawn.
	Renderer->EndFrame();
	if (Renderer->HasFailed())
	{
		LogError("The window can no longer be drawn: the GPU or its surface was lost");
		return false;
	}
	// Counts consecutive failures only: 59 failures and one success start again at 0, while the
	// 60th in a row closes the window. Frames without an image do not reach this line and leave
	// the count as it is.
	FailedFrames = bDrawn ? 0 : FailedFrames + 1;
	if (FailedFrames >= MaxFailedFramesInARow)
	{
		LogError("The user interface cannot be drawn, so the window is closed");
		return false;
	}
	return true;
}

// Returns 0 after a normal close and 1 when the start or a frame failed. With a bad size Window
// stays null, and Create logs the failure.
int RunToolWindow(const std::string& Title, int Width, int Height, const FToolWindowDraw& Draw)
{
	std::unique_ptr<FWindow> Window;
	// The window layer treats a non-positive size as a programming error; here it is a failed start.
	if (Width > 0 && Height > 0)
	{
		FWindowDesc Desc;
		Desc.Title = Title;
		Desc.Width = Width;
		Desc.Height = Height;
		Window = FWindow::Create(Desc);
	}
	std::unique_ptr<FToolWindow> Tool = FToolWindow::Create(std::move(Window));
	if (Tool == nullptr)
	{
		return 1;
	}
	while (!Tool->ShouldClose())
	{
		if (!Tool->RunFrame(Draw))
		{
			return 1;
		}
	}
	return 0;
}

// Fills the viewport's work area with one fixed window. The caller must call ImGui::End whatever
// this returns, as ImGui requires after every Begin.
bool BeginToolWindowContent(const char* Name)
{
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(Viewport->WorkPos);
	ImGui::SetNextWindowSize(Viewport->WorkSize);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 14));
	const ImGuiWindowFlags Flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
	                               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
	                               ImGuiWindowFlags_NoBringToFrontOnFocus;
	const bool bVisible = ImGui::Begin(Name, nullptr, Flags);
	// Begin has already taken the padding, so popping it here keeps windows opened inside the
	// content from inheriting it.
	ImGui::PopStyleVar();
	return bVisible;
}
