#include "KorvoEditorUi/Project/ProjectUpgrade.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoUI/UiFile.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <system_error>

namespace
{
// The largest file the readers of these formats take: a scene's.
constexpr std::uint64_t MaxUpgradeFileBytes = MaxSceneFileBytes;

struct FFileLook
{
	std::string Path;
	const FFormatInfo* Format = nullptr;
	FOrderedJson Document;
	std::int32_t Version = 0;
	std::string Bytes; // as read, to put the file back after a failed upgrade
};

bool EndsWith(std::string_view Text, std::string_view Suffix)
{
	return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

const FFormatInfo* FindFormat(std::string_view FileName, std::span<const FFormatInfo* const> Formats)
{
	for (const FFormatInfo* Format : Formats)
	{
		if (Format && EndsWith(FileName, Format->Extension))
		{
			return Format;
		}
	}
	return nullptr;
}

// The walk's own paths, relative to the folder as given: a link to a file is skipped rather
// than followed, since its target may lie outside the project.
std::vector<std::filesystem::path> FindFormatFiles(const std::filesystem::path& ProjectFolder,
                                                   std::span<const FFormatInfo* const> Formats)
{
	std::vector<std::filesystem::path> Found;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(
	    ProjectFolder, std::filesystem::directory_options::skip_permission_denied, Error);
	for (const std::filesystem::recursive_directory_iterator End; !Error && Walk != End; Walk.increment(Error))
	{
		const std::string Name = Walk->path().filename().string();
		std::error_code StatusError;
		const std::filesystem::file_status Own = Walk->symlink_status(StatusError);
		if (StatusError)
		{
			continue;
		}
		if (std::filesystem::is_symlink(Own))
		{
			Walk.disable_recursion_pending();
			continue;
		}
		if (std::filesystem::is_directory(Own))
		{
			if (Name == "Backups" || (!Name.empty() && Name.front() == '.'))
			{
				Walk.disable_recursion_pending();
			}
			continue;
		}
		if (std::filesystem::is_regular_file(Own) && FindFormat(Name, Formats))
		{
			Found.push_back(Walk->path().lexically_relative(ProjectFolder));
		}
	}
	std::sort(Found.begin(), Found.end());
	return Found;
}

TResult<std::vector<FFileLook>> LookAtProject(const std::filesystem::path& ProjectFolder,
                                              std::span<const FFormatInfo* const> Formats,
                                              std::vector<std::string>& OutUnusable, std::int32_t& OutFileCount)
{
	std::error_code Error;
	if (!std::filesystem::is_directory(ProjectFolder, Error))
	{
		return TResult<std::vector<FFileLook>>::Failure(
		    fmt::format("The project folder {} does not exist", ProjectFolder.string()));
	}
	const std::vector<std::filesystem::path> Files = FindFormatFiles(ProjectFolder, Formats);
	OutFileCount = static_cast<std::int32_t>(Files.size());
	std::vector<FFileLook> Looks;
	for (const std::filesystem::path& Relative : Files)
	{
		FFileLook Look;
		Look.Path = Relative.generic_string();
		Look.Format = FindFormat(Relative.filename().string(), Formats);
		FFileReadResult Read = ReadFileWithinLimit(ProjectFolder / Relative, MaxUpgradeFileBytes);
		if (Read.FailedStep == EFileReadStep::TooLarge)
		{
			OutUnusable.push_back(
			    fmt::format("{}: is larger than the limit of {} bytes", Look.Path, MaxUpgradeFileBytes));
			continue;
		}
		if (!Read)
		{
			OutUnusable.push_back(fmt::format("{}: cannot be read", Look.Path));
			continue;
		}
		Look.Bytes = std::move(Read.Bytes);
		ParseOrderedJsonText(Look.Bytes, Look.Document);
		if (Look.Document.is_discarded() || !Look.Document.is_object())
		{
			OutUnusable.push_back(fmt::format("{}: is not a JSON object", Look.Path));
			continue;
		}
		const TResult<std::int32_t> Version = ReadFormatVersion(Look.Document, *Look.Format);
		if (!Version)
		{
			OutUnusable.push_back(fmt::format("{}: {}", Look.Path, Version.Error));
			continue;
		}
		if (GetFormatAge(Version.Value, *Look.Format) == EFormatAge::Newer)
		{
			OutUnusable.push_back(
			    fmt::format("{}: version {} is newer than the version {} that this KORVO reads (update KORVO)",
			                Look.Path, Version.Value, Look.Format->CurrentVersion));
			continue;
		}
		Look.Version = Version.Value;
		Looks.push_back(std::move(Look));
	}
	return TResult<std::vector<FFileLook>>::Success(std::move(Looks));
}

FUpgradableFile DescribeFile(const FFileLook& Look)
{
	return FUpgradableFile{Look.Path, Look.Format->Name, Look.Version, Look.Format->CurrentVersion};
}

struct FPendingWrite
{
	const FFileLook* Look = nullptr;
	std::string Text;
};

std::string WriteMessage(const FFileWriteResult& Result, const std::filesystem::path& Target)
{
	if (Result.FailedStep == EFileWriteStep::Replace)
	{
		return fmt::format("Cannot replace {}", Target.string());
	}
	return fmt::format("Cannot write {}", Target.string());
}
} // namespace

std::span<const FFormatInfo* const> GetProjectFormats()
{
	static const std::array<const FFormatInfo*, 5> Formats = {&GetProjectFormatInfo(), &GetSceneFormatInfo(),
	                                                          &GetMaterialFormatInfo(), &GetAnimationsFormatInfo(),
	                                                          &GetUiFormatInfo()};
	return Formats;
}

TResult<FProjectUpgradeScan> ScanProjectForUpgrade(const std::filesystem::path& ProjectFolder,
                                                   std::span<const FFormatInfo* const> Formats)
{
	FProjectUpgradeScan Scan;
	TResult<std::vector<FFileLook>> Looks = LookAtProject(ProjectFolder, Formats, Scan.Unusable, Scan.FileCount);
	if (!Looks)
	{
		return TResult<FProjectUpgradeScan>::Failure(Looks.Error);
	}
	for (const FFileLook& Look : Looks.Value)
	{
		if (GetFormatAge(Look.Version, *Look.Format) == EFormatAge::Older)
		{
			Scan.Files.push_back(DescribeFile(Look));
		}
	}
	return TResult<FProjectUpgradeScan>::Success(std::move(Scan));
}

std::string DescribeProjectUpgrade(const FProjectUpgradeScan& Scan)
{
	std::string Text;
	if (const std::size_t Count = Scan.Files.size(); Count > 0)
	{
		Text = fmt::format("{} {} of this project {} made by an older KORVO and can be upgraded.", Count,
		                   Count == 1 ? "file" : "files", Count == 1 ? "was" : "were");
	}
	if (const std::size_t Count = Scan.Unusable.size(); Count > 0)
	{
		Text += fmt::format("{}{} {} cannot be used by this KORVO (a newer version, or damaged).",
		                    Text.empty() ? "" : " ", Count, Count == 1 ? "file" : "files");
	}
	return Text;
}

std::string MakeUpgradeStamp()
{
	const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
	std::tm Local{};
	::localtime_r(&Now, &Local);
	return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday,
	                   Local.tm_hour, Local.tm_min, Local.tm_sec);
}

TResult<FProjectUpgradeReport> UpgradeProjectFiles(const std::filesystem::path& ProjectFolder, const std::string& Stamp,
                                                   std::span<const FFormatInfo* const> Formats)
{
	using FResult = TResult<FProjectUpgradeReport>;
	constexpr const char* NotUpgraded = "The project is not upgraded, nothing was changed: ";
	std::vector<std::string> Unusable;
	std::int32_t FileCount = 0;
	TResult<std::vector<FFileLook>> Looks = LookAtProject(ProjectFolder, Formats, Unusable, FileCount);
	if (!Looks)
	{
		return FResult::Failure(Looks.Error);
	}
	if (!Unusable.empty())
	{
		return FResult::Failure(NotUpgraded + Unusable.front());
	}

	std::vector<FPendingWrite> Pending;
	for (FFileLook& Look : Looks.Value)
	{
		if (GetFormatAge(Look.Version, *Look.Format) != EFormatAge::Older)
		{
			continue;
		}
		FOrderedJson Upgraded = Look.Document;
		if (TResult<std::int32_t> Steps = UpgradeFormat(Upgraded, *Look.Format); !Steps)
		{
			return FResult::Failure(fmt::format("{}{}: {}", NotUpgraded, Look.Path, Steps.Error));
		}
		Pending.push_back({&Look, DumpFormatJson(Upgraded, *Look.Format)});
	}
	FProjectUpgradeReport Report;
	if (Pending.empty())
	{
		return FResult::Success(std::move(Report));
	}

	const std::filesystem::path Backups = ProjectFolder / "Backups";
	std::filesystem::path BackupFolder = Backups / ("Upgrade-" + Stamp);
	std::error_code Error;
	for (int Counter = 2; std::filesystem::exists(std::filesystem::symlink_status(BackupFolder, Error)); ++Counter)
	{
		BackupFolder = Backups / fmt::format("Upgrade-{}-{}", Stamp, Counter);
	}
	for (const FPendingWrite& Write : Pending)
	{
		const std::filesystem::path Backup = BackupFolder / Write.Look->Path;
		const FFileWriteResult Copied =
		    CopyFileThroughTemporary(ProjectFolder / Write.Look->Path, Backup,
		                             {.ParentFolder = EParentFolder::Create, .Existing = EExistingFile::Keep});
		if (!Copied)
		{
			std::filesystem::remove_all(BackupFolder, Error);
			return FResult::Failure(fmt::format("{}cannot back up {}", NotUpgraded, Write.Look->Path));
		}
	}

	for (std::size_t Index = 0; Index < Pending.size(); ++Index)
	{
		const FFileLook& Look = *Pending[Index].Look;
		const std::filesystem::path Target = ProjectFolder / Look.Path;
		const FFileWriteResult Written = WriteFileThroughTemporary(Target, Pending[Index].Text);
		if (Written)
		{
			Report.Files.push_back(DescribeFile(Look));
			continue;
		}
		// Put back what was already rewritten, so the project is as it was.
		std::vector<std::string> NotRestored;
		for (std::size_t Done = 0; Done < Index; ++Done)
		{
			const FFileLook& Earlier = *Pending[Done].Look;
			if (!WriteFileThroughTemporary(ProjectFolder / Earlier.Path, Earlier.Bytes))
			{
				NotRestored.push_back(Earlier.Path);
			}
		}
		if (!NotRestored.empty())
		{
			return FResult::Failure(fmt::format("Upgrading {} failed ({}), and {} could not be put back. The files "
			                                    "from before are in {}",
			                                    Look.Path, WriteMessage(Written, Target), fmt::join(NotRestored, ", "),
			                                    BackupFolder.string()));
		}
		return FResult::Failure(fmt::format("Upgrading {} failed ({}). The project was put back as it was; the files "
		                                    "from before are also in {}",
		                                    Look.Path, WriteMessage(Written, Target), BackupFolder.string()));
	}
	Report.BackupFolder = BackupFolder;
	return FResult::Success(std::move(Report));
}
