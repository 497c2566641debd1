/*
 * Creates the Demo project and opens its blank scene in a session; the save path is set here only
 * after a successful load, whose status is returned either way.
 */
#include "MainWindow/EditorUiTestProject.h"

TResult<FProject> CreateDemoProject(const std::filesystem::path& Parent)
{
	FNewProjectOptions Options;
	Options.ParentDirectory = Parent;
	Options.Name = "Demo";
	return CreateProject(Options);
}

FStatus OpenBlankScene(FEditorSession& Session, const std::filesystem::path& Content)
{
	Session.SetContentDirectory(Content);
	Session.SetScriptsDirectory(Content / "Scripts");
	const FStatus Loaded = Session.LoadScene(Content / BlankSceneFile);
	if (Loaded)
	{
		Session.SetSavePath(Content / BlankSceneFile);
	}
	return Loaded;
}
