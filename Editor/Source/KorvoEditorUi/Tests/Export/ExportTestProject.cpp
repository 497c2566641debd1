/*
 * Saves through SaveProject instead of writing the project file by hand, so the tests follow the
 * editor's own format; a failed save fails the calling test.
 */
#include "Export/ExportTestProject.h"

#include "KorvoEditorUi/Project/ProjectFile.h"

#include <gtest/gtest.h>

void WriteRacerProject(const FTempFolder& Folder)
{
	Folder.Write("Content/Scenes/Main.kmap", EmptyScene);
	FProject Project;
	Project.Name = "Racer";
	Project.EngineVersion = "0.1.0";
	Project.DefaultScene = "Scenes/Main.kmap";
	Project.Directory = Folder.Get();
	EXPECT_TRUE(SaveProject(Project));
}
