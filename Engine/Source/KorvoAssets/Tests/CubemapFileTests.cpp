/*
 * Pins the cubemap file format byte by byte and the behaviour of saving and loading on disk. A
 * file is a 12-byte header, with four magic bytes, version and size, followed by six faces of
 * texels with four half floats each, so it takes 12 + 48 * Size * Size bytes. The format tests
 * work on byte vectors in memory and damage a valid file in one place at a time. The disk tests
 * each use their own temporary folder and also look for temporary files left beside the target.
 */
#include "KorvoAssets/CubemapFile.h"

#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Writes version and size with the lowest byte first; a size of 1025 (0x0401) becomes 01 04 00 00.
// No texels follow, so the result alone is a truncated file.
std::vector<std::uint8_t> MakeHeader(std::uint32_t Version, std::uint32_t Size)
{
	std::vector<std::uint8_t> Bytes = {'K', 'R', 'F', 'L'};
	for (const std::uint32_t Value : {Version, Size})
	{
		for (int Shift = 0; Shift < 32; Shift += 8)
		{
			Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
		}
	}
	return Bytes;
}

// Turns success into a text as well, so one message column can describe both outcomes.
std::string Describe(const TResult<FCubemap>& Result)
{
	return Result ? std::string("success") : Result.Error;
}

// Gives each texel its own colour, so swapped faces, rows or columns show up. For the small sizes
// used here the values are multiples of 0.125 that a half float holds exactly, which allows
// comparing with ==.
FCubemap MakeGradientCubemap(std::uint32_t Size)
{
	FCubemap Cube = MakeConstantCubemap(Size, glm::vec3(0.0f));
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::uint32_t Y = 0; Y < Size; ++Y)
		{
			for (std::uint32_t X = 0; X < Size; ++X)
			{
				Cube.Texel(Face, X, Y) = glm::vec3(float(Face) * 0.5f, float(X) * 0.25f, float(Y) + 0.125f);
			}
		}
	}
	return Cube;
}
} // namespace

TEST(CubemapFileTests, OneTexelCubemapIsSixtyBytes)
{
	const std::vector<std::uint8_t> Bytes = SerializeCubemapFile(MakeConstantCubemap(1, glm::vec3(1.0f, 2.0f, 3.0f)));
	std::vector<std::uint8_t> Expected = MakeHeader(1, 1);
	for (int Face = 0; Face < 6; ++Face)
	{
		// One texel per face: the halves 0x3C00, 0x4000 and 0x4200 for 1, 2 and 3, low byte first,
		// then an alpha of 1.
		Expected.insert(Expected.end(), {0x00, 0x3C, 0x00, 0x40, 0x00, 0x42, 0x00, 0x3C});
	}
	EXPECT_EQ(Bytes, Expected);
	// An invalid cubemap serializes to nothing, not to a header with size 0.
	EXPECT_TRUE(SerializeCubemapFile(FCubemap()).empty());
}

TEST(CubemapFileTests, RoundTripKeepsHalfPrecisionValues)
{
	FCubemap Cube = MakeGradientCubemap(4);
	// Values a half cannot carry are replaced on writing: 100000 becomes 65504, the largest finite
	// half, and NaN becomes 0. Negative values are kept.
	Cube.Texel(2, 1, 1) = glm::vec3(100000.0f, std::numeric_limits<float>::quiet_NaN(), -3.0f);
	const std::vector<std::uint8_t> Bytes = SerializeCubemapFile(Cube);
	ASSERT_EQ(Bytes.size(), 12u + 48u * 16u);
	const TResult<FCubemap> Read = DeserializeCubemapFile(Bytes);
	ASSERT_TRUE(Read) << Read.Error;
	ASSERT_EQ(Read.Value.Size, 4u);
	EXPECT_EQ(Read.Value.Texel(2, 1, 1), glm::vec3(65504.0f, 0.0f, -3.0f));
	EXPECT_EQ(Read.Value.Texel(5, 3, 2), glm::vec3(2.5f, 0.75f, 2.125f));
	EXPECT_EQ(Read.Value.Texel(0, 0, 0), glm::vec3(0.0f, 0.0f, 0.125f));
}

TEST(CubemapFileTests, ReaderRefusesDamagedFilesWithItsMessages)
{
	const std::vector<std::uint8_t> Good = SerializeCubemapFile(MakeConstantCubemap(2, glm::vec3(0.5f)));
	// Overwrites bytes in place and keeps the length, so the length check cannot hide the error
	// under test. Offset plus replacement must stay within the 204 bytes of Good.
	auto WithBytes = [&Good](std::size_t Offset, std::vector<std::uint8_t> Replacement)
	{
		std::vector<std::uint8_t> Bytes = Good;
		std::copy(Replacement.begin(), Replacement.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(Offset));
		return Bytes;
	};
	std::vector<std::uint8_t> Longer = Good;
	Longer.push_back(0);
	std::vector<std::uint8_t> Shorter = Good;
	Shorter.pop_back();

	struct FCase
	{
		const char* Name;
		std::vector<std::uint8_t> Bytes;
		std::string Message;
	};
	// Texel n starts at 12 + 8 * n, so the infinite value hits green of texel 5, and the NaN hits
	// red of texel 23, the last of the 24. 0x7C00 is infinity and 0x7E00 is NaN as half floats. A
	// NaN in alpha is accepted, since a cubemap texel has only three channels.
	const FCase Cases[] = {
	    {"eleven bytes", std::vector<std::uint8_t>(Good.begin(), Good.begin() + 11),
	     "The file is too short to be a cubemap file"},
	    {"wrong magic", WithBytes(0, {'K', 'R', 'F', 'X'}), "The file is not a cubemap file"},
	    {"version 2", WithBytes(4, {2, 0, 0, 0}), "The cubemap file has version 2, this build reads version 1"},
	    {"largest version", WithBytes(4, {0xFF, 0xFF, 0xFF, 0xFF}),
	     "The cubemap file has version 4294967295, this build reads version 1"},
	    {"size 0", WithBytes(8, {0, 0, 0, 0}), "The cubemap file has an unusable size (0)"},
	    {"size 1025", WithBytes(8, {0x01, 0x04, 0, 0}), "The cubemap file has an unusable size (1025)"},
	    {"header only", MakeHeader(1, 1), "The cubemap file is cut off or has extra data"},
	    {"one byte extra", Longer, "The cubemap file is cut off or has extra data"},
	    {"one byte short", Shorter, "The cubemap file is cut off or has extra data"},
	    {"infinite green", WithBytes(12 + 8 * 5 + 2, {0x00, 0x7C}),
	     "The cubemap file holds numbers that are not numbers"},
	    {"NaN red", WithBytes(12 + 8 * 23, {0x00, 0x7E}), "The cubemap file holds numbers that are not numbers"},
	    {"NaN alpha", WithBytes(12 + 6, {0x00, 0x7E}), "success"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(DeserializeCubemapFile(Case.Bytes)), Case.Message) << Case.Name;
	}
}

TEST(CubemapFileTests, LargestSizeIsRead)
{
	std::vector<std::uint8_t> Bytes = MakeHeader(1, 1024);
	// 12 + 48 * 1024 * 1024 = 50331660 bytes. Zero bytes are valid texels, so only the size is put
	// to the test.
	Bytes.resize(12 + 48u * 1024u * 1024u, 0);
	const TResult<FCubemap> Read = DeserializeCubemapFile(Bytes);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value.Size, 1024u);
	EXPECT_TRUE(Read.Value.IsValid());
}

TEST(CubemapFileTests, SaveCreatesFoldersAndReplacesTheTarget)
{
	const FTempFolder Folder;
	const std::filesystem::path File = Folder.Get() / "Nimbra" / "Deep" / "Hall.reflection";
	ASSERT_TRUE(SaveCubemapFile(MakeConstantCubemap(2, glm::vec3(1.0f)), File));
	// The second cubemap has another size than the first, so a target that was not replaced would
	// show below.
	ASSERT_TRUE(SaveCubemapFile(MakeGradientCubemap(4), File));
	EXPECT_FALSE(HasTemporaryFileBeside(File));

	const TResult<FCubemap> Loaded = LoadCubemapFile(File);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(Loaded.Value.Size, 4u);
	EXPECT_EQ(Loaded.Value.Texel(1, 2, 3), glm::vec3(0.5f, 0.5f, 3.125f));
}

TEST(CubemapFileTests, SaveRefusesCubemapsThatCouldNotBeLoaded)
{
	const FTempFolder Folder;
	const std::filesystem::path File = Folder.Get() / "a.reflection";
	const FStatus Invalid = SaveCubemapFile(FCubemap(), File);
	EXPECT_EQ(Invalid.Error, "There is no cubemap to write");

	// One above the largest size the reader accepts. The refusal must come before anything is
	// written, so neither the target nor a temporary file may exist afterwards.
	const FStatus TooLarge = SaveCubemapFile(MakeConstantCubemap(1025, glm::vec3(1.0f)), File);
	EXPECT_EQ(TooLarge.Error, "The cubemap size '1025' is above the largest size '1024' that a cubemap file can hold");
	EXPECT_FALSE(std::filesystem::exists(File));
	EXPECT_FALSE(HasTemporaryFileBeside(File));
}

TEST(CubemapFileTests, FailedWriteLeavesNoTemporaryFile)
{
	const FTempFolder Folder;
	// The target is a folder, so the rename over it fails.
	const std::filesystem::path Target = Folder.Get() / "Busy";
	std::filesystem::create_directories(Target / "Inside");
	const FStatus Status = SaveCubemapFile(MakeConstantCubemap(1, glm::vec3(1.0f)), Target);
	// The message names the target the caller asked for, not the temporary file.
	EXPECT_EQ(Status.Error, "Cannot write " + Target.string());
	EXPECT_FALSE(HasTemporaryFileBeside(Target));
}

TEST(CubemapFileTests, LoadReportsMissingAndOversizedFiles)
{
	const FTempFolder Folder;
	const std::filesystem::path Missing = Folder.Get() / "missing.reflection";
	EXPECT_EQ(LoadCubemapFile(Missing).Error, "Cannot read the cubemap: '" + Missing.string() + "' does not exist");

	// Longer than any valid file: refused before it is read.
	const std::filesystem::path Huge = Folder.Get() / "huge.reflection";
	{
		// The inner block closes the stream before the file is resized; otherwise buffered bytes
		// could still be unwritten.
		std::ofstream Stream(Huge, std::ios::binary);
		Stream.write("KRFL", 4);
	}
	// Extends the file to one byte above the limit of 50331660 without writing that much data.
	std::filesystem::resize_file(Huge, 12 + 48ull * 1024 * 1024 + 1);
	EXPECT_EQ(LoadCubemapFile(Huge).Error,
	          "The cubemap file '" + Huge.string() + "' is larger than the largest cubemap file (50331660 bytes)");

	// Errors about the content come through unchanged, without the path.
	const std::filesystem::path Short = Folder.Write("short.reflection", "KRFL");
	EXPECT_EQ(LoadCubemapFile(Short).Error, "The file is too short to be a cubemap file");
}
