/*
 * Reads GLFW's key, button and cursor state and hands it to the scripts' input state or to the UI
 * system, then draws the UI and loads its screens. Nothing here processes window events, so each
 * poll sees the state as of the last time GLFW processed them. Two functions keep static state
 * between calls: drawing the UI remembers that a failure was logged, and the display shortcut
 * remembers whether it was held at the previous call.
 */
#include "PlayerInput.h"

#include "KorvoCore/Log.h"
#include "KorvoPlatform/GameKeys.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoPlatform/Window.h"
#include "KorvoRHI/UiRenderer.h"
#include "KorvoRHI/VulkanRenderer.h"
#include "KorvoScripting/InputState.h"
#include "KorvoUI/UiScreenFolder.h"
#include "KorvoUI/UiSystem.h"

#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <vector>

namespace
{
// PollInput casts an index of the key table straight to EInputKey, so the keyboard keys must come
// first in the enum, with Escape last among them. The build stops here when Escape's position and
// the key count disagree.
static_assert(static_cast<std::size_t>(EInputKey::Escape) + 1 == GameKeyboardKeyCount,
              "the game keys are the input keys before the mouse buttons");

bool IsKeyHeld(GLFWwindow* Window, int Key)
{
	return glfwGetKey(Window, Key) == GLFW_PRESS;
}
} // namespace

void PollInput(GLFWwindow* Window, FInputState& Input)
{
	for (std::size_t Index = 0; Index < GameKeyCodes.size(); ++Index)
	{
		Input.SetDown(static_cast<EInputKey>(Index), IsKeyHeld(Window, GameKeyCodes[Index]));
	}
}

void PollPointerAndGamepad(const FWindow& Window, FMouseMotionTracker& Tracker, FInputState& Input)
{
	GLFWwindow* Native = Window.GetNativeHandle();
	// GLFW numbers the left, right and middle buttons 0, 1 and 2, so the enum must hold the three
	// mouse keys in that order, starting at MouseLeft.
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
		// Returning here also keeps the pointer scaling below from dividing by zero.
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
		// A window 800 units wide with a framebuffer of 1600 pixels puts a cursor at 100 on pixel
		// 100 * 1600 / 800 = 200.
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
	// The layout uses the target's size, while UpdateUi uses the framebuffer's. The two must match
	// for the pointer to hit what is drawn.
	const FUiDrawList List =
	    Ui.BuildDrawList(glm::vec2(static_cast<float>(Target.Width), static_cast<float>(Target.Height)), Renderer);
	// Render stands first in the condition so that it runs every frame. With the operands swapped,
	// drawing would stop after the first logged failure.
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
	// Holding F11 over three calls gives true, false, false. The three shortcuts share one state,
	// so pressing F11 while Alt+Enter is still held makes no second request.
	const bool bRequested = bPressed && !bWasDown;
	// Stored on every call, pressed or not. The function has to be called regularly, because a
	// release that falls between two calls goes unseen and the next press is then taken for the
	// same one.
	bWasDown = bPressed;
	return bRequested;
}

int LoadUiScreens(FUiSystem& Ui, const std::filesystem::path& ContentFolder)
{
	std::vector<FUiScreenFileError> Errors;
	const int Added = LoadUiScreensFromFolder(Ui, ContentFolder / "UI", Errors);
	for (const FUiScreenFileError& Error : Errors)
	{
		std::string Message;
		switch (Error.Problem)
		{
		case EUiScreenFileProblem::NotValid:
			Message = fmt::format("The screen '{}' is not valid: {}", Error.File.native(), Error.Message);
			break;
		case EUiScreenFileProblem::NotAdded:
			Message = fmt::format("The screen '{}' cannot be added: {}", Error.File.native(), Error.Message);
			break;
		case EUiScreenFileProblem::NotRead:
			Message = fmt::format("The screens below '{}' are not all loaded: {}", Error.File.native(), Error.Message);
			break;
		}
		FLog::Write(ELogVerbosity::Error, "Runtime", Message);
	}
	return Added;
}
