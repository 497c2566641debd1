#pragma once

// The screen draw list: one laid-out screen turned into coloured, textured triangles in
// framebuffer pixels (origin top-left, y down). The GPU screen renderer, the editor's
// preview and its picture exporter all consume this format field for field. The builder
// owns nothing: pictures and fonts come through IUiResources, by content path.

#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiLayout.h"

#include <cstdint>
#include <string>
#include <vector>

class FUiFontAtlas;
struct FUiInteraction;

struct FUiVertex
{
	glm::vec2 Position{0.0f, 0.0f};
	glm::vec2 Uv{0.0f, 0.0f};
	// Red in bits 0-7 up to alpha in bits 24-31 (bytes R, G, B, A in memory).
	std::uint32_t Color = 0;
};
static_assert(sizeof(FUiVertex) == 20, "the vertex layout is shared with the shaders and the CPU exporter");

struct FUiDrawCommand
{
	// 0 is the plain white 1x1 texture used by every untextured shape.
	std::uint32_t Texture = 0;
	FUiRect Clip;
	std::uint32_t FirstIndex = 0;
	std::uint32_t IndexCount = 0;
};

struct FUiDrawList
{
	std::vector<FUiVertex> Vertices;
	std::vector<std::uint32_t> Indices;
	std::vector<FUiDrawCommand> Commands;
};

// All zero means there is no picture.
struct FUiImageInfo
{
	std::uint32_t Texture = 0;
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
};

// A null atlas means there is no font. The atlas stays valid at least until the frame ends.
struct FUiFontRef
{
	const FUiFontAtlas* Atlas = nullptr;
	std::uint32_t Texture = 0;
};

// Hands pictures and baked fonts to the builder; implementations load and cache on demand.
class IUiResources
{
public:
	virtual ~IUiResources() = default;
	virtual FUiImageInfo GetImage(const std::string& Path) = 0;
	// An empty file name selects the built-in font.
	virtual FUiFontRef GetFont(const std::string& File, int PixelSize) = 0;
};

// An empty list when the layout does not belong to the document.
FUiDrawList BuildUiDrawList(const FUiDocument& Document, const FUiLayout& Layout, const FUiInteraction& Interaction,
                            IUiResources& Resources);
std::uint32_t PackUiColor(const glm::vec4& Color);
// Appends From after To, offsetting its indices and first indices; never merges commands.
void AppendUiDrawList(FUiDrawList& To, const FUiDrawList& From);
