#pragma once

// Makes every file write past a size fail while the object lives, for any user (the superuser
// included, unlike permissions): the process's file-size limit is lowered and the signal the
// system would send is ignored, so write() fails with EFBIG instead. Pipes and terminals are not
// limited. One at a time, on the test's own thread.

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

class FFileSizeLimit
{
public:
	explicit FFileSizeLimit(std::uint64_t Bytes)
	{
		::getrlimit(RLIMIT_FSIZE, &Saved);
		PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
		rlimit Limit = Saved;
		Limit.rlim_cur = static_cast<rlim_t>(Bytes);
		::setrlimit(RLIMIT_FSIZE, &Limit);
	}
	~FFileSizeLimit()
	{
		::setrlimit(RLIMIT_FSIZE, &Saved);
		std::signal(SIGXFSZ, PreviousHandler);
	}
	FFileSizeLimit(const FFileSizeLimit&) = delete;
	FFileSizeLimit& operator=(const FFileSizeLimit&) = delete;

private:
	rlimit Saved = {};
	void (*PreviousHandler)(int) = nullptr;
};
