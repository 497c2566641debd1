#pragma once

// A Dear ImGui context for tests, with no window and no GPU: a built font atlas, a display
// size, no ini file, and a fixed 60 Hz time step. Input goes in through `io` exactly as the
// GLFW back end would send it (GLFW key codes), and it takes effect at the next frame, so a
// click is several frames: hover, press, release. After a frame the draw data and every
// window's draw list can be inspected. The fixture makes its context current on creation and
// destroys it on destruction; one fixture per test, on the test's thread. As in the editor, a
// new window without a given size measures itself in its first frame and draws from the second.

#include <imgui.h>

#include <functional>
#include <string_view>

struct ImGuiWindow;

class FImguiFixture
{
public:
	using FDrawFunction = std::function<void()>;

	explicit FImguiFixture(ImVec2 DisplaySize = ImVec2(1280.0f, 720.0f));
	~FImguiFixture();
	FImguiFixture(const FImguiFixture&) = delete;
	FImguiFixture& operator=(const FImguiFixture&) = delete;

	ImGuiContext* GetContext() const { return Context; }
	ImGuiIO& GetIo() const;
	// Builds the font atlas anew from the fonts AddFonts puts in it (the editor's own font, say,
	// where a test measures text as users see it); the first font becomes the default.
	void ReplaceFonts(const std::function<void(ImGuiIO&)>& AddFonts);

	// One whole frame: NewFrame, Draw (may be empty), Render. Returns the frame's draw data,
	// valid until the next frame.
	ImDrawData* RunFrame(const FDrawFunction& Draw = {});
	// Several frames with unchanged input; returns the last frame's draw data.
	ImDrawData* RunFrames(int Count, const FDrawFunction& Draw = {});

	// Input for the coming frames.
	void MoveMouse(ImVec2 Position);
	void SetMouseButton(int Button, bool bDown);
	void SetMouseWheel(float Vertical, float Horizontal = 0.0f);
	void SetKey(int GlfwKey, bool bDown);
	void SetModifiers(bool bCtrl, bool bShift, bool bAlt = false, bool bSuper = false);
	void AddText(std::string_view Utf8);

	// Gestures as frame sequences, drawing Draw in every frame.
	// Click: move there (one frame), press (one frame), release (one frame).
	void Click(ImVec2 Position, const FDrawFunction& Draw, int Button = 0);
	// Double click: two quick clicks in place, well inside ImGui's double-click time.
	void DoubleClick(ImVec2 Position, const FDrawFunction& Draw, int Button = 0);
	// Wheel: one frame of scrolling with the mouse at Position (positive scrolls up).
	void Scroll(ImVec2 Position, float Vertical, const FDrawFunction& Draw);
	// Drag: press at From, move to To over Steps frames, release at To.
	void Drag(ImVec2 From, ImVec2 To, const FDrawFunction& Draw, int Steps = 4, int Button = 0);
	// Key tap: down one frame, up the next.
	void TapKey(int GlfwKey, const FDrawFunction& Draw);
	// Text arrives in one frame, as the GLFW character callback would deliver it.
	void TypeText(std::string_view Utf8, const FDrawFunction& Draw);

	// The window named Name in the last frame, or null; its DrawList holds what it drew.
	ImGuiWindow* FindWindow(std::string_view Name) const;
	ImDrawList* FindWindowDrawList(std::string_view Name) const;

	// Totals over every draw list of the last rendered frame.
	static int CountVertices(const ImDrawData* DrawData);
	static int CountCommands(const ImDrawData* DrawData);

	// The id standing for the font atlas texture in draw commands.
	static ImTextureID GetFontTextureId();

private:
	ImGuiContext* Context = nullptr;
	ImGuiContext* PreviousContext = nullptr;
};
