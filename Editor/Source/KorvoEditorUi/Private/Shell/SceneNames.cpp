/*
 * Decides from names alone whether a scene can be recorded for crash recovery and whether it may
 * be saved under a given path. CheckSceneSaveNames first reduces the scene to its path inside the
 * project. An existing file then gets the IsRecordableScenePath test, any other target a check of
 * each name and of the extension's case.
 */
#include "KorvoEditorUi/Shell/SceneNames.h"

#include "KorvoCore/PathText.h"
#include "KorvoGame/GameManifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
bool EndsWithSceneExtension(std::string_view Name)
{
	constexpr std::string_view Extension = ".kmap";
	// The name must be longer than the extension, so a bare ".kmap" is refused and the subtraction
	// below stays in range. Case is ignored: "Level.KMAP" matches.
	return Name.size() > Extension.size() &&
	       std::equal(Extension.begin(), Extension.end(), Name.end() - Extension.size(),
	                  [](char Wanted, char Given)
	                  { return std::tolower(static_cast<unsigned char>(Given)) == Wanted; });
}

bool IsLetter(char Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z');
}
} // namespace

bool IsRecordableScenePath(std::string_view Path)
{
	// "C:Level.kmap" is a path on drive C to Windows, wherever the project lies.
	const bool bDrive = Path.size() >= 2 && IsLetter(Path[0]) && Path[1] == ':';
	if (Path.empty() || Path.front() == '/' || bDrive || !EndsWithSceneExtension(Path) ||
	    Path.find('\\') != std::string_view::npos || !CheckPathText(Path, ""))
	{
		return false;
	}
	// Walks the elements between slashes. "Maps//A.kmap" fails on its empty second element and
	// "Maps/../A.kmap" on the dots; reaching the last element without a refusal accepts the path.
	std::size_t Start = 0;
	while (true)
	{
		const std::size_t End = Path.find('/', Start);
		const std::string_view Element = Path.substr(Start, End == std::string_view::npos ? End : End - Start);
		if (Element.empty() || Element == "." || Element == "..")
		{
			return false;
		}
		if (End == std::string_view::npos)
		{
			return true;
		}
		Start = End + 1;
	}
}

FStatus CheckSceneSaveNames(const std::filesystem::path& Scene, const std::filesystem::path& ProjectFolder,
                            ESceneSaveTarget Target)
{
	std::filesystem::path Names = Scene.filename();
	bool bInsideProject = false;
	if (!ProjectFolder.empty())
	{
		// Both paths are compared as text, without resolving links: "/P/Maps/../A.kmap" in "/P"
		// becomes "A.kmap". An empty result means no relative path exists. A scene outside the
		// project keeps only its file name, so its folders are not checked.
		const std::filesystem::path Inside =
		    Scene.lexically_normal().lexically_relative(ProjectFolder.lexically_normal());
		if (!Inside.empty() && !LeavesItsFolder(Inside))
		{
			Names = Inside;
			bInsideProject = true;
		}
	}
	if (Target == ESceneSaveTarget::Existing)
	{
		// The name is the file's already: only a scene recovery would have to refuse stops the save.
		const std::string Recorded = Names.generic_string();
		if (!bInsideProject || !EndsWithSceneExtension(Recorded) || IsRecordableScenePath(Recorded))
		{
			return FStatus::Success();
		}
		return FStatus::Failure(
		    fmt::format("Crash recovery cannot keep a copy of a scene at '{}' (a name in it holds a "
		                "backslash or a control character, or it starts like a Windows drive): "
		                "rename it in the Content Browser (F2), then save",
		                Recorded));
	}
	for (const std::filesystem::path& Name : Names)
	{
		if (FStatus Loadable = CheckContentPathName(Name.string()); !Loadable)
		{
			return Loadable;
		}
	}
	const std::string Extension = Scene.extension().string();
	// Catches an extension that is right except for its case: inside the project "Level.KMAP" is
	// refused, while "Level.kmap" passes.
	if (bInsideProject && Extension.size() == 5 && Extension != ".kmap" &&
	    EndsWithSceneExtension(Scene.filename().string()))
	{
		return FStatus::Failure(SceneExtensionCaseError);
	}
	return FStatus::Success();
}
