/*
 * Checks the application icon from its embedded PNG bytes up to the property the X server holds
 * for a real window. The plain tests need no window and look at the table and the decoder, while
 * the fixture tests create a window and read its icon back through Xlib. Both groups share a
 * helper that builds a table with one damaged entry. Captured log lines show which steps report a
 * problem and which stay silent.
 */
#include "KorvoPlatform/ApplicationIcon.h"

#include "ApplicationIconImages.h"
#include "KorvoPlatform/Window.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "WindowTestFixture.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <dlfcn.h>

#include <array>
#include <vector>

namespace
{
// PNG stores its integers most significant byte first, and assembling them by shifts gives the
// same value on any host: 00 00 01 00 reads as 256. Offset + 3 must lie inside the span; the
// caller checks the size first.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return (std::uint32_t(Bytes[Offset]) << 24) | (std::uint32_t(Bytes[Offset + 1]) << 16) |
	       (std::uint32_t(Bytes[Offset + 2]) << 8) | std::uint32_t(Bytes[Offset + 3]);
}

TEST(ApplicationIcon, TableHoldsSixSquarePngsSmallestFirst)
{
	const std::span<const FApplicationIconImage> Images = GetApplicationIconImages();
	const std::array<std::int32_t, 6> Sizes = {16, 32, 48, 64, 128, 256};
	// Fatal on a mismatch, because the loop indexes Images with positions taken from Sizes.
	ASSERT_EQ(Images.size(), Sizes.size());
	for (std::size_t Index = 0; Index < Sizes.size(); ++Index)
	{
		const FApplicationIconImage& Image = Images[Index];
		EXPECT_EQ(Image.Size, Sizes[Index]);
		// 33 bytes are the 8-byte signature plus the whole 25-byte IHDR chunk (length 4, type 4,
		// data 13, checksum 4), so every fixed offset read below exists.
		ASSERT_GT(Image.Png.size(), 33u) << Image.Size;
		const std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
		EXPECT_TRUE(std::equal(Signature.begin(), Signature.end(), Image.Png.begin())) << Image.Size;
		// The width starts at 16, after the signature (8), the chunk length (4) and the chunk type
		// (4); the height follows at 20.
		EXPECT_EQ(ReadBigEndian32(Image.Png, 16), std::uint32_t(Image.Size)) << "IHDR width of " << Image.Size;
		EXPECT_EQ(ReadBigEndian32(Image.Png, 20), std::uint32_t(Image.Size)) << "IHDR height of " << Image.Size;
		// The height ends at byte 23 and byte 24 is the bit depth, which puts the colour type at
		// 25.
		const std::uint8_t ColorType = Image.Png[25];
		EXPECT_EQ(ColorType, Image.Size <= 32 ? 6 : 3) << "RGBA up to 32 px, palette above, at " << Image.Size;
	}
}

// The artwork is committed twice: as viewable PNG files and as the embedded arrays, both
// written by Tools/MakeApplicationIcon.py. They must not drift apart.
TEST(ApplicationIcon, EmbeddedImagesEqualTheCommittedArtwork)
{
	const std::filesystem::path Icons = std::filesystem::path(KORVO_SOURCE_DIR) / "Engine/Source/KorvoPlatform/Icons";
	for (const FApplicationIconImage& Image : GetApplicationIconImages())
	{
		const std::string File = FTempFolder::Read(Icons / ("ApplicationIcon" + std::to_string(Image.Size) + ".png"));
		// Passing both end iterators makes a difference in length fail too, so a file that merely
		// starts with the same bytes does not pass. The cast matters where char is signed: 0x89
		// would otherwise compare as a negative number with 137.
		EXPECT_TRUE(std::equal(Image.Png.begin(), Image.Png.end(), File.begin(), File.end(),
		                       [](std::uint8_t Embedded, char Committed)
		                       { return Embedded == static_cast<std::uint8_t>(Committed); }))
		    << Image.Size << " px: run Tools/MakeApplicationIcon.py again";
	}
}

TEST(ApplicationIcon, EveryImageDecodesWithATransparentCornerAndAnOpaqueCentre)
{
	FLogCapture Log;
	const std::vector<FDecodedImage> Decoded = DecodeApplicationIconImages(GetApplicationIconImages());
	EXPECT_TRUE(Log.Take().empty());
	ASSERT_EQ(Decoded.size(), 6u);
	for (const FDecodedImage& Image : Decoded)
	{
		// Four bytes per pixel with alpha last; fatal, so the pixel indexes below stay in range.
		ASSERT_EQ(Image.Pixels.size(), std::size_t(Image.Width) * Image.Height * 4);
		EXPECT_EQ(Image.Pixels[3], 0) << "the top-left corner is outside the rounded tile at " << Image.Width;
		// At 16 x 16 this is (8 * 16 + 8) * 4 = 544, with the alpha at 547.
		const std::size_t Centre = (std::size_t(Image.Height / 2) * Image.Width + Image.Width / 2) * 4;
		EXPECT_EQ(Image.Pixels[Centre + 3], 255) << Image.Width;
	}
}

// Copies the table and cuts its third entry, the 48 px image, to 40 bytes: signature and IHDR
// survive, the picture data does not. The entry is a span into CorruptBytes, so the caller must
// keep that vector alive and unchanged while it uses the table.
std::vector<FApplicationIconImage> MakeTableWithCorruptEntry(std::vector<std::uint8_t>& CorruptBytes)
{
	std::vector<FApplicationIconImage> Table(GetApplicationIconImages().begin(), GetApplicationIconImages().end());
	const std::span<const std::uint8_t> Original = Table[2].Png;
	CorruptBytes.assign(Original.begin(), Original.end());
	CorruptBytes.resize(40);
	Table[2].Png = CorruptBytes;
	return Table;
}

TEST(ApplicationIcon, CorruptEntryIsReportedBySizeAndTheOthersStillDecode)
{
	std::vector<std::uint8_t> CorruptBytes;
	const std::vector<FApplicationIconImage> Table = MakeTableWithCorruptEntry(CorruptBytes);
	FLogCapture Log;
	const std::vector<FDecodedImage> Decoded = DecodeApplicationIconImages(Table);
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Platform");
	EXPECT_EQ(Lines[0].Message,
	          "The 48px application icon cannot be decoded: Not a PNG or JPEG image, or the file is damaged");
	// The damaged image is left out rather than kept as an empty slot, so 64 px moves up to index
	// 2.
	ASSERT_EQ(Decoded.size(), 5u);
	const std::array<std::uint32_t, 5> Sizes = {16, 32, 64, 128, 256};
	for (std::size_t Index = 0; Index < Sizes.size(); ++Index)
	{
		EXPECT_EQ(Decoded[Index].Width, Sizes[Index]);
	}
}

// The icon as the X server holds it: _NET_WM_ICON is a list of width, height and pixels.
// Xlib is reached through the copy GLFW already loaded, so the tests need not link it.
std::vector<std::pair<long, long>> ReadX11IconSizes(GLFWwindow* Window)
{
	using FInternAtom = Atom (*)(Display*, const char*, Bool);
	using FGetWindowProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
	                                   unsigned long*, unsigned char**);
	using FFree = int (*)(void*);
	const auto InternAtom = reinterpret_cast<FInternAtom>(dlsym(RTLD_DEFAULT, "XInternAtom"));
	const auto GetWindowProperty = reinterpret_cast<FGetWindowProperty>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
	const auto Free = reinterpret_cast<FFree>(dlsym(RTLD_DEFAULT, "XFree"));
	std::vector<std::pair<long, long>> Sizes;
	if (InternAtom == nullptr || GetWindowProperty == nullptr || Free == nullptr)
	{
		ADD_FAILURE() << "Xlib is not loaded";
		return Sizes;
	}
	Display* X11Display = glfwGetX11Display();
	const Atom IconAtom = InternAtom(X11Display, "_NET_WM_ICON", False);
	Atom Type = 0;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long Remaining = 0;
	unsigned char* Data = nullptr;
	// The length counts 32-bit units, and 1 << 24 is ample: six images need 89,600 pixels and 12
	// size values. False keeps the property on the window.
	GetWindowProperty(X11Display, glfwGetX11Window(Window), IconAtom, 0, 1 << 24, False, AnyPropertyType, &Type,
	                  &Format, &Count, &Remaining, &Data);
	// Xlib hands out 32-bit property items as C longs, even where a long has 64 bits.
	const long* Values = reinterpret_cast<const long*>(Data);
	for (unsigned long Index = 0; Values != nullptr && Index + 1 < Count;)
	{
		Sizes.emplace_back(Values[Index], Values[Index + 1]);
		// Steps over the two size values and the pixels: a 16 x 16 image takes 258 values, so the
		// next one starts at 258.
		Index += 2 + static_cast<unsigned long>(Values[Index] * Values[Index + 1]);
	}
	if (Data != nullptr)
	{
		// Xlib allocated the buffer, so it has to go back through XFree.
		Free(Data);
	}
	return Sizes;
}

class FApplicationIconWindowTest : public FWindowTest
{
};

TEST_F(FApplicationIconWindowTest, NewWindowsCarryAllSixImages)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"Icon", 64, 64, true});
	ASSERT_NE(Window, nullptr);
	const std::vector<std::pair<long, long>> Expected = {{16, 16}, {32, 32},   {48, 48},
	                                                     {64, 64}, {128, 128}, {256, 256}};
	EXPECT_EQ(ReadX11IconSizes(Window->GetNativeHandle()), Expected);
}

TEST_F(FApplicationIconWindowTest, WindowGetsTheFiveImagesThatDecode)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"Icon", 64, 64, true});
	ASSERT_NE(Window, nullptr);
	std::vector<std::uint8_t> CorruptBytes;
	const std::vector<FApplicationIconImage> Table = MakeTableWithCorruptEntry(CorruptBytes);
	// Drops what was logged while the window was made, so the count at the end covers the damaged
	// table alone.
	Log.Take();
	// The window already carries six images from its creation; this set has to replace them, not
	// add to them.
	ApplyApplicationIconImages(Window->GetNativeHandle(), Table);
	const std::vector<std::pair<long, long>> Expected = {{16, 16}, {32, 32}, {64, 64}, {128, 128}, {256, 256}};
	EXPECT_EQ(ReadX11IconSizes(Window->GetNativeHandle()), Expected);
	EXPECT_EQ(Log.Take().size(), 1u);
}

TEST(ApplicationIcon, NullWindowOrEmptyTableDoesNothing)
{
	FLogCapture Log;
	ApplyApplicationIcon(nullptr);
	ApplyApplicationIconImages(nullptr, {});
	EXPECT_TRUE(Log.Take().empty()) << "nothing is decoded for a null window";
}
} // namespace
