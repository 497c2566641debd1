/*
 * Copies chosen files and folders into a content folder and reports what arrived and what went
 * wrong. ImportContentFiles first measures the sources and refuses an oversized import before
 * anything is written, then resolves the target and handles the sources one by one, so a failed
 * source does not stop the rest. A model also brings the files it names: ListSideFileSteps turns
 * them into steps, used for both measuring and copying so that the two count alike. Existing
 * entries are not overwritten; imported items get a free name, while side files keep theirs.
 */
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

// Turns each '%' followed by two hex digits into one byte: '%20' gives 2 * 16 + 0 = 32, a space. A
// '%' without two hex digits after it, as in '100%', stays as written.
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

// One step of bringing a model's side files, in the order met: a file to copy to the same
// relative place below the target, or a problem to report.
struct FSideFileStep
{
	std::filesystem::path Source; // empty for a problem
	std::string RelativePath;
	std::string Message;
};

// The side files a ".gltf" names (buffers, images) or an ".obj" names (material libraries and
// their textures); none for other files.
std::vector<FSideFileStep> ListSideFileSteps(const std::filesystem::path& Model)
{
	std::vector<FSideFileStep> Steps;
	const std::string ModelName = Model.filename().string();
	const std::string Extension = ToLower(Model.extension().string());
	const auto Problem = [&Steps](std::string Message)
	{
		Steps.push_back({{}, {}, std::move(Message)});
	};
	if (Extension == ".gltf")
	{
		const TResult<std::vector<std::string>> Paths = ListGltfDependencies(Model);
		if (!Paths)
		{
			// The model itself is still copied; the failure only becomes a message.
			Problem(Paths.Error);
			return Steps;
		}
		for (const std::string& Path : Paths.Value)
		{
			// The paths come back already percent-decoded, so an encoded '..' is judged as the
			// '..' it stands for.
			if (!IsSafeContentPath(Path))
			{
				Problem(OutsideItsFolder(ModelName, Path));
				continue;
			}
			Steps.push_back({Model.parent_path() / Path, Path, {}});
		}
		return Steps;
	}
	if (Extension != ".obj")
	{
		return Steps;
	}
	bool bOpened = false;
	const std::string Text = ReadText(Model, bOpened);
	if (!bOpened)
	{
		Problem("Cannot read " + Model.string());
		return Steps;
	}
	const std::filesystem::path SourceFolder = Model.parent_path();
	for (const std::string& Library : ListObjMaterialLibraries(Text))
	{
		if (!IsSafeContentPath(Library))
		{
			Problem(OutsideItsFolder(ModelName, Library));
			continue;
		}
		Steps.push_back({SourceFolder / Library, Library, {}});
		const std::string LibraryText = ReadText(SourceFolder / Library, bOpened);
		if (!bOpened)
		{
			// A library that cannot be read adds no problem here, since the step just queued
			// reports it when the copy is tried.
			continue;
		}
		const std::filesystem::path LibraryFolder = std::filesystem::path(Library).parent_path();
		for (const std::string& Texture : ListMtlTextures(LibraryText))
		{
			// Texture names are relative to the library, not the model: 'mats/rock.mtl' naming
			// 'tex/a.png' gives 'mats/tex/a.png'. Texture is checked on its own because joining an
			// absolute path would drop LibraryFolder, and the joined form because it is the path
			// used for both source and destination.
			std::string Relative = (LibraryFolder / Texture).lexically_normal().generic_string();
			if (!IsSafeContentPath(Texture) || !IsSafeContentPath(Relative))
			{
				Problem(OutsideItsFolder(Library, Texture));
				continue;
			}
			// Braced initialisers run left to right, so the source path is built before Relative
			// is moved from.
			Steps.push_back({SourceFolder / Relative, std::move(Relative), {}});
		}
	}
	return Steps;
}

bool IsRegularFile(const std::filesystem::path& Path)
{
	// The error_code form makes a path that cannot be looked up count as not a regular file
	// instead of throwing.
	std::error_code Error;
	return std::filesystem::is_regular_file(Path, Error);
}

// Brings one side file to the same relative place below the target folder. Problems end as
// messages, not as a failed import, because the model is already copied by then.
void CopyModelDependency(const FImportTarget& Target, const FSideFileStep& Step, std::string_view ModelName,
                         FImportReport& Report)
{
	const std::filesystem::path Destination = Target.Folder / Step.RelativePath;
	std::error_code Error;
	if (!IsRegularFile(Step.Source))
	{
		Report.Messages.push_back(std::string(ModelName) + " needs '" + Step.RelativePath +
		                          "', which is not next to it.");
		return;
	}
	// A subfolder of the target may be a link that leads out of Content.
	if (LeadsOutside(Target.ContentFolder, Destination))
	{
		Report.Messages.push_back(DescribeOutsideLink(Step.RelativePath));
		return;
	}
	if (std::filesystem::symlink_status(Destination, Error).type() != std::filesystem::file_type::not_found)
	{
		// The same content is accepted silently, as when two imported models share a texture: the
		// first copy brings it and the second finds it there.
		if (!SameContent(Step.Source, Destination))
		{
			Report.Messages.push_back("'" + Step.RelativePath +
			                          "' already exists with different content, so it was not replaced; the model "
			                          "may look wrong.");
		}
		return;
	}
	// Create makes the subfolders of a path such as 'tex/a.png'. Keep refuses to replace a file
	// that appeared since the check above.
	const FFileWriteResult Copied = CopyFileThroughTemporary(
	    Step.Source, Destination, {.ParentFolder = EParentFolder::Create, .Existing = EExistingFile::Keep});
	if (!Copied)
	{
		Report.Messages.push_back("Cannot copy '" + Step.RelativePath + "': " + Copied.Error.message());
	}
}

void CopySideFiles(const FImportTarget& Target, const std::filesystem::path& Source, FImportReport& Report,
                   FImportProgress* Progress)
{
	const std::string ModelName = Source.filename().string();
	for (const FSideFileStep& Step : ListSideFileSteps(Source))
	{
		if (Step.Source.empty())
		{
			Report.Messages.push_back(Step.Message);
			continue;
		}
		// Counted as measured: every side file that is there to copy.
		const bool bCounted = IsRegularFile(Step.Source);
		CopyModelDependency(Target, Step, ModelName, Report);
		// Counts a step even when the copy was skipped or failed, since MeasureSources put it in
		// the total either way.
		if (bCounted && Progress != nullptr)
		{
			++Progress->FilesDone;
		}
	}
}

// The files and bytes an import of the sources would copy, as the copy walks them (hidden
// entries left out, a model's side files counted with it); stops counting once past a limit.
void MeasureSources(const std::vector<std::filesystem::path>& Sources, std::uint64_t& OutFiles, std::uint64_t& OutBytes)
{
	OutFiles = 0;
	OutBytes = 0;
	const auto CountFile = [&](const std::filesystem::path& File)
	{
		std::error_code Error;
		const std::uintmax_t Size = std::filesystem::file_size(File, Error);
		OutFiles += 1;
		// A file whose size cannot be read adds no bytes but still counts as a file.
		OutBytes += Error ? 0 : Size;
	};
	for (const std::filesystem::path& Source : Sources)
	{
		std::error_code Error;
		if (!std::filesystem::is_directory(Source, Error))
		{
			CountFile(Source);
			for (const FSideFileStep& Step : ListSideFileSteps(Source))
			{
				if (!Step.Source.empty() && IsRegularFile(Step.Source))
				{
					CountFile(Step.Source);
				}
			}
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
			                                  // Returning false ends the walk, so past a limit the
			                                  // totals are lower bounds rather than exact figures.
			                                  return OutFiles <= MaxImportFiles && OutBytes <= MaxImportBytes;
		                                  });
		if (OutFiles > MaxImportFiles || OutBytes > MaxImportBytes)
		{
			return;
		}
	}
}

// The first entry the copy would take whose name the content name rule refuses, by its path
// below Folder, and the rule's sentence; empty when there is none.
struct FRefusedName
{
	std::string Path;
	std::string Why;
};
FRefusedName FindRefusedName(const std::filesystem::path& Folder)
{
	FRefusedName Found;
	ContentPaths::VisitVisibleEntries(Folder,
	                                  [&](const std::filesystem::directory_entry& Entry)
	                                  {
		                                  const FStatus Valid = ValidateContentName(Entry.path().filename().string());
		                                  if (Valid)
		                                  {
			                                  return true;
		                                  }
		                                  Found.Path = Entry.path().lexically_relative(Folder).generic_string();
		                                  Found.Why = Valid.Error;
		                                  return false;
	                                  });
	return Found;
}

// Told once for an imported item: the first script in it that the game never loads.
void NoteScriptThatNeverRuns(const std::filesystem::path& Made, const std::string& ContentPath, FImportReport& Report)
{
	std::string Never;
	const auto Note = [&Never](const std::string& Script)
	{
		if (EndsWith(Script, ".lua"))
		{
			Never = DescribeScriptThatNeverRuns(Script);
		}
		// True keeps the walk going; the first message found ends it.
		return Never.empty();
	};
	std::error_code Error;
	if (!std::filesystem::is_directory(Made, Error))
	{
		Note(ContentPath);
	}
	else
	{
		ContentPaths::VisitVisibleEntries(
		    Made, [&](const std::filesystem::directory_entry& Entry)
		    { return Note(Join(ContentPath, Entry.path().lexically_relative(Made).generic_string())); });
	}
	if (!Never.empty())
	{
		Report.Messages.push_back(std::move(Never));
	}
}

// Imports one source, checking it before writing: a hidden item is skipped without a message,
// while a missing or badly named one gets a message. A folder is copied whole and stands or falls
// as a unit; a file is followed by its side files, whose problems do not undo it.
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
		// Names deep inside are checked before the copy, so a refused folder leaves nothing half
		// made in the target.
		if (const FRefusedName Refused = FindRefusedName(Source); !Refused.Path.empty())
		{
			Report.Messages.push_back("'" + Name + "' cannot be imported, for the name of '" + Name + "/" +
			                          Refused.Path + "' inside it: " + Refused.Why);
			return;
		}
		// A folder name is passed whole, with no extension, so a dot in it is not taken as the
		// start of one.
		const std::string FreeName = MakeUniqueContentName(Target.Folder, Name, "");
		if (FreeName.empty())
		{
			Report.Messages.push_back("There is no free name for '" + Name + "' in this folder.");
			return;
		}
		// The empty boundary lets the copy read through links that lead out of the source folder.
		// CopyTree counts the files itself, so nothing is added to FilesDone here.
		if (const FStatus Copied =
		        CopyTree(Source, Target.Folder / FreeName, {}, Progress != nullptr ? &Progress->FilesDone : nullptr);
		    !Copied)
		{
			Report.Messages.push_back(Copied.Error);
			return;
		}
		Report.Imported.push_back(Join(TargetFolder, FreeName));
		NoteScriptThatNeverRuns(Target.Folder / FreeName, Report.Imported.back(), Report);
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
	// Side files keep their names even when the model was renamed, since its text still refers to
	// them by those names.
	CopySideFiles(Target, Source, Report, Progress);
	Report.Imported.push_back(Join(TargetFolder, FreeName));
	NoteScriptThatNeverRuns(Target.Folder / FreeName, Report.Imported.back(), Report);
}
} // namespace

// Lists the files that the 'buffers' and 'images' entries point to, decoded, without duplicates
// and in the order met. Missing arrays and entries of the wrong type are passed over; only an
// unreadable file or text that is not a JSON object fails.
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
			// Neither is a file beside the model: 'data:' holds its bytes in the text and '://'
			// marks an address with a scheme.
			if (StartsWith(Written, "data:") || (Written.size() > 2 && Written.find("://") != std::string::npos))
			{
				continue;
			}
			std::string Decoded = DecodePercent(Written);
			// Compared after decoding, so 'a%20b.png' and 'a b.png' count as one file.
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
	// Measured first so that an import past a limit copies nothing at all.
	MeasureSources(Sources, Files, Bytes);
	if (Files > MaxImportFiles || Bytes > MaxImportBytes)
	{
		// Shifting right by 20 divides by 1,048,576, so 5,242,880 bytes show as 5 MB, with any
		// remainder dropped.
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
