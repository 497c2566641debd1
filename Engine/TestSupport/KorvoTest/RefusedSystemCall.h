#pragma once

// Makes the system refuse one call from here on, for this process and what it starts, with the
// error a file system or a disk gives (flock with ENOLCK where no lock service runs, fsync with EIO
// on a failing disk), so the program meets the failure where it really makes the call. A seccomp
// filter: it can never be lifted, so only a death-test child installs one. Linux on x86-64 or
// AArch64.

#include "KorvoTest/SyscallFilter.h"

#include <cerrno>
#include <cstddef>

#include <linux/audit.h>
#include <sys/syscall.h>

// False when the system would not install the filter.
inline bool RefuseSystemCall(long Call, int Error)
{
#if defined(__x86_64__)
	constexpr unsigned Architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
	constexpr unsigned Architecture = AUDIT_ARCH_AARCH64;
#endif
	sock_filter Program[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Architecture, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Call), 0, 1),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(Error) & SECCOMP_RET_DATA)),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	return InstallSyscallFilter(Program);
}
