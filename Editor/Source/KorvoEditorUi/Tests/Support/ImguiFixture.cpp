/*
 * Runs Dear ImGui without a window or GPU, so tests can draw widgets and inspect the result. Each
 * fixture owns a context and makes it current before using it; the input setters only write to
 * that context's IO, and a frame run afterwards lets the widgets see the change. The gestures,
 * such as clicks and drags, are built from those setters with frames in between.
 */
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>

namespace
{
// Any non-null value: there is no GPU texture, only the id that draw commands carry.
const ImTextureID FontTextureId = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(0xF0A7));

// The same map the GLFW back end installs, so widgets see the keys they would in the editor.
void MapNavigationKeys(ImGuiIO& Io)
{
	// KeyMap holds indices into KeysDown, which SetKey fills by GLFW key code, so both sides must
	// use the same codes. Widgets cannot see a navigation key that has no entry here.
	Io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
	Io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
	Io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
	Io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
	Io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
	Io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
	Io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
	Io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
	Io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
	Io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
	Io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
	Io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
	Io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
	Io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
	Io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
	Io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
	Io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
	Io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
	Io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
	Io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
	Io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
	Io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}
void BuildFontAtlas(ImGuiIO& Io)
{
	unsigned char* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	// Called for its effect: it builds the atlas, which NewFrame requires. The pixels go unused.
	Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
	Io.Fonts->SetTexID(FontTextureId);
}
} // namespace

FImguiFixture::FImguiFixture(ImVec2 DisplaySize)
{
	IMGUI_CHECKVERSION();
	// Remembered so that the destructor can hand the context back to whoever was using ImGui
	// before.
	PreviousContext = ImGui::GetCurrentContext();
	Context = ImGui::CreateContext();
	// Needed because CreateContext may leave an already current context in place.
	ImGui::SetCurrentContext(Context);

	ImGuiIO& Io = ImGui::GetIO();
	Io.DisplaySize = DisplaySize;
	Io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
	// A fixed step makes timing repeatable: 60 frames are one second to ImGui.
	Io.DeltaTime = 1.0f / 60.0f;
	// With no file names, ImGui neither loads window positions left by an earlier run nor writes
	// any.
	Io.IniFilename = nullptr;
	Io.LogFilename = nullptr;
	MapNavigationKeys(Io);
	BuildFontAtlas(Io);
}

FImguiFixture::~FImguiFixture()
{
	ImGui::DestroyContext(Context);
	ImGui::SetCurrentContext(PreviousContext);
}

ImGuiIO& FImguiFixture::GetIo() const
{
	// Switches on every access, so several fixtures can be used in turn. The context stays current
	// afterwards.
	ImGui::SetCurrentContext(Context);
	return ImGui::GetIO();
}

void FImguiFixture::ReplaceFonts(const std::function<void(ImGuiIO&)>& AddFonts)
{
	ImGuiIO& Io = GetIo();
	// Frees the old fonts, so font pointers taken earlier are no longer valid. FontDefault is set
	// to null for that reason, which makes ImGui use the first font added. Call this between
	// frames only, as the atlas is locked during one.
	Io.Fonts->Clear();
	AddFonts(Io);
	Io.FontDefault = nullptr;
	BuildFontAtlas(Io);
}

ImDrawData* FImguiFixture::RunFrame(const FDrawFunction& Draw)
{
	ImGui::SetCurrentContext(Context);
	ImGui::NewFrame();
	if (Draw)
	{
		Draw();
	}
	ImGui::Render();
	// Characters are consumed by the frame that saw them; the back end would not resend them.
	ImGui::GetIO().InputQueueCharacters.resize(0);
	// The wheel is a movement per frame and would scroll again if left. Buttons, keys and the
	// pointer are states and stay until a setter changes them.
	ImGui::GetIO().MouseWheel = 0.0f;
	ImGui::GetIO().MouseWheelH = 0.0f;
	return ImGui::GetDrawData();
}

ImDrawData* FImguiFixture::RunFrames(int Count, const FDrawFunction& Draw)
{
	// A Count of 0 returns null, which the counting functions below accept. Otherwise only the
	// last frame's data is returned, and it holds until the next frame begins.
	ImDrawData* DrawData = nullptr;
	for (int Frame = 0; Frame < Count; ++Frame)
	{
		DrawData = RunFrame(Draw);
	}
	return DrawData;
}

void FImguiFixture::MoveMouse(ImVec2 Position)
{
	GetIo().MousePos = Position;
}

void FImguiFixture::SetMouseButton(int Button, bool bDown)
{
	GetIo().MouseDown[Button] = bDown;
}

void FImguiFixture::SetMouseWheel(float Vertical, float Horizontal)
{
	GetIo().MouseWheel = Vertical;
	GetIo().MouseWheelH = Horizontal;
}

void FImguiFixture::SetKey(int GlfwKey, bool bDown)
{
	GetIo().KeysDown[GlfwKey] = bDown;
}

void FImguiFixture::SetModifiers(bool bCtrl, bool bShift, bool bAlt, bool bSuper)
{
	ImGuiIO& Io = GetIo();
	Io.KeyCtrl = bCtrl;
	Io.KeyShift = bShift;
	Io.KeyAlt = bAlt;
	Io.KeySuper = bSuper;
}

void FImguiFixture::AddText(std::string_view Utf8)
{
	// The copy supplies the terminating zero that a string_view need not have.
	GetIo().AddInputCharactersUTF8(std::string(Utf8).c_str());
}

void FImguiFixture::Click(ImVec2 Position, const FDrawFunction& Draw, int Button)
{
	// The frame before the press lets ImGui find what is under the pointer. Press and release need
	// a frame each, since ImGui compares the button state from one frame to the next.
	MoveMouse(Position);
	RunFrame(Draw);
	SetMouseButton(Button, true);
	RunFrame(Draw);
	SetMouseButton(Button, false);
	RunFrame(Draw);
}

void FImguiFixture::DoubleClick(ImVec2 Position, const FDrawFunction& Draw, int Button)
{
	MoveMouse(Position);
	RunFrame(Draw);
	// The presses are two frames apart, about 0.033 seconds at the default step, well within
	// ImGui's default double-click time.
	for (int Click = 0; Click < 2; ++Click)
	{
		SetMouseButton(Button, true);
		RunFrame(Draw);
		SetMouseButton(Button, false);
		RunFrame(Draw);
	}
}

void FImguiFixture::Scroll(ImVec2 Position, float Vertical, const FDrawFunction& Draw)
{
	MoveMouse(Position);
	RunFrame(Draw);
	// Has to follow the hover frame, because RunFrame clears the wheel at its end.
	SetMouseWheel(Vertical);
	RunFrame(Draw);
}

void FImguiFixture::Drag(ImVec2 From, ImVec2 To, const FDrawFunction& Draw, int Steps, int Button)
{
	MoveMouse(From);
	RunFrame(Draw);
	SetMouseButton(Button, true);
	RunFrame(Draw);
	for (int Step = 1; Step <= Steps; ++Step)
	{
		// With 4 steps T is 0.25, 0.5, 0.75 and 1, so the last move lands on To before the
		// release. With 0 steps the loop is skipped and the button is released at From.
		const float T = static_cast<float>(Step) / static_cast<float>(Steps);
		MoveMouse(ImVec2(From.x + (To.x - From.x) * T, From.y + (To.y - From.y) * T));
		RunFrame(Draw);
	}
	SetMouseButton(Button, false);
	RunFrame(Draw);
}

void FImguiFixture::TapKey(int GlfwKey, const FDrawFunction& Draw)
{
	SetKey(GlfwKey, true);
	RunFrame(Draw);
	SetKey(GlfwKey, false);
	RunFrame(Draw);
}

void FImguiFixture::TypeText(std::string_view Utf8, const FDrawFunction& Draw)
{
	AddText(Utf8);
	RunFrame(Draw);
}

ImGuiWindow* FImguiFixture::FindWindow(std::string_view Name) const
{
	ImGui::SetCurrentContext(Context);
	// Finds only windows that have been submitted in some frame; for another name the result is
	// null, which FindWindowDrawList passes on.
	return ImGui::FindWindowByName(std::string(Name).c_str());
}

ImDrawList* FImguiFixture::FindWindowDrawList(std::string_view Name) const
{
	ImGuiWindow* Window = FindWindow(Name);
	return Window != nullptr ? Window->DrawList : nullptr;
}

int FImguiFixture::CountVertices(const ImDrawData* DrawData)
{
	return DrawData != nullptr ? DrawData->TotalVtxCount : 0;
}

int FImguiFixture::CountCommands(const ImDrawData* DrawData)
{
	int Count = 0;
	if (DrawData == nullptr)
	{
		return 0;
	}
	for (int List = 0; List < DrawData->CmdListsCount; ++List)
	{
		// Each window has its own list of commands, so the total is summed over all lists in the
		// frame.
		Count += DrawData->CmdLists[List]->CmdBuffer.Size;
	}
	return Count;
}

ImTextureID FImguiFixture::GetFontTextureId()
{
	return FontTextureId;
}
