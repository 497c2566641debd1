#include "KorvoUI/UiScreenFolder.h"

#include "KorvoCore/FileRead.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>

std::vector<std::filesystem::path> FindUiScreenFiles(const std::filesystem::path& Folder)
{
	std::vector<std::filesystem::path> Files;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(Folder, Error);
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
	{
		std::error_code TypeError;
		if (Walk->is_regular_file(TypeError) && Walk->path().extension() == ".kui")
		{
			Files.push_back(Walk->path());
		}
	}
	std::sort(Files.begin(), Files.end());
	return Files;
}

int LoadUiScreensFromFolder(FUiSystem& Ui, const std::filesystem::path& Folder,
                            std::vector<FUiScreenFileError>& OutErrors)
{
	int Added = 0;
	for (const std::filesystem::path& File : FindUiScreenFiles(Folder))
	{
		const FFileReadResult Read = ReadFileWithinLimit(File, MaxUiScreenFileBytes);
		if (Read.FailedStep == EFileReadStep::TooLarge)
		{
			OutErrors.push_back(
			    {File, EUiScreenFileProblem::NotValid,
			     fmt::format("The UI file is larger than the limit of {} bytes", MaxUiScreenFileBytes)});
			continue;
		}
		TResult<FUiDocument> Document = ParseUiDocument(Read.Bytes);
		if (!Document)
		{
			OutErrors.push_back({File, EUiScreenFileProblem::NotValid, Document.Error});
			continue;
		}
		if (const FStatus Status = Ui.AddScreen(std::move(Document.Value)); !Status)
		{
			OutErrors.push_back({File, EUiScreenFileProblem::NotAdded, Status.Error});
			continue;
		}
		++Added;
	}
	return Added;
}
