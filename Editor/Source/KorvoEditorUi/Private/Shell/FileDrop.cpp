/*
 * Gathers the paths that GLFW reports as dropped on the window and keeps them until the editor
 * takes them. A path that fails its check becomes a message in a second queue. The queues are
 * static and have no lock, so take from them on the thread that polls GLFW's events.
 */
#include "KorvoEditorUi/Shell/FileDrop.h"

#include "KorvoCore/PathText.h"

#include <GLFW/glfw3.h>

#include <fmt/format.h>

namespace
{
std::vector<std::filesystem::path>& Dropped()
{
	static std::vector<std::filesystem::path> Queue;
	return Queue;
}

std::vector<std::string>& Refused()
{
	static std::vector<std::string> Queue;
	return Queue;
}
} // namespace

void InstallFileDrop(GLFWwindow* Window)
{
	glfwSetDropCallback(Window, &OnFileDrop);
}

void OnFileDrop(GLFWwindow*, int Count, const char** Paths)
{
	for (int Index = 0; Index < Count; ++Index)
	{
		if (Paths[Index] == nullptr)
		{
			continue;
		}
		const std::string_view Text(Paths[Index]);
		if (const FStatus Checked = CheckPathText(Text, "The dropped file's name"); !Checked)
		{
			Refused().push_back(fmt::format("Cannot import a dropped file: {}", Checked.Error));
			continue;
		}
		// GLFW passes UTF-8 and owns the strings only until the callback returns, so the path is
		// converted and copied here.
		Dropped().push_back(std::filesystem::u8path(Text));
	}
}

std::vector<std::filesystem::path> TakeDroppedFiles()
{
	std::vector<std::filesystem::path> Taken;
	Taken.swap(Dropped());
	return Taken;
}

std::vector<std::string> TakeRefusedDrops()
{
	std::vector<std::string> Taken;
	Taken.swap(Refused());
	return Taken;
}
