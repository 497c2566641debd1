#include "KorvoEditorUi/Content/RelocationRecord.h"

#include "Content/ContentRelocationSeam.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/RefusedSystemCall.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// A power cut keeps only what was flushed, and a file system may flush one folder's new entries
// without another's. So before the record that covers a step goes, every folder whose entries the
// step changed must have been flushed: these tests see each folder flush the relocation asks for
// by standing in for fsync in this test program (and handing it on), and compare them with the
// folders whose entries changed. A recovery has no steps of its own: all of it is one step.
namespace
{
// Folders by their inode, which a rename keeps.
struct FFlush
{
	ino_t Folder = 0;
	bool bRecordStood = false;
};

std::mutex FlushesMutex;
std::vector<FFlush> Flushes;
std::filesystem::path WatchedRecord;
} // namespace

extern "C" int fsync(int Descriptor)
{
	static const auto Real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
	struct stat Status = {};
	if (::fstat(Descriptor, &Status) == 0 && S_ISDIR(Status.st_mode))
	{
		const std::lock_guard Lock(FlushesMutex);
		struct stat Record = {};
		Flushes.push_back({Status.st_ino, !WatchedRecord.empty() && ::lstat(WatchedRecord.c_str(), &Record) == 0});
	}
	return Real(Descriptor);
}

namespace
{
std::string Scene(const std::string& Asset)
{
	return "{\"entities\": [{\"components\": {\"Model\": {\"Asset\": \"" + Asset + "\"}}}]}";
}

ino_t InodeOf(const std::filesystem::path& Path)
{
	struct stat Status = {};
	::lstat(Path.c_str(), &Status);
	return Status.st_ino;
}

struct FFolder
{
	std::filesystem::path Path; // where it stands now
	std::set<std::string> Names;
};

// The names in each folder of the project, the record itself aside.
std::map<ino_t, FFolder> List(const std::filesystem::path& Project)
{
	std::map<ino_t, FFolder> Listing;
	Listing[InodeOf(Project)].Path = Project;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project))
	{
		if (Entry.is_directory() && !Entry.is_symlink())
		{
			Listing[InodeOf(Entry.path())].Path = Entry.path();
		}
		if (Entry.path() != WatchedRecord)
		{
			Listing[InodeOf(Entry.path().parent_path())].Names.insert(Entry.path().filename().string());
		}
	}
	return Listing;
}

struct FProject
{
	FTempFolder Folder;

	FProject()
	{
		Folder.Write("Content/Box/Crate.gltf", "{}");
		Folder.Write("Content/Box/Inner.kmap", Scene("Box/Crate.gltf"));
		Folder.Write("Content/Models/Oak.glb", "oak");
		Folder.Write("Content/Models/Oak.glb.kanim", R"({"Clips": [], "Model": "Models/Oak.glb"})");
		Folder.Write("Content/Scenes/A.kmap", Scene("Models/Oak.glb"));
		Folder.Write("Content/Scenes/B.kmap", Scene("Box/Crate.gltf"));
		Folder.Write("Project.vandproj", R"({"name": "Flush", "include": ["Box"]})");
		std::filesystem::create_directories(Content() / "Props");
		WatchedRecord = GetRelocationRecordPath(Content());
	}
	~FProject() { WatchedRecord.clear(); }

	std::filesystem::path Content() const { return Folder.Get() / "Content"; }
	FReferenceScope Scope() const { return {Content(), {Folder.Get() / "Project.vandproj"}}; }
};

// Follows a relocation from step to step: a folder whose entries changed since the last step
// waits for a flush made from that step on, while the record stood if it stood at the change.
struct FFlushCheck
{
	struct FWaiting
	{
		std::filesystem::path Path;
		std::size_t FirstFlush = 0;
		bool bUnderRecord = false;
	};
	const FProject& Project;
	std::map<ino_t, FFolder> Last;
	std::map<ino_t, FWaiting> Waiting;
	std::size_t FlushesAtLastStep = 0;

	explicit FFlushCheck(const FProject& InProject) : Project(InProject) { Restart(); }

	// From here on: what happened before is no concern of the check.
	void Restart()
	{
		Last = List(Project.Folder.Get());
		Waiting.clear();
		FlushesAtLastStep = 0;
		const std::lock_guard Lock(FlushesMutex);
		Flushes.clear();
	}

	void Step()
	{
		const std::map<ino_t, FFolder> Now = List(Project.Folder.Get());
		const bool bRecordStands = std::filesystem::exists(WatchedRecord);
		const std::lock_guard Lock(FlushesMutex);
		for (const auto& [Inode, Folder] : Now)
		{
			const auto Before = Last.find(Inode);
			if (Before != Last.end() && Before->second.Names != Folder.Names && !Waiting.contains(Inode))
			{
				Waiting[Inode] = {Folder.Path, FlushesAtLastStep, bRecordStands};
			}
		}
		Last = Now;
		FlushesAtLastStep = Flushes.size();
		for (auto Entry = Waiting.begin(); Entry != Waiting.end();)
		{
			bool bFlushed = false;
			for (std::size_t Index = Entry->second.FirstFlush; Index < Flushes.size(); ++Index)
			{
				bFlushed = bFlushed || (Flushes[Index].Folder == Entry->first &&
				                        (Flushes[Index].bRecordStood || !Entry->second.bUnderRecord));
			}
			Entry = bFlushed ? Waiting.erase(Entry) : std::next(Entry);
		}
	}

	std::vector<std::string> Unflushed()
	{
		Step();
		std::vector<std::string> Folders;
		for (const auto& [Inode, Folder] : Waiting)
		{
			Folders.push_back(Folder.Path.lexically_relative(Project.Folder.Get()).string());
		}
		return Folders;
	}
};

struct FCase
{
	const char* Name;
	// Runs the operation, telling the check of each step; a cut-short one ends in a child first.
	std::function<void(const FProject&, FFlushCheck&)> Run;
};

// Cuts the rename of Box short in a child after that many steps, as a kill would.
void CutRenameShort(const FProject& Project, std::size_t Steps)
{
	EXPECT_EXIT(
	    {
		    std::size_t Step = 0;
		    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false,
		                                             [&](ERelocationStep, std::size_t)
		                                             {
			                                             if (++Step == Steps)
			                                             {
				                                             EndDeathTestChild(0);
			                                             }
		                                             });
		    EndDeathTestChild(1);
	    },
	    testing::ExitedWithCode(0), "");
}

// Removes one waiting new text, as another program might: then only an undo is whole.
void LoseANewText(const FProject& Project)
{
	for (const auto& Entry : std::filesystem::directory_iterator(Project.Content() / "Scenes"))
	{
		if (Entry.path().filename().string().starts_with(".B.kmap.") &&
		    FTempFolder::Read(Entry.path()).find("Crates") != std::string::npos)
		{
			std::filesystem::remove(Entry.path());
			return;
		}
	}
}

TEST(RelocationFlush, EveryFolderAStepChangedIsFlushedBeforeTheRecordGoes)
{
	const FCase Cases[] = {
	    {"a model and its side file renamed in their folder",
	     [](const FProject& Project, FFlushCheck& Check)
	     {
		     ASSERT_TRUE(ContentPaths::RenameContentAndReferences(Project.Scope(), "Models/Oak.glb", "Elm.glb", false,
		                                                          [&](ERelocationStep, std::size_t) { Check.Step(); }));
	     }},
	    {"a folder moved into another",
	     [](const FProject& Project, FFlushCheck& Check)
	     {
		     ASSERT_TRUE(ContentPaths::MoveContentAndReferences(Project.Scope(), "Box", "Props", false,
		                                                        [&](ERelocationStep, std::size_t) { Check.Step(); }));
	     }},
	    // Cut once every item moved and two files hold their new text: Box/Inner.kmap (now in
	    // Crates) and the project file.
	    {"a rename cut short, then finished at the next open",
	     [](const FProject& Project, FFlushCheck& Check)
	     {
		     CutRenameShort(Project, 5);
		     Check.Restart();
		     const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
		     ASSERT_NE(Recovered.Value.find("was finished"), std::string::npos) << Recovered.Error;
	     }},
	    {"a rename cut short, then undone at the next open",
	     [](const FProject& Project, FFlushCheck& Check)
	     {
		     CutRenameShort(Project, 5);
		     LoseANewText(Project);
		     Check.Restart();
		     const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
		     ASSERT_TRUE(Recovered.Value.ends_with("was undone: every item and every reference is as it was before."))
		         << Recovered.Value << Recovered.Error;
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FProject Project;
		FFlushCheck Check(Project);
		Case.Run(Project, Check);
		EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
		EXPECT_EQ(Check.Unflushed(), std::vector<std::string>{});
	}
}
// A folder the disk does not flush (a failing disk answers fsync with EIO) keeps the record
// standing, and the rename says so, though it was made: a power cut could still undo what the
// folder lost. The next open makes sure of it, keeps the record while the disk still refuses and
// says so, and lets it go once the disk flushes.
TEST(RelocationFlush, ARecordStaysUntilEveryFolderItCoveredIsFlushed)
{
	const FProject Project;
	const std::filesystem::path Record = GetRelocationRecordPath(Project.Content());
	EXPECT_EXIT(
	    {
		    const TResult<FRelocationReport> Renamed =
		        ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false,
		                                                 [](ERelocationStep Step, std::size_t Index)
		                                                 {
			                                                 if (Step == ERelocationStep::Cleared && Index == 0)
			                                                 {
				                                                 RefuseSystemCall(SYS_fsync, EIO);
			                                                 }
		                                                 });
		    const bool bSaid =
		        Renamed && Renamed.Value.Unflushed.starts_with("cannot flush ") &&
		        Renamed.Value.Unflushed.ends_with(" to the disk: Input/output error, so its record " + Record.string() +
		                                          " stays, and the editor makes sure of it when the "
		                                          "project opens next");
		    std::fprintf(stderr, "%s%s\n", Renamed.Error.c_str(), Renamed.Value.Unflushed.c_str());
		    EndDeathTestChild(bSaid && std::filesystem::exists(Record) ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Crates/Inner.kmap"), Scene("Crates/Crate.gltf"));
	ASSERT_TRUE(std::filesystem::exists(Record)) << "the record stays while a folder is not flushed";

	EXPECT_EXIT(
	    {
		    RefuseSystemCall(SYS_fsync, EIO);
		    const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
		    const bool bSaid =
		        Recovered.Error.starts_with(
		            "An interrupted rename of 'Box' to 'Crates' was finished, but cannot flush ") &&
		        Recovered.Error.ends_with(" to the disk: Input/output error; its record " + Record.string() +
		                                  " stays, and the editor tries again when the project opens next.");
		    std::fprintf(stderr, "%s%s\n", Recovered.Error.c_str(), Recovered.Value.c_str());
		    EndDeathTestChild(bSaid && std::filesystem::exists(Record) ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
	ASSERT_TRUE(std::filesystem::exists(Record));

	const TResult<std::string> Recovered = RecoverRelocation(Project.Content());
	EXPECT_TRUE(Recovered.Value.starts_with("An interrupted rename of 'Box' to 'Crates' was finished: every reference"))
	    << Recovered.Value << Recovered.Error;
	EXPECT_FALSE(std::filesystem::exists(Record));
}
} // namespace
