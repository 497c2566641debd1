/*
 * Builds the list of project templates: a blank one that needs no files, then a demo for each
 * known scene found in the content directory.
 */
#include "KorvoEditorUi/Project/ProjectTemplates.h"

#include <system_error>

std::vector<FProjectTemplate> MakeProjectTemplates(const std::filesystem::path& ContentDirectory)
{
	std::vector<FProjectTemplate> Templates;
	Templates.push_back({"Blank", "A sun, a floor and a sky. Start from here.", {}, {}});
	if (ContentDirectory.empty())
	{
		return Templates;
	}
	const auto HasScene = [&](const char* File)
	{
		// With an error code to fill, a scene that is missing or cannot be looked up gives false
		// instead of an exception, and its template is left out.
		std::error_code Error;
		return std::filesystem::is_regular_file(ContentDirectory / "Scenes" / File, Error);
	};
	if (HasScene("Physics.kmap"))
	{
		Templates.push_back({"Physics Demo",
		                     "Falling boxes with a script, a sound and a sky.",
		                     ContentDirectory,
		                     {"Scenes/Physics.kmap"}});
	}
	if (HasScene("ThirdPerson.kmap"))
	{
		Templates.push_back({"Third Person",
		                     "Walk a character with the arrow keys or WASD, jump with Space. The camera follows.",
		                     ContentDirectory,
		                     {"Scenes/ThirdPerson.kmap"}});
	}
	return Templates;
}
