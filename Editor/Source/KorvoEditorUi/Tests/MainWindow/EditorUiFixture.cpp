/*
 * Builds the editor window's test surroundings in steps and takes them down in reverse.
 * OpenDemoProject comes first, because it sets the folders that the window and the renderer are
 * made with; OpenWindowOnGpu then makes the renderer before the window that draws with it. The
 * legs fixture runs these steps, puts a model file on disk between them and creates the entity
 * that shows it.
 */
#include "MainWindow/EditorUiFixture.h"

#include "../../../../../Engine/Source/KorvoAssets/Tests/GltfTestFixtures.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "Support/ImguiQueries.h"
#include "Support/TestRenderer.h"

#include <imgui_internal.h>

#include <fstream>
#include <string_view>

void EditorUiFixture::TearDown()
{
	// Gpu is null in tests without a renderer. Where it exists, its submitted work must end before
	// the objects that work uses are destroyed.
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
	OpenTestRenderer(Content, Gpu, Renderer);
	// Without a renderer no window is made, so a caller must stop here too: Draw would go through
	// a null Window.
	if (!Renderer)
	{
		return;
	}
	OpenWindow();
}

void EditorUiFixture::ExpectQuitToAskFirst(const std::vector<std::string>& Documents)
{
	EXPECT_TRUE(Window->HasUnsavedWork());
	EXPECT_EQ(Window->GetUnsavedDocuments(), Documents);
	Window->RequestQuit();
	EXPECT_FALSE(Window->bExitConfirmed) << "the unsaved work alone asks";
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Unsaved changes"));
}

ImGuiWindow* EditorUiFixture::FindShownWindow(const char* Name) const
{
	ImGuiWindow* Found = Ui.FindWindow(Name);
	// ImGui keeps a window it has drawn once, so finding it is not enough; Active tells whether it
	// is still being drawn.
	return Found != nullptr && Found->Active ? Found : nullptr;
}

ImVec2 EditorUiFixture::LastRowButton(const char* Name, const std::vector<std::string>& Labels, std::size_t Index) const
{
	return FindLastRowButton(Ui, Name, Labels, Index);
}

void EditorUiLegsFixture::SetUp()
{
	ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
	std::filesystem::create_directories(Content / "Models");
	// The temporary stream closes at the end of this statement, so the model is complete on disk
	// before the renderer is opened over Content.
	std::ofstream(Content / "Models/Legs.gltf", std::ios::binary) << MakeSkinnedDocument().dump();
	ASSERT_NO_FATAL_FAILURE(OpenWindowOnGpu());
	if (IsSkipped())
	{
		return;
	}
	const TResult<FEntity> Made = Session.CreateWithComponents("Legs", {"Transform", "Model"});
	ASSERT_TRUE(Made.bOk) << Made.Error;
	Legs = Made.Value;
	Session.Registry.Get<FModelComponent>(Legs).Asset = "Models/Legs.gltf";
	Session.FinishCreation(Legs);
	Ui.RunFrames(2, Draw);
}
