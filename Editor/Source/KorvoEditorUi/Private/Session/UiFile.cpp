/*
 * Turns UI screens into file text and reads them back, alone or as a whole folder. Failures come
 * back as messages that name the file without its directory. LoadUiScreenFolder finds the files,
 * sends each through LoadUiDocumentFile and hands the parsed documents to the UI system.
 */
#include "KorvoEditorUi/Session/UiFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"
#include "KorvoUI/UiValidation.h"

#include <system_error>

namespace
{
std::string FileNameOf(const std::filesystem::path& Path)
{
	return Path.filename().string();
}

// OutErrors may be null, which drops the message; callers need no check of their own.
void AddError(std::vector<std::string>* OutErrors, std::string Message)
{
	if (OutErrors != nullptr)
	{
		OutErrors->push_back(std::move(Message));
	}
}
} // namespace

TResult<std::string> MakeUiDocumentFileText(const FUiDocument& Document)
{
	// Validation comes before serialising, so a document that fails it yields the reason and no
	// text to write.
	const FStatus Valid = ValidateUiDocument(Document);
	if (!Valid)
	{
		return TResult<std::string>::Failure("The screen cannot be saved: " + Valid.Error);
	}
	return TResult<std::string>::Success(SerializeUiDocument(Document));
}

TResult<FUiDocument> LoadUiDocumentFile(const std::filesystem::path& Path)
{
	const std::string Name = FileNameOf(Path);
	const FFileReadResult Read = ReadFileWithinLimit(Path, MaxUiFileBytes);
	// The two specific failures must be tested before the general one below, which would otherwise
	// swallow them and lose the more exact message.
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return TResult<FUiDocument>::Failure("'" + Name + "' is too big for a UI screen");
	}
	if (Read.FailedStep == EFileReadStep::NotRegular)
	{
		return TResult<FUiDocument>::Failure("Cannot read '" + Name + "': it is not a regular file");
	}
	if (!Read)
	{
		return TResult<FUiDocument>::Failure("Cannot read '" + Name + "'");
	}
	TResult<FUiDocument> Parsed = ParseUiDocument(Read.Bytes);
	if (!Parsed)
	{
		return TResult<FUiDocument>::Failure("'" + Name + "' is not a valid UI screen: " + Parsed.Error);
	}
	return Parsed;
}

std::uint32_t LoadUiScreenFolder(FUiSystem& Ui, const std::filesystem::path& Folder,
                                 std::vector<std::string>* OutErrors)
{
	std::vector<FUiScreenFileError> WalkErrors;
	const std::vector<std::filesystem::path> Files = FindUiScreenFiles(Folder, &WalkErrors);
	// Errors from the search do not stop the load: the files that were found are still tried.
	for (FUiScreenFileError& Error : WalkErrors)
	{
		AddError(OutErrors, std::move(Error.Message));
	}
	std::uint32_t Added = 0;
	for (const std::filesystem::path& File : Files)
	{
		TResult<FUiDocument> Loaded = LoadUiDocumentFile(File);
		// A file can fail at loading or at AddScreen, and both end in one FStatus. The document is
		// moved out, so Loaded.Value must not be used after this line.
		FStatus Status = Loaded ? Ui.AddScreen(std::move(Loaded.Value)) : Loaded.ToStatus();
		if (Status)
		{
			++Added;
			// One bad file costs only its own screen. With three files of which the second fails,
			// the result is 2 and one message is added for it.
			continue;
		}
		AddError(OutErrors, "The screen '" + FileNameOf(File) + "' cannot be used: " + Status.Error);
	}
	return Added;
}
