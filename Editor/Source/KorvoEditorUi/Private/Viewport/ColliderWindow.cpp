/*
 * Draws the window that edits the selected entity's collider. FColliderWindow::Draw handles the
 * cases with nothing to edit, then shows either the form or the buttons that add a collider. The
 * form works on copies and sends every edit through the session, with SetColliderShape handling
 * changes of shape and fitting. A request for the collision tool is only raised as a flag, for the
 * caller to act on.
 */
#include "KorvoEditorUi/Viewport/ColliderWindow.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Viewport/ColliderOverlay.h"
#include "KorvoPhysics/PhysicsComponents.h"

#include <imgui.h>

#include <array>

namespace
{
// The order of both the combo entries and the add buttons.
constexpr std::array<EColliderShape, 4> Shapes = {EColliderShape::Box, EColliderShape::Sphere, EColliderShape::Capsule,
                                                  EColliderShape::Mesh};

void DrawForm(FEditorSession& Session, FEntity Entity, const FColliderComponent& Collider, bool bHasBounds,
              const glm::vec3& BoundsMin, const glm::vec3& BoundsMax, bool& bOpenCollisionTool)
{
	const EColliderShape Parsed = ParseColliderShape(Collider.Shape);
	// An unknown name shows as Box in the combo only. The rest of the form uses Parsed, so it
	// shows the message in place of size fields.
	const EColliderShape Shown = Parsed == EColliderShape::None ? EColliderShape::Box : Parsed;
	ImGui::SetNextItemWidth(160.0f);
	if (ImGui::BeginCombo("Shape", GetColliderShapeName(Shown)))
	{
		for (EColliderShape Shape : Shapes)
		{
			if (ImGui::Selectable(GetColliderShapeName(Shape), Shape == Shown))
			{
				// Runs for the current shape as well: picking it again fits it once more when
				// there are bounds.
				SetColliderShape(Session, Entity, Shape, bHasBounds, BoundsMin, BoundsMax);
			}
		}
		ImGui::EndCombo();
	}
	// Called right after the field's widget: one activation of it is one undo step.
	const auto Write = [&](const char* Field, bool bChanged, const auto& Value)
	{
		// TakeDragMerge is called even when nothing changed, so it sees every frame of the widget.
		// Its result tells SetField whether to join this edit to the previous one.
		if (const bool bMerge = TakeDragMerge(bChanged); bChanged)
		{
			(void)Session.SetField(Entity, "Collider", Field, FFieldValue(Value), bMerge);
		}
	};
	switch (Parsed)
	{
	case EColliderShape::Box:
	{
		// ImGui edits this copy; the stored value changes only through Write. The other fields
		// follow the same pattern.
		glm::vec3 Size = Collider.Size;
		const bool bSizeChanged = ImGui::DragFloat3("Size", &Size.x, 0.01f, 0.01f, 10000.0f, "%.2f");
		Write("Size", bSizeChanged, Size);
		break;
	}
	case EColliderShape::Sphere:
	case EColliderShape::Capsule:
	{
		float Radius = Collider.Radius;
		const bool bRadiusChanged = ImGui::DragFloat("Radius", &Radius, 0.01f, 0.01f, 10000.0f, "%.2f");
		Write("Radius", bRadiusChanged, Radius);
		float Height = Collider.Height;
		if (Parsed == EColliderShape::Capsule)
		{
			const bool bHeightChanged = ImGui::DragFloat("Height", &Height, 0.01f, 0.02f, 10000.0f, "%.2f");
			Write("Height", bHeightChanged, Height);
		}
		break;
	}
	case EColliderShape::Mesh:
		ImGui::TextWrapped("Uses the collision shapes designed for the model. The object's position, rotation and "
		                   "scale place them.");
		if (ImGui::Button("Edit collision shapes..."))
		{
			// Only ever set here and not cleared, so the caller has to reset it after opening the
			// tool.
			bOpenCollisionTool = true;
		}
		break;
	default:
		ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.3f, 1.0f), "The shape \"%s\" is not known; choose one above.",
		                   Collider.Shape.c_str());
		break;
	}
	// A mesh collider is placed by the object's transform alone, so its offset is shown but cannot
	// be edited.
	ImGui::BeginDisabled(Parsed == EColliderShape::Mesh);
	glm::vec3 Offset = Collider.Offset;
	const bool bOffsetChanged = ImGui::DragFloat3("Offset", &Offset.x, 0.01f, -10000.0f, 10000.0f, "%.2f");
	Write("Offset", bOffsetChanged, Offset);
	ImGui::EndDisabled();
	bool bTrigger = Collider.bTrigger;
	if (ImGui::Checkbox("Trigger (reports overlaps, pushes nothing)", &bTrigger))
	{
		(void)Session.SetField(Entity, "Collider", "Trigger", FFieldValue(bTrigger), false);
	}
	ImGui::Separator();
	// Tests Parsed and not Shown, so an unknown shape that merely displays as Box cannot be
	// fitted.
	const bool bFittable =
	    Parsed == EColliderShape::Box || Parsed == EColliderShape::Sphere || Parsed == EColliderShape::Capsule;
	ImGui::BeginDisabled(!bFittable || !bHasBounds);
	if (ImGui::Button("Fit to model"))
	{
		SetColliderShape(Session, Entity, Parsed, true, BoundsMin, BoundsMax);
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (ImGui::Button("Remove collider"))
	{
		(void)Session.RemoveComponent(Entity, "Collider");
	}
	ImGui::TextDisabled("Drag the white handles in the viewport to resize or move the shape.");
}

void DrawAddButtons(FEditorSession& Session, FEntity Entity, bool bHasBounds, const glm::vec3& BoundsMin,
                    const glm::vec3& BoundsMax)
{
	ImGui::TextWrapped("This object has no collider, so nothing stops it. %s",
	                   bHasBounds ? "The shape is fitted to its model."
	                              : "It has no model, so the shape gets a default size.");
	for (std::size_t Index = 0; Index < Shapes.size(); ++Index)
	{
		if (Index > 0)
		{
			ImGui::SameLine();
		}
		const std::string Label = std::string("Add ") + GetColliderShapeName(Shapes[Index]);
		if (ImGui::Button(Label.c_str()))
		{
			// A mesh collider takes its form from the model's collision shapes, so there is
			// nothing to fit. Without bounds, a new collider keeps its default size.
			SetColliderShape(Session, Entity, Shapes[Index], bHasBounds && Shapes[Index] != EColliderShape::Mesh,
			                 BoundsMin, BoundsMax);
		}
	}
}
} // namespace

void FColliderWindow::Draw(FEditorSession& Session, bool bHasBounds, const glm::vec3& BoundsMin,
                           const glm::vec3& BoundsMax)
{
	if (!bOpen)
	{
		return;
	}
	// These apply only when ImGui has no stored place for the window, so later moves by the user
	// are kept. The zero height leaves the height to the content.
	ImGui::SetNextWindowSize(ImVec2(360.0f, 0.0f), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(80.0f, 120.0f), ImGuiCond_FirstUseEver);
	// ImGui needs End after every Begin, even one that returns false for a collapsed window, so
	// each early return below calls it too.
	if (!ImGui::Begin("Collider Editor", &bOpen, ImGuiWindowFlags_AlwaysAutoResize))
	{
		ImGui::End();
		return;
	}
	// Read again every frame, so the window follows the selection while it stays open.
	const FEntity Entity = Session.Selection.GetPrimary(Session.Registry);
	if (Entity.IsNull())
	{
		ImGui::TextDisabled("Select an object to edit its collider.");
		ImGui::End();
		return;
	}
	ImGui::TextUnformatted(Session.GetEntityLabel(Entity).c_str());
	if (Session.bPlaying)
	{
		ImGui::TextDisabled("Stop the game to edit colliders.");
		ImGui::End();
		return;
	}
	ImGui::Separator();
	if (const FColliderComponent* Collider = Session.Registry.TryGet<FColliderComponent>(Entity))
	{
		// Copied because the form edits the component, and may remove it, while it is still
		// reading values from it.
		const FColliderComponent Shown = *Collider;
		DrawForm(Session, Entity, Shown, bHasBounds, BoundsMin, BoundsMax, bOpenCollisionTool);
	}
	else
	{
		DrawAddButtons(Session, Entity, bHasBounds, BoundsMin, BoundsMax);
	}
	ImGui::End();
}
