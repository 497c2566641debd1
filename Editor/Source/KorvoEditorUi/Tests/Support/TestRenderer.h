#pragma once

// The headless GPU with a model renderer over a content folder, as the editor's rendering tests
// start from.

#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"

#include <filesystem>
#include <memory>

// Opens the test GPU into OutGpu and a model renderer over Content into OutRenderer, which must
// be reset before OutGpu. Skips the calling test where no Vulkan device exists and fails it where
// the renderer cannot be made; either way OutRenderer stays null and the caller returns.
void OpenTestRenderer(const std::filesystem::path& Content, std::unique_ptr<FHeadlessGpu>& OutGpu,
                      std::unique_ptr<FModelRenderer>& OutRenderer);
