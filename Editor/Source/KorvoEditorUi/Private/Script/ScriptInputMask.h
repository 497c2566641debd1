#pragma once

// Hides keys and the left click from one ImGui widget (this ImGui has no key ownership): the
// keys the script view claimed are made to look released around the text input's call and put
// back right after it, so a held key does not turn into a fresh press at the next frame. The
// keyboard's navigation input made from a hidden key (Enter, Escape, Space, the arrows) is
// hidden with it: a text box takes that input as a request to let the keyboard go.

#include <vector>

class FScopedInputMask
{
public:
	FScopedInputMask() = default;
	~FScopedInputMask() { Restore(); }
	FScopedInputMask(const FScopedInputMask&) = delete;
	FScopedInputMask& operator=(const FScopedInputMask&) = delete;

	// bReleaseToo also clears the key's down state (Enter, whose held state inserts a line).
	void HideKey(int GlfwKey, bool bReleaseToo = false);
	// An ImGuiNavInput_ value, hidden without its key.
	void HideNavInput(int NavInput);
	void HideLeftClick();
	void Restore();

private:
	struct FSavedKey
	{
		int Key = 0;
		bool bDown = false;
		float Duration = 0.0f;
		float PreviousDuration = 0.0f;
	};
	struct FSavedNavInput
	{
		int Input = 0;
		float Value = 0.0f;
		float Duration = 0.0f;
		float PreviousDuration = 0.0f;
	};
	std::vector<FSavedKey> Keys;
	std::vector<FSavedNavInput> NavInputs;
	bool bClickHidden = false;
	bool bClicked = false;
	bool bMouseDown = false;
};
