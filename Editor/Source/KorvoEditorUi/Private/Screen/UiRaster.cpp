/*
 * Draws UI draw lists on the CPU into RGBA pictures with 8 bits a channel and encodes them as PNG
 * or JPEG. An export computes the layout, builds a draw list whose texture ids come from
 * FUiCpuResources, rasterizes it in bands of rows on several threads, flattens the result for JPEG
 * and encodes it. The same resources object must serve building and rasterizing, because an id is
 * a position in its texture list. Its picture and font getters fill caches without a lock, so they
 * have to run before the threads start reading textures.
 */
#include "KorvoEditorUi/Screen/UiRaster.h"

#include "KorvoRHI/UiRenderer.h"
#include "KorvoUI/UiFontAtlas.h"
#include "KorvoUI/UiLayout.h"
#include "KorvoUI/UiSystem.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>
#include <thread>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace
{
std::uint8_t ToByte(float Value)
{
	// Written as a negated test so that NaN also ends as 0 instead of reaching the cast. The 0.5
	// below rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
	if (!(Value > 0.0f))
	{
		return 0;
	}
	if (Value > 1.0f)
	{
		return 255;
	}
	return static_cast<std::uint8_t>(Value * 255.0f + 0.5f);
}

glm::vec4 UnpackColor(std::uint32_t Color)
{
	// Red sits in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red.
	return {static_cast<float>(Color & 0xFFu) / 255.0f, static_cast<float>((Color >> 8) & 0xFFu) / 255.0f,
	        static_cast<float>((Color >> 16) & 0xFFu) / 255.0f, static_cast<float>((Color >> 24) & 0xFFu) / 255.0f};
}

std::string FormatFloat(float Value)
{
	char Buffer[32];
	// to_chars gives the shortest text that reads back as the same float (1920 and not
	// 1920.000000) and writes no terminator, so the string is cut at End.
	const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	return Error == std::errc() ? std::string(Buffer, End) : std::string("?");
}

// Free memory as the kernel counts it for new allocations; 0 when it cannot be told.
std::uint64_t GetAvailableMemoryBytes()
{
	std::ifstream MemInfo("/proc/meminfo");
	std::string Key;
	std::uint64_t KiB = 0;
	std::string Unit;
	// Each pass takes a key, a number and a unit. A file that cannot be opened, or a read that
	// fails before the key turns up, ends in 0, which makes ExportUiScreen leave out its memory
	// check.
	while (MemInfo >> Key >> KiB >> Unit)
	{
		if (Key == "MemAvailable:")
		{
			return KiB * 1024u;
		}
	}
	return 0;
}

// One column range per row that holds every covered centre, found from the edge lines with a
// pixel of slack on each side; the exact edge test then decides each pixel inside it.
struct FRowNarrowing
{
	struct FLine
	{
		bool bSloped = false;
		bool bInsideRight = false;
		double AX = 0.0;
		double AY = 0.0;
		double Slope = 0.0; // x per y
	};
	FLine Lines[3];

	explicit FRowNarrowing(const glm::vec2 (&P)[3])
	{
		for (int Edge = 0; Edge < 3; ++Edge)
		{
			const glm::dvec2 A(P[(Edge + 1) % 3]);
			const glm::dvec2 B(P[(Edge + 2) % 3]);
			const glm::dvec2 C(P[Edge]);
			FLine& Line = Lines[Edge];
			// A horizontal edge has no x per y. It keeps bSloped false and Narrow passes over it;
			// the triangle's box already bounds the rows.
			if (B.y == A.y)
			{
				continue;
			}
			Line.Slope = (B.x - A.x) / (B.y - A.y);
			Line.AX = A.x;
			Line.AY = A.y;
			// The inside is the side of the line that the opposite vertex lies on.
			Line.bInsideRight = C.x > A.x + Line.Slope * (C.y - A.y);
			Line.bSloped = std::isfinite(Line.Slope);
		}
	}

	// Only ever raises First and lowers Last. If a line crosses the row at x = 10 with the inside
	// on its right, First becomes floor(9.5) - 1 = 8, although column 10 is the first whose centre
	// lies to the right. The slack absorbs rounding differences between these doubles and the
	// float edge test, which must have the final say.
	void Narrow(float Py, int& First, int& Last) const
	{
		for (const FLine& Line : Lines)
		{
			if (!Line.bSloped)
			{
				continue;
			}
			const double Cross = Line.AX + Line.Slope * (static_cast<double>(Py) - Line.AY);
			if (Line.bInsideRight)
			{
				First = std::max(First, static_cast<int>(std::max(-1.0, std::floor(Cross - 0.5) - 1.0)));
			}
			else
			{
				Last = std::min(Last, static_cast<int>(std::min(1.0e9, std::ceil(Cross - 0.5) + 1.0)));
			}
		}
	}
};

// Texel centres lie at half steps, hence the 0.5 taken off. With a width of 4, U = 0.5 gives Tx =
// 1.5, which mixes texels 1 and 2 in equal parts. Neighbours beyond the border are clamped to the
// edge texel, so the texture does not repeat.
glm::vec4 SampleBilinear(const FUiRasterTexture& Texture, float U, float V)
{
	const float Tx = U * static_cast<float>(Texture.Width) - 0.5f;
	const float Ty = V * static_cast<float>(Texture.Height) - 0.5f;
	const float X0f = std::floor(Tx);
	const float Y0f = std::floor(Ty);
	const float Fx = Tx - X0f;
	const float Fy = Ty - Y0f;
	const auto ClampTo = [](float Value, std::uint32_t Size)
	{
		// Size is unsigned and would wrap at 0; RasterizeBand passes only textures that
		// IsUsableTexture accepted.
		const float Max = static_cast<float>(Size - 1);
		return static_cast<std::size_t>(Value < 0.0f ? 0.0f : (Value > Max ? Max : Value));
	};
	const std::size_t X0 = ClampTo(X0f, Texture.Width);
	const std::size_t X1 = ClampTo(X0f + 1.0f, Texture.Width);
	const std::size_t Y0 = ClampTo(Y0f, Texture.Height);
	const std::size_t Y1 = ClampTo(Y0f + 1.0f, Texture.Height);
	const std::size_t Row = static_cast<std::size_t>(Texture.Width) * 4u;
	const auto Texel = [&](std::size_t X, std::size_t Y)
	{
		const std::uint8_t* T = Texture.Pixels + Y * Row + X * 4u;
		return glm::vec4(T[0], T[1], T[2], T[3]) / 255.0f;
	};
	return (Texel(X1, Y1) * Fx + Texel(X0, Y1) * (1.0f - Fx)) * Fy +
	       (Texel(X1, Y0) * Fx + Texel(X0, Y0) * (1.0f - Fx)) * (1.0f - Fy);
}

// Byte / 255 for every byte, the exact values the blend formula divides out.
struct FByteFloats
{
	float Values[256];
	FByteFloats()
	{
		for (int Byte = 0; Byte < 256; ++Byte)
		{
			Values[Byte] = static_cast<float>(Byte) / 255.0f;
		}
	}
};
// Filled during static initialization and only read afterwards, so the raster threads share it
// without a lock.
const FByteFloats ByteFloats;

// Straight-alpha "over". The arithmetic is the same whichever path a pixel takes, so a pixel
// drawn by a flat triangle and by a shaded one of the same colour come out alike.
inline void BlendPixel(std::uint8_t* Pixel, const glm::vec3& Source, float Alpha)
{
	// Turns away NaN as well. Past this point Alpha is above 0, which keeps Out above 0 for the
	// division below.
	if (!(Alpha > 0.0f))
	{
		return;
	}
	Alpha = std::min(Alpha, 1.0f);
	const float Dest = ByteFloats.Values[Pixel[3]];
	// Colours are stored unweighted, so the weighted sum is divided by Out again. White at alpha
	// 0.5 over opaque black gives Out = 1 and a channel of 0.5, stored as 128. Over a fully
	// transparent pixel Keep is 0 and Out equals Alpha, which gives back the source colour
	// unchanged.
	const float Out = Alpha + Dest * (1.0f - Alpha);
	const float Keep = Dest * (1.0f - Alpha);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		Pixel[Channel] = ToByte((ByteFloats.Values[Pixel[Channel]] * Keep + Source[Channel] * Alpha) / Out);
	}
	Pixel[3] = ToByte(Out);
}

// One colour over many pixels: what depends only on the source is worked out once, and an
// opaque destination (the common case under a screen's background) reuses it whole.
struct FFlatBlend
{
	float Alpha = 0.0f;
	glm::vec3 Weighted{0.0f};
	float OutOverOpaque = 1.0f;
	float KeepOverOpaque = 0.0f;
	std::uint8_t Opaque[4] = {0, 0, 0, 255};
	std::uint8_t OutAlphaOverOpaque = 255;

	explicit FFlatBlend(const glm::vec4& Color)
	{
		Alpha = std::min(Color.a, 1.0f);
		Weighted = glm::vec3(Color) * Alpha;
		// The 1.0f stands in for Dest in BlendPixel's formula. Keep the terms in step with that
		// function, or flat and shaded pixels of one colour will differ.
		KeepOverOpaque = 1.0f * (1.0f - Alpha);
		OutOverOpaque = Alpha + KeepOverOpaque;
		OutAlphaOverOpaque = ToByte(OutOverOpaque);
		for (int Channel = 0; Channel < 3; ++Channel)
		{
			// With a source alpha of 1, Keep is 0 and Out is 1 whatever the destination holds, so
			// these bytes can replace any pixel, not just an opaque one.
			Opaque[Channel] = ToByte((0.0f * 0.0f + Color[Channel] * 1.0f) / 1.0f);
		}
	}

	void Apply(std::uint8_t* Pixel, const glm::vec3& Source) const
	{
		if (!(Alpha > 0.0f))
		{
			return;
		}
		if (Alpha >= 1.0f)
		{
			std::memcpy(Pixel, Opaque, 4);
			return;
		}
		// The stored terms assume a destination alpha of 255; other pixels need the full formula.
		if (Pixel[3] != 255)
		{
			BlendPixel(Pixel, Source, Alpha);
			return;
		}
		for (int Channel = 0; Channel < 3; ++Channel)
		{
			Pixel[Channel] =
			    ToByte((ByteFloats.Values[Pixel[Channel]] * KeepOverOpaque + Weighted[Channel]) / OutOverOpaque);
		}
		Pixel[3] = OutAlphaOverOpaque;
	}
};

struct FClip
{
	// Ranges are half open: the End column and row are not drawn, and First equal to End means
	// nothing is.
	int FirstColumn = 0;
	int EndColumn = 0;
	int FirstRow = 0;
	int EndRow = 0;
};

// Blends one triangle into the image, testing the centre of each candidate pixel against the three
// edges. The candidates come from the triangle's bounding box cut to Clip, which FRowNarrowing
// then tightens row by row. Clip must lie within the image, because pixel addresses are not
// checked again here.
void DrawTriangle(FUiRasterImage& Image, const FClip& Clip, const FUiVertex& V0, const FUiVertex& V1,
                  const FUiVertex& V2, const FUiRasterTexture* Texture)
{
	const glm::vec2 P[3] = {V0.Position, V1.Position, V2.Position};
	// Twice the signed area. Triangles with next to no area, or with a NaN here, are dropped,
	// since the weights below are divided by a sum that comes to about this size.
	const float Area = (P[1].x - P[0].x) * (P[2].y - P[0].y) - (P[2].x - P[0].x) * (P[1].y - P[0].y);
	if (!(std::fabs(Area) > 1e-8f))
	{
		return;
	}
	// Makes the inside positive for both windings, so neither facing is culled.
	const float S = Area > 0.0f ? 1.0f : -1.0f;
	const float MinX = std::min({P[0].x, P[1].x, P[2].x});
	const float MaxX = std::max({P[0].x, P[1].x, P[2].x});
	const float MinY = std::min({P[0].y, P[1].y, P[2].y});
	const float MaxY = std::max({P[0].y, P[1].y, P[2].y});
	// An infinite corner can leave Area infinite, which passes the test above, so the limits are
	// tested on their own before they are turned into columns and rows.
	if (!std::isfinite(MinX) || !std::isfinite(MaxX) || !std::isfinite(MinY) || !std::isfinite(MaxY))
	{
		return;
	}
	const int BoxX0 = std::max(Clip.FirstColumn, static_cast<int>(std::max(-1.0f, std::floor(MinX - 0.5f))));
	const int BoxX1 = std::min(Clip.EndColumn - 1, static_cast<int>(std::min(1.0e9f, std::ceil(MaxX - 0.5f))));
	const int BoxY0 = std::max(Clip.FirstRow, static_cast<int>(std::max(-1.0f, std::floor(MinY - 0.5f))));
	const int BoxY1 = std::min(Clip.EndRow - 1, static_cast<int>(std::min(1.0e9f, std::ceil(MaxY - 0.5f))));
	if (BoxX0 > BoxX1 || BoxY0 > BoxY1)
	{
		return;
	}

	// Edge i runs between the two vertices other than i and weighs vertex i.
	struct FEdge
	{
		glm::vec2 A;
		glm::vec2 D;
		bool bOwnsSamples = false;
	};
	FEdge Edges[3];
	for (int Edge = 0; Edge < 3; ++Edge)
	{
		Edges[Edge].A = P[(Edge + 1) % 3];
		Edges[Edge].D = P[(Edge + 2) % 3] - P[(Edge + 1) % 3];
		// Decides which triangle gets a centre that lies exactly on a shared edge. Once S has
		// evened out the winding, two triangles on opposite sides run along that edge in opposite
		// directions: one sees (0, 8) and owns the samples, the other sees (0, -8) and does not.
		// Without this rule a translucent quad would show its diagonal, blended twice or left out.
		const glm::vec2 Owned = Edges[Edge].D * S;
		Edges[Edge].bOwnsSamples = Owned.y > 0.0f || (Owned.y == 0.0f && Owned.x < 0.0f);
	}
	const FRowNarrowing Narrowing(P);
	const glm::vec4 C[3] = {UnpackColor(V0.Color), UnpackColor(V1.Color), UnpackColor(V2.Color)};
	// With one colour at all corners and no texture, the weights cannot change the result, so such
	// pixels skip the interpolation.
	const bool bFlat = Texture == nullptr && V0.Color == V1.Color && V1.Color == V2.Color;
	const FFlatBlend Flat(C[0]);
	const glm::vec3 FlatSource(C[0]);
	const std::size_t Stride = static_cast<std::size_t>(Image.Width) * 4u;

	for (int Y = BoxY0; Y <= BoxY1; ++Y)
	{
		const float Py = static_cast<float>(Y) + 0.5f;
		int First = BoxX0;
		int Last = BoxX1;
		Narrowing.Narrow(Py, First, Last);
		First = std::max(First, BoxX0);
		Last = std::min(Last, BoxX1);
		std::uint8_t* Row = Image.Pixels.data() + static_cast<std::size_t>(Y) * Stride;
		for (int X = First; X <= Last; ++X)
		{
			const float Px = static_cast<float>(X) + 0.5f;
			float W[3];
			bool bCovered = true;
			// Stops at the first edge that fails and leaves the later weights unset; they are read
			// only when all three edges passed.
			for (int Edge = 0; Edge < 3 && bCovered; ++Edge)
			{
				const FEdge& E = Edges[Edge];
				// The cross product of the edge with the vector from its start to the pixel
				// centre. It is 0 on the edge and grows towards the opposite vertex, which makes
				// it that vertex's weight.
				W[Edge] = S * (E.D.x * (Py - E.A.y) - E.D.y * (Px - E.A.x));
				bCovered = W[Edge] > 0.0f || (W[Edge] == 0.0f && E.bOwnsSamples);
			}
			if (!bCovered)
			{
				continue;
			}
			std::uint8_t* Pixel = Row + static_cast<std::size_t>(X) * 4u;
			if (bFlat)
			{
				Flat.Apply(Pixel, FlatSource);
				continue;
			}
			// Dividing by the actual sum makes the three weights add up to 1 in spite of rounding
			// in each of them.
			const float InverseSum = 1.0f / (W[0] + W[1] + W[2]);
			const float B0 = W[0] * InverseSum;
			const float B1 = W[1] * InverseSum;
			const float B2 = W[2] * InverseSum;
			glm::vec4 Color = C[0] * B0 + C[1] * B1 + C[2] * B2;
			if (Texture != nullptr)
			{
				const glm::vec2 Uv = V0.Uv * B0 + V1.Uv * B1 + V2.Uv * B2;
				// The texture tints by multiplication, alpha included. A font atlas is white with
				// its coverage in alpha, so a glyph takes the vertex colour and fades at its
				// borders.
				Color *= SampleBilinear(*Texture, Uv.x, Uv.y);
			}
			BlendPixel(Pixel, glm::vec3(Color), Color.a);
		}
	}
}

bool IsUsableTexture(const FUiRasterTexture& Texture)
{
	return Texture.Pixels != nullptr && Texture.Width > 0 && Texture.Height > 0;
}
} // namespace

// Either callable may be empty. GetImage then returns a default FUiImageInfo, and GetFont an empty
// reference for a named font that is not cached; the built-in font needs no reader.
FUiCpuResources::FUiCpuResources(FImageLoader InImageLoader, FFileReader InFileReader)
    : ImageLoader(std::move(InImageLoader)), FileReader(std::move(InFileReader))
{
}

// Returns an id counted from 1, as 0 stands for "no texture" in draw commands and reports a
// refusal here. Pixels must hold exactly four bytes per texel: a 2 x 2 texture needs 16, and the
// first one added gets id 1. Ids stay valid only while entries are neither removed nor reordered.
std::uint32_t FUiCpuResources::AddTexture(std::uint32_t Width, std::uint32_t Height, std::vector<std::uint8_t> Pixels)
{
	if (static_cast<std::uint64_t>(Width) * Height * 4u != Pixels.size())
	{
		return 0;
	}
	Textures.push_back({Width, Height, std::move(Pixels)});
	return static_cast<std::uint32_t>(Textures.size());
}

bool FUiCpuResources::GetRasterTexture(std::uint32_t Texture, FUiRasterTexture& OutTexture) const
{
	if (Texture == 0 || Texture > Textures.size())
	{
		return false;
	}
	const FUiRasterImage& Image = Textures[Texture - 1];
	// Hands out a pointer into the stored picture, not a copy, so the view lasts only as long as
	// those pixels do.
	OutTexture = {Image.Width, Image.Height, Image.Pixels.data()};
	return true;
}

FUiImageInfo FUiCpuResources::GetImage(const std::string& Name)
{
	if (const auto Found = Images.find(Name); Found != Images.end())
	{
		return Found->second;
	}
	// The entry is made before loading, so a failure is remembered too: later calls for the same
	// name return the default entry without asking the loader or adding the warning again.
	FUiImageInfo& Entry = Images[Name];
	if (!ImageLoader)
	{
		return Entry;
	}
	TResult<FUiRasterImage> Loaded = ImageLoader(Name);
	if (!Loaded)
	{
		Warnings.push_back("Picture '" + Name + "': " + Loaded.Error);
		return Entry;
	}
	const std::uint32_t Width = Loaded.Value.Width;
	const std::uint32_t Height = Loaded.Value.Height;
	// The sizes are tested here because a 0 x 0 picture without pixels would satisfy AddTexture's
	// byte count and get an id.
	const std::uint32_t Id = Width > 0 && Height > 0 ? AddTexture(Width, Height, std::move(Loaded.Value.Pixels)) : 0;
	if (Id == 0)
	{
		Warnings.push_back("Picture '" + Name + "': it is empty");
		return Entry;
	}
	Entry = {Id, Width, Height};
	return Entry;
}

FUiFontRef FUiCpuResources::GetFont(const std::string& Name, int PixelSize)
{
	// Clamped before the key is built, so requests for sizes 1 and 4 share one atlas and one cache
	// entry.
	const int Size = std::clamp(PixelSize, 4, 256);
	const std::pair<std::string, int> Key(Name, Size);
	if (const auto Found = Fonts.find(Key); Found != Fonts.end())
	{
		return Found->second ? FUiFontRef{Found->second->Atlas.get(), Found->second->Texture} : FUiFontRef{};
	}
	// Marks the font as failed until the end of the method replaces it. Each early return below
	// leaves the mark, and the lookup above then answers with an empty reference, with no second
	// read or warning.
	Fonts[Key] = std::nullopt;
	std::span<const std::uint8_t> Bytes;
	if (Name.empty())
	{
		Bytes = GetUiDefaultFontData();
	}
	else if (const auto File = FontFiles.find(Name); File != FontFiles.end())
	{
		Bytes = File->second;
	}
	else if (FileReader)
	{
		TResult<std::vector<std::uint8_t>> Read = FileReader(Name);
		if (!Read)
		{
			Warnings.push_back("Font '" + Name + "': " + Read.Error);
			return {};
		}
		// The file's bytes are kept by name, so another size of the same font does not read it
		// again. Bytes is only a view into that stored copy.
		Bytes = FontFiles.emplace(Name, std::move(Read.Value)).first->second;
	}
	else
	{
		return {};
	}
	TResult<std::shared_ptr<const FUiFontAtlas>> Atlas = FUiFontAtlas::Create(Bytes, Size);
	if (!Atlas)
	{
		Warnings.push_back("Font '" + (Name.empty() ? std::string("(built-in)") : Name) + "': " + Atlas.Error);
		return {};
	}
	const std::vector<std::uint8_t>& Coverage = Atlas.Value->GetPixels();
	// The rasterizer samples four channels, so the atlas's single coverage channel is spread out
	// as white with coverage in alpha: 128 becomes 255, 255, 255, 128.
	std::vector<std::uint8_t> Rgba(Coverage.size() * 4u, 255);
	for (std::size_t Index = 0; Index < Coverage.size(); ++Index)
	{
		Rgba[Index * 4u + 3u] = Coverage[Index];
	}
	const std::uint32_t Texture = AddTexture(Atlas.Value->GetWidth(), Atlas.Value->GetHeight(), std::move(Rgba));
	if (Texture == 0)
	{
		Warnings.push_back("Font '" + (Name.empty() ? std::string("(built-in)") : Name) +
		                   "': its atlas does not match its size");
		return {};
	}
	// The cached entry keeps the atlas alive, while the returned reference carries only a raw
	// pointer to it. Dropping entries would leave earlier references dangling.
	Fonts[Key] = FFontEntry{Atlas.Value, Texture};
	return {Atlas.Value.get(), Texture};
}

namespace
{
constexpr std::uint32_t RowsPerBand = 64;
constexpr std::uint32_t MaxRasterThreads = 8;

// Draws the whole list, in order, but only into rows FirstRow up to and not including EndRow. A
// command or triangle with bad data is skipped and the rest is still drawn.
void RasterizeBand(const FUiDrawList& List, FUiRasterImage& Image, const IUiRasterSource& Source, int FirstRow,
                   int EndRow)
{
	const std::uint64_t IndexCount = List.Indices.size();
	const std::uint64_t VertexCount = List.Vertices.size();
	for (const FUiDrawCommand& Command : List.Commands)
	{
		FUiRasterTexture Texture;
		if (Command.Texture != 0 && (!Source.GetRasterTexture(Command.Texture, Texture) || !IsUsableTexture(Texture)))
		{
			continue;
		}
		const auto Column = [](float Edge, std::uint32_t Limit)
		{
			// Finds the first column whose centre is at or past the edge. A clip from 2.3 to 5.5
			// gives 2 and 5, so columns 2 to 4 are drawn, and two clips that meet at one edge do
			// not share a column. NaN counts as 0. Rows use the same rule.
			const float Value = std::ceil(Edge - 0.5f);
			return static_cast<int>(std::clamp(std::isnan(Value) ? 0.0f : Value, 0.0f, static_cast<float>(Limit)));
		};
		FClip Clip = {Column(Command.Clip.Min.x, Image.Width), Column(Command.Clip.Max.x, Image.Width),
		              Column(Command.Clip.Min.y, Image.Height), Column(Command.Clip.Max.y, Image.Height)};
		// Cutting the clip to the band is what keeps the threads off each other's pixels.
		Clip.FirstRow = std::max(Clip.FirstRow, FirstRow);
		Clip.EndRow = std::min(Clip.EndRow, EndRow);
		if (Clip.FirstColumn >= Clip.EndColumn || Clip.FirstRow >= Clip.EndRow)
		{
			continue;
		}
		// In 64 bits: a damaged first index near the top of the range must not wrap round.
		if (static_cast<std::uint64_t>(Command.FirstIndex) + Command.IndexCount > IndexCount || Command.IndexCount < 3)
		{
			continue;
		}
		const FUiRasterTexture* Sampled = Command.Texture != 0 ? &Texture : nullptr;
		const std::uint64_t End = static_cast<std::uint64_t>(Command.FirstIndex) + Command.IndexCount;
		// One or two indices left over at the end form no triangle and are ignored: 7 indices draw
		// two.
		for (std::uint64_t Index = Command.FirstIndex; Index + 3 <= End; Index += 3)
		{
			const std::uint32_t I0 = List.Indices[Index];
			const std::uint32_t I1 = List.Indices[Index + 1];
			const std::uint32_t I2 = List.Indices[Index + 2];
			if (I0 >= VertexCount || I1 >= VertexCount || I2 >= VertexCount)
			{
				continue;
			}
			DrawTriangle(Image, Clip, List.Vertices[I0], List.Vertices[I1], List.Vertices[I2], Sampled);
		}
	}
}
} // namespace

// Returns an empty image when a side is 0 or over the limit, when memory for the pixels runs out,
// or when Progress returns false. Source is read from several threads at once, so GetRasterTexture
// must allow that; Progress is called on the calling thread only.
FUiRasterImage RasterizeUiDrawList(const FUiDrawList& List, std::uint32_t Width, std::uint32_t Height,
                                   const glm::vec4& Clear, const IUiRasterSource& Source,
                                   const FUiRasterProgress& Progress)
{
	FUiRasterImage Image;
	if (Width == 0 || Height == 0 || Width > MaxUiRasterSide || Height > MaxUiRasterSide)
	{
		return Image;
	}
	try
	{
		Image.Pixels.resize(static_cast<std::size_t>(Width) * Height * 4u);
	}
	catch (const std::bad_alloc&)
	{
		return FUiRasterImage();
	}
	Image.Width = Width;
	Image.Height = Height;
	const std::uint8_t ClearBytes[4] = {ToByte(Clear.r), ToByte(Clear.g), ToByte(Clear.b), ToByte(Clear.a)};
	for (std::size_t Offset = 0; Offset < Image.Pixels.size(); Offset += 4)
	{
		std::memcpy(Image.Pixels.data() + Offset, ClearBytes, 4);
	}

	// Rounded up so that a short last band counts. A height of 130 gives (130 + 63) / 64 = 3
	// bands: rows 0 to 63, 64 to 127, and 128 to 129.
	const std::uint32_t Bands = (Height + RowsPerBand - 1) / RowsPerBand;
	std::atomic<std::uint32_t> NextBand{0};
	std::atomic<std::uint32_t> BandsDone{0};
	std::atomic<bool> bStop{false};
	const auto Work = [&]()
	{
		// The atomic increment hands each band to exactly one thread. A band taken after a stop
		// stays undrawn, which does no harm because the image is then thrown away.
		for (std::uint32_t Band = NextBand++; Band < Bands && !bStop; Band = NextBand++)
		{
			RasterizeBand(List, Image, Source, static_cast<int>(Band * RowsPerBand),
			              static_cast<int>(std::min(Height, (Band + 1) * RowsPerBand)));
			++BandsDone;
		}
	};
	// Bands of rows are independent (each pixel still sees the commands in list order), so they
	// go to as many threads as help; the calling thread works too and reports progress.
	const std::uint32_t Threads =
	    std::min<std::uint32_t>({std::max(1u, std::thread::hardware_concurrency()), MaxRasterThreads, Bands});
	std::vector<std::thread> Helpers;
	// Counts from 1 because the calling thread is one of Threads. A picture of 40 rows has a
	// single band and starts no helper.
	for (std::uint32_t Helper = 1; Helper < Threads; ++Helper)
	{
		try
		{
			Helpers.emplace_back(Work);
		}
		catch (const std::system_error&)
		{
			break; // fewer threads only make it slower
		}
	}
	for (std::uint32_t Band = NextBand++; Band < Bands && !bStop; Band = NextBand++)
	{
		RasterizeBand(List, Image, Source, static_cast<int>(Band * RowsPerBand),
		              static_cast<int>(std::min(Height, (Band + 1) * RowsPerBand)));
		++BandsDone;
		// BandsDone includes the helpers' bands, so the reported number can jump by more than one
		// between calls.
		if (Progress && !Progress(BandsDone, Bands))
		{
			bStop = true;
		}
	}
	// The helpers hold references to the image, the counters and the list, so they must have ended
	// before this function returns, after a stop as well.
	for (std::thread& Helper : Helpers)
	{
		Helper.join();
	}
	// The helpers may have taken every band before this thread took one, so the last report is
	// the caller's only chance to stop, and its answer counts like the others'.
	if (bStop || (Progress && !Progress(Bands, Bands)))
	{
		return FUiRasterImage();
	}
	return Image;
}

// Lays the picture over an opaque background and returns a copy with every alpha at 255. Pure red
// at alpha 128 over white keeps red at 255 and gets 127 in green and blue, the background's share
// of 1 - 128/255.
FUiRasterImage FlattenUiImage(const FUiRasterImage& Image, const glm::vec3& Background)
{
	FUiRasterImage Flat = Image;
	for (std::size_t Offset = 0; Offset + 4 <= Flat.Pixels.size(); Offset += 4)
	{
		std::uint8_t* Pixel = Flat.Pixels.data() + Offset;
		const float Alpha = static_cast<float>(Pixel[3]) / 255.0f;
		for (int Channel = 0; Channel < 3; ++Channel)
		{
			Pixel[Channel] =
			    ToByte(static_cast<float>(Pixel[Channel]) / 255.0f * Alpha + Background[Channel] * (1.0f - Alpha));
		}
		Pixel[3] = 255;
	}
	return Flat;
}

// Receives the JPEG writer's output piece by piece and appends it in order. Context must be the
// byte vector that EncodeUiImage passes in.
void CollectBytes(void* Context, void* Data, int Size)
{
	if (Size <= 0)
	{
		return;
	}
	auto* Bytes = static_cast<std::vector<std::uint8_t>*>(Context);
	const auto* Begin = static_cast<const std::uint8_t*>(Data);
	Bytes->insert(Bytes->end(), Begin, Begin + Size);
}

TResult<std::vector<std::uint8_t>> EncodeUiImage(const FUiRasterImage& Image, EUiImageFormat Format, int Quality)
{
	using FResult = TResult<std::vector<std::uint8_t>>;
	// The encoders get a bare pointer and trust the sizes, so the pixel count has to match before
	// either is called.
	if (Image.Width < 1 || Image.Width > MaxUiRasterSide || Image.Height < 1 || Image.Height > MaxUiRasterSide ||
	    Image.Pixels.size() != static_cast<std::uint64_t>(Image.Width) * Image.Height * 4u)
	{
		return FResult::Failure("The picture is empty or too large to encode");
	}
	const int Width = static_cast<int>(Image.Width);
	const int Height = static_cast<int>(Image.Height);
	std::vector<std::uint8_t> Bytes;
	try
	{
		if (Format == EUiImageFormat::Png)
		{
			int Length = 0;
			// Returns a block from malloc, or null on failure, in which case Bytes stays empty and
			// is reported as a failure below.
			unsigned char* Block = stbi_write_png_to_mem(Image.Pixels.data(), Width * 4, Width, Height, 4, &Length);
			if (Block != nullptr)
			{
				Bytes.assign(Block, Block + std::max(Length, 0));
				std::free(Block);
			}
		}
		else if (stbi_write_jpg_to_func(CollectBytes, &Bytes, Width, Height, 4, Image.Pixels.data(),
		                                std::clamp(Quality, 1, 100)) == 0)
		{
			// Drops whatever was written before the failure, since an empty Bytes is the sign of
			// failure for both formats.
			Bytes.clear();
		}
	}
	catch (const std::bad_alloc&)
	{
		Bytes.clear();
	}
	if (Bytes.empty())
	{
		return FResult::Failure("The picture could not be encoded");
	}
	return FResult::Success(std::move(Bytes));
}

glm::vec2 GetUiExportSize(const FUiDocument& Document, const FUiExportOptions& Options)
{
	// The scale counts only for documents that scale with the screen. At a scale of 1.5 a 1920 x
	// 1080 reference becomes 2880 x 1620 in that mode and stays 1920 x 1080 in the others.
	const float Scale = Document.ScaleMode == EUiScaleMode::ScaleWithScreen ? Options.Scale : 1.0f;
	return {std::round(Scale * Document.ReferenceSize.x), std::round(Scale * Document.ReferenceSize.y)};
}

TResult<std::vector<std::uint8_t>> ExportUiScreen(const FUiDocument& Document, const FUiExportOptions& Options,
                                                  FUiCpuResources& Resources, const FUiRasterProgress& Progress)
{
	using FResult = TResult<std::vector<std::uint8_t>>;
	// Written as a negated range test so that NaN is refused too. The size test below does the
	// same, and it must come before the casts to unsigned.
	if (!(Options.Scale >= 1.0f && Options.Scale <= 8.0f))
	{
		return FResult::Failure("The scale must be from 1 to 8");
	}
	const glm::vec2 Size = GetUiExportSize(Document, Options);
	const float Max = static_cast<float>(MaxUiRasterSide);
	if (!(Size.x >= 1.0f && Size.x <= Max && Size.y >= 1.0f && Size.y <= Max))
	{
		return FResult::Failure("The picture would be " + FormatFloat(Size.x) + " x " + FormatFloat(Size.y) +
		                        " pixels; the most is " + std::to_string(MaxUiRasterSide));
	}
	const auto Width = static_cast<std::uint32_t>(Size.x);
	const auto Height = static_cast<std::uint32_t>(Size.y);
	// The picture, a flattened copy for JPEG and the PNG writer's filtered rows and compressed
	// output all live at once.
	const std::uint64_t Needed = static_cast<std::uint64_t>(Width) * Height * 4u * 4u;
	const std::uint64_t Available = GetAvailableMemoryBytes();
	const std::string Pixels = std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
	// A 4096 x 4096 picture counts as 256 MiB here. When the free memory is unknown the export
	// goes ahead and relies on the handling of failed allocations.
	if (Available != 0 && Needed > Available)
	{
		return FResult::Failure("A picture of " + Pixels + " needs about " + std::to_string(Needed >> 20) +
		                        " MiB of memory, but only " + std::to_string(Available >> 20) +
		                        " MiB are free; choose a smaller scale");
	}
	try
	{
		const FUiLayout Layout = ComputeUiLayout(Document, Size);
		// Building the list loads the fonts and pictures it needs into Resources, and the
		// rasterizer then looks up their ids in that same object.
		const FUiDrawList List = BuildUiDrawList(Document, Layout, FUiInteraction(), Resources);
		FUiRasterImage Image = RasterizeUiDrawList(List, Width, Height, Options.Background, Resources, Progress);
		if (Image.Pixels.empty())
		{
			// The size was checked above, so an empty image means a lack of memory or a stop, and
			// a stop is possible only when Progress was given.
			return FResult::Failure(Progress ? "The export of the picture was stopped or ran out of memory"
			                                 : "There is not enough memory for a picture of " + Pixels);
		}
		if (Options.Format == EUiImageFormat::Jpeg)
		{
			// JPEG has no alpha channel, so the picture needs an opaque backing: the background's
			// colour, or white if the background is fully transparent.
			const glm::vec3 Under = Options.Background.a > 0.0f ? glm::vec3(Options.Background) : glm::vec3(1.0f);
			Image = FlattenUiImage(Image, Under);
		}
		return EncodeUiImage(Image, Options.Format, Options.Quality);
	}
	catch (const std::bad_alloc&)
	{
		return FResult::Failure("There is not enough memory for a picture of " + Pixels);
	}
}

const char* GetUiImageExtension(EUiImageFormat Format)
{
	return Format == EUiImageFormat::Jpeg ? "jpg" : "png";
}
