#include "KorvoEditorUi/Viewport/GizmoKeys.h"

#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>

void ApplyGizmoModeKeys(FGizmo& Gizmo)
{
	if (ImguiCompat::IsKeyPressed(GLFW_KEY_W))
	{
		Gizmo.Mode = EGizmoMode::Move;
	}
	if (ImguiCompat::IsKeyPressed(GLFW_KEY_E))
	{
		Gizmo.Mode = EGizmoMode::Rotate;
	}
	if (ImguiCompat::IsKeyPressed(GLFW_KEY_R))
	{
		Gizmo.Mode = EGizmoMode::Scale;
	}
}
