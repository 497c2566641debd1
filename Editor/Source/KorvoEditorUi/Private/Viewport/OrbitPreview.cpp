/*
 * Supports previews seen through an orbit camera: it sizes the render target, aims the camera and
 * draws the resulting image with a mouse area on top.
 */
#include "KorvoEditorUi/Viewport/OrbitPreview.h"

#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <cmath>

namespace
{
constexpr float MinPreviewPoints = 8.0f;
constexpr std::uint32_t MaxPreviewPixels = 8192;
} // namespace

float GetProjectionFieldOfView(const glm::mat4& Projection)
{
	// This element is 1 / tan(FovY / 2), so a value of 1 gives 2 * atan(1), about 1.5708. The
	// absolute value accepts projections that flip Y.
	const float Focal = std::abs(Projection[1][1]);
	return Focal > 0.0001f && std::isfinite(Focal) ? 2.0f * std::atan(1.0f / Focal) : 1.0f;
}

bool SizeOrbitPreview(const ImVec2& Size, std::uint32_t& OutWidth, std::uint32_t& OutHeight)
{
	if (Size.x < MinPreviewPoints || Size.y < MinPreviewPoints)
	{
		return false;
	}
	const ImVec2 FramebufferScale = ImGui::GetIO().DisplayFramebufferScale;
	const glm::uvec2 Pixels =
	    ComputeViewportPixels(Size.x, Size.y, FramebufferScale.x, FramebufferScale.y, MaxPreviewPixels);
	OutWidth = Pixels.x;
	OutHeight = Pixels.y;
	return true;
}

FViewBasis AimOrbitPreview(const FOrbitCamera& Orbit, const glm::vec2& Size, FCamera& Camera, float& OutFieldOfView)
{
	const glm::vec3 Eye = Orbit.GetPosition();
	FEditorCamera Aim;
	Aim.SetLookAt(Eye, Orbit.Target);
	Aim.ApplyTo(Camera);
	// Reading the angle back from the projection keeps the basis in step with the camera, so
	// ApplyTo has to come first.
	OutFieldOfView = GetProjectionFieldOfView(Camera.GetProjectionMatrix(Size.x / Size.y));
	return MakeViewBasis(Eye, Orbit.Target, glm::vec3(0.0f, 1.0f, 0.0f), OutFieldOfView, Size);
}

void DrawOrbitPreviewImage(const char* Id, ImTextureID Texture, bool bReady, const ImVec2& Origin, const ImVec2& Size)
{
	if (bReady && Texture != nullptr)
	{
		ImGui::Image(Texture, Size, ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f));
	}
	else
	{
		ImGui::Dummy(Size);
	}
	// An ImGui image takes no clicks, so a button is laid over the same rectangle. Origin must be
	// its top-left corner in screen coordinates.
	ImGui::SetCursorScreenPos(Origin);
	ImGui::InvisibleButton(Id, Size,
	                       ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
	                           ImGuiButtonFlags_MouseButtonMiddle);
}
