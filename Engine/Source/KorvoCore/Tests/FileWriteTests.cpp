/*
 * These tests pin how a file is saved by writing a hidden temporary beside it and then putting
 * that in the target's place. They cover the one-call write and copy, the prepared file that is
 * committed, kept or discarded later, and the sweep that removes temporaries left by interrupted
 * writes. Most tests arrange a folder, run one operation and compare the folder's full listing, so
 * a stray temporary fails them. A lock on the temporary ties writer and sweep together: while it
 * is held the sweep must leave the file alone. Cases that need another identity or a dying writer
 * run in child processes.
 */
#include "KorvoCore/FileWrite.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Gives each test a fresh folder and a target path in it. The target itself does not exist until a
// test writes it.
class FileWriteTests : public testing::Test
{
protected:
	// Every entry of the folder by name, links not followed.
	std::vector<std::string> ListNames() const
	{
		std::vector<std::string> Names;
		for (const auto& Entry : std::filesystem::directory_iterator(Folder.Get()))
		{
			Names.push_back(Entry.path().filename().string());
		}
		// Directory iteration has no defined order, so the names are sorted to compare equal to
		// the literal lists in the tests. A name starting with a dot sorts before one starting
		// with a letter.
		std::sort(Names.begin(), Names.end());
		return Names;
	}

	FTempFolder Folder;
	// Built from Folder, so it must stay declared after it: members are initialised in order of
	// declaration.
	std::filesystem::path Target = Folder.Get() / "Level.kmap";
};

TEST_F(FileWriteTests, SuccessReplacesTheFileAndLeavesEveryOtherNameAlone)
{
	Folder.Write("Level.kmap", "old contents");
	// The target's name with .tmp added is a name a user may well have, so a save must not pick it
	// for its own temporary.
	Folder.Write("Level.kmap.tmp", "the user's own file");

	const FFileWriteResult Written = WriteFileThroughTemporary(Target, "new");
	EXPECT_TRUE(Written);
	EXPECT_EQ(Written.FailedStep, EFileWriteStep::None);
	EXPECT_EQ(FTempFolder::Read(Target), "new");
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Level.kmap.tmp"), "the user's own file") << "never consumed";
	EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap", "Level.kmap.tmp"})) << "no temporary file stays";

	// Writing no bytes must still replace the earlier contents, not be taken for nothing to do.
	EXPECT_TRUE(WriteFileThroughTemporary(Target, ""));
	EXPECT_TRUE(std::filesystem::is_regular_file(Target));
	EXPECT_EQ(std::filesystem::file_size(Target), 0u) << "an empty save is a real, empty file";
}

// Whatever a received project puts at any name beside the target, a save writes only the target:
// each thing below stands at the very name the write opens first, which the test knows.
TEST_F(FileWriteTests, LinksBesideTheTargetAreNeverWrittenThrough)
{
	// A separate folder, so that anything written through a link shows up as a change outside the
	// project folder.
	FTempFolder Outside;
	const std::filesystem::path Victim = Outside.Write("anything", "the user's file");
	// The temporary's name is a dot, the target's name, the suffix as 16 hexadecimal digits and
	// .tmp. Suffix 1 therefore gives this path, and the counter below makes the write try it
	// first.
	const std::filesystem::path First = Folder.Get() / ".Level.kmap.0000000000000001.tmp";
	struct FCase
	{
		const char* Name;
		// Plant puts the obstacle at First before the write; Check looks afterwards whether it is
		// still what it was.
		std::function<void()> Plant;
		std::function<void()> Check;
	};
	const FCase Cases[] = {
	    {"a file of the user's", [&] { Folder.Write(First.filename(), "the user's own"); },
	     [&]
	     {
		     EXPECT_FALSE(std::filesystem::is_symlink(First));
		     EXPECT_EQ(FTempFolder::Read(First), "the user's own") << "never opened, never renamed";
	     }},
	    {"a link to a file outside", [&] { std::filesystem::create_symlink(Victim, First); },
	     [&]
	     {
		     EXPECT_TRUE(std::filesystem::is_symlink(First));
		     EXPECT_EQ(FTempFolder::Read(Victim), "the user's file");
	     }},
	    {"a link to nothing yet", [&] { std::filesystem::create_symlink(Outside.Get() / "Planted", First); },
	     [&]
	     {
		     EXPECT_FALSE(std::filesystem::exists(Outside.Get() / "Planted")) << "nothing made through it";
	     }},
	    {"a folder", [&] { std::filesystem::create_directory(First); },
	     [&]
	     {
		     EXPECT_TRUE(std::filesystem::is_directory(First));
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// ListNames returns a finished list, so entries can be removed while looping over it.
		// Removing a link with remove_all takes the link and not the file it leads to, so Victim
		// survives from case to case.
		for (const std::string& Name : ListNames())
		{
			std::filesystem::remove_all(Folder.Get() / Name);
		}
		Folder.Write("Level.kmap", "old");
		std::filesystem::create_symlink(Victim, Folder.Get() / "Level.kmap.tmp");
		Case.Plant();
		std::uint64_t Suffix = 1;
		// Replaces the suffix source with a counter held by reference, which makes the names
		// predictable and lets the test see how many were tried.
		const FFileWriteOptions Numbered{.TemporarySuffix = [&Suffix]
		                                 {
			                                 return Suffix++;
		                                 }};

		const FFileWriteResult Written = WriteFileThroughTemporary(Target, "scene text", Numbered);
		EXPECT_TRUE(Written) << "the next name is taken instead: " << Written.Error.message();
		// The first attempt takes 1 and meets the planted name, the second takes 2 and succeeds,
		// and the increment leaves 3. A value of 2 would mean the obstacle was opened or replaced.
		EXPECT_EQ(Suffix, 3u) << "the planted name was tried first";
		Case.Check();
		EXPECT_EQ(FTempFolder::Read(Victim), "the user's file");
		EXPECT_FALSE(std::filesystem::is_symlink(Target)) << "the scene file stays a file of its own";
		EXPECT_EQ(FTempFolder::Read(Target), "scene text");
		// The obstacle, the target and the user's link remain; the temporary with suffix 2 has
		// become the target.
		EXPECT_EQ(ListNames(), (std::vector<std::string>{First.filename().string(), "Level.kmap", "Level.kmap.tmp"}));
	}

	// A link standing at the target itself is replaced, not written through.
	std::filesystem::remove(Target);
	std::filesystem::create_symlink(Victim, Target);
	ASSERT_TRUE(WriteFileThroughTemporary(Target, "scene text"));
	EXPECT_EQ(FTempFolder::Read(Victim), "the user's file");
	EXPECT_FALSE(std::filesystem::is_symlink(Target));
}

// A save keeps what the user set on the file: its permission bits, and its refusal to be
// written when its owner may not write it.
TEST_F(FileWriteTests, ReplacedFilesKeepTheirPermissionsAndReadOnlyOnesAreRefused)
{
	// The umask can only be read by setting it, so it is set to 0 and put back at once. It belongs
	// to the whole process, and files made between the two calls would get wider permissions.
	const mode_t Umask = ::umask(0);
	::umask(Umask);
	// With a umask of 022, for example, a new file gets 0644.
	const mode_t NewFileMode = 0666 & ~Umask;
	struct FCase
	{
		const char* Name;
		mode_t Mode;
		bool bRefused;
	};
	// Mode 0664 under a umask of 022 can only survive if the bits are set after the file is
	// created, as creation would cut them to 0644. Mode 0466 shows that the refusal follows the
	// owner's bit, even where group and others may write.
	const FCase Cases[] = {
	    {"private", 0600, false},
	    {"ordinary", 0644, false},
	    {"shared with the group, wider than the umask", 0664, false},
	    {"executable", 0755, false},
	    {"read-only", 0444, true},
	    {"readable by its owner only", 0400, true},
	    {"writable by others but not its owner", 0466, true},
	};
	FTempFolder Sources;
	const std::filesystem::path Source = Sources.Write("Source", "copied");
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// The previous case may have left a read-only file, which an ordinary user could not open
		// to rewrite. Removing it asks for write permission on the folder, not on the file.
		std::filesystem::remove(Target);
		Folder.Write("Level.kmap", "old contents");
		ASSERT_EQ(::chmod(Target.c_str(), Case.Mode), 0);

		const FFileWriteResult Written = WriteFileThroughTemporary(Target, "new contents");
		struct stat Status = {};
		// lstat does not follow links, so the mode checked is that of the entry at the target
		// itself.
		ASSERT_EQ(::lstat(Target.c_str(), &Status), 0);
		// The mask 07777 takes in the set-id and sticky bits besides the nine permission bits, and
		// leaves out the file type.
		EXPECT_EQ(Status.st_mode & 07777, Case.Mode);
		EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap"}));
		if (Case.bRefused)
		{
			// The refusal comes at the open, before any temporary is put in place, and the listing
			// above has already shown that none was left.
			EXPECT_EQ(Written.FailedStep, EFileWriteStep::Open);
			EXPECT_EQ(Written.Error, std::errc::permission_denied);
			EXPECT_EQ(FTempFolder::Read(Target), "old contents");
			EXPECT_EQ(CopyFileThroughTemporary(Source, Target).Error, std::errc::permission_denied)
			    << "a copy is refused as well";
			EXPECT_EQ(FTempFolder::Read(Target), "old contents");
		}
		else
		{
			EXPECT_TRUE(Written) << Written.Error.message();
			EXPECT_EQ(FTempFolder::Read(Target), "new contents");
		}
	}

	// A new file, and one that takes the place of a link, get the ordinary bits; the link's
	// target keeps its own.
	FTempFolder Outside;
	const std::filesystem::path Victim = Outside.Write("Shared.kmap", "shared");
	// The link leads to a read-only file. That mode must neither cause a refusal nor be passed on,
	// as the write replaces the link and not the file behind it.
	ASSERT_EQ(::chmod(Victim.c_str(), 0400), 0);
	std::filesystem::remove(Target);
	std::filesystem::create_symlink(Victim, Target);
	const std::filesystem::path Fresh = Folder.Get() / "Fresh.kmap";
	for (const std::filesystem::path& File : {Target, Fresh})
	{
		ASSERT_TRUE(WriteFileThroughTemporary(File, "new")) << File;
		// symlink_status describes the entry itself. Had the link survived, this would not report
		// the mode of a new regular file.
		EXPECT_EQ(std::filesystem::symlink_status(File).permissions(), static_cast<std::filesystem::perms>(NewFileMode))
		    << File;
	}
	EXPECT_EQ(FTempFolder::Read(Victim), "shared");
	EXPECT_EQ(std::filesystem::status(Victim).permissions(), std::filesystem::perms::owner_read);
}

// A shared project folder holds files of other users: a save that replaces one hands the new
// file to the old one's owner and group, its bits intact (set-id bits included, which a change
// of owner would clear). Handing a file to another user takes the superuser.
TEST_F(FileWriteTests, ReplacedFilesKeepTheirOwnerAndGroup)
{
	if (::geteuid() != 0)
	{
		GTEST_SKIP() << "only the superuser can make files of other users";
	}
	// bCopy selects the copy function, which takes its permission bits from the source instead of
	// from the replaced file.
	struct FCase
	{
		const char* Name;
		uid_t Owner;
		gid_t Group;
		mode_t Mode;
		bool bCopy;
	};
	const FCase Cases[] = {
	    {"another user's private scene", 4321, 4321, 0600, false},
	    {"another user's, shared with a group", 4321, 5678, 0640, false},
	    {"the writer's own set-group program of another group", 0, 5678, 02775, false},
	    {"the writer's own", 0, 0, 0644, false},
	    {"another user's, replaced by a copy of the source's bits", 4321, 5678, 0600, true},
	};
	const mode_t Umask = ::umask(0);
	::umask(Umask);
	FTempFolder Sources;
	const std::filesystem::path Source = Sources.Write("Source", "copied");
	// Differs from the 0600 of the target in the copy case, so the mode check can tell whose bits
	// were used.
	ASSERT_EQ(::chmod(Source.c_str(), 0640), 0);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::filesystem::remove(Target);
		Folder.Write("Level.kmap", "old contents");
		// Ownership is set before the mode, as a change of owner can clear set-id bits: in the
		// other order the 02775 case might start out without its set-group bit.
		ASSERT_EQ(::chown(Target.c_str(), Case.Owner, Case.Group), 0);
		ASSERT_EQ(::chmod(Target.c_str(), Case.Mode), 0);

		const FFileWriteResult Written =
		    Case.bCopy ? CopyFileThroughTemporary(Source, Target) : WriteFileThroughTemporary(Target, "new contents");
		ASSERT_TRUE(Written) << Written.Error.message();
		struct stat Status = {};
		ASSERT_EQ(::lstat(Target.c_str(), &Status), 0);
		EXPECT_EQ(Status.st_uid, Case.Owner);
		EXPECT_EQ(Status.st_gid, Case.Group);
		// A copy gets the source's 0640 narrowed by the umask, which under 022 stays 0640. A plain
		// write keeps the replaced file's mode exactly. Owner and group come from the replaced
		// file in both.
		EXPECT_EQ(Status.st_mode & 07777, Case.bCopy ? (0640 & ~Umask) : Case.Mode);
		EXPECT_EQ(FTempFolder::Read(Target), Case.bCopy ? "copied" : "new contents");
		EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap"}));
	}
}

// In a folder the user may write, a file the user may not write is refused as it stands,
// whoever owns it; one the user may write through its group or others' bits is replaced,
// keeping the group the user may hand on. Run as an ordinary user in a child process, as the
// superuser may write anything.
TEST_F(FileWriteTests, AFileThisUserMayNotWriteIsRefusedInAFolderTheUserMayWrite)
{
	if (::geteuid() != 0)
	{
		GTEST_SKIP() << "the files of other users are made by the superuser";
	}
	constexpr uid_t OtherUser = 4321;
	constexpr gid_t OtherGroup = 4321;
	constexpr gid_t SharedGroup = 5678;
	struct FCase
	{
		const char* File;
		uid_t Owner;
		gid_t Group;
		mode_t Mode;
		bool bRefused;
		// NewOwner and NewGroup are what the file must have afterwards; for refused files they
		// repeat the old values.
		uid_t NewOwner;
		gid_t NewGroup;
	};
	// Shared.kmap is writable through its group, which the user belongs to, so the new file can
	// keep group 5678. Open.kmap is writable through the bits for others, but the user is not in
	// group 4321, so the new file falls back to the user's own group. Both end up owned by the
	// user, who cannot give files away, and both keep their mode.
	const FCase Cases[] = {
	    {"Others.kmap", OtherUser, OtherGroup, 0664, true, OtherUser, OtherGroup},
	    {"OthersPrivate.kmap", OtherUser, OtherGroup, 0600, true, OtherUser, OtherGroup},
	    {"OwnReadOnly.kmap", OrdinaryUserId, OrdinaryGroupId, 0444, true, OrdinaryUserId, OrdinaryGroupId},
	    {"Own.kmap", OrdinaryUserId, OrdinaryGroupId, 0644, false, OrdinaryUserId, OrdinaryGroupId},
	    {"Shared.kmap", OtherUser, SharedGroup, 0664, false, OrdinaryUserId, SharedGroup},
	    {"Open.kmap", OtherUser, OtherGroup, 0666, false, OrdinaryUserId, OrdinaryGroupId},
	};
	// The folder belongs to the ordinary user, so making and renaming files in it is allowed, and
	// a refusal can only come from the target file's own permissions.
	ASSERT_EQ(::chown(Folder.Get().c_str(), OrdinaryUserId, OrdinaryGroupId), 0);
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path File = Folder.Write(Case.File, "old contents");
		ASSERT_EQ(::chown(File.c_str(), Case.Owner, Case.Group), 0);
		ASSERT_EQ(::chmod(File.c_str(), Case.Mode), 0);
	}
	// The child reports through standard error, so the expected outcomes are joined into one line
	// in the order of the cases. The anchors around it in the match below mean that no case may be
	// missing or extra.
	std::string Expected;
	for (const FCase& Case : Cases)
	{
		Expected += std::string(Case.File) + (Case.bRefused ? " refused;" : " written;");
	}
	// Giving up the superuser's identity cannot be undone, so it happens in a child. The groups
	// are set before the user id there, because once the user id is dropped the process may no
	// longer change them.
	EXPECT_EXIT(
	    {
		    const gid_t Groups[] = {SharedGroup};
		    if (::setgroups(1, Groups) != 0 || ::setresgid(OrdinaryGroupId, OrdinaryGroupId, OrdinaryGroupId) != 0 ||
		        ::setresuid(OrdinaryUserId, OrdinaryUserId, OrdinaryUserId) != 0)
		    {
			    std::fputs("cannot become the ordinary user", stderr);
			    EndDeathTestChild(3);
		    }
		    std::string Outcomes;
		    for (const FCase& Case : Cases)
		    {
			    const FFileWriteResult Written = WriteFileThroughTemporary(Folder.Get() / Case.File, "new contents");
			    // A refusal counts only with this exact step and error. Any other failure prints
			    // "failed;", which never matches the expected line.
			    const bool bRefused =
			        Written.FailedStep == EFileWriteStep::Open && Written.Error == std::errc::permission_denied;
			    Outcomes += std::string(Case.File) + (Written ? " written;" : bRefused ? " refused;" : " failed;");
		    }
		    std::fputs(Outcomes.c_str(), stderr);
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "^" + Expected + "$");
	// The parent is still the superuser, so it can read the files and check what the child left,
	// whoever owns them.
	std::vector<std::string> Names;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.File);
		Names.emplace_back(Case.File);
		const std::filesystem::path File = Folder.Get() / Case.File;
		struct stat Status = {};
		ASSERT_EQ(::lstat(File.c_str(), &Status), 0);
		EXPECT_EQ(FTempFolder::Read(File), Case.bRefused ? "old contents" : "new contents");
		EXPECT_EQ(Status.st_uid, Case.NewOwner);
		EXPECT_EQ(Status.st_gid, Case.NewGroup);
		// The mode is kept even where the owner or group had to change.
		EXPECT_EQ(Status.st_mode & 07777, Case.Mode);
	}
	std::sort(Names.begin(), Names.end());
	EXPECT_EQ(ListNames(), Names) << "no temporary file stays";
}

// The recogniser decides which files a sweep may consider, so each near miss here is a name that
// must be left to the user.
TEST_F(FileWriteTests, TemporaryNamesAreUniqueHiddenAndRecognised)
{
	struct FCase
	{
		std::string Name;
		bool bTemporary;
	};
	// A temporary needs a leading dot, a name that is not empty, exactly 16 lowercase hexadecimal
	// digits and .tmp. The refused names break one rule each: among them are capital digits, only
	// 15 digits, and "..0123456789abcdef.tmp", which has nothing between its first two dots.
	const FCase Cases[] = {
	    {".Level.kmap.0123456789abcdef.tmp", true},
	    {".x.ffffffffffffffff.tmp", true},
	    {"Level.kmap.tmp", false},
	    {".Level.kmap.tmp", false},
	    {".Level.kmap.0123456789ABCDEF.tmp", false},
	    {".Level.kmap.0123456789abcde.tmp", false},
	    {"Level.kmap.0123456789abcdef.tmp", false},
	    {"..0123456789abcdef.tmp", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(IsTemporaryFileName(Case.Name), Case.bTemporary) << Case.Name;
	}

	FPreparedFile First;
	FPreparedFile Second;
	// Two writes to one target are prepared at the same time, so their temporaries exist side by
	// side and must not share a name.
	ASSERT_TRUE(PrepareFileWrite(Target, "a", {}, First));
	ASSERT_TRUE(PrepareFileWrite(Target, "b", {}, Second));
	EXPECT_NE(First.GetTemporary(), Second.GetTemporary());
	EXPECT_TRUE(IsTemporaryFileName(First.GetTemporary().filename().string()));
	EXPECT_FALSE(std::filesystem::exists(Target)) << "nothing is in place before the commit";
	EXPECT_TRUE(Second.Commit());
	// Discarding after the other commit removes First's own temporary and must not touch the
	// target, which by then holds "b".
	First.Discard();
	EXPECT_EQ(FTempFolder::Read(Target), "b");
	EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap"}));

	// With both dots, 16 digits and .tmp, a temporary built from the whole name would take 1 + 250
	// + 1 + 16 + 4 = 272 bytes, over the usual limit of 255 for a file name. The name must
	// therefore be shortened inside the temporary.
	const std::string LongName(250, 'n');
	EXPECT_TRUE(WriteFileThroughTemporary(Folder.Get() / LongName, "x")) << "a long name still finds a temporary name";
}

// Keep makes the write fail where the default would replace.
TEST_F(FileWriteTests, KeepingTheExistingFileRefusesATakenName)
{
	Folder.Write("Level.kmap", "old");
	const FFileWriteResult Refused = WriteFileThroughTemporary(Target, "new", {.Existing = EExistingFile::Keep});
	// The failure is reported at the last step, when the finished temporary is to take the name,
	// so the listing also checks that this temporary was cleaned up.
	EXPECT_EQ(Refused.FailedStep, EFileWriteStep::Replace);
	EXPECT_EQ(Refused.Error, std::errc::file_exists);
	EXPECT_EQ(FTempFolder::Read(Target), "old");
	EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap"}));
	EXPECT_TRUE(WriteFileThroughTemporary(Folder.Get() / "Fresh.kmap", "x", {.Existing = EExistingFile::Keep}));
}

TEST_F(FileWriteTests, CopiesBytesAndPermissions)
{
	FTempFolder Source;
	const std::filesystem::path Program = Source.Write("Runtime", std::string(200'000, 'p'));
	std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
	ASSERT_TRUE(CopyFileThroughTemporary(Program, Target));
	EXPECT_EQ(FTempFolder::Read(Target), std::string(200'000, 'p'));
	// Just the owner's execute bit is compared and not the whole mode, because the umask applies
	// to copies.
	EXPECT_NE(std::filesystem::status(Target).permissions() & std::filesystem::perms::owner_exec,
	          std::filesystem::perms::none);
	// A source that cannot be read is reported as a read failure, and it must not leave an empty
	// file at the destination.
	const FFileWriteResult Missing = CopyFileThroughTemporary(Source.Get() / "Missing", Folder.Get() / "x");
	EXPECT_EQ(Missing.FailedStep, EFileWriteStep::Read);
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "x"));
}

TEST_F(FileWriteTests, ParentFoldersAreMadeOnlyWhenAsked)
{
	// Two folder levels are missing, Baked and Level1, so creating just the direct parent would
	// not be enough.
	const std::filesystem::path Nested = Folder.Get() / "Baked" / "Level1" / "Probes.nimbra";
	const FFileWriteResult Refused = WriteFileThroughTemporary(Nested, "x");
	// Without the option, the missing folder shows up as a failure to open the temporary in it.
	EXPECT_EQ(Refused.FailedStep, EFileWriteStep::Open);
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Baked")) << "nothing is made without asking";

	EXPECT_TRUE(WriteFileThroughTemporary(Nested, "x", {.ParentFolder = EParentFolder::Create}));
	EXPECT_EQ(FTempFolder::Read(Nested), "x");
}

TEST_F(FileWriteTests, BareFileNameIsWrittenIntoTheWorkingFolder)
{
	// The working folder belongs to the whole process. It is put back before the checks and before
	// the temporary folder goes away, so later tests do not run in a folder that no longer exists.
	const std::filesystem::path Previous = std::filesystem::current_path();
	std::filesystem::current_path(Folder.Get());
	// A bare name has an empty parent path. Asking for the parent to be created must treat that as
	// nothing to do, as creating a folder with an empty name would fail.
	const FFileWriteResult Written =
	    WriteFileThroughTemporary("Recent.json", "[]", {.ParentFolder = EParentFolder::Create});
	std::filesystem::current_path(Previous);
	EXPECT_TRUE(Written) << "a file name without a folder needs no folder made: " << Written.Error.message();
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Recent.json"), "[]");
}

// Every failure leaves whatever stood at the target as it was, and no temporary file of ours.
TEST_F(FileWriteTests, FailuresKeepTheTargetAndLeaveNoTemporaryFile)
{
	// Arrange sets up the folder, Produce supplies the bytes, and Left is the complete listing
	// expected after the failure.
	struct FCase
	{
		const char* Name;
		FFileWriteOptions Options;
		std::function<void()> Arrange;
		FFileProducer Produce;
		EFileWriteStep ExpectedStep;
		std::vector<std::string> Left;
	};
	// A producer is called with a sink, hands its bytes to it and returns whether it succeeded.
	// Returning the sink's own result passes a failed write on.
	const FFileProducer Bytes = [](const FFileByteSink& Sink)
	{
		return Sink("new contents");
	};
	// Each case stops at a different step. The second hands over "half" and then returns false, so
	// a partly filled temporary must be thrown away. The third gets as far as the replace, where a
	// file cannot take the place of a folder.
	const std::vector<FCase> Cases = {
	    {"a file where the folder should be",
	     {.ParentFolder = EParentFolder::Create},
	     [&] { Folder.Write("Blocked", "not a folder"); },
	     Bytes,
	     EFileWriteStep::MakeFolder,
	     {"Blocked"}},
	    {"a producer that gives up",
	     {},
	     [&] { Folder.Write("Level.kmap", "old contents"); },
	     [](const FFileByteSink& Sink) { return Sink("half") && false; },
	     EFileWriteStep::Write,
	     {"Level.kmap"}},
	    {"a folder with content at the target",
	     {},
	     [&] { std::filesystem::create_directories(Target / "Inside"); },
	     Bytes,
	     EFileWriteStep::Replace,
	     {"Level.kmap"}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		for (const std::string& Name : ListNames())
		{
			std::filesystem::remove_all(Folder.Get() / Name);
		}
		Case.Arrange();
		// In the folder case the path runs through Blocked, which is a regular file, so no parent
		// folder can be made there.
		const std::filesystem::path File =
		    Case.ExpectedStep == EFileWriteStep::MakeFolder ? Folder.Get() / "Blocked" / "Level.kmap" : Target;

		const FFileWriteResult Written = WriteFileThroughTemporary(File, Case.Produce, Case.Options);
		EXPECT_FALSE(Written);
		EXPECT_EQ(Written.FailedStep, Case.ExpectedStep);
		// This holds for the producer that gives up too: although its bytes were accepted, the
		// result must still carry an error.
		EXPECT_TRUE(Written.Error) << "the system's reason is handed on";
		EXPECT_EQ(ListNames(), Case.Left);
		if (Case.ExpectedStep == EFileWriteStep::Write)
		{
			EXPECT_EQ(FTempFolder::Read(Target), "old contents");
		}
	}
}

TEST_F(FileWriteTests, AReadOnlyFolderFailsAtTheOpen)
{
	Folder.Write("Level.kmap", "old contents");
	// The superuser is not held back by permission bits, so the child becomes an ordinary user
	// before it makes the folder read-only. The step is printed as a number, as the parent sees
	// nothing but the exit code and standard error; reordering the step enumeration would change
	// the expected text.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Folder.Get());
		    std::filesystem::permissions(Folder.Get(),
		                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		    const FFileWriteResult Written = WriteFileThroughTemporary(Target, "new");
		    std::fprintf(stderr, "step %d kept %d", static_cast<int>(Written.FailedStep),
		                 FTempFolder::Read(Target) == "old contents" ? 1 : 0);
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "^step 2 kept 1");
}

// Only what is certainly the leftover of an interrupted save goes: anything that merely looks
// like one, or whose lock another program holds, stays, however old it is.
TEST_F(FileWriteTests, LeftoverTemporaryFilesAreRemovedAndNothingElse)
{
	FTempFolder Outside;
	// This file has the shape of a leftover and the file "x" it would belong to stands beside it,
	// so a sweep that followed a link out of the folder would remove it.
	const std::filesystem::path Victim = Outside.Write(".x.0123456789abcdef.tmp", "outside");
	Outside.Write("x", "outside");
	// Every candidate is dated an hour back, so none is spared merely for being recent.
	const auto Before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
	Folder.Write("Content/Scenes/Main.kmap", "scene");
	Folder.Write("Content/Scenes/Main.kmap.tmp", "the user's own");
	Folder.Write("Project.vandproj", "project");
	// Gives the link .y.0123456789abcdef.tmp a file it could belong to, so that being a link is
	// the one thing that saves it.
	Folder.Write("Content/y", "y");
	Folder.Write("Content/Notes.txt", "notes");
	std::filesystem::create_directories(Folder.Get() / "Content/Models");
	std::filesystem::create_symlink(Victim, Folder.Get() / "Content/.y.0123456789abcdef.tmp");
	std::filesystem::create_symlink(Outside.Get() / "x", Folder.Get() / "Content/Scenes/Linked.kmap");
	// Leads to the outside folder, where a sweep that walked through linked folders would find a
	// complete leftover.
	std::filesystem::create_directory_symlink(Outside.Get(), Folder.Get() / "Content/Linked");
	struct FCase
	{
		const char* Name;
		const char* File;
		bool bLocked; // another program holds the writer's lock on it
		bool bRemoved;
	};
	// A leftover goes when the file it names stands beside it, as a file or as a link, and its
	// lock is free. The note and the draft have no file called "notes" or "draft" beside them, and
	// Models is a folder, so these three stay.
	const FCase Cases[] = {
	    {"a scene's cut short", "Content/Scenes/.Main.kmap.0123456789abcdef.tmp", false, true},
	    {"the project file's cut short", ".Project.vandproj.fedcba9876543210.tmp", false, true},
	    {"one that was to replace a link", "Content/Scenes/.Linked.kmap.00000000000000aa.tmp", false, true},
	    {"an old one whose writer is still at work", "Content/Scenes/.Main.kmap.1111111111111111.tmp", true, false},
	    {"a note of the user's", "Content/.notes.0123456789abcdef.tmp", false, false},
	    {"a draft of the user's", "Docs/.draft.fedcba9876543210.tmp", false, false},
	    {"one beside a folder of its name", "Content/.Models.0123456789abcdef.tmp", false, false},
	};
	std::vector<int> Locks;
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path File = Folder.Write(Case.File, "cut short");
		std::filesystem::last_write_time(File, Before);
		if (Case.bLocked)
		{
			// A flock lock belongs to the open file and not to the process, so a lock taken here
			// conflicts with one the sweep tries on its own descriptor. That lets this test stand
			// in for another program. The descriptors stay open until the sweep is over, as
			// closing them would free the locks.
			Locks.push_back(::open(File.c_str(), O_WRONLY | O_CLOEXEC));
			ASSERT_EQ(::flock(Locks.back(), LOCK_EX), 0) << Case.Name;
		}
	}
	// Content/Notes.txt exists, so the name alone would qualify; only being a folder keeps it.
	const std::filesystem::path NamedFolder = Folder.Get() / "Content/.Notes.txt.0123456789abcdef.tmp";
	std::filesystem::create_directories(NamedFolder);
	std::filesystem::last_write_time(NamedFolder, Before);

	// Three is the number of cases marked as removed, so the links, the folder and the locked file
	// must not be counted either.
	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 3u);
	for (const int Lock : Locks)
	{
		::close(Lock);
	}
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(std::filesystem::exists(Folder.Get() / Case.File), !Case.bRemoved) << Case.Name;
	}
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/Scenes/Main.kmap.tmp"), "the user's own");
	EXPECT_TRUE(std::filesystem::is_symlink(Folder.Get() / "Content/.y.0123456789abcdef.tmp")) << "links stay";
	EXPECT_TRUE(std::filesystem::is_directory(NamedFolder)) << "folders stay";
	EXPECT_EQ(FTempFolder::Read(Victim), "outside") << "links are never followed";

	// In a folder of the program's own, a write's file is known without the file it was for.
	const std::filesystem::path Own = Folder.Get() / ".korvo";
	// No Autosave.kmap stands beside it, so the ordinary sweep cannot tie it to a file and leaves
	// it.
	const std::filesystem::path FirstCopy = Folder.Write(".korvo/Recovery/.Autosave.kmap.0123456789abcdef.tmp", "cut");
	const std::filesystem::path Working =
	    Folder.Write(".korvo/Recovery/.Recovery.json.0123456789abcdef.tmp", "at work");
	// Locked like a write in progress, so that the sweep of the program's own folder has one file
	// to take and one to leave.
	const int Lock = ::open(Working.c_str(), O_WRONLY | O_CLOEXEC);
	ASSERT_EQ(::flock(Lock, LOCK_EX), 0);
	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Own), 0u) << "elsewhere it needs the file it was made for";
	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Own, ELeftoverSweep::OwnTree), 1u);
	EXPECT_FALSE(std::filesystem::exists(FirstCopy));
	EXPECT_EQ(FTempFolder::Read(Working), "at work") << "a write at work stays";
	::close(Lock);
}

// A save of a file with a long name makes its temporary of the name's first bytes: a kill leaves
// one the sweep still knows, whatever the length, and only while a file of that name stands.
TEST_F(FileWriteTests, LeftoversOfLongNamesAreRemovedLikeAnyOther)
{
	struct FCase
	{
		const char* Name;
		std::string File;
		// False for the case whose file is renamed after the interrupted save, which leaves the
		// temporary without its file.
		bool bFileStays;
	};
	// One byte and 115 letters of two bytes make 231. The single "a" in front puts the letters at
	// odd offsets, so a cut at 200 bytes keeps 99 whole letters and the first byte of the next.
	std::string German = "a";
	for (int Index = 0; Index < 115; ++Index)
	{
		German += "\xc3\x9c";
	}
	// The sizes surround the 200 bytes of a name that go into its temporary. Each name is built
	// from a letter of its own, so the search by prefix below cannot find another case's leftover.
	const std::vector<FCase> Cases = {
	    {"a short name", "Main.kmap", true},
	    {"199 bytes", std::string(194, 'a') + ".kmap", true},
	    {"200 bytes, kept whole", std::string(195, 'b') + ".kmap", true},
	    {"201 bytes, cut by one", std::string(196, 'c') + ".kmap", true},
	    {"231 bytes", std::string(226, 'd') + ".kmap", true},
	    {"255 bytes, the longest a name may be", std::string(250, 'e') + ".kmap", true},
	    {"231 bytes cut inside a letter", German, true},
	    {"231 bytes whose file was renamed since", std::string(226, 'f') + ".kmap", false},
	};
	const std::filesystem::path Scenes = Folder.Get() / "Content/Scenes";
	std::filesystem::create_directories(Scenes);
	for (const FCase& Case : Cases)
	{
		// The files must exist first, as the sweep removes a leftover only while its file stands.
		ASSERT_TRUE(WriteFileThroughTemporary(Scenes / Case.File, "saved")) << Case.Name;
	}
	// A save of each, killed before it replaced its file.
	EXPECT_EXIT(
	    {
		    std::vector<FPreparedFile> Unfinished(Cases.size());
		    for (std::size_t Index = 0; Index < Cases.size(); ++Index)
		    {
			    // The result is not checked in the child: a save that failed leaves no temporary,
			    // and the lookup in the parent then reports that case. The child ends with all the
			    // prepared files neither committed nor discarded, and its locks end with it.
			    static_cast<void>(PrepareFileWrite(Scenes / Cases[Index].File, "cut short", {}, Unfinished[Index]));
		    }
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "");
	const auto FindLeftover = [&](const std::string& File)
	{
		// A name shorter than 200 bytes is used whole, as substr stops at the end of the string.
		const std::string Start = "." + File.substr(0, 200) + ".";
		for (const auto& Entry : std::filesystem::directory_iterator(Scenes))
		{
			const std::string Name = Entry.path().filename().string();
			if (IsTemporaryFileName(Name) && Name.starts_with(Start))
			{
				return Entry.path();
			}
		}
		return std::filesystem::path();
	};
	std::vector<std::filesystem::path> Leftovers;
	for (const FCase& Case : Cases)
	{
		Leftovers.push_back(FindLeftover(Case.File));
		ASSERT_FALSE(Leftovers.back().empty()) << Case.Name << ": the killed save left its temporary";
		// Renamed only after its leftover was found, as the search goes by the old name.
		if (!Case.bFileStays)
		{
			std::filesystem::rename(Scenes / Case.File, Scenes / "Renamed.kmap");
		}
	}

	// Seven of the eight cases keep their file, so seven leftovers go and the one whose file was
	// renamed stays.
	const std::size_t Expected = static_cast<std::size_t>(
	    std::count_if(Cases.begin(), Cases.end(), [](const FCase& Case) { return Case.bFileStays; }));
	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), Expected);
	for (std::size_t Index = 0; Index < Cases.size(); ++Index)
	{
		EXPECT_EQ(std::filesystem::exists(Leftovers[Index]), !Cases[Index].bFileStays) << Cases[Index].Name;
		if (Cases[Index].bFileStays)
		{
			EXPECT_EQ(FTempFolder::Read(Scenes / Cases[Index].File), "saved") << Cases[Index].Name;
		}
	}
}

// A write holds its temporary file's lock from its first byte until the file takes its target's
// place: a sweep in another program leaves it however long the write or its flush takes, the
// write then ends whole, and once a kill ended it the next sweep takes what it left.
TEST_F(FileWriteTests, LeftoversAreRemovedOnlyOnceTheirWriterIsGone)
{
	const std::filesystem::path Scene = Folder.Write("Content/Scenes/Main.kmap", "saved");
	const std::filesystem::path Hold = Folder.Get() / "hold";
	// One mebibyte, handed over in a single call to the sink.
	const std::string NewText(1 << 20, 'n');
	struct FCase
	{
		const char* Name;
		bool bInFlush; // else it is still handing its bytes over
		bool bKilled;
	};
	const FCase Cases[] = {
	    {"a write handing its bytes over, then finished", false, false},
	    {"a write waiting on its flush, then finished", true, false},
	    {"a write handing its bytes over, then killed", false, true},
	    {"a write waiting on its flush, then killed", true, true},
	};
	for (const FCase& Case : Cases)
	{
		// Two pipes keep the processes in step: the writer reports on Ready that its bytes are
		// out, and waits on Go for leave to finish.
		int Ready[2] = {};
		int Go[2] = {};
		ASSERT_EQ(::pipe(Ready), 0);
		ASSERT_EQ(::pipe(Go), 0);
		// While this file exists the writer's flush is held back. It must be there before the
		// fork, or the flush could be over before the sweep runs.
		if (Case.bInFlush)
		{
			Folder.Write("hold", "");
		}
		// A real second process is needed, so that it can be killed in the middle of a write. The
		// child leaves through _exit, which skips the destructors and the test framework's own
		// ending; otherwise it could remove the folder the parent still uses.
		const pid_t Writer = ::fork();
		ASSERT_GE(Writer, 0);
		if (Writer == 0)
		{
			if (Case.bInFlush)
			{
				::setenv("KORVO_TEST_HOLD_FLUSH_WHILE", Hold.c_str(), 1);
			}
			// Runs inside the write, so by the time "r" is sent the temporary exists and is
			// locked. In the flush cases it returns at once and the write moves on to the held
			// flush; in the others it blocks on Go with the write still open.
			const FFileProducer Produce = [&](const FFileByteSink& Sink)
			{
				const bool bSent = Sink(NewText);
				char Byte = 0;
				const bool bTold = ::write(Ready[1], "r", 1) == 1;
				return bSent && bTold && (Case.bInFlush || ::read(Go[0], &Byte, 1) == 1);
			};
			::_exit(WriteFileThroughTemporary(Scene, Produce) ? 0 : 1);
		}
		::close(Ready[1]);
		::close(Go[0]);
		char Byte = 0;
		// Blocks until the writer has sent its byte. The parent closed its own writing end above,
		// so if the writer dies early this returns 0 and fails the test instead of waiting
		// forever.
		ASSERT_EQ(::read(Ready[0], &Byte, 1), 1) << Case.Name;
		EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 0u) << Case.Name;
		EXPECT_TRUE(HasTemporaryFileBeside(Scene)) << Case.Name << ": the writer's file was taken";
		int Status = 0;
		// The system frees the lock when the writer dies. Waiting for the child first makes sure
		// that has happened before the second sweep.
		if (Case.bKilled)
		{
			::kill(Writer, SIGKILL);
			::waitpid(Writer, &Status, 0);
			EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 1u) << Case.Name;
			EXPECT_FALSE(HasTemporaryFileBeside(Scene)) << Case.Name;
			EXPECT_EQ(FTempFolder::Read(Scene), "saved") << Case.Name;
		}
		else
		{
			// The byte goes out before the hold file is removed, and the order matters: in the
			// flush cases nobody reads it, and once the hold is gone the writer may exit, leaving
			// a pipe without a reader, where writing raises SIGPIPE.
			EXPECT_EQ(::write(Go[1], "g", 1), 1);
			std::filesystem::remove(Hold);
			::waitpid(Writer, &Status, 0);
			// Exit code 0 means the write itself reported success, so the earlier sweep did not
			// disturb it.
			EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Case.Name << ": the write failed";
			EXPECT_EQ(FTempFolder::Read(Scene), NewText) << Case.Name;
			// Puts the old text back, as the next case starts from "saved".
			Folder.Write("Content/Scenes/Main.kmap", "saved");
		}
		// Still there when a writer was killed during its flush. In the other cases there is
		// nothing to remove, which is not an error.
		std::filesystem::remove(Hold);
		::close(Ready[0]);
		::close(Go[1]);
	}
	// A prepared file waiting for its commit in this program is as live as one in another.
	FPreparedFile Prepared;
	// Sweep and writer share a process here, so the lock must also hold against a second
	// descriptor of the same program.
	ASSERT_TRUE(PrepareFileWrite(Scene, "prepared", {}, Prepared));
	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 0u);
	EXPECT_TRUE(Prepared.Commit());
	EXPECT_EQ(FTempFolder::Read(Scene), "prepared");
}

// A temporary kept under a name of its own stays locked while kept, so a sweep leaves it, and
// stands once let go, for the sweep to take; a taken name is never replaced.
TEST_F(FileWriteTests, AKeptTemporaryIsLockedWhileKeptAndNeverReplacesAName)
{
	const std::filesystem::path Scene = Folder.Write("Level.kmap", "saved");
	const std::filesystem::path Taken = Folder.Write(".Level.kmap.fedcba9876543210.tmp", "another's");
	// Has the shape of a temporary of Level.kmap, and that file stands, so the lock alone decides
	// whether a sweep takes it.
	const std::filesystem::path Free = Folder.Get() / ".Level.kmap.0123456789abcdef.tmp";
	{
		// The inner scope ends the keeper's life before the last checks, which frees the lock.
		FPreparedFile Copy;
		ASSERT_TRUE(PrepareFileWrite(Scene, "old text", {}, Copy));
		const std::filesystem::path Temporary = Copy.GetTemporary();
		const FFileWriteResult Refused = Copy.KeepAs(Taken);
		EXPECT_EQ(Refused.Error, std::errc::file_exists);
		EXPECT_EQ(FTempFolder::Read(Taken), "another's");
		EXPECT_EQ(FTempFolder::Read(Temporary), "old text") << "a refused keep changes nothing";
		// Frees the name and also keeps the count below at 0: this file is not locked and would
		// itself be swept as a leftover.
		std::filesystem::remove(Taken);
		ASSERT_TRUE(Copy.KeepAs(Free));
		// Keeping renames the temporary and does not copy it, so the earlier name is gone.
		EXPECT_FALSE(std::filesystem::exists(Temporary));
		EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 0u) << "the kept file is still locked";
		EXPECT_FALSE(Copy.Commit()) << "a kept file is no longer a write to commit";
	}
	EXPECT_EQ(FTempFolder::Read(Free), "old text") << "dropping the keeper leaves the file";
	EXPECT_EQ(FTempFolder::Read(Scene), "saved");
	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 1u) << "once let go, the sweep takes it";
}

// A temporary file removed behind the writer's back (by a program that does not ask for its
// lock) fails the write with a sentence that says so, and the target stays as it was.
TEST_F(FileWriteTests, LostTemporaryFileIsReportedAsLost)
{
	const std::filesystem::path Scene = Folder.Write("Main.kmap", "saved");
	FPreparedFile Prepared;
	ASSERT_TRUE(PrepareFileWrite(Scene, "new", {}, Prepared));
	// Takes away the finished temporary between prepare and commit, so the commit finds nothing to
	// put in place.
	std::filesystem::remove(Prepared.GetTemporary());
	const FFileWriteResult Committed = Prepared.Commit();
	EXPECT_EQ(Committed.FailedStep, EFileWriteStep::Replace);
	EXPECT_EQ(Committed.Error, MakeTemporaryFileLostError());
	EXPECT_NE(Committed.Error.message().find("removed by another program"), std::string::npos)
	    << Committed.Error.message();
	EXPECT_EQ(FTempFolder::Read(Scene), "saved");

	// The second half removes the temporary while the write is still going on. The producer runs
	// after the temporary was made, so it can find it in the folder by the shape of its name.
	const FFileWriteResult Written =
	    WriteFileThroughTemporary(Scene,
	                              [&](const FFileByteSink& Sink)
	                              {
		                              for (const auto& Entry : std::filesystem::directory_iterator(Folder.Get()))
		                              {
			                              if (IsTemporaryFileName(Entry.path().filename().string()))
			                              {
				                              std::filesystem::remove(Entry.path());
			                              }
		                              }
		                              // On POSIX systems an open file stays writable after its
		                              // name is removed, so writing these bytes need not fail by
		                              // itself. The loss still has to be reported, here at the
		                              // write step and not at the replace.
		                              return Sink("new");
	                              });
	EXPECT_EQ(Written.FailedStep, EFileWriteStep::Write);
	EXPECT_EQ(Written.Error, MakeTemporaryFileLostError());
	EXPECT_EQ(FTempFolder::Read(Scene), "saved");
}
} // namespace

// A guarded commit replaces only the file the caller last saw: whatever another program put at
// the target after the prepare (rewritten in place, renamed over it, made where none was, a link)
// stands after the commit, and no temporary file is left either way.
TEST_F(FileWriteTests, AGuardedCommitKeepsWhatAnotherProgramPutThere)
{
	struct FCase
	{
		const char* Name;
		// Also the contents handed to the guarded commit; no value means the caller saw no file
		// there.
		std::optional<std::string> Before; // the target when the caller last looked
		std::function<void()> Other;       // between the prepare and the commit
		bool bWritten;
		std::string After;
	};
	// "olD" has the length of "old", so a comparison by size would miss it. A target that was
	// removed counts as free to write although the caller expected "old", since there is nothing
	// left to lose.
	const FCase Cases[] = {
	    {"untouched", "old", nullptr, true, "new"},
	    {"rewritten in place", "old", [&] { Folder.Write("Level.kmap", "theirs"); }, false, "theirs"},
	    {"the same size", "old", [&] { Folder.Write("Level.kmap", "olD"); }, false, "olD"},
	    {"renamed over it", "old",
	     [&]
	     {
		     Folder.Write("theirs.tmp", "theirs");
		     std::filesystem::rename(Folder.Get() / "theirs.tmp", Target);
	     },
	     false, "theirs"},
	    {"removed", "old", [&] { std::filesystem::remove(Target); }, true, "new"},
	    {"none was there", std::nullopt, nullptr, true, "new"},
	    {"made where none was", std::nullopt, [&] { Folder.Write("Level.kmap", "theirs"); }, false, "theirs"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::filesystem::remove(Target);
		if (Case.Before)
		{
			Folder.Write("Level.kmap", *Case.Before);
		}
		FPreparedFile Prepared;
		ASSERT_TRUE(PrepareFileWrite(Target, "new", {}, Prepared));
		// An empty function marks the cases in which no other program steps in.
		if (Case.Other)
		{
			Case.Other();
		}
		const FFileWriteResult Committed =
		    Prepared.CommitIfTargetHolds(Case.Before ? std::optional<std::string_view>(*Case.Before) : std::nullopt);
		EXPECT_EQ(static_cast<bool>(Committed), Case.bWritten);
		// A changed target has a step of its own, so a caller can tell it from a write that
		// failed.
		EXPECT_EQ(Committed.FailedStep, Case.bWritten ? EFileWriteStep::None : EFileWriteStep::Changed);
		EXPECT_EQ(FTempFolder::Read(Target), Case.After);
		EXPECT_EQ(ListNames(), std::vector<std::string>{"Level.kmap"}) << "no temporary file stays";
	}

	// A link put where the file stood is read through but never written through: one to a file
	// of other bytes stands, one to a file of the expected bytes is replaced by the new file.
	FTempFolder Outside;
	const std::filesystem::path Theirs = Outside.Write("theirs", "theirs");
	const std::filesystem::path Same = Outside.Write("same", "old");
	// The target's text is "old" at the prepare in both rounds, and only then is it swapped for a
	// link.
	for (const std::filesystem::path& Linked : {Theirs, Same})
	{
		SCOPED_TRACE(Linked.filename().string());
		std::filesystem::remove(Target);
		Folder.Write("Level.kmap", "old");
		FPreparedFile Prepared;
		ASSERT_TRUE(PrepareFileWrite(Target, "new", {}, Prepared));
		std::filesystem::remove(Target);
		std::filesystem::create_symlink(Linked, Target);
		const bool bSame = Linked == Same;
		// The comparison reads through the link, so the one to "same" yields the expected bytes
		// and the commit goes ahead.
		EXPECT_EQ(Prepared.CommitIfTargetHolds(std::string_view("old")).FailedStep,
		          bSame ? EFileWriteStep::None : EFileWriteStep::Changed);
		// A replaced link is gone from the target, while a refused commit leaves it standing.
		EXPECT_EQ(std::filesystem::is_symlink(Target), !bSame);
		EXPECT_EQ(FTempFolder::Read(Linked), bSame ? "old" : "theirs") << "never written through";
		EXPECT_EQ(FTempFolder::Read(Target), bSame ? "new" : "theirs");
		EXPECT_EQ(ListNames(), std::vector<std::string>{"Level.kmap"});
	}
}
