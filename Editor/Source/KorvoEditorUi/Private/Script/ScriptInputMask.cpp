#include "Script/ScriptInputMask.h"

#include <imgui.h>

void FScopedInputMask::HideKey(int GlfwKey, bool bReleaseToo)
{
	ImGuiIO& Io = ImGui::GetIO();
	if (GlfwKey < 0 || GlfwKey >= IM_ARRAYSIZE(Io.KeysDown))
	{
		return;
	}
	for (const FSavedKey& Saved : Keys)
	{
		if (Saved.Key == GlfwKey)
		{
			if (bReleaseToo)
			{
				Io.KeysDown[GlfwKey] = false;
			}
			return;
		}
	}
	Keys.push_back(
	    FSavedKey{GlfwKey, Io.KeysDown[GlfwKey], Io.KeysDownDuration[GlfwKey], Io.KeysDownDurationPrev[GlfwKey]});
	Io.KeysDownDuration[GlfwKey] = -1.0f;
	Io.KeysDownDurationPrev[GlfwKey] = -1.0f;
	if (bReleaseToo)
	{
		Io.KeysDown[GlfwKey] = false;
	}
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
	Keys.clear();
	if (bClickHidden)
	{
		Io.MouseClicked[0] = bClicked;
		Io.MouseDown[0] = bMouseDown;
		bClickHidden = false;
	}
}
