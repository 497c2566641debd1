#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoEditorUi/MainWindow/EditorBars.h"
#include "KorvoEditorUi/Script/UiScriptStub.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorLayoutHost.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoEditorUi/Shell/ToolWindowPlaces.h"

#include "KorvoCore/Log.h"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

namespace
{
// The layout's panel names by EEditorPanel.
const char* PanelName(EEditorPanel Panel)
{
	return GetEditorPanelName(Panel);
}

// The floating editor windows that open at a place of their own, with their first sizes.
const FToolWindowDefault ToolWindowDefaults[] = {
    {"Material Editor", ImVec2(360.0f, 520.0f)},
    {"Script Editor", ImVec2(640.0f, 460.0f)},
    {"UI Editor", ImVec2(1180.0f, 700.0f)},
    {"###CollisionEditor", ImVec2(1100.0f, 660.0f)},
};

// Panels that draw their own window sit over their slot's body: the slot keeps the tabs.
template <typename FDrawWindow>
void DrawWindowOverSlot(FEditorLayout& Layout, const char* Name, FDrawWindow&& DrawWindow)
{
	if (!BeginLayoutPanel(Layout, Name))
	{
		return;
	}
	const ImVec2 Position = ImGui::GetWindowPos();
	const ImVec2 Size = ImGui::GetWindowSize();
	ImGuiWindow* Slot = ImGui::GetCurrentWindow()->RootWindow;
	EndLayoutPanel();
	ImGui::SetNextWindowPos(Position, ImGuiCond_Always);
	ImGui::SetNextWindowSize(Size, ImGuiCond_Always);
	DrawWindow();
	// The slot window comes forward when its tabs are clicked; the panel goes back over it, and
	// only over it, so floating windows and popups in front stay in front.
	if (ImGuiWindow* Window = ImGui::FindWindowByName(Name); Window != nullptr)
	{
		KeepWindowAbove(Window, Slot);
	}
}
// A tool window over the viewport image stays above the viewport, and only above it.
void KeepAboveViewport(const char* Name)
{
	ImGuiWindow* Window = ImGui::FindWindowByName(Name);
	ImGuiWindow* Viewport = ImGui::FindWindowByName("Viewport");
	if (Window != nullptr && Window->Active && Viewport != nullptr)
	{
		KeepWindowAbove(Window, Viewport);
	}
}
} // namespace

FEditorUi::FEditorUi(FEditorSession& InSession, FEditorCamera& InCamera, FModelRenderer* InRenderer,
                     FRenderSettings& InRenderSettings, std::filesystem::path InContentDirectory)
    : Session(InSession), Camera(InCamera), RenderSettings(InRenderSettings), Renderer(InRenderer),
      ContentDirectory(std::move(InContentDirectory)), Layout(MakeDefaultEditorLayout()),
      Viewport(Session, Camera, Renderer != nullptr ? MakeModelBoundsLookup(*Renderer) : FModelBoundsLookup()),
      MaterialEditor(Renderer != nullptr ? std::make_unique<FMaterialEditorPanel>(*Renderer, ContentDirectory)
                                         : nullptr),
      ScriptEditor(ContentDirectory), UiEditor(ContentDirectory), ContentBrowser(ContentDirectory)
{
	Viewport.RenderSettings = &RenderSettings;
	// A copy written meanwhile would name the scene where it was; waited for, it moves along.
	ContentBrowser.BeforeRelocation = [this]
	{
		CollectRecoveryCopy(RecoveryWriter.Wait());
	};
	if (Renderer != nullptr)
	{
		FoliageModels = MakeFoliageModelQueries(*Renderer);
	}
	Viewport.ToolOverlays.Update = [this](const FViewBasis& Basis, const ImVec2& ImageMin, bool bMouseAllowed)
	{
		const glm::vec2 Corner(ImageMin.x, ImageMin.y);
		const bool bSculpt = SculptOverlay.Update(Session, Basis, Corner, bMouseAllowed, ModePanel.Sculpt,
		                                          Session.ToolMode == EToolMode::Terrain);
		const bool bFoliage = FoliageOverlay.Update(Session, FoliageModels.Bounds, Basis, Corner, bMouseAllowed,
		                                            ModePanel.Foliage, Session.ToolMode == EToolMode::Foliage);
		return bSculpt || bFoliage;
	};
	Viewport.ToolOverlays.Draw = [this](ImDrawList* List, const FViewBasis& Basis, const ImVec2& ImageMin)
	{
		const glm::vec2 Corner(ImageMin.x, ImageMin.y);
		SculptOverlay.Draw(*List, Session, Basis, Corner, ModePanel.Sculpt, Session.ToolMode == EToolMode::Terrain);
		FoliageOverlay.Draw(*List, Basis, Corner, ModePanel.Foliage,
		                    !Session.bPlaying && Session.ToolMode == EToolMode::Foliage);
	};
}

FEditorUi::~FEditorUi()
{
	// A stroke still held at exit is closed, so its undo group does not outlive the window.
	SculptOverlay.EndStroke(Session);
	FoliageOverlay.EndStroke(Session);
	CollectRecoveryCopy(RecoveryWriter.Wait());
	if (bRecoveryWritten && !ProjectFolder.empty() && !bKeepRecovery)
	{
		ClearRecovery(ProjectFolder);
	}
}

bool FEditorUi::HasUnsavedWork() const
{
	return Session.IsDirty() || ScriptEditor.HasUnsavedChanges() || UiEditor.HasUnsavedChanges() ||
	       (MaterialEditor != nullptr && MaterialEditor->HasUnsavedEdits()) || CollisionTool.HasUnsavedEdits() ||
	       AnimationEditor.IsDirty();
}

std::vector<std::string> FEditorUi::GetUnsavedDocuments() const
{
	std::vector<std::string> Documents = ScriptEditor.GetUnsavedPaths();
	for (std::string& Screen : UiEditor.GetUnsavedPaths())
	{
		Documents.push_back(std::move(Screen));
	}
	if (MaterialEditor != nullptr && MaterialEditor->HasUnsavedEdits())
	{
		Documents.push_back(MaterialEditor->MaterialPath);
	}
	if (CollisionTool.HasUnsavedEdits())
	{
		Documents.push_back(CollisionTool.Editor.ModelPath);
	}
	if (AnimationEditor.IsDirty())
	{
		Documents.push_back(GetAnimationSidecarName(AnimationEditor.EditModel.ModelPath));
	}
	return Documents;
}

bool FEditorUi::SaveDocuments()
{
	// Every editor gets its turn: one failed save must not leave the others' work unsaved.
	bool bSaved = ScriptEditor.SaveAll(Session);
	bSaved = UiEditor.SaveAll(Session) && bSaved;
	if (MaterialEditor != nullptr)
	{
		bSaved = MaterialEditor->SaveIfChanged(Session) && bSaved;
	}
	if (CollisionTool.HasUnsavedEdits())
	{
		bSaved = CollisionTool.SaveForExit() && bSaved;
	}
	if (AnimationEditor.IsDirty())
	{
		bSaved = AnimationEditor.Save(ContentDirectory) && bSaved;
	}
	return bSaved;
}

void FEditorUi::ImportDroppedFiles(const std::vector<std::filesystem::path>& Files)
{
	ContentBrowser.ImportDropped(Session, Files);
}

void FEditorUi::SetPanelVisible(EEditorPanel Panel, bool bVisible)
{
	SetLayoutPanelVisible(Layout, PanelName(Panel), bVisible);
	PanelVisible[static_cast<std::size_t>(Panel)] = bVisible;
}

void FEditorUi::Draw(ImTextureID SceneTexture, bool bSceneValid, ImTextureID CollisionTexture, bool bCollisionValid,
                     ImTextureID AnimationTexture, bool bAnimationValid)
{
	ImGuiIO& Io = ImGui::GetIO();
	if (Session.bPlaying)
	{
		Io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
	}
	else
	{
		Io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
	}
	HandleShortcuts();
	if (BakeController.Poll(Session, ContentDirectory))
	{
		BakeReports = CheckNimbraBakes(Session, ContentDirectory);
	}
	DrawMenuBar();
	if (DrawEditorToolbar(Session))
	{
		BringLayoutPanelToFront(Layout, "Render Settings");
	}
	DrawEditorStatusBar(Session);
	for (int Index = 0; Index < EditorPanelCount; ++Index)
	{
		PanelVisible[static_cast<std::size_t>(Index)] =
		    IsLayoutPanelVisible(Layout, PanelName(static_cast<EEditorPanel>(Index)));
	}
	if (!Viewport.bMaximized)
	{
		DrawDockSpace(Layout, bResetLayoutRequested);
		bResetLayoutRequested = false;
		PlaceToolWindows(Layout, ToolWindowDefaults);
		DrawPanels();
	}
	DrawViewport(SceneTexture, bSceneValid, CollisionTexture, bCollisionValid, AnimationTexture, bAnimationValid);
	DrawExportPrompt();
	DrawUpgradeWindow();
	DrawRecoveryPrompt();
	UpdateAutosave();
	DrawQuitPrompt();
	DrawAboutWindow();
	DrawShortcutsWindow();
	RememberToolWindowPlaces(Layout, ToolWindowDefaults);
	SaveLayoutWhenChanged();
}

void FEditorUi::DrawPanels()
{
	if (BeginLayoutPanel(Layout, "Place Actors"))
	{
		PlaceActors.DrawContents(Session, Camera);
		EndLayoutPanel();
	}
	if (BeginLayoutPanel(Layout, "Outliner"))
	{
		Outliner.DrawContents(Session, Camera);
		EndLayoutPanel();
	}
	if (BeginLayoutPanel(Layout, "Details"))
	{
		DrawInspector();
		EndLayoutPanel();
	}
	if (BeginLayoutPanel(Layout, "Render Settings"))
	{
		DrawRenderSettings();
		EndLayoutPanel();
	}
	DrawWindowOverSlot(Layout, "Content Browser", [this] { ContentBrowser.Draw(Session); });

	// Moved and deleted files first, so an open request below already names the new place.
	for (const FContentPathChange& Change : ContentBrowser.PathChanges)
	{
		if (MaterialEditor != nullptr)
		{
			MaterialEditor->FollowPathChange(Change.OldPath, Change.NewPath, Session);
		}
		AnimationEditor.FollowPathChange(Change.OldPath, Change.NewPath);
		ScriptEditor.FollowPathChange(Change.OldPath, Change.NewPath);
		UiEditor.FollowPathChange(Change.OldPath, Change.NewPath);
		CollisionTool.FollowPathChange(Change.OldPath, Change.NewPath);
	}
	ContentBrowser.PathChanges.clear();

	if (!ContentBrowser.MaterialToOpen.empty())
	{
		const std::string Path = std::move(ContentBrowser.MaterialToOpen);
		ContentBrowser.MaterialToOpen.clear();
		if (MaterialEditor != nullptr)
		{
			MaterialEditor->Open(Path, Session);
		}
		else
		{
			Session.Log.Add(EEditorLogLevel::Warning,
			                "Cannot open Content/" + Path + ": the material editor needs the renderer.");
		}
	}
	if (MaterialEditor != nullptr)
	{
		MaterialEditor->Draw(Session);
	}
	if (!ContentBrowser.ScriptToOpen.empty())
	{
		const std::string Path = std::move(ContentBrowser.ScriptToOpen);
		ContentBrowser.ScriptToOpen.clear();
		ScriptEditor.Open(Path, Session);
	}
	ScriptEditor.Draw(Session);
	if (!ContentBrowser.ScreenToOpen.empty())
	{
		const std::string Path = std::move(ContentBrowser.ScreenToOpen);
		ContentBrowser.ScreenToOpen.clear();
		UiEditor.Open(Path, Session);
	}
	UiEditor.Draw(Session);
	if (std::optional<FUiScriptRequest> Request = std::move(UiEditor.ScriptRequest))
	{
		UiEditor.ScriptRequest.reset();
		// Also without a widget: the screen's script is made from its stub when it has none yet.
		ScriptEditor.OpenUiHandler(Request->Screen, Request->Widget, Request->Event, Session);
	}

	if (ConsumeLayoutBuilt(Layout))
	{
		BringLayoutPanelToFront(Layout, "Content Browser");
	}
	if (BeginLayoutPanel(Layout, "Log"))
	{
		DrawLog();
		EndLayoutPanel();
	}
}

void FEditorUi::DrawViewport(ImTextureID SceneTexture, bool bSceneValid, ImTextureID CollisionTexture,
                             bool bCollisionValid, ImTextureID AnimationTexture, bool bAnimationValid)
{
	if (Renderer != nullptr)
	{
		AnimationEditor.Draw(Session, *Renderer, ContentDirectory, AnimationTexture, bAnimationValid,
		                     ImGui::GetIO().DeltaTime);
	}
	DrawCollisionTool(CollisionTexture, bCollisionValid);
	if (Viewport.bMaximized)
	{
		Viewport.Draw(SceneTexture, bSceneValid);
		DrawModePanel();
		return;
	}
	bool bDrawn = false;
	DrawWindowOverSlot(Layout, "Viewport",
	                   [&]
	                   {
		                   Viewport.Draw(SceneTexture, bSceneValid);
		                   bDrawn = true;
	                   });
	if (!bDrawn)
	{
		Viewport.EndInteractions();
		Viewport.RequestedWidth = 0;
		Viewport.RequestedHeight = 0;
		// The overlays are not updated while the panel is hidden: no stroke may stay open.
		SculptOverlay.EndStroke(Session);
		FoliageOverlay.EndStroke(Session);
		DrawAnimationStrip(false);
		return;
	}
	DrawModePanel();
}

void FEditorUi::DrawModePanel()
{
	// The viewport's update is skipped while playing, so a stroke running at play start ends here.
	if (Session.bPlaying)
	{
		SculptOverlay.EndStroke(Session);
		FoliageOverlay.EndStroke(Session);
	}
	ModePanel.Draw(Session, Session.bPlaying ? EToolMode::Select : Session.ToolMode,
	               glm::vec2(Viewport.ImageMin.x, Viewport.ImageMin.y),
	               glm::vec2(Viewport.ImageSize.x, Viewport.ImageSize.y), FoliageModels, ContentDirectory);
	// A click on the viewport lifts it; the panel must stay above it to be clicked.
	KeepAboveViewport("##modepanel");
	if (ModePanel.bOpenAnimationEditor && !AnimationEditor.bOpen)
	{
		AnimationEditor.SetOpen(Session, true);
	}
	ModePanel.bOpenAnimationEditor = false;
	DrawAnimationStrip(true);
}

void FEditorUi::DrawAnimationStrip(bool bViewportShown)
{
	if (!bViewportShown || Renderer == nullptr || Session.bPlaying || Session.ToolMode != EToolMode::Animation ||
	    AnimationEditor.bOpen)
	{
		AnimationStrip.StopPreview(Session);
		return;
	}
	AnimationStrip.Draw(Session, *Renderer, Viewport.ImageMin, Viewport.ImageSize, ImGui::GetIO().DeltaTime);
	// Like the mode panel, the strip must stay above the viewport window to be clicked.
	KeepAboveViewport("##animationtimeline");
}

void FEditorUi::DrawCollisionTool(ImTextureID Texture, bool bValid)
{
	if (Viewport.bOpenCollisionToolRequested)
	{
		Viewport.bOpenCollisionToolRequested = false;
		Viewport.EndInteractions();
		CollisionTool.Open(Session, Viewport.CollisionToolEntity, ContentDirectory);
	}
	CollisionTool.DrawPanel(Session, Texture, bValid);
}

void FEditorUi::HandleShortcuts()
{
	const ImGuiIO& Io = ImGui::GetIO();
	if (Io.WantTextInput)
	{
		return;
	}
	if (ImguiCompat::IsKeyPressed(GLFW_KEY_F11))
	{
		Viewport.bMaximized = !Viewport.bMaximized;
	}
	if (!Io.KeyCtrl)
	{
		return;
	}
	if (Io.KeyShift && ImguiCompat::IsLetterPressed('F'))
	{
		Viewport.bMaximized = !Viewport.bMaximized;
	}
	// The tool windows that keep a history of their own: while one has the keyboard, undo and
	// redo are its own and never reach the scene's, and so is saving for those that save their
	// own document.
	struct FToolWindowKeys
	{
		bool bFocused;
		bool bSavesItself;
	};
	const FToolWindowKeys ToolWindows[] = {
	    {UiEditor.bFocused, true},
	    {ScriptEditor.bFocused, true},
	    {AnimationEditor.bOpen && AnimationEditor.bWindowFocused, true},
	    {!CollisionTool.Editor.ModelPath.empty() && CollisionTool.bWindowFocused, false},
	};
	bool bToolHistory = false;
	bool bToolSaves = false;
	for (const FToolWindowKeys& Window : ToolWindows)
	{
		bToolHistory = bToolHistory || Window.bFocused;
		bToolSaves = bToolSaves || (Window.bFocused && Window.bSavesItself);
	}
	if (ImguiCompat::IsLetterPressed('P'))
	{
		Viewport.EndInteractions();
		if (Session.bPlaying)
		{
			Session.StopPlay();
		}
		else
		{
			Session.StartPlay();
		}
		return;
	}
	if (ImguiCompat::IsLetterPressed('S'))
	{
		if (!bToolSaves)
		{
			Session.RequestSave();
		}
		return;
	}
	if (bToolHistory)
	{
		return;
	}
	if (ImguiCompat::IsLetterPressed('Z', true))
	{
		if (Io.KeyShift)
		{
			Session.Redo();
		}
		else
		{
			Session.Undo();
		}
		return;
	}
	if (ImguiCompat::IsLetterPressed('Y', true))
	{
		Session.Redo();
	}
}

void FEditorUi::SaveLayoutWhenChanged()
{
	if (LayoutFile.empty() || Layout.ChangeCount == SavedLayoutChangeCount)
	{
		return;
	}
	SavedLayoutChangeCount = Layout.ChangeCount;
	if (const FStatus Saved = SaveEditorLayout(Layout, LayoutFile); !Saved)
	{
		Session.Log.Add(EEditorLogLevel::Warning, "Cannot keep the panel layout: " + Saved.Error);
	}
}
