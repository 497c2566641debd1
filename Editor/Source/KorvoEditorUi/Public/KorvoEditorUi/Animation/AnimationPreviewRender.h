#pragma once

// Draws what the animation window asks for: its model alone, posed by the requested clip or
// blend space, into the preview target. Main thread, outside any other Render of the renderer.

#include "KorvoEditorUi/Animation/AnimationEditor.h"
#include "KorvoRHI/ModelRenderer.h"

#include <cstdint>

// The skinning state of the preview's one instance, apart from every scene entity's.
inline constexpr std::uint64_t AnimationPreviewSkinKey = 1ull << 62;

// The instance the request describes; false when its model does not resolve. No clip, or a clip
// or blend space the model lacks, leaves the model in its rest pose.
bool MakeAnimationPreviewInstance(FModelRenderer& Renderer, const FAnimationPreviewRequest& Request,
                                  FModelInstance& OutInstance);

// True when nothing was to be drawn or the render succeeded; false when the renderer failed (it
// has logged why).
bool RenderAnimationPreview(FModelRenderer& Renderer, const FFrameTarget& Target,
                            const FAnimationPreviewRequest& Request, const FMainLight& Light,
                            const FEnvironmentSettings& Environment, const FRenderSettings& Settings);
