#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"

#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoEditorUi/Project/ProjectFile.h"

#include <system_error>

bool RecoverProjectRelocation(const std::filesystem::path& ProjectPath)
{
	std::error_code Unknown;
	if (!std::filesystem::exists(ProjectPath, Unknown))
	{
		return false;
	}
	const std::filesystem::path Content = FindProjectFolder(ProjectPath) / ProjectContentFolderName;
	const TResult<std::string> Relocated = RecoverRelocation(Content);
	if (!Relocated)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor", Relocated.Error);
	}
	else if (!Relocated.Value.empty())
	{
		FLog::Write(ELogVerbosity::Info, "Editor", Relocated.Value);
	}
	return std::filesystem::exists(std::filesystem::symlink_status(GetRelocationRecordPath(Content), Unknown));
}
