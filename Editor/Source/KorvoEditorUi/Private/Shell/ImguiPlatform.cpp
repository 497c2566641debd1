/*
 * Routes GLFW window input into Dear ImGui, one record per window and context pair. Mouse buttons,
 * cursor moves, keys and characters are put in the window's queue while GLFW polls, and
 * BeginImguiPlatformFrame hands that queue to ImGui once per frame. Focus, cursor enter and scroll
 * skip the queue and go straight to ImGui's GLFW back end. The callbacks find their record by
 * window; the functions called per frame and at shutdown find it by the current ImGui context, so
 * the right context must be current before calling them.
 */
#include "KorvoEditorUi/Shell/ImguiPlatform.h"

#include "KorvoEditorUi/Shell/ImguiInputQueue.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Held through unique_ptr, so a record keeps its address when the list grows or another window's
// record is erased.
struct FPlatformWindow
{
	GLFWwindow* Window = nullptr;
	ImGuiContext* Context = nullptr;
	// Filled by the callbacks below, taken by BeginImguiPlatformFrame.
	FImguiInputQueue Queue;
	// When the frame before took its input, just after the poll before the coming one.
	double LastPollTime = -1.0;
	// The handlers that were installed before StartImguiPlatform, null where there was none. Each
	// callback runs its predecessor first, and StopImguiPlatform puts them back.
	GLFWmousebuttonfun PreviousMouseButton = nullptr;
	GLFWcursorposfun PreviousCursorPos = nullptr;
	GLFWkeyfun PreviousKey = nullptr;
	GLFWcharfun PreviousChar = nullptr;
	GLFWwindowfocusfun PreviousFocus = nullptr;
	GLFWcursorenterfun PreviousCursorEnter = nullptr;
	GLFWscrollfun PreviousScroll = nullptr;
};

std::vector<std::unique_ptr<FPlatformWindow>>& GetPlatformWindows()
{
	// No lock guards the list, so its users must share one thread, as GLFW already demands for its
	// event and callback functions.
	static std::vector<std::unique_ptr<FPlatformWindow>> Windows;
	return Windows;
}

FPlatformWindow* FindByWindow(GLFWwindow* Window)
{
	for (const std::unique_ptr<FPlatformWindow>& Entry : GetPlatformWindows())
	{
		if (Entry->Window == Window)
		{
			return Entry.get();
		}
	}
	return nullptr;
}

// With no current context this returns null, because StartImguiPlatform refuses to record a null
// context.
FPlatformWindow* FindByContext(const ImGuiContext* Context)
{
	for (const std::unique_ptr<FPlatformWindow>& Entry : GetPlatformWindows())
	{
		if (Entry->Context == Context)
		{
			return Entry.get();
		}
	}
	return nullptr;
}

// The letters the active layout puts on the keys, by GLFW's names of their scancodes.
FShortcutLetters ReadLayoutLetters()
{
	// A key the keyboard lacks has no scancode, and GLFW would call naming it an error.
	return MapShortcutLetters(
	    [](int GlfwKey)
	    {
		    const int Scancode = glfwGetKeyScancode(GlfwKey);
		    // GLFW looks at the scancode only when the key is GLFW_KEY_UNKNOWN. The name is null
		    // for keys that print nothing.
		    return Scancode == -1 ? nullptr : glfwGetKeyName(GLFW_KEY_UNKNOWN, Scancode);
	    });
}

// On X11 this asks the server where the pointer is now, which may be far from where it was when
// an event now being polled happened; it stands only for a pointer that has not moved yet.
ImVec2 GetCursor(GLFWwindow* Window)
{
	double X = 0.0;
	double Y = 0.0;
	glfwGetCursorPos(Window, &X, &Y);
	return ImVec2(static_cast<float>(X), static_cast<float>(Y));
}

void OnMouseButton(GLFWwindow* Window, int Button, int Action, int Mods)
{
	FPlatformWindow* Entry = FindByWindow(Window);
	if (Entry == nullptr)
	{
		return;
	}
	// The earlier handler sees every event of the window, including those the check below keeps
	// out of the queue.
	if (Entry->PreviousMouseButton != nullptr)
	{
		Entry->PreviousMouseButton(Window, Button, Action, Mods);
	}
	// A negative button would turn into a huge number in the unsigned cast.
	if (Button >= 0 && (Action == GLFW_PRESS || Action == GLFW_RELEASE))
	{
		FImguiInputEvent Event{EImguiInputKind::MouseButton, static_cast<unsigned int>(Button), Action == GLFW_PRESS,
		                       glfwGetTime(), GetCursor(Window)};
		// glfwGetTime tells when the callback runs, not when the button moved. The last frame's
		// input time gives the other end of the span; it is -1 until the first frame.
		Event.EarliestTime = Entry->LastPollTime;
		QueueImguiInput(Entry->Queue, Event);
	}
}

void OnCursorPos(GLFWwindow* Window, double X, double Y)
{
	FPlatformWindow* Entry = FindByWindow(Window);
	if (Entry == nullptr)
	{
		return;
	}
	if (Entry->PreviousCursorPos != nullptr)
	{
		Entry->PreviousCursorPos(Window, X, Y);
	}
	// The position comes with the event, so GetCursor's late answer is not needed here.
	QueueImguiInput(Entry->Queue, FImguiInputEvent{EImguiInputKind::MouseMove, 0, false, glfwGetTime(),
	                                               ImVec2(static_cast<float>(X), static_cast<float>(Y))});
}

void OnKey(GLFWwindow* Window, int Key, int Scancode, int Action, int Mods)
{
	FPlatformWindow* Entry = FindByWindow(Window);
	if (Entry == nullptr)
	{
		return;
	}
	if (Entry->PreviousKey != nullptr)
	{
		Entry->PreviousKey(Window, Key, Scancode, Action, Mods);
	}
	// The layout may have changed since the last key; a press is where a shortcut needs it.
	if (Action == GLFW_PRESS)
	{
		// Set before the event is queued, so the press never sits in the queue beside letters of
		// an older layout.
		Entry->Queue.Letters = ReadLayoutLetters();
	}
	// A held key repeats when the platform repeats it, at the platform's rate.
	if (Key >= 0 && (Action == GLFW_PRESS || Action == GLFW_RELEASE || Action == GLFW_REPEAT))
	{
		// Holding a key gives down without bRepeat, then down with bRepeat for each repeat, then
		// up.
		FImguiInputEvent Event{EImguiInputKind::Key, static_cast<unsigned int>(Key), Action != GLFW_RELEASE,
		                       glfwGetTime(), ImVec2(0.0f, 0.0f)};
		Event.bRepeat = Action == GLFW_REPEAT;
		QueueImguiInput(Entry->Queue, Event);
	}
}

void OnCharacter(GLFWwindow* Window, unsigned int Character)
{
	FPlatformWindow* Entry = FindByWindow(Window);
	if (Entry == nullptr)
	{
		return;
	}
	if (Entry->PreviousChar != nullptr)
	{
		Entry->PreviousChar(Window, Character);
	}
	QueueImguiInput(Entry->Queue,
	                FImguiInputEvent{EImguiInputKind::Character, Character, true, glfwGetTime(), ImVec2(0.0f, 0.0f)});
}

// The back end's own handlers act on the current context, so each window's own is made current.
template <typename FFunction> void WithContext(GLFWwindow* Window, FFunction&& Function)
{
	FPlatformWindow* Entry = FindByWindow(Window);
	if (Entry == nullptr)
	{
		return;
	}
	// A poll can deliver events for several windows, so the caller's context is put back
	// afterwards, even when it was null.
	ImGuiContext* Previous = ImGui::GetCurrentContext();
	ImGui::SetCurrentContext(Entry->Context);
	Function(*Entry);
	ImGui::SetCurrentContext(Previous);
}

void OnFocus(GLFWwindow* Window, int bFocused)
{
	WithContext(Window,
	            [&](FPlatformWindow& Entry)
	            {
		            if (Entry.PreviousFocus != nullptr)
		            {
			            Entry.PreviousFocus(Window, bFocused);
		            }
		            // The back end was started without installing its callbacks, so its handler
		            // runs only because it is called here.
		            ImGui_ImplGlfw_WindowFocusCallback(Window, bFocused);
	            });
}

void OnCursorEnter(GLFWwindow* Window, int bEntered)
{
	WithContext(Window,
	            [&](FPlatformWindow& Entry)
	            {
		            if (Entry.PreviousCursorEnter != nullptr)
		            {
			            Entry.PreviousCursorEnter(Window, bEntered);
		            }
		            ImGui_ImplGlfw_CursorEnterCallback(Window, bEntered);
	            });
}

void OnScroll(GLFWwindow* Window, double X, double Y)
{
	WithContext(Window,
	            [&](FPlatformWindow& Entry)
	            {
		            if (Entry.PreviousScroll != nullptr)
		            {
			            Entry.PreviousScroll(Window, X, Y);
		            }
		            ImGui_ImplGlfw_ScrollCallback(Window, X, Y);
	            });
}
} // namespace

// Needs a current context, and refuses a window that is already recorded. The back end's init
// comes last in the condition because it alone changes anything: when an earlier test fails there
// is nothing to undo.
bool StartImguiPlatform(GLFWwindow* Window)
{
	if (Window == nullptr || ImGui::GetCurrentContext() == nullptr || FindByWindow(Window) != nullptr ||
	    !ImGui_ImplGlfw_InitForOther(Window, false))
	{
		return false;
	}
	auto Entry = std::make_unique<FPlatformWindow>();
	Entry->Window = Window;
	Entry->Context = ImGui::GetCurrentContext();
	// Gives shortcuts their letters before the first key press refreshes them.
	Entry->Queue.Letters = ReadLayoutLetters();
	// Each setter returns the handler it replaces, which must be kept for chaining and for the
	// restore at shutdown.
	Entry->PreviousMouseButton = glfwSetMouseButtonCallback(Window, &OnMouseButton);
	Entry->PreviousCursorPos = glfwSetCursorPosCallback(Window, &OnCursorPos);
	Entry->PreviousKey = glfwSetKeyCallback(Window, &OnKey);
	Entry->PreviousChar = glfwSetCharCallback(Window, &OnCharacter);
	Entry->PreviousFocus = glfwSetWindowFocusCallback(Window, &OnFocus);
	Entry->PreviousCursorEnter = glfwSetCursorEnterCallback(Window, &OnCursorEnter);
	Entry->PreviousScroll = glfwSetScrollCallback(Window, &OnScroll);
	GetPlatformWindows().push_back(std::move(Entry));
	return true;
}

// Does nothing when the current context has no record, so a second call has no effect.
void StopImguiPlatform()
{
	std::vector<std::unique_ptr<FPlatformWindow>>& Windows = GetPlatformWindows();
	const auto Found = std::find_if(Windows.begin(), Windows.end(),
	                                [](const std::unique_ptr<FPlatformWindow>& Entry)
	                                { return Entry->Context == ImGui::GetCurrentContext(); });
	if (Found == Windows.end())
	{
		return;
	}
	GLFWwindow* Window = (*Found)->Window;
	// The frame times it published go with the queue.
	ImGui::GetIO().UserData = nullptr;
	// This overwrites whatever handler is installed now. Code that hooked the window after
	// StartImguiPlatform has to unhook first, or its handler is dropped here.
	glfwSetMouseButtonCallback(Window, (*Found)->PreviousMouseButton);
	glfwSetCursorPosCallback(Window, (*Found)->PreviousCursorPos);
	glfwSetKeyCallback(Window, (*Found)->PreviousKey);
	glfwSetCharCallback(Window, (*Found)->PreviousChar);
	glfwSetWindowFocusCallback(Window, (*Found)->PreviousFocus);
	glfwSetCursorEnterCallback(Window, (*Found)->PreviousCursorEnter);
	glfwSetScrollCallback(Window, (*Found)->PreviousScroll);
	Windows.erase(Found);
	ImGui_ImplGlfw_Shutdown();
}

// Belongs after the GLFW poll and before ImGui::NewFrame, so that the input just polled counts for
// the coming frame.
void BeginImguiPlatformFrame()
{
	ImGui_ImplGlfw_NewFrame();
	if (FPlatformWindow* Entry = FindByContext(ImGui::GetCurrentContext()))
	{
		// The next poll's button events take this as their earliest time: with frames at 2.000 and
		// 2.016, a press reported at 2.015 carries 2.000.
		Entry->LastPollTime = glfwGetTime();
		ApplyQueuedImguiInput(Entry->Queue, ImGui::GetIO(), Entry->LastPollTime);
	}
}

// True while input waits that no frame has taken; false too when the current context was never
// started.
bool HasWaitingImguiInput()
{
	const FPlatformWindow* Entry = FindByContext(ImGui::GetCurrentContext());
	return Entry != nullptr && !Entry->Queue.Pending.empty();
}
