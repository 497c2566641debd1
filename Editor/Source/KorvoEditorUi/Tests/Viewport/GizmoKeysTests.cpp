/*
 * Taps one key for each case while ApplyGizmoModeKeys runs inside the ImGui fixture, then checks
 * the resulting mode.
 */
#include "KorvoEditorUi/Viewport/GizmoKeys.h"

#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

TEST(GizmoKeysTests, WERChooseTheModeAndOtherKeysKeepIt)
{
	struct FCase
	{
		int Key;
		EGizmoMode Start;
		EGizmoMode Expected;
	};
	// The W, E and R cases start in another mode, so a key that did nothing would fail.
	const FCase Cases[] = {
	    {GLFW_KEY_E, EGizmoMode::Move, EGizmoMode::Rotate}, {GLFW_KEY_R, EGizmoMode::Move, EGizmoMode::Scale},
	    {GLFW_KEY_W, EGizmoMode::Scale, EGizmoMode::Move},  {GLFW_KEY_Q, EGizmoMode::Rotate, EGizmoMode::Rotate},
	    {GLFW_KEY_T, EGizmoMode::Scale, EGizmoMode::Scale},
	};
	for (const FCase& Case : Cases)
	{
		FImguiFixture Ui;
		FGizmo Gizmo;
		Gizmo.Mode = Case.Start;
		Ui.TapKey(Case.Key, [&] { ApplyGizmoModeKeys(Gizmo); });
		EXPECT_EQ(Gizmo.Mode, Case.Expected) << "key " << Case.Key;
	}
}
