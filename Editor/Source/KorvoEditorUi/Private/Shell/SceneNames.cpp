#include "KorvoEditorUi/Shell/SceneNames.h"

#include "KorvoCore/PathText.h"

#include <algorithm>
#include <cctype>
#include <string>

bool IsStorableSceneName(std::string_view Name)
{
	return Name.find_first_of("\\:") == std::string_view::npos && CheckPathText(Name, "");
}

FStatus CheckSceneSaveNames(const std::filesystem::path& Scene, const std::filesystem::path& ProjectFolder)
{
	std::filesystem::path Names = Scene.filename();
	bool bInsideProject = false;
	if (!ProjectFolder.empty())
	{
		const std::filesystem::path Inside =
		    Scene.lexically_normal().lexically_relative(ProjectFolder.lexically_normal());
		if (!Inside.empty() && !LeavesItsFolder(Inside))
		{
			Names = Inside;
			bInsideProject = true;
		}
	}
	for (const std::filesystem::path& Name : Names)
	{
		if (!IsStorableSceneName(Name.string()))
		{
			return FStatus::Failure(ContentNameCharactersError);
		}
	}
	// Scenes are found in any letter case, but recovery records only the lower-case ending.
	const std::string Extension = Scene.extension().string();
	if (bInsideProject && Extension != ".kmap" && Extension.size() == 5 &&
	    std::equal(Extension.begin(), Extension.end(), ".kmap",
	               [](char Left, char Right) { return std::tolower(static_cast<unsigned char>(Left)) == Right; }))
	{
		return FStatus::Failure(SceneExtensionCaseError);
	}
	return FStatus::Success();
}
