#pragma once

// Screens drawn into pictures without the GPU: a resource provider that loads pictures and
// fonts into memory and remembers what failed, a triangle rasteriser of the engine's screen
// draw lists (pixel centres, top-left fill rule, bilinear clamp-to-edge sampling, straight
// alpha "over"), flattening onto an opaque colour, PNG and JPEG encoding, and ExportUiScreen,
// which chains them for one document at its resting look. One FUiCpuResources serves one
// export; it must not be shared between threads. Sizes are at most MaxUiRasterSide a side.

#include "KorvoCore/Result.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiDrawList.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr std::uint32_t MaxUiRasterSide = 16384;

enum class EUiImageFormat : std::uint8_t
{
	Png = 0,
	Jpeg = 1,
};

struct FUiExportOptions
{
	float Scale = 1.0f; // 1 to 8 times the reference size
	glm::vec4 Background{0.0f, 0.0f, 0.0f, 0.0f};
	EUiImageFormat Format = EUiImageFormat::Png;
	int Quality = 90; // JPEG only, clamped to 1..100
};

// Rows top to bottom, R, G, B, A bytes, straight alpha, no gamma conversion.
struct FUiRasterImage
{
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	std::vector<std::uint8_t> Pixels;
};

// A view of Width x Height x 4 bytes owned by the source that handed it out.
struct FUiRasterTexture
{
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	const std::uint8_t* Pixels = nullptr;
};

class IUiRasterSource
{
public:
	virtual ~IUiRasterSource() = default;
	// Id 0 is never a texture.
	virtual bool GetRasterTexture(std::uint32_t Texture, FUiRasterTexture& OutTexture) const = 0;
};

class FUiCpuResources : public IUiResources, public IUiRasterSource
{
public:
	using FImageLoader = std::function<TResult<FUiRasterImage>(const std::string&)>;
	using FFileReader = std::function<TResult<std::vector<std::uint8_t>>(const std::string&)>;

	FUiCpuResources(FImageLoader InImageLoader, FFileReader InFileReader);

	FUiImageInfo GetImage(const std::string& Name) override;
	FUiFontRef GetFont(const std::string& Name, int PixelSize) override;
	bool GetRasterTexture(std::uint32_t Texture, FUiRasterTexture& OutTexture) const override;

	// The new texture's id (the new texture count), or 0 when the pixel count is not
	// Width x Height x 4, so a texture can never be sampled past its end.
	std::uint32_t AddTexture(std::uint32_t Width, std::uint32_t Height, std::vector<std::uint8_t> Pixels);

	// Problems met, in order, once per picture name or per font name and size.
	std::vector<std::string> Warnings;

private:
	struct FFontEntry
	{
		std::shared_ptr<const FUiFontAtlas> Atlas;
		std::uint32_t Texture = 0;
	};

	FImageLoader ImageLoader;
	FFileReader FileReader;
	std::vector<FUiRasterImage> Textures;
	std::map<std::string, FUiImageInfo> Images;
	std::map<std::pair<std::string, int>, std::optional<FFontEntry>> Fonts;
	std::map<std::string, std::vector<std::uint8_t>> FontFiles;
};

// Bands of rows done so far and in all, called on the calling thread as bands finish; answering
// false stops the work. May be empty.
using FUiRasterProgress = std::function<bool(std::uint32_t Done, std::uint32_t Total)>;

// The empty image for a side of 0 or above MaxUiRasterSide, when the memory cannot be had, or
// when the progress callback stops it. Bad commands, indices and triangles are skipped. Bands
// of rows are drawn on several threads; the source is only read.
FUiRasterImage RasterizeUiDrawList(const FUiDrawList& List, std::uint32_t Width, std::uint32_t Height,
                                   const glm::vec4& Clear, const IUiRasterSource& Source,
                                   const FUiRasterProgress& Progress = {});
FUiRasterImage FlattenUiImage(const FUiRasterImage& Image, const glm::vec3& Background);
TResult<std::vector<std::uint8_t>> EncodeUiImage(const FUiRasterImage& Image, EUiImageFormat Format, int Quality);
// Fails before building anything when the scale or size is out of range or the memory the
// picture needs is not available.
TResult<std::vector<std::uint8_t>> ExportUiScreen(const FUiDocument& Document, const FUiExportOptions& Options,
                                                  FUiCpuResources& Resources, const FUiRasterProgress& Progress = {});
// The picture's size in pixels for these options, before any range check.
glm::vec2 GetUiExportSize(const FUiDocument& Document, const FUiExportOptions& Options);
const char* GetUiImageExtension(EUiImageFormat Format);
// The JPEG writer's callback: Context is the std::vector<std::uint8_t> being filled.
void CollectBytes(void* Context, void* Data, int Size);
