#include "Content/RelocationLock.h"

#include "Content/ContentRelocationSeam.h"
#include "Content/FileSnapshotDifferences.h"

#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/RefusedSystemCall.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// NFS takes flock for a lock on the whole file, which it grants only on a file open for writing:
// on a folder, which is always open to read, it fails with EBADF. While set, this test
// program's flock does the same.
std::atomic<bool> bLocksAsOnNfs = false;

struct FLocksAsOnNfs
{
	FLocksAsOnNfs() { bLocksAsOnNfs = true; }
	~FLocksAsOnNfs() { bLocksAsOnNfs = false; }
	FLocksAsOnNfs(const FLocksAsOnNfs&) = delete;
	FLocksAsOnNfs& operator=(const FLocksAsOnNfs&) = delete;
};

// Runs once, just before this test program's next flock: what another program does at that moment.
std::function<void()> BeforeNextLock;
} // namespace

extern "C" int flock(int Descriptor, int Operation)
{
	static const auto Real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
	if (BeforeNextLock)
	{
		const std::function<void()> Other = std::move(BeforeNextLock);
		BeforeNextLock = nullptr;
		Other();
	}
	if (bLocksAsOnNfs && (Operation & LOCK_EX) != 0 && (::fcntl(Descriptor, F_GETFL) & O_ACCMODE) == O_RDONLY)
	{
		errno = EBADF;
		return -1;
	}
	return Real(Descriptor, Operation);
}

namespace
{
const std::string SceneNamingBox = R"({"entities": [{"components": {"Model": {"Asset": "Box/Crate.gltf"}}}]})";
const std::string SceneNamingCrates = R"({"entities": [{"components": {"Model": {"Asset": "Crates/Crate.gltf"}}}]})";

// A folder Box and a scene that names a model in it.
struct FLockProject
{
	FTempFolder Folder;

	FLockProject()
	{
		Folder.Write("Content/Box/Crate.gltf", "{}");
		Folder.Write("Content/Scenes/A.kmap", SceneNamingBox);
	}
	std::filesystem::path Content() const { return Folder.Get() / "Content"; }
	FReferenceScope Scope() const { return {Content(), {}, {}}; }
	FFileSnapshot Snapshot() const
	{
		FFileSnapshot Files;
		for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder.Get()))
		{
			Files[Entry.path().lexically_relative(Folder.Get()).generic_string()] =
			    Entry.is_regular_file() ? FTempFolder::Read(Entry.path()) : std::string("<folder>");
		}
		return Files;
	}
};

// In a death-test child: says what went wrong on stderr, for the parent's failure to show.
[[noreturn]] void EndChild(bool bWell, const std::string& Problem)
{
	if (!bWell)
	{
		std::fprintf(stderr, "%s\n", Problem.c_str());
	}
	EndDeathTestChild(bWell ? 0 : 1);
}

// The one line the Log holds: that no lock could be had, never that another program holds it.
bool SaysNoLockOnce(const std::vector<std::string>& Lines, const FLockProject& Project, std::string& OutProblem)
{
	const std::string Start = "No lock can be taken in " + Project.Content().string() + " (";
	std::string All;
	for (const std::string& Line : Lines)
	{
		All += Line + "\n";
	}
	OutProblem = "the Log holds: " + All;
	return Lines.size() == 1 && Lines[0].starts_with(Start) && All.find("another program is") == std::string::npos;
}

struct FNoLockCase
{
	const char* Name;
	int Error;
};

// Where the file system gives no lock at all (NFS mounted without its lock service answers
// ENOLCK; a folder NFS lends refuses it with EBADF; a file system without locks), a rename goes
// on and the Log says once that it had none; so does the recovery of a rename cut short, which
// never claims another program is at work.
TEST(RelocationLock, WhereNoLockCanBeHadTheWorkGoesOnAndTheLogSaysSo)
{
	const FNoLockCase Cases[] = {
	    {"no lock service (ENOLCK)", ENOLCK},
	    {"refused on what is open to read, as NFS does (EBADF)", EBADF},
	    {"no locks on this file system (EOPNOTSUPP)", EOPNOTSUPP},
	};
	for (const FNoLockCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FLockProject Project;
		EXPECT_EXIT(
		    {
			    FLogCapture Log;
			    if (!RefuseSystemCall(SYS_flock, Case.Error))
			    {
				    EndChild(false, "the filter was not installed");
			    }
			    const TResult<FRelocationReport> Renamed =
			        ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, {});
			    std::string Problem;
			    if (!Renamed)
			    {
				    EndChild(false, Renamed.Error);
			    }
			    EndChild(SaysNoLockOnce(Log.TakeMessages(), Project, Problem), Problem);
		    },
		    testing::ExitedWithCode(0), "");
		EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Crates/Crate.gltf"));
		EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), SceneNamingCrates);

		// Cut short once the record stands; the next open, with no lock to be had, finishes it.
		EXPECT_EXIT(
		    {
			    ContentPaths::RenameContentAndReferences(Project.Scope(), "Crates", "Box", false,
			                                             [](ERelocationStep Step, std::size_t)
			                                             {
				                                             if (Step == ERelocationStep::Recorded)
				                                             {
					                                             EndDeathTestChild(0);
				                                             }
			                                             });
			    EndDeathTestChild(1);
		    },
		    testing::ExitedWithCode(0), "");
		ASSERT_TRUE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
		EXPECT_EXIT(
		    {
			    FLogCapture Log;
			    RefuseSystemCall(SYS_flock, Case.Error);
			    bool bToldWaiting = false;
			    const TResult<std::string> Recovered =
			        RecoverRelocation(Project.Content(), [&](const std::string&) { bToldWaiting = true; });
			    std::string Problem;
			    const bool bSaid = SaysNoLockOnce(Log.TakeMessages(), Project, Problem);
			    EndChild(Recovered && !bToldWaiting && bSaid,
			             Recovered.Error + Recovered.Value + (bToldWaiting ? " (told to wait)" : "") + Problem);
		    },
		    testing::ExitedWithCode(0), "");
		EXPECT_FALSE(std::filesystem::exists(GetRelocationRecordPath(Project.Content())));
		EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), SceneNamingBox);
	}
}

// On NFS, where only the lock file can be locked, a rename takes the lock there and goes on
// without a word, and while a program on another machine holds the lock file a rename is refused.
TEST(RelocationLock, OnNfsTheLockFileHoldsTheLock)
{
	const FLockProject Project;
	FLogCapture Log;
	const FLocksAsOnNfs Nfs;
	const TResult<FRelocationReport> Renamed =
	    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, {});
	EXPECT_TRUE(Renamed) << Renamed.Error;
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), SceneNamingCrates);
	EXPECT_EQ(Log.TakeMessages(), std::vector<std::string>{}) << "the lock was had";

	const int Held = ::open((Project.Content() / ".KorvoRelocationLock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
	ASSERT_EQ(::flock(Held, LOCK_EX | LOCK_NB), 0);
	EXPECT_TRUE(ContentPaths::RenameContentAndReferences(Project.Scope(), "Crates", "Box", false, {})
	                .Error.starts_with("'Crates' was not renamed: another program is moving or renaming files in "));
	::close(Held);
	EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Crates/Crate.gltf"));
}

// Another program renames Kegs just before this one's rename of Box takes the lock, and both
// rewrite the scene that names a model in each: the rename must read the scene once the lock is
// its own, so the scene ends naming both where they now stand, never the Kegs that is gone.
TEST(RelocationLock, ARenameKeepsWhatAnotherProgramRewroteBeforeItTookTheLock)
{
	const FLockProject Project;
	Project.Folder.Write("Content/Kegs/Keg.gltf", "{}");
	const auto NamingBoth = [](const char* Box, const char* Kegs)
	{
		return std::string(R"({"entities": [{"components": {"Model": {"Asset": ")") + Box +
		       R"(/Crate.gltf"}}}, {"components": {"Model": {"Asset": ")" + Kegs + R"(/Keg.gltf"}}}]})";
	};
	Project.Folder.Write("Content/Scenes/A.kmap", NamingBoth("Box", "Kegs"));
	TResult<FRelocationReport> Other = TResult<FRelocationReport>::Failure("the other program did not rename Kegs");
	BeforeNextLock = [&]
	{
		Other = ContentPaths::RenameContentAndReferences(Project.Scope(), "Kegs", "Barrels", false, {});
	};
	const TResult<FRelocationReport> Renamed =
	    ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, {});
	BeforeNextLock = nullptr;
	ASSERT_TRUE(Other) << Other.Error;
	ASSERT_TRUE(Renamed) << Renamed.Error;
	EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), NamingBoth("Crates", "Barrels"))
	    << "the scene names both where they stand";
	EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Barrels/Keg.gltf"));
	EXPECT_TRUE(std::filesystem::exists(Project.Content() / "Crates/Crate.gltf"));
}

struct FHolder
{
	const char* Name;
	// Takes the lock as that program would; it is held while the returned descriptor is open.
	std::function<std::optional<ContentPaths::FRelocationLock>(const FLockProject&, int&)> Take;
};

// The lock of another program still refuses a rename, changing nothing: this version's lock, an earlier version's (on
// the folder alone), and that of a program on another machine the project is shared with, whose folder lock NFS refuses
// (the lock file alone). Once it is let go, the project holds nothing of it.
TEST(RelocationLock, ARenameWhileAnotherProgramHoldsTheLockChangesNothing)
{
	const auto LockAt = [](const std::filesystem::path& Path, int Flags, int& OutDescriptor)
	{
		OutDescriptor = ::open(Path.c_str(), Flags | O_CLOEXEC, 0666);
		EXPECT_EQ(::flock(OutDescriptor, LOCK_EX | LOCK_NB), 0) << Path;
		return std::optional<ContentPaths::FRelocationLock>();
	};
	const FHolder Holders[] = {
	    {"this version",
	     [](const FLockProject& Project, int&)
	     {
		     return std::optional(ContentPaths::TakeRelocationLock(Project.Content(), {}));
	     }},
	    {"an earlier version",
	     [&](const FLockProject& Project, int& OutDescriptor)
	     {
		     return LockAt(Project.Content(), O_RDONLY | O_DIRECTORY, OutDescriptor);
	     }},
	    {"a program on another machine",
	     [&](const FLockProject& Project, int& OutDescriptor)
	     {
		     return LockAt(Project.Content() / ".KorvoRelocationLock", O_RDWR | O_CREAT, OutDescriptor);
	     }},
	};
	for (const FHolder& Holder : Holders)
	{
		SCOPED_TRACE(Holder.Name);
		const FLockProject Project;
		const FFileSnapshot Before = Project.Snapshot();
		{
			int Descriptor = -1;
			std::optional<ContentPaths::FRelocationLock> Held = Holder.Take(Project, Descriptor);
			EXPECT_TRUE(!Held || Held->IsHeld());
			EXPECT_EQ(ContentPaths::RenameContentAndReferences(Project.Scope(), "Box", "Crates", false, {}).Error,
			          "'Box' was not renamed: another program is moving or renaming files in " +
			              Project.Content().string() +
			              ", or making whole a move cut short there. Try again once it "
			              "is done.");
			EXPECT_TRUE(ContentPaths::TryTakeRelocationLock(Project.Content()).IsTakenByAnother());
			if (Descriptor >= 0)
			{
				::close(Descriptor);
				std::filesystem::remove(Project.Content() / ".KorvoRelocationLock");
			}
		}
		EXPECT_EQ(ListDifferences(Before, Project.Snapshot()), std::vector<std::string>{});
		const ContentPaths::FRelocationLock Taken = ContentPaths::TryTakeRelocationLock(Project.Content());
		EXPECT_TRUE(Taken.IsHeld() && !Taken.IsTakenByAnother()) << "free once let go";
	}
}
// Another program's sweep at opening walks Content outside the lock, so it may meet a rename
// between any two of its steps: the copies of the old texts, which an undo needs, are held by
// their writer's lock as the new texts are, and the sweep leaves them.
TEST(RelocationLock, ASweepMeetingARenameLeavesItsCopiesOfTheOldTexts)
{
	for (const ERelocationStep Met : {ERelocationStep::Prepared, ERelocationStep::Recorded})
	{
		SCOPED_TRACE(static_cast<int>(Met));
		const FLockProject Project;
		std::size_t Swept = 0;
		std::size_t Temporaries = 0;
		const TResult<FRelocationReport> Renamed = ContentPaths::RenameContentAndReferences(
		    Project.Scope(), "Box", "Crates", false,
		    [&](ERelocationStep Step, std::size_t)
		    {
			    if (Step == Met)
			    {
				    Swept = RemoveLeftoverTemporaryFiles(Project.Content());
				    for (const auto& Entry : std::filesystem::directory_iterator(Project.Content() / "Scenes"))
				    {
					    Temporaries += IsTemporaryFileName(Entry.path().filename().string()) ? 1 : 0;
				    }
			    }
		    });
		EXPECT_TRUE(Renamed) << Renamed.Error;
		EXPECT_EQ(Swept, 0u) << "the sweep removed a file of the rename at work";
		EXPECT_EQ(Temporaries, 2u) << "the new text and the old one's copy stand beside the scene";
		EXPECT_EQ(FTempFolder::Read(Project.Content() / "Scenes/A.kmap"), SceneNamingCrates);
	}
}
} // namespace
