#include "KorvoEditorUi/Content/ContentImport.h"

#include "Content/ContentCopy.h"
#include "Content/ContentPaths.h"
#include "Content/ContentWalk.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/HexDigit.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/ObjMtlDependencies.h"
#include "KorvoGame/GameManifest.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace
{
using namespace ContentPaths;

std::string DecodePercent(std::string_view Text)
{
	std::string Result;
	for (std::size_t At = 0; At < Text.size(); ++At)
	{
		if (Text[At] == '%' && At + 2 < Text.size() && ParseHexDigit(Text[At + 1]) >= 0 &&
		    ParseHexDigit(Text[At + 2]) >= 0)
		{
			Result += static_cast<char>(ParseHexDigit(Text[At + 1]) * 16 + ParseHexDigit(Text[At + 2]));
			At += 2;
			continue;
		}
		Result += Text[At];
	}
	return Result;
}

std::string OutsideItsFolder(std::string_view Owner, std::string_view Path)
{
	return std::string(Owner) + " uses '" + std::string(Path) + "', which is outside its folder: copy it by hand.";
}

struct FImportTarget
{
	std::filesystem::path ContentFolder;
	std::filesystem::path Folder; // the target folder on disk
};

void CopyModelDependency(const FImportTarget& Target, const std::filesystem::path& Source,
                         std::string_view RelativePath, std::string_view ModelName, FImportReport& Report)
{
	const std::filesystem::path Destination = Target.Folder / std::string(RelativePath);
	std::error_code Error;
	if (!std::filesystem::is_regular_file(Source, Error))
	{
		Report.Messages.push_back(std::string(ModelName) + " needs '" + std::string(RelativePath) +
		                          "', which is not next to it.");
		return;
	}
	// A subfolder of the target may be a link that leads out of Content.
	if (LeadsOutside(Target.ContentFolder, Destination))
	{
		Report.Messages.push_back(DescribeOutsideLink(RelativePath));
		return;
	}
	if (std::filesystem::symlink_status(Destination, Error).type() != std::filesystem::file_type::not_found)
	{
		if (!SameContent(Source, Destination))
		{
			Report.Messages.push_back("'" + std::string(RelativePath) +
			                          "' already exists with different content, so it was not replaced; the model "
			                          "may look wrong.");
		}
		return;
	}
	const FFileWriteResult Copied = CopyFileThroughTemporary(
	    Source, Destination, {.ParentFolder = EParentFolder::Create, .Existing = EExistingFile::Keep});
	if (!Copied)
	{
		Report.Messages.push_back("Cannot copy '" + std::string(RelativePath) + "': " + Copied.Error.message());
	}
}

void CopyGltfSideFiles(const FImportTarget& Target, const std::filesystem::path& Source, FImportReport& Report)
{
	const TResult<std::vector<std::string>> Paths = ListGltfDependencies(Source);
	if (!Paths)
	{
		Report.Messages.push_back(Paths.Error);
		return;
	}
	const std::string ModelName = Source.filename().string();
	for (const std::string& Path : Paths.Value)
	{
		if (!IsSafeContentPath(Path))
		{
			Report.Messages.push_back(OutsideItsFolder(ModelName, Path));
			continue;
		}
		CopyModelDependency(Target, Source.parent_path() / Path, Path, ModelName, Report);
	}
}

void CopyObjSideFiles(const FImportTarget& Target, const std::filesystem::path& Source, FImportReport& Report)
{
	bool bOpened = false;
	const std::string Text = ReadText(Source, bOpened);
	if (!bOpened)
	{
		Report.Messages.push_back("Cannot read " + Source.string());
		return;
	}
	const std::string ModelName = Source.filename().string();
	const std::filesystem::path SourceFolder = Source.parent_path();
	for (const std::string& Library : ListObjMaterialLibraries(Text))
	{
		if (!IsSafeContentPath(Library))
		{
			Report.Messages.push_back(OutsideItsFolder(ModelName, Library));
			continue;
		}
		CopyModelDependency(Target, SourceFolder / Library, Library, ModelName, Report);
		const std::string LibraryText = ReadText(SourceFolder / Library, bOpened);
		if (!bOpened)
		{
			continue;
		}
		const std::filesystem::path LibraryFolder = std::filesystem::path(Library).parent_path();
		for (const std::string& Texture : ListMtlTextures(LibraryText))
		{
			std::string Relative = (LibraryFolder / Texture).lexically_normal().generic_string();
			if (!IsSafeContentPath(Texture) || !IsSafeContentPath(Relative))
			{
				Report.Messages.push_back(OutsideItsFolder(Library, Texture));
				continue;
			}
			CopyModelDependency(Target, SourceFolder / Relative, Relative, ModelName, Report);
		}
	}
}

// The files and bytes an import of the sources would copy, as the copy walks them (hidden
// entries left out); stops counting once past a limit.
void MeasureSources(const std::vector<std::filesystem::path>& Sources, std::uint64_t& OutFiles, std::uint64_t& OutBytes)
{
	OutFiles = 0;
	OutBytes = 0;
	for (const std::filesystem::path& Source : Sources)
	{
		std::error_code Error;
		if (!std::filesystem::is_directory(Source, Error))
		{
			const std::uintmax_t Size = std::filesystem::file_size(Source, Error);
			OutFiles += 1;
			OutBytes += Error ? 0 : Size;
			continue;
		}
		ContentPaths::VisitVisibleEntries(Source,
		                                  [&](const std::filesystem::directory_entry& Entry)
		                                  {
			                                  std::error_code TypeError;
			                                  if (Entry.is_regular_file(TypeError))
			                                  {
				                                  const std::uintmax_t Size = Entry.file_size(TypeError);
				                                  OutFiles += 1;
				                                  OutBytes += TypeError ? 0 : Size;
			                                  }
			                                  return OutFiles <= MaxImportFiles && OutBytes <= MaxImportBytes;
		                                  });
		if (OutFiles > MaxImportFiles || OutBytes > MaxImportBytes)
		{
			return;
		}
	}
}

void ImportOne(const FImportTarget& Target, std::string_view TargetFolder, const std::filesystem::path& Source,
               FImportReport& Report, FImportProgress* Progress)
{
	const std::string Name = Source.filename().string();
	if (Name.empty() || Name.front() == '.')
	{
		return;
	}
	std::error_code Error;
	if (!std::filesystem::exists(Source, Error))
	{
		Report.Messages.push_back("'" + Source.string() + "' does not exist.");
		return;
	}
	if (const FStatus Valid = ValidateContentName(Name); !Valid)
	{
		Report.Messages.push_back("'" + Name + "' cannot be imported: " + Valid.Error);
		return;
	}
	if (std::filesystem::is_directory(Source, Error))
	{
		const std::string FreeName = MakeUniqueContentName(Target.Folder, Name, "");
		if (FreeName.empty())
		{
			Report.Messages.push_back("There is no free name for '" + Name + "' in this folder.");
			return;
		}
		if (const FStatus Copied =
		        CopyTree(Source, Target.Folder / FreeName, {}, Progress != nullptr ? &Progress->FilesDone : nullptr);
		    !Copied)
		{
			Report.Messages.push_back(Copied.Error);
			return;
		}
		Report.Imported.push_back(Join(TargetFolder, FreeName));
		return;
	}
	std::string Stem;
	std::string Extension;
	SplitContentName(Name, Stem, Extension);
	const std::string FreeName = MakeUniqueContentName(Target.Folder, Stem, Extension);
	if (FreeName.empty())
	{
		Report.Messages.push_back("There is no free name for '" + Name + "' in this folder.");
		return;
	}
	const FFileWriteResult Copied =
	    CopyFileThroughTemporary(Source, Target.Folder / FreeName, {.Existing = EExistingFile::Keep});
	if (!Copied)
	{
		Report.Messages.push_back("Cannot copy '" + Name + "': " + Copied.Error.message());
		return;
	}
	if (Progress != nullptr)
	{
		++Progress->FilesDone;
	}
	const std::string LowerExtension = ToLower(Extension);
	if (LowerExtension == ".gltf")
	{
		CopyGltfSideFiles(Target, Source, Report);
	}
	else if (LowerExtension == ".obj")
	{
		CopyObjSideFiles(Target, Source, Report);
	}
	Report.Imported.push_back(Join(TargetFolder, FreeName));
}
} // namespace

TResult<std::vector<std::string>> ListGltfDependencies(const std::filesystem::path& GltfFile)
{
	using FResult = TResult<std::vector<std::string>>;
	bool bOpened = false;
	const std::string Text = ReadText(GltfFile, bOpened);
	if (!bOpened)
	{
		return FResult::Failure("Cannot read " + GltfFile.string());
	}
	nlohmann::ordered_json Document;
	ParseOrderedJsonText(Text, Document);
	if (Document.is_discarded() || !Document.is_object())
	{
		return FResult::Failure(GltfFile.filename().string() + " is not a glTF file.");
	}
	std::vector<std::string> Paths;
	for (const char* Key : {"buffers", "images"})
	{
		const auto Found = Document.find(Key);
		if (Found == Document.end() || !Found->is_array())
		{
			continue;
		}
		for (const nlohmann::ordered_json& Entry : *Found)
		{
			if (!Entry.is_object())
			{
				continue;
			}
			const auto Uri = Entry.find("uri");
			if (Uri == Entry.end() || !Uri->is_string())
			{
				continue;
			}
			const std::string& Written = Uri->get_ref<const std::string&>();
			if (StartsWith(Written, "data:") || (Written.size() > 2 && Written.find("://") != std::string::npos))
			{
				continue;
			}
			std::string Decoded = DecodePercent(Written);
			if (std::find(Paths.begin(), Paths.end(), Decoded) == Paths.end())
			{
				Paths.push_back(std::move(Decoded));
			}
		}
	}
	return FResult::Success(std::move(Paths));
}

FImportReport ImportContentFiles(const std::filesystem::path& ContentFolder, std::string_view TargetFolder,
                                 const std::vector<std::filesystem::path>& Sources, FImportProgress* Progress)
{
	FImportReport Report;
	std::uint64_t Files = 0;
	std::uint64_t Bytes = 0;
	MeasureSources(Sources, Files, Bytes);
	if (Files > MaxImportFiles || Bytes > MaxImportBytes)
	{
		Report.Messages.push_back(fmt::format("This import is too large: one import copies at most {} files and {} MB "
		                                      "(this one holds at least {} files and {} MB). Import it in parts.",
		                                      MaxImportFiles, MaxImportBytes >> 20, Files, Bytes >> 20));
		return Report;
	}
	if (Progress != nullptr)
	{
		Progress->FilesTotal = Files;
	}
	const TResult<std::filesystem::path> Folder = ResolveFolder(ContentFolder, TargetFolder);
	if (!Folder)
	{
		Report.Messages.push_back(Folder.Error);
		return Report;
	}
	const FImportTarget Target{ContentFolder, Folder.Value};
	for (const std::filesystem::path& Source : Sources)
	{
		ImportOne(Target, TargetFolder, Source, Report, Progress);
	}
	return Report;
}
