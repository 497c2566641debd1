/*
 * Passes MaxBytes to the bounded read and moves the bytes out; on failure OutText keeps its old
 * content.
 */
#include "KorvoEditorUi/Project/FileText.h"

#include "KorvoCore/FileRead.h"

FStatus ReadWholeFile(const std::filesystem::path& File, std::uint64_t MaxBytes, std::string& OutText)
{
	FFileReadResult Read = ReadFileWithinLimit(File, MaxBytes);
	if (!Read)
	{
		return FStatus::Failure(DescribeFileReadFailure(Read.FailedStep, File, MaxBytes));
	}
	OutText = std::move(Read.Bytes);
	return FStatus::Success();
}
