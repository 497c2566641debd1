#include "KorvoEditorUi/Content/RelocationRecord.h"

#include "Content/ContentRelocationSeam.h"
#include "Content/FileSnapshotDifferences.h"
#include "Content/RecordDigest.h"

#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentRelocation.h"
#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/FileSizeLimit.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/RefusedSystemCall.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
std::string SceneWithBox(const std::string& Asset)
{
	return "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": [\n\t\t{\"components\": "
	       "{\"Name\": {\"Name\": \"Box\"}, \"Model\": {\"Asset\": \"" +
	       Asset + "\"}}}\n\t]\n}\n";
}

// Every file and folder below the project with its bytes, hidden ones too, so a leftover shows.
FFileSnapshot Snapshot(const std::filesystem::path& Folder)
{
	FFileSnapshot Files;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
	{
		Files[Entry.path().lexically_relative(Folder).generic_string()] =
		    Entry.is_regular_file() ? FTempFolder::Read(Entry.path()) : std::string("<folder>");
	}
	return Files;
}

// A project where what moves is named from files that stay, from a file inside the moving
// folder, from a script that names itself, and from the project file beside Content.
struct FRecordProject
{
	FTempFolder Folder;

	FRecordProject()
	{
		Folder.Write("Content/Box/Crate.gltf", "{}");
		Folder.Write("Content/Box/Inner.kmap", SceneWithBox("Box/Crate.gltf"));
		Folder.Write("Content/Box/Sub/Deep.lua", "return 'Box/Crate.gltf'");
		Folder.Write("Content/Models/Oak.glb", "oak");
		Folder.Write("Content/Models/Oak.glb.kanim", R"({"Clips": [{"Name": "Box"}], "Model": "Models/Oak.glb"})");
		Folder.Write("Content/Scenes/A.kmap", SceneWithBox("Box/Crate.gltf"));
		Folder.Write("Content/Scenes/B.kmap", SceneWithBox("Models/Oak.glb"));
		Folder.Write("Content/Scenes/C.kmap", SceneWithBox("Box/Sub/Deep.lua"));
		Folder.Write("Content/Scripts/Restart.lua", "return 'Scripts/Restart.lua'");
		Folder.Write("Project.vandproj", R"({"name": "Box", "include": ["Box", "Scripts/Restart.lua"]})");
		// The crash-recovery copy of the scene inside the folder that moves, which names what moves.
		Folder.Write(".korvo/Recovery/Autosave.kmap", SceneWithBox("Box/Crate.gltf"));
		Folder.Write(".korvo/Recovery/Recovery.json",
		             "{\n  \"scene\": \"Content/Box/Inner.kmap\",\n  \"time\": \"20260101-120000\"\n}\n");
		std::filesystem::create_directories(Content() / "Props");
		std::filesystem::create_directories(Content() / "Props 100%");
	}

	std::filesystem::path Content() const { return Folder.Get() / "Content"; }
	// What another disk or a backup holds after a plain copy: the same bytes in new files.
	void CopyFrom(const FRecordProject& Source) const
	{
		for (const auto& Entry : std::filesystem::directory_iterator(Folder.Get()))
		{
			std::filesystem::remove_all(Entry.path());
		}
		std::filesystem::copy(Source.Folder.Get(), Folder.Get(),
		                      std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
	}
	FReferenceScope Scope() const
	{
		return {Content(), {Folder.Get() / "Project.vandproj"}, GetRecoveryFolder(Folder.Get())};
	}
	// What the next open does first: finish or undo, then sweep what cut-short writes left.
	TResult<std::string> Open() const
	{
		TResult<std::string> Recovered = RecoverRelocation(Content());
		// The editor sweeps its own hidden folder as well.
		for (const std::filesystem::path& Swept : {Folder.Get(), Folder.Get() / ".korvo"})
		{
			RemoveLeftoverTemporaryFiles(Swept);
		}
		return Recovered;
	}
};

struct FOperation
{
	const char* Name;
	std::function<bool(const FRecordProject&, const FRelocationSteps&)> Run;
	const char* Finished; // the Log's sentence when the next open finishes it
	const char* Undone;   // and when it undoes it
};

const FOperation Operations[] = {
    {"a folder renamed",
     [](const FRecordProject& Project, const FRelocationSteps& Steps)
     { return bool(ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, Steps)); },
     "An interrupted rename of 'Box' to 'Crates' was finished: every reference in 7 rewritten files uses the new path.",
     "An interrupted rename of 'Box' to 'Crates' was undone: every item and every reference is as it was before."},
    {"a script that names itself moved",
     [](const FRecordProject& Project, const FRelocationSteps& Steps) {
	     return bool(
	         ContentPaths::MoveContentAndReferences(Project.Scope(), "Scripts/Restart.lua", "Props", false, Steps));
     },
     "An interrupted move of 'Scripts/Restart.lua' to 'Props/Restart.lua' was finished: every reference in 2 "
     "rewritten files uses the new path.",
     "An interrupted move of 'Scripts/Restart.lua' to 'Props/Restart.lua' was undone: every item and every reference "
     "is as it was before."},
    {"references rewritten alone",
     [](const FRecordProject& Project, const FRelocationSteps& Steps)
     { return bool(ContentPaths::RewriteContentReferences(Project.Scope(), "Box", "Props/Box", Steps)); },
     "An interrupted update of the references to 'Box' to name 'Props/Box' was finished: every reference in 7 "
     "rewritten files uses the new path.",
     "An interrupted update of the references to 'Box' to name 'Props/Box' was undone: every item and every "
     "reference is as it was before."},
    {"a folder moved into one whose name has a percent sign, made outside the editor",
     [](const FRecordProject& Project, const FRelocationSteps& Steps)
     { return bool(ContentPaths::MoveContentAndReferences(Project.Scope(), "Box", "Props 100%", false, Steps)); },
     "An interrupted move of 'Box' to 'Props 100%/Box' was finished: every reference in 7 rewritten files uses the "
     "new path.",
     "An interrupted move of 'Box' to 'Props 100%/Box' was undone: every item and every reference is as it was "
     "before."},
};

// A new text that waits beside its file and is not in place yet: a temporary file holding what
// the finished relocation gives a file that still holds its old text. Empty when none is left.
std::filesystem::path FindWaitingNewText(const FRecordProject& Project, const FFileSnapshot& Whole)
{
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Folder.Get()))
	{
		const std::string Text = Entry.is_regular_file() ? FTempFolder::Read(Entry.path()) : std::string();
		if (!IsTemporaryFileName(Entry.path().filename().string()))
		{
			continue;
		}
		for (const auto& [Path, Bytes] : Whole)
		{
			const std::filesystem::path File = Project.Folder.Get() / Path;
			if (Bytes == Text && std::filesystem::exists(File) && FTempFolder::Read(File) != Text)
			{
				return Entry.path();
			}
		}
	}
	return {};
}

// Each operation is cut short after each of its steps, as a crash or kill -9 would: the child
// ends there without a word, and the next open must find the project whole, either as it was or
// as the finished operation leaves it, and say which. Once more with one waiting new text lost
// (another program removed it): then only an undo is whole. A copy of the project cut short
// (another disk, a backup) recovers as the original does.
TEST(RelocationRecord, AnOperationCutShortAtAnyStepIsFinishedOrUndoneAtTheNextOpen)
{
	for (const FOperation& Operation : Operations)
	{
		SCOPED_TRACE(Operation.Name);
		const FRecordProject Untouched;
		const FFileSnapshot Before = Snapshot(Untouched.Folder.Get());
		std::size_t StepCount = 0;
		const FRecordProject Done;
		ASSERT_TRUE(Operation.Run(Done, [&](ERelocationStep, std::size_t) { ++StepCount; }));
		const FFileSnapshot After = Snapshot(Done.Folder.Get());
		ASSERT_FALSE(ListDifferences(Before, After).empty());

		for (std::size_t Cut = 0; Cut < StepCount; ++Cut)
		{
			for (const bool bLoseANewText : {false, true})
			{
				SCOPED_TRACE("cut after step " + std::to_string(Cut) + (bLoseANewText ? ", a new text lost" : ""));
				const FRecordProject Project;
				EXPECT_EXIT(
				    {
					    std::size_t Step = 0;
					    Operation.Run(Project,
					                  [&](ERelocationStep, std::size_t)
					                  {
						                  if (Step++ == Cut)
						                  {
							                  EndDeathTestChild(0);
						                  }
					                  });
					    EndDeathTestChild(1);
				    },
				    testing::ExitedWithCode(0), "");
				const std::filesystem::path Lost = bLoseANewText ? FindWaitingNewText(Project, After) : "";
				if (bLoseANewText && Lost.empty())
				{
					continue;
				}
				std::filesystem::remove(Lost);
				const bool bRecorded = std::filesystem::exists(GetRelocationRecordPath(Project.Content()));
				const FRecordProject Copy;
				Copy.CopyFrom(Project);
				const TResult<std::string> Opened = Project.Open();
				ASSERT_TRUE(Opened) << Opened.Error;
				const FFileSnapshot Now = Snapshot(Project.Folder.Get());
				const TResult<std::string> CopyOpened = Copy.Open();
				EXPECT_EQ(CopyOpened.Value, Opened.Value) << CopyOpened.Error;
				EXPECT_EQ(ListDifferences(Now, Snapshot(Copy.Folder.Get())), std::vector<std::string>{})
				    << "the copy ends as the original";
				if (!bRecorded)
				{
					EXPECT_EQ(ListDifferences(Before, Now), std::vector<std::string>{}) << "nothing had moved";
					EXPECT_EQ(Opened.Value, "");
				}
				else if (bLoseANewText)
				{
					EXPECT_EQ(ListDifferences(Before, Now), std::vector<std::string>{});
					EXPECT_EQ(Opened.Value, Operation.Undone);
				}
				else
				{
					EXPECT_EQ(ListDifferences(After, Now), std::vector<std::string>{});
					EXPECT_EQ(Opened.Value, Operation.Finished);
				}
				EXPECT_EQ(Project.Open().Value, "") << "the record is gone once the project is whole";
			}
		}
	}
}

// A recovery copy standing in the project follows its scene and the files it names through every
// move and rename, as the scene's own file does, so a Recover after a crash writes where the scene
// is now; the copy is no file the user keeps, so the report never names it. Reached through a
// link (the project's own folder, or the recovery folder itself), it is left as it is, and
// nothing where the link leads changes.
TEST(RelocationRecord, ARecoveryCopyFollowsItsSceneAndWhatItNames)
{
	struct FCase
	{
		const char* Name;
		std::function<TResult<FRelocationReport>(const FReferenceScope&)> Run;
		const char* Scene; // what Recovery.json names afterwards
		const char* Asset; // what the copy's model is afterwards
		const char* LinkedFolder = nullptr; // moved outside the project, a link to it left in its place
	};
	const FCase Cases[] = {
	    {"the scene's folder renamed",
	     [](const FReferenceScope& Scope) { return RenameContentAndReferences(Scope, "Box", "Crates"); },
	     "Content/Crates/Inner.kmap", "Crates/Crate.gltf"},
	    {"the scene's folder moved",
	     [](const FReferenceScope& Scope) { return MoveContentAndReferences(Scope, "Box", "Props"); },
	     "Content/Props/Box/Inner.kmap", "Props/Box/Crate.gltf"},
	    {"the scene renamed",
	     [](const FReferenceScope& Scope) { return RenameContentAndReferences(Scope, "Box/Inner.kmap", "Level.kmap"); },
	     "Content/Box/Level.kmap", "Box/Crate.gltf"},
	    {"something else moved",
	     [](const FReferenceScope& Scope) { return MoveContentAndReferences(Scope, "Models", "Props"); },
	     "Content/Box/Inner.kmap", "Box/Crate.gltf"},
	    {"the recovery folder reached through a link of the project's own folder",
	     [](const FReferenceScope& Scope) { return RenameContentAndReferences(Scope, "Box", "Crates"); },
	     "Content/Box/Inner.kmap", "Box/Crate.gltf", ".korvo"},
	    {"the recovery folder a link",
	     [](const FReferenceScope& Scope) { return RenameContentAndReferences(Scope, "Box", "Crates"); },
	     "Content/Box/Inner.kmap", "Box/Crate.gltf", ".korvo/Recovery"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		const FTempFolder Outside;
		if (Case.LinkedFolder != nullptr)
		{
			std::filesystem::rename(Project.Folder.Get() / Case.LinkedFolder, Outside.Get() / "Linked");
			std::filesystem::create_directory_symlink(Outside.Get() / "Linked", Project.Folder.Get() / Case.LinkedFolder);
		}
		const FFileSnapshot OutsideBefore = Snapshot(Outside.Get());
		for (const std::string& Name : FindContentReferences(Project.Scope(), "Box/Crate.gltf"))
		{
			EXPECT_EQ(Name.find(".korvo"), std::string::npos) << Name << " is named as a file that uses the model";
		}
		const TResult<FRelocationReport> Done = Case.Run(Project.Scope());
		ASSERT_TRUE(Done) << Done.Error;
		const std::filesystem::path Recovery = GetRecoveryFolder(Project.Folder.Get());
		EXPECT_EQ(FTempFolder::Read(Recovery / InfoFileName),
		          "{\n  \"scene\": \"" + std::string(Case.Scene) + "\",\n  \"time\": \"20260101-120000\"\n}\n");
		EXPECT_EQ(FTempFolder::Read(Recovery / AutosaveFileName), SceneWithBox(Case.Asset));
		for (const std::string& Name : Done.Value.UpdatedFiles)
		{
			EXPECT_EQ(Name.find("Recovery"), std::string::npos) << Name << " is named as a file the user keeps";
			EXPECT_EQ(Name.find("Autosave"), std::string::npos) << Name << " is named as a file the user keeps";
		}
		EXPECT_EQ(ListDifferences(OutsideBefore, Snapshot(Outside.Get())), std::vector<std::string>{});
	}
}

// The search for what names a file never opens the recovery files, which it would not report
// anyway: a copy of a scene may be as large as the scene, and is read only by a rename's rewrite.
TEST(RelocationRecord, TheSearchForReferencesNeverOpensTheRecoveryFiles)
{
	const FRecordProject Project;
	const int Watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(Watch, 0);
	ASSERT_GE(::inotify_add_watch(Watch, GetRecoveryFolder(Project.Folder.Get()).c_str(), IN_OPEN), 0);
	EXPECT_EQ(FindContentReferences(Project.Scope(), "Box/Crate.gltf"),
	          (std::vector<std::string>{"Box/Inner.kmap", "Box/Sub/Deep.lua", "Scenes/A.kmap"}));
	alignas(inotify_event) char Events[4096];
	std::string Opened;
	for (ssize_t Count; (Count = ::read(Watch, Events, sizeof(Events))) > 0;)
	{
		for (ssize_t At = 0; At < Count;)
		{
			const auto* Event = reinterpret_cast<const inotify_event*>(Events + At);
			Opened += std::string(Event->len > 0 ? Event->name : "the folder") + " ";
			At += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
		}
	}
	::close(Watch);
	EXPECT_EQ(Opened, "") << "the recovery files were opened";
}

// The temporary files of files that move are put in place or removed, wherever the move took
// them: beside a file inside the folder that moves, and beside a file that moves alone.
TEST(RelocationRecord, AFileThatMovesAndIsRewrittenLeavesNoTemporaryFileBehind)
{
	struct FCase
	{
		const char* Name;
		std::size_t Operation;
		const char* MovedFile;
		std::string Expected;
	};
	const FCase Cases[] = {
	    {"inside a renamed folder", 0, "Content/Crates/Inner.kmap", SceneWithBox("Crates/Crate.gltf")},
	    {"a file moved alone", 1, "Content/Props/Restart.lua", "return 'Props/Restart.lua'"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		ASSERT_TRUE(Operations[Case.Operation].Run(Project, {}));
		EXPECT_EQ(FTempFolder::Read(Project.Folder.Get() / Case.MovedFile), Case.Expected);
		for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Folder.Get()))
		{
			EXPECT_FALSE(IsTemporaryFileName(Entry.path().filename().string())) << Entry.path();
		}
		EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
	}
}

// Renames Box to Crates as the ordinary user, in a child: files are committed in name order,
// Box/Inner.kmap, Box/Sub/Deep.lua, Project.vandproj, then the scenes, and once the first two hold
// their new text the folders given refuse every change. The child's message must match Pattern.
void RenameWithFoldersLockedAfterTwoCommits(const FRecordProject& Project, const std::vector<std::filesystem::path>& Locked,
                                            const std::string& Pattern)
{
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Project.Folder.Get());
		    const TResult<FRelocationReport> Renamed = ContentPaths::RenameContentAndReferences(
		        Project.Scope(), "Box", "Crates", false,
		        [&](ERelocationStep Step, std::size_t Index)
		        {
			        if (Step == ERelocationStep::Committed && Index == 1)
			        {
				        for (const std::filesystem::path& Folder : Locked)
				        {
					        std::filesystem::permissions(Folder, std::filesystem::perms::owner_read |
					                                                 std::filesystem::perms::owner_exec);
				        }
			        }
		        });
		    std::fprintf(stderr, "%s", Renamed.Error.c_str());
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), Pattern);
}

// When a new text cannot take its place and a file already rewritten cannot be given its old
// text back, the message names that file and where its old text is kept, and the record stays,
// so the next open puts it back.
TEST(RelocationRecord, AnUndoThatCannotRestoreAFileNamesItAndWhereItsOldTextIsKept)
{
	const FRecordProject Project;
	const std::filesystem::path Box = Project.Content() / "Box";
	// The scenes' folder and the one Deep.lua moved to.
	RenameWithFoldersLockedAfterTwoCommits(
	    Project, {Project.Content() / "Scenes", Project.Content() / "Crates/Sub"},
	    "^'Box' was not renamed: cannot write " + (Project.Content() / "Scenes/A.kmap").string() +
	        ": Permission denied; these files could not be given their old text back and keep the new one: " +
	        (Box / "Sub/Deep.lua").string() + " \\(its old text is kept in " + (Box / "Sub").string() +
	        "/\\.Deep\\.lua\\.[0-9a-f]{16}\\.tmp\\); the editor tries again to put them back when the project "
	        "opens next; the items were put back\\.$");
	std::filesystem::permissions(Box / "Sub", std::filesystem::perms::owner_all);
	std::filesystem::permissions(Project.Content() / "Scenes", std::filesystem::perms::owner_all);
	std::size_t OldTexts = 0;
	for (const auto& [Path, Bytes] : Snapshot(Box / "Sub"))
	{
		OldTexts += Path.starts_with(".Deep.lua.") && Bytes == "return 'Box/Crate.gltf'" ? 1 : 0;
	}
	EXPECT_EQ(OldTexts, 1u) << "the old text stands where the message says";
	EXPECT_EQ(FTempFolder::Read(Box / "Sub/Deep.lua"), "return 'Crates/Crate.gltf'");
	EXPECT_EQ(FTempFolder::Read(Box / "Inner.kmap"), SceneWithBox("Box/Crate.gltf")) << "what could be restored was";

	const TResult<std::string> Opened = Project.Open();
	EXPECT_EQ(Opened.Value, "An interrupted rename of 'Box' to 'Crates' was undone: every item and every reference "
	                        "is as it was before.");
	EXPECT_EQ(ListDifferences(Snapshot(FRecordProject().Folder.Get()), Snapshot(Project.Folder.Get())),
	          std::vector<std::string>{});
}

// When an item cannot be put back, the message says so, not that it was, and the record stays:
// the next open puts it back.
TEST(RelocationRecord, AnUndoThatCannotPutAnItemBackSaysSoAndTheNextOpenDoes)
{
	const FRecordProject Project;
	// The scenes' folder refuses its new texts, and Content refuses Crates its way back.
	RenameWithFoldersLockedAfterTwoCommits(
	    Project, {Project.Content() / "Scenes", Project.Content()},
	    "^'Box' was renamed but cannot write " + (Project.Content() / "Scenes/A.kmap").string() +
	        ": Permission denied; Cannot put 'Crates' back to 'Box': Permission denied\\.$");
	std::filesystem::permissions(Project.Content(), std::filesystem::perms::owner_all);
	std::filesystem::permissions(Project.Content() / "Scenes", std::filesystem::perms::owner_all);
	EXPECT_TRUE(std::filesystem::exists(GetRelocationRecordPath(Project.Content()))) << "the record stays";
	EXPECT_EQ(Project.Open().Value, "An interrupted rename of 'Box' to 'Crates' was undone: every item and every "
	                                "reference is as it was before.");
	EXPECT_EQ(ListDifferences(Snapshot(FRecordProject().Folder.Get()), Snapshot(Project.Folder.Get())),
	          std::vector<std::string>{});
}

// A relocation that cannot keep a copy of some file's old text goes no further: without it, it
// could not be undone. Renamed to a shorter name every new text is shorter than its old one, so
// a file-size limit just below the largest old text lets each new text be written, and not that
// one copy.
TEST(RelocationRecord, ARelocationThatCannotKeepAnOldTextChangesNothing)
{
	const FRecordProject Project;
	const FFileSnapshot Before = Snapshot(Project.Folder.Get());
	const std::filesystem::path Largest = Project.Content() / "Scenes/C.kmap";
	TResult<FRelocationReport> Renamed = TResult<FRelocationReport>::Failure("");
	{
		const FFileSizeLimit Limit(std::filesystem::file_size(Largest) - 1);
		Renamed = ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "B", false, {});
	}
	EXPECT_EQ(Renamed.Error, "'Box' was not renamed: cannot write " + Largest.string() + ": File too large");
	EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get())), std::vector<std::string>{});
}

// A kill while the record itself is written leaves the record's own temporary file, which the
// sweep keeps (no record stands beside it): the next open removes it, and only it.
TEST(RelocationRecord, ARecordCutShortWhileWrittenIsRemovedAtTheNextOpen)
{
	const FRecordProject Project;
	const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
	const std::string Name = Record.filename().string();
	const std::filesystem::path CutShort = Project.Content() / ("." + Name + ".0123456789abcdef.tmp");
	const std::filesystem::path Other = Project.Content() / ("." + Name + "Notes.0123456789abcdef.tmp");
	std::filesystem::last_write_time(
	    Project.Folder.Write(CutShort.lexically_relative(Project.Folder.Get()), "korvo-relocation 1\nverb ren"),
	    std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
	Project.Folder.Write(Other.lexically_relative(Project.Folder.Get()), "the user's");
	const FFileSnapshot Before = Snapshot(Project.Folder.Get());
	EXPECT_EQ(Project.Open().Value, "");
	EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get())),
	          std::vector<std::string>{CutShort.lexically_relative(Project.Folder.Get()).generic_string()});
	EXPECT_FALSE(std::filesystem::exists(CutShort));
}

// A record the next open cannot trust is left alone with a sentence naming it and the way out,
// and nothing it names is touched: a record from another program or an older editor, one cut
// short or huge, and paths that would reach outside the project, directly, beside Content or
// through a link inside Content, whichever kind of line names them.
TEST(RelocationRecord, ARecordThatCannotBeTrustedChangesNothing)
{
	struct FCase
	{
		const char* Name;
		std::string Text;
		std::string Problem;
		bool bLinkedOwnFolder = false; // the project's ".korvo" leads outside, where victims wait too
	};
	const std::string Start = "korvo-relocation 2\nverb rename\nitem Box\tCrates\n";
	const std::string Recovery = "../.korvo/Recovery/";
	const std::string Escapes = "names at line 4 a path outside the Content folder, or one through a symbolic link.";
	// Digests that would be obeyed: those of what the planted files hold.
	const std::string Digests = "\t" + RecordDigest("the user's") + "\t" + RecordDigest("planted") + "\n";
	const FCase Cases[] = {
	    {"another program's", "relocation 2\n", "is not one this editor writes."},
	    {"empty", "", "is not one this editor writes."},
	    {"an older editor's", "korvo-relocation 1\nverb rename\nitem Box\tCrates\nmove Box\tCrates\n",
	     "was written by an earlier version of the editor, which told a finished file by where the disk stores it, "
	     "and a copy of the project moves that; this version does not trust it."},
	    {"without its item", "korvo-relocation 2\nverb rename\n", "does not name what it moves."},
	    {"a move out of Content", Start + "move Box\t../Crates\n", Escapes},
	    {"a move in from a link out of Content", Start + "move Out/Victim\tGrabbed\n", Escapes},
	    {"a move out through a link", Start + "move Box\tOut/Box\n", Escapes},
	    {"a move into a folder it would make behind a link", Start + "move Box\tOut/Made/Box\n", Escapes},
	    {"a file above the project",
	     Start + "file ../../Victim\t../../.Victim.0123456789abcdef.tmp\t../../.Victim.fedcba9876543210.tmp" + Digests,
	     Escapes},
	    {"a file in a folder beside Content",
	     Start +
	         "file ../Beside/Victim\t../Beside/.Victim.0123456789abcdef.tmp\t../Beside/"
	         ".Victim.fedcba9876543210.tmp" +
	         Digests,
	     Escapes},
	    {"a new text that is no temporary file",
	     Start + "file Scenes/A.kmap\tScenes/B.kmap\tScenes/.A.kmap.fedcba9876543210.tmp" + Digests,
	     "cannot be read at line 4."},
	    {"a file through a link out of Content",
	     Start + "file Out/Victim\tOut/.Victim.0123456789abcdef.tmp\tOut/.Victim.fedcba9876543210.tmp" + Digests,
	     Escapes},
	    {"a file without its digests",
	     Start + "file Scenes/A.kmap\tScenes/.A.kmap.0123456789abcdef.tmp\tScenes/.A.kmap.fedcba9876543210.tmp\n",
	     "cannot be read at line 4."},
	    {"a broken escape", Start + "move Box%2\tCrates\n", "cannot be read at line 4."},
	    {"a path moved twice", Start + "move Box\tCrates\nmove Models\tTrees\nmove Box\tProps\n",
	     "moves the same path twice, at lines 4 and 6, which no move or rename of this editor does."},
	    {"two paths moved to one place", Start + "move Box\tCrates\nmove Models\tCrates\n",
	     "moves two paths to the same place, at lines 4 and 5, which no move or rename of this editor does."},
	    {"a recovery file through a linked folder",
	     Start + "file " + Recovery + "Victim\t" + Recovery + ".Victim.0123456789abcdef.tmp\t" + Recovery +
	         ".Victim.fedcba9876543210.tmp" + Digests,
	     Escapes, true},
	    {"a file below the recovery folder",
	     Start + "file " + Recovery + "Sub/Victim\t" + Recovery + "Sub/.Victim.0123456789abcdef.tmp\t" + Recovery +
	         "Sub/.Victim.fedcba9876543210.tmp" + Digests,
	     Escapes},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		const FTempFolder Outside;
		for (const FTempFolder* Folder : {&Outside, &Project.Folder})
		{
			const std::filesystem::path Beside = Folder == &Outside ? "" : "Beside";
			Folder->Write(Beside / "Victim", "the user's");
			Folder->Write(Beside / ".Victim.0123456789abcdef.tmp", "planted");
			Folder->Write(Beside / ".Victim.fedcba9876543210.tmp", "planted");
		}
		std::filesystem::create_directory_symlink(Outside.Get(), Project.Content() / "Out");
		for (const std::filesystem::path Inside : {"Sub/Victim", "Victim"})
		{
			Project.Folder.Write(".korvo/Recovery" / Inside, "the user's");
			for (const char* Planted : {".Victim.0123456789abcdef.tmp", ".Victim.fedcba9876543210.tmp"})
			{
				Project.Folder.Write(".korvo/Recovery" / Inside.parent_path() / Planted, "planted");
			}
		}
		if (Case.bLinkedOwnFolder)
		{
			std::filesystem::rename(Project.Folder.Get() / ".korvo", Outside.Get() / "Own");
			std::filesystem::create_directory_symlink(Outside.Get() / "Own", Project.Folder.Get() / ".korvo");
		}
		const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
		Project.Folder.Write(Record.lexically_relative(Project.Folder.Get()), Case.Text);
		const FFileSnapshot Before = Snapshot(Project.Folder.Get());
		const FFileSnapshot OutsideBefore = Snapshot(Outside.Get());
		const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
		EXPECT_EQ(Recovered.Error,
		          "The record of an interrupted move or rename, " + Record.string() + ", " + Case.Problem +
		              " It was left as it is, and nothing it names was changed; while it stands no move or rename can "
		              "be made in this Content folder. To go on, check that each file its 'file' lines name holds the "
		              "text it should (the new and the old text wait beside it under the two names the line gives) "
		              "and that each item of its 'move' lines stands at one of its two paths, then delete " +
		              Record.string() + ".");
		EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get())), std::vector<std::string>{});
		EXPECT_EQ(ListDifferences(OutsideBefore, Snapshot(Outside.Get())), std::vector<std::string>{});
		EXPECT_EQ(ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, {}).Error,
		          "'Box' was not renamed: the record of an earlier move or rename that was cut short, " +
		              Record.string() +
		              ", still stands. Reopen the project: the editor then finishes or undoes it, or says in the Log "
		              "why it cannot and what to do.")
		    << "a new relocation never writes over a record still standing";
		EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get())), std::vector<std::string>{});
	}
}

// A record far larger than any operation writes (damaged, or planted) is refused by its size and
// never read: it is sparse, so reading it would cost memory and no disk.
TEST(RelocationRecord, AHugeRecordIsRefusedUnread)
{
	const FRecordProject Project;
	const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
	Project.Folder.Write(Record.lexically_relative(Project.Folder.Get()), "korvo-relocation 2\n");
	std::filesystem::resize_file(Record, std::uintmax_t(256) << 20);
	const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
	EXPECT_TRUE(Recovered.Error.starts_with("The record of an interrupted move or rename, " + Record.string() +
	                                        ", is larger than 33554432 bytes, more than any move or rename writes, so "
	                                        "it was not read. It was left as it is"))
	    << Recovered.Error;
	EXPECT_TRUE(std::filesystem::exists(Record));
}
} // namespace

namespace
{
// A received project: links the user never looked at, a file to plant, and a record to plant it.
struct FHostileCase
{
	const char* Name;
	std::vector<std::pair<std::string, std::string>> Links; // where, and the folder outside it leads to
	std::vector<std::string> Folders;                       // real folders inside Content
	std::string Lines;                                      // after the record's first three
	std::size_t Line;                                       // the line it is refused at
};

// The user's files of a snapshot: the editor's own temporary files left out.
FFileSnapshot UsersFiles(FFileSnapshot Files)
{
	std::erase_if(Files, [](const auto& Entry)
	              { return IsTemporaryFileName(std::filesystem::path(Entry.first).filename().string()); });
	return Files;
}

// The new text waiting beside a file, as the relocation wrote it.
std::filesystem::path FindNewText(const std::filesystem::path& Folder, const std::string& Name, const std::string& Text)
{
	for (const auto& Entry : std::filesystem::directory_iterator(Folder))
	{
		const std::string Each = Entry.path().filename().string();
		if (Each.starts_with("." + Name + ".") && IsTemporaryFileName(Each) && FTempFolder::Read(Entry.path()) == Text)
		{
			return Entry.path();
		}
	}
	return {};
}
} // namespace

// A record whose paths reach a link only once its own moves are taken into account, whether the
// link stands where a move puts a path, where it takes it from, or at the path's own name, is
// refused before anything moves: the file the link leads to keeps the user's text.
TEST(RelocationRecord, ARecordThatReachesALinkThroughItsOwnMovesChangesNothing)
{
	const std::string Copy = ".victim.txt.0123456789abcdef.tmp";
	const std::string Old = ".victim.txt.fedcba9876543210.tmp";
	const std::string Digests = "\t" + RecordDigest("planted") + "\t" + RecordDigest("the user's") + "\n";
	const FHostileCase Cases[] = {
	    {"a move whose target is a link",
	     {{"B", ""}},
	     {},
	     "move A/" + Copy + "\tPayload\nmove A\tB\nfile A/victim.txt\tA/" + Copy + "\tA/" + Old + Digests,
	     5},
	    {"a move into a folder that holds a link",
	     {{"C/D", ""}},
	     {"C"},
	     "move A/D/" + Copy + "\tPayload\nmove A\tC\nfile A/D/victim.txt\tA/D/" + Copy + "\tA/D/" + Old + Digests,
	     4},
	    {"a move out of a folder that holds a link",
	     {{"X/Y", ""}},
	     {"X"},
	     "move X\tA\nfile A/Y/victim.txt\tA/Y/" + Copy + "\tA/Y/" + Old + Digests,
	     5},
	    {"a file that is a link",
	     {{"Scenes/victim.txt", "victim.txt"}},
	     {},
	     "file Scenes/victim.txt\tScenes/" + Copy + "\tScenes/" + Old + Digests,
	     4},
	    {"a project file that is a link",
	     {{"../Project.vandproj", "victim.txt"}},
	     {},
	     "file "
	     "../Project.vandproj\t../.Project.vandproj.0123456789abcdef.tmp\t../.Project.vandproj.fedcba9876543210.tmp" +
	         Digests,
	     4},
	};
	for (const FHostileCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		const FTempFolder Outside;
		Outside.Write("victim.txt", "the user's");
		Outside.Write(Copy, "planted");
		Project.Folder.Write("Content/Payload", "planted");
		for (const std::string& Folder : Case.Folders)
		{
			std::filesystem::create_directories(Project.Content() / Folder);
		}
		for (const auto& [Where, Leads] : Case.Links)
		{
			std::filesystem::remove(Project.Content() / Where);
			std::filesystem::create_symlink(Outside.Get() / Leads, Project.Content() / Where);
		}
		const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
		Project.Folder.Write(Record.lexically_relative(Project.Folder.Get()),
		                     "korvo-relocation 2\nverb move\nitem A\tB\n" + Case.Lines);
		const FFileSnapshot Before = Snapshot(Project.Folder.Get());
		const FFileSnapshot OutsideBefore = Snapshot(Outside.Get());
		const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
		EXPECT_TRUE(Recovered.Error.starts_with("The record of an interrupted move or rename, " + Record.string() +
		                                        ", names at line " + std::to_string(Case.Line) +
		                                        " a path outside the Content folder, or one through a symbolic "
		                                        "link. It was left as it is"))
		    << Recovered.Error << Recovered.Value;
		EXPECT_EQ(ListDifferences(OutsideBefore, Snapshot(Outside.Get())), std::vector<std::string>{});
		EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get())), std::vector<std::string>{});
	}
}

// What another program swaps for a link while a rename runs, between the checks and the renames,
// is refused where the rename meets it: a folder, a file's new text, the file itself. The files
// outside the project keep what they held when the swap was made, nothing is added there, and
// no link takes the place of a file of the project. (The new texts the editor wrote, which a
// swap took along, are its own and go.)
TEST(RelocationRecord, WhatIsSwappedForALinkDuringARenameIsNeverWrittenThrough)
{
	struct FCase
	{
		const char* Name;
		std::function<void(const FRecordProject&, const FTempFolder&)> Swap;
		bool bLinkStays; // the file's place holds the link made there, else its old text
	};
	const FCase Cases[] = {
	    {"the folder of a file it rewrites",
	     [](const FRecordProject& Project, const FTempFolder& Outside)
	     {
		     std::filesystem::rename(Project.Content() / "Scenes", Outside.Get() / "Scenes");
		     std::filesystem::create_directory_symlink(Outside.Get() / "Scenes", Project.Content() / "Scenes");
	     },
	     false},
	    {"a new text",
	     [](const FRecordProject& Project, const FTempFolder& Outside)
	     {
		     const std::filesystem::path Text =
		         FindNewText(Project.Content() / "Scenes", "A.kmap", SceneWithBox("Crates/Crate.gltf"));
		     std::filesystem::remove(Text);
		     std::filesystem::create_symlink(Outside.Write("Secret", "the user's secret"), Text);
	     },
	     false},
	    {"a file it rewrites",
	     [](const FRecordProject& Project, const FTempFolder& Outside)
	     {
		     std::filesystem::remove(Project.Content() / "Scenes/A.kmap");
		     std::filesystem::create_symlink(Outside.Write("Victim", SceneWithBox("Box/Crate.gltf")),
		                                     Project.Content() / "Scenes/A.kmap");
	     },
	     true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		const FTempFolder Outside;
		FFileSnapshot OutsideAtTheSwap;
		const TResult<FRelocationReport> Renamed =
		    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false,
		                                             [&](ERelocationStep Step, std::size_t)
		                                             {
			                                             if (Step == ERelocationStep::Committing)
			                                             {
				                                             Case.Swap(Project, Outside);
				                                             OutsideAtTheSwap = Snapshot(Outside.Get());
			                                             }
		                                             });
		EXPECT_TRUE(Renamed.Error.starts_with("'Box' was not renamed: cannot write " +
		                                      (Project.Content() / "Scenes/A.kmap").string()))
		    << Renamed.Error;
		ASSERT_FALSE(OutsideAtTheSwap.empty());
		EXPECT_EQ(ListDifferences(UsersFiles(OutsideAtTheSwap), UsersFiles(Snapshot(Outside.Get()))),
		          std::vector<std::string>{});
		EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Box/Inner.kmap")) << "the rename was undone";
		const std::filesystem::path File = Project.Content() / "Scenes/A.kmap";
		EXPECT_EQ(std::filesystem::is_symlink(File), Case.bLinkStays);
		EXPECT_EQ(FTempFolder::Read(File), SceneWithBox("Box/Crate.gltf"));
	}
}

namespace
{
// Renames Box to Crates in a child cut short once the first file, Box/Inner.kmap (in Crates now),
// holds its new text, as a kill there would.
void CutRenameAfterFirstCommit(const FRecordProject& Project)
{
	EXPECT_EXIT(
	    {
		    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false,
		                                             [](ERelocationStep Step, std::size_t Index)
		                                             {
			                                             if (Step == ERelocationStep::Committed && Index == 0)
			                                             {
				                                             EndDeathTestChild(0);
			                                             }
		                                             });
		    EndDeathTestChild(1);
	    },
	    testing::ExitedWithCode(0), "");
}
} // namespace

// Cut short once the first file (Box/Inner.kmap) holds its new text, with another file's new
// text lost since, the next open undoes the rename. The copy of the first file's old text was
// changed meanwhile (a sync tool, a record copied from another project): it is not the text the
// file held, so it never takes the file's place, and the Log names both.
TEST(RelocationRecord, AnUndoNeverPutsBackAnOldTextThatChangedSince)
{
	const FRecordProject Project;
	CutRenameAfterFirstCommit(Project);
	const std::filesystem::path Inner = Project.Content() / "Crates/Inner.kmap";
	ASSERT_EQ(FTempFolder::Read(Inner), SceneWithBox("Crates/Crate.gltf"));
	std::filesystem::path Changed;
	for (const auto& [Path, Bytes] : Snapshot(Project.Folder.Get()))
	{
		const std::filesystem::path File = Project.Folder.Get() / Path;
		if (Path.starts_with("Content/Crates/.Inner.kmap.") && Bytes == SceneWithBox("Box/Crate.gltf"))
		{
			Changed = File;
		}
		if (Path.starts_with("Content/Scenes/.A.kmap.") && Bytes == SceneWithBox("Crates/Crate.gltf"))
		{
			std::filesystem::remove(File);
		}
	}
	ASSERT_FALSE(Changed.empty());
	Project.Folder.Write(Changed.lexically_relative(Project.Folder.Get()), "a sync tool's text");

	const TResult<std::string> Opened = Project.Open();
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Box/Inner.kmap"), SceneWithBox("Crates/Crate.gltf"))
	    << "the file keeps the text it held";
	EXPECT_TRUE(Opened.Error.starts_with("An interrupted rename of 'Box' to 'Crates' could not be finished or "
	                                     "undone: these files do not hold their old text: " +
	                                     (Project.Content() / "Box/Inner.kmap").string()))
	    << Opened.Error << Opened.Value;
	EXPECT_TRUE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
}

// Cut short once the first file (Box/Inner.kmap) holds its new text, the rename then meets an open
// on a disk that refuses renames (a failing disk answers EIO): it can neither finish nor undo, and
// its record stands. So must every text the record names, the kept old text of the file already
// rewritten above all, which the sweep of leftovers would take for a killed save's: once the disk
// renames again, the next open undoes the rename whole.
TEST(RelocationRecord, ARecordAnOpenCannotObeyKeepsEveryTextItNamesForTheNextOpen)
{
	const FRecordProject Project;
	const FFileSnapshot Before = Snapshot(Project.Folder.Get());
	CutRenameAfterFirstCommit(Project);
	const std::filesystem::path ProjectFile = Project.Folder.Get() / "Project.vandproj";
	EXPECT_EXIT(
	    {
		    const bool bRefused = RefuseSystemCall(SYS_renameat2, EIO) && RefuseSystemCall(SYS_renameat, EIO);
		    const bool bStands = RecoverProjectRelocation(ProjectFile);
		    EndDeathTestChild(bRefused && bStands ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "could not be finished or undone");
	ASSERT_TRUE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));

	FLogCapture Log;
	EXPECT_FALSE(RecoverProjectRelocation(ProjectFile));
	EXPECT_EQ(Log.TakeMessages(), std::vector<std::string>{"An interrupted rename of 'Box' to 'Crates' was undone: "
	                                                       "every item and every reference is as it was before."});
	EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get())), std::vector<std::string>{});
}

// Cut short once Box moved, before any file took its new text, with a scene the rename rewrites
// edited before the next open: that scene holds neither the old text nor the new, so the open
// undoes the rename and the edit stays.
TEST(RelocationRecord, AFileEditedAfterTheCrashKeepsTheEdit)
{
	const FRecordProject Project;
	EXPECT_EXIT(
	    {
		    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false,
		                                             [](ERelocationStep Step, std::size_t)
		                                             {
			                                             if (Step == ERelocationStep::Committing)
			                                             {
				                                             EndDeathTestChild(0);
			                                             }
		                                             });
		    EndDeathTestChild(1);
	    },
	    testing::ExitedWithCode(0), "");
	const std::string Edited = SceneWithBox("Box/Crate.gltf") + "\n";
	Project.Folder.Write("Content/Scenes/A.kmap", Edited);
	EXPECT_EQ(Project.Open().Value, Operations[0].Undone);
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), Edited);
	EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Box/Inner.kmap"));
}

// Cut short once Inner.kmap took its new text, which the user then edits: the edit stays. The
// open finishes the rename, as Inner.kmap names the new paths alone; where another file's new
// text is lost it must undo it, and then says that Inner.kmap names what is not there.
TEST(RelocationRecord, AFileEditedAfterItTookItsNewTextIsNeverLeftNamingWhatIsNotThere)
{
	struct FCase
	{
		const char* Name;
		bool bLoseANewText;
	};
	for (const FCase& Case : {FCase{"finished", false}, FCase{"undone, another new text lost", true}})
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		CutRenameAfterFirstCommit(Project);
		const std::string Edited = SceneWithBox("Crates/Crate.gltf") + "{\"note\": \"the user's\"}\n";
		ASSERT_EQ(FTempFolder::Read(Project.Content() / "Crates/Inner.kmap"), SceneWithBox("Crates/Crate.gltf"));
		Project.Folder.Write("Content/Crates/Inner.kmap", Edited);
		if (Case.bLoseANewText)
		{
			for (const auto& [Path, Bytes] : Snapshot(Project.Folder.Get()))
			{
				if (Path.starts_with("Content/Scenes/.A.kmap.") && Bytes == SceneWithBox("Crates/Crate.gltf"))
				{
					std::filesystem::remove(Project.Folder.Get() / Path);
				}
			}
		}
		const TResult<std::string> Opened = Project.Open();
		const std::filesystem::path Inner = Project.Content() / (Case.bLoseANewText ? "Box" : "Crates") / "Inner.kmap";
		EXPECT_EQ(FTempFolder::Read(Inner), Edited) << "the edit stays";
		EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
		if (Case.bLoseANewText)
		{
			EXPECT_EQ(Opened.Error,
			          "An interrupted rename of 'Box' to 'Crates' was undone, but files changed since it was cut short "
			          "keep those changes, which name paths that are not there: " +
			              Inner.string() +
			              " names 'Crates/Crate.gltf'. Make the rename again, or change those files to name what "
			              "stands.")
			    << Opened.Value;
			EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), SceneWithBox("Box/Crate.gltf"));
		}
		else
		{
			EXPECT_EQ(Opened.Value, "An interrupted rename of 'Box' to 'Crates' was finished: every reference in 7 "
			                        "rewritten files uses the new path (" +
			                            Inner.string() + " was changed since and kept as it was found).")
			    << Opened.Error;
			EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), SceneWithBox("Crates/Crate.gltf"));
			EXPECT_FALSE(std::filesystem::exists(Project.Content() / "Box"));
		}
		EXPECT_EQ(Project.Open().Value, "");
	}
}

// What stands at the record's name and is no record at all (a folder, a pipe, a link even to a
// record the editor would obey) is named for what it is, with the one way out: remove it. A
// record whose lines end as on Windows is named for that.
TEST(RelocationRecord, WhatStandsAtTheRecordsNameIsNamedForWhatItIs)
{
	struct FCase
	{
		const char* Name;
		std::function<void(const FRecordProject&, const std::filesystem::path&)> Make;
		std::string Problem;
		bool bNoRecord;
	};
	const std::string Obeyed = "korvo-relocation 2\nverb rename\nitem Box\tCrates\nmove Box\tCrates\n";
	const FCase Cases[] = {
	    {"a folder",
	     [](const FRecordProject&, const std::filesystem::path& Record) { std::filesystem::create_directory(Record); },
	     "is a folder, not a regular file.", true},
	    {"a named pipe",
	     [](const FRecordProject&, const std::filesystem::path& Record) { ASSERT_EQ(::mkfifo(Record.c_str(), 0644), 0); },
	     "is a named pipe, not a regular file, so it was not read.", true},
	    {"a socket a program listens on",
	     [](const FRecordProject&, const std::filesystem::path& Record)
	     {
		     sockaddr_un Address = {};
		     Address.sun_family = AF_UNIX;
		     ASSERT_LT(Record.string().size(), sizeof(Address.sun_path));
		     std::snprintf(Address.sun_path, sizeof(Address.sun_path), "%s", Record.c_str());
		     const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		     ASSERT_EQ(::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)), 0);
		     ::listen(Socket, 1);
		     ::close(Socket);
	     },
	     "is a socket, not a regular file, so it was not read.", true},
	    {"a link to a record",
	     [&](const FRecordProject& Project, const std::filesystem::path& Record)
	     { std::filesystem::create_symlink(Project.Folder.Write("Obeyed", Obeyed), Record); },
	     "is a symbolic link, not a regular file, so it was not followed.", true},
	    {"a record with Windows line ends",
	     [&](const FRecordProject& Project, const std::filesystem::path& Record)
	     {
		     std::string Text;
		     for (const char Character : Obeyed)
		     {
			     Text += Character == '\n' ? std::string("\r\n") : std::string(1, Character);
		     }
		     Project.Folder.Write(Record.lexically_relative(Project.Folder.Get()), Text);
	     },
	     "has lines that end in a carriage return and a line feed, as on Windows, where this editor ends them in a "
	     "line feed alone: a program that converts line ends (a copy, a version control tool) changed it, so it is "
	     "not trusted. It was left as it is, and nothing it names was changed",
	     false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FRecordProject Project;
		const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
		Case.Make(Project, Record);
		const FFileSnapshot Before = Snapshot(Project.Folder.Get() / "Content/Box");
		const std::string Error = RecoverRelocation(Project.Content()).Error;
		const std::string Start = "The record of an interrupted move or rename, " + Record.string() + ", ";
		EXPECT_TRUE(Error.starts_with(Start + Case.Problem)) << Error;
		EXPECT_EQ(Error.ends_with("It holds no record the editor wrote: remove " + Record.string() + " to go on."),
		          Case.bNoRecord)
		    << Error;
		EXPECT_EQ(ListDifferences(Before, Snapshot(Project.Folder.Get() / "Content/Box")), std::vector<std::string>{});
	}
}
