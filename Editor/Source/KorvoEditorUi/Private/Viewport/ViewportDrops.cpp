/*
 * Turns an ImGui drag over the viewport image into a placement preview or into new entities.
 * AcceptDrops stores the hovering payload in an FViewportDrop, and ProcessDrop consumes that
 * record once a view basis is at hand, drawing the preview until the release and spawning on it.
 * The record lasts for one ProcessDrop call, so it has to be filled again on each frame of the
 * drag.
 */
#include "KorvoEditorUi/Viewport/ViewportDrops.h"

#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/Viewport/EditorMarkers.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float DropDistance = 8.0f;
constexpr float DropLimit = 200.0f;
} // namespace

void AcceptDrops(FViewportDrop& Drop, const ImVec2& ImageMin)
{
	// Accepting before delivery makes ImGui hand over the payload while it still hovers, which the
	// preview depends on.
	constexpr ImGuiDragDropFlags Flags =
	    ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
	for (const char* Type : {PaletteItemPayloadType, ContentModelPayloadType})
	{
		const ImGuiPayload* Payload = ImGui::AcceptDragDropPayload(Type, Flags);
		if (Payload == nullptr || Payload->Data == nullptr || Payload->DataSize <= 0)
		{
			continue;
		}
		Drop.bActive = true;
		Drop.bDelivered = Payload->IsDelivery();
		Drop.bModels = std::strcmp(Type, ContentModelPayloadType) == 0;
		Drop.Payload = std::string(GetDragPayloadText(Payload->Data, static_cast<std::size_t>(Payload->DataSize)));
		Drop.Paths = Drop.bModels ? SplitDragPaths(Drop.Payload) : std::vector<std::string>{};
		const ImVec2 Mouse = ImGui::GetMousePos();
		// Relative to the image corner: a mouse at (500, 300) over an image at (100, 50) gives
		// (400, 250).
		Drop.Mouse = glm::vec2(Mouse.x - ImageMin.x, Mouse.y - ImageMin.y);
		break;
	}
	// Closes the target the caller opened, so call this only after BeginDragDropTarget has
	// returned true.
	ImGui::EndDragDropTarget();
}

void AcceptDropsOnLastItem(FViewportDrop& Drop, const ImVec2& ImageMin)
{
	if (ImGui::BeginDragDropTarget())
	{
		AcceptDrops(Drop, ImageMin);
	}
}

std::string GetDropLabel(const FViewportDrop& Drop)
{
	if (!Drop.bModels)
	{
		return "Add";
	}
	if (Drop.Paths.size() <= 1)
	{
		return "Add model";
	}
	return "Add " + std::to_string(Drop.Paths.size()) + " models";
}

float GetDropCellSize(const std::vector<std::string>& Paths, const FModelBoundsLookup& Bounds)
{
	float Cell = 1.0f;
	if (!Bounds)
	{
		return Cell;
	}
	for (const std::string& Path : Paths)
	{
		glm::vec3 Min(0.0f);
		glm::vec3 Max(0.0f);
		if (Bounds(Path, Min, Max))
		{
			// The wider horizontal side plus a gap of 0.5, height ignored: a box 3 by 2 on the
			// ground gives 3.5. Small models keep the starting cell of 1.
			Cell = std::max(Cell, 0.5f + std::max(Max.x - Min.x, Max.z - Min.z));
		}
	}
	return Cell;
}

void ProcessDrop(FViewportDrop& Drop, FEditorSession& Session, const FModelBoundsLookup& Bounds,
                 const FViewBasis& Basis, ImDrawList* List, const ImVec2& ImageMin)
{
	if (!Drop.bActive)
	{
		return;
	}
	// Cleared before the checks, so a drop over an invalid view is discarded, not retried later.
	Drop.bActive = false;
	if (!Basis.bValid || Drop.Payload.empty())
	{
		return;
	}
	const glm::vec3 Point = ComputeDropPosition(Basis, Drop.Mouse, DropDistance, DropLimit);
	if (!Drop.bDelivered)
	{
		if (List != nullptr)
		{
			DrawDropPreview(List, Basis, ImageMin, Point, GetDropLabel(Drop));
		}
		return;
	}
	std::string Error;
	if (Drop.bModels)
	{
		TResult<std::vector<FEntity>> Spawned =
		    SpawnModelAssets(Session, Drop.Paths, Point, GetDropCellSize(Drop.Paths, Bounds));
		if (!Spawned)
		{
			Error = Spawned.Error;
		}
	}
	else
	{
		TResult<FEntity> Spawned = SpawnPaletteItem(Session, Drop.Payload, Point);
		if (!Spawned)
		{
			Error = Spawned.Error;
		}
	}
	if (!Error.empty())
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot add " + Drop.Payload + ": " + Error);
	}
}
