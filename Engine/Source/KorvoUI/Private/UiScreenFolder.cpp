/*
 * Finds the .kui files below a folder and registers each one that reads, parses and validates as a
 * screen. FindUiScreenFiles gathers the paths recursively and sorts them; LoadUiScreensFromFolder
 * then takes each file through reading, parsing and FUiSystem::AddScreen. A failure at one step is
 * appended to the error list and only that file is skipped, so one bad file does not stop the
 * rest.
 */
#include "KorvoUI/UiScreenFolder.h"

#include "KorvoCore/FileRead.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace
{
void AddWalkError(std::vector<FUiScreenFileError>* OutErrors, const std::filesystem::path& Folder, std::string Message)
{
	// Callers that do not want the errors pass null, and the message is then dropped.
	if (OutErrors != nullptr)
	{
		OutErrors->push_back({Folder, EUiScreenFileProblem::NotRead, std::move(Message)});
	}
}

// One folder level at a time, so an unreadable subfolder is reported and skipped while its
// siblings are still read. Links to folders are not entered, which also rules out cycles.
void CollectScreenFiles(const std::filesystem::path& Folder, std::vector<std::filesystem::path>& OutFiles,
                        std::vector<FUiScreenFileError>* OutErrors)
{
	const std::string Name = Folder.filename().string();
	std::error_code Error;
	std::filesystem::directory_iterator It(Folder, Error);
	if (Error)
	{
		AddWalkError(OutErrors, Folder, "Cannot read the folder '" + Name + "': " + Error.message());
		return;
	}
	std::vector<std::filesystem::path> SubFolders;
	// On failure increment turns the iterator into the end iterator, so the loop stops, the files
	// found so far are kept, and the check after the loop reports the problem.
	for (; It != std::filesystem::directory_iterator(); It.increment(Error))
	{
		const std::filesystem::directory_entry& Entry = *It;
		std::error_code StatusError;
		// is_directory follows links, so the separate symlink test is what keeps linked folders
		// out.
		if (Entry.is_directory(StatusError) && !Entry.is_symlink(StatusError))
		{
			SubFolders.push_back(Entry.path());
			continue;
		}
		if (Entry.path().extension() == ".kui" && Entry.is_regular_file(StatusError) && !StatusError)
		{
			OutFiles.push_back(Entry.path());
		}
	}
	if (Error)
	{
		AddWalkError(OutErrors, Folder, "Cannot read all of the folder '" + Name + "': " + Error.message());
	}
	for (const std::filesystem::path& Sub : SubFolders)
	{
		CollectScreenFiles(Sub, OutFiles, OutErrors);
	}
}

std::string DescribeReadFailure(EFileReadStep Step)
{
	switch (Step)
	{
	case EFileReadStep::TooLarge:
		return fmt::format("The UI file is larger than the limit of {} bytes", MaxUiScreenFileBytes);
	case EFileReadStep::Missing:
		return "The UI file was removed while the screens were loading";
	case EFileReadStep::NotRegular:
		return "The UI file is not a regular file";
	case EFileReadStep::Read:
	case EFileReadStep::None:
		break;
	}
	return "The UI file cannot be read";
}
} // namespace

std::vector<std::filesystem::path> FindUiScreenFiles(const std::filesystem::path& Folder,
                                                     std::vector<FUiScreenFileError>* OutErrors)
{
	std::vector<std::filesystem::path> Files;
	std::error_code Error;
	// A path that is not a folder gives an empty list without an error entry.
	if (!std::filesystem::is_directory(Folder, Error))
	{
		return Files;
	}
	CollectScreenFiles(Folder, Files, OutErrors);
	// Path order compares component by component, so a subfolder's files and a sibling file with
	// a hyphen sort the same on every walk.
	std::sort(Files.begin(), Files.end());
	return Files;
}

int LoadUiScreensFromFolder(FUiSystem& Ui, const std::filesystem::path& Folder,
                            std::vector<FUiScreenFileError>& OutErrors)
{
	int Added = 0;
	for (const std::filesystem::path& File : FindUiScreenFiles(Folder, &OutErrors))
	{
		const FFileReadResult Read = ReadFileWithinLimit(File, MaxUiScreenFileBytes);
		if (!Read)
		{
			// A file over the limit counts as invalid content; the other failures mean that its
			// bytes could not be obtained.
			const EUiScreenFileProblem Problem = Read.FailedStep == EFileReadStep::TooLarge
			                                         ? EUiScreenFileProblem::NotValid
			                                         : EUiScreenFileProblem::NotRead;
			OutErrors.push_back({File, Problem, DescribeReadFailure(Read.FailedStep)});
			continue;
		}
		TResult<FUiDocument> Document = ParseUiDocument(Read.Bytes);
		if (!Document)
		{
			OutErrors.push_back({File, EUiScreenFileProblem::NotValid, Document.Error});
			continue;
		}
		// AddScreen refuses a name that is already taken, so of two files declaring the same
		// screen name the first in path order is kept.
		if (const FStatus Status = Ui.AddScreen(std::move(Document.Value)); !Status)
		{
			OutErrors.push_back({File, EUiScreenFileProblem::NotAdded, Status.Error});
			continue;
		}
		++Added;
	}
	return Added;
}
