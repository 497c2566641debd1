/*
 * Covers the way from a UI screen to a picture file: choosing a file name and folder, reading
 * pictures and fonts from inside Content only, and writing the result. The export tests work in
 * temporary folders and decode the written picture to check its size and transparency. An unusable
 * picture or font only adds a warning, while an unusable target fails the export with a message.
 */
#include "KorvoEditorUi/Screen/UiExport.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
TEST(UiExportTests, FileNamesAndTheDefaultFolder)
{
	struct FCase
	{
		std::string Screen;
		EUiImageFormat Format;
		std::string Expected;
	};
	// Leading dots are dropped and other unsuitable bytes become "_": "../Main Menu!" loses its
	// two dots, then the slash, the space and the "!" are replaced. When nothing is left, as for
	// "...", the name is "Screen". The last case has a two-byte UTF-8 letter, which gives two
	// underscores.
	const FCase Cases[] = {
	    {"Main Menu", EUiImageFormat::Png, "Main_Menu.png"}, {"../Main Menu!", EUiImageFormat::Png, "_Main_Menu_.png"},
	    {"...", EUiImageFormat::Png, "Screen.png"},          {"", EUiImageFormat::Jpeg, "Screen.jpg"},
	    {"H\xC3\xA9", EUiImageFormat::Png, "H__.png"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(MakeUiExportFileName(Case.Screen, Case.Format), Case.Expected) << Case.Screen;
	}
	EXPECT_EQ(GetDefaultUiExportFolder("/p/Content"), std::filesystem::path("/p/Exports/UI"));
}

TEST(UiExportTests, ContentReadsStayInsideContent)
{
	FTempFolder Project;
	const std::filesystem::path Content = Project.Get() / "Content";
	Project.Write("Content/UI/Logo.png", "x");
	Project.Write("Content/Empty.png", "");
	Project.Write("secret.png", "x");
	// The folder's name begins with "Content", so a plain comparison of text prefixes would
	// wrongly take it for a part of Content.
	Project.Write("ContentOther/x.png", "x");
	// Out leads to the project folder and Twin to ContentOther. Both look like paths inside
	// Content until the links are followed.
	std::filesystem::create_directory_symlink(Project.Get(), Content / "Out");
	std::filesystem::create_directory_symlink(Project.Get() / "ContentOther", Content / "Twin");

	// ".." is allowed as long as the path stays inside Content.
	EXPECT_EQ(ResolveContentFile(Content, "UI/../UI/Logo.png").Value,
	          std::filesystem::canonical(Content / "UI/Logo.png"));
	struct FCase
	{
		std::string Name;
		std::string Expected;
	};
	// The first four are refused by the path as written. The last two pass that check and are
	// refused only once their links are resolved, hence the other message.
	const FCase Cases[] = {
	    {"", "the path must be inside Content"},
	    {"../secret.png", "the path must be inside Content"},
	    {"UI/../../secret.png", "the path must be inside Content"},
	    {"/etc/x.png", "the path must be inside Content"},
	    {"Out/secret.png", "the path leads out of Content"},
	    {"Twin/x.png", "the path leads out of Content"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ResolveContentFile(Content, Case.Name).Error, Case.Expected) << Case.Name;
	}
	EXPECT_EQ(ReadBytes(Content / "Missing.png", 10).Error, "the file cannot be found");
	EXPECT_EQ(ReadBytes(Content / "UI", 10).Error, "it is not a regular file");
	EXPECT_EQ(ReadBytes(Content / "Empty.png", 10).Error, "the file is empty or too large");
	// The size limit is inclusive: one byte is too much for a limit of 0 and fits a limit of 1.
	EXPECT_EQ(ReadBytes(Content / "UI/Logo.png", 0).Error, "the file is empty or too large");
	EXPECT_EQ(ReadBytes(Content / "UI/Logo.png", 1).Value, std::vector<std::uint8_t>{'x'});
}

// A screen of 40 x 30 with a transparent root, one picture and one text, so that each test can
// choose which files the export has to read.
FUiDocument ScreenWithPictureAndFont(const std::string& Picture, const std::string& Font)
{
	FUiDocument Document = MakeUiDocument("Shot");
	Document.ReferenceSize = {40.0f, 30.0f};
	Document.Root.Color = {0.0f, 0.0f, 0.0f, 0.0f};
	FUiWidget Image = MakeUiWidget(EUiWidgetType::Image, "Logo");
	Image.Image = Picture;
	FUiWidget Text = MakeUiWidget(EUiWidgetType::Text, "Caption");
	Text.Text = "Hi";
	Text.Font = Font;
	Document.Root.Children = {Image, Text};
	return Document;
}

TEST(UiExportTests, ExportWritesThePictureAndReportsUnusableFiles)
{
	FTempFolder Project;
	const std::filesystem::path Content = Project.Get() / "Content";
	// 40 MiB, which is more than the export accepts for a font.
	Project.Write("Content/Fonts/Huge.ttf", std::string(40 * 1024 * 1024, 'x'));
	Project.Write("Content/UI/Zero.png", "");
	const FUiDocument Document = ScreenWithPictureAndFont("UI/Zero.png", "Fonts/Huge.ttf");
	const std::filesystem::path Target = GetDefaultUiExportFolder(Content) / "Shot.png";
	// An older picture is already at the target, so the export has to replace it.
	Project.Write("Exports/UI/Shot.png", "old picture");

	std::vector<std::string> Warnings;
	const FStatus Saved =
	    ExportUiScreenToFile(Document, {2.0f, {0, 0, 0, 0}, EUiImageFormat::Png, 90}, Content, Target, &Warnings);
	ASSERT_TRUE(Saved) << Saved.Error;
	// The picture is first written beside the target under this name, and nothing of it may remain
	// afterwards.
	EXPECT_FALSE(std::filesystem::exists(Target.string() + ".tmp"));
	const std::string File = FTempFolder::Read(Target);
	const TResult<FDecodedImage> Decoded =
	    DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(File.data()), File.size()), FImageLimits());
	ASSERT_TRUE(Decoded) << Decoded.Error;
	// The reference size times the scale of 2: 40 x 30 becomes 80 x 60.
	EXPECT_EQ(Decoded.Value.Width, 80u);
	EXPECT_EQ(Decoded.Value.Height, 60u);
	// Index 3 is the alpha value of the top left pixel.
	EXPECT_EQ(Decoded.Value.Pixels[3], 0) << "a transparent background stays transparent";
	EXPECT_EQ(Warnings, (std::vector<std::string>{"Picture 'UI/Zero.png': the file is empty or too large",
	                                              "Font 'Fonts/Huge.ttf': the file is empty or too large"}));
}

TEST(UiExportTests, RefusedTargetsLeaveNothingBehind)
{
	FTempFolder Project;
	const std::filesystem::path Content = Project.Get() / "Content";
	std::filesystem::create_directories(Content);
	// A folder with a picture's name: as a target it cannot be replaced, but as the parent of
	// in.png it is an ordinary folder.
	std::filesystem::create_directories(Project.Get() / "shot.png");
	const FUiDocument Document = ScreenWithPictureAndFont("", "");
	struct FCase
	{
		std::filesystem::path Target;
		EUiImageFormat Format;
		std::string Expected;
	};
	// A path ending in a slash has no file name. ".png" is a name without an extension to
	// std::filesystem, so it is refused too. The empty message in the last case means success.
	const FCase Cases[] = {
	    {"", EUiImageFormat::Png, "Give the file a name"},
	    {Project.Get() / "Exports/UI/", EUiImageFormat::Png, "Give the file a name"},
	    {Project.Get() / ".png", EUiImageFormat::Png, "The file name must end with .png"},
	    {Project.Get() / "shot.jpg", EUiImageFormat::Png, "The file name must end with .png"},
	    {Project.Get() / "a.png", EUiImageFormat::Jpeg, "The file name must end with .jpg"},
	    {Project.Get() / "shot.png", EUiImageFormat::Png, "The file cannot be replaced"},
	    {Project.Get() / "shot.png" / "in.png", EUiImageFormat::Png, ""},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status =
		    ExportUiScreenToFile(Document, {1.0f, {1, 1, 1, 1}, Case.Format, 90}, Content, Case.Target, nullptr);
		EXPECT_EQ(Status.Error, Case.Expected) << Case.Target;
	}
	// When the target cannot be replaced, the temporary file is removed as well.
	EXPECT_FALSE(std::filesystem::exists(Project.Get() / "shot.png.tmp"));
	// The ending is compared without regard to case, and .jpeg is accepted beside .jpg.
	EXPECT_TRUE(ExportUiScreenToFile(Document, {1.0f, {1, 1, 1, 1}, EUiImageFormat::Jpeg, 90}, Content,
	                                 Project.Get() / "shot.JPEG", nullptr));
	Project.Write("blocker", "x");
	// A plain file stands where a folder is needed. The rest of the message comes from the system,
	// so only its beginning is compared: rfind from position 0 returns 0 only if the text starts
	// with it.
	EXPECT_EQ(ExportUiScreenToFile(Document, {1.0f, {1, 1, 1, 1}, EUiImageFormat::Png, 90}, Content,
	                               Project.Get() / "blocker" / "x.png", nullptr)
	              .Error.rfind("The folder cannot be made: ", 0),
	          0u);
}
} // namespace
