// The content browser's two disk-bound costs on real files in the temporary folder: listing
// and sorting one folder of 10,000 files (as each refresh does), and renaming a model that a
// tenth of a 2,000-file project names, with every reference rewritten.

#include "KorvoEditorUi/Content/ContentBrowserModel.h"
#include "KorvoEditorUi/Content/ContentOperations.h"
#include "KorvoEditorUi/Content/ContentReferences.h"
#include "KorvoEditorUi/Content/ContentRelocation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace
{
constexpr int ListedFiles = 10000;
constexpr int ProjectFiles = 2000;

// The random suffix keeps runs apart, so files left by a stopped run do not join the listing. The
// caller removes the folder.
std::filesystem::path MakeFolder(const char* Name)
{
	const std::filesystem::path Folder =
	    std::filesystem::temp_directory_path() / (std::string(Name) + "-" + std::to_string(std::random_device()()));
	std::filesystem::create_directories(Folder);
	return Folder;
}

void WriteFile(const std::filesystem::path& Path, const std::string& Text)
{
	// Binary mode writes the text byte for byte, without newline translation on Windows. The
	// stream closes on return, before the timed work reads the file.
	std::ofstream Stream(Path, std::ios::binary);
	Stream << Text;
}

void ListAndSortTenThousandFiles(benchmark::State& State)
{
	const std::filesystem::path Content = MakeFolder("korvo-content-list");
	const char* Extensions[] = {".png", ".glb", ".kmap", ".lua", ".wav", ".txt"};
	// 7919 shares no factor with 10,000, so the remainders visit every number once in scattered
	// order: 0, 7919, 5838 and so on. The names therefore stay distinct even where the file system
	// ignores case.
	for (int Index = 0; Index < ListedFiles; ++Index)
	{
		// Mixed case and a spread of names so the sort does real work.
		const std::string Name =
		    (Index % 2 ? "Rock " : "rock ") + std::to_string((Index * 7919) % ListedFiles) + Extensions[Index % 6];
		WriteFile(Content / Name, "x");
	}
	const FContentBrowserModel Model(Content);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Model.List(""));
	}
	std::filesystem::remove_all(Content);
}
BENCHMARK(ListAndSortTenThousandFiles)->Unit(benchmark::kMillisecond);

void RenameRewrittenAcrossTwoThousandFiles(benchmark::State& State)
{
	const std::filesystem::path Content = MakeFolder("korvo-content-rename");
	std::filesystem::create_directories(Content / "Models");
	std::filesystem::create_directories(Content / "Levels");
	WriteFile(Content / "Models/Oak.glb", "glb");
	for (int Index = 0; Index < ProjectFiles; ++Index)
	{
		std::string Text = "{\n\t\"format\": \"korvo-scene\",\n\t\"entities\": [\n";
		for (int Entity = 0; Entity < 20; ++Entity)
		{
			// One file in ten names the oak, in its first entity alone: 200 of the 2,000. The
			// check in the timed loop expects just that number.
			const bool bUses = Index % 10 == 0 && Entity == 0;
			Text += "\t\t{\"components\": {\"Model\": {\"Asset\": \"" +
			        std::string(bUses ? "Models/Oak.glb" : "Models/Rock.glb") + "\"}}},\n";
		}
		Text += "\t]\n}\n";
		WriteFile(Content / "Levels" / ("Level " + std::to_string(Index) + ".kmap"), Text);
	}
	FReferenceScope Scope;
	Scope.ContentDirectory = Content;
	bool bForward = true;
	for (auto _ : State)
	{
		// Each pass undoes the one before, so the file to rename and its references are there
		// every time. From is a path within the content folder, To a bare file name.
		const char* From = bForward ? "Models/Oak.glb" : "Models/Pine.glb";
		const char* To = bForward ? "Pine.glb" : "Oak.glb";
		const TResult<FRelocationReport> Renamed = RenameContentAndReferences(Scope, From, To);
		if (!Renamed || Renamed.Value.UpdatedFiles.size() != ProjectFiles / 10)
		{
			State.SkipWithError("the rename or the rewrite failed");
			// The loop has to be left after SkipWithError, and a break rather than a return still
			// reaches the folder's removal.
			break;
		}
		bForward = !bForward;
	}
	std::filesystem::remove_all(Content);
}
BENCHMARK(RenameRewrittenAcrossTwoThousandFiles)->Unit(benchmark::kMillisecond);
} // namespace
