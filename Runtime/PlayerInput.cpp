#include "PlayerInput.h"

#include "KorvoCore/Log.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoPlatform/Window.h"
#include "KorvoRHI/UiRenderer.h"
#include "KorvoRHI/VulkanRenderer.h"
#include "KorvoScripting/InputState.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"

#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
const std::array<std::pair<EInputKey, int>, 17> Keys = {{
    {EInputKey::Up, GLFW_KEY_UP},
    {EInputKey::Down, GLFW_KEY_DOWN},
    {EInputKey::Left, GLFW_KEY_LEFT},
    {EInputKey::Right, GLFW_KEY_RIGHT},
    {EInputKey::W, GLFW_KEY_W},
    {EInputKey::A, GLFW_KEY_A},
    {EInputKey::S, GLFW_KEY_S},
    {EInputKey::D, GLFW_KEY_D},
    {EInputKey::Q, GLFW_KEY_Q},
    {EInputKey::E, GLFW_KEY_E},
    {EInputKey::R, GLFW_KEY_R},
    {EInputKey::F, GLFW_KEY_F},
    {EInputKey::Space, GLFW_KEY_SPACE},
    {EInputKey::LeftShift, GLFW_KEY_LEFT_SHIFT},
    {EInputKey::LeftControl, GLFW_KEY_LEFT_CONTROL},
    {EInputKey::Enter, GLFW_KEY_ENTER},
    {EInputKey::Escape, GLFW_KEY_ESCAPE},
}};

bool IsKeyHeld(GLFWwindow* Window, int Key)
{
	return glfwGetKey(Window, Key) == GLFW_PRESS;
}
} // namespace

void PollInput(GLFWwindow* Window, FInputState& Input)
{
	for (const auto& [Key, Code] : Keys)
	{
		Input.SetDown(Key, IsKeyHeld(Window, Code));
	}
}

void PollPointerAndGamepad(const FWindow& Window, FMouseMotionTracker& Tracker, FInputState& Input)
{
	GLFWwindow* Native = Window.GetNativeHandle();
	for (int Button = 0; Button < 3; ++Button)
	{
		Input.SetDown(static_cast<EInputKey>(static_cast<int>(EInputKey::MouseLeft) + Button),
		              glfwGetMouseButton(Native, Button) == GLFW_PRESS);
	}
	float DeltaX = 0.0f;
	float DeltaY = 0.0f;
	Tracker.Update(Window, DeltaX, DeltaY);
	Input.AddMouseMotion(DeltaX, DeltaY);
	FGamepadReading Reading;
	PollGamepad(Reading);
	Input.SetGamepad(Reading);
}

void UpdateUi(const FWindow& Window, FUiSystem& Ui)
{
	GLFWwindow* Native = Window.GetNativeHandle();
	int WindowWidth = 0;
	int WindowHeight = 0;
	int FramebufferWidth = 0;
	int FramebufferHeight = 0;
	glfwGetWindowSize(Native, &WindowWidth, &WindowHeight);
	glfwGetFramebufferSize(Native, &FramebufferWidth, &FramebufferHeight);
	if (WindowWidth <= 0 || WindowHeight <= 0 || FramebufferWidth <= 0 || FramebufferHeight <= 0)
	{
		return;
	}
	FUiInput Input;
	if (!IsCursorLocked(Window) && glfwGetWindowAttrib(Native, GLFW_HOVERED) == 1)
	{
		double CursorX = 0.0;
		double CursorY = 0.0;
		glfwGetCursorPos(Native, &CursorX, &CursorY);
		// Cursor coordinates are window units; screens lay out in framebuffer pixels.
		Input.HasPointer = true;
		Input.Pointer.x = static_cast<float>(CursorX * FramebufferWidth / WindowWidth);
		Input.Pointer.y = static_cast<float>(CursorY * FramebufferHeight / WindowHeight);
	}
	Input.PointerDown = glfwGetMouseButton(Native, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
	Input.Up = IsKeyHeld(Native, GLFW_KEY_UP);
	Input.Down = IsKeyHeld(Native, GLFW_KEY_DOWN);
	Input.Left = IsKeyHeld(Native, GLFW_KEY_LEFT);
	Input.Right = IsKeyHeld(Native, GLFW_KEY_RIGHT);
	Input.Confirm = IsKeyHeld(Native, GLFW_KEY_ENTER) || IsKeyHeld(Native, GLFW_KEY_SPACE);
	FGamepadReading Gamepad;
	PollGamepad(Gamepad);
	AddUiGamepad(Input, Gamepad);
	Ui.Update(Input, glm::vec2(static_cast<float>(FramebufferWidth), static_cast<float>(FramebufferHeight)), -1.0f);
}

void DrawUi(const FUiSystem& Ui, FUiRenderer& Renderer, const FFrameTarget& Target)
{
	static bool bReportedFailure = false;
	const FUiDrawList List =
	    Ui.BuildDrawList(glm::vec2(static_cast<float>(Target.Width), static_cast<float>(Target.Height)), Renderer);
	if (!Renderer.Render(List, Target.Framebuffer) && !bReportedFailure)
	{
		bReportedFailure = true;
		FLog::Write(ELogVerbosity::Error, "Runtime", "Drawing the user interface failed");
	}
	Renderer.EndFrame();
}

bool WasDisplayToggleRequested(GLFWwindow* Window)
{
	static bool bWasDown = false;
	const bool bAlt = IsKeyHeld(Window, GLFW_KEY_LEFT_ALT) || IsKeyHeld(Window, GLFW_KEY_RIGHT_ALT);
	const bool bControl = IsKeyHeld(Window, GLFW_KEY_LEFT_CONTROL) || IsKeyHeld(Window, GLFW_KEY_RIGHT_CONTROL);
	const bool bSuper = IsKeyHeld(Window, GLFW_KEY_LEFT_SUPER) || IsKeyHeld(Window, GLFW_KEY_RIGHT_SUPER);
	const bool bPressed = IsKeyHeld(Window, GLFW_KEY_F11) ||
	                      (bAlt && (IsKeyHeld(Window, GLFW_KEY_ENTER) || IsKeyHeld(Window, GLFW_KEY_KP_ENTER))) ||
	                      (bControl && bSuper && IsKeyHeld(Window, GLFW_KEY_F));
	const bool bRequested = bPressed && !bWasDown;
	bWasDown = bPressed;
	return bRequested;
}

int LoadUiScreens(FUiSystem& Ui, const std::filesystem::path& ContentFolder)
{
	std::vector<std::filesystem::path> Files;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(ContentFolder / "UI", Error);
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
	{
		std::error_code TypeError;
		if (Walk->is_regular_file(TypeError) && Walk->path().extension() == ".kui")
		{
			Files.push_back(Walk->path());
		}
	}
	std::sort(Files.begin(), Files.end());
	int Added = 0;
	for (const std::filesystem::path& File : Files)
	{
		std::ifstream Stream(File, std::ios::binary);
		const std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
		TResult<FUiDocument> Document = ParseUiDocument(Text);
		if (!Document)
		{
			FLog::Write(ELogVerbosity::Error, "Runtime",
			            fmt::format("The screen '{}' is not valid: {}", File.native(), Document.Error));
			continue;
		}
		if (const FStatus Status = Ui.AddScreen(std::move(Document.Value)); !Status)
		{
			FLog::Write(ELogVerbosity::Error, "Runtime",
			            fmt::format("The screen '{}' cannot be added: {}", File.native(), Status.Error));
			continue;
		}
		++Added;
	}
	return Added;
}
