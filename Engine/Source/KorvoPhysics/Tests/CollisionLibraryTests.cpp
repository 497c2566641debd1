/*
 * These tests drive the collision library against a real temporary content folder, so the path
 * rules, the disk and the cache are exercised together. A model name is first turned into a file
 * path; lookups then read and compile that file once and keep the outcome, even when it is
 * nothing, until the entry is invalidated or saved over. Saving goes the other way, writing the
 * file and replacing the cached entry. Many checks therefore change the disk behind the library
 * and look at which state the next lookup reports.
 */
#include "KorvoPhysics/CollisionLibrary.h"

#include "GeometryExpectations.h"

#include "KorvoPhysics/CollisionFile.h"

#include "KorvoTest/FileSizeLimit.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
// Gives an equal set on each call, so the same function serves as input and as expected value. The
// box stands on the ground from y 0 to 1, and the sphere sits above it from 1.25 to 1.75. The
// quaternion takes w first, so this is the identity.
FCollisionSet MakeCrateSet()
{
	FCollisionSet Set;
	Set.Boxes.push_back(FCollisionBox{{0, 0.5f, 0}, glm::quat(1, 0, 0, 0), {0.5f, 0.5f, 0.5f}});
	Set.Spheres.push_back(FCollisionSphere{{0, 1.5f, 0}, 0.25f});
	return Set;
}

class FCollisionLibraryTest : public testing::Test
{
protected:
	FTempFolder Content;
	// Must stay below Content: members are constructed in declaration order, and this one takes
	// its path from the folder.
	FCollisionLibrary Library{Content.Get()};

	// The suffix is added to the whole name and replaces nothing, so "Crate.glb" gives
	// "Crate.glb.collision".
	std::filesystem::path FileOf(const std::string& ModelName) const
	{
		return Content.Get() / (ModelName + ".collision");
	}
};
} // namespace

TEST_F(FCollisionLibraryTest, PathsStayInsideTheContentFolder)
{
	const TResult<std::filesystem::path> Crate = Library.GetCollisionPath("Models/Crate.glb");
	ASSERT_TRUE(Crate.bOk);
	EXPECT_EQ(Crate.Value, Content.Get() / "Models/Crate.glb.collision");
	// Names without a model file, names that are not relative paths with forward slashes, and
	// names that climb out. "Models/../../Crate.glb" goes one folder down and two up, so it ends
	// outside although it starts inside.
	const std::pair<std::string, std::string> Refused[] = {
	    {"", "A built in model has no collision file"},
	    {"builtin:cube", "A built in model has no collision file"},
	    {"terrain:0123456789abcdef",
	     "The model name 'terrain:0123456789abcdef' is not a path inside the content folder"},
	    {"C:/Models/Crate.glb", "The model name 'C:/Models/Crate.glb' is not a path inside the content folder"},
	    {"Models\\Crate.glb", "The model name 'Models\\Crate.glb' is not a path inside the content folder"},
	    {"/Models/Crate.glb", "The model name '/Models/Crate.glb' is not a path inside the content folder"},
	    {"Models/../../Crate.glb", "The model name 'Models/../../Crate.glb' leaves the content folder"},
	    {"../Crate.glb", "The model name '../Crate.glb' leaves the content folder"},
	};
	for (const auto& [Name, Message] : Refused)
	{
		const TResult<std::filesystem::path> Path = Library.GetCollisionPath(Name);
		EXPECT_FALSE(Path.bOk) << Name;
		EXPECT_EQ(Path.Error, Message);
		// Saving has to refuse with the very same text as the path lookup, even though the set
		// itself is valid.
		EXPECT_EQ(Library.Save(Name, MakeCrateSet()).Error, Message);
	}
}

TEST_F(FCollisionLibraryTest, MissingAndRefusedModelsAreCachedAsNothingWithoutALog)
{
	FLogCapture Capture;
	for (const char* Name : {"Models/Crate.glb", "builtin:cube", "", "../Crate.glb", "C:/Crate.glb"})
	{
		EXPECT_EQ(Library.Find(Name), nullptr) << Name;
	}
	// Written directly to disk, so the library is not told that the earlier miss is out of date.
	Content.Write("Models/Crate.glb.collision", SerializeCollisionSet(MakeCrateSet()));
	EXPECT_EQ(Library.Find("Models/Crate.glb"), nullptr) << "a remembered miss is not read again";
	Library.Invalidate("Models/Crate.glb");
	const std::shared_ptr<const FCompiledCollision> Found = Library.Find("Models/Crate.glb");
	ASSERT_NE(Found, nullptr);
	EXPECT_EQ(Found->Set, MakeCrateSet());
	// Compares pointers, not contents: a second compile would give an equal set at another
	// address.
	EXPECT_EQ(Library.Find("Models/Crate.glb"), Found) << "the same compiled collision is handed out";
	EXPECT_TRUE(Capture.Take().empty());
}

TEST_F(FCollisionLibraryTest, BadFileIsReportedOnce)
{
	Content.Write("Models/Crate.glb.collision", "{\"Version\": 2}");
	FLogCapture Capture;
	EXPECT_EQ(Library.Find("Models/Crate.glb"), nullptr);
	// The second lookup must add no warning, which the count of one line below proves.
	EXPECT_EQ(Library.Find("Models/Crate.glb"), nullptr);
	const std::vector<FCapturedLine> Lines = Capture.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Physics");
	EXPECT_EQ(Lines[0].Message, "The collision of 'Models/Crate.glb' is not used: The collision file has no Version 1");

	// Dropping the entry also drops the memory of the warning, so the next lookup logs once more.
	Library.InvalidateAll();
	EXPECT_EQ(Library.Find("Models/Crate.glb"), nullptr);
	EXPECT_EQ(Capture.Take().size(), 1u) << "a dropped entry reads the file again";
}

TEST_F(FCollisionLibraryTest, OversizedFileIsRefusedWithoutReadingIt)
{
	const std::filesystem::path File = FileOf("Big.glb");
	{
		// The inner block closes the stream, so its bytes are on disk before the file is resized.
		std::ofstream Stream(File, std::ios::binary);
		Stream << "{\"Version\": 1}";
	}
	// Grows the file to a single byte over the limit, the smallest size that must be refused.
	std::filesystem::resize_file(File, MaxCollisionFileBytes + 1);
	FLogCapture Capture;
	EXPECT_EQ(Library.Find("Big.glb"), nullptr);
	EXPECT_THAT(Capture.TakeMessages(),
	            testing::ElementsAre(fmt::format("The collision of 'Big.glb' is not used: The collision file has {} "
	                                             "bytes, more than the {} a collision set can need",
	                                             MaxCollisionFileBytes + 1, MaxCollisionFileBytes)));
}

TEST_F(FCollisionLibraryTest, SaveWritesTheFileAndCachesTheCompiledSet)
{
	ASSERT_TRUE(Library.Save("Props/Deep/Crate.glb", MakeCrateSet()).bOk) << "missing folders are made";
	EXPECT_EQ(FTempFolder::Read(FileOf("Props/Deep/Crate.glb")), SerializeCollisionSet(MakeCrateSet()));
	EXPECT_FALSE(HasTemporaryFileBeside(FileOf("Props/Deep/Crate.glb")));

	// With the file gone, only the entry stored by the save can answer the lookup.
	std::filesystem::remove(FileOf("Props/Deep/Crate.glb"));
	const std::shared_ptr<const FCompiledCollision> Found = Library.Find("Props/Deep/Crate.glb");
	ASSERT_NE(Found, nullptr) << "served from the cache, not the disk";
	EXPECT_EQ(Found->Set, MakeCrateSet());
}

TEST_F(FCollisionLibraryTest, InvalidSaveChangesNothing)
{
	ASSERT_TRUE(Library.Save("Crate.glb", MakeCrateSet()).bOk);
	const std::shared_ptr<const FCompiledCollision> Before = Library.Find("Crate.glb");
	FCollisionSet Bad = MakeCrateSet();
	// One zero half extent is enough to make the whole set invalid.
	Bad.Boxes[0].HalfExtents.y = 0.0f;
	EXPECT_EQ(Library.Save("Crate.glb", Bad).Error,
	          "A box of the collision has a size that is not above zero, or a number that is not finite");
	EXPECT_EQ(FTempFolder::Read(FileOf("Crate.glb")), SerializeCollisionSet(MakeCrateSet()));
	// The same pointer as before shows that the refused save neither dropped nor rebuilt the
	// entry.
	EXPECT_EQ(Library.Find("Crate.glb"), Before);
}

TEST_F(FCollisionLibraryTest, EmptySaveRemovesTheFileAndTheEntry)
{
	// An empty set means "no collision", so saving it deletes the file, and a file that is already
	// absent counts as success.
	ASSERT_TRUE(Library.Save("Crate.glb", FCollisionSet()).bOk) << "no file to remove is fine";
	ASSERT_TRUE(Library.Save("Crate.glb", MakeCrateSet()).bOk);
	ASSERT_TRUE(Library.Save("Crate.glb", FCollisionSet()).bOk);
	EXPECT_FALSE(std::filesystem::exists(FileOf("Crate.glb")));
	EXPECT_EQ(Library.Find("Crate.glb"), nullptr);
}

TEST_F(FCollisionLibraryTest, FailedWritesNameThePathAndLeaveNoTemporaryFile)
{
	// A file where the folder should be.
	Content.Write("Blocked", "not a folder");
	// The system's own wording differs between platforms, so the test provokes the same failure
	// itself and takes the message from there.
	std::error_code Expected;
	std::filesystem::create_directories(Content.Get() / "Blocked", Expected);
	ASSERT_TRUE(Expected);
	EXPECT_EQ(Library.Save("Blocked/Crate.glb", MakeCrateSet()).Error,
	          "Could not make the folder of " + FileOf("Blocked/Crate.glb").native() + ": " + Expected.message());

	// A write that fails half way (a full disk): the user's own "<file>.tmp" is never touched.
	Content.Write("Held.glb.collision.tmp", "mine");
	{
		// The limit object lives only in this block, so the checks after it run without it.
		FFileSizeLimit Full(8);
		EXPECT_EQ(Library.Save("Held.glb", MakeCrateSet()).Error, "Could not write " + FileOf("Held.glb").native());
	}
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Held.glb.collision.tmp"), "mine");
	EXPECT_FALSE(std::filesystem::exists(FileOf("Held.glb")));

	// A folder with content where the collision file should be: the rename fails.
	std::filesystem::create_directories(FileOf("Taken.glb") / "inside");
	EXPECT_EQ(Library.Save("Taken.glb", MakeCrateSet()).Error, "Could not write " + FileOf("Taken.glb").native());
	EXPECT_FALSE(HasTemporaryFileBeside(FileOf("Taken.glb"))) << "the temporary file is removed";
	EXPECT_EQ(Library.Find("Taken.glb"), nullptr);
}

TEST_F(FCollisionLibraryTest, RedundantPathElementsNameOneEntry)
{
	ASSERT_TRUE(Library.Save("Models/Crate.glb", MakeCrateSet()).bOk);
	const std::shared_ptr<const FCompiledCollision> Plain = Library.Find("Models/Crate.glb");
	// Equal pointers show that both spellings reach the one cached entry, not a second copy read
	// from the same file.
	EXPECT_EQ(Library.Find("Models/./Crate.glb"), Plain);
	EXPECT_EQ(Library.Find("./Models//Crate.glb"), Plain);
	EXPECT_EQ(Library.GetCollisionPath("Models/./Crate.glb").Value, FileOf("Models/Crate.glb"));
	EXPECT_EQ(Library.GetCollisionPath("Models/Crate.glb/.").Value, FileOf("Models/Crate.glb"));

	// Another spelling is used to drop the entry and to save the empty set, yet both must act on
	// the plain name's entry and file.
	Library.Invalidate("Models/./Crate.glb");
	ASSERT_TRUE(Library.Save("Models/./Crate.glb", FCollisionSet()).bOk);
	EXPECT_FALSE(std::filesystem::exists(FileOf("Models/Crate.glb")));
	EXPECT_EQ(Library.Find("Models/Crate.glb"), nullptr);
	EXPECT_FALSE(Library.GetCollisionPath("/./Models/Crate.glb").bOk) << "a leading separator still counts";
}
