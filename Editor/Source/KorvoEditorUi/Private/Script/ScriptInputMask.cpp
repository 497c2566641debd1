/*
 * Saves parts of ImGui's input state, overwrites them so that a widget sees no press, and later
 * writes the saved values back. Hiding a key also hides the navigation input mapped to it. Each
 * item is saved only at its first hiding, so repeated calls keep the real values.
 */
#include "Script/ScriptInputMask.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace
{
// The navigation inputs ImGui makes from the keyboard each frame, as it maps them.
int NavInputOfKey(int GlfwKey)
{
	switch (GlfwKey)
	{
	case GLFW_KEY_SPACE:
		return ImGuiNavInput_Activate;
	case GLFW_KEY_ESCAPE:
		return ImGuiNavInput_Cancel;
	case GLFW_KEY_ENTER:
	case GLFW_KEY_KP_ENTER:
		return ImGuiNavInput_Input;
	case GLFW_KEY_LEFT:
		return ImGuiNavInput_KeyLeft_;
	case GLFW_KEY_RIGHT:
		return ImGuiNavInput_KeyRight_;
	case GLFW_KEY_UP:
		return ImGuiNavInput_KeyUp_;
	case GLFW_KEY_DOWN:
		return ImGuiNavInput_KeyDown_;
	default:
		return -1;
	}
}
} // namespace

void FScopedInputMask::HideKey(int GlfwKey, bool bReleaseToo)
{
	ImGuiIO& Io = ImGui::GetIO();
	// GLFW reports an unknown key as -1, which must not index the arrays.
	if (GlfwKey < 0 || GlfwKey >= IM_ARRAYSIZE(Io.KeysDown))
	{
		return;
	}
	for (const FSavedKey& Saved : Keys)
	{
		if (Saved.Key == GlfwKey)
		{
			// A later call may add the release; the saved down state is still the one from the
			// first call.
			if (bReleaseToo)
			{
				Io.KeysDown[GlfwKey] = false;
			}
			return;
		}
	}
	Keys.push_back(
	    FSavedKey{GlfwKey, Io.KeysDown[GlfwKey], Io.KeysDownDuration[GlfwKey], Io.KeysDownDurationPrev[GlfwKey]});
	HideNavInput(NavInputOfKey(GlfwKey));
	// ImGui uses a negative duration for a key that is not down and 0 for a fresh press.
	Io.KeysDownDuration[GlfwKey] = -1.0f;
	Io.KeysDownDurationPrev[GlfwKey] = -1.0f;
	if (bReleaseToo)
	{
		Io.KeysDown[GlfwKey] = false;
	}
}

void FScopedInputMask::HideNavInput(int NavInput)
{
	if (NavInput < 0)
	{
		return;
	}
	ImGuiIO& Io = ImGui::GetIO();
	// Two keys can share one input, as Enter and keypad Enter do, and a second save would store
	// the hidden zeros.
	for (const FSavedNavInput& Saved : NavInputs)
	{
		if (Saved.Input == NavInput)
		{
			return;
		}
	}
	NavInputs.push_back(FSavedNavInput{NavInput, Io.NavInputs[NavInput], Io.NavInputsDownDuration[NavInput],
	                                   Io.NavInputsDownDurationPrev[NavInput]});
	Io.NavInputs[NavInput] = 0.0f;
	Io.NavInputsDownDuration[NavInput] = -1.0f;
	Io.NavInputsDownDurationPrev[NavInput] = -1.0f;
}

void FScopedInputMask::HideLeftClick()
{
	ImGuiIO& Io = ImGui::GetIO();
	if (!bClickHidden)
	{
		bClickHidden = true;
		bClicked = Io.MouseClicked[0];
		bMouseDown = Io.MouseDown[0];
	}
	Io.MouseClicked[0] = false;
	Io.MouseDown[0] = false;
}

void FScopedInputMask::Restore()
{
	// Without a context there is no input state to write to, which matters when the destructor
	// runs after ImGui has shut down.
	if (ImGui::GetCurrentContext() == nullptr)
	{
		return;
	}
	ImGuiIO& Io = ImGui::GetIO();
	for (const FSavedKey& Saved : Keys)
	{
		Io.KeysDown[Saved.Key] = Saved.bDown;
		Io.KeysDownDuration[Saved.Key] = Saved.Duration;
		Io.KeysDownDurationPrev[Saved.Key] = Saved.PreviousDuration;
	}
	// Emptying the lists lets the destructor follow an explicit restore without writing old values
	// over newer input.
	Keys.clear();
	for (const FSavedNavInput& Saved : NavInputs)
	{
		Io.NavInputs[Saved.Input] = Saved.Value;
		Io.NavInputsDownDuration[Saved.Input] = Saved.Duration;
		Io.NavInputsDownDurationPrev[Saved.Input] = Saved.PreviousDuration;
	}
	NavInputs.clear();
	if (bClickHidden)
	{
		Io.MouseClicked[0] = bClicked;
		Io.MouseDown[0] = bMouseDown;
		bClickHidden = false;
	}
}
