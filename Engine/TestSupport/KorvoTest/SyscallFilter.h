#pragma once

// Keeps a death-test child (DeathTestChild.h) from some system calls for the rest of its life, as
// a system without them or at one of its limits would. Filter is a seccomp program over
// seccomp_data, most often: load the call's number, jump on the calls it answers otherwise, allow
// the rest. False when the kernel would not take it.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <span>

inline bool InstallSyscallFilter(std::span<sock_filter> Filter)
{
	sock_fprog Program{static_cast<unsigned short>(Filter.size()), Filter.data()};
	return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}
