#include "Control/EditorApiRegistration.h"

#include "KorvoEditorUi/Shell/ImguiPlatform.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

namespace
{
// The title a user reads on a window: a top-level window's name up to its hidden part ("##..."),
// a child's own name (ImGui names it "<parent>/<name>_<id>") likewise; empty for an untitled one.
std::string_view ReadTitle(const ImGuiWindow& Window)
{
	std::string_view Name = Window.Name;
	if ((Window.Flags & ImGuiWindowFlags_ChildWindow) != 0 && Window.ParentWindow != nullptr)
	{
		Name.remove_prefix(std::min(Name.size(), std::string_view(Window.ParentWindow->Name).size() + 1));
		Name = Name.substr(0, Name.rfind('_'));
	}
	return Name.substr(0, Name.find("##"));
}

// What the last frame drew and what of the window's input it took in, read between frames.
FOrderedJson DescribeUi(const ImGuiContext& Context)
{
	const ImGuiIO& Io = Context.IO;
	FOrderedJson Pointer = FOrderedJson::object();
	Pointer["x"] = static_cast<double>(Io.MousePos.x);
	Pointer["y"] = static_cast<double>(Io.MousePos.y);
	FOrderedJson Buttons = FOrderedJson::array();
	for (int Button = 0; Button < 3; ++Button)
	{
		Buttons.push_back(Io.MouseDown[Button]);
	}
	Pointer["buttons"] = std::move(Buttons);

	FOrderedJson Panels = FOrderedJson::array();
	FOrderedJson Menus = FOrderedJson::array();
	for (const ImGuiWindow* Window : Context.Windows)
	{
		if (!Window->Active || Window->Hidden)
		{
			continue;
		}
		// A menu is untitled: it is told apart, so a click at one of its entries waits for it.
		const bool bMenu = (Window->Flags & ImGuiWindowFlags_ChildMenu) != 0;
		// A panel in a tab behind another is not drawn; untitled regions are parts of a panel.
		const std::string_view Title = ReadTitle(*Window);
		if (!bMenu && Title.empty())
		{
			continue;
		}
		FOrderedJson Panel = FOrderedJson::object();
		if (!bMenu)
		{
			Panel["title"] = std::string(Title);
		}
		Panel["x"] = static_cast<double>(Window->Pos.x);
		Panel["y"] = static_cast<double>(Window->Pos.y);
		Panel["width"] = static_cast<double>(Window->Size.x);
		Panel["height"] = static_cast<double>(Window->Size.y);
		(bMenu ? Menus : Panels).push_back(std::move(Panel));
	}

	FOrderedJson Ui = FOrderedJson::object();
	Ui["frame"] = Context.FrameCount;
	Ui["input_waiting"] = HasWaitingImguiInput();
	Ui["typing"] = Io.WantTextInput;
	Ui["pointer"] = std::move(Pointer);
	Ui["panels"] = std::move(Panels);
	Ui["menus"] = std::move(Menus);
	return Ui;
}
} // namespace

void RegisterUiQueryCommands(FApiDispatcher& Dispatcher)
{
	Dispatcher.RegisterSync(
	    "get_ui",
	    "What the last frame drew and took in: frame (its number), input_waiting (window input not yet handed to "
	    "the panels), typing (a text field has the keys), pointer {x, y, buttons [left, right, middle]} and panels "
	    "[{title, x, y, width, height}] and open menus [{x, y, width, height}] in window pixels.",
	    [](const FOrderedJson&)
	    {
		    const ImGuiContext* Context = ImGui::GetCurrentContext();
		    if (Context == nullptr)
		    {
			    return FApiResult::Failure("The editor draws no panels: it has no user interface");
		    }
		    return FApiResult::Success(DescribeUi(*Context));
	    });
}
