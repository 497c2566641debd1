/*
 * Keeps the list of recent projects in memory and converts it to and from JSON. Entries are
 * matched by path text, so Add and Remove normalise their folder before comparing. Load reads the
 * file under a size limit and hands the bytes to FromJson, which returns a complete list or a
 * failure; Save writes what ToJson produces.
 */
#include "KorvoGame/RecentProjects.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoGame/LegacyProject.h"
#include "Utf8Text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>

// Works on the path's text after making it absolute, so symbolic links are not resolved and one
// folder reached by two routes gives two keys. For example, /a/b/../c/ becomes /a/c.
std::string NormalizeProjectFolder(const std::filesystem::path& Folder)
{
	std::error_code Error;
	std::filesystem::path Absolute = std::filesystem::absolute(Folder, Error);
	if (Error)
	{
		Absolute = Folder;
	}
	std::string Text = Absolute.lexically_normal().generic_string();
	// lexically_normal keeps a trailing slash, so without this loop /a/c/ and /a/c would be two
	// entries. The size test stops it from emptying "/".
	while (Text.size() >= 2 && Text.back() == '/')
	{
		Text.pop_back();
	}
	return Text;
}

void FRecentProjects::Add(std::string Name, const std::filesystem::path& Folder)
{
	std::string Key = NormalizeProjectFolder(Folder);
	std::erase_if(Projects, [&Key](const FRecentProject& Project) { return Project.Path == Key; });
	Projects.insert(Projects.begin(), FRecentProject{std::move(Name), std::move(Key)});
	// New entries go in at the front, so cutting the tail drops the oldest.
	if (Projects.size() > MaxProjects)
	{
		Projects.resize(MaxProjects);
	}
}

bool FRecentProjects::Remove(const std::filesystem::path& Folder)
{
	const std::string Key = NormalizeProjectFolder(Folder);
	return std::erase_if(Projects, [&Key](const FRecentProject& Project) { return Project.Path == Key; }) > 0;
}

void FRecentProjects::RemoveMissing()
{
	// The disk is consulted for each entry, so a project on a drive that is not mounted is dropped
	// too.
	std::erase_if(Projects, [](const FRecentProject& Project) { return !HasProjectFile(Project.Path); });
}

std::string FRecentProjects::ToJson() const
{
	FOrderedJson Document = FOrderedJson::object();
	Document["format"] = "korvo-recent-projects";
	Document["version"] = 1;
	FOrderedJson List = FOrderedJson::array();
	for (const FRecentProject& Project : Projects)
	{
		FOrderedJson Entry = FOrderedJson::object();
		// The replacement is made on copies, so the list in memory keeps its original bytes.
		Entry["name"] = ReplaceInvalidUtf8(Project.Name);
		Entry["path"] = ReplaceInvalidUtf8(Project.Path);
		List.push_back(std::move(Entry));
	}
	Document["projects"] = std::move(List);
	return Document.dump(2) + "\n";
}

TResult<FRecentProjects> FRecentProjects::FromJson(std::string_view Text)
{
	FOrderedJson Document;
	ParseOrderedJsonText(Text, Document);
	// A discarded document marks text that did not parse, and it has to be turned away before the
	// lookups below.
	if (Document.is_discarded() || !Document.is_object())
	{
		return TResult<FRecentProjects>::Failure("The recent projects file is not a JSON object");
	}
	const auto Format = Document.find("format");
	if (Format == Document.end() || !Format->is_string() || *Format != "korvo-recent-projects")
	{
		return TResult<FRecentProjects>::Failure("The recent projects file has the wrong format");
	}
	const auto List = Document.find("projects");
	if (List == Document.end() || !List->is_array())
	{
		return TResult<FRecentProjects>::Failure("The recent projects file needs a 'projects' list");
	}
	FRecentProjects Recent;
	for (const FOrderedJson& Entry : *List)
	{
		// One malformed entry fails the whole list. The contains tests come first because
		// operator[] on a const object requires the key to exist.
		if (!Entry.is_object() || !Entry.contains("name") || !Entry.contains("path") || !Entry["name"].is_string() ||
		    !Entry["path"].is_string())
		{
			return TResult<FRecentProjects>::Failure("Every recent project needs a 'name' and a 'path' (text)");
		}
		const std::string& Path = Entry["path"].get_ref<const std::string&>();
		const bool bRepeated = std::any_of(Recent.Projects.begin(), Recent.Projects.end(),
		                                   [&Path](const FRecentProject& Project) { return Project.Path == Path; });
		// Empty paths, repeats and surplus entries are skipped without a failure. The first of two
		// equal paths wins, which is the newer one in a newest-first list; of 12 distinct entries
		// the first 10 stay.
		if (!Path.empty() && !bRepeated && Recent.Projects.size() < MaxProjects)
		{
			Recent.Projects.push_back(FRecentProject{Entry["name"].get<std::string>(), Path});
		}
	}
	return TResult<FRecentProjects>::Success(std::move(Recent));
}

TResult<FRecentProjects> FRecentProjects::Load(const std::filesystem::path& File)
{
	std::error_code Error;
	// An error from the existence check is treated like a missing file.
	if (!std::filesystem::exists(File, Error) || Error)
	{
		return TResult<FRecentProjects>::Success(FRecentProjects());
	}
	const FFileReadResult Read = ReadFileWithinLimit(File, MaxRecentProjectsBytes);
	// Tested before the general failure so that the message can state the limit, 1 << 20 = 1048576
	// bytes.
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return TResult<FRecentProjects>::Failure(fmt::format(
		    "Cannot read {}: the file is larger than the limit of {} bytes", File.native(), MaxRecentProjectsBytes));
	}
	if (!Read)
	{
		return TResult<FRecentProjects>::Failure(fmt::format("Cannot read {}", File.native()));
	}
	return FromJson(Read.Bytes);
}

FStatus FRecentProjects::Save(const std::filesystem::path& File) const
{
	const FFileWriteResult Written = WriteFileThroughTemporary(File, ToJson(), {.ParentFolder = EParentFolder::Create});
	if (Written.FailedStep == EFileWriteStep::MakeFolder)
	{
		return FStatus::Failure(
		    fmt::format("Cannot make the folder {}: {}", File.parent_path().native(), Written.Error.message()));
	}
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot replace {}", File.native()));
	}
	// Catches every failed step not named above, so this test has to stay last.
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Cannot write {}", File.native()));
	}
	return FStatus::Success();
}
