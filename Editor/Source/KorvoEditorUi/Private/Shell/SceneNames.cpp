#include "KorvoEditorUi/Shell/SceneNames.h"

#include "KorvoCore/PathText.h"

bool IsStorableSceneName(std::string_view Name)
{
	return Name.find_first_of("\\:") == std::string_view::npos && CheckPathText(Name, "");
}

FStatus CheckSceneSaveNames(const std::filesystem::path& Scene, const std::filesystem::path& ProjectFolder)
{
	std::filesystem::path Names = Scene.filename();
	if (!ProjectFolder.empty())
	{
		const std::filesystem::path Inside =
		    Scene.lexically_normal().lexically_relative(ProjectFolder.lexically_normal());
		if (!Inside.empty() && *Inside.begin() != "..")
		{
			Names = Inside;
		}
	}
	for (const std::filesystem::path& Name : Names)
	{
		if (!IsStorableSceneName(Name.string()))
		{
			return FStatus::Failure(ContentNameCharactersError);
		}
	}
	return FStatus::Success();
}
