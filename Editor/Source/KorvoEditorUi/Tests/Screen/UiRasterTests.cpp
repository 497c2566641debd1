/*
 * Checks the CPU rasteriser against masks and colours worked out by hand. The helpers build draw
 * lists out of separate triangles, RasterizeUiDrawList turns them into RGBA bytes with textures
 * looked up in an FUiCpuResources, and PixelAt or Touched reads the result back. Other tests carry
 * such pixels through flattening, encoding and screen export, and decode the files again to
 * compare. The last two cover what the resource object remembers and how drawing in bands agrees
 * with drawing through clips. Texture ids come from AddTexture on one resource object, so a list
 * must be drawn with that same object.
 */
#include "KorvoEditorUi/Screen/UiRaster.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoRHI/UiRenderer.h"
#include "KorvoUI/UiFontAtlas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using FPixel = std::array<int, 4>;

// Rows are stored from the top without padding, four bytes a pixel: X 2, Y 1 in a 4 pixel wide
// image starts at byte 24. Nothing is bounds checked, so callers assert the buffer's size first or
// keep to coordinates they know exist.
FPixel PixelAt(const FUiRasterImage& Image, std::uint32_t X, std::uint32_t Y)
{
	const std::uint8_t* P = Image.Pixels.data() + (static_cast<std::size_t>(Y) * Image.Width + X) * 4u;
	return {P[0], P[1], P[2], P[3]};
}

FUiVertex Vertex(float X, float Y, std::uint32_t Color, float U = 0.0f, float V = 0.0f)
{
	return {{X, Y}, {U, V}, Color};
}

// Appends a triangle of three new vertices as its own command.
void AddTriangle(FUiDrawList& List, FUiVertex A, FUiVertex B, FUiVertex C, std::uint32_t Texture = 0,
                 FUiRect Clip = {{0.0f, 0.0f}, {1.0e6f, 1.0e6f}})
{
	// Taken before the insert, because indices count from the start of the whole list. A second
	// triangle gets Base 3 and the indices 3, 4, 5.
	const auto Base = static_cast<std::uint32_t>(List.Vertices.size());
	List.Vertices.insert(List.Vertices.end(), {A, B, C});
	const auto First = static_cast<std::uint32_t>(List.Indices.size());
	List.Indices.insert(List.Indices.end(), {Base, Base + 1, Base + 2});
	List.Commands.push_back({Texture, Clip, First, 3});
}

// Two triangles over the rectangle, split along the diagonal from Min to Max, wound as asked.
void AddQuad(FUiDrawList& List, glm::vec2 Min, glm::vec2 Max, std::uint32_t Color, bool bClockwiseFirst,
             bool bClockwiseSecond, FUiRect Clip = {{0.0f, 0.0f}, {1.0e6f, 1.0e6f}})
{
	// Y grows downwards, so Min is the top left corner and Max the bottom right.
	const FUiVertex TopLeft = Vertex(Min.x, Min.y, Color);
	const FUiVertex TopRight = Vertex(Max.x, Min.y, Color);
	const FUiVertex BottomRight = Vertex(Max.x, Max.y, Color);
	const FUiVertex BottomLeft = Vertex(Min.x, Max.y, Color);
	// Each half can be wound either way, but both keep the edge from TopLeft to BottomRight, which
	// is the one that must be neither drawn twice nor left open.
	if (bClockwiseFirst)
	{
		AddTriangle(List, TopLeft, TopRight, BottomRight, 0, Clip);
	}
	else
	{
		AddTriangle(List, TopLeft, BottomRight, TopRight, 0, Clip);
	}
	if (bClockwiseSecond)
	{
		AddTriangle(List, TopLeft, BottomRight, BottomLeft, 0, Clip);
	}
	else
	{
		AddTriangle(List, TopLeft, BottomLeft, BottomRight, 0, Clip);
	}
}

// Colours are packed with alpha in the highest byte and red in the lowest, so 0x800000FF is red at
// alpha 128.
constexpr std::uint32_t OpaqueRed = 0xFF0000FFu;
constexpr std::uint32_t HalfRed = 0x800000FFu;
const glm::vec4 Transparent{0.0f, 0.0f, 0.0f, 0.0f};
const glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};

// The pixels of the image whose colour differs from the clear colour, as a bit per pixel.
std::vector<bool> Touched(const FUiRasterImage& Image, FPixel Clear)
{
	// Filled row by row in the same order as RectMask, so that the two vectors can be compared
	// directly.
	std::vector<bool> Mask;
	for (std::uint32_t Y = 0; Y < Image.Height; ++Y)
	{
		for (std::uint32_t X = 0; X < Image.Width; ++X)
		{
			Mask.push_back(PixelAt(Image, X, Y) != Clear);
		}
	}
	return Mask;
}

// X1 and Y1 are exclusive. Equal bounds give a mask with no pixel set, which the cases below use
// for "nothing is drawn".
std::vector<bool> RectMask(std::uint32_t Width, std::uint32_t Height, int X0, int Y0, int X1, int Y1)
{
	std::vector<bool> Mask;
	for (int Y = 0; Y < static_cast<int>(Height); ++Y)
	{
		for (int X = 0; X < static_cast<int>(Width); ++X)
		{
			Mask.push_back(X >= X0 && X < X1 && Y >= Y0 && Y < Y1);
		}
	}
	return Mask;
}

TEST(UiRasterTests, CoverageFollowsPixelCentresAndTheTopLeftRule)
{
	struct FCase
	{
		const char* Label;
		FUiDrawList List;
		std::vector<bool> Expected; // on an 8 x 8 image
	};
	std::vector<FCase> Cases;
	// The two low bits of Winding choose the direction of one triangle each, so 0 to 3 runs
	// through all four combinations. The picture must not depend on them.
	for (int Winding = 0; Winding < 4; ++Winding)
	{
		FCase Case{"half-open square, winding", {}, RectMask(8, 8, 1, 1, 7, 7)};
		AddQuad(Case.List, {0.5f, 0.5f}, {6.5f, 6.5f}, OpaqueRed, Winding & 1, Winding & 2);
		Cases.push_back(std::move(Case));
	}
	{
		// The centre of column 0 lies at x 0.5, and the clip's right edge is exclusive, so a clip
		// that ends exactly there leaves the column out.
		FCase Case{"a clip to x 0.5 covers no column", {}, RectMask(8, 8, 0, 0, 0, 0)};
		AddQuad(Case.List, {0, 0}, {8, 8}, OpaqueRed, true, true, {{0, 0}, {0.5f, 10}});
		Cases.push_back(std::move(Case));
	}
	{
		// Here 0.5 is below 0.6, so column 0 is in, while column 1 with its centre at 1.5 is not.
		// The clip's bottom at 10 is past the image, so all 8 rows remain.
		FCase Case{"a clip to x 0.6 covers column 0", {}, RectMask(8, 8, 0, 0, 1, 8)};
		AddQuad(Case.List, {0, 0}, {8, 8}, OpaqueRed, true, true, {{0, 0}, {0.6f, 10}});
		Cases.push_back(std::move(Case));
	}
	{
		// The three points lie on one diagonal, so the area is zero. Nothing may be drawn even
		// though pixel centres such as (0.5, 0.5) lie exactly on that line.
		FCase Case{"a flat triangle", {}, RectMask(8, 8, 0, 0, 0, 0)};
		AddTriangle(Case.List, Vertex(0, 0, OpaqueRed), Vertex(4, 4, OpaqueRed), Vertex(8, 8, OpaqueRed));
		Cases.push_back(std::move(Case));
	}
	{
		FCase Case{"an index range past the end", {}, RectMask(8, 8, 0, 0, 0, 0)};
		AddQuad(Case.List, {0, 0}, {8, 8}, OpaqueRed, true, true);
		// The list holds 6 indices. The first command asks for far more of them, and its valid
		// leading triangle must not be drawn either.
		Case.List.Commands[0].IndexCount = 4000000000u;
		// Adding the count of 3 to this start wraps to 2 in 32 bits, which looks like a valid end.
		// A range check has to survive that sum.
		Case.List.Commands[1].FirstIndex = 0xFFFFFFFFu;
		Cases.push_back(std::move(Case));
	}
	{
		FCase Case{"a missing texture", {}, RectMask(8, 8, 0, 0, 0, 0)};
		// The resources below hand out the ids 1 to 4, so 5 is the first one without a texture.
		// The command is dropped instead of being drawn in its plain vertex colour.
		AddTriangle(Case.List, Vertex(0, 0, OpaqueRed), Vertex(8, 0, OpaqueRed), Vertex(0, 8, OpaqueRed), 5);
		Cases.push_back(std::move(Case));
	}
	{
		FCase Case{"a vertex index past the end", {}, RectMask(8, 8, 0, 0, 0, 0)};
		AddTriangle(Case.List, Vertex(0, 0, OpaqueRed), Vertex(8, 0, OpaqueRed), Vertex(0, 8, OpaqueRed));
		// Three vertices allow the indices 0 to 2, so 3 is the first bad one.
		Case.List.Indices[2] = 3;
		Cases.push_back(std::move(Case));
	}
	FUiCpuResources Resources({}, {});
	for (int Texture = 0; Texture < 4; ++Texture)
	{
		// Ids count up from 1. Zero stays free to mean no texture, and commands with texture 0
		// draw in their vertex colour.
		ASSERT_EQ(Resources.AddTexture(1, 1, {255, 255, 255, 255}), static_cast<std::uint32_t>(Texture + 1));
	}
	for (const FCase& Case : Cases)
	{
		const FUiRasterImage Image = RasterizeUiDrawList(Case.List, 8, 8, Transparent, Resources);
		// An assertion, since Touched reads the pixels without checking the buffer.
		ASSERT_EQ(Image.Pixels.size(), 8u * 8u * 4u) << Case.Label;
		EXPECT_EQ(Touched(Image, {0, 0, 0, 0}), Case.Expected) << Case.Label;
	}
}

// The diagonal of a 4 x 4 square runs through the centres of the pixels (0,0), (1,1), (2,2) and
// (3,3), so both triangles touch them and exactly one may draw them. A translucent colour makes a
// second blend visible.
TEST(UiRasterTests, ASharedEdgeBlendsEveryPixelOnce)
{
	for (int Winding = 0; Winding < 4; ++Winding)
	{
		FUiDrawList List;
		AddQuad(List, {0, 0}, {4, 4}, HalfRed, Winding & 1, Winding & 2);
		const FUiRasterImage Image = RasterizeUiDrawList(List, 4, 4, White, FUiCpuResources({}, {}));
		for (std::uint32_t Y = 0; Y < 4; ++Y)
		{
			for (std::uint32_t X = 0; X < 4; ++X)
			{
				// At alpha 128, white's green and blue fall to 255 * (1 - 128/255) = 127. A pixel
				// blended twice would show about 63, and one that was skipped would still be 255.
				EXPECT_EQ(PixelAt(Image, X, Y), (FPixel{255, 127, 127, 255})) << Winding << ": " << X << "," << Y;
			}
		}
	}
	FUiDrawList List;
	AddQuad(List, {0, 0}, {4, 4}, HalfRed, true, true);
	const FUiRasterImage OverNothing = RasterizeUiDrawList(List, 4, 4, Transparent, FUiCpuResources({}, {}));
	// Colour is kept unmultiplied by alpha: red stays 255 over a transparent clear, where
	// premultiplied output would hold 128.
	EXPECT_EQ(PixelAt(OverNothing, 2, 1), (FPixel{255, 0, 0, 128}));
}

TEST(UiRasterTests, TexturesAreSampledBilinearlyAndClampedToTheEdge)
{
	FUiCpuResources Resources({}, {});
	// 2 x 2: red, green / blue, white.
	const std::uint32_t Id =
	    Resources.AddTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
	// A 2 x 2 texture needs 16 bytes, so 15 is one short. The returned 0 is the id that means no
	// texture.
	EXPECT_EQ(Resources.AddTexture(2, 2, std::vector<std::uint8_t>(15)), 0u) << "a short texture is refused";
	struct FCase
	{
		glm::vec2 Uv;
		FPixel Expected;
		int Tolerance = 0; // a blend that lands on a half rounds either way in floats
	};
	// Texel centres lie at 0.25 and 0.75, so the corners 0 and 1 fall outside them and must repeat
	// the nearest texel; wrapping round would mix in the opposite side. At (0.5, 0.5) the four
	// texels weigh the same, which gives (255 + 0 + 0 + 255) / 4 = 127.5 for red, hence the
	// tolerance of 1.
	const FCase Cases[] = {
	    {{0.0f, 0.0f}, {255, 0, 0, 255}},
	    {{1.0f, 1.0f}, {255, 255, 255, 255}},
	    {{1.0f, 0.0f}, {0, 255, 0, 255}},
	    {{0.5f, 0.5f}, {128, 128, 128, 255}, 1},
	};
	for (const FCase& Case : Cases)
	{
		FUiDrawList List;
		// The triangle covers the whole 2 x 2 image, and its corners share one UV, so
		// interpolation yields that exact sample point at any pixel. White vertices leave the
		// texel's colour unchanged.
		AddTriangle(List, Vertex(-10, -10, 0xFFFFFFFFu, Case.Uv.x, Case.Uv.y),
		            Vertex(30, -10, 0xFFFFFFFFu, Case.Uv.x, Case.Uv.y),
		            Vertex(-10, 30, 0xFFFFFFFFu, Case.Uv.x, Case.Uv.y), Id);
		const FUiRasterImage Image = RasterizeUiDrawList(List, 2, 2, Transparent, Resources);
		for (int Channel = 0; Channel < 4; ++Channel)
		{
			EXPECT_NEAR(PixelAt(Image, 0, 0)[Channel], Case.Expected[Channel], Case.Tolerance)
			    << Case.Uv.x << "," << Case.Uv.y << " channel " << Channel;
		}
	}
}

TEST(UiRasterTests, FlatteningAndEncodingKeepSizeAlphaAndBackground)
{
	FUiDrawList List;
	// Covers columns 0 and 1 of a 4 pixel wide image, so the picture has an opaque half and a
	// fully transparent half for the checks below.
	AddQuad(List, {0, 0}, {2, 4}, OpaqueRed, true, true);
	const FUiRasterImage Image = RasterizeUiDrawList(List, 4, 4, Transparent, FUiCpuResources({}, {}));

	const TResult<std::vector<std::uint8_t>> Png = EncodeUiImage(Image, EUiImageFormat::Png, 0);
	ASSERT_TRUE(Png) << Png.Error;
	const TResult<FDecodedImage> Decoded = DecodeImage(Png.Value, FImageLimits());
	ASSERT_TRUE(Decoded) << Decoded.Error;
	EXPECT_EQ(Decoded.Value.Width, 4u);
	EXPECT_EQ(Decoded.Value.Height, 4u);
	EXPECT_EQ(Decoded.Value.Pixels, Image.Pixels) << "PNG keeps every byte, alpha included";

	// An opaque pixel keeps its colour and a transparent one takes the whole background: 0.2, 0.4
	// and 0.6 times 255 are 51, 102 and 153. Alpha ends at 255 in both.
	const FUiRasterImage Flat = FlattenUiImage(Image, {0.2f, 0.4f, 0.6f});
	EXPECT_EQ(PixelAt(Flat, 0, 0), (FPixel{255, 0, 0, 255}));
	EXPECT_EQ(PixelAt(Flat, 3, 3), (FPixel{51, 102, 153, 255}));

	EXPECT_EQ(EncodeUiImage(FUiRasterImage(), EUiImageFormat::Png, 0).Error,
	          "The picture is empty or too large to encode");
	// Width and height still say 4 x 4 while the buffer has 63 bytes instead of 64. The encoder
	// must compare the two before it reads, and it reports this like an empty picture.
	FUiRasterImage Short = Image;
	Short.Pixels.pop_back();
	EXPECT_EQ(EncodeUiImage(Short, EUiImageFormat::Jpeg, 90).Error, "The picture is empty or too large to encode");
	// JPEG quality is clamped to 1 to 100, so 0 encodes as 1 and 250 as 100.
	EXPECT_EQ(EncodeUiImage(Image, EUiImageFormat::Jpeg, 0).Value, EncodeUiImage(Image, EUiImageFormat::Jpeg, 1).Value);
	EXPECT_EQ(EncodeUiImage(Image, EUiImageFormat::Jpeg, 250).Value,
	          EncodeUiImage(Image, EUiImageFormat::Jpeg, 100).Value);
	EXPECT_STREQ(GetUiImageExtension(EUiImageFormat::Png), "png");
	EXPECT_STREQ(GetUiImageExtension(EUiImageFormat::Jpeg), "jpg");
	// A side of zero or one above the maximum yields an image without pixels, so callers test
	// Pixels.empty() for failure.
	EXPECT_TRUE(RasterizeUiDrawList(List, 0, 4, White, FUiCpuResources({}, {})).Pixels.empty());
	EXPECT_TRUE(RasterizeUiDrawList(List, MaxUiRasterSide + 1, 4, White, FUiCpuResources({}, {})).Pixels.empty());
}

FUiDocument SmallScreen(EUiScaleMode Mode, glm::vec2 Size)
{
	FUiDocument Document = MakeUiDocument("Small");
	Document.ScaleMode = Mode;
	Document.ReferenceSize = Size;
	// A fully transparent root lets the export's background show through, which is what the pixel
	// checks read.
	Document.Root.Color = {0.0f, 0.0f, 0.0f, 0.0f};
	return Document;
}

TEST(UiRasterTests, ExportChecksScaleAndSizeAndFlattensJpeg)
{
	FUiCpuResources Resources({}, {});
	const FUiDocument Wide = SmallScreen(EUiScaleMode::ScaleWithScreen, {4096, 2048});
	// One value below the range, one above it, and NaN, which compares false with both ends and so
	// slips past a check written as "below 1 or above 8".
	for (float Scale : {0.5f, 9.0f, std::nanf("")})
	{
		EXPECT_EQ(ExportUiScreen(Wide, {Scale, White, EUiImageFormat::Png, 90}, Resources).Error,
		          "The scale must be from 1 to 8");
	}
	// Scale 8 is itself allowed, so the size check is reached: 4096 * 8 = 32768 is too wide, while
	// 2048 * 8 = 16384 just meets the limit.
	EXPECT_EQ(ExportUiScreen(Wide, {8.0f, White, EUiImageFormat::Png, 90}, Resources).Error,
	          "The picture would be 32768 x 16384 pixels; the most is 16384");
	// A constant pixel size ignores the scale: 4 does not turn 1920 x 1080 into 7680 x 4320.
	EXPECT_EQ(GetUiExportSize(SmallScreen(EUiScaleMode::ConstantPixelSize, {1920, 1080}), {4.0f}),
	          glm::vec2(1920, 1080));

	struct FCase
	{
		const char* Label;
		glm::vec4 Background;
		EUiImageFormat Format;
		FPixel Expected;
	};
	const FCase Cases[] = {
	    {"transparent PNG", Transparent, EUiImageFormat::Png, {0, 0, 0, 0}},
	    {"JPEG on no background is white", Transparent, EUiImageFormat::Jpeg, {255, 255, 255, 255}},
	    {"JPEG on a colour", {0.2f, 0.4f, 0.6f, 1.0f}, EUiImageFormat::Jpeg, {51, 102, 153, 255}},
	};
	for (const FCase& Case : Cases)
	{
		// A 30 x 20 reference size at scale 2 must come out as 60 x 40 pixels.
		const TResult<std::vector<std::uint8_t>> File = ExportUiScreen(
		    SmallScreen(EUiScaleMode::ScaleWithScreen, {30, 20}), {2.0f, Case.Background, Case.Format, 100}, Resources);
		ASSERT_TRUE(File) << Case.Label << ": " << File.Error;
		const TResult<FDecodedImage> Decoded = DecodeImage(File.Value, FImageLimits());
		ASSERT_TRUE(Decoded) << Case.Label;
		EXPECT_EQ(Decoded.Value.Width, 60u) << Case.Label;
		EXPECT_EQ(Decoded.Value.Height, 40u) << Case.Label;
		// Wrapped as a raster image so that PixelAt can read it. The pixel at (30, 20) is in the
		// middle of the picture.
		FUiRasterImage Picture{Decoded.Value.Width, Decoded.Value.Height, Decoded.Value.Pixels};
		const FPixel Got = PixelAt(Picture, 30, 20);
		for (int Channel = 0; Channel < 4; ++Channel)
		{
			// JPEG loses a little even at quality 100, so the channels may be off by 2.
			EXPECT_NEAR(Got[Channel], Case.Expected[Channel], 2) << Case.Label << " channel " << Channel;
		}
	}
}

TEST(UiRasterTests, ResourcesRememberFailuresAndReadEachFontOnce)
{
	// Both loaders write to these locals through references, so they are declared before Resources
	// and outlive it.
	int ImageCalls = 0;
	std::vector<std::string> FontReads;
	// The built-in font's bytes stand in for a good font file, so the test needs none on disk.
	const std::vector<std::uint8_t> BuiltIn(GetUiDefaultFontData().begin(), GetUiDefaultFontData().end());
	FUiCpuResources Resources(
	    [&](const std::string& Name)
	    {
		    ++ImageCalls;
		    if (Name == "empty.png")
		    {
			    // Loading succeeds but there are no pixels for the stated 2 x 2. This must count
			    // as a failure with its own warning.
			    return TResult<FUiRasterImage>::Success({2, 2, {}});
		    }
		    return TResult<FUiRasterImage>::Failure("Cannot read it");
	    },
	    [&](const std::string& Name)
	    {
		    FontReads.push_back(Name);
		    if (Name == "Fonts/Good.ttf")
		    {
			    return TResult<std::vector<std::uint8_t>>::Success(BuiltIn);
		    }
		    if (Name == "Fonts/Bad.ttf")
		    {
			    return TResult<std::vector<std::uint8_t>>::Success({1, 2, 3});
		    }
		    return TResult<std::vector<std::uint8_t>>::Failure("No such file");
	    });
	for (int Use = 0; Use < 3; ++Use)
	{
		EXPECT_EQ(Resources.GetImage("missing.png").Texture, 0u);
	}
	EXPECT_EQ(Resources.GetImage("empty.png").Texture, 0u);
	// Four requests cause two loads, one for each name: a failed picture is remembered and not
	// tried again.
	EXPECT_EQ(ImageCalls, 2);

	// The file's bytes are shared between sizes, but each of these two sizes has its own atlas and
	// texture.
	const FUiFontRef Small = Resources.GetFont("Fonts/Good.ttf", 12);
	const FUiFontRef Large = Resources.GetFont("Fonts/Good.ttf", 20);
	ASSERT_NE(Small.Atlas, nullptr);
	ASSERT_NE(Large.Atlas, nullptr);
	EXPECT_NE(Small.Texture, Large.Texture);
	// Pixel sizes are clamped to 4 to 256. The clamped size picks the atlas, which is why 2 and 4
	// share one below.
	EXPECT_EQ(Resources.GetFont("Fonts/Good.ttf", 2).Atlas->GetPixelSize(), 4u);
	EXPECT_EQ(Resources.GetFont("Fonts/Good.ttf", 300).Atlas->GetPixelSize(), 256u);
	EXPECT_EQ(Resources.GetFont("Fonts/Good.ttf", 4).Atlas, Resources.GetFont("Fonts/Good.ttf", 2).Atlas);
	// Must stay ahead of the requests for the Gone and Bad fonts, whose reads would add to this
	// list.
	EXPECT_EQ(FontReads, std::vector<std::string>{"Fonts/Good.ttf"}) << "one file read for every size";
	EXPECT_NE(Resources.GetFont("", 16).Atlas, nullptr) << "an empty name is the built-in font";
	EXPECT_EQ(Resources.GetFont("Fonts/Gone.ttf", 16).Atlas, nullptr);
	// Asked for twice on purpose: the count of warnings at the end shows that the second failure
	// is silent.
	EXPECT_EQ(Resources.GetFont("Fonts/Gone.ttf", 16).Atlas, nullptr);
	// This file is read without trouble, but its three bytes are not a font, so the failure comes
	// from parsing.
	EXPECT_EQ(Resources.GetFont("Fonts/Bad.ttf", 16).Atlas, nullptr);

	FUiRasterTexture View;
	EXPECT_TRUE(Resources.GetRasterTexture(Small.Texture, View));
	EXPECT_EQ(View.Width, Small.Atlas->GetWidth());
	EXPECT_EQ(View.Pixels[0], 255) << "atlas textures are white with coverage in alpha";
	EXPECT_FALSE(Resources.GetRasterTexture(0, View));
	EXPECT_FALSE(Resources.GetRasterTexture(1000, View));

	// One warning for each failing name, in the order of the first failures, however often the
	// name was asked for.
	ASSERT_EQ(Resources.Warnings.size(), 4u);
	EXPECT_EQ(Resources.Warnings[0], "Picture 'missing.png': Cannot read it");
	EXPECT_EQ(Resources.Warnings[1], "Picture 'empty.png': it is empty");
	EXPECT_EQ(Resources.Warnings[2], "Font 'Fonts/Gone.ttf': No such file");
	// Tests for a prefix, so the wording of the font parser's own error is left open.
	EXPECT_EQ(Resources.Warnings[3].rfind("Font 'Fonts/Bad.ttf': ", 0), 0u) << Resources.Warnings[3];
}
TEST(UiRasterTests, BandsGiveTheSamePictureAndProgressCanStopThem)
{
	// Tall enough for many bands of rows; triangles cross band borders at odd angles.
	FUiDrawList List;
	for (int Index = 0; Index < 40; ++Index)
	{
		// Moves the corners by fractions of a pixel, up to 284.7 for the last triangle, so the
		// edges differ in slope. Most colours are translucent, so a row drawn twice or in the
		// wrong order would change the bytes.
		const float Offset = static_cast<float>(Index) * 7.3f;
		AddTriangle(List, Vertex(Offset, 0.0f, 0x80FF8040u + static_cast<std::uint32_t>(Index)),
		            Vertex(300.0f - Offset, 130.0f + Offset, 0x4020A0FFu), Vertex(20.0f, 700.0f - Offset, 0xFF00FF00u));
	}
	FUiCpuResources Resources({}, {});
	std::vector<std::uint32_t> Reports;
	// The callback gets the bands done and their total, and returns true to go on. It fills a
	// plain vector, so it counts on being called by one thread at a time.
	const FUiRasterImage Banded = RasterizeUiDrawList(List, 320, 700, White, Resources,
	                                                  [&](std::uint32_t Done, std::uint32_t Total)
	                                                  {
		                                                  Reports.push_back(Done);
		                                                  EXPECT_EQ(Total, 11u);
		                                                  return true;
	                                                  });
	ASSERT_FALSE(Reports.empty());
	EXPECT_EQ(Reports.back(), 11u);
	// The same triangles, one row band at a time through the clip rectangle, must agree.
	FUiDrawList Rows = List;
	FUiRasterImage Expected{320, 700, {}};
	for (int Row = 0; Row < 700; Row += 100)
	{
		for (FUiDrawCommand& Command : Rows.Commands)
		{
			Command.Clip = {{0.0f, static_cast<float>(Row)}, {320.0f, static_cast<float>(Row + 100)}};
		}
		const FUiRasterImage Part = RasterizeUiDrawList(Rows, 320, 700, White, Resources);
		// Keeps the 100 rows inside the clip and drops the rest. A row is 320 * 4 = 1280 bytes, so
		// the slice for Row 100 starts at byte 128000. The slices join up because 700 is a
		// multiple of 100.
		Expected.Pixels.insert(Expected.Pixels.end(), Part.Pixels.begin() + Row * 320 * 4,
		                       Part.Pixels.begin() + (Row + 100) * 320 * 4);
	}
	EXPECT_EQ(Banded.Pixels, Expected.Pixels);

	// Returning false abandons the picture: the result has no pixels at all, not the bands
	// finished so far.
	const FUiRasterImage Stopped =
	    RasterizeUiDrawList(List, 320, 700, White, Resources, [](std::uint32_t, std::uint32_t) { return false; });
	EXPECT_TRUE(Stopped.Pixels.empty());
}
} // namespace
