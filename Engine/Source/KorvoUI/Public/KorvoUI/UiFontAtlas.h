#pragma once

// A font baked once at one pixel size into a square single-channel atlas, with per-code-point
// metrics, and the UTF-8 text layout that places glyphs from it. Atlases are immutable after
// Create and shared read-only; layout never fails (bad UTF-8 becomes U+FFFD, missing glyphs
// use the fallback).

#include "KorvoCore/Result.h"
#include "KorvoUI/UiDocument.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr int MinUiFontPixelSize = 4;
inline constexpr int MaxUiFontPixelSize = 256;
inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

struct FCodeRange
{
	char32_t First = 0;
	int Count = 0;
};

inline constexpr FCodeRange BakedRanges[] = {
    {U'\u0020', 95}, {U'\u00A0', 96}, {U'\u2013', 2}, {U'\u2018', 6}, {U'\u2022', 1}, {U'\u2026', 1}, {U'\u20AC', 1},
};
inline constexpr std::uint32_t AtlasSizes[] = {256, 512, 1024, 2048};

struct FUiGlyph
{
	float Advance = 0.0f;
	float X0 = 0.0f;
	float Y0 = 0.0f;
	float X1 = 0.0f;
	float Y1 = 0.0f;
	float U0 = 0.0f;
	float V0 = 0.0f;
	float U1 = 0.0f;
	float V1 = 0.0f;

	bool HasPicture() const { return X1 > X0 && Y1 > Y0; }
};

class FUiFontAtlas
{
public:
	// Bakes font 0 of a TrueType or OpenType file; the structural check bounds every read
	// of the table directory before the rasteriser sees the bytes.
	static TResult<std::shared_ptr<const FUiFontAtlas>> Create(std::span<const std::uint8_t> FontBytes, int PixelSize);

	std::uint32_t GetPixelSize() const { return PixelSize; }
	std::uint32_t GetWidth() const { return Width; }
	std::uint32_t GetHeight() const { return Height; }
	const std::vector<std::uint8_t>& GetPixels() const { return Pixels; }
	float GetAscent() const { return Ascent; }
	float GetLineHeight() const { return LineHeight; }
	// Never null; valid as long as the atlas lives.
	const FUiGlyph* GetGlyph(char32_t CodePoint) const;

private:
	FUiFontAtlas() = default;

	std::uint32_t PixelSize = 0;
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	float Ascent = 0.0f;
	float LineHeight = 0.0f;
	std::vector<std::uint8_t> Pixels;
	std::unordered_map<char32_t, FUiGlyph> Glyphs;
	FUiGlyph Fallback;
};

struct FUiPlacedGlyph
{
	const FUiGlyph* Glyph = nullptr;
	// Pen position: x at the glyph origin, y on the baseline, pixels from the box's top-left.
	glm::vec2 Position{0.0f, 0.0f};
};

struct FUiTextLayout
{
	std::vector<FUiPlacedGlyph> Glyphs;
	glm::vec2 Size{0.0f, 0.0f};
	int LineCount = 1;
};

std::vector<char32_t> DecodeUtf8(std::string_view Text);
// Breaks at line feeds and, when wrapping with MaxWidth > 0, between words (or inside a word
// wider than the box); trailing spaces of a line do not count for alignment.
FUiTextLayout LayoutUiText(const FUiFontAtlas& Atlas, std::string_view Text, float MaxWidth, bool bWrap,
                           EUiHAlign Align);
// Sum of the advances of every decoded code point, without line breaking.
float MeasureUiText(const FUiFontAtlas& Atlas, std::string_view Text);
