// Every reader of the engine and the editor given a file that is a link to /proc/self/mem
// (which opens as a regular file and then refuses every read) and a named pipe with no writer
// (which would hold an open forever): each answers with a failure, throws nothing and returns.

#include "Content/ContentPaths.h"
#include "Export/ExportFindings.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/CubemapFile.h"
#include "KorvoAssets/Environment.h"
#include "KorvoAssets/FbxObjImport.h"
#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/NimbraFile.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Content/FontFileInfo.h"
#include "KorvoEditorUi/Project/FileText.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoEditorUi/Screen/UiExport.h"
#include "KorvoEditorUi/Script/ScriptFile.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoEditorUi/Shell/EditorLayout.h"
#include "KorvoGame/DisplayPreference.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoGame/RecentProjects.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The failure's sentence, or nothing when the reader claims it read the file.
using FReadOutcome = std::optional<std::string>;

// Success becomes an empty optional. A failure keeps its Error even when that is an empty string,
// which still counts as a refusal here; the test checks separately that the sentence has text.
template <typename T> FReadOutcome OutcomeOf(const TResult<T>& Result)
{
	return Result ? FReadOutcome() : FReadOutcome(Result.Error);
}

// One row of the table: Name labels the trace, File says where the test plants the link or pipe,
// and Read calls the loader. The path inside Read must lead to the same place as File. If they
// differ, the loader meets a missing file and its refusal proves nothing about the probe.
struct FReader
{
	const char* Name;
	// Where the reader looks, relative to the project folder.
	const char* File;
	// Takes the project folder rather than the file, because some loaders want a name and a
	// content folder apart, and some rows write further files before they read.
	std::function<FReadOutcome(const std::filesystem::path& Project)> Read;
};

// Builds the table that the test walks. Loaders report failure in different ways, by a result, a
// status, a flag, an empty value or a log line, and each lambda turns its loader's way into an
// FReadOutcome. Where a loader gives no reason, a fixed word such as "refused" stands in for it. A
// new reader needs only a new row.
std::vector<FReader> MakeReaders()
{
	return {
	    {"the project file", "Project.vandproj",
	     [](const std::filesystem::path& Project) { return OutcomeOf(LoadProject(Project / "Project.vandproj")); }},
	    {"a project text file", "Notes.json",
	     [](const std::filesystem::path& Project)
	     {
		     std::string Text;
		     // The limit of 1 << 20 is 1048576 bytes.
		     const FStatus Read = ReadWholeFile(Project / "Notes.json", 1 << 20, Text);
		     return Read ? FReadOutcome() : FReadOutcome(Read.Error);
	     }},
	    {"the recovery copy", ".korvo/Recovery/Recovery.json",
	     [](const std::filesystem::path& Project)
	     {
		     std::filesystem::path Folder = GetRecoveryFolder(Project);
		     std::filesystem::create_directories(Folder);
		     // An autosave is written before the search, so a refusal can't be put down to an
		     // empty recovery folder.
		     WriteTextFile(Folder / AutosaveFileName, "{}");
		     return FindRecovery(Project) ? FReadOutcome() : FReadOutcome("refused");
	     }},
	    {"a scene", "Content/Level.kmap",
	     [](const std::filesystem::path& Project)
	     {
		     FTypeRegistry Types;
		     RegisterBuiltinComponents(Types);
		     FRegistry Registry;
		     return OutcomeOf(LoadSceneFromFile(Registry, Types, Project / "Content/Level.kmap"));
	     }},
	    {"a glTF model", "Content/Box.gltf",
	     [](const std::filesystem::path& Project) { return OutcomeOf(LoadGltfFromFile(Project / "Content/Box.gltf")); }},
	    {"an OBJ model", "Content/Box.obj",
	     [](const std::filesystem::path& Project)
	     { return OutcomeOf(LoadFbxObjModelFromFile(Project / "Content/Box.obj", nullptr, FFbxObjImportLimits{})); }},
	    {"an OBJ's material library", "Content/Crate.mtl",
	     [](const std::filesystem::path& Project)
	     {
		     // The model itself is an ordinary file holding one triangle; only the library named
		     // by its mtllib line is the probe. Both results below count as a refusal, so what
		     // this row guards against is a throw, a hang or an error without words.
		     WriteTextFile(Project / "Content/Crate.obj", "mtllib Crate.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Wood\nf 1 2 3\n");
		     const TResult<FImportedModel> Model =
		         LoadFbxObjModelFromFile(Project / "Content/Crate.obj", nullptr, FFbxObjImportLimits{});
		     // Without its library the model still loads, with a default material.
		     return Model ? FReadOutcome("the library was passed over") : FReadOutcome(Model.Error);
	     }},
	    {"a Nimbra probe file", "Content/Bake.nimbra",
	     [](const std::filesystem::path& Project) { return OutcomeOf(LoadNimbraGrid(Project / "Content/Bake.nimbra")); }},
	    {"a reflection cubemap", "Content/Probe.reflection", [](const std::filesystem::path& Project)
	     { return OutcomeOf(LoadCubemapFile(Project / "Content/Probe.reflection")); }},
	    {"an environment panorama", "Content/Sky.hdr",
	     [](const std::filesystem::path& Project)
	     { return OutcomeOf(LoadEnvironmentAsset("Sky.hdr", Project / "Content", FIblSettings{}, FSkyParameters{})); }},
	    {"a material", "Content/Stone.kmat",
	     [](const std::filesystem::path& Project)
	     { return OutcomeOf(LoadMaterialAsset("Stone.kmat", Project / "Content")); }},
	    {"an animation sidecar", "Content/Hero.glb.kanim",
	     [](const std::filesystem::path& Project)
	     {
		     // Anything but a regular file counts as no sidecar at all.
		     const TResult<FParsedAnimations> Read = LoadAnimationSidecar("Hero.glb", Project / "Content", FAnimationRig{});
		     // Success without clips is the expected answer and is turned into a refusal. Success
		     // with clips goes through OutcomeOf, comes back empty and fails the test.
		     return Read && Read.Value.Clips.empty() ? FReadOutcome("nothing read") : OutcomeOf(Read);
	     }},
	    {"a game manifest", "Game.json",
	     [](const std::filesystem::path& Project) { return OutcomeOf(LoadGameManifest(Project / "Game.json")); }},
	    {"the recent projects", "RecentProjects.json", [](const std::filesystem::path& Project)
	     { return OutcomeOf(FRecentProjects::Load(Project / "RecentProjects.json")); }},
	    {"a display preference", "Display.json",
	     [](const std::filesystem::path& Project)
	     { return LoadDisplayPreference(Project / "Display.json") ? FReadOutcome() : FReadOutcome("refused"); }},
	    {"a game file to hash", "Content/Data.bin",
	     [](const std::filesystem::path& Project) { return OutcomeOf(DescribeFile(Project / "Content/Data.bin", "Data.bin")); }},
	    {"a font's names", "Content/Font.ttf",
	     [](const std::filesystem::path& Project) { return OutcomeOf(ReadFontFileInfo(Project / "Content/Font.ttf")); }},
	    {"a screen", "Content/Hud.kui",
	     [](const std::filesystem::path& Project) { return OutcomeOf(LoadUiDocumentFile(Project / "Content/Hud.kui")); }},
	    {"a screen's picture", "Content/Logo.png",
	     [](const std::filesystem::path& Project) { return OutcomeOf(ReadBytes(Project / "Content/Logo.png", 1 << 20)); }},
	    {"a script", "Content/Door.lua",
	     [](const std::filesystem::path& Project) { return OutcomeOf(ReadScriptFile(Project / "Content/Door.lua")); }},
	    {"a content file's text", "Content/Level2.kmap",
	     [](const std::filesystem::path& Project)
	     {
		     // The text returned is ignored, since bOpened alone tells whether the file could be
		     // read.
		     bool bOpened = false;
		     ContentPaths::ReadText(Project / "Content/Level2.kmap", bOpened);
		     return bOpened ? FReadOutcome() : FReadOutcome("refused");
	     }},
	    {"an exported script's text", "Content/Menu.lua",
	     [](const std::filesystem::path& Project)
	     { return ReadText(Project / "Content/Menu.lua").empty() ? FReadOutcome("refused") : FReadOutcome(); }},
	    {"the panel layout", "EditorLayout.ini",
	     [](const std::filesystem::path& Project)
	     {
		     // A refused layout is reported to the log and replaced by the default one.
		     std::string Warning;
		     // The sink holds a reference to the local Warning, so it has to be taken off again
		     // before this lambda returns. Each message overwrites the one before, so only the
		     // last one logged is examined.
		     FLog::SetSink([&Warning](ELogVerbosity, std::string_view, std::string_view Message)
		                   { Warning = std::string(Message); });
		     LoadEditorLayout(Project / "EditorLayout.ini");
		     FLog::SetSink({});
		     // Any other last message, or none, counts as a claim to have read the file.
		     return Warning.find("is not usable") != std::string::npos ? FReadOutcome(Warning) : FReadOutcome();
	     }},
	};
}

// Runs the read with a guard: a reader that waits on the pipe is released by a writer that
// opens and closes the pipe, so the test fails instead of hanging.
FReadOutcome ReadGuarded(const FReader& Reader, const std::filesystem::path& Project, const std::filesystem::path& File,
                         bool& bOutHung, bool& bOutThrew)
{
	// The async policy forces a separate thread, so this one is free to time out; a deferred call
	// would run only inside get(). The lambda captures by reference, which holds because the
	// function doesn't return before get() has waited for it.
	std::future<FReadOutcome> Running = std::async(std::launch::async,
	                                               [&]() -> FReadOutcome
	                                               {
		                                               try
		                                               {
			                                               return Reader.Read(Project);
		                                               }
		                                               catch (...)
		                                               {
			                                               // Caught on the reading thread, since get() would
			                                               // otherwise throw the exception again here. The
			                                               // outcome returned still looks like a refusal, so
			                                               // only the flag reveals the throw.
			                                               bOutThrew = true;
			                                               return FReadOutcome("threw");
		                                               }
	                                               });
	// A refusal takes milliseconds; the bound is what a loaded sanitizer run may need for one.
	if (Running.wait_for(std::chrono::seconds(30)) == std::future_status::timeout)
	{
		bOutHung = true;
		// Repeated because a reader may open the pipe more than once and wait each time.
		while (Running.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
		{
			// With O_NONBLOCK, opening a pipe for writing fails at once when nobody is reading,
			// rather than blocking this thread too. When a reader is waiting, the open succeeds
			// and wakes it, and the close then gives it an end of file.
			const int Writer = ::open(File.c_str(), O_WRONLY | O_NONBLOCK);
			if (Writer >= 0)
			{
				::close(Writer);
			}
		}
	}
	// The flag written on the other thread may be read after this call, because get() returns only
	// once that thread's work is done.
	return Running.get();
}
} // namespace

TEST(FileReaderProbeTests, EveryReaderRefusesAnUnreadableFileAndAPipe)
{
	for (const FReader& Reader : MakeReaders())
	{
		for (const bool bPipe : {false, true})
		{
			SCOPED_TRACE(std::string(Reader.Name) + (bPipe ? " as a named pipe" : " linked to /proc/self/mem"));
			// A new folder for each reader and probe, because mkfifo and create_symlink both fail
			// if the name is already taken.
			const FTempFolder Project;
			const std::filesystem::path File = Project.Get() / Reader.File;
			std::filesystem::create_directories(File.parent_path());
			if (bPipe)
			{
				// Mode 0600 lets the owner read and write, so a refusal comes from the file being
				// a pipe and not from its permissions.
				ASSERT_EQ(::mkfifo(File.c_str(), 0600), 0);
			}
			else
			{
				// A read from the start of this file asks for address 0 of the process, which
				// isn't mapped, so the open works and the read fails.
				std::filesystem::create_symlink("/proc/self/mem", File);
			}
			// ReadGuarded only ever sets these to true, so both have to start as false for every
			// probe.
			bool bHung = false;
			bool bThrew = false;
			const FReadOutcome Outcome = ReadGuarded(Reader, Project.Get(), File, bHung, bThrew);
			EXPECT_FALSE(bThrew);
			EXPECT_FALSE(bHung);
			EXPECT_TRUE(Outcome.has_value()) << "the reader claims it read the file";
			if (Outcome)
			{
				// A refusal must also say something, so a loader that fails with an empty error is
				// caught here.
				EXPECT_FALSE(Outcome->empty());
			}
		}
	}
}
