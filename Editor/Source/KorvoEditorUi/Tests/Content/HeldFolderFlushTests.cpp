#include "Content/HeldFolder.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/SyscallFilter.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace
{
// The two folders whose flushes a child counts, by inode, and how many each had.
ino_t Folders[2] = {};
volatile std::sig_atomic_t Flushes[2] = {};

// A flush trapped on its way to the kernel: counted when it names a counted folder, and
// answered as done.
void CountFlush(int, siginfo_t*, void* Context)
{
	auto& Registers = static_cast<ucontext_t*>(Context)->uc_mcontext;
#if defined(__x86_64__)
	const int Descriptor = static_cast<int>(Registers.gregs[REG_RDI]);
	Registers.gregs[REG_RAX] = 0;
#elif defined(__aarch64__)
	const int Descriptor = static_cast<int>(Registers.regs[0]);
	Registers.regs[0] = 0;
#endif
	struct stat Status = {};
	for (int Index = 0; Index < 2 && ::fstat(Descriptor, &Status) == 0; ++Index)
	{
		if (Status.st_ino == Folders[Index])
		{
			Flushes[Index] = Flushes[Index] + 1;
		}
	}
}

// From here on every fsync of this process goes to CountFlush.
bool TrapFlushes()
{
	struct sigaction Action = {};
	Action.sa_sigaction = &CountFlush;
	Action.sa_flags = SA_SIGINFO;
	sock_filter Filter[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	return ::sigaction(SIGSYS, &Action, nullptr) == 0 && InstallSyscallFilter(Filter);
}

// In a child: renames From to To below Root and exits with ten times the flushes of From's
// folder and once those of To's; 99 when something failed.
[[noreturn]] void CountRenameFlushes(const std::filesystem::path& Root, const char* From, const char* To)
{
	using namespace ContentPaths;
	FHeldFolder Held;
	FHeldPlace FromPlace;
	FHeldPlace ToPlace;
	struct stat Status[2] = {};
	if (FHeldFolder::Open(Root, Held) || OpenPlace(Held, From, false, FromPlace) ||
	    OpenPlace(Held, To, false, ToPlace) || ::fstat(FromPlace.Folder.Get(), &Status[0]) != 0 ||
	    ::fstat(ToPlace.Folder.Get(), &Status[1]) != 0)
	{
		EndDeathTestChild(99);
	}
	Folders[0] = Status[0].st_ino;
	Folders[1] = Status[1].st_ino;
	if (!TrapFlushes() || RenamePlace(FromPlace, ToPlace, false))
	{
		EndDeathTestChild(99);
	}
	EndDeathTestChild(Folders[0] == Folders[1] ? 10 * Flushes[0] : 10 * Flushes[0] + Flushes[1]);
}
} // namespace

// A rename flushes each folder it changed once: a rename within one folder flushes that folder
// once, not once as the source and again as the target, which costs a disk flush a file.
TEST(HeldFolder, ARenameFlushesEachFolderItChangedOnce)
{
	struct FCase
	{
		const char* Name;
		const char* From;
		const char* To;
		int Expected; // ten times the source folder's flushes, plus the target's when apart
	};
	const FCase Cases[] = {
	    {"within one folder", "Box/Crate.gltf", "Box/Renamed.gltf", 10},
	    {"into another folder", "Box/Crate.gltf", "Props/Crate.gltf", 11},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FTempFolder Root;
		Root.Write("Box/Crate.gltf", "{}");
		std::filesystem::create_directories(Root.Get() / "Props");
		EXPECT_EXIT(CountRenameFlushes(Root.Get(), Case.From, Case.To), ::testing::ExitedWithCode(Case.Expected), "");
	}
}
