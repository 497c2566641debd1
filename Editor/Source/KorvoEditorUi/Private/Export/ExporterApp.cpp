/*
 * Runs the export window as a program of its own, for one project and one target. RunExporter
 * loads the project, configures the window and draws frames until the window agrees to close. It
 * returns 0 after a normal close, and 1 when the project does not load, the tool window cannot be
 * made or a frame fails.
 */
#include "KorvoEditorUi/Export/ExporterApp.h"

#include "KorvoCore/Log.h"
#include "KorvoCore/Version.h"
#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"
#include "KorvoEditorUi/Export/ExportWindow.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoEditorUi/Shell/EditorPaths.h"
#include "KorvoEditorUi/Shell/ToolWindow.h"
#include "KorvoPlatform/Window.h"

#include <GLFW/glfw3.h>

#include <memory>

int RunExporter(const std::filesystem::path& ProjectFolder, EExportTarget Target)
{
	// Comes before the load, so that the project is read only after any recovery has been done.
	RecoverProjectRelocation(ProjectFolder);
	const TResult<FProject> Project = LoadProject(ProjectFolder);
	if (!Project)
	{
		FLog::Write(ELogVerbosity::Error, "Editor", "Cannot export: " + Project.Error);
		return 1;
	}
	FLog::Write(ELogVerbosity::Info, "Editor",
	            "KORVO Exporter " + FKorvoVersion::Current().ToString() + " for " + Project.Value.Name);

	FExportWindow Window;
	const FInstallPaths& Paths = GetEditorPaths();
	Window.Configure(Project.Value.Name, Project.Value.Directory, Project.Value.GetContentDirectory(),
	                 Paths.RuntimeProgram, Paths.RuntimesDirectory);
	Window.Open(Target);

	FWindowDesc Desc;
	Desc.Title = "KORVO - Export - " + Project.Value.Name;
	Desc.Width = 980;
	Desc.Height = 720;
	std::unique_ptr<FToolWindow> Tool = FToolWindow::Create(FWindow::Create(Desc));
	if (Tool == nullptr)
	{
		return 1;
	}
	const FToolWindowDraw Draw = [&Window]
	{
		Window.Draw();
	};
	while (!Window.CanClose())
	{
		if (Tool->ShouldClose())
		{
			// Closing during an export asks first; the window stays up until the export stops.
			Window.RequestClose();
			// GLFW keeps this flag set until it is cleared; left alone, it would bring the close
			// question back on every frame.
			glfwSetWindowShouldClose(Tool->GetWindow().GetNativeHandle(), GLFW_FALSE);
			if (Window.CanClose())
			{
				break;
			}
		}
		if (!Tool->RunFrame(Draw))
		{
			// Without frames nobody can answer the question, so the export is waited for instead,
			// and the window is not destroyed under a running job.
			Window.RequestClose();
			Window.WaitForExport();
			return 1;
		}
	}
	return 0;
}
