/*
 * Collects the files that models refer to, as paths relative to the content folder.
 * ListModelDependencies takes a glTF file's list as it comes but follows an OBJ file through its
 * material libraries to their textures, with AddIfPresent filtering each name.
 * ListFilesOtherModelsUse repeats this for the other visible models and merges the results;
 * nothing is kept between calls, so each call walks the whole tree again.
 */
#include "Content/ModelDependencies.h"

#include "Content/ContentPaths.h"
#include "Content/ContentWalk.h"
#include "KorvoEditorUi/Content/ContentImport.h"
#include "KorvoEditorUi/Content/ObjMtlDependencies.h"
#include "KorvoGame/GameManifest.h"

#include <algorithm>
#include <system_error>

namespace ContentPaths
{
namespace
{
// Must name the same kinds as the branches in ListModelDependencies; one missing here would be
// left out of ListFilesOtherModelsUse.
bool HasModelDependencies(std::string_view Path)
{
	const std::string Lowered = ToLower(Path);
	return EndsWith(Lowered, ".gltf") || EndsWith(Lowered, ".obj");
}

void AddIfPresent(const std::filesystem::path& ContentFolder, std::string_view Folder, const std::string& Relative,
                  std::vector<std::string>& OutPaths)
{
	// Relative comes from the text of a model or library file, so it is checked before it becomes
	// part of a path.
	if (!IsSafeContentPath(Relative))
	{
		return;
	}
	std::string Path = Join(Folder, Relative);
	std::error_code Error;
	// symlink_status looks at the entry itself, so a link is left out even when it leads to a
	// regular file.
	if (std::filesystem::is_regular_file(std::filesystem::symlink_status(ContentFolder / Path, Error)) &&
	    std::find(OutPaths.begin(), OutPaths.end(), Path) == OutPaths.end())
	{
		OutPaths.push_back(std::move(Path));
	}
}
} // namespace

std::vector<std::string> ListModelDependencies(const std::filesystem::path& ContentFolder, std::string_view ModelPath)
{
	std::vector<std::string> Paths;
	const std::string Lowered = ToLower(ModelPath);
	const std::string Folder = ParentOf(ModelPath);
	const std::filesystem::path Model = ContentFolder / std::string(ModelPath);
	if (EndsWith(Lowered, ".gltf"))
	{
		const TResult<std::vector<std::string>> Listed = ListGltfDependencies(Model);
		// A failed listing is treated as an empty one, so the caller cannot tell an unreadable
		// model from one that names no files.
		for (const std::string& Relative : Listed ? Listed.Value : std::vector<std::string>())
		{
			AddIfPresent(ContentFolder, Folder, Relative, Paths);
		}
	}
	else if (EndsWith(Lowered, ".obj"))
	{
		bool bOpened = false;
		const std::string Text = ReadText(Model, bOpened);
		for (const std::string& Library : ListObjMaterialLibraries(Text))
		{
			AddIfPresent(ContentFolder, Folder, Library, Paths);
			// AddIfPresent has already refused such a name; this check keeps the library from
			// being opened as well.
			if (!IsSafeContentPath(Library))
			{
				continue;
			}
			const std::string LibraryText = ReadText(ContentFolder / Join(Folder, Library), bOpened);
			const std::filesystem::path LibraryFolder = std::filesystem::path(Library).parent_path();
			for (const std::string& Texture : ListMtlTextures(LibraryText))
			{
				// Checked before the join, because normalising could hide what the name contains:
				// mats joined with ../x.png becomes plain x.png.
				if (IsSafeContentPath(Texture))
				{
					// Textures are relative to their library, not to the model: wood.png named in
					// mats/a.mtl becomes mats/wood.png, which is then joined to the model's
					// folder.
					AddIfPresent(ContentFolder, Folder, (LibraryFolder / Texture).lexically_normal().generic_string(),
					             Paths);
				}
			}
		}
	}
	return Paths;
}

std::set<std::string> ListFilesOtherModelsUse(const std::filesystem::path& ContentFolder, std::string_view ModelPath)
{
	std::set<std::string> Used;
	VisitVisibleEntries(ContentFolder,
	                    [&](const std::filesystem::directory_entry& Entry)
	                    {
		                    std::error_code TypeError;
		                    // The link test is needed besides the other, since is_regular_file
		                    // follows links.
		                    if (Entry.is_symlink(TypeError) || !Entry.is_regular_file(TypeError) ||
		                        !HasModelDependencies(Entry.path().filename().string()))
		                    {
			                    // Returning true only passes over this entry; false would end the
			                    // whole walk.
			                    return true;
		                    }
		                    // Brought to the form of ModelPath, relative and with '/', because the
		                    // comparison below is exact, letter case included.
		                    const std::string Path = Entry.path().lexically_relative(ContentFolder).generic_string();
		                    if (Path != ModelPath)
		                    {
			                    for (std::string& Dependency : ListModelDependencies(ContentFolder, Path))
			                    {
				                    Used.insert(std::move(Dependency));
			                    }
		                    }
		                    return true;
	                    });
	return Used;
}
} // namespace ContentPaths
