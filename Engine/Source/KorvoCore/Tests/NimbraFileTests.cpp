/*
 * Checks the binary probe grid format, its save and load functions, and the names of bake files. A
 * file is a 44-byte header followed by 48 bytes for each probe: four coefficients of three 4-byte
 * floats. MakeGrid supplies valid grids, while MakeHeader and PutFloat turn serialized bytes into
 * damaged ones at fixed offsets, so a change to the layout has to be carried into those offsets
 * too. Failures are compared by their full message, which makes the wording part of what is
 * tested.
 */
#include "KorvoCore/NimbraFile.h"

#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace
{
// Numbers the coefficients in storage order: coefficient C of probe N starts from 4 * N + C. No
// two coefficients are equal, so a shifted or swapped one fails the comparison, and the small
// halves and whole numbers are exact in a float, so the tests can compare with plain equality.
FNimbraProbeGrid MakeGrid(glm::ivec3 Counts)
{
	FNimbraProbeGrid Grid;
	Grid.Layout.Counts = Counts;
	Grid.Layout.Origin = glm::vec3(-1.5f, 2.0f, 0.25f);
	Grid.Layout.Spacing = 0.5f;
	Grid.SceneHash = 0x0123456789ABCDEFull;
	Grid.Probes.resize(Grid.Layout.GetProbeCount());
	float Value = 0.0f;
	for (FNimbraSh& Probe : Grid.Probes)
	{
		for (glm::vec3& Coefficient : Probe)
		{
			Coefficient = glm::vec3(Value, Value + 0.5f, -Value);
			Value += 1.0f;
		}
	}
	return Grid;
}

// Returns only the 44 header bytes, because the probes are cleared before serializing. The counts
// go in unchecked, which lets callers build headers with 1 or negative counts. Callers that need
// probe data resize the result themselves.
std::vector<std::uint8_t> MakeHeader(std::uint32_t Version, glm::ivec3 Counts)
{
	FNimbraProbeGrid Grid = MakeGrid(glm::ivec3(2));
	Grid.Layout.Counts = Counts;
	Grid.Probes.clear();
	std::vector<std::uint8_t> Bytes = SerializeNimbraGrid(Grid);
	// The version sits right after the four magic bytes.
	std::memcpy(Bytes.data() + 4, &Version, 4);
	return Bytes;
}

// Writes the low byte first whatever the byte order of the machine, as the format does: 0.5 has
// the bits 0x3F000000 and is stored as 00 00 00 3F. The caller must keep Offset + 4 within the
// buffer.
void PutFloat(std::vector<std::uint8_t>& Bytes, std::size_t Offset, float Value)
{
	const std::uint32_t Bits = std::bit_cast<std::uint32_t>(Value);
	for (int Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes[Offset + std::size_t(Shift / 8)] = static_cast<std::uint8_t>(Bits >> Shift);
	}
}

std::string Describe(const TResult<FNimbraProbeGrid>& Result)
{
	return Result ? "success" : Result.Error;
}
} // namespace

TEST(NimbraFileTests, HeaderBytesAreLaidOutAsDocumented)
{
	const FNimbraProbeGrid Grid = MakeGrid(glm::ivec3(2, 3, 4));
	const std::vector<std::uint8_t> Bytes = SerializeNimbraGrid(Grid);
	// The header is 4 magic + 4 version + 12 counts + 4 spacing + 12 origin + 8 hash = 44 bytes,
	// and 2 x 3 x 4 gives 24 probes.
	ASSERT_EQ(Bytes.size(), 44u + 48u * 24u);
	const std::vector<std::uint8_t> Header(Bytes.begin(), Bytes.begin() + 44);
	// Spacing comes before the origin: 0.5 at byte 20, then -1.5, 2 and 0.25 from byte 24, then
	// the scene hash from byte 36 with its lowest byte first.
	const std::vector<std::uint8_t> Expected = {'K',  'N',  'I',  'M',  1,    0,    0,    0,    2,    0,    0,
	                                            0,    3,    0,    0,    0,    4,    0,    0,    0,    0x00, 0x00,
	                                            0x00, 0x3F, 0x00, 0x00, 0xC0, 0xBF, 0x00, 0x00, 0x00, 0x40, 0x00,
	                                            0x00, 0x80, 0x3E, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
	EXPECT_EQ(Header, Expected);
	// Second probe's first coefficient: (4, 4.5, -4).
	float Red = 0.0f;
	std::memcpy(&Red, Bytes.data() + 44 + 48, 4);
	EXPECT_EQ(Red, 4.0f);
}

TEST(NimbraFileTests, RoundTripKeepsEverything)
{
	// Three different counts make a swapped axis visible.
	const FNimbraProbeGrid Grid = MakeGrid(glm::ivec3(3, 2, 5));
	const TResult<FNimbraProbeGrid> Read = DeserializeNimbraGrid(SerializeNimbraGrid(Grid));
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value.Layout.Counts, Grid.Layout.Counts);
	EXPECT_EQ(Read.Value.Layout.Origin, Grid.Layout.Origin);
	EXPECT_EQ(Read.Value.Layout.Spacing, Grid.Layout.Spacing);
	EXPECT_EQ(Read.Value.SceneHash, Grid.SceneHash);
	EXPECT_EQ(Read.Value.Probes, Grid.Probes);
}

// The reader tests minimum length, magic, version, grid, exact length and then finite values.
// Several inputs break more than one rule, so the message shows which check came first: the wrong
// magic and version 2 inputs are bare headers that would also fail the exact length.
TEST(NimbraFileTests, ReaderChecksInOrder)
{
	const std::vector<std::uint8_t> Good = SerializeNimbraGrid(MakeGrid(glm::ivec3(2)));
	std::vector<std::uint8_t> Extra = Good;
	Extra.push_back(0);
	std::vector<std::uint8_t> WrongMagic = MakeHeader(1, glm::ivec3(2));
	WrongMagic[0] = 'X';
	std::vector<std::uint8_t> Infinite = Good;
	// Probe 7 is the last of 8 and float 11 the last of its 12, so this is byte 424 of 428: the
	// scan has to reach the very end.
	PutFloat(Infinite, 44 + 48 * 7 + 4 * 11, std::numeric_limits<float>::infinity());
	std::vector<std::uint8_t> NaNFile = Good;
	PutFloat(NaNFile, 44 + 4, std::numeric_limits<float>::quiet_NaN());
	std::vector<std::uint8_t> BadSpacing = Good;
	// Byte 20 is the spacing; byte 28 below is the Y component of the origin.
	PutFloat(BadSpacing, 20, 0.0f);
	std::vector<std::uint8_t> BadOrigin = Good;
	PutFloat(BadOrigin, 28, std::numeric_limits<float>::infinity());

	std::vector<std::uint8_t> Valid2x2x2 = MakeHeader(1, glm::ivec3(2));
	// Zero bytes read as 0.0 floats, so a full-length file of empty probes is valid.
	Valid2x2x2.resize(44 + 8 * 48, 0);

	struct FCase
	{
		const char* Name;
		std::vector<std::uint8_t> Bytes;
		std::string Message;
	};
	// The first input is one byte short of a header. The counts -2, -2, 2 multiply to a plausible
	// 8, so each axis has to be checked and not just the product.
	const FCase Cases[] = {
	    {"43 bytes", std::vector<std::uint8_t>(43, 'K'), "The file is too short to be a Nimbra probe file"},
	    {"wrong magic", WrongMagic, "The file is not a Nimbra probe file"},
	    {"version 2", MakeHeader(2, glm::ivec3(2)), "The Nimbra probe file has version 2, this build reads version 1"},
	    {"version max", MakeHeader(0xFFFFFFFFu, glm::ivec3(2)),
	     "The Nimbra probe file has version 4294967295, this build reads version 1"},
	    {"counts 1x4x4", MakeHeader(1, glm::ivec3(1, 4, 4)), "The Nimbra probe file has a grid that cannot be used"},
	    {"negative counts", MakeHeader(1, glm::ivec3(-2, -2, 2)),
	     "The Nimbra probe file has a grid that cannot be used"},
	    {"zero spacing", BadSpacing, "The Nimbra probe file has a grid that cannot be used"},
	    {"infinite origin", BadOrigin, "The Nimbra probe file has a grid that cannot be used"},
	    {"header only", MakeHeader(1, glm::ivec3(2)), "The Nimbra probe file is cut short or has extra data"},
	    {"one byte extra", Extra, "The Nimbra probe file is cut short or has extra data"},
	    {"infinite last value", Infinite, "The Nimbra probe file holds a number that is not a number"},
	    {"NaN", NaNFile, "The Nimbra probe file holds a number that is not a number"},
	    {"zero records", Valid2x2x2, "success"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(DeserializeNimbraGrid(Case.Bytes)), Case.Message) << Case.Name;
	}
	// A counts header whose 1x4x4 length matches is still refused for its grid.
	std::vector<std::uint8_t> MatchingLength = MakeHeader(1, glm::ivec3(1, 4, 4));
	MatchingLength.resize(44 + 16 * 48, 0);
	EXPECT_EQ(Describe(DeserializeNimbraGrid(MatchingLength)), "The Nimbra probe file has a grid that cannot be used");
}

TEST(NimbraFileTests, SaveAndLoad)
{
	const FTempFolder Folder;
	const std::filesystem::path File = Folder.Get() / "Nimbra" / "Level1_Hall.nimbra";
	FNimbraProbeGrid Grid = MakeGrid(glm::ivec3(2, 2, 3));
	// The test never creates the Nimbra folder, so the save has to. This first grid has 16 probes
	// and the next 12; loading the second proves that the old file was replaced whole, with no
	// leftover tail.
	ASSERT_TRUE(SaveNimbraGrid(MakeGrid(glm::ivec3(4, 2, 2)), File));
	ASSERT_TRUE(SaveNimbraGrid(Grid, File));
	EXPECT_FALSE(HasTemporaryFileBeside(File));
	const TResult<FNimbraProbeGrid> Loaded = LoadNimbraGrid(File);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(Loaded.Value.Layout.Counts, Grid.Layout.Counts);
	EXPECT_EQ(Loaded.Value.Probes, Grid.Probes);
	EXPECT_EQ(Loaded.Value.SceneHash, Grid.SceneHash);

	FNimbraProbeGrid Short = Grid;
	// Leaves 11 probes for counts that ask for 12. The grid is refused before the existing file is
	// touched.
	Short.Probes.pop_back();
	EXPECT_EQ(SaveNimbraGrid(Short, File).Error, "The probe grid is not valid and is not saved");
	EXPECT_TRUE(LoadNimbraGrid(File)) << "the refused save left the old file";

	const std::filesystem::path Busy = Folder.Get() / "Busy";
	// A directory with something in it cannot be replaced by a file, which forces the write to
	// fail at its target. The failed save must not leave a temporary file behind either.
	std::filesystem::create_directories(Busy / "Inside");
	EXPECT_EQ(SaveNimbraGrid(Grid, Busy).Error, "Cannot write " + Busy.string());
	EXPECT_FALSE(HasTemporaryFileBeside(Busy));
}

TEST(NimbraFileTests, LoadFailures)
{
	const FTempFolder Folder;
	const std::filesystem::path Missing = Folder.Get() / "none.nimbra";
	EXPECT_EQ(LoadNimbraGrid(Missing).Error, "Cannot read the probe file: '" + Missing.string() + "' does not exist");
	const std::filesystem::path Huge = Folder.Write("huge.nimbra", "KNIM");
	// One byte more than the largest grid of 65536 probes needs: 44 + 48 * 65536 = 3145772.
	// Growing the file fills it with zeros, so its version reads 0; getting the size message
	// instead shows that size is checked before content.
	std::filesystem::resize_file(Huge, 44 + 48 * 65536 + 1);
	EXPECT_EQ(LoadNimbraGrid(Huge).Error,
	          "The Nimbra probe file '" + Huge.string() + "' is larger than the largest probe file (3145772 bytes)");
	EXPECT_EQ(LoadNimbraGrid(Folder.Write("short.nimbra", "KNIM")).Error,
	          "The file is too short to be a Nimbra probe file");
}

TEST(NimbraBakePathTests, PlainNamesKeepTheReadableForm)
{
	EXPECT_EQ(MakeNimbraBakePath("Level1", "Hall"), "Nimbra/Level1_Hall.nimbra");
	EXPECT_EQ(MakeReflectionBakePath("Cave", "Probe2"), "Nimbra/Cave_Probe2.reflection");
}

// A name that had to be changed gets a suffix of eight characters, and an empty scene or volume
// name becomes "Scene" or "Volume". Only the start and the length are compared, so the hash values
// are not pinned.
TEST(NimbraBakePathTests, CleanedNamesStayReadableWithAHashSuffix)
{
	const std::string Level = MakeNimbraBakePath("Level 1", "");
	EXPECT_EQ(Level.rfind("Nimbra/Level_1_Volume_", 0), 0u) << Level;
	EXPECT_EQ(Level.size(), std::string("Nimbra/Level_1_Volume_01234567.nimbra").size()) << Level;
	EXPECT_TRUE(Level.ends_with(".nimbra"));
	const std::string Hall = MakeReflectionBakePath("", "Hall-A");
	EXPECT_EQ(Hall.rfind("Nimbra/Scene_Hall_A_", 0), 0u) << Hall;
	EXPECT_TRUE(Hall.ends_with(".reflection"));
	const std::string Accent = MakeNimbraBakePath("Caf\xC3\xA9", "V");
	// The accented letter is two UTF-8 bytes and each becomes an underscore; the third underscore
	// joins the two names.
	EXPECT_EQ(Accent.rfind("Nimbra/Caf___V_", 0), 0u) << Accent;
	// The same names always give the same path.
	EXPECT_EQ(MakeNimbraBakePath("Level 1", ""), Level);
}

TEST(NimbraBakePathTests, PairsThatCleanedToOneNameNoLongerShareAFile)
{
	// Most of these would meet in one file if names were only cleaned and joined: "Level 1" with
	// no volume and "Level_1" with "Volume" both give Level_1_Volume. The last two pairs differ
	// only in where the names split, so they would collide in a hash of the plain text "abc".
	const std::pair<const char*, const char*> Pairs[] = {
	    {"Level 1", ""},        {"Level_1", "Volume"}, {"Level-1", ""}, {"Level 1", "Volume"}, {"Level", "1_Volume"},
	    {"Level_1_Volume", ""}, {"A_B", "C"},          {"A", "B_C"},    {"Scene", "Volume"},   {"", ""},
	    {"", "Volume"},         {"Scene", ""},         {"ab", "c"},     {"a", "bc"},
	};
	std::set<std::string> Paths;
	for (const auto& [Scene, Volume] : Pairs)
	{
		// insert reports false in second when the path is already in the set, so a collision fails
		// at the later pair.
		EXPECT_TRUE(Paths.insert(MakeNimbraBakePath(Scene, Volume)).second)
		    << "'" << Scene << "' + '" << Volume << "' -> " << MakeNimbraBakePath(Scene, Volume);
	}
}
