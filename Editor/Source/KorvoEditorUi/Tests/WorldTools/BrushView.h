#pragma once

// What the brush tests share: the view they aim the mouse through, the model bounds they use and
// the frame that draws an overlay on its own.

#include "KorvoEditorUi/Viewport/ViewBasis.h"
#include "Support/ImguiFixture.h"

#include <glm/glm.hpp>
#include <imgui.h>

#include <functional>
#include <string_view>

// A 1280 x 720 image seen from (0, 80, 60) down at the origin, where the tests spawn their terrain:
// the image's centre lands on it and its top row on the sky.
inline FViewBasis MakeBrushTestView()
{
	return MakeViewBasis(glm::vec3(0.0f, 80.0f, 60.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 1.0f,
	                     glm::vec2(1280.0f, 720.0f));
}

// Every model is a unit cube around its origin.
inline bool GetUnitCubeBounds(std::string_view, glm::vec3& OutMin, glm::vec3& OutMax)
{
	OutMin = glm::vec3(-0.5f);
	OutMax = glm::vec3(0.5f);
	return true;
}

// One frame of Update, then Draw into a fresh list of that frame that belongs to no window, so
// what an overlay draws is all the list holds.
inline void DrawAloneAfter(FImguiFixture& Imgui, const FImguiFixture::FDrawFunction& Update,
                           const std::function<void(ImDrawList&)>& Draw)
{
	Imgui.RunFrame(
	    [&]
	    {
		    Update();
		    ImDrawList List(ImGui::GetDrawListSharedData());
		    List._ResetForNewFrame();
		    List.PushClipRectFullScreen();
		    Draw(List);
	    });
}
