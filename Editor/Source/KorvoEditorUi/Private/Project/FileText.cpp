#include "KorvoEditorUi/Project/FileText.h"

#include "KorvoCore/FileRead.h"

bool ReadWholeFile(const std::filesystem::path& File, std::string& OutText)
{
	FFileReadResult Read = ReadFileWithinLimit(File, UnlimitedFileBytes);
	if (!Read)
	{
		return false;
	}
	OutText = std::move(Read.Bytes);
	return true;
}
