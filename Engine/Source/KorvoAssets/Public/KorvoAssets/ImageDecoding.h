#pragma once

// Picture files to pixels: PNG and JPEG become 8-bit RGBA within size limits, Radiance HDR
// becomes linear float RGB, and 8-bit images get a full box-filtered mip chain. Rows run
// from top to bottom; images are never flipped. Failures come back as one sentence in the
// result and leave nothing allocated. Every function may run on several threads at once.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <span>
#include <vector>

struct FImageLimits
{
	std::uint32_t MaxSide = 8192;
	std::uint64_t MaxBytes = 268435456; // width x height x 4
};

// RGBA, 8 bits per channel, no row padding: Pixels holds Width x Height x 4 bytes.
struct FDecodedImage
{
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	std::vector<std::uint8_t> Pixels;
};

// One level of a mip chain, laid out like FDecodedImage.
struct FImageMip
{
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	std::vector<std::uint8_t> Pixels;
};

// No defaults on purpose: each caller states the largest environment map it can take.
struct FHdrLimits
{
	std::uint32_t MaxWidth = 0;
	std::uint32_t MaxHeight = 0;
};

// RGB, three floats per texel, linear radiance as stored in the file.
struct FHdrImage
{
	std::int32_t Width = 0;
	std::int32_t Height = 0;
	std::vector<float> Texels;
};

// PNG or JPEG bytes to RGBA; grey and RGB files get alpha 255, 16-bit PNGs drop to 8 bits.
TResult<FDecodedImage> DecodeImage(std::span<const std::uint8_t> Bytes, const FImageLimits& Limits);

// Radiance .hdr bytes to float RGB; a file whose pixel data ends early is refused.
TResult<FHdrImage> DecodeHdrImage(std::span<const std::uint8_t> Bytes, const FHdrLimits& Limits);

// Level 0 (a copy) down to 1 x 1 with a 2x2 box filter; with bSrgb the colour channels are
// averaged in linear light, alpha always as stored. Empty when the image is unusable
// (a zero side, or Pixels not exactly Width x Height x 4 bytes).
std::vector<FImageMip> GenerateMipChain(const FDecodedImage& Image, bool bSrgb);

// 1 plus the number of integer halvings of the larger side down to 1; (0, 0) gives 1.
std::uint32_t GetMipCount(std::uint32_t Width, std::uint32_t Height);
