#pragma once

// A death-test child is a fork of the test program: it holds none of the threads an earlier
// test started (the shared worker pool among them), so running the program's static
// destructors there joins threads that do not exist and crashes the child. Children end here.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void EndDeathTestChild(int Code)
{
	std::fflush(nullptr);
	std::_Exit(Code);
}
