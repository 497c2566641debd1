#include "KorvoEditorUi/Project/Recovery.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/JsonTextCheck.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/FileText.h"
#include "KorvoEditorUi/Shell/EditorPaths.h"
#include "KorvoEditorUi/Shell/SceneNames.h"
#include "Project/BackupFolder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <system_error>

namespace
{
// A scene's path and a stamp; anything much larger was not written by the editor.
constexpr std::uint64_t MaxRecoveryInfoBytes = 65536;

FStatus WriteAtomic(const std::filesystem::path& Target, const std::string& Text)
{
	const FFileWriteResult Written = WriteFileThroughTemporary(Target, Text);
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot replace {}", Target.string()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Cannot write {}", Target.string()));
	}
	return FStatus::Success();
}

// Links inside a received project could still lead a safe-looking path elsewhere.
bool IsInsideProject(const std::filesystem::path& ProjectFolder, const std::string& Scene)
{
	std::error_code Error;
	const std::filesystem::path Root = std::filesystem::weakly_canonical(ProjectFolder, Error);
	if (Error)
	{
		return false;
	}
	const std::filesystem::path Target = std::filesystem::weakly_canonical(ProjectFolder / Scene, Error);
	if (Error)
	{
		return false;
	}
	const std::filesystem::path Relative = Target.lexically_relative(Root);
	return !Relative.empty() && *Relative.begin() != ".." && Relative.is_relative();
}

// The check of every folder the editor keeps its own files in: ".korvo" and "Recovery" must be
// real folders of this user's, or a received project's link would lead the copy's writes, and
// the removals after a save, into a folder elsewhere. Makes what is missing.
FStatus PrepareRecoveryFolder(const std::filesystem::path& ProjectFolder)
{
	return PrepareEditorFolder(GetRecoveryFolder(ProjectFolder), ProjectFolder / ".korvo", "recovery folder");
}

// As PrepareRecoveryFolder, making nothing: false in OutPresent when nothing stands at the
// recovery folder's place, so there is nothing to read or remove.
FStatus CheckRecoveryFolder(const std::filesystem::path& ProjectFolder, bool& OutPresent)
{
	std::error_code Error;
	OutPresent = std::filesystem::exists(std::filesystem::symlink_status(ProjectFolder / ".korvo", Error)) &&
	             std::filesystem::exists(std::filesystem::symlink_status(GetRecoveryFolder(ProjectFolder), Error));
	return OutPresent ? PrepareRecoveryFolder(ProjectFolder) : FStatus::Success();
}

bool IsStampDigit(char Character)
{
	return Character >= '0' && Character <= '9';
}
} // namespace

bool FAutosavePolicy::ShouldSave(double Now, bool bUnsavedChanges, bool bBlocked, std::uint64_t ChangeCount) const
{
	if (!bUnsavedChanges || bBlocked)
	{
		return false;
	}
	if (bHasSaved && SavedChangeCount == ChangeCount)
	{
		return false;
	}
	return Now - LastSaveTime >= Interval;
}

void FAutosavePolicy::MarkSaved(double Now, std::uint64_t ChangeCount)
{
	SavedChangeCount = ChangeCount;
	bHasSaved = true;
	LastSaveTime = Now;
}

void FAutosavePolicy::Reset(double Now)
{
	bHasSaved = false;
	LastSaveTime = Now;
}

std::filesystem::path GetRecoveryFolder(const std::filesystem::path& ProjectFolder)
{
	return ProjectFolder / ".korvo" / "Recovery";
}

bool IsSafeScenePath(const std::string& Scene)
{
	return IsRecordableScenePath(Scene);
}

namespace
{
// The copy's writer is given the path and what clears the old description: it runs that once
// it knows the copy fits, before it writes, so a copy that is refused leaves the old one offered.
using FCopyWriter = std::function<FStatus(const std::filesystem::path&, const std::function<FStatus()>&)>;

FStatus WriteRecoveryWith(const std::filesystem::path& ProjectFolder, const std::string& Scene,
                          const FCopyWriter& WriteCopy, const std::string& Stamp)
{
	if (!IsSafeScenePath(Scene))
	{
		return FStatus::Failure(fmt::format("'{}' is not a scene in the project", Scene));
	}
	if (FStatus Prepared = PrepareRecoveryFolder(ProjectFolder); !Prepared)
	{
		return Prepared;
	}
	const std::filesystem::path Folder = GetRecoveryFolder(ProjectFolder);
	// The old description goes first: it may name another scene than the copy about to replace
	// the old one, and a description that outlived its copy would send "Recover" to that scene.
	const std::filesystem::path Info = Folder / InfoFileName;
	const auto ClearDescription = [&Info]
	{
		std::error_code Error;
		std::filesystem::remove(Info, Error);
		return Error ? FStatus::Failure(fmt::format("Cannot replace {}", Info.string())) : FStatus::Success();
	};
	if (FStatus Copied = WriteCopy(Folder / AutosaveFileName, ClearDescription); !Copied)
	{
		return Copied;
	}
	FOrderedJson Description = FOrderedJson::object();
	Description["scene"] = Scene;
	Description["time"] = Stamp;
	std::string Text;
	try
	{
		Text = Description.dump(2, ' ', false) + "\n";
	}
	catch (const nlohmann::json::exception&)
	{
		return FStatus::Failure(fmt::format("The scene path '{}' cannot be stored (it is not UTF-8 text)", Scene));
	}
	return WriteAtomic(Info, Text);
}
} // namespace

FStatus WriteRecovery(const std::filesystem::path& ProjectFolder, const std::string& Scene,
                      const std::string& SceneText, const std::string& Stamp)
{
	if (FStatus Fits = CheckSceneFileSize(SceneText.size()); !Fits)
	{
		return Fits;
	}
	return WriteRecoveryWith(
	    ProjectFolder, Scene,
	    [&SceneText](const std::filesystem::path& Copy, const std::function<FStatus()>& ClearDescription)
	    {
		    FStatus Cleared = ClearDescription();
		    return Cleared ? WriteAtomic(Copy, SceneText) : Cleared;
	    },
	    Stamp);
}

// The text goes to the file block by block, as a save writes it, so it is never held whole, and
// a scene too large to keep is refused before any of it is joined or the old copy is let go.
FStatus WriteRecovery(const std::filesystem::path& ProjectFolder, const std::string& Scene, const FRegistry& Snapshot,
                      const FTypeRegistry& Types, const std::string& Stamp)
{
	return WriteRecoveryWith(
	    ProjectFolder, Scene,
	    [&Snapshot, &Types](const std::filesystem::path& Copy, const std::function<FStatus()>& ClearDescription)
	    { return SaveSceneToFile(Snapshot, Types, Copy, ClearDescription); },
	    Stamp);
}

std::optional<FRecoveryInfo> FindRecoveryRecord(const std::filesystem::path& ProjectFolder, std::string* OutProblem)
{
	const auto Refuse = [OutProblem](std::string Problem) -> std::optional<FRecoveryInfo>
	{
		if (OutProblem)
		{
			*OutProblem = std::move(Problem);
		}
		return std::nullopt;
	};
	bool bPresent = false;
	if (FStatus Own = CheckRecoveryFolder(ProjectFolder, bPresent); !Own)
	{
		return Refuse(std::move(Own.Error));
	}
	const std::filesystem::path Folder = GetRecoveryFolder(ProjectFolder);
	const std::filesystem::path InfoFile = Folder / InfoFileName;
	const std::filesystem::path CopyFile = Folder / AutosaveFileName;
	std::error_code Error;
	// No record is the usual case (the last run ended well, or its save cleared the copy).
	if (!bPresent || !std::filesystem::exists(std::filesystem::symlink_status(InfoFile, Error)))
	{
		return std::nullopt;
	}
	std::string InfoText;
	if (FStatus Read = ReadWholeFile(InfoFile, MaxRecoveryInfoBytes, InfoText); !Read)
	{
		return Refuse(std::move(Read.Error));
	}
	FOrderedJson Info;
	ParseOrderedJsonText(InfoText, Info);
	const auto Scene = Info.is_object() ? Info.find("scene") : Info.end();
	const auto Time = Info.is_object() ? Info.find("time") : Info.end();
	if (!Info.is_object() || Scene == Info.end() || !Scene->is_string() || Time == Info.end() || !Time->is_string())
	{
		return Refuse(fmt::format("'{}' is not a recovery record (a JSON object with the texts \"scene\" and "
		                          "\"time\")",
		                          InfoFile.string()));
	}
	// The copy's own size and kind are known at once; what it holds is for CheckRecoveryCopy.
	EFileReadStep Opened = EFileReadStep::None;
	const FReadableFile Copy = FReadableFile::Open(CopyFile, Opened);
	if (Copy.IsOpen() && Copy.GetSize() > MaxSceneFileBytes)
	{
		Opened = EFileReadStep::TooLarge;
	}
	if (Opened != EFileReadStep::None)
	{
		return Refuse(DescribeFileReadFailure(Opened, CopyFile, MaxSceneFileBytes));
	}
	FRecoveryInfo Found{Scene->get<std::string>(), Time->get<std::string>(), CopyFile};
	if (!IsSafeScenePath(Found.Scene) || !IsInsideProject(ProjectFolder, Found.Scene))
	{
		return Refuse(
		    fmt::format("'{}' names '{}', which is not a scene inside the project", InfoFile.string(), Found.Scene));
	}
	return Found;
}

FStatus CheckRecoveryCopy(const FRecoveryInfo& Info, const std::atomic<bool>* Stop)
{
	// The copy is judged as it is read, in pieces, since it may be as large as any scene.
	const FJsonCheck Copy = CheckJsonFile(Info.AutosaveFile, MaxSceneFileBytes, {.Stop = Stop});
	if (Copy.FailedRead != EFileReadStep::None)
	{
		return FStatus::Failure(DescribeFileReadFailure(Copy.FailedRead, Info.AutosaveFile, MaxSceneFileBytes));
	}
	// A copy cut short inside its object would be offered and then fail to load.
	if (!Copy.Parse || !Copy.bObject)
	{
		return FStatus::Failure(
		    fmt::format("'{}' is not a scene file (not a JSON object)", Info.AutosaveFile.string()));
	}
	return FStatus::Success();
}

std::optional<FRecoveryInfo> FindRecovery(const std::filesystem::path& ProjectFolder, std::string* OutProblem)
{
	std::optional<FRecoveryInfo> Found = FindRecoveryRecord(ProjectFolder, OutProblem);
	if (!Found)
	{
		return std::nullopt;
	}
	if (FStatus Checked = CheckRecoveryCopy(*Found); !Checked)
	{
		if (OutProblem)
		{
			*OutProblem = std::move(Checked.Error);
		}
		return std::nullopt;
	}
	return Found;
}

FStatus ApplyRecovery(const std::filesystem::path& ProjectFolder, const FRecoveryInfo& Info, const std::string& Stamp)
{
	if (!IsSafeScenePath(Info.Scene) || !IsInsideProject(ProjectFolder, Info.Scene))
	{
		return FStatus::Failure(fmt::format("'{}' is not a scene in the project", Info.Scene));
	}
	bool bPresent = false;
	if (FStatus Own = CheckRecoveryFolder(ProjectFolder, bPresent); !Own)
	{
		return Own;
	}
	std::string CopyText;
	if (!ReadWholeFile(Info.AutosaveFile, MaxSceneFileBytes, CopyText))
	{
		return FStatus::Failure("The recovered copy cannot be read");
	}
	const std::filesystem::path Target = ProjectFolder / Info.Scene;
	std::error_code Error;
	if (std::filesystem::exists(std::filesystem::status(Target, Error)))
	{
		const std::filesystem::path Backup = ProjectFolder / "Backups" / ("Recovery-" + Stamp) / Info.Scene;
		if (const FStatus Way = CheckBackupWay(ProjectFolder, Backup); !Way)
		{
			return FStatus::Failure(
			    fmt::format("Cannot keep the scene as it is now ({}): {}; nothing was changed", Backup.string(), Way.Error));
		}
		if (!CopyFileThroughTemporary(Target, Backup, {.ParentFolder = EParentFolder::Create}))
		{
			return FStatus::Failure(
			    fmt::format("Cannot keep the scene as it is now ({}): nothing was changed", Backup.string()));
		}
	}
	std::filesystem::create_directories(Target.parent_path(), Error);
	if (FStatus Written = WriteAtomic(Target, CopyText); !Written)
	{
		return Written;
	}
	return ClearRecovery(ProjectFolder);
}

FStatus ClearRecovery(const std::filesystem::path& ProjectFolder)
{
	bool bPresent = false;
	if (FStatus Own = CheckRecoveryFolder(ProjectFolder, bPresent); !Own || !bPresent)
	{
		return Own;
	}
	const std::filesystem::path Folder = GetRecoveryFolder(ProjectFolder);
	for (const char* Name : {InfoFileName, AutosaveFileName})
	{
		std::error_code Ignored;
		std::filesystem::remove(Folder / Name, Ignored);
	}
	return FStatus::Success();
}

std::string FormatRecoveryTime(const std::string& Stamp)
{
	if (Stamp.size() != 15 || Stamp[8] != '-')
	{
		return Stamp;
	}
	for (std::size_t Index = 0; Index < Stamp.size(); ++Index)
	{
		if (Index != 8 && !IsStampDigit(Stamp[Index]))
		{
			return Stamp;
		}
	}
	return fmt::format("{}-{}-{} {}:{}:{}", Stamp.substr(0, 4), Stamp.substr(4, 2), Stamp.substr(6, 2),
	                   Stamp.substr(9, 2), Stamp.substr(11, 2), Stamp.substr(13, 2));
}
