#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/TempFolder.h"
#include "MainWindow/EditorUiTestProject.h"
#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using FList = std::vector<std::string>;

bool LogHas(const FEditorSession& Session, EEditorLogLevel Level, const std::string& Text)
{
	for (const FEditorLogLine& Line : Session.Log.Lines)
	{
		if (Line.Level == Level && Line.Text == Text)
		{
			return true;
		}
	}
	return false;
}

// A project with one material and the editor window over a software GPU's model renderer.
class EditorUiMaterial : public testing::Test
{
protected:
	void SetUp() override
	{
		const TResult<FProject> Created = CreateDemoProject(Temp.Get());
		ASSERT_TRUE(Created) << Created.Error;
		Content = Created.Value.GetContentDirectory();
		std::filesystem::create_directories(Content / "Materials");
		FMaterialAsset Brick;
		Brick.BaseColor = glm::vec3(0.6f, 0.6f, 0.6f);
		ASSERT_TRUE(SaveMaterialAssetFile(Content / "Materials/Brick.kmat", Brick).bOk);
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
		ASSERT_NE(Window->MaterialEditor, nullptr);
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

	// The browser asks for Brick and the window hands it over; then one change is made.
	void OpenAndChangeBrick()
	{
		Window->ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
		Ui.RunFrames(2, Draw);
		ASSERT_TRUE(Window->MaterialEditor->bOpen);
		FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
		Asset.BaseColor.r = 0.1f;
		Window->MaterialEditor->Edit(Asset);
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
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Window->Draw(nullptr, false, nullptr, false, nullptr, false);
	};
};
} // namespace

TEST_F(EditorUiMaterial, TheBrowsersMaterialOpensAndFollowsMovesAndDeletes)
{
	Window->ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Window->ContentBrowser.MaterialToOpen.empty()) << "the request is taken";
	ASSERT_TRUE(Window->MaterialEditor->bOpen);
	EXPECT_EQ(Window->MaterialEditor->MaterialPath, "Materials/Brick.kmat");
	EXPECT_NE(Ui.FindWindow("Material Editor"), nullptr);

	// A moved folder carries the open material with it.
	std::filesystem::rename(Content / "Materials", Content / "Walls");
	Window->ContentBrowser.PathChanges.push_back({"Materials", "Walls"});
	Ui.RunFrames(1, Draw);
	EXPECT_TRUE(Window->ContentBrowser.PathChanges.empty()) << "the queue is taken every frame";
	EXPECT_EQ(Window->MaterialEditor->MaterialPath, "Walls/Brick.kmat");

	// A deleted file with unsaved edits keeps them; without edits the editor closes.
	FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
	Asset.Metallic = 1.0f;
	Window->MaterialEditor->Edit(Asset);
	Window->ContentBrowser.PathChanges.push_back({"Walls/Brick.kmat", ""});
	Ui.RunFrames(1, Draw);
	EXPECT_TRUE(Window->MaterialEditor->bOpen);
	EXPECT_TRUE(Window->HasUnsavedWork());
	Window->MaterialEditor->Discard();
	EXPECT_FALSE(Window->HasUnsavedWork());
}

TEST_F(EditorUiMaterial, AnUnsavedMaterialAsksBeforeLeavingAndIsSavedWithEverything)
{
	OpenAndChangeBrick();
	EXPECT_TRUE(Window->HasUnsavedWork());
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Materials/Brick.kmat"}));

	Window->RequestQuit();
	EXPECT_FALSE(Window->bExitConfirmed) << "an unsaved material alone asks";
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Unsaved changes"));
	EXPECT_EQ(Window->SaveEverything(), true);
	EXPECT_FALSE(Window->HasUnsavedWork());
	EXPECT_TRUE(Window->GetUnsavedDocuments().empty());
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Info, "Saved Content/Materials/Brick.kmat"));
	const TResult<FMaterialAsset> Read = LoadMaterialAsset("Materials/Brick.kmat", Content);
	ASSERT_TRUE(Read.bOk) << Read.Error;
	EXPECT_FLOAT_EQ(Read.Value.BaseColor.r, 0.1f);
}

TEST_F(EditorUiMaterial, AFailedMaterialSaveDoesNotStopTheOtherEditorsSaving)
{
	OpenAndChangeBrick();
	Temp.Write("Demo/Content/Scripts/Game.lua", "-- the game\n");
	Window->ScriptEditor.Open("Scripts/Game.lua", Session);
	ASSERT_FALSE(Window->ScriptEditor.OpenScripts.empty());
	Window->ScriptEditor.OpenScripts.back().Text += "-- changed\n";
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Scripts/Game.lua", "Materials/Brick.kmat"}));

	// The material's folder becomes a file, so its save cannot succeed.
	std::filesystem::remove_all(Content / "Materials");
	Temp.Write("Demo/Content/Materials", "not a folder");
	EXPECT_FALSE(Window->SaveDocuments());
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Materials/Brick.kmat"})) << "the script was saved all the same";
}

TEST(EditorUiWithoutRenderer, AMaterialRequestIsReportedNotLost)
{
	FTempFolder Content;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui;
	FEditorUi Window(Session, Camera, nullptr, Settings, Content.Get());
	EXPECT_EQ(Window.MaterialEditor, nullptr);
	Window.ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
	Window.ContentBrowser.PathChanges.push_back({"Materials", "Walls"});
	Ui.RunFrames(2, [&] { Window.Draw(nullptr, false, nullptr, false, nullptr, false); });
	EXPECT_TRUE(Window.ContentBrowser.MaterialToOpen.empty());
	EXPECT_TRUE(Window.ContentBrowser.PathChanges.empty());
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Warning,
	                   "Cannot open Content/Materials/Brick.kmat: the material editor needs the renderer."));
}
