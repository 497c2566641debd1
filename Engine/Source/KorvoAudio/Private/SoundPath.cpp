/*
 * Turns a sound's file name into a canonical path, or into a failure that quotes the name as
 * given. The content folder and the candidate are both resolved before they are compared, so links
 * and ".." are settled by the time containment is tested.
 */
#include "SoundPath.h"

#include "KorvoCore/PathText.h"

#include <fmt/format.h>

#include <system_error>

TResult<std::filesystem::path> ResolveSoundPath(const std::filesystem::path& ContentDirectory,
                                                const std::filesystem::path& File)
{
	using FPathResult = TResult<std::filesystem::path>;
	if (File.empty())
	{
		return FPathResult::Failure("The sound file name is empty");
	}
	if (FStatus Checked = CheckPathText(File.native(), "The sound file name"); !Checked)
	{
		return FPathResult::Failure(std::move(Checked.Error));
	}
	std::error_code Error;
	const std::filesystem::path Root = std::filesystem::weakly_canonical(ContentDirectory, Error);
	if (Error)
	{
		return FPathResult::Failure(fmt::format("Bad sound path '{}': {}", File.string(), Error.message()));
	}
	const std::filesystem::path Candidate = File.is_absolute() ? File : ContentDirectory / File;
	// A tail that does not exist is accepted here, so a missing file reaches its own message
	// below.
	const std::filesystem::path Resolved = std::filesystem::weakly_canonical(Candidate, Error);
	if (Error)
	{
		return FPathResult::Failure(fmt::format("Bad sound path '{}': {}", File.string(), Error.message()));
	}
	const std::filesystem::path Relative = Resolved.lexically_relative(Root);
	// Works on whole path components: against /c, /c/a gives "a", while /cc/a gives "../cc/a" and
	// is refused although its text starts with /c.
	if (Relative.empty() || *Relative.begin() == "..")
	{
		return FPathResult::Failure(fmt::format("Sound '{}' is outside the content folder", File.string()));
	}
	if (!std::filesystem::is_regular_file(Resolved, Error))
	{
		return FPathResult::Failure(fmt::format("Sound file not found: {}", File.string()));
	}
	return FPathResult::Success(Resolved);
}
