#include "KorvoEditorUi/Project/FileText.h"

#include <fstream>
#include <iterator>

bool ReadWholeFile(const std::filesystem::path& File, std::string& OutText)
{
	std::ifstream Stream(File, std::ios::binary);
	if (!Stream)
	{
		return false;
	}
	std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
	if (Stream.bad())
	{
		return false;
	}
	OutText = std::move(Text);
	return true;
}
