#include "KorvoEditorUi/Shell/FileDrop.h"

#include <GLFW/glfw3.h>

namespace
{
std::vector<std::filesystem::path>& Dropped()
{
	static std::vector<std::filesystem::path> Queue;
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
		if (Paths[Index] != nullptr)
		{
			Dropped().push_back(std::filesystem::u8path(Paths[Index]));
		}
	}
}

std::vector<std::filesystem::path> TakeDroppedFiles()
{
	std::vector<std::filesystem::path> Taken;
	Taken.swap(Dropped());
	return Taken;
}
