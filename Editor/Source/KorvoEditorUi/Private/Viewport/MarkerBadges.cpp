#include "KorvoEditorUi/Viewport/MarkerBadges.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr int PixelsPerUnit = 2;
constexpr int PictureSide = int(MarkerBadgeUnits) * PixelsPerUnit;
constexpr ImWchar FirstBadgeCode = 0xE000;
constexpr int KindCount = 8;
static_assert(static_cast<int>(EEditorMarkerKind::ReflectionProbe) + 1 == KindCount, "a picture per kind");
constexpr ImWchar LineStripCode = FirstBadgeCode + KindCount;

// ImGui draws a line of width W as a full core W - 1 pixels wide between fringes one pixel wide
// whose alpha falls to nothing. The strip's texels stand half a pixel apart across the line, from
// the outer edge of one fringe to that of the other: alpha 0, 1/2, 1, 1, 1/2, 0, and linear
// filtering between their centres gives the fringes' fall exactly. Three rows, so the middle one
// is sampled alone.
constexpr float LineFringe = 1.0f;
constexpr float LineReach = MarkerLineThickness * 0.5f + LineFringe * 0.5f;
constexpr float LineTexelPixels = 0.5f;
constexpr std::array<std::uint8_t, 6> LineStripAlpha = {0, 128, 255, 255, 128, 0};
static_assert((LineStripAlpha.size() - 1) * LineTexelPixels == 2.0f * LineReach, "the strip spans the line");
constexpr int LineStripRows = 3;

// Premultiplied colour, 0..1.
struct FPixel
{
	float R = 0.0f;
	float G = 0.0f;
	float B = 0.0f;
	float A = 0.0f;
};

FPixel Unpack(ImU32 Color)
{
	const float A = float((Color >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
	return {float((Color >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f * A,
	        float((Color >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f * A,
	        float((Color >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f * A, A};
}

float EdgeOf(const ImVec2& A, const ImVec2& B, float X, float Y)
{
	return (B.x - A.x) * (Y - A.y) - (B.y - A.y) * (X - A.x);
}

// Blends the draw list's triangles over Pixels (Side x Side, premultiplied) as the GPU would
// with ImGui's blending, sampling each pixel at its centre. The shapes only use the atlas's
// white pixel, so vertex colours alone give the picture; their anti-aliased fringes are there.
void Rasterize(const ImDrawList& List, std::vector<FPixel>& Pixels, int Side)
{
	for (int Index = 0; Index + 2 < List.IdxBuffer.Size; Index += 3)
	{
		const ImDrawVert& V0 = List.VtxBuffer[List.IdxBuffer[Index]];
		const ImDrawVert& V1 = List.VtxBuffer[List.IdxBuffer[Index + 1]];
		const ImDrawVert& V2 = List.VtxBuffer[List.IdxBuffer[Index + 2]];
		const float Area = EdgeOf(V0.pos, V1.pos, V2.pos.x, V2.pos.y);
		if (std::abs(Area) < 1e-12f)
		{
			continue;
		}
		const int MinX = std::max(0, int(std::floor(std::min({V0.pos.x, V1.pos.x, V2.pos.x}))));
		const int MinY = std::max(0, int(std::floor(std::min({V0.pos.y, V1.pos.y, V2.pos.y}))));
		const int MaxX = std::min(Side - 1, int(std::ceil(std::max({V0.pos.x, V1.pos.x, V2.pos.x}))));
		const int MaxY = std::min(Side - 1, int(std::ceil(std::max({V0.pos.y, V1.pos.y, V2.pos.y}))));
		const FPixel C0 = Unpack(V0.col);
		const FPixel C1 = Unpack(V1.col);
		const FPixel C2 = Unpack(V2.col);
		for (int Y = MinY; Y <= MaxY; ++Y)
		{
			for (int X = MinX; X <= MaxX; ++X)
			{
				const float Px = float(X) + 0.5f;
				const float Py = float(Y) + 0.5f;
				const float W0 = EdgeOf(V1.pos, V2.pos, Px, Py) / Area;
				const float W1 = EdgeOf(V2.pos, V0.pos, Px, Py) / Area;
				const float W2 = 1.0f - W0 - W1;
				if (W0 < 0.0f || W1 < 0.0f || W2 < 0.0f)
				{
					continue;
				}
				const FPixel Source = {C0.R * W0 + C1.R * W1 + C2.R * W2, C0.G * W0 + C1.G * W1 + C2.G * W2,
				                       C0.B * W0 + C1.B * W1 + C2.B * W2, C0.A * W0 + C1.A * W1 + C2.A * W2};
				FPixel& Target = Pixels[std::size_t(Y) * std::size_t(Side) + std::size_t(X)];
				const float Keep = 1.0f - Source.A;
				Target = {Source.R + Target.R * Keep, Source.G + Target.G * Keep, Source.B + Target.B * Keep,
				          Source.A + Target.A * Keep};
			}
		}
	}
}

std::uint8_t ToByte(float Value)
{
	return std::uint8_t(std::lround(std::clamp(Value, 0.0f, 1.0f) * 255.0f));
}

// Paints Kind's badge into the atlas's pixels (RGBA, straight alpha) at the rectangle's place.
void PaintBadge(const ImFontAtlas& Atlas, EEditorMarkerKind Kind, const ImFontAtlasCustomRect& Rect,
                unsigned char* AtlasPixels, int AtlasWidth)
{
	ImDrawListSharedData Shared;
	Shared.SetCircleTessellationMaxError(ImGui::GetStyle().CircleTessellationMaxError);
	Shared.TexUvWhitePixel = Atlas.TexUvWhitePixel;
	Shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
	ImDrawList List(&Shared);
	List._ResetForNewFrame();
	List.PushClipRect(ImVec2(0.0f, 0.0f), ImVec2(float(PictureSide), float(PictureSide)));
	List.PushTextureID(Atlas.TexID);
	DrawMarkerBadge(&List, Kind, ImVec2(float(PictureSide) * 0.5f, float(PictureSide) * 0.5f), float(PixelsPerUnit),
	                false);
	std::vector<FPixel> Pixels(std::size_t(PictureSide) * std::size_t(PictureSide));
	Rasterize(List, Pixels, PictureSide);
	for (int Y = 0; Y < PictureSide; ++Y)
	{
		for (int X = 0; X < PictureSide; ++X)
		{
			const FPixel& Pixel = Pixels[std::size_t(Y) * std::size_t(PictureSide) + std::size_t(X)];
			const float Alpha = Pixel.A > 0.0f ? Pixel.A : 1.0f;
			unsigned char* Out =
			    AtlasPixels + (std::size_t(Rect.Y + Y) * std::size_t(AtlasWidth) + std::size_t(Rect.X + X)) * 4;
			Out[0] = ToByte(Pixel.R / Alpha);
			Out[1] = ToByte(Pixel.G / Alpha);
			Out[2] = ToByte(Pixel.B / Alpha);
			Out[3] = ToByte(Pixel.A);
		}
	}
}
} // namespace

bool AddMarkerBadges(ImFontAtlas& Atlas)
{
	if (Atlas.Fonts.empty())
	{
		Atlas.AddFontDefault();
	}
	std::array<int, KindCount> Rects{};
	for (int Kind = 0; Kind < KindCount; ++Kind)
	{
		Rects[std::size_t(Kind)] = Atlas.AddCustomRectFontGlyph(Atlas.Fonts[0], ImWchar(FirstBadgeCode + Kind),
		                                                        PictureSide, PictureSide, 0.0f);
	}
	const int StripRect =
	    Atlas.AddCustomRectFontGlyph(Atlas.Fonts[0], LineStripCode, int(LineStripAlpha.size()), LineStripRows, 0.0f);
	unsigned char* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	Atlas.GetTexDataAsRGBA32(&Pixels, &Width, &Height);
	if (Pixels == nullptr)
	{
		return false;
	}
	for (int Kind = 0; Kind < KindCount; ++Kind)
	{
		PaintBadge(Atlas, static_cast<EEditorMarkerKind>(Kind), *Atlas.GetCustomRectByIndex(Rects[std::size_t(Kind)]),
		           Pixels, Width);
	}
	const ImFontAtlasCustomRect& Strip = *Atlas.GetCustomRectByIndex(StripRect);
	for (int Row = 0; Row < LineStripRows; ++Row)
	{
		for (std::size_t Column = 0; Column < LineStripAlpha.size(); ++Column)
		{
			unsigned char* Out =
			    Pixels + (std::size_t(Strip.Y + Row) * std::size_t(Width) + std::size_t(Strip.X) + Column) * 4;
			Out[0] = Out[1] = Out[2] = 255;
			Out[3] = LineStripAlpha[Column];
		}
	}
	return true;
}

const ImFontGlyph* FindMarkerBadge(EEditorMarkerKind Kind)
{
	const ImFontAtlas* Atlas = ImGui::GetIO().Fonts;
	if (Atlas == nullptr || Atlas->Fonts.empty() || !Atlas->IsBuilt())
	{
		return nullptr;
	}
	return Atlas->Fonts[0]->FindGlyphNoFallback(ImWchar(FirstBadgeCode + static_cast<int>(Kind)));
}

void DrawMarkerLine(ImDrawList* List, const ImVec2& A, const ImVec2& B, ImU32 Color)
{
	const ImFontAtlas* Atlas = ImGui::GetIO().Fonts;
	const ImFontGlyph* Strip = Atlas != nullptr && !Atlas->Fonts.empty() && Atlas->IsBuilt()
	                               ? Atlas->Fonts[0]->FindGlyphNoFallback(LineStripCode)
	                               : nullptr;
	if (Strip == nullptr)
	{
		List->AddLine(A, B, Color, MarkerLineThickness);
		return;
	}
	if ((Color & IM_COL32_A_MASK) == 0)
	{
		return;
	}
	// Where ImGui's line stands: half a pixel down and right, its normal the unit turn of its way
	// (none for a line of no length, which then covers nothing).
	const ImVec2 From(A.x + 0.5f, A.y + 0.5f);
	const ImVec2 To(B.x + 0.5f, B.y + 0.5f);
	const float Length = std::sqrt((To.x - From.x) * (To.x - From.x) + (To.y - From.y) * (To.y - From.y));
	const ImVec2 Normal = Length > 0.0f ? ImVec2((To.y - From.y) / Length * LineReach,
	                                             -(To.x - From.x) / Length * LineReach)
	                                    : ImVec2(0.0f, 0.0f);
	// The strip's first and last texel centres lie on the line's outer edges.
	const float Texels = float(LineStripAlpha.size());
	const float Row = (Strip->V0 + Strip->V1) * 0.5f;
	const ImVec2 Outer(Strip->U0 + (Strip->U1 - Strip->U0) * 0.5f / Texels, Row);
	const ImVec2 Other(Strip->U1 - (Strip->U1 - Strip->U0) * 0.5f / Texels, Row);
	List->PushTextureID(Atlas->TexID);
	List->PrimReserve(6, 4);
	List->PrimQuadUV(ImVec2(From.x + Normal.x, From.y + Normal.y), ImVec2(To.x + Normal.x, To.y + Normal.y),
	                 ImVec2(To.x - Normal.x, To.y - Normal.y), ImVec2(From.x - Normal.x, From.y - Normal.y), Outer,
	                 Outer, Other, Other, Color);
	List->PopTextureID();
}
