/*
 * Collects the content paths that a scene's components name but the Content folder cannot supply,
 * and words the warning about them. The search goes by component type, then content-path field,
 * then entity, so its result is grouped by type and field. The message function takes that list
 * and is worded for one that is not empty.
 */
#include "KorvoEditorUi/Session/MissingContent.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoGame/GameManifest.h"

#include <fmt/format.h>

#include <unordered_set>
#include <variant>

std::vector<std::string> FindMissingContentPaths(const FRegistry& Registry, const FTypeRegistry& Types,
                                                 const std::filesystem::path& ContentFolder)
{
	std::vector<std::string> Missing;
	if (ContentFolder.empty())
	{
		return Missing;
	}
	const std::vector<FEntity> Entities = Registry.GetAliveEntities();
	std::unordered_set<std::string> Checked;
	for (const std::unique_ptr<FComponentInfo>& Component : Types.GetAll())
	{
		for (const FFieldInfo& Field : Component->Fields)
		{
			if (!Field.bContentPath)
			{
				continue;
			}
			for (const FEntity Entity : Entities)
			{
				const void* Data = Component->GetConst(Registry, Entity);
				if (Data == nullptr)
				{
					continue;
				}
				const FFieldValue Value = Field.Get(Data);
				const std::string* Path = std::get_if<std::string>(&Value);
				// The insert stays last, so a path is remembered only once it passes the other
				// tests, and one shared by many entities is checked and listed once.
				if (Path == nullptr || Path->empty() || IsBuiltinOrGeneratedAsset(*Path) ||
				    !Checked.insert(*Path).second)
				{
					continue;
				}
				// A name the engine's rule refuses is never loaded, even when such a file is there.
				const TResult<std::filesystem::path> File = ResolveRelativeUri(ContentFolder, *Path);
				// Keeps the disk query from throwing; a query that fails returns false, so the
				// path counts as missing.
				std::error_code Error;
				if (!File || !IsSafeContentPath(*Path) || !std::filesystem::exists(File.Value, Error))
				{
					Missing.push_back(*Path);
				}
			}
		}
	}
	return Missing;
}

std::string DescribeMissingContent(const std::filesystem::path& SceneFile, const std::vector<std::string>& Missing)
{
	constexpr std::size_t NamedPaths = 8;
	std::string Names;
	for (std::size_t Index = 0; Index < Missing.size() && Index < NamedPaths; ++Index)
	{
		Names += (Index == 0 ? "'" : ", '") + Missing[Index] + "'";
	}
	// Eleven missing paths give eight quoted names and " and 3 more".
	if (Missing.size() > NamedPaths)
	{
		Names += fmt::format(" and {} more", Missing.size() - NamedPaths);
	}
	const bool bOne = Missing.size() == 1;
	return fmt::format("'{}' names {} that the Content folder does not hold, so {} not load: {}", SceneFile.string(),
	                   bOne ? "a file" : "files", bOne ? "it will" : "they will", Names);
}
