/*
 * Runs the editor program from its arguments to its exit code. RunEditorProgram parses the options
 * and hands over to the exporter, the project settings, the project browser or RunEditor.
 * RunEditor plans the content and scenes first, then builds window, renderers, audio, session and
 * interface as locals, and lends them to RunEditorLoop through the pointers of FEditorLoop. Each
 * pass of the loop handles events, ticks the session, draws the interface and then renders the
 * scene, the previews and the window. When the loop ends normally, RunEditor may start a further
 * process, such as the project browser or another project.
 */
#include "KorvoEditorUi/MainWindow/EditorProgram.h"

#include "KorvoEditorUi/Animation/AnimationPreviewRender.h"
#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"
#include "KorvoEditorUi/Control/ApiServer.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Control/EditorAppApi.h"
#include "KorvoEditorUi/Export/ContentPlan.h"
#include "KorvoEditorUi/Export/ExportTargets.h"
#include "KorvoEditorUi/Export/ExporterApp.h"
#include "KorvoEditorUi/Export/ProjectSettingsWindow.h"
#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/MainWindow/Splash.h"
#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoEditorUi/Project/ProjectBrowserApp.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoEditorUi/Screen/PlayScreens.h"
#include "KorvoEditorUi/Screen/UiPreviewHost.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorLayout.h"
#include "KorvoEditorUi/Shell/EditorPaths.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/EngineLogBridge.h"
#include "KorvoEditorUi/Shell/FileDrop.h"
#include "KorvoEditorUi/Shell/ImguiPlatform.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Shell/NativeMenu.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoEditorUi/Viewport/MarkerBadges.h"
#include "KorvoEditorUi/Viewport/ViewportTarget.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/FrameClock.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoCore/Version.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoGame/RecentProjects.h"
#include "KorvoGame/UserFolders.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoPlatform/Window.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoRHI/VulkanRenderer.h"
#include "KorvoScripting/ScriptComponent.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <thread>

namespace
{
constexpr std::uint64_t SmokeTestFrames = 120;
// Counts passes of the loop, not presented frames, so a smoke test whose window presents nothing
// still ends.
constexpr std::uint64_t SmokeTestMaxTicks = 2000;
// Used twice: as the size the window is created with, and as the size FitEditorWindowToWorkArea
// asks for.
constexpr std::int32_t PreferredEditorWidth = 1600;
constexpr std::int32_t PreferredEditorHeight = 900;
const FGpuColor InterfaceClearColor = {0.06f, 0.06f, 0.07f, 1.0f};

// LeakSanitizer reports at exit, after the renderer has unloaded the Vulkan driver, and then
// cannot name the driver's own leaks for the suppressions; sanitizer builds keep it loaded.
void KeepVulkanDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
	// RTLD_NOLOAD loads nothing: it takes a further reference to a library that is already in the
	// process. The call therefore has to come after the Vulkan renderer was created, and the
	// handle is left open so that the reference stays. When another driver is in use it returns
	// null and changes nothing.
	dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NOLOAD);
#endif
}

void LogError(const std::string& Message)
{
	FLog::Write(ELogVerbosity::Error, "Editor", Message);
}

void LogInfo(const std::string& Message)
{
	FLog::Write(ELogVerbosity::Info, "Editor", Message);
}

std::vector<FRecentMenuEntry> LoadRecentMenu(const std::filesystem::path& UserSettingsDirectory)
{
	std::vector<FRecentMenuEntry> Entries;
	// Without this check the file name alone would remain as the path, and the list would be
	// looked up in the working directory.
	if (UserSettingsDirectory.empty())
	{
		return Entries;
	}
	const TResult<FRecentProjects> Recent = FRecentProjects::Load(UserSettingsDirectory / RecentProjectsFileName);
	if (Recent)
	{
		for (const FRecentProject& Project : Recent.Value.Projects)
		{
			Entries.push_back({Project.Name, Project.Path});
		}
	}
	return Entries;
}

int RunExporterMode(const std::string& ProjectPath, std::int32_t Target)
{
	return RunExporter(ProjectPath, GetExportTargetFromNumber(Target));
}

int RunProjectSettingsMode(const std::string& ProjectPath)
{
	return RunProjectSettings(ProjectPath);
}

// How the frame loop ended.
enum class ELoopEnd : std::uint8_t
{
	Closed,
	Failed,
};

// What the frame loop works on. The pointers are borrowed from locals of RunEditor, which outlive
// the loop; nothing here is owned through them. Audio and PreviewHost are tested for null before
// use, the others have to be set.
struct FEditorLoop
{
	FWindow* Window = nullptr;
	FVulkanRenderer* Vulkan = nullptr;
	FImguiRenderer* Imgui = nullptr;
	FModelRenderer* Models = nullptr;
	FAudioEngine* Audio = nullptr;
	FEditorSession* Session = nullptr;
	FEditorUi* Ui = nullptr;
	FEngineLogBridge* LogBridge = nullptr;
	FEditorCamera* Camera = nullptr;
	FRenderSettings* Settings = nullptr;
	FViewportTarget* SceneTarget = nullptr;
	FApiServer* Api = nullptr;
	FEditorAppApi* App = nullptr;
	FViewportTarget* ScreenshotTarget = nullptr;
	FViewportTarget* CollisionTarget = nullptr;
	FViewportTarget* AnimationTarget = nullptr;
	// Null when it could not be made; the screen editor then draws outlines.
	IUiPreviewHost* PreviewHost = nullptr;
	std::string BaseTitle;
	std::string EnvironmentOverride;
	bool bSmokeTest = false;

	// Collected again in each pass, then read by the scene's render and by the screenshots of that
	// pass.
	std::vector<FModelInstance> Instances;
	// Goes up when EndFrame reports success, so it can lag behind the Clock's frame count, which
	// the smoke test's limit uses.
	std::uint64_t PresentedFrames = 0;
	// The state at the end of the previous pass, kept with bLastPlaying so that the window title
	// is set on a change and not in every pass.
	bool bLastUnsaved = false;
	bool bLastPlaying = false;
	FFrameClock Clock;
};

// The fixed light, sky and view settings the tool previews are rendered with.
FMainLight MakePreviewLight()
{
	FMainLight Light;
	Light.Direction = glm::normalize(glm::vec3(0.5f, 0.8f, 0.4f));
	Light.Radiance = glm::vec3(3.0f);
	Light.bCastShadows = false;
	Light.ShadowSoftness = 0.02f;
	return Light;
}

FEnvironmentSettings MakePreviewEnvironment()
{
	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	Environment.bClouds = false;
	return Environment;
}

FRenderSettings MakePreviewSettings(const FRenderSettings& Settings)
{
	// Works on a copy: the previews follow the viewport's other settings, such as exposure, while
	// the viewport keeps its own background colour.
	FRenderSettings Preview = Settings;
	Preview.ClearColor = {0.17f, 0.18f, 0.20f, 1.0f};
	Preview.Nimbra.bEnabled = false;
	return Preview;
}

// One model alone into a preview target; true when nothing was to be drawn.
bool RenderPreviewModel(FModelRenderer& Models, FViewportTarget& Target, const std::string& ModelPath,
                        const glm::mat4& ModelMatrix, const FCamera& Camera, const FRenderSettings& Settings)
{
	const std::uint32_t Model = Models.ResolveModel(ModelPath);
	if (Model == InvalidModelIndex)
	{
		// False is kept for a render that failed, since the loop logs an error in every pass that
		// returns it.
		return true;
	}
	FModelInstance Instance;
	Instance.ModelIndex = Model;
	Instance.World = ModelMatrix;
	return Models.Render(Target.GetFrameTarget(), Camera, std::span<const FModelInstance>(&Instance, 1),
	                     MakePreviewLight(), MakePreviewEnvironment(), MakePreviewSettings(Settings));
}

bool IsUnsaved(const FEditorLoop& Loop)
{
	return Loop.Ui->HasUnsavedWork();
}

// Runs until the window closes, a quit is requested through the API, or rendering fails. Failed
// becomes exit code 1 in RunEditor and starts no further process; Closed lets the hand-over go
// ahead.
ELoopEnd RunEditorLoop(FEditorLoop& Loop)
{
	FEditorSession& Session = *Loop.Session;
	FEditorUi& Ui = *Loop.Ui;
	GLFWwindow* Native = Loop.Window->GetNativeHandle();
	for (;;)
	{
		FWindow::PollEvents();
		const double Delta = Loop.Clock.Tick(FWindow::GetTimeSeconds());
		if (Loop.Window->ShouldClose())
		{
			// Closing goes through at once when the user has confirmed it, or when nothing is
			// playing and nothing is unsaved.
			if (Ui.bExitConfirmed || (!Session.bPlaying && !IsUnsaved(Loop)))
			{
				return ELoopEnd::Closed;
			}
			// The smoke test always ends: what it leaves unsaved stays as a recovery copy.
			if (Loop.bSmokeTest && Loop.PresentedFrames >= SmokeTestFrames)
			{
				Ui.KeepUnsavedWork();
				return ELoopEnd::Closed;
			}
			// The close is taken back and turned into a question. Once bExitConfirmed is set, the
			// code after ImGui::Render requests the close again, and the next pass returns above.
			glfwSetWindowShouldClose(Native, GLFW_FALSE);
			Ui.RequestQuit();
		}
		Loop.Api->Pump();
		if (Loop.App->bQuitRequested)
		{
			// Time for the connection threads to write the quit's reply before the endpoint closes.
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			// Unsaved work left here was told to be discarded: a confirmed quit, so the recovery
			// files go with it. Nothing the window had planned to start afterwards starts.
			Ui.ExitKind = EEditorExit::Quit;
			return ELoopEnd::Closed;
		}
		Session.Tick(Delta);
		Loop.LogBridge->MoveInto(Session.Log);
		if (Ui.Viewport.RequestedWidth > 0 && Ui.Viewport.RequestedHeight > 0)
		{
			// Resized before the interface is drawn, so the texture handed to Ui.Draw is the one
			// rendered into later in this pass. A size that changes during drawing takes effect in
			// the next pass. With a zero size the target stays as it was.
			Loop.SceneTarget->Resize(Ui.Viewport.RequestedWidth, Ui.Viewport.RequestedHeight);
		}
		FCollisionPreviewRequest CollisionRequest;
		if (Ui.CollisionTool.GetPreviewRequest(CollisionRequest) && CollisionRequest.Width > 0 &&
		    CollisionRequest.Height > 0)
		{
			Loop.CollisionTarget->Resize(CollisionRequest.Width, CollisionRequest.Height);
		}
		FAnimationPreviewRequest AnimationRequest;
		if (Ui.AnimationEditor.GetPreviewRequest(AnimationRequest) && AnimationRequest.Width > 0 &&
		    AnimationRequest.Height > 0)
		{
			Loop.AnimationTarget->Resize(AnimationRequest.Width, AnimationRequest.Height);
		}

		// The platform back end goes first: ImGui::NewFrame needs the display size, time and input
		// it supplies.
		BeginImguiPlatformFrame();
		ImGui::NewFrame();
		for (std::string& Refused : TakeRefusedDrops())
		{
			Session.Log.Add(EEditorLogLevel::Warning, std::move(Refused));
		}
		if (const std::vector<std::filesystem::path> Dropped = TakeDroppedFiles(); !Dropped.empty())
		{
			Ui.ImportDroppedFiles(Dropped);
		}
		// Read once and used twice: it tells Ui.Draw whether there is a picture to show, and later
		// whether the scene is rendered at all.
		const bool bSceneValid = Loop.SceneTarget->GetColorTexture() != nullptr;
		const ImTextureID SceneId = FImguiRenderer::MakeTextureId(Loop.SceneTarget->GetColorTexture());
		// The texture stays after a tool has closed, so it does not tell whether a preview is
		// still wanted; the tool is asked as well. The same holds for the animation preview.
		const bool bCollisionValid =
		    Loop.CollisionTarget->GetColorTexture() != nullptr && Ui.CollisionTool.GetPreviewRequest(CollisionRequest);
		const ImTextureID CollisionId =
		    bCollisionValid ? FImguiRenderer::MakeTextureId(Loop.CollisionTarget->GetColorTexture()) : nullptr;
		const bool bAnimationValid = Loop.AnimationTarget->GetColorTexture() != nullptr &&
		                             Ui.AnimationEditor.GetPreviewRequest(AnimationRequest);
		const ImTextureID AnimationId =
		    bAnimationValid ? FImguiRenderer::MakeTextureId(Loop.AnimationTarget->GetColorTexture()) : nullptr;
		Ui.Draw(SceneId, bSceneValid, CollisionId, bCollisionValid, AnimationId, bAnimationValid);
		// The tools may have opened, closed or resized their previews while they were drawn.
		const bool bRenderCollision =
		    Loop.CollisionTarget->GetColorTexture() != nullptr && Ui.CollisionTool.GetPreviewRequest(CollisionRequest);
		const bool bRenderAnimation = Loop.AnimationTarget->GetColorTexture() != nullptr &&
		                              Ui.AnimationEditor.GetPreviewRequest(AnimationRequest);
		// Worked out anew in each pass: pausing, stopping, the game dropping its request or a play
		// screen wanting the pointer each free the cursor.
		SetCursorLocked(*Loop.Window, Session.bPlaying && !Session.bPaused && Session.Input.IsCursorLockRequested() &&
		                                  !Session.PlayUi.WantsPointer());
		// Closes the frame opened by ImGui::NewFrame and fills the draw data used below. It has to
		// run even in a pass where BeginFrame then yields no frame, or the next NewFrame would
		// find this one still open.
		ImGui::Render();
		if (Ui.bExitConfirmed)
		{
			// This pass still finishes; the loop returns at the top of the next one.
			Loop.Window->RequestClose();
		}

		const bool bUnsaved = IsUnsaved(Loop);
		if (bUnsaved != Loop.bLastUnsaved || Session.bPlaying != Loop.bLastPlaying)
		{
			const std::string Title =
			    MakeEditorWindowTitle(Loop.BaseTitle, Session.bPlaying, bUnsaved, NativeMenu::IsAvailable());
			glfwSetWindowTitle(Native, Title.c_str());
			NativeMenu::SetDocumentEdited(Native, bUnsaved);
		}

		FCamera View;
		// The editor's camera comes first, so it remains the view when the playing scene has no
		// camera of its own.
		Loop.Camera->ApplyTo(View);
		if (Session.bPlaying)
		{
			if (const std::optional<FSceneCamera> Scene = FindSceneCamera(Session.Registry))
			{
				ApplySceneCamera(*Scene, View);
			}
		}
		if (Loop.Audio != nullptr)
		{
			// Sound is heard from the camera that is drawn: in play from the scene's camera,
			// otherwise from the editor's.
			Loop.Audio->SetListener(View.Position, View.Target - View.Position, glm::vec3(0.0f, 1.0f, 0.0f));
		}
		// Instances, light and environment are gathered outside the GPU frame because the
		// screenshots below use them even when no frame could begin.
		CollectModelInstances(Session.Registry, *Loop.Models, Loop.Instances, &View.Position);
		const FMainLight Light = FindMainLight(Session.Registry);
		FEnvironmentSettings Environment = FindEnvironment(Session.Registry);
		if (!Loop.EnvironmentOverride.empty())
		{
			// Changes this pass's copy; the environment held in the registry stays as the scene
			// set it.
			Environment.Asset = Loop.EnvironmentOverride;
		}

		FFrameTarget Frame;
		if (Loop.Vulkan->BeginFrame(Frame))
		{
			// Starts as true so that a viewport without a texture does not count as a failed
			// render.
			bool bSceneRendered = true;
			if (bSceneValid)
			{
				// The scene and the previews go into their own textures before the interface is
				// rendered, because the interface's draw data shows those textures.
				bSceneRendered = Loop.Models->Render(Loop.SceneTarget->GetFrameTarget(), View, Loop.Instances, Light,
				                                     Environment, *Loop.Settings);
			}
			// Each further view of this frame gets the scene's inputs again: a Render uses them up.
			if (bRenderCollision)
			{
				SetSceneViewInputs(Session.Registry, *Loop.Models);
			}
			if (bRenderCollision &&
			    !RenderPreviewModel(*Loop.Models, *Loop.CollisionTarget, CollisionRequest.ModelPath,
			                        CollisionRequest.ModelMatrix, CollisionRequest.Camera, *Loop.Settings))
			{
				// A failed preview is logged and the editor runs on, unlike a failed scene or
				// interface, which ends the loop.
				LogError("Rendering the collision preview failed");
			}
			if (bRenderAnimation)
			{
				SetSceneViewInputs(Session.Registry, *Loop.Models);
			}
			if (bRenderAnimation &&
			    !RenderAnimationPreview(*Loop.Models, Loop.AnimationTarget->GetFrameTarget(), AnimationRequest,
			                            MakePreviewLight(), MakePreviewEnvironment(),
			                            MakePreviewSettings(*Loop.Settings)))
			{
				LogError("Rendering the animation preview failed");
			}
			const bool bInterfaceRendered =
			    Loop.Imgui->Render(ImGui::GetDrawData(), Frame.Framebuffer, &InterfaceClearColor);
			// A frame that began is ended even after a failed render; the results are judged
			// afterwards.
			if (Loop.Vulkan->EndFrame())
			{
				++Loop.PresentedFrames;
			}
			if (!bSceneRendered || !bInterfaceRendered || Loop.Vulkan->HasFailed())
			{
				LogError("Rendering failed");
				Ui.KeepUnsavedWork();
				return ELoopEnd::Failed;
			}
		}
		else
		{
			// BeginFrame returning false is not a failure in itself. HasFailed tells a broken
			// renderer from a pass that merely has no frame to draw into.
			if (Loop.Vulkan->HasFailed())
			{
				LogError("Rendering failed");
				Ui.KeepUnsavedWork();
				return ELoopEnd::Failed;
			}
			// Waits up to 16 ms, or until an event arrives, instead of spinning while nothing can
			// be presented.
			FWindow::WaitEventsTimeout(0.016);
		}
		// Screen pictures unused for a while are let go, whether or not this frame presented.
		if (Loop.PreviewHost != nullptr)
		{
			Loop.PreviewHost->EndFrame();
		}
		FScreenshotRequest Screenshot;
		// Taken after the GPU frame has ended, with the view, instances and light of this pass.
		// All waiting requests are served in one go.
		while (Loop.App->TakeScreenshotRequest(Screenshot))
		{
			CompleteScreenshot(Screenshot, *Loop.ScreenshotTarget, *Loop.Models, Session.Registry, View, Loop.Instances,
			                   Light, Environment, *Loop.Settings);
		}

		if (Loop.bSmokeTest)
		{
			if (Loop.PresentedFrames >= SmokeTestFrames)
			{
				// The next pass sees the close at its top, keeps unsaved work if there is any, and
				// ends as Closed.
				Loop.Window->RequestClose();
			}
			else if (Loop.Clock.GetFrameCount() >= SmokeTestMaxTicks)
			{
				// If no frame can ever begin, the waits of 16 ms add up to at most about 32
				// seconds over the 2000 passes.
				LogError(fmt::format("Smoke test failed: only {} frames were presented", Loop.PresentedFrames));
				Ui.KeepUnsavedWork();
				return ELoopEnd::Failed;
			}
		}
		Loop.bLastUnsaved = bUnsaved;
		Loop.bLastPlaying = Session.bPlaying;
	}
}

// The Dear ImGui context with its GLFW back end, torn down in reverse when it goes.
struct FImguiContextScope
{
	ImGuiContext* Context = nullptr;
	// Set by RunEditor from the result of StartImguiPlatform, so a back end that failed to start
	// is not stopped.
	bool bPlatformStarted = false;

	FImguiContextScope() : Context(ImGui::CreateContext()) { ImGui::SetCurrentContext(Context); }
	~FImguiContextScope()
	{
		if (bPlatformStarted)
		{
			// The back end keeps its state in the current context, so it has to stop before the
			// context is destroyed.
			StopImguiPlatform();
		}
		ImGui::DestroyContext(Context);
	}
	// A copy would destroy the same context a second time.
	FImguiContextScope(const FImguiContextScope&) = delete;
	FImguiContextScope& operator=(const FImguiContextScope&) = delete;
};

// Opens the window inside its monitor's work area, so no panel starts off-screen.
void FitEditorWindow(GLFWwindow* Native)
{
	GLFWmonitor* Monitor = glfwGetPrimaryMonitor();
	if (Monitor == nullptr)
	{
		return;
	}
	FIntRect WorkArea;
	glfwGetMonitorWorkarea(Monitor, &WorkArea.X, &WorkArea.Y, &WorkArea.Width, &WorkArea.Height);
	// Not a rectangle: GLFW fills in the widths of the left, top, right and bottom borders, in
	// that order.
	FIntRect Frame;
	glfwGetWindowFrameSize(Native, &Frame.X, &Frame.Y, &Frame.Width, &Frame.Height);
	if (WorkArea.Width <= 0 || WorkArea.Height <= 0)
	{
		// With no usable work area the window keeps the size and place it was created with.
		return;
	}
	const FIntRect Fitted = FitEditorWindowToWorkArea(WorkArea, Frame);
	// GLFW sizes and places the content area without its borders, which is why the fitted
	// rectangle already leaves room for them.
	glfwSetWindowSize(Native, Fitted.Width, Fitted.Height);
	glfwSetWindowPos(Native, Fitted.X, Fitted.Y);
}

// Brings up one editor, runs it and returns the exit code. The order of the locals matters: later
// ones hold pointers or references to earlier ones and are destroyed before them. A step the
// editor cannot do without logs its error and returns 1.
int RunEditor(const FEditorOptions& Options, const FInstallPaths& Paths)
{
	// Empty when refused: then the recent projects are neither read nor written.
	const std::filesystem::path UserSettings = OpenUserSettingsDirectory(GetUserSettingsDirectory());
	// Planned before any window exists, so a project that cannot be opened ends the run without
	// one flashing up.
	const TResult<FEditorStartupPlan> Planned = PlanEditorStartup(Options, Paths, UserSettings);
	if (!Planned)
	{
		LogError(Planned.Error);
		return 1;
	}
	const FEditorStartupPlan& Plan = Planned.Value;
	const std::string Version = FKorvoVersion::Current().ToString();
	LogInfo("KORVO Editor " + Version);
	// From here on the renderer's complaints about content reach the Log panel too.
	FEngineLogBridge LogBridge;

	FWindowDesc Desc;
	Desc.Title = MakeEditorBaseTitle(Plan.ProjectName);
	Desc.Width = PreferredEditorWidth;
	Desc.Height = PreferredEditorHeight;
	std::unique_ptr<FWindow> Window = FWindow::Create(Desc);
	if (!Window)
	{
		LogError("Failed to create window");
		return 1;
	}
	FitEditorWindow(Window->GetNativeHandle());
	std::unique_ptr<FVulkanRenderer> Vulkan = FVulkanRenderer::Create(*Window);
	if (!Vulkan)
	{
		LogError("Failed to create Vulkan renderer");
		return 1;
	}
	KeepVulkanDriverLoaded();

	// Empty when refused: then nothing is read from or written into it.
	const std::filesystem::path StateDirectory =
	    OpenEditorStateDirectory(Paths.EditorStateDirectory, GetUserSettingsDirectory());
	IMGUI_CHECKVERSION();
	FImguiContextScope Imgui;
	Imgui.bPlatformStarted = StartImguiPlatform(Window->GetNativeHandle());
	if (!Imgui.bPlatformStarted)
	{
		LogError("Failed to start the user interface");
		return 1;
	}
	ImGuiIO& Io = ImGui::GetIO();
	Io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
	// The panel layout keeps its own file; ImGui's window records would overwrite it.
	Io.IniFilename = nullptr;
	ApplyEditorTheme();
	int FramebufferWidth = 0;
	int FramebufferHeight = 0;
	Window->GetFramebufferSize(FramebufferWidth, FramebufferHeight);
	int WindowWidth = 0;
	int WindowHeight = 0;
	glfwGetWindowSize(Window->GetNativeHandle(), &WindowWidth, &WindowHeight);
	// The scale is framebuffer pixels per window unit: 3200 over 1600 gives 2.0 on a high-density
	// display. A size of zero falls back to 1.0 and avoids the division.
	LoadEditorFonts(Io, FramebufferWidth > 0 && WindowWidth > 0
	                        ? static_cast<float>(FramebufferWidth) / static_cast<float>(WindowWidth)
	                        : 1.0f);
	// The badges go into the font atlas, so they have to be added before BuildFonts turns it into
	// a texture.
	if (!AddMarkerBadges(*Io.Fonts))
	{
		LogError("Failed to paint the viewport's marker badges");
		return 1;
	}
	std::unique_ptr<FImguiRenderer> ImguiRenderer = FImguiRenderer::Create(Vulkan->GetDevice()->GetRef());
	if (!ImguiRenderer || !ImguiRenderer->BuildFonts())
	{
		LogError("Failed to create the user interface renderer");
		return 1;
	}
	// Presents a single frame before each slow step. The status stays on screen until the next
	// call, since nothing else presents before the loop starts.
	auto Splash = [&](const char* Status)
	{
		PresentSplashFrame(*Vulkan, *ImguiRenderer, FSplashInfo{Version, Plan.ProjectName, Status});
	};

	Splash("Loading models and lights...");
	std::unique_ptr<FModelRenderer> Models = CreateEditorModelRenderer(Vulkan->GetDevice(), Plan.ContentFolder);
	if (!Models)
	{
		LogError("Failed to create the model renderer");
		return 1;
	}
	Splash("Starting audio...");
	FAudioInit AudioOptions;
	AudioOptions.bHeadless = Options.bNoAudio || Options.bSmokeTest;
	AudioOptions.SampleRate = 48000;
	AudioOptions.ContentDirectory = Plan.ContentFolder;
	std::unique_ptr<FAudioEngine> Audio = CreateAudioEngineWithFallback(AudioOptions);

	Splash("Loading the scene...");
	FEditorSession Session;
	// The component types are registered before the scenes are loaded below, so they are known by
	// the time a scene names them.
	RegisterScriptComponents(Session.TypeRegistry);
	RegisterPhysicsComponents(Session.TypeRegistry);
	RegisterAudioComponents(Session.TypeRegistry);
	Session.SetAudioEngine(Audio.get());
	Session.SetScriptsDirectory(Plan.ScriptsFolder);
	Session.SetContentDirectory(Plan.ContentFolder);
	Session.StartScreens = Plan.StartScreens;
	// The session keeps the lambda, so it captures a plain pointer and not the unique_ptr. Models
	// is declared before Session and therefore outlives it.
	FModelRenderer* ModelsForEvents = Models.get();
	Session.AnimationEventSource = [ModelsForEvents](FRegistry& Registry, std::vector<FAnimationEvent>& Events)
	{
		CollectAnimationCurves(Registry, *ModelsForEvents);
		CollectAnimationEvents(Registry, *ModelsForEvents, Events);
	};
	for (const std::string& Scene : Plan.Scenes)
	{
		if (!Session.LoadScene(Scene))
		{
			// The session's last log line is used as the reason; the log may be empty, and back()
			// on an empty list is undefined.
			const std::string Reason = Session.Log.Lines.empty() ? std::string() : Session.Log.Lines.back().Text;
			LogError(Reason);
			return 1;
		}
	}
	Session.SetSavePath(Plan.SavePath);
	if (Plan.SavePath.empty())
	{
		Session.Log.Add(EEditorLogLevel::Info, "These scenes have no file of their own to save to: open a project, or "
		                                       "start the editor with one --scene file, to keep changes.");
	}

	// Has no size yet: the loop resizes it once the viewport has asked for one.
	FViewportTarget SceneTarget(Vulkan->GetDevice());
	FEditorCamera Camera;
	Camera.SetLookAt(glm::vec3(0.0f, 3.5f, 7.0f), glm::vec3(0.0f, 0.3f, -1.0f));
	FRenderSettings Settings;
	Settings.Exposure = 0.8f;
	FEditorUi Ui(Session, Camera, Models.get(), Settings, Plan.ContentFolder);
	Ui.NativeWindow = Window->GetNativeHandle();
	Ui.ProgramPath = GetExecutablePath();
	Ui.StartProcess = SpawnProcess;
	// An empty path stands for no layout file. Joining the name to an empty directory would
	// instead give a file in the working directory.
	Ui.LayoutFile = StateDirectory.empty() ? std::filesystem::path() : StateDirectory / EditorLayoutFileName;
	Ui.Layout = LoadEditorLayout(Ui.LayoutFile);
	// Marks the layout as it was just loaded as already saved.
	Ui.SavedLayoutChangeCount = Ui.Layout.ChangeCount;
	NativeMenu::Install(Window->GetNativeHandle());
	Ui.SetProjectContext(Plan.ProjectName, Plan.ProjectFolder, LoadRecentMenu(UserSettings));
	InstallFileDrop(Window->GetNativeHandle());
	FApiDispatcher ApiDispatcher;
	RegisterEditorApiCommands(ApiDispatcher, Session, Camera);
	FEditorAppApi AppApi(ApiDispatcher, Session, Settings, Version,
	                     StateDirectory.empty() ? std::filesystem::path() : StateDirectory / ScreenshotFolderName);
	// Holds a reference to Ui, which is declared earlier and so outlives AppApi.
	AppApi.ListUnsavedDocuments = [&Ui]
	{
		return Ui.GetUnsavedDocuments();
	};
	FViewportTarget ScreenshotTarget(Vulkan->GetDevice());
	FViewportTarget CollisionTarget(Vulkan->GetDevice());
	FViewportTarget AnimationTarget(Vulkan->GetDevice());
	const std::unique_ptr<FUiPreviewHost> PreviewHost =
	    FUiPreviewHost::Create(Vulkan->GetDevice()->GetRef(), Plan.ContentFolder);
	Ui.UiEditor.PreviewHost = PreviewHost.get();
	if (IUiPreviewHost* Host = PreviewHost.get(); Host != nullptr)
	{
		// Host is captured by value because the variable itself ends with this if. Without a
		// preview host the callback stays unset.
		Ui.Viewport.DrawPlayScreens = [&Session, Host](ImDrawList* List, ImVec2 Min, ImVec2 Size)
		{
			DrawPlayScreens(List, Session.PlayUi, *Host, Min, Size);
		};
	}
	FApiServer ApiServer(ApiDispatcher);
	// A negative port means that no endpoint was asked for. Port 0 is valid, which is why the port
	// is read back from the server below.
	if (Options.ApiPort >= 0)
	{
		std::string ApiError;
		if (!ApiServer.Start(static_cast<std::uint16_t>(Options.ApiPort), ApiError))
		{
			LogError("Cannot start the control endpoint: " + ApiError);
			return 1;
		}
		LogInfo(fmt::format("Control endpoint listening on 127.0.0.1:{}", ApiServer.GetPort()));
		std::printf("KORVO_API_PORT=%u\n", static_cast<unsigned>(ApiServer.GetPort()));
		// Output to a pipe is buffered, so without the flush a program waiting for this line might
		// not see it until the editor exits.
		std::fflush(stdout);
	}

	FEditorLoop Loop;
	Loop.Window = Window.get();
	Loop.Vulkan = Vulkan.get();
	Loop.Imgui = ImguiRenderer.get();
	Loop.Models = Models.get();
	Loop.Audio = Audio.get();
	Loop.Session = &Session;
	Loop.Ui = &Ui;
	Loop.LogBridge = &LogBridge;
	Loop.Camera = &Camera;
	Loop.Settings = &Settings;
	Loop.SceneTarget = &SceneTarget;
	Loop.Api = &ApiServer;
	Loop.App = &AppApi;
	Loop.ScreenshotTarget = &ScreenshotTarget;
	Loop.CollisionTarget = &CollisionTarget;
	Loop.AnimationTarget = &AnimationTarget;
	Loop.PreviewHost = PreviewHost.get();
	Loop.BaseTitle = Desc.Title;
	Loop.EnvironmentOverride = Options.EnvironmentOverride;
	Loop.bSmokeTest = Options.bSmokeTest;
	if (RunEditorLoop(Loop) == ELoopEnd::Failed)
	{
		return 1;
	}
	LogInfo(fmt::format("Exited after presenting {} frames", Loop.PresentedFrames));
	// The choices made in the interface and the options of this run give the next process its
	// arguments; the list is empty for a plain quit.
	const std::vector<std::string> Next =
	    MakeHandOverArguments(Ui.ExitKind, Ui.bExitNewProject, Ui.ExitProjectFolder, Options, Ui.ExitScene);
	if (!Next.empty())
	{
		// The next editor may listen on the same port.
		ApiServer.Stop();
		if (const FStatus Started = SpawnProcess(GetExecutablePath(), Next); !Started)
		{
			LogError(Started.Error);
			return 1;
		}
	}
	return 0;
}
} // namespace

std::unique_ptr<FModelRenderer> CreateEditorModelRenderer(FGpuDevice* Device,
                                                          const std::filesystem::path& ContentFolder)
{
	std::unique_ptr<FModelRenderer> Models = FModelRenderer::Create(Device, ContentFolder);
	if (Models != nullptr)
	{
		// Set before the caller gets the renderer, and so before it can ask for a model.
		Models->bBuildWireIndices = true;
	}
	return Models;
}

FIntRect FitEditorWindowToWorkArea(const FIntRect& WorkArea, const FIntRect& FrameInsets)
{
	// The insets hold left and top in X and Y, right and bottom in Width and Height. A work area
	// of 1920 x 1040 at 0,0 with insets 1, 30, 1, 1 leaves 1918 x 1009 at 1,30. The lower bound of
	// 1 keeps the size positive when the borders are larger than the area.
	const FIntRect Inner{WorkArea.X + FrameInsets.X, WorkArea.Y + FrameInsets.Y,
	                     std::max(1, WorkArea.Width - FrameInsets.X - FrameInsets.Width),
	                     std::max(1, WorkArea.Height - FrameInsets.Y - FrameInsets.Height)};
	return CenterWindow(Inner, PreferredEditorWidth, PreferredEditorHeight);
}

std::string MakeEditorBaseTitle(const std::string& ProjectName)
{
	return ProjectName.empty() ? std::string("KORVO Editor") : "KORVO Editor - " + ProjectName;
}

// Playing wins over unsaved, so "Base (playing)" carries no star. With a native menu the star is
// left out too, as the loop marks the window itself through SetDocumentEdited.
std::string MakeEditorWindowTitle(const std::string& Base, bool bPlaying, bool bUnsaved, bool bNativeMenu)
{
	if (bPlaying)
	{
		return Base + " (playing)";
	}
	if (bUnsaved && !bNativeMenu)
	{
		return Base + " *";
	}
	return Base;
}

// Settles what to open, where content and scripts lie and where saving goes. It also touches the
// disk: a project may be recovered and converted, and the recent projects are updated.
TResult<FEditorStartupPlan> PlanEditorStartup(const FEditorOptions& Options, const FInstallPaths& Paths,
                                              const std::filesystem::path& UserSettingsDirectory)
{
	FEditorStartupPlan Plan;
	// The installation's folders are the starting point; a project replaces both further down.
	Plan.ContentFolder = Paths.ContentDirectory;
	Plan.ScriptsFolder = Paths.ContentDirectory / "Scripts";
	Plan.Scenes = Options.ScenePaths;
	const bool bScenesAsked = !Plan.Scenes.empty();
	bool bProjectScene = false;
	if (!Options.ProjectPath.empty())
	{
		// Has to come before LoadProject reads the folder.
		RecoverProjectRelocation(Options.ProjectPath);
		const TResult<FProject> Loaded = LoadProject(Options.ProjectPath, ELegacyProject::Convert);
		if (!Loaded)
		{
			return TResult<FEditorStartupPlan>::Failure("Cannot open the project: " + Loaded.Error);
		}
		const FProject& Project = Loaded.Value;
		if (Project.Migration.RenamedFiles > 0)
		{
			LogInfo(fmt::format("Converted {} files of the project '{}' to the current file formats ({}, {}, {})",
			                    Project.Migration.RenamedFiles, Project.Name, ".vandproj", ".kmap", ".kmat"));
		}
		// A scene named on the command line stands in for the default scene, so a project without
		// one still opens that way.
		if (Plan.Scenes.empty() && Project.DefaultScene.empty())
		{
			return TResult<FEditorStartupPlan>::Failure(fmt::format(
			    "The project '{}' has no default scene (set \"defaultScene\" in {})", Project.Name, ProjectFileName));
		}
		Plan.ContentFolder = Project.GetContentDirectory();
		Plan.ScriptsFolder = Plan.ContentFolder / "Scripts";
		Plan.ProjectName = Project.Name;
		Plan.StartScreens = Project.StartScreens;
		Plan.ProjectFolder = NormalizeProjectFolder(Project.Directory);
		if (Plan.Scenes.empty())
		{
			// The default scene is given relative to the project's content folder.
			Plan.Scenes = {(Plan.ContentFolder / Project.DefaultScene).string()};
			bProjectScene = true;
		}
		if (!Options.bSmokeTest && !UserSettingsDirectory.empty())
		{
			const std::filesystem::path File = UserSettingsDirectory / RecentProjectsFileName;
			TResult<FRecentProjects> Recent = FRecentProjects::Load(File);
			// If the list cannot be loaded, a new one begins with this project. Failing to save it
			// is a warning and no more, since the project opens without it.
			FRecentProjects List = Recent ? std::move(Recent.Value) : FRecentProjects();
			List.Add(Project.Name, Project.Directory);
			if (const FStatus Saved = List.Save(File); !Saved)
			{
				FLog::Write(ELogVerbosity::Warning, "Editor", "Cannot update the recent projects: " + Saved.Error);
			}
		}
	}
	// Reached without a project or a named scene, for example with --smoke-test or --api-port
	// alone; a project has either supplied a scene by now or failed above.
	if (Plan.Scenes.empty())
	{
		const std::filesystem::path Scenes = Paths.ContentDirectory / "Scenes";
		std::error_code Error;
		// A smoke test takes the two demo scenes even where Editor.kmap exists, so it runs on the
		// same scenes either way. With the error code, exists returns false instead of throwing
		// when the path cannot be examined.
		if (!Options.bSmokeTest && std::filesystem::exists(Scenes / "Editor.kmap", Error))
		{
			Plan.Scenes = {(Scenes / "Editor.kmap").string()};
		}
		else
		{
			Plan.Scenes = {(Scenes / "DemoGrid.kmap").string(), (Scenes / "Showcase.kmap").string()};
		}
	}
	// The editor's own scenes belong to its installation: they are opened but never saved over.
	if ((bScenesAsked || bProjectScene) && Plan.Scenes.size() == 1)
	{
		// One --scene file, or a project's default scene, is saved back to itself. Two --scene
		// files leave the path empty even inside a project, because the session has a single path
		// to save to.
		Plan.SavePath = Plan.Scenes.front();
	}
	return TResult<FEditorStartupPlan>::Success(std::move(Plan));
}

int RunEditorProgram(std::span<const std::string> Arguments)
{
	const FInstallPaths& Paths = GetEditorPaths();
	const TResult<FEditorOptions> Options = ParseEditorOptions(Arguments);
	if (!Options)
	{
		LogError(Options.Error);
		return 1;
	}
	// The host's target is the fallback for an exporter started without a usable --export-target.
	const FEditorRunChoice Choice =
	    ChooseEditorRunMode(Options.Value, static_cast<std::int32_t>(GetHostExportTarget()));
	switch (Choice.Mode)
	{
	case EEditorRunMode::Refused:
		LogError(Choice.Error);
		return 1;
	case EEditorRunMode::Exporter:
		return RunExporterMode(Options.Value.ProjectPath, Choice.ExportTarget);
	case EEditorRunMode::ProjectSettings:
		return RunProjectSettingsMode(Options.Value.ProjectPath);
	case EEditorRunMode::ProjectBrowser:
		// Passes on the arguments for audio, port and environment, the same ones
		// MakeHandOverArguments adds when an editor starts the browser.
		return RunProjectBrowser(Paths.ContentDirectory, Options.Value.bNewProject, PlanTemplateFiles,
		                         MakeEditorRunArguments(Options.Value), RecoverProjectRelocation);
	case EEditorRunMode::Editor:
		// Leaves the switch for RunEditor below; the other modes have returned by then.
		break;
	}
	return RunEditor(Options.Value, Paths);
}
