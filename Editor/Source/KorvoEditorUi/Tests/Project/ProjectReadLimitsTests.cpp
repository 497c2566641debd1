// The project's own files are read within a bound each, like every file that comes from
// outside: a file of exactly its bound is read, one byte more is refused unread with a sentence
// (or, where nothing is said, passed over), and a huge file costs no memory.

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoEditorUi/Project/ProjectUpgrade.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr const char* ProjectText = "{\"format\": \"korvo-project\", \"version\": 1, \"name\": \"Big\", "
                                    "\"defaultScene\": \"Scenes/Main.kmap\"}";
constexpr const char* SceneText = "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": []}";
constexpr const char* InfoText = "{\"scene\": \"Content/Scenes/Main.kmap\", \"time\": \"20240102-030405\"}";

// The text padded with trailing blanks, still valid JSON, to exactly Size bytes.
std::string PadTo(const std::string& Text, std::uint64_t Size)
{
	return Text + std::string(Size - Text.size(), ' ');
}

// A project whose files are all small and valid.
void MakeProject(const FTempFolder& Project)
{
	Project.Write(ProjectFileName, ProjectText);
	Project.Write("Content/Scenes/Main.kmap", SceneText);
	Project.Write(".korvo/Recovery/Recovery.json", InfoText);
	Project.Write(".korvo/Recovery/Autosave.kmap", SceneText);
}

std::optional<std::string> LoadTheProject(const std::filesystem::path& Project)
{
	const TResult<FProject> Loaded = LoadProject(Project);
	return Loaded ? std::nullopt : std::optional<std::string>(Loaded.Error);
}

std::optional<std::string> FindTheCopy(const std::filesystem::path& Project)
{
	return FindRecovery(Project) ? std::nullopt : std::optional<std::string>("no copy offered");
}

std::optional<std::string> ScanTheScenes(const std::filesystem::path& Project)
{
	const TResult<FProjectUpgradeScan> Scan = ScanProjectForUpgrade(Project, GetProjectFormats());
	if (!Scan)
	{
		return Scan.Error;
	}
	return Scan.Value.Unusable.empty() ? std::nullopt : std::optional<std::string>(Scan.Value.Unusable.front());
}
} // namespace

TEST(ProjectReadLimitsTests, EachProjectFileIsReadUpToItsBoundAndRefusedBeyond)
{
	struct FCase
	{
		const char* Name;
		const char* File;
		std::string Text;
		std::uint64_t Bound;
		std::function<std::optional<std::string>(const std::filesystem::path&)> Read;
		// For the file one byte over its bound; {} is its path.
		std::string Refusal;
	};
	const std::vector<FCase> Cases = {
	    {"the project file", ProjectFileName, ProjectText, MaxProjectFileBytes, LoadTheProject,
	     "'{}' is larger than the limit of 4194304 bytes"},
	    {"the recovery description", ".korvo/Recovery/Recovery.json", InfoText, 65536, FindTheCopy, "no copy offered"},
	    {"the recovery copy", ".korvo/Recovery/Autosave.kmap", SceneText, MaxSceneFileBytes, FindTheCopy,
	     "no copy offered"},
	    {"a scene the upgrade looks at", "Content/Scenes/Main.kmap", SceneText, MaxSceneFileBytes, ScanTheScenes,
	     "Content/Scenes/Main.kmap: is larger than the limit of 1073741824 bytes"},
	};
	// A file of a scene's bound is too large to write whole here: past its bound it is sparse.
	constexpr std::uint64_t LargestWrittenWhole = 64ull << 20;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FTempFolder Project;
		MakeProject(Project);
		const std::filesystem::path File = Project.Get() / Case.File;
		if (Case.Bound <= LargestWrittenWhole)
		{
			Project.Write(Case.File, PadTo(Case.Text, Case.Bound));
			EXPECT_EQ(Case.Read(Project.Get()), std::nullopt) << "a file of exactly its bound is read";

			Project.Write(Case.File, PadTo(Case.Text, Case.Bound + 1));
			EXPECT_EQ(Case.Read(Project.Get()), fmt::format(fmt::runtime(Case.Refusal), File.string()));
		}
		else
		{
			std::filesystem::resize_file(File, Case.Bound + 1);
			EXPECT_EQ(Case.Read(Project.Get()), fmt::format(fmt::runtime(Case.Refusal), File.string()));
		}

		// Sparse: its size alone refuses it, so nothing of it is read.
		std::filesystem::resize_file(File, std::max<std::uint64_t>(100ull << 20, Case.Bound * 4));
		EXPECT_EQ(Case.Read(Project.Get()), fmt::format(fmt::runtime(Case.Refusal), File.string()));
	}
}

// A scene past the 32 MiB that once bounded scene files is copied aside, offered back and put
// in its place whole: recovery protects every scene the editor can save.
TEST(ProjectReadLimitsTests, ARecoveryCopyOfALargeSceneIsKeptOfferedAndApplied)
{
	const FTempFolder Project;
	MakeProject(Project);
	const std::string Text = PadTo(SceneText, 40ull << 20);
	const FStatus Written = WriteRecovery(Project.Get(), "Content/Scenes/Main.kmap", Text, "20240102-030405");
	ASSERT_TRUE(Written) << Written.Error;
	std::string Problem;
	const std::optional<FRecoveryInfo> Found = FindRecovery(Project.Get(), &Problem);
	ASSERT_TRUE(Found) << Problem;
	const FStatus Applied = ApplyRecovery(Project.Get(), *Found, "20240102-030406");
	ASSERT_TRUE(Applied) << Applied.Error;
	EXPECT_TRUE(FTempFolder::Read(Project.Get() / "Content/Scenes/Main.kmap") == Text);
}
