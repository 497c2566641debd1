/*
 * Draws the editor's scene panel and turns mouse, keyboard and gamepad input over it into camera
 * moves, selection, gizmo drags or game input. Draw runs once per frame: it lays out the image,
 * tracks the right click and the camera, then RunSceneBlock builds Basis, the view that picking,
 * gizmo, markers and drops share. ImageMin and ImageSize hold the picture's screen rectangle, and
 * mouse positions are made relative to ImageMin before they meet Basis. Drags span frames, so
 * EndInteractions closes them when the panel hides, play starts or the viewport is destroyed. Menu
 * and window requests are one-shot flags, read and cleared together.
 */
#include "KorvoEditorUi/Viewport/EditorViewport.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorLayoutHost.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"
#include "KorvoEditorUi/Viewport/GizmoKeys.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoRHI/ModelRenderer.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

namespace
{
constexpr float DropDistance = 8.0f;
constexpr float DropLimit = 200.0f;
constexpr float MarkerPickRadius = 16.0f;
constexpr float GizmoHitRadius = 9.0f;

glm::vec2 ToVec(const ImVec2& Value)
{
	return glm::vec2(Value.x, Value.y);
}

// Both parts must match: an id that is in use again under a new generation counts as a different
// entity.
bool IsSame(FEntity A, FEntity B)
{
	return A.Id == B.Id && A.Generation == B.Generation;
}

// Whether every corner that projects lies more than a line's reach past one edge of the
// rectangle, so the scissor would drop all of the box's lines. The reach covers the outline's
// half width and its anti-aliased fringe.
bool IsWhollyPastOneEdge(const std::array<glm::vec2, 8>& Points, const std::array<bool, 8>& Projects,
                         const glm::vec2& Min, const glm::vec2& Max)
{
	constexpr float LineReach = 4.0f;
	// Each flag survives only while every projecting corner lies past its edge. With Min.x at 0, a
	// corner at x = -3 clears bLeft, while corners all at -5 leave it set. If no corner projects,
	// all four stay true and the box is dropped, which loses nothing because an edge needs two
	// projecting ends.
	bool bLeft = true;
	bool bRight = true;
	bool bAbove = true;
	bool bBelow = true;
	for (std::size_t Corner = 0; Corner < Points.size(); ++Corner)
	{
		if (!Projects[Corner])
		{
			continue;
		}
		const glm::vec2 Point = Points[Corner];
		bLeft = bLeft && Point.x < Min.x - LineReach;
		bRight = bRight && Point.x > Max.x + LineReach;
		bAbove = bAbove && Point.y < Min.y - LineReach;
		bBelow = bBelow && Point.y > Max.y + LineReach;
	}
	return bLeft || bRight || bAbove || bBelow;
}
} // namespace

// The returned function holds a reference to Renderer, so the renderer must outlive it. It returns
// false for an asset that does not resolve, and the short-circuit keeps InvalidModelIndex from
// reaching GetModelBounds.
FModelBoundsLookup MakeModelBoundsLookup(FModelRenderer& Renderer)
{
	return [&Renderer](std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)
	{
		const std::uint32_t Index = Renderer.ResolveModel(Asset);
		return Index != InvalidModelIndex && Renderer.GetModelBounds(Index, OutMin, OutMax);
	};
}

FEditorViewport::FEditorViewport(FEditorSession& InSession, FEditorCamera& InCamera, FModelBoundsLookup InBounds)
    : Session(InSession), EditorCamera(InCamera), Bounds(std::move(InBounds))
{
}

// Closing a drag goes through Session, so the session must still be alive when the viewport is
// destroyed.
FEditorViewport::~FEditorViewport()
{
	EndInteractions();
}

// ---- Frame

void FEditorViewport::Draw(ImTextureID SceneTexture, bool bSceneReady)
{
	// Runs before anything else in the frame, so a drag postponed by play is closed in the first
	// Draw after play stops, before new input can begin another.
	FinishDeferredDrag();
	// Zero padding lets the picture reach the window's edges. Begin reads the value, so it is
	// popped straight after, ahead of the early return, which keeps push and pop balanced on both
	// paths.
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
	const char* Name = "Viewport";
	ImGuiWindowFlags Flags = LayoutWindowFlags | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
	if (bMaximized)
	{
		const ImGuiViewport* Main = ImGui::GetMainViewport();
		ImGui::SetNextWindowPos(Main->WorkPos);
		ImGui::SetNextWindowSize(Main->WorkSize);
		// ImGui hashes the whole name but shows only the part before ##. The maximized panel is
		// therefore a separate window, and the normal one keeps its own position and docking.
		Name = "Viewport##Maximized";
		Flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
	}
	const bool bVisible = ImGui::Begin(Name, nullptr, Flags);
	ImGui::PopStyleVar();
	if (!bVisible)
	{
		// A collapsed or hidden panel takes no input: nothing may stay half-dragged.
		EndInteractions();
		RequestedWidth = 0;
		RequestedHeight = 0;
		// ImGui requires End after Begin even when Begin returned false.
		ImGui::End();
		return;
	}
	DrawToolbar();
	// Measured after the toolbar, which has already taken its share of the content region.
	ImageSize = ImGui::GetContentRegionAvail();
	ImageMin = ImGui::GetCursorScreenPos();
	if (Session.bPlaying)
	{
		// Shrinks ImageMin and ImageSize to the area inside the play frame, so the cursor has to
		// move to the new origin, and the pixel size below must be computed afterwards.
		FramePlayPicture();
		ImGui::SetCursorScreenPos(ImageMin);
	}
	const ImGuiIO& Io = ImGui::GetIO();
	const glm::uvec2 Pixels = ComputeViewportPixels(ImageSize.x, ImageSize.y, Io.DisplayFramebufferScale.x,
	                                                Io.DisplayFramebufferScale.y, 8192);
	RequestedWidth = Pixels.x;
	RequestedHeight = Pixels.y;
	// Below one unit the scene block is skipped, which also keeps its division by ImageSize.y away
	// from zero.
	const bool bShown = ImageSize.x >= 1.0f && ImageSize.y >= 1.0f;
	bool bHovered = false;
	if (bShown)
	{
		if (bSceneReady)
		{
			ImGui::Image(SceneTexture, ImageSize, ImVec2(0, 0), ImVec2(1, 1));
		}
		else
		{
			ImGui::Dummy(ImageSize);
		}
		// The button is laid over the picture because an image does not capture the mouse. It
		// keeps a drag from moving the window, and as the last item it is what
		// AcceptDropsOnLastItem attaches to.
		ImGui::SetCursorScreenPos(ImageMin);
		ImGui::InvisibleButton("##scene", ImageSize,
		                       ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
		                           ImGuiButtonFlags_MouseButtonMiddle);
		bHovered = ImGui::IsItemHovered();
		AcceptDropsOnLastItem(Drop, ImageMin);
	}
	else
	{
		ImGui::Dummy(ImVec2(std::max(ImageSize.x, 0.0f), std::max(ImageSize.y, 0.0f)));
		// With no image there is no handle to hold: end the drags now so none waits open.
		EndInteractions();
		// Drops the view of the last shown size, so nothing can pick or project with a stale one.
		Basis = FViewBasis{};
	}
	// Must come before HandleCamera: the camera position stored at a right press has to be the one
	// from before this frame's fly movement.
	TrackContextClick(bHovered);
	HandleCamera(bHovered);
	if (Session.bPlaying)
	{
		RouteGameInput(bHovered);
	}
	ImDrawList* List = ImGui::GetWindowDrawList();
	List->PushClipRect(ImageMin, ImVec2(ImageMin.x + ImageSize.x, ImageMin.y + ImageSize.y), true);
	if (bShown)
	{
		RunSceneBlock(bHovered);
	}
	List->PopClipRect();
	if (ContextMenu.Draw(Session, Clipboard))
	{
		FocusOnSelection();
	}
	// std::exchange reads the flag and clears it in one step, so a request acts once.
	if (std::exchange(ContextMenu.bOpenCollider, false))
	{
		ColliderWindow.bOpen = true;
	}
	// Taken into a variable first so that both flags are cleared. Placed on the right of the ||
	// below, it would be skipped whenever the window's flag was set, and would fire again next
	// frame.
	const bool bCollisionTool = std::exchange(ContextMenu.bEditCollision, false);
	if (std::exchange(ColliderWindow.bOpenCollisionTool, false) || bCollisionTool)
	{
		bOpenCollisionToolRequested = true;
		CollisionToolEntity = Session.Selection.GetPrimary(Session.Registry);
	}
	if (std::exchange(ContextMenu.bPlayFromHere, false))
	{
		// Only records the request. RunSceneBlock has already run this frame, so play starts in a
		// later Draw, at this position rather than at the view centre.
		PlayPosition = ContextMenu.Position;
		bPlayRequested = true;
		bPlayFromViewCentre = false;
	}
	// The exchange stands first, so the request is used up even when play or an unavailable tool
	// turns it down.
	if (std::exchange(ContextMenu.bSculptTerrain, false) && !Session.bPlaying &&
	    IsToolModeAvailable(EToolMode::Terrain))
	{
		Session.ToolMode = EToolMode::Terrain;
	}
	ImGui::End();

	// The collider window is drawn after End because it is a window of its own. The model box is
	// looked up only while that window is open and something is selected.
	glm::vec3 BoundsMin(0.0f);
	glm::vec3 BoundsMax(0.0f);
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	const bool bHasBounds =
	    ColliderWindow.bOpen && !Primary.IsNull() && GetModelBox(Session, Bounds, Primary, BoundsMin, BoundsMax);
	ColliderWindow.Draw(Session, bHasBounds, BoundsMin, BoundsMax);
}

// The order matters: Basis first, then the markers, then selection and gizmo, which draw and pick
// with both. Drops, the play request and the context click follow, since they also need this
// frame's Basis. Requires an ImageSize of at least one unit each way.
void FEditorViewport::RunSceneBlock(bool bHovered)
{
	FCamera Camera;
	EditorCamera.ApplyTo(Camera);
	if (Session.bPlaying)
	{
		// During play the scene's own camera replaces the editor's. A scene without one keeps the
		// editor view.
		if (const std::optional<FSceneCamera> Scene = FindSceneCamera(Session.Registry))
		{
			ApplySceneCamera(*Scene, Camera);
		}
	}
	const float Aspect = ImageSize.x / ImageSize.y;
	// In a perspective matrix this entry is 1 / tan(half the vertical angle), so the angle can be
	// recovered from it: 1.732 gives 2 * atan(0.577), about 1.047 radians or 60 degrees. Reading
	// it back keeps Basis in step with whichever camera was applied. The absolute value allows for
	// a projection that flips Y, and a near-zero entry falls back to one radian instead of
	// dividing by it.
	const float Scale = Camera.GetProjectionMatrix(Aspect)[1][1];
	const float FieldOfView = std::abs(Scale) > 0.0001f ? 2.0f * std::atan(1.0f / std::abs(Scale)) : 1.0f;
	Basis = MakeViewBasis(Camera.Position, Camera.Target, glm::vec3(0, 1, 0), FieldOfView, ToVec(ImageSize));
	RefreshMarkers();
	HandleSelectionAndGizmo(bHovered);
	ImDrawList* List = ImGui::GetWindowDrawList();
	ProcessDrop(Drop, Session, Bounds, Basis, List, ImageMin);

	if (bPlayRequested && !Session.bPlaying)
	{
		bPlayRequested = false;
		FPlayStart Start;
		Start.CameraPosition = Camera.Position;
		Start.CameraDirection = Camera.Target - Camera.Position;
		Start.bPlacePlayer = true;
		Start.PlayerPosition = bPlayFromViewCentre
		                           ? ComputeDropPosition(Basis, ToVec(ImageSize) * 0.5f, DropDistance, DropLimit)
		                           : PlayPosition;
		// Called while the session is not yet playing, so an open drag takes the normal path and
		// is closed before play starts, not deferred until it stops.
		EndInteractions();
		(void)Session.StartPlayFrom(Start);
	}
	const glm::vec2 Mouse = ToVec(ImGui::GetMousePos()) - ToVec(ImageMin);
	ContextMenu.HandleShortcuts(Session, Clipboard, bHovered,
	                            ComputeDropPosition(Basis, Mouse, DropDistance, DropLimit));
	if (std::exchange(bContextClick, false))
	{
		// The click was only noted in TrackContextClick; the pick waits until here, where Basis
		// belongs to this frame.
		const FEntity Picked = PickEntity(ContextClickPosition);
		const std::vector<FEntity> Live = Session.Selection.GetAll(Session.Registry);
		// A right click on an entity that is already selected keeps the whole selection for the
		// menu. An unselected one replaces the selection, and empty space leaves it alone.
		if (!Picked.IsNull() && std::find(Live.begin(), Live.end(), Picked) == Live.end())
		{
			Session.Selection.SelectOnly(Picked);
		}
		ContextMenu.Open(Picked, ComputeDropPosition(Basis, ContextClickPosition, DropDistance, DropLimit));
	}

	if (Session.bPlaying)
	{
		if (DrawPlayScreens)
		{
			DrawPlayScreens(List, ImageMin, ImageSize);
		}
	}
	else
	{
		const char* Hint = "RMB + WASD/QE fly   MMB pan   wheel zoom   F focus   W/E/R tools";
		const float Height = ImGui::CalcTextSize(Hint).y;
		List->AddText(ImVec2(ImageMin.x + 12.0f, ImageMin.y + ImageSize.y - Height - 10.0f),
		              IM_COL32(255, 255, 255, 120), Hint);
	}
}

// Draws the orange frame and status band, then shrinks ImageMin and ImageSize to what is left. For
// an 800 x 600 image and text 13 high, the band is 23, the origin moves by (4, 23) and the picture
// becomes 792 x 573.
void FEditorViewport::FramePlayPicture()
{
	constexpr float Edge = 4.0f;
	const ImU32 Orange = IM_COL32(255, 160, 40, 255);
	char Label[96];
	std::snprintf(Label, sizeof(Label), "%s  %.1f s   changes are discarded when you stop",
	              Session.bPaused ? "PAUSED" : "PLAYING", Session.GetPlayTimeSeconds());
	const ImVec2 Text = ImGui::CalcTextSize(Label);
	const float Band = Text.y + 10.0f;
	const ImVec2 Min = ImageMin;
	const ImVec2 Max(Min.x + ImageSize.x, Min.y + ImageSize.y);
	ImDrawList* List = ImGui::GetWindowDrawList();
	List->AddRectFilled(Min, ImVec2(Max.x, Min.y + Band), Orange);
	List->AddRectFilled(ImVec2(Min.x, Min.y + Band), ImVec2(Min.x + Edge, Max.y), Orange);
	List->AddRectFilled(ImVec2(Max.x - Edge, Min.y + Band), Max, Orange);
	List->AddRectFilled(ImVec2(Min.x, Max.y - Edge), Max, Orange);
	List->AddText(ImVec2(Min.x + 8.0f, Min.y + 5.0f), IM_COL32(20, 14, 6, 255), Label);
	ImageMin = ImVec2(Min.x + Edge, Min.y + Band);
	ImageSize = ImVec2(ImageSize.x - 2.0f * Edge, ImageSize.y - Band - Edge);
}

// Markers derive from the scene: rebuilt for a new scene generation or a change that did not
// say what it touched, else updated for the entities the changes since touched. A running
// multi-selection drag moves entities without counting changes, so it updates the selection.
// The running game moves them without counting too, but its view draws no markers: they are
// gathered there only when a click asks for them.
void FEditorViewport::RefreshMarkers()
{
	if (Session.bPlaying)
	{
		// Marks the index stale, so the first frame after play rebuilds it in full.
		bMarkersCurrent = false;
		return;
	}
	if (!bMarkersCurrent || MarkerSceneGeneration != Session.SceneGeneration)
	{
		RebuildMarkers();
		return;
	}
	if (MarkerCounter != Session.ChangeCounter)
	{
		const std::optional<std::span<const FChangedEntity>> Changed =
		    FindChangedEntities(Session.ChangedEntities, MarkerCounter, Session.ChangeCounter, Session.SceneGeneration);
		if (!Changed)
		{
			RebuildMarkers();
			return;
		}
		for (const FChangedEntity& Change : *Changed)
		{
			UpdateMarker(Change.Entity);
		}
		// Moved forward only once each listed entity is updated, so the next search starts after
		// the changes handled here.
		MarkerCounter = Session.ChangeCounter;
	}
	if (SelectionDrag.IsActive())
	{
		for (const FEntity Entity : Session.Selection.GetAll(Session.Registry))
		{
			UpdateMarker(Entity);
		}
	}
}

// Only the compact index is kept: the full list would hold every marker of the scene.
void FEditorViewport::RebuildMarkers()
{
	MarkerIndex = BuildMarkerIndex(BuildEditorMarkers(Session));
	// A new version tells the layout that it was built from an older index.
	++MarkerVersion;
	MarkerCounter = Session.ChangeCounter;
	MarkerSceneGeneration = Session.SceneGeneration;
	// An index built during play is never marked current: the game keeps moving entities, so the
	// next click gathers the markers again.
	bMarkersCurrent = !Session.bPlaying;
}

void FEditorViewport::UpdateMarker(FEntity Entity)
{
	FEditorMarker Marker;
	const bool bMarked = DescribeEditorMarker(Session.Registry, Entity, Marker);
	const FMarkerPlace* Held = FindMarkerPlace(MarkerIndex, Entity);
	// Copied by value because Held points into the index that the next call changes. The copy is
	// what tells the layout which place the marker left.
	const std::optional<FMarkerPlace> Old = Held != nullptr ? std::optional<FMarkerPlace>(*Held) : std::nullopt;
	// A null marker means that the entity no longer has one, so its entry leaves the index.
	switch (UpdateMarkerIndex(MarkerIndex, Entity, bMarked ? &Marker : nullptr))
	{
	case EMarkerUpdate::Unchanged:
		break;
	case EMarkerUpdate::KeptPlace:
		RedescribeMarkerLayout(MarkerLayout, Entity, MakeMarkerDescriber());
		break;
	case EMarkerUpdate::Moved:
		// The layout follows the index: laid out again in the cells the marker left and took, or whole.
		if (MarkerLayout.IndexVersion != MarkerVersion ||
		    !MoveInMarkerLayout(MarkerLayout, MarkerIndex, Old ? &*Old : nullptr, FindMarkerPlace(MarkerIndex, Entity),
		                        MakeMarkerDescriber()))
		{
			// The layout was already out of date or could not be patched, so the new version makes
			// the next RefreshLayout lay everything out again.
			++MarkerVersion;
		}
		break;
	}
}

// Reads the registry at the moment of the call, which is why the index need not store full
// markers. The function refers to the session's registry and must not outlive it.
FMarkerDescriber FEditorViewport::MakeMarkerDescriber() const
{
	const FRegistry& Registry = Session.Registry;
	return [&Registry](FEntity Entity, FEditorMarker& OutMarker)
	{
		return DescribeEditorMarker(Registry, Entity, OutMarker);
	};
}

// Uses the current Basis and primary selection, so call it after RunSceneBlock has set Basis.
const FMarkerLayout& FEditorViewport::RefreshLayout()
{
	return RefreshMarkerLayout(MarkerLayout, MarkerIndex, MarkerVersion, Basis,
	                           Session.Selection.GetPrimary(Session.Registry), MakeMarkerDescriber());
}

// ---- Camera, context click and play input

void FEditorViewport::HandleCamera(bool bHovered)
{
	// Flying and panning start only with a press over the picture, but then last until the button
	// is released, even if the pointer leaves the panel.
	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right, false))
	{
		bFlying = true;
	}
	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Middle, false))
	{
		bPanning = true;
	}
	if (!ImGui::IsMouseDown(ImGuiMouseButton_Right))
	{
		bFlying = false;
	}
	if (!ImGui::IsMouseDown(ImGuiMouseButton_Middle))
	{
		bPanning = false;
	}
	if (bFlying || bPanning)
	{
		// Moving by hand leaves the fixed view, so the preset goes back to Perspective.
		ViewPreset = EViewPreset::Perspective;
	}
	const ImGuiIO& Io = ImGui::GetIO();
	FEditorCameraInput Input;
	Input.DeltaTime = Io.DeltaTime;
	if (bFlying)
	{
		Input.LookDelta = ToVec(Io.MouseDelta);
		const auto Held = [](int Key)
		{
			return ImguiCompat::IsKeyDown(Key) ? 1.0f : 0.0f;
		};
		// Opposite keys cancel out: D alone gives x = 1, and D with A gives 0.
		Input.Move = glm::vec3(Held(GLFW_KEY_D) - Held(GLFW_KEY_A), Held(GLFW_KEY_E) - Held(GLFW_KEY_Q),
		                       Held(GLFW_KEY_W) - Held(GLFW_KEY_S));
		Input.bFast = Io.KeyShift;
	}
	if (bPanning)
	{
		Input.PanDelta = ToVec(Io.MouseDelta);
	}
	if (bHovered)
	{
		Input.Wheel = Io.MouseWheel;
	}
	EditorCamera.Update(Input);
	// The keys below are editor shortcuts. They are held back while flying, where W and E steer
	// the camera, during play, where the game reads them, while text is typed, and with Ctrl or
	// Super held, which belong to other shortcuts.
	if (!bHovered || bFlying || Session.bPlaying || Io.WantTextInput || Io.KeyCtrl || Io.KeySuper)
	{
		return;
	}
	if (Io.KeyShift)
	{
		for (int Digit = 0; Digit < ToolModeCount; ++Digit)
		{
			const EToolMode Mode = GetToolModeFromIndex(Digit);
			// Shift+1 selects the tool mode at index 0, Shift+2 the one at index 1, and so on.
			// Unavailable modes are ignored.
			if (ImguiCompat::IsKeyPressed(GLFW_KEY_1 + Digit) && IsToolModeAvailable(Mode))
			{
				Session.ToolMode = Mode;
			}
		}
	}
	if (ImguiCompat::IsLetterPressed('F'))
	{
		FocusOnSelection();
	}
	ApplyGizmoModeKeys(Gizmo);
}

// Tells a right click from a right drag that flies the camera. The press stores mouse and camera
// positions, and the release counts as a click only if neither has moved noticeably.
void FEditorViewport::TrackContextClick(bool bHovered)
{
	const glm::vec2 Mouse = ToVec(ImGui::GetMousePos());
	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right, false))
	{
		bRightPressPending = true;
		RightPressMouse = Mouse;
		RightPressCameraPosition = EditorCamera.Position;
		// Usually the button is still down and the decision waits for the release. If press and
		// release arrived within one frame, it is already up, and the code goes on to judge the
		// click at once.
		if (ImGui::IsMouseDown(ImGuiMouseButton_Right))
		{
			return;
		}
	}
	else
	{
		if (!bRightPressPending || ImGui::IsMouseDown(ImGuiMouseButton_Right))
		{
			return;
		}
		bRightPressPending = false;
		// A release outside the picture cancels the click.
		if (!bHovered)
		{
			return;
		}
	}
	bRightPressPending = false;
	// The camera is checked as well because the movement keys can fly it while the mouse stays
	// still.
	if (IsClickDistance(RightPressMouse, Mouse) &&
	    glm::length(EditorCamera.Position - RightPressCameraPosition) < 0.001f)
	{
		bContextClick = true;
		ContextClickPosition = Mouse - ToVec(ImageMin);
	}
}

void FEditorViewport::RouteGameInput(bool bHovered)
{
	const ImGuiIO& Io = ImGui::GetIO();
	const bool bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
	// A game that asked for the cursor lock keeps its input even when the pointer is off the
	// picture and the panel has no focus.
	const bool bRouted = bHovered || bFocused || Session.Input.IsCursorLockRequested();
	const bool bKeys = bRouted && !Io.WantTextInput;
	struct FKeyRoute
	{
		EInputKey Key;
		int Glfw;
	};
	static constexpr std::array<FKeyRoute, 17> Keys = {{
	    {EInputKey::Up, GLFW_KEY_UP},
	    {EInputKey::Down, GLFW_KEY_DOWN},
	    {EInputKey::Left, GLFW_KEY_LEFT},
	    {EInputKey::Right, GLFW_KEY_RIGHT},
	    {EInputKey::W, GLFW_KEY_W},
	    {EInputKey::A, GLFW_KEY_A},
	    {EInputKey::S, GLFW_KEY_S},
	    {EInputKey::D, GLFW_KEY_D},
	    {EInputKey::Q, GLFW_KEY_Q},
	    {EInputKey::E, GLFW_KEY_E},
	    {EInputKey::R, GLFW_KEY_R},
	    {EInputKey::F, GLFW_KEY_F},
	    {EInputKey::Space, GLFW_KEY_SPACE},
	    {EInputKey::LeftShift, GLFW_KEY_LEFT_SHIFT},
	    {EInputKey::LeftControl, GLFW_KEY_LEFT_CONTROL},
	    {EInputKey::Enter, GLFW_KEY_ENTER},
	    {EInputKey::Escape, GLFW_KEY_ESCAPE},
	}};
	for (const FKeyRoute& Route : Keys)
	{
		// Written for each key on each frame, also when input is not routed, so a key held while
		// the panel loses input is reported as up and does not stick.
		Session.Input.SetDown(Route.Key, bKeys && ImguiCompat::IsKeyDown(Route.Glfw));
	}
	Session.Input.SetDown(EInputKey::MouseLeft, bKeys && ImGui::IsMouseDown(ImGuiMouseButton_Left));
	Session.Input.SetDown(EInputKey::MouseRight, bKeys && ImGui::IsMouseDown(ImGuiMouseButton_Right));
	Session.Input.SetDown(EInputKey::MouseMiddle, bKeys && ImGui::IsMouseDown(ImGuiMouseButton_Middle));
	if (bKeys)
	{
		Session.Input.AddMouseMotion(Io.MouseDelta.x, Io.MouseDelta.y);
	}
	// A focused text field holds back keys and mouse motion, never the gamepad.
	FGamepadReading Gamepad;
	(void)PollGamepad(Gamepad);
	Session.Input.SetGamepad(bRouted ? Gamepad : FGamepadReading{});
	FUiInput Ui;
	if (bHovered)
	{
		// With the cursor locked, the play UI gets the pointer only while paused or when the UI
		// itself asks for it.
		Ui.HasPointer = Session.bPaused || !Session.Input.IsCursorLockRequested() || Session.PlayUi.WantsPointer();
	}
	// Relative to the picture's corner, in the same units as PlayViewportSize below.
	Ui.Pointer = ToVec(ImGui::GetMousePos()) - ToVec(ImageMin);
	Ui.PointerDown = ImGui::IsMouseDown(ImGuiMouseButton_Left);
	if ((bHovered || bFocused) && !Io.WantTextInput)
	{
		Ui.Up = ImguiCompat::IsKeyDown(GLFW_KEY_UP);
		Ui.Down = ImguiCompat::IsKeyDown(GLFW_KEY_DOWN);
		Ui.Left = ImguiCompat::IsKeyDown(GLFW_KEY_LEFT);
		Ui.Right = ImguiCompat::IsKeyDown(GLFW_KEY_RIGHT);
		Ui.Confirm = ImguiCompat::IsKeyDown(GLFW_KEY_ENTER) || ImguiCompat::IsKeyDown(GLFW_KEY_SPACE);
	}
	if (bHovered || bFocused)
	{
		AddUiGamepad(Ui, Gamepad);
	}
	Session.PlayUiInput = Ui;
	Session.PlayViewportSize = ToVec(ImageSize);
}

// ---- Picking, selection and the gizmo

FEntity FEditorViewport::PickEntity(const glm::vec2& Mouse)
{
	if (!Basis.bValid)
	{
		return FEntity{};
	}
	if (Show.bIcons)
	{
		// RefreshMarkers keeps no index during play, so one is built for this click.
		if (Session.bPlaying)
		{
			RebuildMarkers();
		}
		if (const FEditorMarker* Marker = PickDrawnMarker(RefreshLayout(), Mouse, MarkerPickRadius))
		{
			return Marker->Entity;
		}
	}
	if (Session.bPlaying)
	{
		// The running game moves entities without counting changes.
		InvalidatePickScene(PickScene);
	}
	RefreshPickScene(PickScene, Session, Bounds);
	return PickModel(PickScene, MakeViewRay(Basis, Mouse));
}

void FEditorViewport::ApplyDrag(const FGizmoTransform& Transform)
{
	// With several entities selected, SelectionDrag moves them all, and the single-entity path
	// below is not used.
	if (SelectionDrag.IsActive())
	{
		SelectionDrag.Update(Session, Gizmo.Mode, Transform);
		return;
	}
	// The last argument tells SetField whether this drag has already written a value. It is false
	// until a write succeeds and true for the rest of the drag; HandleSelectionAndGizmo resets it
	// when a drag begins.
	const auto Write = [this](const char* Field, const FFieldValue& Value)
	{
		if (Session.SetField(DragEntity, "Transform", Field, Value, bDragRecorded))
		{
			bDragRecorded = true;
		}
	};
	switch (Gizmo.Mode)
	{
	case EGizmoMode::Move:
		// Compared with the value last applied, so holding the handle still writes nothing.
		if (!(Transform.Position == DragApplied.Position))
		{
			Write("Position", FFieldValue(Transform.Position));
		}
		DragApplied.Position = Transform.Position;
		break;
	case EGizmoMode::Rotate:
		if (!(Transform.Rotation.x == DragApplied.Rotation.x && Transform.Rotation.y == DragApplied.Rotation.y &&
		      Transform.Rotation.z == DragApplied.Rotation.z && Transform.Rotation.w == DragApplied.Rotation.w))
		{
			Write("Rotation", FFieldValue(Transform.Rotation));
		}
		DragApplied.Rotation = Transform.Rotation;
		break;
	case EGizmoMode::Scale:
		if (!(Transform.Scale == DragApplied.Scale))
		{
			Write("Scale", FFieldValue(Transform.Scale));
		}
		DragApplied.Scale = Transform.Scale;
		break;
	}
}

void FEditorViewport::EndGizmoDrag()
{
	Gizmo.EndDrag();
	if (SelectionDrag.IsActive())
	{
		SelectionDrag.End(Session);
	}
}

// Can be called at any time: with no drag open it has little left to do but drop a pending click.
// An ActiveAxis of -1 means that no handle is held.
void FEditorViewport::EndInteractions()
{
	if (Gizmo.ActiveAxis != -1 || SelectionDrag.IsActive())
	{
		if (Session.bPlaying)
		{
			// Play began behind our back: the drag's values are in the play snapshot, and undo is
			// not recorded during play, so the step is recorded once play has stopped.
			Gizmo.EndDrag();
			// SelectionDrag stays active on purpose, holding its items until FinishDeferredDrag.
			// Later calls during play set the same flag again without further effect.
			bDeferredDragEnd = SelectionDrag.IsActive();
		}
		else
		{
			EndGizmoDrag();
		}
	}
	ColliderOverlay.EndDrag(Session);
	bClickPending = false;
}

void FEditorViewport::FinishDeferredDrag()
{
	if (!bDeferredDragEnd || Session.bPlaying)
	{
		return;
	}
	bDeferredDragEnd = false;
	// Stopping reloads the scene, which may give the same ids new generations.
	const std::vector<FEntity> Live = Session.Commands.ListEntities();
	// Matched by id alone, since the generation is the part that may differ. An item whose id is
	// gone keeps its old handle.
	for (FSelectionTransformDrag::FItem& Item : SelectionDrag.Items)
	{
		const auto Found = std::find_if(Live.begin(), Live.end(), [&](FEntity E) { return E.Id == Item.Entity.Id; });
		if (Found != Live.end())
		{
			Item.Entity = *Found;
		}
	}
	SelectionDrag.End(Session);
}

void FEditorViewport::HandleSelectionAndGizmo(bool bHovered)
{
	if (Session.bPlaying)
	{
		EndInteractions();
		return;
	}
	const glm::vec2 Mouse = ToVec(ImGui::GetMousePos()) - ToVec(ImageMin);
	FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	FGizmoTransform Transform;
	bool bHasTransform = !Primary.IsNull() && Session.GetTransform(Primary, Transform);
	// A drag belongs to the entity it began on. It ends when the primary selection changes, the
	// transform disappears or the button is released, and this check precedes UpdateDrag, so the
	// release frame applies no further movement.
	if (Gizmo.ActiveAxis != -1 &&
	    (!IsSame(Primary, DragEntity) || !bHasTransform || !ImGui::IsMouseDown(ImGuiMouseButton_Left)))
	{
		EndGizmoDrag();
	}
	const bool bMouseAllowed = bHovered && !bFlying && !bPanning;
	bool bToolTook = false;
	// The tool and collider overlays see the mouse before the gizmo does. If either takes it, no
	// handle lights up and no click begins.
	if (ToolOverlays.Update)
	{
		bToolTook = ToolOverlays.Update(Basis, ImageMin, bMouseAllowed);
	}
	// The collider update stands on the left of || so that it always runs. The other way round, it
	// would be skipped whenever a tool had taken the mouse.
	bToolTook =
	    ColliderOverlay.Update(Session, Basis, ReadColliderPointer(ImageMin), bMouseAllowed, ColliderWindow.bOpen) ||
	    bToolTook;
	int HoveredAxis = -1;
	float HandleLength = 1.0f;
	if (bHasTransform && Basis.bValid)
	{
		// Built from the same GizmoHandlePixels that DrawGizmoHandles receives, so hit testing and
		// drawing agree on the handle size.
		HandleLength = FGizmo::GetHandleLength(Basis, Transform.Position, GizmoHandlePixels);
		if (Gizmo.ActiveAxis != -1)
		{
			HoveredAxis = Gizmo.ActiveAxis;
		}
		else if (bMouseAllowed && !bToolTook && Session.ToolMode == EToolMode::Select)
		{
			HoveredAxis = Gizmo.HitTest(Basis, Transform, HandleLength, Mouse, GizmoHitRadius);
		}
	}
	if (bMouseAllowed && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false) && Basis.bValid && !bToolTook)
	{
		// A press away from the handles may become a selection click, which is decided on release.
		// A press on a handle starts a drag instead and never changes the selection.
		if (HoveredAxis == -1 || Gizmo.ActiveAxis != -1)
		{
			bClickPending = true;
			ClickStartMouse = ToVec(ImGui::GetMousePos());
		}
		else if (Gizmo.BeginDrag(HoveredAxis, Transform, MakeViewRay(Basis, Mouse)))
		{
			DragEntity = Primary;
			DragApplied = Transform;
			bDragRecorded = false;
			const std::vector<FEntity> Live = Session.Selection.GetAll(Session.Registry);
			if (Live.size() > 1)
			{
				(void)SelectionDrag.Begin(Session, Live, Primary);
			}
		}
	}
	// Also runs in the frame that began the drag.
	if (Gizmo.ActiveAxis != -1)
	{
		FGizmoTransform Dragged;
		if (Gizmo.UpdateDrag(MakeViewRay(Basis, Mouse), Dragged))
		{
			ApplyDrag(Dragged);
		}
	}
	if (bClickPending && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		bClickPending = false;
		// A press that travelled too far, or was released off the picture, selects nothing.
		if (bHovered && IsClickDistance(ClickStartMouse, ToVec(ImGui::GetMousePos())) && Basis.bValid)
		{
			const ImGuiIO& Io = ImGui::GetIO();
			FSelectionModifiers Modifiers;
			Modifiers.bShift = Io.KeyShift;
			Modifiers.bCtrl = Io.KeyCtrl;
			Modifiers.bSuper = Io.KeySuper;
			ApplyClickSelection(Session.Selection, PickEntity(Mouse), Modifiers);
		}
	}

	ImDrawList* List = ImGui::GetWindowDrawList();
	// Read again because the drag or click above may have changed the selection or the transform.
	// The old values would draw the box and handles one frame late.
	Primary = Session.Selection.GetPrimary(Session.Registry);
	bHasTransform = !Primary.IsNull() && Session.GetTransform(Primary, Transform);
	DrawMarkerLayout(List, RefreshLayout(), Basis, ImageMin, Show);
	ColliderOverlay.Draw(List, Session, Basis, ImageMin, Show.bColliders, ColliderWindow.bOpen);
	if (ToolOverlays.Draw)
	{
		ToolOverlays.Draw(List, Basis, ImageMin);
	}
	if (!Primary.IsNull() && Basis.bValid)
	{
		// The primary's box is drawn last so that its lines lie over the others.
		for (FEntity Entity : Session.Selection.GetAll(Session.Registry))
		{
			if (!IsSame(Entity, Primary))
			{
				DrawSelectionBox(List, Entity);
			}
		}
		DrawSelectionBox(List, Primary);
	}
	if (Session.ToolMode == EToolMode::Select && bHasTransform)
	{
		DrawGizmoHandles(List, Gizmo, Basis, ImageMin, Transform, HoveredAxis, GizmoHandlePixels);
	}
}

void FEditorViewport::DrawSelectionBox(ImDrawList* List, FEntity Entity)
{
	FGizmoTransform Transform;
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	if (!Session.GetTransform(Entity, Transform) || !GetModelBox(Session, Bounds, Entity, Min, Max))
	{
		return;
	}
	const glm::mat4 Matrix = ComposeTransform(Transform);
	std::array<glm::vec2, 8> Points{};
	std::array<bool, 8> Projects{};
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// The bits of Corner choose min or max on each axis: 1 for x, 2 for y, 4 for z. Corner 5
		// is max x, min y, max z.
		const glm::vec3 Local((Corner & 1) ? Max.x : Min.x, (Corner & 2) ? Max.y : Min.y, (Corner & 4) ? Max.z : Min.z);
		Projects[std::size_t(Corner)] =
		    ProjectToViewport(Basis, glm::vec3(Matrix * glm::vec4(Local, 1.0f)), Points[std::size_t(Corner)]);
	}
	// With thousands selected, most boxes lie outside the view: building their lines only for
	// the scissor to drop them was most of the frame.
	const ImVec2 ClipMin = List->GetClipRectMin();
	const ImVec2 ClipMax = List->GetClipRectMax();
	// The clip rectangle is in screen coordinates and the points are relative to the picture, so
	// ImageMin is subtracted first.
	if (IsWhollyPastOneEdge(Points, Projects, glm::vec2(ClipMin.x - ImageMin.x, ClipMin.y - ImageMin.y),
	                        glm::vec2(ClipMax.x - ImageMin.x, ClipMax.y - ImageMin.y)))
	{
		return;
	}
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// Joins each corner to those that differ by one bit, from the clear side only, so each of
		// the 12 edges is drawn once: corner 0 leads to 1, 2 and 4, and corner 7 starts none. An
		// edge with an end that does not project is left out whole.
		for (int Bit : {1, 2, 4})
		{
			const int Other = Corner | Bit;
			if ((Corner & Bit) == 0 && Projects[std::size_t(Corner)] && Projects[std::size_t(Other)])
			{
				const glm::vec2 A = Points[std::size_t(Corner)];
				const glm::vec2 B = Points[std::size_t(Other)];
				List->AddLine(ImVec2(ImageMin.x + A.x, ImageMin.y + A.y), ImVec2(ImageMin.x + B.x, ImageMin.y + B.y),
				              IM_COL32(255, 160, 40, 230), 1.5f);
			}
		}
	}
}

void FEditorViewport::FocusOnSelection()
{
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	FGizmoTransform Transform;
	if (Primary.IsNull() || !Session.GetTransform(Primary, Transform))
	{
		return;
	}
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	if (GetModelBox(Session, Bounds, Primary, Min, Max))
	{
		const glm::mat4 Matrix = ComposeTransform(Transform);
		const glm::vec3 Centre = glm::vec3(Matrix * glm::vec4((Min + Max) * 0.5f, 1.0f));
		// The radius reaches the farthest transformed corner, so rotation and scale are included.
		// An unscaled 2 x 2 x 2 box gives about 1.73. The floor of 0.25 keeps a tiny model from
		// pulling the camera right onto it.
		float Radius = 0.0f;
		for (int Corner = 0; Corner < 8; ++Corner)
		{
			const glm::vec3 Local((Corner & 1) ? Max.x : Min.x, (Corner & 2) ? Max.y : Min.y,
			                      (Corner & 4) ? Max.z : Min.z);
			Radius = std::max(Radius, glm::length(glm::vec3(Matrix * glm::vec4(Local, 1.0f)) - Centre));
		}
		EditorCamera.FocusOn(Centre, std::max(Radius, 0.25f));
		return;
	}
	// Without a model box the largest scale stands in for the radius, at least 0.5. The absolute
	// value handles mirrored entities: a scale of (-2, 1, 1) gives 2.
	const glm::vec3 Scale = glm::abs(Transform.Scale);
	EditorCamera.FocusOn(Transform.Position, std::max({Scale.x, Scale.y, Scale.z, 0.5f}));
}

void FEditorViewport::ApplyView(EViewPreset Preset)
{
	ViewPreset = Preset;
	// Perspective has no fixed direction, so only the preset is stored and the camera stays where
	// it is.
	if (Preset == EViewPreset::Perspective)
	{
		return;
	}
	// With nothing selected, the view turns around a point ahead of the camera.
	glm::vec3 Target = EditorCamera.Position + EditorCamera.GetForward() * 10.0f;
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	FGizmoTransform Transform;
	if (!Primary.IsNull() && Session.GetTransform(Primary, Transform))
	{
		Target = Transform.Position;
	}
	// Keeps the current distance to the target within limits: 1 becomes 3, 40 stays 40 and 2000
	// becomes 500.
	const float Distance = std::clamp(glm::length(EditorCamera.Position - Target), 3.0f, 500.0f);
	ApplyViewPreset(EditorCamera, Preset, Target, Distance);
}
