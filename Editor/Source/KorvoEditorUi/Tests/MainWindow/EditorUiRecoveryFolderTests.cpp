// The editor window over a project whose recovery files it cannot use: a record it will not
// offer is named in the Log when the project opens, and a recovery folder that is a link to a
// folder elsewhere is neither written by the autosave nor emptied once the scene is saved.

#include "MainWindow/EditorUiFixture.h"

#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <string>

namespace
{
struct FRecoveryFolderCase
{
	const char* What;
	// Below the project folder: what is a link to the folder elsewhere, or empty for none.
	std::string Link;
	std::string Record;
	// What the Log says at open; {} is the place the sentence names.
	std::string Logged;
};

void PrintTo(const FRecoveryFolderCase& Case, std::ostream* Out)
{
	*Out << Case.What;
}

constexpr const char* LoggedPrefix = "No unsaved work of an earlier run is offered: ";
const std::string Record = "{\"scene\": \"Content/Scenes/Main.kmap\", \"time\": \"20240102-030405\"}";
const std::string Copy = "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": []}";

class EditorUiRecoveryFolder : public EditorUiFixture, public testing::WithParamInterface<FRecoveryFolderCase>
{
protected:
	bool HasLine(const std::string& Start) const
	{
		return std::any_of(Session.Log.Lines.begin(), Session.Log.Lines.end(),
		                   [&](const FEditorLogLine& Line) { return Line.Text.starts_with(Start); });
	}
};

const FRecoveryFolderCase Cases[] = {
    {"a damaged record", "",
     "{\"scene\": ", "'{}' is not a recovery record (a JSON object with the texts \"scene\" and \"time\")"},
    {"a record of 65 KiB", "", Record + std::string(65 * 1024, ' '), "'{}' is larger than the limit of 65536 bytes"},
    {"a linked .korvo", ".korvo", Record, "Cannot use the recovery folder '{}': it is a symbolic link"},
    {"a linked .korvo/Recovery", ".korvo/Recovery", Record,
     "Cannot use the recovery folder '{}': it is a symbolic link"},
};
} // namespace

TEST_P(EditorUiRecoveryFolder, IsNamedAtOpenAndALinkedFolderIsLeftAsItWas)
{
	const FRecoveryFolderCase& Case = GetParam();
	ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
	FTempFolder Elsewhere;
	const std::filesystem::path Files = Case.Link == ".korvo" ? Elsewhere.Get() / "Recovery"
	                                    : Case.Link.empty()   ? GetRecoveryFolder(ProjectFolder)
	                                                          : Elsewhere.Get();
	std::filesystem::create_directories(Files);
	if (!Case.Link.empty())
	{
		std::filesystem::create_directories((ProjectFolder / Case.Link).parent_path());
		std::filesystem::create_directory_symlink(Elsewhere.Get(), ProjectFolder / Case.Link);
	}
	const std::filesystem::path RecordFile = Files / "Recovery.json";
	std::ofstream(RecordFile, std::ios::binary) << Case.Record;
	std::ofstream(Files / "Autosave.kmap", std::ios::binary) << Copy;

	OpenWindow();
	std::string Logged = Case.Logged;
	Logged.replace(Logged.find("{}"), 2, (Case.Link.empty() ? RecordFile : ProjectFolder / Case.Link).string());
	EXPECT_TRUE(HasLine(LoggedPrefix + Logged)) << "the Log names " << Logged;
	EXPECT_FALSE(Window->Recovery.has_value());

	// The autosave copies the unsaved scene over the unusable record, or says why it cannot.
	Window->Autosave.Interval = 0.05;
	ASSERT_TRUE(Session.CreateCube());
	const std::string Refused = "Cannot keep a copy of the unsaved scene: Cannot use the recovery folder '" +
	                            (ProjectFolder / Case.Link).string() + "': it is a symbolic link";
	// A large scene is copied by a thread of its own, so the copy is waited for, not a count of frames.
	WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    return Window->bRecoveryWritten || HasLine(Refused);
	    });
	EXPECT_EQ(Window->bRecoveryWritten, Case.Link.empty());
	EXPECT_EQ(HasLine(Refused), !Case.Link.empty());
	ASSERT_TRUE(Session.Save());
	Ui.RunFrames(2, Draw);
	if (Case.Link.empty())
	{
		EXPECT_FALSE(std::filesystem::exists(RecordFile)) << "the save cleared the copy";
		return;
	}
	EXPECT_EQ(FTempFolder::Read(RecordFile), Case.Record) << "nothing was written or removed through the link";
	EXPECT_EQ(FTempFolder::Read(Files / "Autosave.kmap"), Copy);
}

INSTANTIATE_TEST_SUITE_P(Projects, EditorUiRecoveryFolder, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FRecoveryFolderCase>& Info)
                         {
	                         std::string Name;
	                         for (const char Character : std::string(Info.param.What))
	                         {
		                         if (std::isalnum(static_cast<unsigned char>(Character)))
		                         {
			                         Name += Character;
		                         }
	                         }
	                         return Name;
                         });
