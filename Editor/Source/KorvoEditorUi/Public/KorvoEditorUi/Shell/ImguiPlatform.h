#pragma once

// Dear ImGui's GLFW back end for one window, with the window's pointer moves, mouse buttons, keys
// and characters going through an input queue so none is lost however slow the frames are. Start
// with the window's ImGui context current; every frame begins with BeginImguiPlatformFrame
// instead of the back end's own frame start, then ImGui::NewFrame. Main thread only.

struct GLFWwindow;

bool StartImguiPlatform(GLFWwindow* Window);
// Stops the back end of the current context and gives the window its callbacks back.
void StopImguiPlatform();
void BeginImguiPlatformFrame();
// Whether input of the current context's window still waits for frames to take it.
bool HasWaitingImguiInput();
