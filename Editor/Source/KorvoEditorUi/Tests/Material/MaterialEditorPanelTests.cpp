#include "KorvoEditorUi/Material/MaterialEditorPanel.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"
#include "Support/TestRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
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

class MaterialEditorPanelTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(Content.Get() / "Materials");
		FMaterialAsset Brick;
		Brick.BaseColor = glm::vec3(0.6f, 0.6f, 0.6f);
		ASSERT_TRUE(SaveMaterialAssetFile(Content.Get() / "Materials/Brick.kmat", Brick).bOk);
		ASSERT_TRUE(SaveMaterialAssetFile(Content.Get() / "Materials/Stone.kmat", FMaterialAsset()).bOk);
		OpenTestRenderer(Content.Get(), Gpu, Renderer);
		if (!Renderer)
		{
			return;
		}
		Panel = std::make_unique<FMaterialEditorPanel>(*Renderer, Content.Get());
	}

	void TearDown() override
	{
		if (Gpu)
		{
			Gpu->GetDevice().WaitForIdle();
		}
		Panel.reset();
		Renderer.reset();
		Gpu.reset();
	}

	FMaterialAsset Edited(float Red) const
	{
		FMaterialAsset Asset = Panel->EditedAsset;
		Asset.BaseColor.r = Red;
		return Asset;
	}

	FTempFolder Content;
	FEditorSession Session;
	FImguiFixture Imgui;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	std::unique_ptr<FMaterialEditorPanel> Panel;
};
} // namespace

TEST_F(MaterialEditorPanelTest, SaveWritesWhatTheEngineReadsAndRevertRestores)
{
	Panel->Open("Materials/Brick.kmat", Session);
	ASSERT_TRUE(Panel->bOpen);
	EXPECT_FALSE(Panel->HasUnsavedEdits());
	FMaterialAsset Asset = Panel->EditedAsset;
	Asset.EmissiveIntensity = 500.0f;
	Asset.Roughness = 0.0f;
	Asset.TexturePaths[0] = "Textures/Wall.png";
	Panel->Edit(Asset);
	EXPECT_TRUE(Panel->HasUnsavedEdits());
	EXPECT_EQ(Panel->EditedAsset.EmissiveIntensity, 100.0f) << "sanitised on edit";
	EXPECT_EQ(Panel->EditedAsset.Roughness, 0.0f);

	ASSERT_TRUE(Panel->SaveIfChanged(Session));
	EXPECT_FALSE(Panel->HasUnsavedEdits());
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Info, "Saved Content/Materials/Brick.kmat"));
	const TResult<FMaterialAsset> Read = LoadMaterialAsset("Materials/Brick.kmat", Content.Get());
	ASSERT_TRUE(Read.bOk) << Read.Error;
	EXPECT_EQ(SerializeMaterialAsset(Read.Value), SerializeMaterialAsset(Panel->EditedAsset));

	Panel->Edit(Edited(0.1f));
	Panel->Revert();
	EXPECT_FALSE(Panel->HasUnsavedEdits());
	EXPECT_EQ(SerializeMaterialAsset(Panel->EditedAsset), SerializeMaterialAsset(Read.Value));
}

TEST_F(MaterialEditorPanelTest, NoUnsavedEditIsDroppedSilently)
{
	Panel->Open("Materials/Brick.kmat", Session);
	Panel->Edit(Edited(0.9f));

	// Another material waits for the question; the edits stay.
	Panel->Open("Materials/Stone.kmat", Session);
	EXPECT_EQ(Panel->MaterialPath, "Materials/Brick.kmat");
	EXPECT_EQ(Panel->PendingOpenPath, "Materials/Stone.kmat");
	EXPECT_TRUE(Panel->HasUnsavedEdits());
	Imgui.RunFrames(2, [&] { Panel->Draw(Session); });
	EXPECT_NE(Imgui.FindWindow("Unsaved material"), nullptr);

	// A rename of its folder is followed.
	Panel->FollowPathChange("Materials", "Surfaces", Session);
	EXPECT_EQ(Panel->MaterialPath, "Surfaces/Brick.kmat");
	std::filesystem::rename(Content.Get() / "Materials", Content.Get() / "Surfaces");

	// A delete keeps the edits; a save on close that fails keeps the material open, saying why.
	std::filesystem::remove_all(Content.Get() / "Surfaces");
	Panel->FollowPathChange("Surfaces/Brick.kmat", "", Session);
	EXPECT_TRUE(Panel->bFileMissing);
	EXPECT_TRUE(Panel->HasUnsavedEdits());
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Warning,
	                   "Content/Surfaces/Brick.kmat is gone: its folder Content/Surfaces was deleted. Its unsaved "
	                   "changes stay open until saved or discarded."));
	Content.Write("Surfaces", "a file where the folder was");
	EXPECT_FALSE(Panel->Close(Session));
	EXPECT_TRUE(Panel->bOpen);
	EXPECT_EQ(Panel->SaveError, "Cannot write Content/Surfaces/Brick.kmat: Not a directory.");
	EXPECT_EQ(Panel->EditedAsset.BaseColor.r, 0.9f);

	// Without that file the save writes the file and its folder again, and says so.
	std::filesystem::remove(Content.Get() / "Surfaces");
	EXPECT_TRUE(Panel->Close(Session));
	EXPECT_FALSE(Panel->bOpen);
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Info,
	                   "Saved Content/Surfaces/Brick.kmat again, after it was deleted while open, and made its folder "
	                   "Content/Surfaces again."));
	ASSERT_TRUE(LoadMaterialAsset("Surfaces/Brick.kmat", Content.Get()).bOk);
	EXPECT_EQ(LoadMaterialAsset("Surfaces/Brick.kmat", Content.Get()).Value.BaseColor.r, 0.9f);
}

// Brick names a texture and has unsaved edits while Stone waits to open; then the texture's
// folder and the materials' folder are renamed. The texture path, the saved values a revert
// goes back to and the material waiting to open all follow.
TEST_F(MaterialEditorPanelTest, RenamesCarryTheTexturesTheSavedValuesAndTheWaitingMaterial)
{
	Panel->Open("Materials/Brick.kmat", Session);
	ASSERT_TRUE(Panel->DropTexture(EMaterialTexture::Emissive, "Textures/Wall Glow.png"));
	ASSERT_TRUE(Panel->SaveIfChanged(Session));
	Panel->Edit(Edited(0.9f));
	Panel->Open("Materials/Stone.kmat", Session);

	Panel->FollowPathChange("Textures", "Pictures", Session);
	Panel->FollowPathChange("Materials", "Surfaces", Session);
	EXPECT_EQ(Panel->EditedAsset.TexturePaths[4], "Pictures/Wall Glow.png");
	EXPECT_EQ(Panel->MaterialPath, "Surfaces/Brick.kmat");
	EXPECT_EQ(Panel->PendingOpenPath, "Surfaces/Stone.kmat");
	EXPECT_TRUE(Panel->HasUnsavedEdits());
	Panel->Revert();
	EXPECT_EQ(Panel->EditedAsset.TexturePaths[4], "Pictures/Wall Glow.png") << "the saved values followed too";

	Panel->FollowPathChange("Pictures/Wall Glow.png", "", Session);
	EXPECT_EQ(Panel->EditedAsset.TexturePaths[4], "Pictures/Wall Glow.png") << "a deleted texture stays named";
}

TEST_F(MaterialEditorPanelTest, CleanMaterialClosesWhenItsFileGoes)
{
	Panel->Open("Materials/Stone.kmat", Session);
	std::filesystem::remove(Content.Get() / "Materials/Stone.kmat");
	Imgui.GetIo().DeltaTime = 0.3f;
	Imgui.RunFrames(3, [&] { Panel->Draw(Session); });
	EXPECT_FALSE(Panel->bOpen);
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Info,
	                   "Closed the Material Editor: Content/Materials/Stone.kmat is gone: it was deleted or moved."));
}

TEST_F(MaterialEditorPanelTest, DroppedTexturesMustBeSafeImagePaths)
{
	Panel->Open("Materials/Brick.kmat", Session);
	struct FCase
	{
		const char* Path;
		bool bAccepted;
	};
	const FCase Cases[] = {
	    {"Textures/Wall.PNG", true},   {"Textures/Wall.jpeg", true}, {".png", false},
	    {"../Outside.png", false},     {"/etc/Wall.png", false},     {"Models/Crate.glb", false},
	    {"Textures//Wall.png", false},
	};
	for (const FCase& Case : Cases)
	{
		const std::string Before = Panel->EditedAsset.TexturePaths[2];
		EXPECT_EQ(Panel->DropTexture(EMaterialTexture::Normal, Case.Path), Case.bAccepted) << Case.Path;
		EXPECT_EQ(Panel->EditedAsset.TexturePaths[2], Case.bAccepted ? std::string(Case.Path) : Before) << Case.Path;
	}
}

// The edit reaches the renderer at once: the cube's pixels turn red, and Revert brings the
// file's grey back.
TEST_F(MaterialEditorPanelTest, EditsShowInTheRenderedModel)
{
	const TResult<FEntity> Cube = Session.CreateWithComponents("Cube", {"Transform", "Model"});
	ASSERT_TRUE(Cube.bOk) << Cube.Error;
	Session.Registry.Get<FModelComponent>(Cube.Value).Material = "Materials/Brick.kmat";
	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Target, 128, 96).bOk);
	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	const auto Render = [&]
	{
		std::vector<FModelInstance> Instances;
		CollectModelInstances(Session.Registry, *Renderer, Instances, nullptr);
		EXPECT_TRUE(Renderer->Render(GetFrameTarget(Target), FCamera{}, Instances, GetDefaultMainLight(), Environment,
		                             FRenderSettings{}));
		TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
		EXPECT_TRUE(Pixels.bOk);
		const std::size_t At = (48u * 128u + 64u) * 4u;
		return std::array<int, 3>{Pixels.Value[At], Pixels.Value[At + 1], Pixels.Value[At + 2]};
	};
	const std::array<int, 3> Grey = Render();
	EXPECT_LT(std::abs(Grey[0] - Grey[1]), 8) << "the file's grey";
	EXPECT_GT(Grey[0], 10);

	Panel->Open("Materials/Brick.kmat", Session);
	FMaterialAsset Red = Panel->EditedAsset;
	Red.BaseColor = glm::vec3(1.0f, 0.0f, 0.0f);
	Panel->Edit(Red);
	const std::array<int, 3> Edited = Render();
	EXPECT_GT(Edited[0], Edited[1] + 30);
	EXPECT_GT(Edited[0], Edited[2] + 30);

	Panel->Revert();
	const std::array<int, 3> Reverted = Render();
	for (std::size_t Channel = 0; Channel < 3; ++Channel)
	{
		EXPECT_NEAR(Reverted[Channel], Grey[Channel], 2);
	}
}

// At its first-use size, on the smallest main window and the default one, each of the panel's
// labels starts its row before its field, whole or cut and whole in a tooltip, and no word of
// the panel (its notes included) is cut at an edge.
TEST_F(MaterialEditorPanelTest, EveryLabelStandsBeforeItsFieldAndNoWordIsCut)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	if (IsSkipped())
	{
		return;
	}
	Panel->Open("Materials/Brick.kmat", Session);
	FMaterialAsset Asset = Panel->EditedAsset;
	Asset.Opacity = 0.5f;
	Asset.TexturePaths[1] = "Textures/Wall.png";
	Panel->Edit(Asset);
	const std::vector<std::string> Labels = {
	    "Base Color",   "Opacity", "Metallic",           "Roughness", "Emissive", "Emissive Intensity",
	    "Double Sided", "Tiling",  "Metallic Roughness", "Normal",    "Occlusion"};
	const FImguiFixture::FDrawFunction Draw = [&]
	{
		Panel->Draw(Session);
	};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Imgui.GetIo().DisplaySize = MainWindow;
		Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
		Imgui.RunFrames(2, Draw);
		ImGuiWindow* Window = Imgui.FindWindow("Material Editor");
		ASSERT_NE(Window, nullptr);
		std::set<std::string> Read;
		std::set<std::string> Cut;
		ForEachLineTopToBottom(Imgui, Draw, Window,
		                       [&](const std::vector<FDrawnWord>& Line, const FImguiFixture::FDrawFunction& Place)
		                       {
			                       Read.insert(ReadLineLabel(Imgui, Place, Line, Labels));
			                       for (const FDrawnWord& Word : Line)
			                       {
				                       if (Word.IsCutAtTheSide())
				                       {
					                       Cut.insert(Word.Text);
				                       }
			                       }
		                       });
		for (const std::string& Label : Labels)
		{
			EXPECT_TRUE(Read.contains(Label)) << Label << " does not start a row readably";
		}
		for (const std::string& Word : Cut)
		{
			ADD_FAILURE() << "the word " << Word << " is cut";
		}
	}
}

// Another program (a text editor, version control) adds a base colour texture to the floor and
// sets its tiling. A clean editor takes that; under edits, Save never writes over it unasked,
// whether the change came before the Save, was seen first, or landed while the Save ran.
TEST_F(MaterialEditorPanelTest, AnotherProgramsChangeIsTakenWhenCleanAndNeverSavedOverUnasked)
{
	FMaterialAsset Theirs;
	Theirs.TexturePaths[0] = "Textures/Floor Tiles.png";
	Theirs.Tiling = glm::vec2(30.0f, 30.0f);
	const std::string TheirText = SerializeMaterialAsset(Theirs);
	const std::filesystem::path File = Content.Get() / "Materials/FloorMat.kmat";
	const auto Draw = [&]
	{
		Panel->Draw(Session);
	};
	const auto RunUntil = [&](const std::function<bool()>& Done)
	{
		return RunFramesUntil(Imgui, Draw, Done);
	};
	const auto OpenFloor = [&]
	{
		Panel->Discard();
		ASSERT_TRUE(SaveMaterialAssetFile(File, FMaterialAsset()).bOk);
		Panel->Open("Materials/FloorMat.kmat", Session);
		ASSERT_TRUE(Panel->bOpen);
		Imgui.RunFrames(2, Draw);
	};
	const auto NudgeRoughness = [&]
	{
		FMaterialAsset Asset = Panel->EditedAsset;
		Asset.Roughness = 0.7f;
		Panel->Edit(Asset);
	};

	// Clean: the editor shows the file as the other program left it.
	OpenFloor();
	Content.Write("Materials/FloorMat.kmat", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Panel->EditedAsset.Tiling.x == 30.0f; }));
	EXPECT_FALSE(Panel->HasUnsavedEdits());
	EXPECT_EQ(SerializeMaterialAsset(Panel->SavedAsset), TheirText);
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Info,
	                   "Loaded Content/Materials/FloorMat.kmat again: another program changed it."));

	// The change comes, the user nudges Roughness and presses Save before the editor looked.
	OpenFloor();
	Content.Write("Materials/FloorMat.kmat", TheirText);
	NudgeRoughness();
	EXPECT_FALSE(Panel->SaveIfChanged(Session));
	EXPECT_EQ(FTempFolder::Read(File), TheirText) << "the other program's change stands";
	EXPECT_TRUE(Panel->HasUnsavedEdits());
	EXPECT_EQ(Panel->SaveError, "Content/Materials/FloorMat.kmat was changed on disk by another program, so nothing "
	                            "was written: replace that change or load the file as it is now.");
	Imgui.RunFrames(2, Draw);
	EXPECT_NE(Imgui.FindWindow("File changed on disk"), nullptr) << "Save asks";
	Panel->LoadDiskVersion(Session);
	EXPECT_EQ(SerializeMaterialAsset(Panel->EditedAsset), TheirText);
	EXPECT_FALSE(Panel->HasUnsavedEdits());

	// Seen first: the window says so; replacing it is the user's choice.
	OpenFloor();
	NudgeRoughness();
	Content.Write("Materials/FloorMat.kmat", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Panel->bChangedOnDisk; }));
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Warning,
	                   "Content/Materials/FloorMat.kmat was changed on disk by another program; Save asks before "
	                   "it replaces that change."));
	EXPECT_EQ(Panel->EditedAsset.Roughness, 0.7f) << "the edits stay";
	EXPECT_FALSE(Panel->SaveIfChanged(Session));
	EXPECT_EQ(FTempFolder::Read(File), TheirText);
	ASSERT_TRUE(Panel->SaveReplacingChange(Session));
	EXPECT_EQ(FTempFolder::Read(File), SerializeMaterialAsset(Panel->EditedAsset));

	// The other program writes while the Save runs.
	OpenFloor();
	NudgeRoughness();
	Panel->BeforeReplace = [&]
	{
		Content.Write("Materials/FloorMat.kmat", TheirText);
	};
	EXPECT_FALSE(Panel->SaveIfChanged(Session));
	Panel->BeforeReplace = nullptr;
	EXPECT_EQ(FTempFolder::Read(File), TheirText);
	EXPECT_TRUE(Panel->bAskReplace);

	// Seen under edits, which the user then gives up: the clean editor shows the other program's
	// change, as it would have had there been no edits.
	OpenFloor();
	NudgeRoughness();
	Content.Write("Materials/FloorMat.kmat", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Panel->bChangedOnDisk; }));
	Panel->Revert();
	EXPECT_FALSE(Panel->HasUnsavedEdits());
	EXPECT_EQ(SerializeMaterialAsset(Panel->EditedAsset), TheirText);
	EXPECT_FALSE(Panel->bChangedOnDisk);
	NudgeRoughness();
	EXPECT_TRUE(Panel->SaveIfChanged(Session)) << "the editor holds the file as it now stands";
	EXPECT_EQ(Panel->SavedAsset.Tiling.x, 30.0f);
}
