#include "KorvoEditorUi/Shell/BackgroundWork.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/SyscallFilter.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string>

namespace
{
// From here on this process can start no thread, as one at its system's limit: a new thread's
// clone3 is not known (so the C library falls back to clone), and clone of a thread is refused
// for want of resources.
bool RefuseThreads()
{
	sock_filter Filter[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
	    BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	return InstallSyscallFilter(Filter);
}

// In a child that can start no thread: exits 0 when the work ran in Start and its outcome is
// handed out once, 2 when the refusal could not be set up, 1 otherwise.
[[noreturn]] void RunWorkWithoutThreads()
{
	if (!RefuseThreads())
	{
		EndDeathTestChild(2);
	}
	TBackgroundWork<std::string> Work;
	bool bRan = false;
	Work.Start(
	    [&bRan](const std::atomic<bool>&)
	    {
		    bRan = true;
		    return std::string("read");
	    });
	const bool bHanded = bRan && Work.IsBusy() && Work.TakeResult() == std::optional<std::string>("read");
	EndDeathTestChild(bHanded && !Work.IsBusy() && !Work.TakeResult().has_value() ? 0 : 1);
}
} // namespace

TEST(BackgroundWork, TheOutcomeIsHandedOutOnceTheWorkIsDone)
{
	TBackgroundWork<int> Work;
	Work.Start([](const std::atomic<bool>&) { return 7; });
	std::optional<int> Outcome;
	while (!(Outcome = Work.TakeResult()))
	{
		ASSERT_TRUE(Work.IsBusy());
	}
	EXPECT_EQ(Outcome, 7);
	EXPECT_FALSE(Work.IsBusy());
	EXPECT_EQ(Work.TakeResult(), std::nullopt);
}

// A machine at its limit of threads still runs what it is asked to: the work runs in Start.
TEST(BackgroundWork, WorkThatCannotHaveAThreadRunsInStart)
{
	EXPECT_EXIT(RunWorkWithoutThreads(), ::testing::ExitedWithCode(0), "");
}
