/*
 * Switches the gizmo's mode with W, E and R; a running drag keeps the mode it began with.
 */
#include "KorvoEditorUi/Viewport/GizmoKeys.h"

#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>

void ApplyGizmoModeKeys(FGizmo& Gizmo)
{
	if (ImguiCompat::IsPlainLetterPressed('W'))
	{
		Gizmo.Mode = EGizmoMode::Move;
	}
	if (ImguiCompat::IsPlainLetterPressed('E'))
	{
		Gizmo.Mode = EGizmoMode::Rotate;
	}
	if (ImguiCompat::IsPlainLetterPressed('R'))
	{
		Gizmo.Mode = EGizmoMode::Scale;
	}
}
