#include "MainWindow/EditorUiFixture.h"

#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "Support/TestGpu.h"

#include <imgui_internal.h>

void EditorUiFixture::TearDown()
{
	if (Gpu)
	{
		Gpu->GetDevice().WaitForIdle();
	}
	Window.reset();
	Renderer.reset();
	Gpu.reset();
}

void EditorUiFixture::OpenDemoProject()
{
	FNewProjectOptions Options;
	Options.ParentDirectory = Temp.Get();
	Options.Name = "Demo";
	const TResult<FProject> Created = CreateProject(Options);
	ASSERT_TRUE(Created) << Created.Error;
	ProjectFolder = Created.Value.Directory;
	Content = Created.Value.GetContentDirectory();
	Session.SetContentDirectory(Content);
	Session.SetScriptsDirectory(Content / "Scripts");
	ASSERT_TRUE(Session.LoadScene(Content / BlankSceneFile));
	Session.SetSavePath(Content / BlankSceneFile);
}

void EditorUiFixture::OpenWindow()
{
	Window = std::make_unique<FEditorUi>(Session, Camera, Renderer.get(), Settings, Content);
	Window->SetProjectContext("Demo", ProjectFolder.string(), {});
}

void EditorUiFixture::OpenWindowOnGpu()
{
	TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateTestGpu();
	if (!Made)
	{
		GTEST_SKIP() << "No Vulkan device: " << Made.Error;
	}
	Gpu = std::move(Made.Value);
	Renderer = FModelRenderer::Create(&Gpu->GetDevice(), Content);
	ASSERT_NE(Renderer, nullptr);
	OpenWindow();
}

ImGuiWindow* EditorUiFixture::FindShownWindow(const char* Name) const
{
	ImGuiWindow* Found = Ui.FindWindow(Name);
	return Found != nullptr && Found->Active ? Found : nullptr;
}
