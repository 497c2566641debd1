#pragma once

// The process's resident memory as the system counts it, for tests and benchmarks that bound
// what a reader takes: the peak can be reset, so a figure covers one call, not the program's
// whole life. Linux only; readings are 0 where /proc is missing.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

// A "Vm...:" line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 when it is missing.
inline std::uint64_t ReadResidentBytes(const std::string& Key)
{
	std::ifstream Status("/proc/self/status");
	for (std::string Line; std::getline(Status, Line);)
	{
		if (Line.starts_with(Key))
		{
			return std::strtoull(Line.c_str() + Key.size(), nullptr, 10) * 1024;
		}
	}
	return 0;
}

// Resets the resident peak to what is resident now; false where the system does not allow it.
inline bool ResetResidentPeak()
{
	std::ofstream ClearRefs("/proc/self/clear_refs");
	ClearRefs << "5";
	ClearRefs.flush();
	return static_cast<bool>(ClearRefs);
}

// The resident peak since the last reset (or since the start).
inline std::uint64_t ReadResidentPeakBytes()
{
	if (const std::uint64_t Peak = ReadResidentBytes("VmHWM:"); Peak > 0)
	{
		return Peak;
	}
	rusage Usage = {};
	::getrusage(RUSAGE_SELF, &Usage);
	return static_cast<std::uint64_t>(Usage.ru_maxrss) * 1024;
}
