/*
 * Checks importing files from disk into a Content folder, with real temporary folders on both
 * sides. The fixture lays out a small glTF model, its buffer and its images in a source folder.
 * The tests add what they need, run ListGltfDependencies or ImportContentFiles, and compare the
 * report's Imported and Messages lists with the files that landed. Imports within one test share
 * the same Content folder, so later expectations build on what earlier calls left there. Expected
 * messages are spelled out, so rewording one in the importer means changing it here too.
 */
#include "KorvoEditorUi/Content/ContentImport.h"

#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TestData.h"

#include <gtest/gtest.h>

namespace
{
using FList = std::vector<std::string>;

// Only three of these entries are files to bring along. The data URI, the web address, the image
// held in a buffer view and the URI that is a number must drop out, and Tree.bin, named by a
// buffer and again by an image, must be listed once.
constexpr const char* TreeGltf = R"({
	"asset": {"version": "2.0"},
	"buffers": [{"uri": "Tree.bin", "byteLength": 4}, {"uri": "data:application/octet-stream;base64,AAAA"}],
	"images": [{"uri": "tex/bark.png"}, {"uri": "tex/bark%20dark.png"}, {"uri": "https://example.com/x.png"},
	           {"uri": "Tree.bin"}, {"bufferView": 0}, {"uri": 5}]
})";

class ContentImport : public testing::Test
{
protected:
	// googletest builds a new fixture for each test, so both folders start empty here and nothing
	// carries over between tests.
	void SetUp() override
	{
		// The target folder has to exist beforehand: an import into a folder that is not there is
		// refused as a whole.
		std::filesystem::create_directories(Content.Get() / "Models");
		Source.Write("Tree.gltf", TreeGltf);
		Source.Write("Tree.bin", "BIN1");
		Source.Write("tex/bark.png", "bark");
		// The real name has a space where the glTF writes %20, so this file is found only if the
		// URI is decoded first.
		Source.Write("tex/bark dark.png", "dark");
	}

	std::string Read(const std::string& Path) const { return FTempFolder::Read(Content.Get() / Path); }

	FTempFolder Content;
	FTempFolder Source;
};

TEST_F(ContentImport, ListsTheSideFilesOfAGltfModel)
{
	const TResult<FList> Paths = ListGltfDependencies(Source.Get() / "Tree.gltf");
	ASSERT_TRUE(Paths) << Paths.Error;
	// Buffers come before images, each in the order of the file.
	EXPECT_EQ(Paths.Value, (FList{"Tree.bin", "tex/bark.png", "tex/bark dark.png"}));
	// JSON has no comments, so this must fail to parse, while the "[]" below parses but is not an
	// object. Both give the same error, unlike a file that cannot be read.
	Source.Write("Comment.gltf", "{ // no comments\n}");
	Source.Write("Array.gltf", "[]");
	EXPECT_EQ(ListGltfDependencies(Source.Get() / "Comment.gltf").Error, "Comment.gltf is not a glTF file.");
	EXPECT_EQ(ListGltfDependencies(Source.Get() / "Array.gltf").Error, "Array.gltf is not a glTF file.");
	EXPECT_EQ(ListGltfDependencies(Source.Get() / "Missing.gltf").Error,
	          "Cannot read " + (Source.Get() / "Missing.gltf").string());
}

TEST_F(ContentImport, BringsAGltfModelWithItsBuffersAndImages)
{
	const FImportReport First = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Tree.gltf"});
	// Only the item that was asked for is listed as imported; the side files arrive without being
	// named.
	EXPECT_EQ(First.Imported, (FList{"Models/Tree.gltf"}));
	EXPECT_EQ(First.Messages, FList{});
	EXPECT_EQ(Read("Models/Tree.bin"), "BIN1");
	EXPECT_EQ(Read("Models/tex/bark.png"), "bark");
	EXPECT_EQ(Read("Models/tex/bark dark.png"), "dark");

	const FImportReport Again = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Tree.gltf"});
	// The model takes a free name, but its side files keep theirs, because the glTF text refers to
	// them by name and a numbered copy would not be found.
	EXPECT_EQ(Again.Imported, (FList{"Models/Tree 2.gltf"}));
	EXPECT_EQ(Again.Messages, FList{}) << "identical side files are the same file";

	// Same size, other bytes: not the same file.
	Source.Write("Tree.bin", "BIN2");
	const FImportReport Changed = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Tree.gltf"});
	EXPECT_EQ(Changed.Imported, (FList{"Models/Tree 3.gltf"}));
	// The import still succeeds and only warns. The old Tree.bin has to stay, since Tree.gltf and
	// Tree 2.gltf from the earlier imports use it.
	EXPECT_EQ(Changed.Messages, (FList{"'Tree.bin' already exists with different content, so it was not replaced; "
	                                   "the model may look wrong."}));
	EXPECT_EQ(Read("Models/Tree.bin"), "BIN1");
}

TEST_F(ContentImport, ReportsSideFilesOutsideOrMissing)
{
	// One entry for each way a side file can fail: a path that climbs out, an empty URI, which is
	// reported as outside, and a file that does not exist.
	Source.Write("Far.gltf", R"({"buffers": [{"uri": "../shared/Tree.bin"}, {"uri": ""}, {"uri": "gone.bin"}]})");
	Source.Write("Bad.gltf", "[1]");
	const FImportReport Report =
	    ImportContentFiles(Content.Get(), "", {Source.Get() / "Far.gltf", Source.Get() / "Bad.gltf"});
	// Trouble with side files never stops the model itself: even Bad.gltf, which cannot be read as
	// glTF, is copied and then reported.
	EXPECT_EQ(Report.Imported, (FList{"Far.gltf", "Bad.gltf"}));
	EXPECT_EQ(Report.Messages,
	          (FList{"Far.gltf uses '../shared/Tree.bin', which is outside its folder: copy it by hand.",
	                 "Far.gltf uses '', which is outside its folder: copy it by hand.",
	                 "Far.gltf needs 'gone.bin', which is not next to it.", "Bad.gltf is not a glTF file."}));
}

TEST_F(ContentImport, BringsAnObjModelWithItsLibrariesAndTextures)
{
	Source.Write("Crate.obj", "mtllib mtl/wood.mtl\nmtllib missing.mtl\nmtllib ../up.mtl\nv 0 0 0\n");
	// Texture paths count from the library's own folder: textures/grain.png here means
	// mtl/textures/grain.png. For the same reason ../tex/bark.png is refused, although it exists
	// and lies within the folder of Crate.obj.
	Source.Write("mtl/wood.mtl", "newmtl wood\nmap_Kd textures/grain.png\nmap_Ks ../tex/bark.png\nbump /abs.png\n");
	Source.Write("mtl/textures/grain.png", "grain");
	const FImportReport Report = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Crate.obj"});
	EXPECT_EQ(Report.Imported, (FList{"Models/Crate.obj"}));
	// The order matters: a library's textures are dealt with before the model's next mtllib line,
	// so the messages about wood.mtl come first.
	EXPECT_EQ(Report.Messages, (FList{"mtl/wood.mtl uses '../tex/bark.png', which is outside its folder: copy it by "
	                                  "hand.",
	                                  "mtl/wood.mtl uses '/abs.png', which is outside its folder: copy it by hand.",
	                                  "Crate.obj needs 'missing.mtl', which is not next to it.",
	                                  "Crate.obj uses '../up.mtl', which is outside its folder: copy it by hand."}));
	EXPECT_EQ(Read("Models/mtl/textures/grain.png"), "grain");
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Models/mtl/wood.mtl"));
}

TEST_F(ContentImport, SkipsHiddenRefusesBadNamesAndCopiesFoldersUnderFreeNames)
{
	Source.Write("Pack/a.png", "a");
	Source.Write("Pack/.hidden", "h");
	Source.Write(".hidden", "h");
	Source.Write("CON.obj", "");
	// Takes the name Pack in Content, so the imported folder has to become "Pack 2".
	std::filesystem::create_directories(Content.Get() / "Pack");
	// Pack is passed twice, once with a trailing slash, and must be imported only once. The hidden
	// file is passed over without a message, while the reserved name and the missing file each get
	// one and do not stop the rest.
	const FImportReport Report =
	    ImportContentFiles(Content.Get(), "",
	                       {Source.Get() / ".hidden", Source.Get() / "Pack/", Source.Get() / "CON.obj",
	                        Source.Get() / "Nothing.png", Source.Get() / "Pack"});
	EXPECT_EQ(Report.Imported, (FList{"Pack 2"}));
	EXPECT_EQ(Report.Messages, (FList{"'CON.obj' cannot be imported: 'CON.obj' is a name that Windows reserves.",
	                                  "'" + (Source.Get() / "Nothing.png").string() + "' does not exist."}));
	EXPECT_EQ(Read("Pack 2/a.png"), "a");
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Pack 2/.hidden"));

	const FImportReport Missing = ImportContentFiles(Content.Get(), "Nowhere", {Source.Get() / "Tree.gltf"});
	EXPECT_EQ(Missing.Imported, FList{});
	EXPECT_EQ(Missing.Messages, (FList{"The folder 'Nowhere' does not exist."}));
}

TEST_F(ContentImport, SampleModelsWithEmbeddedDataBringNoSideFiles)
{
	KORVO_REQUIRE_TESTDATA("gltf/BoxTextured/BoxTextured.gltf");
	for (const char* Sample : {"gltf/BoxTextured/BoxTextured.gltf", "gltf/Box/Box.gltf", "gltf/Cameras/Cameras.gltf"})
	{
		const TResult<FList> Paths = ListGltfDependencies(GetTestDataFolder() / Sample);
		ASSERT_TRUE(Paths) << Sample << ": " << Paths.Error;
		// These models carry their data inside the glTF text, so there is nothing to list and the
		// import below has nothing to warn about.
		EXPECT_TRUE(Paths.Value.empty()) << Sample;
		const FImportReport Report = ImportContentFiles(Content.Get(), "Models", {GetTestDataFolder() / Sample});
		EXPECT_EQ(Report.Imported.size(), 1u) << Sample;
		EXPECT_EQ(Report.Messages, FList{}) << Sample;
	}
}

TEST_F(ContentImport, NeverCopiesAFolderIntoItself)
{
	// Importing the project folder into its own Content.
	const FImportReport Report = ImportContentFiles(Content.Get(), "Models", {Content.Get()});
	// Models lies inside the folder being copied, so a recursive copy would keep meeting its own
	// output.
	EXPECT_EQ(Report.Imported, FList{});
	EXPECT_EQ(Report.Messages, (FList{"A folder cannot be copied into itself."}));
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Content.Get() / "Models"),
	                        std::filesystem::directory_iterator()),
	          0);
}
TEST_F(ContentImport, AnImportPastItsLimitsCopiesNothingAndNamesThem)
{
	// A sparse file: as large as a film on disk to the size query, and made at once.
	const std::filesystem::path Huge = Source.Write("Folder/Huge.bin", "");
	// One byte over the limit. Growing the file this way writes no data, so the test stays fast.
	std::filesystem::resize_file(Huge, MaxImportBytes + 1);
	Source.Write("Folder/Small.png", "png");
	FImportProgress Progress;
	const FImportReport Report = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Folder"}, &Progress);
	EXPECT_EQ(Report.Imported, FList{});
	// Stops the test here if there is no message, as front() on an empty vector is undefined.
	ASSERT_EQ(Report.Messages.size(), 1u);
	EXPECT_TRUE(Report.Messages.front().starts_with("This import is too large: one import copies at most 20000 files "
	                                                "and 8192 MB (this one holds at least "))
	    << Report.Messages.front();
	// Small.png would fit by itself, yet it is not copied either: the whole import is measured
	// before the first file is written.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Content.Get() / "Models"),
	                        std::filesystem::directory_iterator()),
	          0);
	EXPECT_EQ(Progress.FilesDone.load(), 0u);
}

TEST_F(ContentImport, AModelsSideFilesCountTowardTheLimitsAndTheProgress)
{
	// One progress object serves three imports in a row. FilesTotal is set anew by each (4, 3, 3),
	// while FilesDone keeps adding up (4, 7, 10).
	FImportProgress Progress;
	const FImportReport Tree = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Tree.gltf"}, &Progress);
	EXPECT_EQ(Tree.Imported, (FList{"Models/Tree.gltf"}));
	EXPECT_EQ(Progress.FilesTotal.load(), 4u) << "the model, its buffer and its two images";
	EXPECT_EQ(Progress.FilesDone.load(), 4u);

	Source.Write("Obj/Crate.obj", "mtllib wood.mtl\n");
	Source.Write("Obj/wood.mtl", "map_Kd grain.png\n");
	Source.Write("Obj/grain.png", "grain");
	const FImportReport Crate = ImportContentFiles(Content.Get(), "", {Source.Get() / "Obj/Crate.obj"}, &Progress);
	EXPECT_EQ(Crate.Messages, FList{});
	// Crate.obj, wood.mtl and grain.png: a texture that only the library names is counted too.
	EXPECT_EQ(Progress.FilesTotal.load(), 3u);
	EXPECT_EQ(Progress.FilesDone.load(), 4u + 3u);

	// Side files that are missing, outside the model's folder or folders are not copied, so
	// they are not counted either: the progress still reaches its total.
	Source.Write("Part.gltf", R"({"buffers": [{"uri": "Tree.bin"}, {"uri": "gone.bin"}, {"uri": "../x.bin"}, )"
	                          R"({"uri": "tex"}], "images": [{"uri": "tex/bark.png"}]})");
	const FImportReport Part = ImportContentFiles(Content.Get(), "Models", {Source.Get() / "Part.gltf"}, &Progress);
	EXPECT_EQ(Part.Imported, (FList{"Models/Part.gltf"}));
	EXPECT_EQ(Progress.FilesTotal.load(), 3u) << "the model, Tree.bin and tex/bark.png";
	// Tree.bin and tex/bark.png are already in Models with the same bytes from the first import,
	// and still count as done.
	EXPECT_EQ(Progress.FilesDone.load(), 4u + 3u + 3u);

	// A sparse buffer: as large as a film to the size query, and made at once.
	Source.Write("Huge.gltf", R"({"buffers": [{"uri": "Huge.bin"}]})");
	// The buffer alone is exactly MaxImportBytes; the bytes of Huge.gltf take the sum over it. The
	// import is refused only if side files are added to the size of the model.
	std::filesystem::resize_file(Source.Write("Huge.bin", ""), MaxImportBytes);
	const FImportReport Huge = ImportContentFiles(Content.Get(), "", {Source.Get() / "Huge.gltf"});
	EXPECT_EQ(Huge.Imported, FList{});
	ASSERT_EQ(Huge.Messages.size(), 1u);
	EXPECT_TRUE(Huge.Messages.front().starts_with("This import is too large")) << Huge.Messages.front();
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Huge.gltf"));
}
} // namespace
