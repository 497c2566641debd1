#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "../../../../../Engine/Source/KorvoAssets/Tests/GltfTestFixtures.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/TempFolder.h"
#include "MainWindow/EditorUiTestProject.h"
#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using FList = std::vector<std::string>;

// A project with a skinned model shown by the entity "Legs", and the editor window over a
// software GPU's model renderer.
class EditorUiAnimation : public testing::Test
{
protected:
	void SetUp() override
	{
		const TResult<FProject> Created = CreateDemoProject(Temp.Get());
		ASSERT_TRUE(Created) << Created.Error;
		Content = Created.Value.GetContentDirectory();
		std::filesystem::create_directories(Content / "Models");
		std::ofstream(Content / "Models/Legs.gltf", std::ios::binary) << MakeSkinnedDocument().dump();
		ASSERT_TRUE(OpenBlankScene(Session, Content));

		TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateTestGpu();
		if (!Made)
		{
			GTEST_SKIP() << "No Vulkan device: " << Made.Error;
		}
		Gpu = std::move(Made.Value);
		Renderer = FModelRenderer::Create(&Gpu->GetDevice(), Content);
		ASSERT_NE(Renderer, nullptr);
		Window = std::make_unique<FEditorUi>(Session, Camera, Renderer.get(), Settings, Content);
		Window->SetProjectContext("Demo", Created.Value.Directory.string(), {});
		const TResult<FEntity> Legs = Session.CreateWithComponents("Legs", {"Transform", "Model"});
		ASSERT_TRUE(Legs.bOk) << Legs.Error;
		Session.Registry.Get<FModelComponent>(Legs.Value).Asset = "Models/Legs.gltf";
		Session.FinishCreation(Legs.Value);
		LegsEntity = Legs.Value;
		Ui.RunFrames(2, Draw);
	}

	void TearDown() override
	{
		if (Gpu)
		{
			Gpu->GetDevice().WaitForIdle();
		}
		Window.reset();
		Renderer.reset();
		Gpu.reset();
	}

	// Opens the window from the Window menu on the selected Legs and makes one clip.
	void OpenAndMakeAClip()
	{
		Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
		Ui.RunFrames(2, Draw);
		ASSERT_TRUE(Window->AnimationEditor.bModelReady);
		ASSERT_TRUE(Window->AnimationEditor.EditModel.CreateClip("Idle", 1.0f).bOk);
	}

	bool IsPopupOpen(const char* Name) const
	{
		ImGuiWindow* Found = Ui.FindWindow(Name);
		return Found != nullptr && Found->Active;
	}

	FTempFolder Temp;
	std::filesystem::path Content;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui{ImVec2(1600.0f, 900.0f)};
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	std::unique_ptr<FEditorUi> Window;
	FEntity LegsEntity;
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Window->Draw(nullptr, false, nullptr, false, nullptr, false);
	};
};
} // namespace

TEST_F(EditorUiAnimation, TheWindowMenuAndTheAnimationToolOpenTheWindow)
{
	EXPECT_FALSE(Window->MakeMenuState().bShowAnimationEditor);
	Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Window->AnimationEditor.bOpen);
	EXPECT_TRUE(Window->MakeMenuState().bShowAnimationEditor);
	EXPECT_EQ(Window->AnimationEditor.Target, LegsEntity) << "the selected model is taken at once";
	EXPECT_NE(Ui.FindWindow("Animation Editor"), nullptr);

	Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
	EXPECT_FALSE(Window->AnimationEditor.bOpen);
	Window->ModePanel.bOpenAnimationEditor = true;
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Window->AnimationEditor.bOpen);
	EXPECT_FALSE(Window->ModePanel.bOpenAnimationEditor) << "the request is taken";
}

TEST_F(EditorUiAnimation, UnsavedAnimationsAskBeforeLeavingAndAreSavedWithEverything)
{
	OpenAndMakeAClip();
	EXPECT_TRUE(Window->HasUnsavedWork());
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Models/Legs.gltf.kanim"}));

	Window->RequestQuit();
	EXPECT_FALSE(Window->bExitConfirmed);
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Unsaved changes"));
	EXPECT_TRUE(Window->SaveEverything());
	EXPECT_FALSE(Window->HasUnsavedWork());
	EXPECT_TRUE(Window->GetUnsavedDocuments().empty());
	const TResult<FParsedAnimations> Loaded =
	    LoadAnimationSidecar("Models/Legs.gltf", Content, Window->AnimationEditor.EditModel.Rig);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	ASSERT_EQ(Loaded.Value.Clips.size(), 1u);
	EXPECT_EQ(Loaded.Value.Clips[0].Name, "Idle");
}

TEST_F(EditorUiAnimation, TheOpenModelFollowsAMoveInTheContentBrowser)
{
	OpenAndMakeAClip();
	Window->ContentBrowser.PathChanges.push_back({"Models", "Characters"});
	Ui.RunFrame(Draw);
	EXPECT_EQ(Window->AnimationEditor.EditModel.ModelPath, "Characters/Legs.gltf");
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Characters/Legs.gltf.kanim"}));
}

TEST_F(EditorUiAnimation, TheFocusedWindowKeepsCtrlZForItsOwnEdits)
{
	OpenAndMakeAClip();
	ASSERT_TRUE(Window->AnimationEditor.bWindowFocused);
	Ui.SetModifiers(true, false);
	Ui.TapKey(GLFW_KEY_Z, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Window->AnimationEditor.EditModel.FindClip("Idle"), -1) << "the window undid its clip";
	EXPECT_TRUE(Session.Registry.IsAlive(LegsEntity)) << "the scene's creation was not undone";
}
