#include "KorvoEditorUi/Viewport/GizmoKeys.h"

#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>

void ApplyGizmoModeKeys(FGizmo& Gizmo)
{
	if (ImguiCompat::IsLetterPressed('W'))
	{
		Gizmo.Mode = EGizmoMode::Move;
	}
	if (ImguiCompat::IsLetterPressed('E'))
	{
		Gizmo.Mode = EGizmoMode::Rotate;
	}
	if (ImguiCompat::IsLetterPressed('R'))
	{
		Gizmo.Mode = EGizmoMode::Scale;
	}
}
